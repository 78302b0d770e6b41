#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "app/status_bar.h"
#include "program/machine_texts.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <regex>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

ServiceSettings testService() {
    return {QStringLiteral("https://127.0.0.1:1/"), {}};
}

// A main window created in a fresh working directory, as the start sequence creates it.
struct MainWindowFixture : testing::Test {
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    RecordingInteraction interaction;
    TFPrincipal window{interaction, testService(), (dir / "vorn-anticheat").string()};
};

struct ControlCase {
    const char* name;
    const char* kind;
    QString text;
    QString hint;
    bool visible;
    bool enabled;
    bool tabStop;
};

QString textOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<LabeledEdit*>(widget))
        return edit->editLabel()->text();
    return {};
}

QString hintOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->placeholderText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->placeholderText();
    return {};
}

TEST_F(MainWindowFixture, EveryControlStartsAsDesigned) {
    const ControlCase cases[] = {
        {"PuserLogado", "QWidget", "", "", true, true, false},
        {"GbLoginBox", "QGroupBox", "Login", "", true, true, false},
        {"LbEdtEmail", "LabeledEdit", "E-mail:", "Digite seu e-mail", true, true, true},
        {"LbEdtSenha", "LabeledEdit", "Senha:", "Digite sua senha", true, true, true},
        {"btnLogin", "QPushButton", "ENTRAR", "", true, true, true},
        {"CkGravarLogin", "QCheckBox", "Lembrar login", "", true, true, true},
        {"LbUserlogado", "QLabel", "E-mail", "", false, true, false},
        {"Label1", "QLabel", "Nickname", "", false, true, false},
        {"GbConfigPartida", "QGroupBox", "Chave de acesso da partida", "", true, true, false},
        {"MKeyPartida", "MemoBox", "", "", true, true, false},
        {"BtnColarPartida", "QPushButton", "Colar", "", true, true, true},
        {"GroupBox1", "QGroupBox", "Selecione o jogo", "", true, true, false},
        {"Jogos", "QComboBox", "", "Selecione o jogo que será jogado", true, true, false},
        {"BtnCarregarPartida", "QPushButton", "Validar chave", "", true, false, false},
        {"GroupBox2", "QGroupBox", "Controle de partida", "", true, true, false},
        {"BtnIniciarPartida", "QPushButton", "Iniciar partida", "", true, false, false},
        {"BtnFinalizarPartida", "QPushButton", "Finalizar partida", "", true, false, false},
        {"ProgressBar1", "QProgressBar", "", "", true, true, false},
        {"StatusBar1", "StatusBar", "", "", true, true, false},
        {"ActivityIndicator1", "ActivityIndicator", "", "", true, true, false},
    };
    for (const ControlCase& control : cases) {
        SCOPED_TRACE(control.name);
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), control.kind);
        EXPECT_EQ(textOf(widget), control.text);
        EXPECT_EQ(hintOf(widget), control.hint);
        EXPECT_EQ(!widget->isHidden(), control.visible);
        EXPECT_EQ(widget->isEnabled(), control.enabled);
        EXPECT_EQ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus, control.tabStop);
    }
}

TEST_F(MainWindowFixture, ControlDetails) {
    EXPECT_EQ(window.windowTitle(), "VORN Anti-Cheat");
    EXPECT_EQ(window.centralWidget()->size(), QSize(497, 521));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    EXPECT_EQ(window.LbEdtSenha->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.CkGravarLogin->isChecked());
    EXPECT_EQ(window.MKeyPartida->maxLength(), 100);
    EXPECT_TRUE(window.MKeyPartida->toPlainText().isEmpty());
    EXPECT_FALSE(window.MKeyPartida->isReadOnly());
    EXPECT_FALSE(window.Jogos->isEditable());
    EXPECT_EQ(window.Jogos->count(), 0);
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    EXPECT_EQ(window.ProgressBar1->height(), 30);
    EXPECT_EQ(window.StatusBar1->panelText(0), "Status:");
    EXPECT_EQ(window.StatusBar1->panelText(1), "");
    EXPECT_EQ(window.StatusBar1->panel(0)->width(), 50);
    EXPECT_EQ(window.StatusBar1->height(), 19);
    EXPECT_FALSE(window.ActivityIndicator1->animate());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 30000);

    EXPECT_EQ(window.PuserLogado->height(), 130);
    EXPECT_EQ(window.GbConfigPartida->height(), 127);
    EXPECT_EQ(window.GroupBox1->height(), 101);
    EXPECT_EQ(window.GroupBox2->height(), 135);

    const QFont userFont = window.LbUserlogado->font();
    EXPECT_EQ(userFont.family(), "Noto Sans");
    EXPECT_EQ(userFont.pixelSize(), 20);
    EXPECT_TRUE(userFont.bold());
    EXPECT_EQ(window.btnLogin->font().family(), "Arial");
    EXPECT_EQ(window.btnLogin->font().pixelSize(), 15);
    EXPECT_EQ(window.MKeyPartida->font().pixelSize(), 15);
    EXPECT_EQ(window.CkGravarLogin->font().pixelSize(), 12);
    EXPECT_EQ(window.LbEdtEmail->font().pixelSize(), 13);
    EXPECT_EQ(window.font().family(), "Segoe UI");
}

