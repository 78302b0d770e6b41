#pragma once

#include "records.h"
#include "seed.h"
#include "upload_store.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::devserver {

inline constexpr std::string_view kCurrentClientAgent = "VornAntiCheater1.6";
inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kTextType = "text/plain; charset=utf-8";

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType{kTextType};
};

/// What a multipart upload carried.
struct UploadRequest {
    /// The first part named "file" that had a file name.
    IncomingUpload* file = nullptr;
    std::string fileName;
    int fileParts = 0;
    std::optional<std::string> user;
};

/// The service's answers, decided from the seed and the stored uploads. Thread-safe.
class Protocol {
public:
    Protocol(Seed seed, UploadStore& uploads);

    Answer version(std::string_view userAgent) const;
    Answer login(const std::vector<FormField>& form) const;
    Answer checkMatch(const std::vector<FormField>& form, bool privatePath) const;
    Answer upload(const UploadRequest& request);
    Answer validate(const std::vector<FormField>& form, bool privatePath, const std::string& path);

    const Seed& seed() const { return m_seed; }
    std::vector<ValidationRecord> validations() const;
    std::string validationsJson() const;

private:
    std::string validationFailure(const std::vector<FormField>& form, bool privatePath, std::string& user) const;

    Seed m_seed;
    UploadStore& m_uploads;
    mutable std::mutex m_mutex;
    std::vector<ValidationRecord> m_validations;
};

} // namespace vorn::devserver
