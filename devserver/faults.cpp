#include "faults.h"
#include "base/base64.h"

#include "json.h"
#include "text_codec.h"

namespace vorn::devserver {

namespace {

constexpr std::int64_t kMaxBodySize = std::int64_t{256} * 1024 * 1024;
constexpr std::int64_t kMaxDelayMs = 10 * 60 * 1000;

std::optional<std::int64_t> intMember(const rapidjson::Value& object, const char* name, std::string& error) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) {
        return std::nullopt;
    }
    if (!it->value.IsInt64()) {
        error = std::string("\"") + name + "\" must be an integer";
        return std::nullopt;
    }
    return it->value.GetInt64();
}

} // namespace

std::string_view faultKindName(FaultKind kind) {
    switch (kind) {
    case FaultKind::Status:
        return "status";
    case FaultKind::Delay:
        return "delay";
    case FaultKind::Body:
        return "body";
    case FaultKind::Drop:
        return "drop";
    case FaultKind::Cut:
        return "cut";
    }
    return "?";
}

std::variant<Fault, std::string> parseFault(std::string_view json) {
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject()) {
        return std::string("the fault must be a JSON object");
    }
    Fault fault;
    const auto path = stringMember(document, "path");
    if (!path || path->empty()) {
        return std::string("\"path\" is required");
    }
    fault.path = path->front() == '/' ? *path : "/" + *path;

    const auto kind = stringMember(document, "kind");
    if (kind == "status") {
        fault.kind = FaultKind::Status;
    } else if (kind == "delay") {
        fault.kind = FaultKind::Delay;
    } else if (kind == "body") {
        fault.kind = FaultKind::Body;
        fault.status = 200;
    } else if (kind == "drop") {
        fault.kind = FaultKind::Drop;
    } else if (kind == "cut") {
        fault.kind = FaultKind::Cut;
        fault.status = 200;
    } else {
        return std::string("\"kind\" must be one of status, delay, body, drop, cut");
    }

    std::string error;
    const auto count = intMember(document, "count", error);
    const auto status = intMember(document, "status", error);
    const auto size = intMember(document, "size", error);
    const auto delayMs = intMember(document, "delayMs", error);
    if (!error.empty()) {
        return error;
    }
    if (count) {
        if (*count < 1 || *count > 1000000) {
            return std::string("\"count\" must be at least 1");
        }
        fault.remaining = static_cast<int>(*count);
    }
    if (status) {
        if (*status < 100 || *status > 599) {
            return std::string("\"status\" must be from 100 to 599");
        }
        fault.status = static_cast<int>(*status);
    }
    if (delayMs) {
        if (*delayMs < 0 || *delayMs > kMaxDelayMs) {
            return std::string("\"delayMs\" must be from 0 to 600000");
        }
        fault.delay = std::chrono::milliseconds(*delayMs);
    }
    if (fault.kind == FaultKind::Delay && fault.delay.count() == 0) {
        return std::string("a delay fault needs \"delayMs\"");
    }

    const auto body = stringMember(document, "body");
    const auto bodyBase64 = stringMember(document, "bodyBase64");
    if (body && bodyBase64) {
        return std::string("give either \"body\" or \"bodyBase64\"");
    }
    if (body) {
        fault.body = *body;
    } else if (bodyBase64) {
        auto bytes = base::base64DecodeStrict(*bodyBase64);
        if (!bytes) {
            return std::string("\"bodyBase64\" is not Base64");
        }
        fault.body = std::move(*bytes);
    }
    if (size) {
        // A big body is the given text repeated (or "x" repeated) up to exactly `size` bytes.
        if (*size < 0 || *size > kMaxBodySize) {
            return std::string("\"size\" must be from 0 to 268435456");
        }
        const std::string unit = fault.body.empty() ? std::string("x") : fault.body;
        const auto target = static_cast<std::size_t>(*size);
        std::string filled;
        filled.reserve(target);
        while (filled.size() < target) {
            filled.append(unit, 0, std::min(unit.size(), target - filled.size()));
        }
        fault.body = std::move(filled);
    }
    if (const auto contentType = stringMember(document, "contentType")) {
        fault.contentType = *contentType;
    }
    return fault;
}

std::uint64_t FaultTable::add(Fault fault) {
    const std::lock_guard lock(m_mutex);
    fault.id = m_nextId++;
    m_faults.push_back(std::move(fault));
    return m_faults.back().id;
}

std::optional<Fault> FaultTable::take(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->path == path) {
            Fault applied = *it;
            if (--it->remaining <= 0) {
                m_faults.erase(it);
            }
            return applied;
        }
    }
    return std::nullopt;
}

std::size_t FaultTable::clear() {
    const std::lock_guard lock(m_mutex);
    const auto count = m_faults.size();
    m_faults.clear();
    return count;
}

std::string FaultTable::toJson() const {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    const std::lock_guard lock(m_mutex);
    writer.StartArray();
    for (const auto& fault : m_faults) {
        writer.StartObject();
        writeKey(writer, "id");
        writer.Uint64(fault.id);
        writeMember(writer, "path", fault.path);
        writeMember(writer, "kind", faultKindName(fault.kind));
        writeKey(writer, "remaining");
        writer.Int(fault.remaining);
        writeKey(writer, "status");
        writer.Int(fault.status);
        writeKey(writer, "bodySize");
        writer.Uint64(fault.body.size());
        writeMember(writer, "contentType", fault.contentType);
        writeKey(writer, "delayMs");
        writer.Int64(fault.delay.count());
        writer.EndObject();
    }
    writer.EndArray();
    return jsonText(buffer);
}

} // namespace vorn::devserver
