#include "platform/crash_text.h"

#include <algorithm>

namespace platform {

CrashText& CrashText::text(std::string_view part) {
    const std::size_t room = kCapacity - m_size;
    const std::size_t count = std::min(room, part.size());
    std::copy_n(part.data(), count, m_bytes + m_size);
    m_size += count;
    return *this;
}

CrashText& CrashText::hex(std::uint64_t value, int digits) {
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = "0123456789ABCDEF"[value & 0xFU];
        value >>= 4U;
    } while (value != 0 && count < 16);
    text("0x");
    for (int pad = count; pad < digits; ++pad)
        text("0");
    while (count > 0)
        text(std::string_view(&reversed[--count], 1));
    return *this;
}

CrashText& CrashText::decimal(std::uint64_t value, int width) {
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = count; pad < width; ++pad)
        text("0");
    while (count > 0)
        text(std::string_view(&reversed[--count], 1));
    return *this;
}

namespace crash_report {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kAddressDigits = 16;

} // namespace

void fileName(CrashText& out, const LocalTime& time, int attempt) {
    out.text("falha-")
        .decimal(static_cast<std::uint64_t>(time.year), 4)
        .decimal(static_cast<std::uint64_t>(time.month), 2)
        .decimal(static_cast<std::uint64_t>(time.day), 2)
        .text("_")
        .decimal(static_cast<std::uint64_t>(time.hour), 2)
        .decimal(static_cast<std::uint64_t>(time.minute), 2)
        .decimal(static_cast<std::uint64_t>(time.second), 2);
    if (attempt > 1)
        out.text("-").decimal(static_cast<std::uint64_t>(attempt));
    out.text(".txt");
}

void head(CrashText& out, const LocalTime& time, std::string_view version) {
    out.text("Relatório de falha do Vorn Anti Cheater").text(kLineEnd);
    out.text("Hora: ")
        .decimal(static_cast<std::uint64_t>(time.day), 2)
        .text("/")
        .decimal(static_cast<std::uint64_t>(time.month), 2)
        .text("/")
        .decimal(static_cast<std::uint64_t>(time.year), 4)
        .text(" ")
        .decimal(static_cast<std::uint64_t>(time.hour), 2)
        .text(":")
        .decimal(static_cast<std::uint64_t>(time.minute), 2)
        .text(":")
        .decimal(static_cast<std::uint64_t>(time.second), 2)
        .text(kLineEnd);
    out.text("Versão: ").text(version).text(kLineEnd);
}

void fault(CrashText& out, std::string_view code, std::string_view name) {
    out.text("Falha: ").text(code).text(" ").text(name).text(kLineEnd);
}

void access(CrashText& out, std::string_view what, std::uint64_t address) {
    out.text("Acesso: ").text(what).text(" ").hex(address, kAddressDigits).text(kLineEnd);
}

void where(CrashText& out, std::uint64_t address, std::string_view modulePath, std::uint64_t offset) {
    out.text("Endereço: ").hex(address, kAddressDigits).text(kLineEnd);
    if (modulePath.empty()) {
        out.text("Módulo: desconhecido").text(kLineEnd);
        return;
    }
    out.text("Módulo: ").text(baseName(modulePath)).text("+").hex(offset).text(" (").text(modulePath).text(")");
    out.text(kLineEnd);
}

void stackTitle(CrashText& out) {
    out.text("Pilha:").text(kLineEnd);
}

void frame(CrashText& out, int index, std::uint64_t address, std::string_view modulePath, std::uint64_t offset) {
    out.text("  #").decimal(static_cast<std::uint64_t>(index)).text(" ").hex(address, kAddressDigits).text(" ");
    if (modulePath.empty())
        out.text("?");
    else
        out.text(baseName(modulePath)).text("+").hex(offset);
    out.text(kLineEnd);
}

std::string_view baseName(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace crash_report
} // namespace platform
