#include "report/image_paths.h"
#include "report/league.h"
#include "report/window_placement.h"

#include <map>
#include <set>
#include <tuple>
#include <variant>

namespace report {
namespace {

// Texts kept for the pages are cut (at a character's start) where a title would only repeat itself.
constexpr std::size_t kLongestText = 256;

std::string cut(std::string_view text) {
    if (text.size() <= kLongestText)
        return std::string(text);
    std::size_t end = kLongestText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

CaptureAffinity affinityOf(const std::optional<probes::DisplayAffinity>& affinity) {
    using probes::DisplayAffinity;
    if (!affinity || *affinity == DisplayAffinity::None)
        return CaptureAffinity::None;
    if (*affinity == DisplayAffinity::Monitor)
        return CaptureAffinity::MonitorOnly;
    if (*affinity == DisplayAffinity::ExcludeFromCapture)
        return CaptureAffinity::Excluded;
    return CaptureAffinity::Other;
}

std::string signerOf(const probes::ImageSignature& signature) {
    if (signature.verdict == probes::SignatureVerdict::Trusted && signature.signer)
        return *signature.signer;
    return {};
}

// Everything but the runs and the title shown: one look.
auto lookKey(const WindowFact& w) {
    return std::tie(w.owner, w.windowClass, w.titlePattern, w.topmost, w.layered, w.clickThrough, w.toolWindow,
                    w.cloaked, w.noWindowManager, w.affinity, w.alpha, w.screenPercent, w.coversGame);
}

struct LookOrder {
    bool operator()(const WindowFact& a, const WindowFact& b) const { return lookKey(a) < lookKey(b); }
};

// Collects the match's images once per path and hash, and its windows once per owner and look.
class FactsBuilder {
public:
    explicit FactsBuilder(MachineFacts& facts) : m_facts(facts) {}

    void addRun(std::size_t run, const probes::ExtendedEvidence& content) {
        if (m_facts.platform.empty())
            m_facts.platform = content.platform;
        const RunMask bit = RunMask{1} << run;
        for (const probes::EvidenceImage& image : content.images) {
            if (image.sha256)
                m_currentHash[image.path] = *image.sha256;
            if (image.signature)
                m_currentSigner[image.path] = signerOf(*image.signature);
        }
        if (content.processes) {
            m_facts.listedRuns |= bit;
            for (const probes::EvidenceProcess& process : *content.processes) {
                if (process.imagePath)
                    m_facts.images[imageIndex(*process.imagePath)].runs |= bit;
            }
        }
        const std::vector<WindowPlacement> placements = placeWindows(content.windows);
        for (std::size_t w = 0; w < content.windows.size(); ++w)
            addWindow(content.windows[w], placements[w], bit);
    }

private:
    std::uint32_t imageIndex(const std::string& path) {
        const auto hash = m_currentHash.find(path);
        const std::optional<std::string> sha256 =
            hash == m_currentHash.end() ? std::nullopt : std::optional(hash->second);
        const auto key = std::make_pair(path, sha256);
        if (const auto known = m_images.find(key); known != m_images.end())
            return known->second;
        const SplitPath split = splitImagePath(path);
        ImageFact image;
        image.name = split.name;
        image.folder = split.folder;
        image.sha256 = sha256;
        if (const auto signer = m_currentSigner.find(path); signer != m_currentSigner.end())
            image.signer = signer->second;
        image.userWritable = inUserWritableFolder(m_facts.platform, path);
        image.systemFolder = inSystemFolder(m_facts.platform, path);
        m_facts.images.push_back(std::move(image));
        const auto index = static_cast<std::uint32_t>(m_facts.images.size() - 1);
        m_images.emplace(key, index);
        return index;
    }

    void addWindow(const probes::EvidenceWindow& window, const WindowPlacement& placement, RunMask bit) {
        WindowFact fact;
        if (window.imagePath) {
            fact.owner = imageIndex(*window.imagePath);
            m_facts.images[*fact.owner].ownsWindow = true;
        }
        fact.windowClass = cut(window.className);
        fact.titlePattern = cut(titlePattern(window.title));
        fact.topmost = window.topmost;
        fact.layered = window.layered;
        fact.clickThrough = window.clickThrough;
        fact.toolWindow = window.toolWindow.value_or(false);
        fact.cloaked = window.cloaked.value_or(false);
        fact.noWindowManager = window.overrideRedirect.value_or(false);
        fact.affinity = affinityOf(window.displayAffinity);
        fact.alpha = window.alpha;
        fact.screenPercent = placement.screenPercent;
        fact.coversGame = placement.coversGame;
        // Minimised windows show nothing: their look is not compared.
        if (window.minimised)
            return;
        auto [at, added] = m_windows.emplace(fact, m_facts.windows.size());
        if (added) {
            fact.title = cut(window.title);
            m_facts.windows.push_back(std::move(fact));
        }
        m_facts.windows[at->second].runs |= bit;
    }

    MachineFacts& m_facts;
    std::map<std::string, std::string> m_currentHash; // the path's latest hash up to this run
    // The path's signer as Windows judged it: its name when trusted, empty when it was asked and not trusted (an
    // unsigned or forged copy must not pass for the vendor's program); absent where nothing was asked (Linux).
    std::map<std::string, std::string> m_currentSigner;
    std::map<std::pair<std::string, std::optional<std::string>>, std::uint32_t> m_images;
    std::map<WindowFact, std::size_t, LookOrder> m_windows;
};

} // namespace

MachineFacts machineFacts(const MatchEvidence& evidence) {
    MachineFacts facts;
    facts.player = evidence.log.userLogin.empty() ? evidence.log.userNick : evidence.log.userLogin;
    FactsBuilder builder(facts);
    for (std::size_t r = 0; r < evidence.runs.size() && r < kRunLimit; ++r) {
        const auto& slot = evidence.runs[r].extendedEvidence;
        if (slot && evidence.extendedEvidence[*slot].content)
            builder.addRun(r, *evidence.extendedEvidence[*slot].content);
    }
    return facts;
}

} // namespace report
