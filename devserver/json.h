#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorn::devserver {

// Writer keeps members in the order they are written, which the client relies on for game objects.
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

/// A seed value that goes back on the wire as it was given: a JSON number stays a number, a string a string.
struct JsonScalar {
    std::string text;
    bool isNumber = false;
};

void writeKey(JsonWriter& writer, std::string_view name);
/// One member whose value is a string; bytes that are not UTF-8 are replaced so the output stays valid JSON.
void writeMember(JsonWriter& writer, std::string_view name, std::string_view text);
/// One member whose value goes out as the seed gave it.
void writeMember(JsonWriter& writer, std::string_view name, const JsonScalar& value);

std::string jsonText(const rapidjson::StringBuffer& buffer);

/// The scalar at `value` (string or integer), or nothing for other kinds.
std::optional<JsonScalar> scalarOf(const rapidjson::Value& value);
/// The string member `name` of an object, or nothing when it is missing or not a string.
std::optional<std::string> stringMember(const rapidjson::Value& object, const char* name);

} // namespace vorn::devserver
