#include "report/findings.h"

namespace report {
namespace {

std::optional<std::size_t> runWith(const MatchEvidence& evidence, std::optional<std::size_t> Run::*slot,
                                   std::size_t index) {
    for (std::size_t r = 0; r < evidence.runs.size(); ++r) {
        if (evidence.runs[r].*slot == index)
            return r;
    }
    return std::nullopt;
}

} // namespace

// Screenshots that repeat an earlier one byte for byte or change size; clips
// that cannot be read or are much shorter than the client records.
void checkMedia(const CheckInput& input, std::vector<Finding>& findings) {
    const MatchEvidence& evidence = input.evidence;
    const auto& shots = evidence.screenshots;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (!shots[i].error.empty())
            continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (shots[j].error.empty() && shots[j].size == shots[i].size && shots[j].hash == shots[i].hash) {
                findings.push_back({Severity::Serious,
                                    "captura-identica",
                                    "Captura de tela idêntica a uma anterior",
                                    {shots[i].entryName + " é igual, byte a byte, a " + shots[j].entryName},
                                    runsOf(runWith(evidence, &Run::screenshot, i)),
                                    {}});
                break;
            }
        }
    }
    std::optional<ImageSize> firstSize;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (!shots[i].imageSize)
            continue;
        if (!firstSize) {
            firstSize = shots[i].imageSize;
        } else if (*shots[i].imageSize != *firstSize) {
            findings.push_back({Severity::Warning,
                                "captura-de-outro-tamanho",
                                "Captura de tela de tamanho diferente",
                                {shots[i].entryName + ": " + std::to_string(shots[i].imageSize->width) + "×" +
                                 std::to_string(shots[i].imageSize->height) + ", antes " +
                                 std::to_string(firstSize->width) + "×" + std::to_string(firstSize->height)},
                                runsOf(runWith(evidence, &Run::screenshot, i)),
                                {}});
        }
    }
    for (std::size_t i = 0; i < evidence.clips.size(); ++i) {
        const MediaFile& clip = evidence.clips[i];
        if (!clip.error.empty())
            continue; // reported with the corrupt entries
        const auto run = runWith(evidence, &Run::clip, i);
        const auto finishedAfter = run ? finishedDuringRun(evidence, *run) : std::nullopt;
        if (finishedAfter && (!clip.seconds || *clip.seconds < kShortestClipSeconds)) {
            // The encoder was still writing it when the folder was zipped.
            findings.push_back({Severity::Note,
                                "video-cortado-no-fim",
                                "Vídeo incompleto: a partida foi finalizada durante a gravação",
                                {clip.entryName + ": partida finalizada " + std::to_string(*finishedAfter) +
                                 " s depois do início da execução (uma execução leva até " +
                                 std::to_string(kLongestRunSeconds) + " s)"},
                                runsOf(run),
                                {}});
            continue;
        }
        if (!clip.seconds)
            findings.push_back({Severity::Serious,
                                "video-ilegivel",
                                "Vídeo ilegível",
                                {clip.entryName + ": sem duração legível"},
                                runsOf(runWith(evidence, &Run::clip, i)),
                                {}});
        else if (*clip.seconds < kShortestClipSeconds)
            findings.push_back({Severity::Serious,
                                "video-curto",
                                "Vídeo muito mais curto que 8 segundos",
                                {clip.entryName + ": " + formatDuration(*clip.seconds)},
                                runsOf(runWith(evidence, &Run::clip, i)),
                                {}});
    }
}

} // namespace report
