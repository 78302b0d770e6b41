// Archives from a hostile player's machine: each gives a finding or a clear
// error for that archive, and the tool writes nothing but its own files in
// the output folder.
#include "archive/raw_zip.h"
#include "common/temp_dir.h"
#include "report/media_samples.h"
#include "report/report_run.h"
#include "report/zip_evidence_archive.h"
#include "runtime/time_stamp.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

constexpr const char* kScreenshot = "scr_20260301_210201.jpg";
constexpr const char* kWindowList = "jl_AbcdefghiA.log";
constexpr const char* kProcessList = "pr_AbcdefghiA.log";

const std::string kLog = "[Inicio de partida] [01/03/26 21:00:00]\n\r\r\n"
                         "[01/03/26 21:02:00] Adicionando informa\xE7\xF5"
                         "es de partida \n\r\r\n"
                         "\r\n[Partida finalizada] [01/03/26 21:03:00]\r\n";

// An archive's entries in memory, dated as the run's files are: for the rows
// about what the files hold rather than how the zip is built.
class MemoryArchive final : public report::EvidenceArchive {
public:
    explicit MemoryArchive(std::vector<std::pair<std::string, std::string>> files) : m_files(std::move(files)) {
        const long long runTime = secondsSince2000({2026, 3, 1, 21, 2, 0});
        for (const auto& [name, bytes] : m_files)
            m_entries.push_back({name, bytes.size(), runTime});
    }
    const std::vector<report::ArchiveEntry>& entries() const override { return m_entries; }
    void read(std::size_t index, const report::ChunkSink& sink) override {
        const std::string& bytes = m_files[index].second;
        for (std::size_t at = 0; at < bytes.size(); at += 65536) {
            const std::size_t size = std::min<std::size_t>(65536, bytes.size() - at);
            sink({reinterpret_cast<const unsigned char*>(bytes.data() + at), size});
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<report::ArchiveEntry> m_entries;
};

struct Outcome {
    report::ReportOutcome counts;
    std::string index;
    std::string page; // the match page, when there is one
    std::vector<std::string> written;
};

// Every file under `root`, relative, with "/".
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        files.push_back(item.path().lexically_relative(root).generic_string() + (item.is_directory() ? "/" : ""));
    std::sort(files.begin(), files.end());
    return files;
}

Outcome reportOf(const fs::path& temp, const report::OpenArchive& open) {
    report::ReportJob job;
    job.archives = {temp / "in" / "partida.zip"};
    job.output = temp / "out";
    job.watchList = report::WatchList::parse("cheat*");
    Outcome outcome;
    outcome.counts = report::writeReport(job, open);
    outcome.index = readBytes(temp / "out" / "index.html");
    if (fs::exists(temp / "out" / "partida" / "index.html"))
        outcome.page = readBytes(temp / "out" / "partida" / "index.html");
    outcome.written = filesUnder(temp);
    return outcome;
}

// Only what the tool names: the index, the league page, the page's folder, its page, its summary and numbered
// media.
void expectOnlyTheToolsFiles(const Outcome& outcome) {
    const std::regex tools(R"(in/|in/partida\.zip|out/|out/index\.html|out/partida/|out/partida/index\.html|)"
                           R"(out/partida/resumo\.json|out/liga\.html|)"
                           R"(out/partida/(scr-\d{4}\.jpg|vd-\d{4}\.mp4))");
    for (const std::string& file : outcome.written)
        EXPECT_TRUE(std::regex_match(file, tools)) << "written: " << file;
}

struct ZipCase {
    const char* name;
    std::function<std::string()> archive;
    bool readable;
    std::vector<std::string> inIndex; // texts the index holds (escaped)
    std::vector<std::string> inPage;
};

class HostileZip : public testing::TestWithParam<ZipCase> {};

TEST_P(HostileZip, IsReportedAndWritesNothingOutside) {
    TempDir temp;
    fs::create_directories(temp / "in");
    writeBytes(temp / "in" / "partida.zip", GetParam().archive());
    const Outcome outcome = reportOf(temp.path(), report::openZipArchive);
    EXPECT_EQ(outcome.counts.read, GetParam().readable ? 1U : 0U);
    EXPECT_EQ(outcome.counts.failed, GetParam().readable ? 0U : 1U);
    for (const std::string& text : GetParam().inIndex)
        EXPECT_NE(outcome.index.find(text), std::string::npos) << text;
    for (const std::string& text : GetParam().inPage)
        EXPECT_NE(outcome.page.find(text), std::string::npos) << text;
    expectOnlyTheToolsFiles(outcome);
}

std::string withLog(std::vector<RawEntry> entries) {
    entries.insert(entries.begin(), RawEntry{.name = "Log.log", .content = kLog});
    return zipBytes(entries);
}

const std::string kUnreadable = "Não foi possível ler: ";

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileZip,
    testing::Values(
        ZipCase{"pathTraversal",
                [] { return withLog({{.name = "../../fora.jpg", .content = "x"}}); },
                false,
                {kUnreadable},
                {}},
        ZipCase{"absolutePath",
                [] { return withLog({{.name = "/tmp/fora.jpg", .content = "x"}}); },
                false,
                {kUnreadable},
                {}},
        ZipCase{"link",
                [] {
                    return withLog(
                        {{.name = kScreenshot, .content = "/etc/passwd", .externalAttributes = 0120777u << 16}});
                },
                false,
                {kUnreadable},
                {}},
        ZipCase{"duplicateNames",
                [] {
                    return withLog({{.name = kScreenshot, .content = "a"}, {.name = kScreenshot, .content = "b"}});
                },
                false,
                {kUnreadable},
                {}},
        ZipCase{"zipBomb",
                [] { return withLog({{.name = "zeros.bin", .content = std::string(8u << 20, '\0')}}); },
                false,
                {kUnreadable, "bomba zip"},
                {}},
        ZipCase{"sizeThatLies",
                [] {
                    return withLog(
                        {{.name = kScreenshot, .content = samples::jpeg(8, 8, std::string(4096, 'z')), .size = 16}});
                },
                true,
                {},
                {"Arquivos corrompidos", "Não foi possível ler: "}},
        ZipCase{"truncated",
                [] {
                    const std::string bytes = withLog({{.name = kScreenshot, .content = samples::jpeg(8, 8)}});
                    return bytes.substr(0, bytes.size() / 2);
                },
                false,
                {kUnreadable},
                {}},
        ZipCase{"wrongCrc",
                [] { return withLog({{.name = kScreenshot, .content = samples::jpeg(8, 8), .crc = 1234}}); },
                true,
                {},
                {"Arquivos corrompidos", kScreenshot}},
        ZipCase{"notAZip", [] { return std::string("PK\x03\x04 isto não é um zip"); }, false, {kUnreadable}, {}},
        ZipCase{"markupInAnEntryName",
                [] { return withLog({{.name = "<img src=x onerror=alert(1)>.jpg", .content = "x"}}); },
                false,
                {kUnreadable, "&lt;img src=x onerror=alert(1)&gt;.jpg"},
                {}}),
    [](const testing::TestParamInfo<ZipCase>& c) { return std::string(c.param.name); });

