#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/principal.h"
#include "app/status_bar.h"
#include "qt_service/service_fixture.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using vorn::testsupport::DevServiceFault;
using Kind = RecordingInteraction::Kind;

namespace {

const QString kTitle = QStringLiteral("Vorn Anti Cheater - ferramenta de detecção de trapaças");

// The main window against the development service, in a fresh working folder.
struct SignInFixture : testing::Test {
    ServiceFixture fixture;
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    RecordingInteraction interaction;
    TFPrincipal window{interaction, fixture.settings, (dir / "vorn-anticheat").string()};

    SignInFixture() { interaction.clear(); }

    // Types the pair, clicks "ENTRAR" and, when a request went out, waits for its answer.
    void signIn(const QString& email, const QString& password) {
        window.LbEdtEmail->setText(email);
        window.LbEdtSenha->setText(password);
        const std::size_t before = fixture.service.requests().size();
        QTest::mouseClick(window.btnLogin, Qt::LeftButton);
        if (fixture.service.requests().size() == before && !window.ActivityIndicator1->animate())
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
    }

    void answerWith(const std::string& body) {
        fixture.service.addFault(DevServiceFault::replaceBody("_data/login.php", body));
    }

    QStringList games() const {
        QStringList items;
        for (int i = 0; i < window.Jogos->count(); ++i)
            items << window.Jogos->itemText(i);
        return items;
    }

    std::size_t loginRequests() const {
        std::size_t count = 0;
        for (const auto& request : fixture.service.requests())
            count += request.path == "/_data/login.php";
        return count;
    }
};

TEST_F(SignInFixture, CorrectSignInTakesTheUserAndTheGamesOver) {
    signIn(QStringLiteral("demo@vorn.local"), QStringLiteral("demo1234"));

    EXPECT_TRUE(window.GbLoginBox->isHidden());
    EXPECT_FALSE(window.LbUserlogado->isHidden());
    EXPECT_FALSE(window.Label1->isHidden());
    EXPECT_EQ(window.LbUserlogado->text(), "E-mail: demo@vorn.local");
    EXPECT_EQ(window.Label1->text(), "Nickname: DemoPlayer");
    EXPECT_TRUE(window.BtnCarregarPartida->isEnabled());
    EXPECT_FALSE(window.CkGravarLogin->isEnabled());
    EXPECT_EQ(window.StatusBar1->panelText(1), "");
    EXPECT_EQ(games(), (QStringList{"Counter Demo", "Arena Demo", "Corrida Noturna"}));
    EXPECT_EQ(window.Jogos->currentIndex(), 0);

    const SessionContext& context = window.sessionContext();
    EXPECT_EQ(context.UserLogin, "demo@vorn.local");
    EXPECT_EQ(context.UserId, "1");
    EXPECT_EQ(context.UserNick, "DemoPlayer");
    EXPECT_EQ(context.UserKey, "vk-demo-7f3a9c21e5b84d06");
    EXPECT_EQ(context.UserSteam, "76561198000000001");
    ASSERT_TRUE(window.gameCatalogue().has_value());
    EXPECT_EQ(window.gameCatalogue()->GameVideoFrameRates.at("Corrida Noturna"), "15");

    ASSERT_EQ(window.sessionLog().entries().size(), 2u);
    const std::regex entry(R"(\[Login de usuário:\] \[demo@vorn\.local \| DemoPlayer \| 76561198000000001 \] )"
                           R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\])"
                           "\n\r");
    EXPECT_TRUE(std::regex_match(window.sessionLog().entries()[1], entry)) << window.sessionLog().entries()[1];

    const auto calls = interaction.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].kind, Kind::Sound);
    EXPECT_EQ(calls[0].sound, SystemSound::Start);
    EXPECT_EQ(calls[1].kind, Kind::Box);
    EXPECT_EQ(calls[1].text, "Sucesso! Dados corretos");
    EXPECT_EQ(calls[1].caption, "VORN Anti-Cheat");
    EXPECT_EQ(calls[1].icon, BoxIcon::Information);

    const auto requests = fixture.service.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].form.size(), 3u);
    EXPECT_EQ(requests[0].form[0].value, "demo@vorn.local");
    EXPECT_EQ(requests[0].form[2].value, "vorn");
}

TEST_F(SignInFixture, SigningInAgainDoesNotGrowTheLabels) {
    signIn(QStringLiteral("demo@vorn.local"), QStringLiteral("demo1234"));
    signIn(QStringLiteral("demo@vorn.local"), QStringLiteral("demo1234"));
    EXPECT_EQ(window.LbUserlogado->text(), "E-mail: demo@vorn.local");
    EXPECT_EQ(window.Label1->text(), "Nickname: DemoPlayer");
    EXPECT_EQ(window.sessionLog().entries().size(), 3u);
}

