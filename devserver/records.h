#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What the service keeps of the requests, uploads and validations it saw. The
// test driver reads the same records back from the control endpoints.
namespace vorn::devserver {

/// One field of an application/x-www-form-urlencoded body, in the order it was sent.
struct FormField {
    std::string name;
    /// The decoded bytes.
    std::string value;
    /// The "name=value" pair exactly as it appeared on the wire, before decoding.
    std::string raw;
};

/// One part of a multipart body, in the order it was sent.
struct RecordedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::uint64_t size = 0;
    std::string sha256;
    /// The part's bytes for parts without a file name (form fields), up to a cap; empty for file parts.
    std::string value;
    bool isFile = false;
};

struct StoredUpload {
    std::string user;
    std::string storedName;
    std::uint64_t size = 0;
    std::string sha256;
    std::string time;
    std::filesystem::path file;
};

struct ValidationRecord {
    std::string time;
    std::string path;
    std::string key;
    /// Nickname of the account the key belongs to; empty for an unknown key.
    std::string user;
    std::string match;
    std::string creator;
    std::string file;
    std::string result;
    bool accepted = false;
};

} // namespace vorn::devserver
