#pragma once

#include <string>
#include <utility>
#include <vector>

// A parameter list as the flows build it: each entry a list of strings, sent
// only when it holds exactly two (name, value); other entries are skipped.
using ParameterList = std::vector<std::vector<std::string>>;

std::vector<std::pair<std::string, std::string>> usableFields(const ParameterList& params);

// The fields of an exchange as a parameter list, every entry a name and its value.
ParameterList parameterList(const std::vector<std::pair<std::string, std::string>>& fields);

// An application/x-www-form-urlencoded body: names and values percent-encoded
// (everything but letters, digits and "-._~"), joined with "=" and "&", in order.
std::string formUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields);
