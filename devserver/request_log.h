#pragma once

#include "records.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorn::devserver {

struct RecordedRequest {
    std::uint64_t seq = 0;
    std::string time;
    std::string method;
    std::string path;
    std::string contentType;
    std::string userAgent;
    /// As the client sent them, in name order (the HTTP library keeps no arrival order).
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<FormField> form;
    std::vector<RecordedPart> parts;
    std::uint64_t bodySize = 0;
    /// Bytes of a body that is not multipart, up to a cap.
    std::string body;
    int status = 0;
    std::string fault;
};

/// What the service has seen, for tests that check the client's requests. Thread-safe.
class RequestLog {
public:
    /// Stores the record and returns its sequence number (1, 2, ...).
    std::uint64_t append(RecordedRequest record);
    void finish(std::uint64_t seq, int status, const std::string& fault);
    std::size_t clear();
    std::string toJson() const;

private:
    mutable std::mutex m_mutex;
    std::uint64_t m_nextSeq = 1;
    std::vector<RecordedRequest> m_records;
};

} // namespace vorn::devserver
