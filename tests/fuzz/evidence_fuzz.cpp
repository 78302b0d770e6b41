// Feeds arbitrary files to the reading of an evidence run's extended evidence,
// which the organisers' tools find inside an archive from a player's PC.
// Besides the sanitizers' findings, it stops on a broken invariant:
// - anything that is not such a file is refused with ExtendedEvidenceError alone;
// - what was read is written again without error, and that text reads back
//   as the same evidence and writes as the same bytes.
#include "probes/extended_evidence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    probes::ExtendedEvidence evidence;
    try {
        evidence = probes::decodeExtendedEvidence(text);
    } catch (const probes::ExtendedEvidenceError&) {
        return 0;
    }
    const std::string written = probes::encodeExtendedEvidence(evidence);
    require(probes::decodeExtendedEvidence(written) == evidence);
    require(probes::encodeExtendedEvidence(probes::decodeExtendedEvidence(written)) == written);
    return 0;
}
