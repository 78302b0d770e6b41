#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The extended evidence file ("ev_" + 10 letters + ".json"): what one evidence
// run saw of the windows, the processes and the executable images, beyond the
// plain window and process lists. The client writes it and the organisers'
// tools read it through these two functions only. docs/evidence-format.md
// describes every member. Optional fields are null where the platform has no
// such thing or could not answer.
namespace probes {

// Whether Windows was asked to keep a window out of screen captures.
enum class DisplayAffinity {
    None,               // WDA_NONE
    Monitor,            // WDA_MONITOR: shown on the monitor only, black in captures
    ExcludeFromCapture, // WDA_EXCLUDEFROMCAPTURE: absent from captures
    Other,              // a value this version does not know
    QueryFailed,        // the system refused the question
};

struct WindowRectangle {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool operator==(const WindowRectangle&) const = default;
};

struct EvidenceWindow {
    std::uint32_t zOrder = 0; // 0 is the topmost
    std::uint32_t processId = 0;
    std::optional<std::string> imagePath; // the owner's executable
    std::string title;
    std::string className;
    WindowRectangle rectangle;
    std::optional<std::int32_t> monitor;
    bool topmost = false;
    bool layered = false;
    std::optional<std::int32_t> alpha; // 0..255, where the window set one
    bool clickThrough = false;
    std::optional<bool> toolWindow;
    bool minimised = false;
    std::optional<bool> cloaked;
    std::optional<bool> overrideRedirect;
    std::optional<DisplayAffinity> displayAffinity;
    // X11: whether `processId` is the X server's own answer (the client behind
    // the window) rather than the window's _NET_WM_PID; null on Windows.
    std::optional<bool> processIdFromServer;
    // X11: the _NET_WM_PID the window declares when the server names another process.
    std::optional<std::uint32_t> declaredProcessId;

    bool operator==(const EvidenceWindow&) const = default;
};

struct EvidenceProcess {
    std::uint32_t processId = 0;
    std::optional<std::uint32_t> parentId;
    std::string name; // as the process table gives it, without opening the process
    std::optional<std::string> imagePath;
    std::optional<std::string> imagePathError; // why the path could not be read, when it could not
    std::optional<std::string> startedAt;      // UTC, "yyyy-mm-ddThh:mm:ss.mmmZ"

    bool operator==(const EvidenceProcess&) const = default;
};

// Windows' verdict on an image's Authenticode signature (WinVerifyTrust).
enum class SignatureVerdict {
    Trusted,       // signed, and the chain ends in a root the machine trusts
    UntrustedRoot, // signed, but the chain ends in a root the machine does not trust
    Invalid,       // a signature that does not hold (altered file, revoked or expired certificate...)
    Unsigned,      // neither signed in itself nor listed in a system catalogue
    NotAsked,      // the question could not be asked; `reason` says why
};

enum class SignatureKind {
    Embedded, // the file carries its signature
    Catalog,  // the file's hash is listed in a signed system catalogue
};

struct ImageSignature {
    SignatureVerdict verdict = SignatureVerdict::Unsigned;
    std::optional<SignatureKind> kind; // null when unsigned or not asked
    std::optional<std::string> signer; // the signing certificate's subject name, when it could be read
    std::optional<std::string> reason; // the system's message for a verdict other than trusted or unsigned

    bool operator==(const ImageSignature&) const = default;
};

enum class ImageState {
    Hashed,   // size and SHA-256 given
    TooLarge, // past the size bound: size only
    Unreadable,
};

struct EvidenceImage {
    std::string path;
    ImageState state = ImageState::Hashed;
    std::optional<std::uint64_t> size;
    std::optional<std::string> sha256;       // 64 lower-case hexadecimal digits
    std::optional<std::string> error;        // when unreadable
    std::optional<ImageSignature> signature; // Windows only; null on Linux
    std::string seenAt; // UTC, the moment of the run that first saw it ("yyyy-mm-ddThh:mm:ss.mmmZ")

    bool operator==(const EvidenceImage&) const = default;
};

struct ExtendedEvidence {
    std::string platform; // "windows" or "linux"
    std::string takenAt;  // UTC, "yyyy-mm-ddThh:mm:ss.mmmZ"
    std::uint64_t hashSizeLimit = 0;
    std::vector<EvidenceWindow> windows;                   // visible top-level windows, topmost first
    std::optional<std::vector<EvidenceProcess>> processes; // null when the process table could not be read
    std::optional<std::string> processesError;
    // The images whose record was completed since the match's previous file:
    // those this run saw first, and any an earlier run saw but could not wait for.
    std::vector<EvidenceImage> images;

    bool operator==(const ExtendedEvidence&) const = default;
};

class ExtendedEvidenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 JSON, members in a fixed order, ending in a line feed. Texts are written
// byte for byte; throws std::invalid_argument for values the reader would refuse.
std::string encodeExtendedEvidence(const ExtendedEvidence& evidence);

// Reads what encodeExtendedEvidence wrote. Anything else, including unknown or
// repeated members, values of the wrong type or out of range, a newer version
// and invalid UTF-8, is refused with ExtendedEvidenceError and a message in
// Portuguese.
ExtendedEvidence decodeExtendedEvidence(std::string_view text);

} // namespace probes
