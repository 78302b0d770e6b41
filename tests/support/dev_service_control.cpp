#include "base/base64.h"
#include "dev_service.h"

#include "devserver/json.h"
#include "devserver/text_codec.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

// What a test asks of the service through its /_control/ endpoints, the same
// wherever the service runs; control() itself is per platform.

namespace vorn::testsupport {

namespace {

// The control endpoints send bytes as Base64; anything else is a fault of the service.
std::string base64Decode(std::string_view text) {
    auto bytes = base::base64DecodeStrict(text);
    if (!bytes) {
        throw std::runtime_error("the service sent malformed Base64");
    }
    return std::move(*bytes);
}

rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) {
        throw std::runtime_error("the service sent malformed JSON: " + text.substr(0, 200));
    }
    return document;
}

std::string text(const rapidjson::Value& object, const char* name) {
    return devserver::stringMember(object, name).value_or(std::string());
}

std::uint64_t number(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsUint64() ? it->value.GetUint64() : 0;
}

bool flag(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

const rapidjson::Value& array(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value kEmpty(rapidjson::kArrayType);
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsArray() ? it->value : kEmpty;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view kindName(DevServiceFault::Kind kind) {
    switch (kind) {
    case DevServiceFault::Kind::Status:
        return "status";
    case DevServiceFault::Kind::Delay:
        return "delay";
    case DevServiceFault::Kind::Body:
        return "body";
    case DevServiceFault::Kind::Drop:
        return "drop";
    case DevServiceFault::Kind::Cut:
        return "cut";
    }
    return "status";
}

} // namespace

DevServiceFault DevServiceFault::failWith(std::string path, int status, std::string body) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Status;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

DevServiceFault DevServiceFault::delayBy(std::string path, std::chrono::milliseconds delay) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Delay;
    fault.delay = delay;
    return fault;
}

DevServiceFault DevServiceFault::replaceBody(std::string path, std::string body) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Body;
    fault.body = std::move(body);
    return fault;
}

DevServiceFault DevServiceFault::dropConnection(std::string path) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Drop;
    return fault;
}

DevServiceFault DevServiceFault::cutAnswer(std::string path, std::string body) {
    DevServiceFault fault;
    fault.path = std::move(path);
    fault.kind = Kind::Cut;
    fault.body = std::move(body);
    return fault;
}

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& entry : headers) {
        if (equalsIgnoringCase(entry.name, name)) {
            return entry.value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const RecordedHeader& entry) { return equalsIgnoringCase(entry.name, name); });
}

std::string DevService::url(std::string_view path) const {
    return m_baseUrl + std::string(path);
}

void DevService::addFault(const DevServiceFault& fault) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("path");
    writer.String(fault.path.c_str());
    writer.Key("kind");
    writer.String(kindName(fault.kind).data());
    writer.Key("count");
    writer.Int(fault.count);
    if (fault.status) {
        writer.Key("status");
        writer.Int(*fault.status);
    }
    writer.Key("bodyBase64");
    writer.String(base::base64Encode(fault.body).c_str());
    if (fault.size) {
        writer.Key("size");
        writer.Uint64(*fault.size);
    }
    if (!fault.contentType.empty()) {
        writer.Key("contentType");
        writer.String(fault.contentType.c_str());
    }
    writer.Key("delayMs");
    writer.Int64(fault.delay.count());
    writer.EndObject();
    control("POST", "faults", std::string(buffer.GetString(), buffer.GetSize()));
}

void DevService::clearFaults() const {
    control("DELETE", "faults");
}

std::uint64_t DevService::releaseWaits() const {
    return number(parseJson(control("POST", "release")), "released");
}

void DevService::clearRequests() const {
    control("DELETE", "requests");
}

std::vector<RecordedRequest> DevService::requests() const {
    const auto document = parseJson(control("GET", "requests"));
    std::vector<RecordedRequest> records;
    for (const auto& item : document.GetArray()) {
        RecordedRequest record;
        record.seq = number(item, "seq");
        record.time = text(item, "time");
        record.method = text(item, "method");
        record.path = text(item, "path");
        record.contentType = text(item, "contentType");
        record.mediaType = text(item, "mediaType");
        record.userAgent = text(item, "userAgent");
        for (const auto& header : array(item, "headers").GetArray()) {
            record.headers.push_back({text(header, "name"), text(header, "value")});
        }
        for (const auto& field : array(item, "form").GetArray()) {
            record.form.push_back({text(field, "name"), base64Decode(text(field, "valueBase64")), text(field, "raw")});
        }
        for (const auto& part : array(item, "parts").GetArray()) {
            record.parts.push_back({text(part, "name"), text(part, "filename"), text(part, "contentType"),
                                    number(part, "size"), text(part, "sha256"), base64Decode(text(part, "valueBase64")),
                                    flag(part, "isFile")});
        }
        record.bodySize = number(item, "bodySize");
        record.body = base64Decode(text(item, "bodyBase64"));
        const auto status = item.FindMember("status");
        record.status = status != item.MemberEnd() && status->value.IsInt() ? status->value.GetInt() : 0;
        record.fault = text(item, "fault");
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<StoredUpload> DevService::uploads() const {
    const auto document = parseJson(control("GET", "uploads"));
    std::vector<StoredUpload> uploads;
    for (const auto& item : document.GetArray()) {
        uploads.push_back({text(item, "user"), text(item, "storedName"), number(item, "size"), text(item, "sha256"),
                           text(item, "time"), text(item, "file")});
    }
    return uploads;
}

std::string DevService::uploadBytes(const std::string& user, const std::string& storedName) const {
    return control("GET", "uploads/" + user + "/" + storedName);
}

std::vector<ValidationRecord> DevService::validations() const {
    const auto document = parseJson(control("GET", "validations"));
    std::vector<ValidationRecord> records;
    for (const auto& item : document.GetArray()) {
        records.push_back({text(item, "time"), text(item, "path"), text(item, "key"), text(item, "user"),
                           text(item, "partida"), text(item, "criador"), text(item, "dados"), text(item, "result"),
                           flag(item, "accepted")});
    }
    return records;
}

} // namespace vorn::testsupport
