#include "report/known_software.h"

#include <gtest/gtest.h>

namespace {

using report::KnownSoftware;
using report::OverlayVerdict;

struct ErrorCase {
    const char* text;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.text;
}

class KnownSoftwareErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(KnownSoftwareErrors, NameTheLine) {
    try {
        static_cast<void>(KnownSoftware::parse(GetParam().text));
        FAIL() << "accepted";
    } catch (const report::KnownSoftwareError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KnownSoftwareErrors,
    testing::Values(
        ErrorCase{"| imagem=a.exe", "Lista de programas conhecidos, linha 1: falta o nome do programa antes do "
                                    "primeiro \"|\"."},
        ErrorCase{"# comentário\n\nA | pasta=C:\\x\\",
                  "Lista de programas conhecidos, linha 3: falta o campo \"imagem\" (o nome do executável)."},
        ErrorCase{"A", "Lista de programas conhecidos, linha 1: falta o campo \"imagem\" (o nome do executável)."},
        ErrorCase{"A | imagem=a.exe | cor=azul",
                  "Lista de programas conhecidos, linha 1: campo desconhecido: \"cor\" (os campos são imagem, pasta, "
                  "assinante, classe, titulo, alfa e cobre)."},
        ErrorCase{"A | imagem=a.exe | imagem=b.exe",
                  "Lista de programas conhecidos, linha 1: o campo \"imagem\" aparece mais de uma vez."},
        ErrorCase{"A | imagem=a.exe | classe",
                  "Lista de programas conhecidos, linha 1: falta \"=\" no campo \"classe\"."},
        ErrorCase{"A | imagem=", "Lista de programas conhecidos, linha 1: o campo \"imagem\" está vazio."},
        ErrorCase{"A | imagem=a.exe | alfa=300",
                  "Lista de programas conhecidos, linha 1: o campo \"alfa\" deveria ser um número de 0 a 255 ou um "
                  "intervalo como 200-255: \"300\"."},
        ErrorCase{"A | imagem=a.exe | alfa=200-100",
                  "Lista de programas conhecidos, linha 1: o campo \"alfa\" deveria ser um número de 0 a 255 ou um "
                  "intervalo como 200-255: \"200-100\"."},
        ErrorCase{"A | imagem=a.exe | cobre=talvez",
                  "Lista de programas conhecidos, linha 1: o campo \"cobre\" deveria ser \"sim\" ou \"nao\": "
                  "\"talvez\"."},
        ErrorCase{"A | imagem=a.exe\r\nB | imagem=\xC3\x28.exe",
                  "Lista de programas conhecidos, linha 2: o texto não é UTF-8."}));

TEST(KnownSoftware, ReadsEveryField) {
    const KnownSoftware list = KnownSoftware::parse("\xEF\xBB\xBF# lista\r\n"
                                                    "  Overlay X | imagem=X.exe | pasta=*/Vendor/X | assinante=Vendor* "
                                                    "| classe=XWnd | titulo= | alfa=200-255 | cobre=sim  \r\n");
    ASSERT_EQ(list.entries().size(), 1U);
    const report::KnownEntry& e = list.entries()[0];
    EXPECT_EQ(e.program, "Overlay X");
    EXPECT_EQ(e.image, "X.exe");
    EXPECT_EQ(e.folder, R"(*\Vendor\X\)");
    EXPECT_EQ(e.signer, "Vendor*");
    EXPECT_EQ(e.windowClass, "XWnd");
    EXPECT_EQ(e.title, "");
    EXPECT_EQ(e.alphaLow, 200);
    EXPECT_EQ(e.alphaHigh, 255);
    EXPECT_TRUE(e.mayCoverGame);
    EXPECT_EQ(e.line, 2U);
}

TEST(KnownSoftware, TheShippedListIsRead) {
    const KnownSoftware list = KnownSoftware::parse(report::defaultKnownSoftwareText());
    EXPECT_GT(list.entries().size(), 20U);
    for (const char* image :
         {R"(C:\Program Files\NVIDIA Corporation\NVIDIA GeForce Experience\NVIDIA Share.exe)",
          R"(C:\Program Files\NVIDIA Corporation\NvContainer\nvcontainer.exe)",
          R"(C:\Program Files\AMD\CNext\CNext\RadeonSoftware.exe)", R"(C:\Program Files\AMD\CNext\CNext\AMDRSServ.exe)",
          R"(C:\Users\ana\AppData\Local\Discord\app-1.0.9170\Discord.exe)",
          R"(C:\Program Files\WindowsApps\Microsoft.XboxGamingOverlay_7.1.2.0_x64__8wekyb3d8bbwe\GameBar.exe)",
          R"(C:\Program Files\WindowsApps\Microsoft.XboxGamingOverlay_7.1.2.0_x64__8wekyb3d8bbwe\GameBarFTServer.exe)",
          R"(C:\Program Files (x86)\RivaTuner Statistics Server\RTSS.exe)",
          R"(C:\Program Files (x86)\RivaTuner Statistics Server\EncoderServer\EncoderServer.exe)",
          R"(C:\Program Files (x86)\Steam\GameOverlayUI.exe)", R"(C:\Program Files\obs-studio\bin\64bit\obs64.exe)"})
        EXPECT_NE(list.programOf(image, std::nullopt), nullptr) << image;
    // The name alone is not the program: a copy elsewhere is not known.
    EXPECT_EQ(list.programOf(R"(C:\Users\ana\Downloads\NVIDIA Share.exe)", std::nullopt), nullptr);
}

struct LookCase {
    const char* what;
    const char* path;
    const char* signer; // null: the evidence records none
    const char* windowClass;
    const char* title;
    std::optional<std::int32_t> alpha;
    bool coversGame;
    OverlayVerdict verdict;
};

void PrintTo(const LookCase& c, std::ostream* out) {
    *out << c.what;
}

class OverlayVerdicts : public testing::TestWithParam<LookCase> {};

TEST_P(OverlayVerdicts, FollowTheList) {
    const KnownSoftware list = KnownSoftware::parse(
        "Medidor | imagem=medidor.exe | pasta=C:\\Program Files\\Medidor\\ | assinante=Medidor Ltda | classe=MedWnd "
        "| titulo=FPS * | alfa=200-255\n"
        "Tela | imagem=tela.exe | classe=TelaWnd | titulo= | cobre=sim\n"
        "Servico | imagem=servico.exe\n");
    const LookCase& c = GetParam();
    report::WindowLook look;
    look.imagePath = c.path;
    if (c.signer)
        look.signer = c.signer;
    look.windowClass = c.windowClass;
    look.title = c.title;
    look.alpha = c.alpha;
    look.coversGame = c.coversGame;
    EXPECT_EQ(report::judgeOverlay(list, look), c.verdict);
}

constexpr const char* kMeter = R"(C:\Program Files\Medidor\medidor.exe)";

INSTANTIATE_TEST_SUITE_P(
    Rows, OverlayVerdicts,
    testing::Values(
        LookCase{"as usual", kMeter, nullptr, "MedWnd", "FPS 144", 255, false, OverlayVerdict::Usual},
        LookCase{"signer as listed", kMeter, "Medidor Ltda", "MedWnd", "FPS 60", 200, false, OverlayVerdict::Usual},
        LookCase{"another title", kMeter, nullptr, "MedWnd", "ESP", 255, false, OverlayVerdict::Unusual},
        LookCase{"another alpha", kMeter, nullptr, "MedWnd", "FPS 144", 120, false, OverlayVerdict::Unusual},
        LookCase{"over the game", kMeter, nullptr, "MedWnd", "FPS 144", 255, true, OverlayVerdict::Unusual},
        LookCase{"full screen as usual", R"(D:\x\tela.exe)", nullptr, "TelaWnd", "", std::nullopt, true,
                 OverlayVerdict::Usual},
        LookCase{"another signer", kMeter, "Outro", "MedWnd", "FPS 144", 255, false, OverlayVerdict::Lookalike},
        LookCase{"dressed as it, another executable", R"(C:\Users\a\m.exe)", nullptr, "MedWnd", "FPS 30", 255, false,
                 OverlayVerdict::Lookalike},
        LookCase{"known, no usual window listed", R"(C:\s\servico.exe)", nullptr, "W", "", 255, false,
                 OverlayVerdict::Unknown},
        LookCase{"unknown", R"(C:\Users\a\x.exe)", nullptr, "W", "x", 255, false, OverlayVerdict::Unknown},
        LookCase{"no owner", "", nullptr, "W", "", std::nullopt, false, OverlayVerdict::Unknown}));

} // namespace
