#include "service/form_body.h"

#include "base/percent_encoding.h"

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
        body += base::percentEncode(name);
        body += '=';
        body += base::percentEncode(value);
    }
    return body;
}
