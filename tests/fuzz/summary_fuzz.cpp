// Feeds arbitrary bytes to the reader of the report's summaries. Besides the
// sanitizers' findings, it stops on a broken invariant: a summary the reader
// accepts is written back and read again to the same bytes.
#include "report/summary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    report::ArchiveSummary summary;
    try {
        summary = report::decodeSummary(text);
    } catch (const report::SummaryError&) {
        return 0;
    }
    const std::string written = report::encodeSummary(summary);
    try {
        if (report::encodeSummary(report::decodeSummary(written)) != written)
            std::abort();
    } catch (const report::SummaryError&) {
        std::abort();
    }
    return 0;
}
