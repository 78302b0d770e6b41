#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

// A JSON object answered by the service, read member by member the way the
// protocol reads answers: by exact, case-sensitive name, the first member of a
// name counting; a member's text is a string's content, a number as written,
// "true" or "false", "null" for null, and the empty text for an object or array.
class JsonAnswer {
public:
    enum class Outcome { Empty, NotJson, NotObject, Object };

    // Parses `text` (UTF-8). Deeply nested input is parsed without recursion.
    explicit JsonAnswer(std::string_view text);

    Outcome outcome() const { return m_outcome; }
    const rapidjson::Value& object() const { return m_document; }

    bool has(std::string_view name) const;
    // The member's text, or nothing when the object has no member of that name.
    std::optional<std::string> text(std::string_view name) const;
    // The first member of that name, or null when there is none.
    const rapidjson::Value* member(std::string_view name) const;

    // Readers that work on any object value inside the answer.
    static const rapidjson::Value* memberOf(const rapidjson::Value& object, std::string_view name);
    static std::string textOf(const rapidjson::Value& value);

private:
    rapidjson::Document m_document;
    Outcome m_outcome = Outcome::Empty;
};
