#include "service/form_body.h"

namespace {

void appendEncoded(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

} // namespace

std::vector<std::pair<std::string, std::string>> usableFields(const ParameterList& params) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& entry : params) {
        if (entry.size() == 2)
            fields.emplace_back(entry[0], entry[1]);
    }
    return fields;
}

ParameterList parameterList(const std::vector<std::pair<std::string, std::string>>& fields) {
    ParameterList params;
    params.reserve(fields.size());
    for (const auto& [name, value] : fields)
        params.push_back({name, value});
    return params;
}

std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        appendEncoded(body, name);
        body += '=';
        appendEncoded(body, value);
    }
    return body;
}
