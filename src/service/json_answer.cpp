#include "service/json_answer.h"

#include "base/json.h"

namespace {
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
}

JsonAnswer::JsonAnswer(std::string_view text) {
    if (text.empty())
        return;
    // Valid JSON never holds a raw NUL, and the parser would take one for the end of the text.
    if (text.find('\0') != std::string_view::npos) {
        m_outcome = Outcome::NotJson;
        return;
    }
    m_document.Parse<kParseFlags>(text.data(), text.size());
    if (m_document.HasParseError())
        m_outcome = Outcome::NotJson;
    else
        m_outcome = m_document.IsObject() ? Outcome::Object : Outcome::NotObject;
}

const rapidjson::Value* JsonAnswer::memberOf(const rapidjson::Value& object, std::string_view name) {
    // First-wins on purpose: answers may repeat a member, and the first one counts.
    return base::json::firstMember(object, name);
}

std::string JsonAnswer::textOf(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kStringType:
    case rapidjson::kNumberType: // numbers arrive as strings, as written
        return value.IsString() ? std::string(base::json::view(value)) : std::string();
    case rapidjson::kTrueType:
        return "true";
    case rapidjson::kFalseType:
        return "false";
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kObjectType:
    case rapidjson::kArrayType:
        return {};
    }
    return {};
}

const rapidjson::Value* JsonAnswer::member(std::string_view name) const {
    return m_outcome == Outcome::Object ? memberOf(m_document, name) : nullptr;
}

bool JsonAnswer::has(std::string_view name) const {
    return member(name) != nullptr;
}

std::optional<std::string> JsonAnswer::text(std::string_view name) const {
    if (const rapidjson::Value* value = member(name))
        return textOf(*value);
    return std::nullopt;
}
