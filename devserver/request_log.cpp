#include "request_log.h"
#include "base/base64.h"

#include "json.h"
#include "text_codec.h"

namespace vorn::devserver {

std::uint64_t RequestLog::append(RecordedRequest record) {
    const std::lock_guard lock(m_mutex);
    record.seq = m_nextSeq++;
    m_records.push_back(std::move(record));
    return m_records.back().seq;
}

void RequestLog::finish(std::uint64_t seq, int status, const std::string& fault) {
    const std::lock_guard lock(m_mutex);
    for (auto& record : m_records) {
        if (record.seq == seq) {
            record.status = status;
            record.fault = fault;
            return;
        }
    }
}

std::size_t RequestLog::clear() {
    const std::lock_guard lock(m_mutex);
    const auto count = m_records.size();
    m_records.clear();
    return count;
}

std::string RequestLog::toJson() const {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    const std::lock_guard lock(m_mutex);
    writer.StartArray();
    for (const auto& record : m_records) {
        writer.StartObject();
        writeKey(writer, "seq");
        writer.Uint64(record.seq);
        writeMember(writer, "time", record.time);
        writeMember(writer, "method", record.method);
        writeMember(writer, "path", record.path);
        writeMember(writer, "contentType", record.contentType);
        writeMember(writer, "mediaType", mediaType(record.contentType));
        writeMember(writer, "userAgent", record.userAgent);
        writeKey(writer, "headers");
        writer.StartArray();
        for (const auto& [name, value] : record.headers) {
            writer.StartObject();
            writeMember(writer, "name", name);
            writeMember(writer, "value", value);
            writer.EndObject();
        }
        writer.EndArray();
        writeKey(writer, "form");
        writer.StartArray();
        for (const auto& field : record.form) {
            writer.StartObject();
            writeMember(writer, "name", field.name);
            writeMember(writer, "value", field.value);
            writeMember(writer, "valueBase64", base::base64Encode(field.value));
            writeMember(writer, "raw", field.raw);
            writer.EndObject();
        }
        writer.EndArray();
        writeKey(writer, "parts");
        writer.StartArray();
        for (const auto& part : record.parts) {
            writer.StartObject();
            writeMember(writer, "name", part.name);
            writeMember(writer, "filename", part.fileName);
            writeMember(writer, "contentType", part.contentType);
            writeKey(writer, "size");
            writer.Uint64(part.size);
            writeMember(writer, "sha256", part.sha256);
            writeKey(writer, "isFile");
            writer.Bool(part.isFile);
            writeMember(writer, "value", part.value);
            writeMember(writer, "valueBase64", base::base64Encode(part.value));
            writer.EndObject();
        }
        writer.EndArray();
        writeKey(writer, "bodySize");
        writer.Uint64(record.bodySize);
        writeMember(writer, "bodyBase64", base::base64Encode(record.body));
        writeKey(writer, "status");
        writer.Int(record.status);
        writeMember(writer, "fault", record.fault);
        writer.EndObject();
    }
    writer.EndArray();
    return jsonText(buffer);
}

} // namespace vorn::devserver