TEST_F(SignInFixture, TextsAreSentAsTypedAndCheckedTrimmed) {
    signIn(QStringLiteral(" demo@vorn.local"), QStringLiteral("wrong password "));
    const auto requests = fixture.service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form[0].value, " demo@vorn.local");
    EXPECT_EQ(requests[0].form[1].value, "wrong password ");
}

struct RefusedInput {
    const char* name;
    QString email;
    QString password;
    QString warning;
};

TEST_F(SignInFixture, ShortInputIsRefusedBeforeAnythingIsSaved) {
    const RefusedInput cases[] = {
        {"both empty: the e-mail first", "", "", "Preencha o e-mail antes de prosseguir"},
        {"four characters with blanks around", "  a@bc \t", "12345", "Preencha o e-mail antes de prosseguir"},
        {"short password", "demo@vorn.local", " 1234 ", "Preencha a senha antes de prosseguir"},
    };
    for (const RefusedInput& input : cases) {
        SCOPED_TRACE(input.name);
        interaction.clear();
        signIn(input.email, input.password);
        const auto calls = interaction.calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].text, input.warning);
        EXPECT_EQ(calls[0].caption, "VORN Anti-Cheat");
        EXPECT_EQ(calls[0].icon, BoxIcon::Warning);
        EXPECT_EQ(loginRequests(), 0u);
        EXPECT_FALSE(fs::exists(dir / "vorn-anticheat.ini"));
        EXPECT_FALSE(window.ActivityIndicator1->animate());
    }
    signIn(QStringLiteral("a@bcd"), QStringLiteral("12345")); // five characters pass
    EXPECT_EQ(loginRequests(), 1u);
}

TEST_F(SignInFixture, UnwritableCredentialsFileStopsTheSignIn) {
    fs::create_directory(dir / "vorn-anticheat.ini"); // a folder where the file should go
    signIn(QStringLiteral("demo@vorn.local"), QStringLiteral("demo1234"));
    const auto boxes = interaction.callsOf(Kind::Box);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes[0].text.contains("vorn-anticheat.ini")) << boxes[0].text.toStdString();
    EXPECT_EQ(loginRequests(), 0u);
    EXPECT_FALSE(window.ActivityIndicator1->animate());
    EXPECT_EQ(window.StatusBar1->panelText(1), "");
}

struct AnswerRow {
    const char* name;
    std::optional<std::string> body; // nothing: the service fails with 503
    std::vector<RecordingInteraction::Call> seen;
    bool validateEnabled;
    bool rememberEnabled;
    const char* userLogin;
    QStringList games;
};

RecordingInteraction::Call message(const char* text) {
    return {Kind::Message, QString::fromUtf8(text), kTitle};
}
RecordingInteraction::Call box(const char* text, const QString& caption, BoxIcon icon) {
    return {Kind::Box, QString::fromUtf8(text), caption, icon};
}
RecordingInteraction::Call sound(SystemSound which) {
    RecordingInteraction::Call call{Kind::Sound, {}, {}};
    call.sound = which;
    return call;
}

const char* kUser =
    R"("login_status":"login_correto","user_login":"u@x.com","user_id":"9","nick_user":"Nick","user_key":"k","user_steam":"s")";

std::string answer(const std::string& list) {
    return std::string("{") + kUser + ",\"lista_jogos\":" + list + "}";
}

