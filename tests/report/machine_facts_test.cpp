// A match's machine facts: what they keep of the runs, their JSON form read
// back whole, and hostile summaries refused in Portuguese.
#include "league_fixtures.h"
#include "report/findings.h"
#include "report/league.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

namespace {

using league_fixtures::ordinaryPc;

std::string encode(const report::MachineFacts& facts) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    report::writeMachineFacts(writer, facts);
    return {buffer.GetString(), buffer.GetSize()};
}

report::MachineFacts decode(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return report::readMachineFacts(document);
}

TEST(MachineFacts, KeepEachImageOnceWithItsRunsAndEachLookOnce) {
    league_fixtures::Machine pc = ordinaryPc("ana");
    pc.programs.push_back({R"(C:\Users\ana\Downloads\ld.exe)", league_fixtures::fakeSha("ld"), {3}});
    pc.windows[3].title = "FPS 144"; // digits vary run by run: one pattern
    const report::MachineFacts facts = report::machineFacts(league_fixtures::evidenceOf(pc));
    EXPECT_EQ(facts.platform, "windows");
    EXPECT_EQ(facts.player, "ana@liga.example");
    EXPECT_EQ(facts.listedRuns, 0b11111U);
    EXPECT_EQ(facts.images.size(), pc.programs.size());
    const auto loader = std::find_if(facts.images.begin(), facts.images.end(),
                                     [](const report::ImageFact& i) { return i.name == "ld.exe"; });
    ASSERT_NE(loader, facts.images.end());
    EXPECT_EQ(loader->folder, R"(C:\Users\ana\Downloads\)");
    EXPECT_EQ(loader->sha256, league_fixtures::fakeSha("ld"));
    EXPECT_TRUE(loader->userWritable);
    EXPECT_FALSE(loader->systemFolder);
    EXPECT_FALSE(loader->ownsWindow);
    EXPECT_EQ(loader->runs, 0b01000U);
    const auto wmi = std::find_if(facts.images.begin(), facts.images.end(),
                                  [](const report::ImageFact& i) { return i.name == "WmiPrvSE.exe"; });
    ASSERT_NE(wmi, facts.images.end());
    EXPECT_TRUE(wmi->systemFolder);
    EXPECT_FALSE(wmi->userWritable);
    ASSERT_EQ(facts.windows.size(), pc.windows.size());
    for (const report::WindowFact& window : facts.windows)
        EXPECT_EQ(window.runs, 0b11111U) << window.title;
    const auto overlay = std::find_if(facts.windows.begin(), facts.windows.end(),
                                      [](const report::WindowFact& w) { return w.titlePattern == "FPS #"; });
    ASSERT_NE(overlay, facts.windows.end());
    EXPECT_TRUE(overlay->coversGame);
    EXPECT_EQ(overlay->screenPercent, 100);
    EXPECT_EQ(overlay->alpha, 255);
    const auto game = std::find_if(facts.windows.begin(), facts.windows.end(),
                                   [](const report::WindowFact& w) { return w.windowClass == "JogoJanela"; });
    ASSERT_NE(game, facts.windows.end());
    EXPECT_FALSE(game->coversGame);
    ASSERT_TRUE(game->owner);
    EXPECT_EQ(facts.images[*game->owner].name, "jogo.exe");
    EXPECT_TRUE(facts.images[*game->owner].ownsWindow);
}

TEST(MachineFacts, AnImageKeepsItsSignerOnlyWhenWindowsTrustedIt) {
    using probes::SignatureVerdict;
    const auto signature = [](SignatureVerdict verdict) {
        return probes::ImageSignature{verdict, probes::SignatureKind::Embedded, "NVIDIA Corporation", std::nullopt};
    };
    league_fixtures::Machine pc = ordinaryPc("ana");
    for (const char* name : {"a", "b", "c", "d"})
        pc.programs.push_back(
            {std::string(R"(C:\Program Files\NVIDIA\)") + name + ".exe", league_fixtures::fakeSha(name), {}});
    pc.signatures[R"(C:\Program Files\NVIDIA\a.exe)"] = signature(SignatureVerdict::Trusted);
    pc.signatures[R"(C:\Program Files\NVIDIA\b.exe)"] = signature(SignatureVerdict::UntrustedRoot);
    pc.signatures[R"(C:\Program Files\NVIDIA\c.exe)"] = probes::ImageSignature{};
    const report::MachineFacts facts = report::machineFacts(league_fixtures::evidenceOf(pc));
    const auto signerOf = [&facts](const std::string& name) {
        const auto image = std::find_if(facts.images.begin(), facts.images.end(),
                                        [&name](const report::ImageFact& i) { return i.name == name; });
        EXPECT_NE(image, facts.images.end()) << name;
        return image == facts.images.end() ? std::optional<std::string>("?") : image->signer;
    };
    EXPECT_EQ(signerOf("a.exe"), "NVIDIA Corporation");
    EXPECT_EQ(signerOf("b.exe"), ""); // a name from an untrusted chain proves nothing
    EXPECT_EQ(signerOf("c.exe"), ""); // unsigned
    EXPECT_EQ(signerOf("d.exe"), std::nullopt);

    const report::KnownSoftware known =
        report::KnownSoftware::parse(R"(NVIDIA | imagem=*.exe | pasta=*\NVIDIA\ | assinante=NVIDIA Corporation)"
                                     "\n");
    EXPECT_NE(known.programOf(R"(C:\Program Files\NVIDIA\a.exe)", *signerOf("a.exe")), nullptr);
    EXPECT_EQ(known.programOf(R"(C:\Program Files\NVIDIA\c.exe)", *signerOf("c.exe")), nullptr);
}

