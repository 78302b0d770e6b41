#include "report/process_changes.h"

#include "probes/inventory_text.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace report {
namespace {

std::string lowered(std::string_view name) {
    std::string text(name);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::unordered_set<std::string> namesOf(const ListFile& list) {
    std::unordered_set<std::string> names;
    for (const std::string& line : list.lines) {
        if (probes::readProcessLine(line).kind == probes::ProcessLine::Kind::Name)
            names.insert(lowered(line));
    }
    return names;
}

std::vector<std::string> missingFrom(const ListFile& list, const std::unordered_set<std::string>& other) {
    std::vector<std::string> missing;
    for (const std::string& line : list.lines) {
        if (probes::readProcessLine(line).kind == probes::ProcessLine::Kind::Name && !other.contains(lowered(line)))
            missing.push_back(line);
    }
    return missing;
}

} // namespace

ProcessChanges processChanges(const ListFile& previous, const ListFile& current) {
    return {missingFrom(current, namesOf(previous)), missingFrom(previous, namesOf(current))};
}

} // namespace report
