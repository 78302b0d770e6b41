// What the service, the player or the system says is shown character for character, never
// taken for markup: a nickname "<img src=...>" must not make the window load a file.
#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "app/qt_interaction.h"
#include "app/status_bar.h"
#include "app/terminal_window.h"
#include "qt_service/service_fixture.h"

#include "common/temp_dir.h"
#include "qt/recording_interaction.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string>& hostileTexts() {
    static const std::vector<std::string> texts = {
        "<b>Nick</b>",
        "<img src=\"file:///etc/hostname\">",
        "<a href=\"https://example.invalid/\">clique</a>",
        "&amp; &lt;tag&gt;",
        "&Sair",
        std::string(10000, 'W'),
        "a\x01"
        "b\x1f"
        "c\x7f"
        "d\te",
        "\xe2\x80\xae"
        "invertido\xe2\x80\x8f"
        "!",
    };
    return texts;
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void writeString(JsonWriter& json, const std::string& value) {
    json.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void writeMember(JsonWriter& json, const char* name, const std::string& value) {
    json.Key(name);
    writeString(json, value);
}

// The service's own data keeps nicknames plain, so the answers themselves carry the hostile names.
std::string signInAnswer(const std::string& hostile) {
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    writeMember(json, "login_status", "login_correto");
    writeMember(json, "user_login", hostile);
    writeMember(json, "user_id", "1");
    writeMember(json, "nick_user", hostile);
    writeMember(json, "user_key", "vk-1");
    writeMember(json, "user_steam", hostile);
    json.Key("lista_jogos");
    json.StartArray();
    json.StartObject();
    writeMember(json, "nome_jogo", hostile);
    writeMember(json, "pasta_cfg", "Z2FtZXM=");
    writeMember(json, "gravar_video", "0");
    writeMember(json, "fps_video", "30");
    json.EndObject();
    json.EndArray();
    json.EndObject();
    return buffer.GetString();
}

std::string matchAnswer(const std::string& hostile) {
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    writeMember(json, "partida_status", "200");
    writeMember(json, "partida", hostile);
    writeMember(json, "id", "3000");
    writeMember(json, "criador", hostile);
    json.EndObject();
    return buffer.GetString();
}

class HostileAnswers : public testing::Test {
protected:
    TempDir dir;
    ScopedWorkingDirectory cwd{dir.path()};
    ServiceFixture fixture;
};

void expectPlain(const QLabel* label, const QString& shown) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), shown);
}

TEST_F(HostileAnswers, NamesFromTheServiceAreShownAsTheyAreEverywhere) {
    const auto& texts = hostileTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString hostile = QString::fromStdString(texts[i]);
        SCOPED_TRACE(texts[i].substr(0, 40));
        RecordingInteraction interaction;
        TFPrincipal window(interaction, fixture.settings, (dir / "vorn-anticheat").string());
        fixture.service.addFault(
            vorn::testsupport::DevServiceFault::replaceBody("_data/login.php", signInAnswer(texts[i])));
        window.LbEdtEmail->setText(QStringLiteral("demo@vorn.local"));
        window.LbEdtSenha->setText(QStringLiteral("demo1234"));
        QTest::mouseClick(window.btnLogin, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
        ASSERT_TRUE(window.BtnCarregarPartida->isEnabled());

        expectPlain(window.LbUserlogado, "E-mail: " + hostile);
        expectPlain(window.Label1, "Nickname: " + hostile);
        ASSERT_EQ(window.Jogos->count(), 1);
        EXPECT_EQ(window.Jogos->itemText(0), hostile);

        fixture.service.addFault(
            vorn::testsupport::DevServiceFault::replaceBody("_data/checkPartida.php", matchAnswer(texts[i])));
        window.MKeyPartida->setPlainText(QStringLiteral("PUB_DEMO200"));
        window.Jogos->setCurrentIndex(0);
        QTest::mouseClick(window.BtnCarregarPartida, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ActivityIndicator1->animate(); }, 40000));
        ASSERT_TRUE(window.BtnIniciarPartida->isEnabled());
        EXPECT_TRUE(window.MKeyPartida->toPlainText().contains("Nome: " + hostile));

        TFPTerminal terminal(window.sessionLog());
        terminal.show();
        EXPECT_TRUE(terminal.MTerminal->toPlainText().contains(hostile));
    }
}

TEST(PlainTextWidgets, StatusPanelsShowTheirTextAsItIs) {
    StatusBar bar(nullptr);
    for (const std::string& text : hostileTexts()) {
        SCOPED_TRACE(text.substr(0, 40));
        bar.setPanelText(1, QString::fromStdString(text));
        expectPlain(bar.panel(1), QString::fromStdString(text));
    }
}

// The real boxes: each one found as it opens, read, and closed.
TEST(PlainTextWidgets, MessageBoxesShowTheirTextAsItIs) {
    QtInteraction interaction;
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> boxes = {
        {"simple message", [&](const QString& text) { interaction.showMessage(text); }},
        {"message box", [&](const QString& text) { interaction.messageBox(text, kBoxCaption, BoxIcon::Error); }},
        {"confirmation", [&](const QString& text) { interaction.confirm(text); }},
    };
    for (const auto& [kind, show] : boxes) {
        for (const std::string& text : hostileTexts()) {
            SCOPED_TRACE(std::string(kind) + ": " + text.substr(0, 40));
            const QString hostile = QString::fromStdString(text);
            bool seen = false;
            QTimer reader;
            QObject::connect(&reader, &QTimer::timeout, [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(widget);
                    if (box == nullptr || !box->isVisible())
                        continue;
                    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                    EXPECT_NE(label, nullptr);
                    if (label != nullptr)
                        expectPlain(label, hostile);
                    seen = true;
                    box->done(QMessageBox::Ok);
                }
            });
            reader.start(10);
            show(hostile);
            EXPECT_TRUE(seen);
        }
    }
}

} // namespace