TEST(MachineFacts, ReadBackWhole) {
    league_fixtures::Machine pc = ordinaryPc("ana");
    pc.programs.push_back({R"(C:\Users\ana\Downloads\grande.exe)", "", {}}); // too large to hash
    report::MachineFacts facts = report::machineFacts(league_fixtures::evidenceOf(pc));
    facts.images[0].signer = "Microsoft Windows";
    facts.windows[0].affinity = report::CaptureAffinity::Excluded;
    facts.windows[1].cloaked = true;
    facts.windows[1].noWindowManager = true;
    facts.windows[1].owner.reset();
    EXPECT_EQ(decode(encode(facts)), facts);
}

struct HostileCase {
    const char* text;
    const char* message;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.text;
}

class HostileFacts : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFacts, AreRefused) {
    try {
        static_cast<void>(decode(GetParam().text));
        FAIL() << "accepted";
    } catch (const report::MachineFactsError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

#define VALID_TOP R"("plataforma":"windows","jogador":"a","execucoesComProcessos":1)"
#define VALID_IMAGE                                                                                                    \
    R"({"nome":"a.exe","pasta":"C:\\","sha256":null,"assinante":null,"pastaGravavelPeloUsuario":true,)"                \
    R"("pastaDoSistema":false,"temJanela":false,"execucoes":1})"
#define WINDOW_START R"({"dono":)"
#define WINDOW_REST                                                                                                    \
    R"(,"classe":"c","padraoTitulo":"","titulo":"","sempreAcima":false,"camadas":false,)"                              \
    R"("transparenteAoClique":false,"janelaFerramenta":false,"encoberta":false,"semGerenciadorDeJanelas":false,)"      \
    R"("afinidade":"nenhuma","alfa":null,"porcentagemDaTela":)"

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileFacts,
    testing::Values(
        HostileCase{"[]", "O resumo da máquina deveria ter um objeto em o resumo."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[],"janelas":[],"x":1})",
                    "O resumo da máquina tem um membro desconhecido em o resumo: \"x\"."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[],"janelas":[],"jogador":"b"})",
                    "O resumo da máquina repete o membro \"jogador\" em o resumo."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[]})", "O resumo da máquina não tem o membro \"janelas\" em o resumo."},
        HostileCase{R"({"plataforma":"windows","jogador":"a","execucoesComProcessos":-1,"imagens":[],"janelas":[]})",
                    "O resumo da máquina deveria ter um número natural de 32 bits no membro \"execucoesComProcessos\" "
                    "em o resumo."},
        HostileCase{R"({"plataforma":"amiga","jogador":"a","execucoesComProcessos":1,"imagens":[],"janelas":[]})",
                    "O resumo da máquina tem uma plataforma desconhecida: \"amiga\"."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[{"nome":"a.exe"}],"janelas":[]})",
                    "O resumo da máquina não tem o membro \"pasta\" em uma imagem."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[{"nome":"a.exe","pasta":"C:\\","sha256":"XYZ","assinante":null,)"
                    R"("pastaGravavelPeloUsuario":true,"pastaDoSistema":false,"temJanela":false,"execucoes":1}],)"
                    R"("janelas":[]})",
                    "O resumo da máquina tem um SHA-256 inválido: \"XYZ\"."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[],"janelas":[)" WINDOW_START "0" WINDOW_REST
                    R"(5,"cobreOJogo":false,"execucoes":1}]})",
                    "O resumo da máquina tem uma janela cujo dono não está na lista de imagens: 0."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[)" VALID_IMAGE R"(],"janelas":[)" WINDOW_START "0" WINDOW_REST
                    R"(101,"cobreOJogo":false,"execucoes":1}]})",
                    "O resumo da máquina deveria ter um número de 0 a 100 no membro \"porcentagemDaTela\" em uma "
                    "janela."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[)" VALID_IMAGE R"(],"janelas":[)" WINDOW_START "null" WINDOW_REST
                    R"(5,"cobreOJogo":"sim","execucoes":1}]})",
                    "O resumo da máquina deveria ter verdadeiro ou falso no membro \"cobreOJogo\" em uma janela."},
        HostileCase{"{" VALID_TOP R"(,"imagens":[{"nome":")"
                    "\xC3\x28"
                    R"(","pasta":"C:\\","sha256":null,)"
                    R"("assinante":null,"pastaGravavelPeloUsuario":true,"pastaDoSistema":false,"temJanela":false,)"
                    R"("execucoes":1}],"janelas":[]})",
                    "O resumo da máquina deveria ter um texto UTF-8 no membro \"nome\" em uma imagem."}));

