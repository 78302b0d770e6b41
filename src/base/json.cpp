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

std::string quoted(std::string_view text) {
    std::string quotedText(1, '"');
    quotedText.append(text).push_back('"');
    return quotedText;
}

} // namespace base::json
