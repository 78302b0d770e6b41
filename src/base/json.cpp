#include "base/json.h"

namespace base::json {

std::string_view view(const rapidjson::Value& string) {
    return {string.GetString(), string.GetStringLength()};
}

const rapidjson::Value* firstMember(const rapidjson::Value& object, std::string_view name) {
    if (!object.IsObject())
        return nullptr;
    // Linear on purpose: RapidJSON's FindMember stops at a NUL inside a name.
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (view(it->name) == name)
            return &it->value;
    }
    return nullptr;
}

std::optional<std::string> parseObject(rapidjson::Document& document, std::string_view text, TextBytes texts) {
    if (text.empty())
        return "está vazio";
    // Valid JSON never holds a raw NUL, and the parser would take one for the end of the text.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return "não é um JSON válido: caractere nulo na posição " + std::to_string(nul);
    if (texts == TextBytes::CheckedUtf8)
        document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(),
                                                                                               text.size());
    else
        document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError()) {
        if (document.GetErrorOffset() >= text.size())
            return "está incompleto: o texto termina antes do fim do JSON";
        return "não é um JSON válido: erro na posição " + std::to_string(document.GetErrorOffset());
    }
    if (!document.IsObject())
        return "não é um objeto JSON";
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    std::string quotedText(1, '"');
    quotedText.append(text).push_back('"');
    return quotedText;
}

} // namespace base::json
