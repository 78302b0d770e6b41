#include "platform/window_facts.h"

#include "platform/posix/x11_title.h"
#include "platform/unicode.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Every question is asked of every window before any answer is awaited, so a
// run costs a few round trips to the X server rather than a dozen per window:
// a player's machine is busy, and each round trip waits for the server's turn.
// Errors come back with the replies (a window that has gone answers
// BadWindow) and are dropped here, so Xlib's error handler never sees them.

namespace platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};

struct FreeDeleter {
    // XCB hands its replies and errors over from malloc.
    void operator()(void* data) const noexcept { std::free(data); } // NOLINT(cppcoreguidelines-no-malloc)
};

template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;
using PropertyReply = Reply<xcb_get_property_reply_t>;

// The reply to `cookie`, null when the server answered with an error.
template <auto replyFunction, typename Cookie> auto await(xcb_connection_t* connection, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = replyFunction(connection, cookie, &error);
    const Reply<xcb_generic_error_t> dropped(error);
    return Reply<std::remove_pointer_t<decltype(reply)>>(reply);
}

enum AtomName {
    kWmState,
    kNetWmPid,
    kNetWmName,
    kUtf8String,
    kNetWmState,
    kNetWmWindowType,
    kNetWmWindowOpacity,
    kStateAbove,
    kStateHidden,
    kStateSkipTaskbar,
    kTypeUtility,
    kTypeToolbar,
    kAtomCount
};

constexpr std::array<std::string_view, kAtomCount> kAtomNames = {
    "WM_STATE",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_STATE",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
};

using Atoms = std::array<xcb_atom_t, kAtomCount>;

Atoms internAtoms(xcb_connection_t* connection) {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < kAtomCount; ++i)
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(kAtomNames[i].size()), kAtomNames[i].data());
    Atoms atoms{};
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        const auto reply = await<xcb_intern_atom_reply>(connection, cookies[i]);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

// Property lengths in 32-bit units, as the one-window-at-a-time readers asked.
constexpr std::uint32_t kItemListLength = 1024;
constexpr std::uint32_t kIdentifierLength = 0x10000;
constexpr std::uint32_t kWmNameLength = 1000000; // XGetWMName's
constexpr std::uint32_t kWmClassLength = BUFSIZ; // XGetClassHint's

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      std::uint32_t length, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY) {
    return xcb_get_property(connection, 0, window, name, type, 0, length);
}

bool present(const PropertyReply& property) {
    return property && property->type != XCB_ATOM_NONE;
}

