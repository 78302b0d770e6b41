#pragma once

#include "platform/local_time.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// A text built in a fixed buffer, for code that runs after a fatal fault and may
// neither allocate nor take locks. What does not fit is cut off.
class CrashText {
public:
    static constexpr std::size_t kCapacity = 16384;

    CrashText& text(std::string_view part);
    // "0x" and `digits` upper-case hexadecimal digits (more when the value needs them).
    CrashText& hex(std::uint64_t value, int digits = 1);
    // Decimal, zero-padded to `width` digits.
    CrashText& decimal(std::uint64_t value, int width = 1);
    void clear() { m_size = 0; }

    std::string_view view() const { return {m_bytes, m_size}; }
    const char* data() const { return m_bytes; }
    std::size_t size() const { return m_size; }

private:
    char m_bytes[kCapacity] = {};
    std::size_t m_size = 0;
};

// The report's lines, each ended by CR LF. Shared by every platform so that one
// reading (docs/crash-reports.md, scripts/crash-report-lines.sh) fits them all.
namespace crash_report {

// "falha-20261213_153012.txt", or with "-2", "-3"... before ".txt" for `attempt` 2, 3...
void fileName(CrashText& out, const LocalTime& time, int attempt);
// The title, "Hora: dd/mm/yyyy hh:nn:ss" and "Versão: ...".
void head(CrashText& out, const LocalTime& time, std::string_view version);
// "Falha: <code> <name>", e.g. "Falha: 0xC0000005 EXCEPTION_ACCESS_VIOLATION" or "Falha: 11 SIGSEGV".
void fault(CrashText& out, std::string_view code, std::string_view name);
// "Acesso: <what> 0x..." for a fault that names the memory it touched.
void access(CrashText& out, std::string_view what, std::uint64_t address);
// "Endereço: 0x..." and "Módulo: <name>+0x<offset> (<path>)", or "Módulo: desconhecido".
void where(CrashText& out, std::uint64_t address, std::string_view modulePath, std::uint64_t offset);
// "Pilha:" then one line per frame.
void stackTitle(CrashText& out);
// "  #<n> 0x<address> <module name>+0x<offset>", or "?" for an address outside every module.
void frame(CrashText& out, int index, std::uint64_t address, std::string_view modulePath, std::uint64_t offset);

// The last component of a path with "/" or "\" separators.
std::string_view baseName(std::string_view path);

} // namespace crash_report
} // namespace platform