// A match read alone: the machine's own system names, WmiPrvSE.exe in its WMI folder, and the known overlays.
std::vector<report::Finding> findingsAlone(const league_fixtures::Machine& pc) {
    static const report::KnownSoftware known = report::KnownSoftware::parse(report::defaultKnownSoftwareText());
    const report::MatchEvidence evidence = league_fixtures::evidenceOf(pc);
    const report::WatchList watchList;
    report::CheckInput input{evidence, watchList, &known};
    std::vector<report::Finding> findings;
    report::checkHiddenWindows(input, findings);
    report::checkProcessImages(input, findings);
    return findings;
}

bool has(const std::vector<report::Finding>& findings, report::Severity severity, const std::string& rule,
         const std::string& detail) {
    return std::any_of(findings.begin(), findings.end(), [&](const report::Finding& f) {
        return f.severity == severity && f.rule == rule &&
               std::any_of(f.details.begin(), f.details.end(),
                           [&](const std::string& d) { return d.find(detail) != std::string::npos; });
    });
}

TEST(MatchAlone, AnOrdinaryPcHasNoGraveAndItsKnownOverlaysAreNotes) {
    const std::vector<report::Finding> findings = findingsAlone(ordinaryPc("ana"));
    for (const report::Finding& f : findings)
        EXPECT_NE(f.severity, report::Severity::Serious) << f.rule << ": " << f.details.front();
    EXPECT_TRUE(has(findings, report::Severity::Note, "programa-conhecido-habitual", "NVIDIA GeForce Overlay DT"));
    EXPECT_TRUE(has(findings, report::Severity::Note, "programa-conhecido-habitual", "Discord.exe"));
}

TEST(MatchAlone, ANameTheMachineRunsFromItsSystemFolderIsGraveElsewhere) {
    league_fixtures::Machine pc = ordinaryPc("ana");
    pc.programs.push_back({R"(C:\Users\ana\AppData\Roaming\audiodg.exe)", league_fixtures::fakeSha("x"), {}});
    pc.programs.push_back({R"(C:\Program Files\Vendor\smartscreen.exe)", league_fixtures::fakeSha("y"), {}});
    const std::vector<report::Finding> findings = findingsAlone(pc);
    EXPECT_TRUE(has(findings, report::Severity::Serious, "programa-do-sistema-fora-do-lugar",
                    R"(C:\Users\ana\AppData\Roaming\audiodg.exe)"));
    EXPECT_FALSE(has(findings, report::Severity::Serious, "programa-do-sistema-fora-do-lugar", "smartscreen.exe"));
}

TEST(MatchAlone, AKnownOverlayRetitledIsGraveAndAnUnknownOverlayStaysGrave) {
    league_fixtures::Machine pc = ordinaryPc("ana");
    pc.windows[2].title = "ESP";
    const std::string tool = R"(C:\Users\ana\x\t.exe)";
    pc.programs.push_back({tool, league_fixtures::fakeSha("t"), {}});
    pc.windows.push_back({tool, "T", "", true, true, true, false, 200, {0, 0, 300, 200}, {}});
    const std::vector<report::Finding> findings = findingsAlone(pc);
    EXPECT_TRUE(has(findings, report::Severity::Serious, "programa-conhecido-diferente", "\"ESP\""));
    EXPECT_TRUE(has(findings, report::Severity::Serious, "janela-sobreposta", "t.exe"));
}

} // namespace