// A 32-bit property's items (CARDINAL or ATOM lists); empty when the window has none.
std::vector<std::uint32_t> items32(const PropertyReply& property) {
    if (!present(property) || property->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    return std::vector<std::uint32_t>(values, values + property->value_len);
}

std::optional<x11::PropertyBytes> bytesOf(const PropertyReply& property) {
    if (!present(property))
        return std::nullopt;
    const std::size_t length = property->format == 8 ? property->value_len : 0; // only 8-bit texts are read
    return x11::PropertyBytes{
        property->type, property->format,
        std::string_view(static_cast<const char*>(xcb_get_property_value(property.get())), length)};
}

bool holds(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// WM_CLASS holds the instance name and the class, each ended by a NUL; the
// class may lack its own.
std::string classOf(const PropertyReply& wmClass) {
    if (!present(wmClass) || wmClass->type != XCB_ATOM_STRING || wmClass->format != 8)
        return {};
    const std::string_view bytes(static_cast<const char*>(xcb_get_property_value(wmClass.get())), wmClass->value_len);
    const std::size_t nameEnd = std::min(bytes.find('\0'), bytes.size());
    if (nameEnd + 1 >= bytes.size())
        return {};
    const std::string_view rest = bytes.substr(nameEnd + 1);
    return std::string(rest.substr(0, rest.find('\0')));
}

// What a title is once it has passed through the window list's UTF-16 text:
// cut at its first NUL, anything not UTF-8 replaced as that conversion does.
std::string listedTitle(const std::string& title) {
    std::u16string text = utf8ToUtf16(title);
    const std::size_t terminator = text.find(u'\0');
    if (terminator != std::u16string::npos)
        text.resize(terminator);
    if (text.size() > static_cast<std::size_t>(INT_MAX - 1))
        text.resize(static_cast<std::size_t>(INT_MAX - 1));
    return utf16ToUtf8(text);
}

// A top-level window on its way to the client that stands for it: itself
// when it carries WM_STATE or when nothing inside it does (no window
// manager), otherwise the first window inside its frame, breadth first, that
// carries WM_STATE.
struct TopLevel {
    explicit TopLevel(xcb_window_t frame) : window(frame), candidates{frame} {}

    xcb_window_t window;
    std::vector<xcb_window_t> candidates; // the next breadth-first level to examine
    bool atFrame = true;                  // the level is the top-level window itself
    int examined = 0;                     // windows inside the frame examined so far
    std::optional<xcb_window_t> client;
    PropertyReply wmState; // the client's
};

bool carriesWmState(const PropertyReply& wmState) {
    return !items32(wmState).empty();
}

struct TreeQuestions {
    xcb_get_property_cookie_t wmState;
    xcb_query_tree_cookie_t tree;
};

// One breadth-first level of every unresolved top-level window, asked at
// once: WM_STATE of each candidate, and its children should it carry none.
void examineLevel(xcb_connection_t* connection, const Atoms& atoms, std::vector<TopLevel>& topLevels) {
    constexpr int kMaxVisited = 64; // frames are shallow; don't walk a whole toolkit's tree
    std::vector<std::vector<TreeQuestions>> asked(topLevels.size());
    for (std::size_t i = 0; i < topLevels.size(); ++i) {
        TopLevel& topLevel = topLevels[i];
        if (topLevel.client)
            continue;
        const auto budget = static_cast<std::size_t>(kMaxVisited - topLevel.examined);
        if (!topLevel.atFrame && topLevel.candidates.size() > budget)
            topLevel.candidates.resize(budget);
        for (xcb_window_t candidate : topLevel.candidates)
            asked[i].push_back({askProperty(connection, candidate, atoms[kWmState], kItemListLength),
                                xcb_query_tree(connection, candidate)});
    }
    for (std::size_t i = 0; i < topLevels.size(); ++i) {
        TopLevel& topLevel = topLevels[i];
        std::vector<xcb_window_t> next;
        for (std::size_t c = 0; c < asked[i].size(); ++c) {
            if (topLevel.client) {
                xcb_discard_reply(connection, asked[i][c].wmState.sequence);
                xcb_discard_reply(connection, asked[i][c].tree.sequence);
                continue;
            }
            PropertyReply wmState = await<xcb_get_property_reply>(connection, asked[i][c].wmState);
            const auto tree = await<xcb_query_tree_reply>(connection, asked[i][c].tree);
            if (carriesWmState(wmState)) {
                topLevel.client = topLevel.candidates[c];
                topLevel.wmState = std::move(wmState);
                continue;
            }
            if (topLevel.atFrame)
                topLevel.wmState = std::move(wmState); // the frame's own, should it stand for itself
            else
                ++topLevel.examined;
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        topLevel.atFrame = false;
        if (topLevel.client)
            continue;
        topLevel.candidates = std::move(next);
        if (topLevel.candidates.empty() || topLevel.examined >= kMaxVisited)
            topLevel.client = topLevel.window;
    }
}

std::vector<TopLevel> resolveClients(xcb_connection_t* connection, const Atoms& atoms,
                                     const std::vector<xcb_window_t>& frames) {
    std::vector<TopLevel> topLevels(frames.begin(), frames.end());
    while (std::any_of(topLevels.begin(), topLevels.end(), [](const TopLevel& t) { return !t.client; }))
        examineLevel(connection, atoms, topLevels);
    return topLevels;
}

// Every screen's top-level windows, topmost first.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen))
        cookies.push_back(xcb_query_tree(connection, screen.data->root));
    std::vector<xcb_window_t> windows;
    for (const xcb_query_tree_cookie_t cookie : cookies) {
        const auto tree = await<xcb_query_tree_reply>(connection, cookie);
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // The server lists them bottom to top.
        windows.insert(windows.end(), std::make_reverse_iterator(children + xcb_query_tree_children_length(tree.get())),
                       std::make_reverse_iterator(children));
    }
    return windows;
}

struct Placement {
    Reply<xcb_get_window_attributes_reply_t> attributes;
    Reply<xcb_get_geometry_reply_t> geometry;
};

// Viewable, or minimised: a minimised window is unmapped but still shown to
// the user in the task bar, as Windows counts it visible; a withdrawn one is hidden.
bool visible(const Placement& placement, const PropertyReply& wmState) {
    if (!placement.attributes || !placement.geometry)
        return false;
    constexpr std::uint32_t kIconicState = 3;
    const std::vector<std::uint32_t> state = items32(wmState);
    return placement.attributes->map_state == XCB_MAP_STATE_VIEWABLE || (!state.empty() && state[0] == kIconicState);
}

std::vector<Placement> placementsOf(xcb_connection_t* connection, const std::vector<TopLevel>& topLevels) {
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> cookies;
    cookies.reserve(topLevels.size());
    for (const TopLevel& topLevel : topLevels)
        cookies.emplace_back(xcb_get_window_attributes(connection, *topLevel.client),
                             xcb_get_geometry(connection, *topLevel.client));
    std::vector<Placement> placements;
    placements.reserve(cookies.size());
    for (const auto& [attributes, geometry] : cookies)
        placements.push_back({await<xcb_get_window_attributes_reply>(connection, attributes),
                              await<xcb_get_geometry_reply>(connection, geometry)});
    return placements;
}

struct FactQuestions {
    xcb_get_property_cookie_t pid, netWmName, wmName, wmClass, state, types, opacity;
    xcb_translate_coordinates_cookie_t origin;
    std::optional<xcb_shape_get_rectangles_cookie_t> inputShape;
    std::optional<xcb_res_query_client_ids_cookie_t> clientIds;
};

FactQuestions ask(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window, xcb_window_t root,
                  bool shapeKnown, bool clientIdsKnown) {
    FactQuestions questions{
        askProperty(connection, window, atoms[kNetWmPid], kIdentifierLength),
        askProperty(connection, window, atoms[kNetWmName], kIdentifierLength),
        askProperty(connection, window, XCB_ATOM_WM_NAME, kWmNameLength),
        askProperty(connection, window, XCB_ATOM_WM_CLASS, kWmClassLength, XCB_ATOM_STRING),
        askProperty(connection, window, atoms[kNetWmState], kItemListLength),
        askProperty(connection, window, atoms[kNetWmWindowType], kItemListLength),
        askProperty(connection, window, atoms[kNetWmWindowOpacity], kItemListLength),
        xcb_translate_coordinates(connection, window, root, 0, 0),
        std::nullopt,
        std::nullopt,
    };
    if (shapeKnown)
        questions.inputShape = xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT);
    if (clientIdsKnown) {
        // The local process of the client that created the window: the server
        // learnt it from the connection's socket, not from the window.
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        questions.clientIds = xcb_res_query_client_ids(connection, 1, &spec);
    }
    return questions;
}

// X-Resource 1.2 answers client ids; an older server, or none, is not asked.
bool clientIdsKnown(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(connection, &xcb_res_id);
    if (!resource || !resource->present)
        return false;
    const auto version = await<xcb_res_query_version_reply>(connection, xcb_res_query_version(connection, 1, 2));
    return version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

// The process the server names for the window's client; nullopt when it
// cannot tell (a client across the network, or a window gone meanwhile).
std::optional<std::uint32_t> serverProcessIdOf(xcb_connection_t* connection,
                                               const std::optional<xcb_res_query_client_ids_cookie_t>& cookie) {
    if (!cookie)
        return std::nullopt;
    const auto reply = await<xcb_res_query_client_ids_reply>(connection, *cookie);
    if (!reply)
        return std::nullopt;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 && ids.data->length == 4) {
            const std::uint32_t processId = *xcb_res_client_id_value_value(ids.data);
            if (processId != 0)
                return processId;
        }
    }
    return std::nullopt;
}

