#include "report/findings.h"
#include "report/image_paths.h"

#include <map>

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

} // namespace

// Where the processes run from: a temporary folder, or a system program's name
// outside the system folder; and an image whose bytes change within the match.
void checkProcessImages(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    std::map<std::string, FirstHash> hashes;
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
            if (systemNameOutOfPlace(content.platform, *process.imagePath))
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
