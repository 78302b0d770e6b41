#pragma once

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <optional>
#include <string>
#include <string_view>

// The few RapidJSON helpers every strict reader and writer of the programs' files shares.
namespace base::json {

// A writer that copies text bytes it does not escape and checks no encoding: texts go out byte for byte.
using PrettyWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                             rapidjson::CrtAllocator, rapidjson::kWriteNoFlags>;

// The bytes of a string value, NULs included.
std::string_view view(const rapidjson::Value& string);

// The first member of that name of an object (JSON allows repeats; the first one counts); null when the value is
// no object or has no such member.
const rapidjson::Value* firstMember(const rapidjson::Value& object, std::string_view name);

// How a reader takes a file's texts: byte for byte as they were written, or checked to be UTF-8.
enum class TextBytes { AsWritten, CheckedUtf8 };

// Parses `text` into `document` as one JSON object, iteratively (deep nesting cannot exhaust the stack). What
// keeps it from being one, as the end of a Portuguese sentence ("está vazio", "não é um objeto JSON"...), or
// nothing when it is one.
std::optional<std::string> parseObject(rapidjson::Document& document, std::string_view text, TextBytes texts);

// `text` in double quotes, for messages that name a member or a value.
std::string quoted(std::string_view text);

template <class Writer> void writeName(Writer& writer, std::string_view name) {
    writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

template <class Writer> void writeText(Writer& writer, std::string_view text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace base::json
