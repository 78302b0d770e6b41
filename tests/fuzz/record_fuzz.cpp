// Feeds arbitrary files to the reading of a running match's record, which the
// client finds in its working directory at start-up and must never crash on.
// Besides the sanitizers' findings, it stops on a broken invariant:
// - anything that is not a record is refused with SessionRecordError alone;
// - a record that was read is written again without error, and that text
//   reads back as the same record and writes as the same bytes.
#include "match/session_record.h"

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
    SessionRecord record;
    try {
        record = decodeSessionRecord(text);
    } catch (const SessionRecordError&) {
        return 0;
    }
    const std::string written = encodeSessionRecord(record);
    require(decodeSessionRecord(written) == record);
    require(encodeSessionRecord(decodeSessionRecord(written)) == written);
    return 0;
}
