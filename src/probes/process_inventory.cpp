#include "probes/process_inventory.h"

#include "platform/ansi_text.h"
#include "platform/system_error.h"
#include "probes/evidence_names.h"
#include "probes/inventory_text.h"

#include <algorithm>
#include <unordered_map>

namespace probes {

std::vector<std::string> processNamesFrom(const platform::ProcessIdList& processIds,
                                          const ModulePathQueryFunction& queryPath) {
    SortedTextList names;
    if (!processIds.succeeded) {
        names.add(enumerationErrorLine(platform::systemErrorMessage(processIds.errorCode)));
        return names.lines();
    }
    const std::size_t count = std::min(processIds.ids.size(), kMaxProcessIds);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t processId = processIds.ids[i];
        if (processId == 0)
            continue;
        const platform::ModulePathQuery query = queryPath(processId);
        switch (query.status) {
        case platform::ModulePathStatus::NotOpened:
            break;
        case platform::ModulePathStatus::NoPath:
            names.add(unknownProcessLine(processId));
            break;
        case platform::ModulePathStatus::Read:
            // The query's buffer holds kMaxPathUnits units, its terminator included.
            names.add(fileNamePart(cutToUtf16Units(query.path, kMaxPathUnits - 1)));
            break;
        }
    }
    return names.lines();
}

std::vector<std::string> processNamesFrom(const platform::ProcessFactsList& processes) {
    platform::ProcessIdList processIds;
    if (!processes.processes) {
        processIds.succeeded = false;
        processIds.errorCode = processes.errorCode;
        return processNamesFrom(processIds, {});
    }
    // Identifiers are unique in one reading of the table; the first answer counts should one repeat.
    std::unordered_map<std::uint32_t, const platform::ModulePathQuery*> answers;
    for (const platform::ProcessFacts& process : *processes.processes) {
        if (answers.emplace(process.processId, &process.listedPath).second)
            processIds.ids.push_back(process.processId);
    }
    return processNamesFrom(processIds, [&answers](std::uint32_t processId) { return *answers.at(processId); });
}

std::vector<std::string> GetProcessNames() {
    return processNamesFrom(platform::listProcessFacts());
}

std::string writeProcessList(const std::string& sessionFolder) {
    return writeProcessListFrom(sessionFolder, platform::listProcessFacts());
}

std::string writeProcessListFrom(const std::string& sessionFolder, const platform::ProcessFactsList& processes) {
    const std::vector<std::string> lines = processNamesFrom(processes);
    std::string path = freshListPath(processListPath, sessionFolder);
    platform::saveAnsiTextFile(path, textFileContents(lines));
    return path;
}

} // namespace probes
