#include "request_log.h"

#include "json.h"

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
        writeKey(writer, "time");
        writeString(writer, record.time);
        writeKey(writer, "method");
        writeString(writer, record.method);
        writeKey(writer, "path");
        writeString(writer, record.path);
        writeKey(writer, "contentType");
        writeString(writer, record.contentType);
        writeKey(writer, "mediaType");
        writeString(writer, mediaType(record.contentType));
        writeKey(writer, "userAgent");
        writeString(writer, record.userAgent);
        writeKey(writer, "headers");
        writer.StartArray();
        for (const auto& [name, value] : record.headers) {
            writer.StartObject();
            writeKey(writer, "name");
            writeString(writer, name);
            writeKey(writer, "value");
            writeString(writer, value);
            writer.EndObject();
        }
        writer.EndArray();
        writeKey(writer, "form");
        writer.StartArray();
        for (const auto& field : record.form) {
            writer.StartObject();
            writeKey(writer, "name");
            writeString(writer, field.name);
            writeKey(writer, "value");
            writeString(writer, field.value);
            writeKey(writer, "valueBase64");
            writeBase64(writer, field.value);
            writeKey(writer, "raw");
            writeString(writer, field.raw);
            writer.EndObject();
        }
        writer.EndArray();
        writeKey(writer, "parts");
        writer.StartArray();
        for (const auto& part : record.parts) {
            writer.StartObject();
            writeKey(writer, "name");
            writeString(writer, part.name);
            writeKey(writer, "filename");
            writeString(writer, part.fileName);
            writeKey(writer, "contentType");
            writeString(writer, part.contentType);
            writeKey(writer, "size");
            writer.Uint64(part.size);
            writeKey(writer, "sha256");
            writeString(writer, part.sha256);
            writeKey(writer, "isFile");
            writer.Bool(part.isFile);
            writeKey(writer, "value");
            writeString(writer, part.value);
            writeKey(writer, "valueBase64");
            writeBase64(writer, part.value);
            writer.EndObject();
        }
        writer.EndArray();
        writeKey(writer, "bodySize");
        writer.Uint64(record.bodySize);
        writeKey(writer, "bodyBase64");
        writeBase64(writer, record.body);
        writeKey(writer, "status");
        writer.Int(record.status);
        writeKey(writer, "fault");
        writeString(writer, record.fault);
        writer.EndObject();
    }
    writer.EndArray();
    return jsonText(buffer);
}

} // namespace vorn::devserver