struct ContentCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> inPage;
    std::vector<std::string> notInPage;
};

class HostileContent : public testing::TestWithParam<ContentCase> {};

TEST_P(HostileContent, IsShownAsPlainText) {
    TempDir temp;
    fs::create_directories(temp / "in");
    writeBytes(temp / "in" / "partida.zip", "");
    const auto files = GetParam().files;
    const Outcome outcome =
        reportOf(temp.path(), [&files](const fs::path&) { return std::make_unique<MemoryArchive>(files); });
    EXPECT_EQ(outcome.counts.read, 1U);
    for (const std::string& text : GetParam().inPage)
        EXPECT_NE(outcome.page.find(text), std::string::npos) << text;
    for (const std::string& text : GetParam().notInPage)
        EXPECT_EQ(outcome.page.find(text), std::string::npos) << text;
    expectOnlyTheToolsFiles(outcome);
}

std::vector<std::pair<std::string, std::string>> run(const std::string& windows, const std::string& processes,
                                                     const std::string& log = kLog) {
    return {{"Log.log", log},
            {kWindowList, "Lista de janelas abertas\r\n" + windows},
            {kProcessList, processes},
            {kScreenshot, samples::jpeg(8, 8)}};
}

// A run with extended evidence files of these bytes (ev_AbcdefghiA.json, ev_AbcdefghiB.json...).
std::vector<std::pair<std::string, std::string>> runWithEvidence(std::vector<std::string> evidence) {
    auto files = run("", "a.exe\r\n");
    for (std::size_t i = 0; i < evidence.size(); ++i)
        files.emplace_back(std::string("ev_Abcdefghi") + static_cast<char>('A' + i) + ".json", std::move(evidence[i]));
    return files;
}