QStringList menuTree(const QMenuBar* bar) {
    QStringList tree;
    for (QAction* menuAction : bar->actions()) {
        tree << menuAction->menu()->objectName() + ":" + menuAction->text();
        for (QAction* item : menuAction->menu()->actions())
            tree << "  " + item->objectName() + ":" + (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return tree;
}

TEST_F(MainWindowFixture, MenuTree) {
    const QStringList expected = {
        "Site1:Site",     "  Criarconta1:Acessar",
        "Menu1:Programa", "  Terminal1:Terminal",
        "  N3:-",         "  VerificarAtualizao1:Verificar Versão",
        "  N2:-",         "  Manual1:Manual",
        "Sair1:Sair",     "  EncerrarAplicao2:Encerrar Aplicação",
    };
    EXPECT_EQ(menuTree(window.menuBar()), expected);
}

TEST_F(MainWindowFixture, SiteMenuOpensTheServiceBaseUrl) {
    window.Criarconta1->trigger();
    const auto urls = interaction.callsOf(RecordingInteraction::Kind::Url);
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].text, "https://127.0.0.1:1/");
}

std::string escapeForRegex(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

TEST_F(MainWindowFixture, ProgramStartEntryIsTheOnlyEntryAndExact) {
    ASSERT_EQ(window.sessionLog().entries().size(), 1u);
    const std::string& entry = window.sessionLog().entries()[0];
    const std::regex expected("\\[Programa iniciado:\\] \\[\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\] \n\r"
                              "\\[IP: " +
                              escapeForRegex(ipText()) + "\\] \\[SO: " + escapeForRegex(osText()) + " \\]\n\r\n\r");
    EXPECT_TRUE(std::regex_match(entry, expected)) << entry;
    EXPECT_TRUE(interaction.calls().isEmpty());
}

TEST_F(MainWindowFixture, LogsFolderIsCreatedInTheWorkingDirectory) {
    EXPECT_TRUE(fs::is_directory(dir / "logs"));
}

TEST(MainWindowStart, UnwritableWorkingDirectoryIsReportedAndTheWindowStillOpens) {
#ifdef _WIN32
    GTEST_SKIP() << "an unwritable folder needs Windows ACLs, which Wine does not enforce";
#else
    TempDir dir;
    // Root writes anywhere, so as root the working directory is one no one may write to.
    const fs::path folder = geteuid() == 0 ? fs::path("/proc") : dir.path();
    if (geteuid() != 0)
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const ScopedWorkingDirectory cwd(folder);
    RecordingInteraction interaction;

    TFPrincipal window(interaction, testService(), (dir / "vorn-anticheat").string());

    const auto boxes = interaction.callsOf(RecordingInteraction::Kind::Box);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith("Não foi possível criar a pasta \"logs\".")) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].caption, "Vorn Anti Cheater - ferramenta de detecção de trapaças");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    ASSERT_EQ(window.sessionLog().entries().size(), 1u);
    EXPECT_EQ(window.sessionLog().entries()[0].rfind("[Programa iniciado:] [", 0), 0u);
    window.show();
    EXPECT_TRUE(window.isVisible());
#endif
}

} // namespace
