#include "probes/image_hashes.h"

#include "base/sha256.h"
#include "platform/background_priority.h"
#include "platform/file_times.h"
#include "platform/image_signature.h"
#include "platform/unicode.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace probes {

EvidenceImage hashImage(const std::string& path, std::uint64_t sizeLimit) {
    EvidenceImage image;
    image.path = path;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(platform::pathFromUtf8(path), error);
    if (error) {
        image.state = ImageState::Unreadable;
        image.error = error.message();
        return image;
    }
    image.size = size;
    if (size > sizeLimit) {
        image.state = ImageState::TooLarge;
        return image;
    }
    std::ifstream file(platform::pathFromUtf8(path), std::ios::binary);
    if (!file) {
        image.state = ImageState::Unreadable;
        image.error = "o arquivo não pôde ser aberto para leitura";
        return image;
    }
    base::Sha256 hash;
    std::vector<char> buffer(kHashReadBytes);
    std::uint64_t read = 0;
    // Bounded by the limit, should the file grow while it is read.
    while (read <= sizeLimit && file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
        hash.update(buffer.data(), static_cast<std::size_t>(file.gcount()));
        read += static_cast<std::uint64_t>(file.gcount());
    }
    image.size = read; // what was read, should the file have changed meanwhile
    if (read > sizeLimit) {
        image.state = ImageState::TooLarge;
        return image;
    }
    if (file.bad()) {
        image.state = ImageState::Unreadable;
        image.size.reset();
        image.error = "erro de leitura do arquivo";
        return image;
    }
    image.sha256 = base::hexDigest(hash.finish());
    return image;
}

namespace {

std::optional<ImageSignature> signatureOf(const std::optional<platform::SignatureFacts>& facts) {
    if (!facts)
        return std::nullopt;
    constexpr std::array<std::pair<platform::TrustVerdict, SignatureVerdict>, 5> kVerdicts{{
        {platform::TrustVerdict::Trusted, SignatureVerdict::Trusted},
        {platform::TrustVerdict::UntrustedRoot, SignatureVerdict::UntrustedRoot},
        {platform::TrustVerdict::Invalid, SignatureVerdict::Invalid},
        {platform::TrustVerdict::Unsigned, SignatureVerdict::Unsigned},
        {platform::TrustVerdict::NotAsked, SignatureVerdict::NotAsked},
    }};
    ImageSignature signature;
    for (const auto& [verdict, recorded] : kVerdicts) {
        if (verdict == facts->verdict)
            signature.verdict = recorded;
    }
    if (facts->source)
        signature.kind =
            *facts->source == platform::SignatureSource::Embedded ? SignatureKind::Embedded : SignatureKind::Catalog;
    signature.signer = facts->signer;
    signature.reason = facts->reason;
    if (signature.verdict == SignatureVerdict::NotAsked && !signature.reason)
        signature.reason = "motivo desconhecido";
    return signature;
}

} // namespace

EvidenceImage recordImage(const std::string& path, std::uint64_t sizeLimit) {
    EvidenceImage image = hashImage(path, sizeLimit);
    image.signature = signatureOf(platform::imageSignature(path));
    return image;
}

SeenImages::~SeenImages() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SeenImages::submit(const std::vector<std::string>& paths, const std::string& seenAt) {
    std::set<std::string> inThisCall;
    const std::lock_guard lock(m_mutex);
    for (const std::string& path : paths) {
        if (!inThisCall.insert(path).second)
            continue;
        std::error_code error;
        const std::filesystem::path file = platform::pathFromUtf8(path);
        Identity identity;
        identity.size = std::filesystem::file_size(file, error);
        const std::optional<long long> modified = platform::lastWriteTicks(file);
        if (error || !modified)
            identity = {};
        else
            identity.modified = *modified;
        const auto known = m_seen.find(path);
        if (known != m_seen.end() && known->second == identity)
            continue;
        // Claimed before hashing, so that an overlapping run does not hash it too.
        m_seen[path] = identity;
        m_pending.push_back({path, seenAt});
    }
    if (!m_pending.empty() && !m_thread.joinable())
        m_thread = std::thread([this] { hashInBackground(); });
    m_changed.notify_all();
}

std::vector<EvidenceImage> SeenImages::takeRecorded(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this] { return m_pending.empty() && m_hashing == 0; });
    return std::exchange(m_recorded, {});
}

std::vector<EvidenceImage> SeenImages::firstSeen(const std::vector<std::string>& paths, const std::string& seenAt) {
    submit(paths, seenAt);
    return takeRecorded(std::chrono::steady_clock::time_point::max());
}

void SeenImages::hashInBackground() {
    static_cast<void>(platform::enterBackgroundPriority());
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_stopping)
            return;
        const Pending next = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_hashing;
        lock.unlock();
        EvidenceImage image;
        try {
            image = recordImage(next.path, m_sizeLimit);
        } catch (const std::exception& error) { // the system's hashing refused: recorded as unreadable
            image = EvidenceImage{
                next.path, ImageState::Unreadable, std::nullopt, std::nullopt, error.what(), std::nullopt, {}};
        }
        image.seenAt = next.seenAt;
        lock.lock();
        --m_hashing;
        m_recorded.push_back(std::move(image));
        m_changed.notify_all();
    }
}

} // namespace probes
