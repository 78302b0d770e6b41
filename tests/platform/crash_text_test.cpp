#include "platform/crash_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::CrashText;
namespace report = platform::crash_report;

std::string build(const std::function<void(CrashText&)>& write) {
    CrashText text;
    write(text);
    return std::string(text.view());
}

// The report's lines, byte for byte: support reads them, and scripts/crash-report-lines.sh parses the frames.
TEST(CrashText, LinesAreWrittenByteForByte) {
    const platform::LocalTime time{2026, 3, 7, 9, 5, 1};
    struct Row {
        const char* name;
        std::function<void(CrashText&)> write;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"hex padded", [](CrashText& t) { t.hex(0, 16); }, "0x0000000000000000"},
        {"hex code", [](CrashText& t) { t.hex(0xC0000005U, 8); }, "0xC0000005"},
        {"hex wider than asked", [](CrashText& t) { t.hex(0x1234ABCDU, 2); }, "0x1234ABCD"},
        {"hex largest", [](CrashText& t) { t.hex(UINT64_MAX, 16); }, "0xFFFFFFFFFFFFFFFF"},
        {"decimal padded", [](CrashText& t) { t.decimal(7, 2); }, "07"},
        {"decimal largest", [](CrashText& t) { t.decimal(UINT64_MAX); }, "18446744073709551615"},
        {"first file name", [&](CrashText& t) { report::fileName(t, time, 1); }, "falha-20260307_090501.txt"},
        {"second file name", [&](CrashText& t) { report::fileName(t, time, 2); }, "falha-20260307_090501-2.txt"},
        {"head", [&](CrashText& t) { report::head(t, time, "1.6.0"); },
         "Relatório de falha do Vorn Anti Cheater\r\nHora: 07/03/2026 09:05:01\r\nVersão: 1.6.0\r\n"},
        {"fault", [](CrashText& t) { report::fault(t, "11", "SIGSEGV"); }, "Falha: 11 SIGSEGV\r\n"},
        {"access", [](CrashText& t) { report::access(t, "escrita em", 0x10); },
         "Acesso: escrita em 0x0000000000000010\r\n"},
        {"where, Windows path",
         [](CrashText& t) { report::where(t, 0x14000153BU, "C:\\Jogos\\Vorn\\vorn-anticheat.exe", 0x153B); },
         "Endereço: 0x000000014000153B\r\nMódulo: vorn-anticheat.exe+0x153B (C:\\Jogos\\Vorn\\vorn-anticheat.exe)\r\n"},
        {"where, unknown module", [](CrashText& t) { report::where(t, 0x10, "", 0x10); },
         "Endereço: 0x0000000000000010\r\nMódulo: desconhecido\r\n"},
        {"frame", [](CrashText& t) { report::frame(t, 12, 0x7F0000001000U, "/usr/lib/libc.so.6", 0x2724A); },
         "  #12 0x00007F0000001000 libc.so.6+0x2724A\r\n"},
        {"frame outside every module", [](CrashText& t) { report::frame(t, 0, 0x10, "", 0); },
         "  #0 0x0000000000000010 ?\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(build(row.write), row.expected);
    }
}

TEST(CrashText, WhatDoesNotFitIsCutOffWithoutOverflowing) {
    CrashText text;
    const std::string line(1000, 'x');
    for (int i = 0; i < 20; ++i)
        text.text(line);
    text.hex(0xABCD, 16);
    EXPECT_EQ(text.size(), CrashText::kCapacity);
    EXPECT_EQ(text.view(), std::string(CrashText::kCapacity, 'x'));
}

} // namespace