std::uint32_t processIdOf(const PropertyReply& pid) {
    const std::vector<std::uint32_t> items = items32(pid);
    return pid && pid->type == XCB_ATOM_CARDINAL && !items.empty() ? items[0] : 0;
}

// The title as the window holds it, before the window list's cut at a NUL.
std::string rawTitleOf(Display* display, const Atoms& atoms, const PropertyReply& netWmName,
                       const PropertyReply& wmName) {
    std::optional<std::string> title = x11::netWmNameTitle(bytesOf(netWmName), atoms[kUtf8String]);
    if (!title)
        title = x11::wmNameTitle(display, bytesOf(wmName), atoms[kUtf8String]);
    return *std::move(title);
}

// An input shape without rectangles lets every click through to what lies
// below. A window gone since its placement was read gives no shape: counted
// as none, as the window facts have always recorded it.
bool inputShapeEmpty(xcb_connection_t* connection, const std::optional<xcb_shape_get_rectangles_cookie_t>& cookie) {
    if (!cookie)
        return false;
    const auto rectangles = await<xcb_shape_get_rectangles_reply>(connection, *cookie);
    return !rectangles || rectangles->rectangles_len == 0;
}

WindowFacts answer(Display* display, xcb_connection_t* connection, const Atoms& atoms, const FactQuestions& asked,
                   const Placement& placement, const PropertyReply& wmStateReply) {
    WindowFacts facts;
    facts.declaredProcessId = processIdOf(await<xcb_get_property_reply>(connection, asked.pid));
    // _NET_WM_PID is the window's own claim, which any program may leave out or make up: only when the server
    // cannot tell does it stand for the owner.
    const std::optional<std::uint32_t> serverProcessId = serverProcessIdOf(connection, asked.clientIds);
    facts.processId = serverProcessId.value_or(facts.declaredProcessId);
    facts.processIdFromServer = serverProcessId.has_value();
    const std::string title = rawTitleOf(display, atoms, await<xcb_get_property_reply>(connection, asked.netWmName),
                                         await<xcb_get_property_reply>(connection, asked.wmName));
    const std::size_t units = utf8ToUtf16(title).size();
    facts.titleLength = units > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(units);
    facts.title = listedTitle(title);
    facts.className = classOf(await<xcb_get_property_reply>(connection, asked.wmClass));
    int x = placement.geometry->x;
    int y = placement.geometry->y;
    if (const auto origin = await<xcb_translate_coordinates_reply>(connection, asked.origin)) {
        x = origin->dst_x;
        y = origin->dst_y;
    }
    facts.left = x;
    facts.top = y;
    facts.right = x + placement.geometry->width;
    facts.bottom = y + placement.geometry->height;
    facts.overrideRedirect = placement.attributes->override_redirect != 0;
    const std::vector<std::uint32_t> state = items32(await<xcb_get_property_reply>(connection, asked.state));
    const std::vector<std::uint32_t> types = items32(await<xcb_get_property_reply>(connection, asked.types));
    const std::vector<std::uint32_t> opacity = items32(await<xcb_get_property_reply>(connection, asked.opacity));
    facts.topmost = holds(state, atoms[kStateAbove]);
    facts.layered = !opacity.empty();
    if (facts.layered)
        facts.alpha = static_cast<std::int32_t>(opacity[0] >> 24); // 0xFFFFFFFF is opaque
    facts.clickThrough = inputShapeEmpty(connection, asked.inputShape);
    facts.toolWindow = holds(types, atoms[kTypeUtility]) || holds(types, atoms[kTypeToolbar]) ||
                       holds(state, atoms[kStateSkipTaskbar]);
    constexpr std::uint32_t kIconicState = 3;
    const std::vector<std::uint32_t> wmState = items32(wmStateReply);
    facts.minimised = (!wmState.empty() && wmState[0] == kIconicState) || holds(state, atoms[kStateHidden]);
    return facts;
}

} // namespace

