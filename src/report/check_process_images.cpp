#include "report/findings.h"
#include "report/image_paths.h"

#include <map>
#include <set>

namespace report {
namespace {

std::string describe(const probes::EvidenceProcess& process) {
    return process.name + " (pid " + std::to_string(process.processId) + "): " + *process.imagePath;
}

// An image's hash when the match first saw it (cppcheck does not see it read through the map).
struct FirstHash {
    std::string sha256; // cppcheck-suppress unusedStructMember
    std::size_t run = 0;
};

// The file names this machine runs from its Windows folders (System32\\wbem, SysWOW64, DriverStore…).
std::set<std::string> systemFolderNames(const MatchEvidence& evidence) {
    std::set<std::string> names;
    for (const ExtendedFile& file : evidence.extendedEvidence) {
        if (!file.content || file.content->platform != "windows")
            continue;
        for (const probes::EvidenceProcess& process :
             file.content->processes.value_or(std::vector<probes::EvidenceProcess>{})) {
            if (process.imagePath && inSystemFolder("windows", *process.imagePath))
                names.insert(lowerAscii(splitImagePath(*process.imagePath).name));
        }
    }
    return names;
}

// A system program's name out of place: one of the names only the system uses, or one this same machine runs
// from its Windows folders, run from anywhere but those and Program Files (where a vendor's program of that name
// is likelier); a program the organisers' list knows is not judged.
bool misplacedSystemName(const CheckInput& input, const std::set<std::string>& ownSystemNames,
                         std::string_view platform, const std::string& path) {
    if (input.knownSoftware && input.knownSoftware->programOf(path, std::nullopt))
        return false;
    if (systemNameOutOfPlace(platform, path))
        return true;
    return platform == "windows" && !inSystemFolder(platform, path) && !inProgramFiles(platform, path) &&
           ownSystemNames.contains(lowerAscii(splitImagePath(path).name));
}

} // namespace

// Where the processes run from: a temporary folder, or a system program's name
// outside the system folder; and an image whose bytes change within the match.
void checkProcessImages(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    std::map<std::string, FirstHash> hashes;
    const std::set<std::string> ownSystemNames = systemFolderNames(evidence);
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        const auto& slot = evidence.runs[r].extendedEvidence;
        if (!slot || !evidence.extendedEvidence[*slot].content)
            continue;
        const probes::ExtendedEvidence& content = *evidence.extendedEvidence[*slot].content;
        std::vector<Subjected> temporary;
        std::vector<Subjected> misplaced;
        std::vector<Subjected> changed;
        for (const probes::EvidenceProcess& process :
             content.processes.value_or(std::vector<probes::EvidenceProcess>{})) {
            if (!process.imagePath)
                continue;
            if (misplacedSystemName(input, ownSystemNames, content.platform, *process.imagePath))
                misplaced.push_back({lowerAscii(*process.imagePath), describe(process)});
            if (inTemporaryFolder(content.platform, *process.imagePath))
                temporary.push_back({lowerAscii(fileNameOf(*process.imagePath)), describe(process)});
        }
        for (const probes::EvidenceImage& image : content.images) {
            if (!image.sha256)
                continue;
            const auto first = hashes.find(image.path);
            if (first == hashes.end())
                hashes.emplace(image.path, FirstHash{*image.sha256, r});
            else if (first->second.sha256 != *image.sha256)
                changed.push_back(
                    {lowerAscii(image.path), image.path + ": SHA-256 " + *image.sha256 + ", na execução " +
                                                 std::to_string(first->second.run + 1) + " " + first->second.sha256});
        }
        addEach(findings, Severity::Serious, "programa-do-sistema-fora-do-lugar",
                "Nome de programa do sistema fora da pasta do sistema", std::move(misplaced), r);
        addEach(findings, Severity::Warning, "executavel-mudou", "Executável mudou durante a partida",
                std::move(changed), r);
        addEach(findings, Severity::Warning, "processo-em-pasta-temporaria",
                "Processo executado de uma pasta temporária", std::move(temporary), r);
    }
}

} // namespace report