TEST_F(SignInFixture, EveryFailingAnswerLeavesTheBoxForAnotherTry) {
    const QString caption = QStringLiteral("VORN Anti-Cheat");
    const AnswerRow rows[] = {
        {"request failed", std::nullopt, {message("Erro: HTTP/1.1 503 Service Unavailable")}, false, true, "", {}},
        {"not JSON",
         std::string("<html>oops</html>"),
         {message("Erro ao parsear JSON: Resposta inválida")},
         false,
         true,
         "",
         {}},
        {"a JSON array",
         std::string("[]"),
         {message("Erro ao parsear JSON: Resposta não é um objeto JSON")},
         false,
         true,
         "",
         {}},
        {"no login_status", std::string(R"({"user_login":"x"})"), {}, true, true, "", {}},
        {"status in another case",
         std::string(R"({"login_status":"Login_correto"})"),
         {sound(SystemSound::Hand), box("Login/Senha incorretos, tente novamente", caption, BoxIcon::Error)},
         true,
         true,
         "",
         {}},
        {"a user member missing",
         std::string(R"({"login_status":"login_correto","user_login":"u@x.com","user_id":"9","user_key":"k"})"),
         {message("Error ao validar parametros de login")},
         true,
         false,
         "u@x.com",
         {}},
        {"list is not a list",
         answer("{}"),
         {box("Lista de jogos inválida: \"lista_jogos\" não é uma lista.", kTitle, BoxIcon::Error)},
         false,
         false,
         "u@x.com",
         {}},
        {"game is not an object",
         answer(R"([{"n":"A","p":"","v":"0","f":"30"},7])"),
         {box("Lista de jogos inválida: o jogo 2 não é um objeto.", kTitle, BoxIcon::Error)},
         false,
         false,
         "u@x.com",
         {"A"}},
        {"game without members",
         answer("[{}]"),
         {box("Lista de jogos inválida: o jogo 1 não tem nome.", kTitle, BoxIcon::Error)},
         false,
         false,
         "u@x.com",
         {}},
        {"game with fewer than four members",
         answer(R"([{"n":"A","p":"","v":"0"}])"),
         {box("Lista de jogos inválida: o jogo 1 está incompleto.", kTitle, BoxIcon::Error)},
         false,
         false,
         "u@x.com",
         {"A"}},
        {"repeated game",
         answer(R"([{"n":"A","p":"","v":"0","f":"1"},{"n":"A","p":"","v":"0","f":"1"}])"),
         {box("Lista de jogos inválida: o jogo \"A\" aparece mais de uma vez.", kTitle, BoxIcon::Error)},
         false,
         false,
         "u@x.com",
         {"A", "A"}},
    };
    for (const AnswerRow& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingInteraction rowInteraction;
        TFPrincipal rowWindow(rowInteraction, fixture.settings, (dir / "vorn-anticheat").string());
        rowInteraction.clear();
        if (row.body)
            answerWith(*row.body);
        else
            fixture.service.addFault(DevServiceFault::failWith("_data/login.php", 503, "fora do ar"));

        rowWindow.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
        rowWindow.LbEdtSenha->setText(QStringLiteral("demo1234"));
        QTest::mouseClick(rowWindow.btnLogin, Qt::LeftButton);
        EXPECT_EQ(rowWindow.StatusBar1->panelText(1), "Realizando login.");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rowWindow.ActivityIndicator1->animate(); }, 40000));

        expectCalls(rowInteraction.calls(), row.seen);
        // The box stays for another try; status and indicator always settle.
        EXPECT_FALSE(rowWindow.GbLoginBox->isHidden());
        EXPECT_TRUE(rowWindow.LbUserlogado->isHidden());
        EXPECT_EQ(rowWindow.LbUserlogado->text(), "E-mail");
        EXPECT_EQ(rowWindow.StatusBar1->panelText(1), "");
        EXPECT_FALSE(rowWindow.ActivityIndicator1->animate());
        EXPECT_EQ(rowWindow.sessionLog().entries().size(), 1u);
        EXPECT_EQ(rowWindow.BtnCarregarPartida->isEnabled(), row.validateEnabled);
        EXPECT_EQ(rowWindow.CkGravarLogin->isEnabled(), row.rememberEnabled);
        EXPECT_EQ(rowWindow.sessionContext().UserLogin, row.userLogin);
        QStringList items;
        for (int i = 0; i < rowWindow.Jogos->count(); ++i)
            items << rowWindow.Jogos->itemText(i);
        EXPECT_EQ(items, row.games);
        fixture.service.clearFaults();
    }
}

TEST_F(SignInFixture, AccountWithoutGamesShowsThePlaceholder) {
    signIn(QStringLiteral("semjogos@vorn.local"), QStringLiteral("semjogos1"));
    EXPECT_EQ(games(), (QStringList{"Nenhuma jogo encontrado"}));
    EXPECT_EQ(window.Jogos->currentIndex(), 0);
    EXPECT_FALSE(window.gameCatalogue().has_value());
    EXPECT_TRUE(window.GbLoginBox->isHidden());
}

TEST_F(SignInFixture, RememberedPairComesBackAtTheNextStart) {
    signIn(QStringLiteral("demo@vorn.local"), QStringLiteral("demo1234"));
    RecordingInteraction nextInteraction;
    TFPrincipal next(nextInteraction, fixture.settings, (dir / "vorn-anticheat").string());
    EXPECT_EQ(next.LbEdtEmail->text(), "demo@vorn.local");
    EXPECT_EQ(next.LbEdtSenha->text(), "demo1234");
    EXPECT_TRUE(next.CkGravarLogin->isChecked());

    // Unticked, the pair is cleared even though the service refuses it.
    next.CkGravarLogin->setChecked(false);
    next.LbEdtSenha->setText(QStringLiteral("errada123"));
    QTest::mouseClick(next.btnLogin, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next.ActivityIndicator1->animate(); }, 40000));
    RecordingInteraction thirdInteraction;
    TFPrincipal third(thirdInteraction, fixture.settings, (dir / "vorn-anticheat").string());
    EXPECT_EQ(third.LbEdtEmail->text(), "");
    EXPECT_EQ(third.LbEdtSenha->text(), "");
    EXPECT_TRUE(third.CkGravarLogin->isChecked());
    EXPECT_TRUE(next.BtnCarregarPartida->isEnabled()); // a refusal enables "Validar chave" too
}

} // namespace