std::string manyProcesses() {
    std::string list;
    for (int i = 0; i < 100000; ++i)
        list += "processo" + std::to_string(i) + ".exe\r\n";
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileContent,
    testing::Values(
        ContentCase{"scriptInATitle",
                    run("Processo: a.exe | T\xEDtulo: </script><script>alert(1)</script>\r\n", "a.exe\r\n"),
                    {"T\xC3\xADtulo: &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
                    {"<script"}},
        ContentCase{"imageInAProcessName",
                    run("", "<img src=x onerror=alert(1)>\r\n"),
                    {"&lt;img src=x onerror=alert(1)&gt;"},
                    {"<img src=x"}},
        ContentCase{"controlsAndRightToLeftMarks",
                    run("Processo: a.exe | T\xEDtulo: jogo\x1B[2J\x07 exe.\x81txt\r\n", "a\x9D.exe\r\n"),
                    {"jogo<span class=\"cc\">U+001B</span>[2J<span class=\"cc\">U+0007</span> exe.<span "
                     "class=\"cc\">U+0081</span>txt",
                     "a<span class=\"cc\">U+009D</span>.exe"},
                    {"\x1B", "\x07"}},
        ContentCase{"longTitle",
                    run("Processo: a.exe | T\xEDtulo: " + std::string(10000, 'W') + "\r\n", "a.exe\r\n"),
                    {std::string(2000, 'W') + " […]"},
                    {std::string(2100, 'W')}},
        ContentCase{"hundredThousandProcesses",
                    run("", manyProcesses()),
                    {"Lista longa demais", "100000 linhas; mostradas as primeiras 5000", "processo4999.exe"},
                    {"processo5000.exe"}},
        ContentCase{"logOutsideWindows1252",
                    run("", "a.exe\r\n", "[Jogo Selecionado:] \x81\x8D\x8F\x90\x9D\r\n" + kLog),
                    {"O Log.log tem bytes que não são texto Windows-1252",
                     "<span class=\"cc\">U+0081</span><span class=\"cc\">U+008D</span><span "
                     "class=\"cc\">U+008F</span><span class=\"cc\">U+0090</span><span class=\"cc\">U+009D</span>"},
                    {}},
        ContentCase{"extendedEvidenceTooLarge",
                    runWithEvidence({std::string(5u << 20, ' ')}),
                    {"Arquivo de evidências ilegível",
                     "ev_AbcdefghiA.json: O arquivo de evidências passa de 4 MiB e não foi lido."},
                    {}},
        ContentCase{"tooMuchExtendedEvidence",
                    runWithEvidence(std::vector<std::string>(5, std::string(4u << 20, ' '))),
                    {"ev_AbcdefghiD.json: O arquivo de evidências ",
                     "ev_AbcdefghiE.json: Os arquivos de evidências deste arquivo compactado passam de 16 MiB; este "
                     "não foi lido."},
                    {"ev_AbcdefghiE.json: O arquivo de evidências "}},
        ContentCase{
            "extendedEvidenceOfMarkup",
            runWithEvidence({"<script>alert(1)</script>"}),
            {"Arquivo de evidências ilegível", "ev_AbcdefghiA.json: O arquivo de evidências não é um JSON válido"},
            {"<script"}},
        ContentCase{
            "utf8Log", run("", "a.exe\r\n", "[Jogo Selecionado:] S\xC3\xA3o\r\n" + kLog), {"S\xC3\x83\xC2\xA3o"}, {}}),
    [](const testing::TestParamInfo<ContentCase>& c) { return std::string(c.param.name); });

} // namespace