std::vector<WindowFacts> visibleTopLevelWindowFacts() {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    xcb_connection_t* connection = XGetXCBConnection(display.get());
    xcb_prefetch_extension_data(connection, &xcb_shape_id);
    xcb_prefetch_extension_data(connection, &xcb_res_id);
    const Atoms atoms = internAtoms(connection);
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    const bool shapeKnown = shape && shape->present;
    const bool askClientIds = clientIdsKnown(connection);

    const std::vector<TopLevel> topLevels = resolveClients(connection, atoms, topLevelWindows(connection));
    const std::vector<Placement> placements = placementsOf(connection, topLevels);
    std::vector<std::size_t> shown;
    std::vector<FactQuestions> asked;
    for (std::size_t i = 0; i < topLevels.size(); ++i) {
        if (!visible(placements[i], topLevels[i].wmState))
            continue;
        shown.push_back(i);
        asked.push_back(
            ask(connection, atoms, *topLevels[i].client, placements[i].geometry->root, shapeKnown, askClientIds));
    }
    std::vector<WindowFacts> windows;
    for (std::size_t k = 0; k < shown.size(); ++k)
        windows.push_back(
            answer(display.get(), connection, atoms, asked[k], placements[shown[k]], topLevels[shown[k]].wmState));
    return windows;
}

} // namespace platform
