#include "json.h"
#include "base/json.h"
#include "base/utf8.h"

#include "text_codec.h"

namespace vorn::devserver {

namespace {

void writeString(JsonWriter& writer, std::string_view text) {
    base::json::writeText(writer, base::toValidUtf8(text));
}

} // namespace

void writeKey(JsonWriter& writer, std::string_view name) {
    base::json::writeName(writer, name);
}

void writeMember(JsonWriter& writer, std::string_view name, std::string_view text) {
    writeKey(writer, name);
    writeString(writer, text);
}

void writeMember(JsonWriter& writer, std::string_view name, const JsonScalar& value) {
    writeKey(writer, name);
    if (value.isNumber) {
        writer.RawValue(value.text.data(), value.text.size(), rapidjson::kNumberType);
    } else {
        writeString(writer, value.text);
    }
}

std::string jsonText(const rapidjson::StringBuffer& buffer) {
    return {buffer.GetString(), buffer.GetSize()};
}

std::optional<JsonScalar> scalarOf(const rapidjson::Value& value) {
    if (value.IsString()) {
        return JsonScalar{std::string(value.GetString(), value.GetStringLength()), false};
    }
    if (value.IsInt64()) {
        return JsonScalar{std::to_string(value.GetInt64()), true};
    }
    if (value.IsUint64()) {
        return JsonScalar{std::to_string(value.GetUint64()), true};
    }
    return std::nullopt;
}

std::optional<std::string> stringMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) {
        return std::nullopt;
    }
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) {
        return std::nullopt;
    }
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

} // namespace vorn::devserver
