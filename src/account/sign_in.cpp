// The main window's sign-in: the remembered pair, the request, and what the
// service's answer does to the window.
#include "account/credentials.h"
#include "account/game_catalogue.h"
#include "app/activity_indicator.h"
#include "runtime/interaction.h"
#include "app/labeled_edit.h"
#include "match/log_entries.h"
#include "app/principal.h"
#include "app/qt_text.h"
#include "app/status_bar.h"
#include "runtime/time_stamp.h"
#include "service/protocol.h"
#include "service/request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kEmailCaption = QStringLiteral("E-mail");
const QString kNicknameCaption = QStringLiteral("Nickname");

class ComboGameList : public GameListView {
public:
    explicit ComboGameList(QComboBox& combo) : m_combo(combo) {}
    void clear() override { m_combo.clear(); }
    void add(const std::string& name) override { m_combo.addItem(QString::fromStdString(name)); }
    void selectFirst() override { m_combo.setCurrentIndex(m_combo.count() > 0 ? 0 : -1); }

private:
    QComboBox& m_combo;
};

} // namespace

void TFPrincipal::LoadCredentials() {
    const auto stored =
        account::LoadCredentials(account::credentialsFilePath(m_executablePath, ".ini"), CkGravarLogin->isChecked());
    if (!stored)
        return;
    CkGravarLogin->setChecked(stored->checkbox);
    LbEdtEmail->setText(QString::fromStdString(stored->email));
    LbEdtSenha->setText(QString::fromStdString(stored->password));
}

void TFPrincipal::SaveCredentials() {
    account::SaveCredentials(m_executablePath, CkGravarLogin->isChecked(), LbEdtEmail->text().toStdString(),
                             LbEdtSenha->text().toStdString());
}

void TFPrincipal::btnLoginClick() {
    // The checks count characters without the blanks around them; the texts go out as typed.
    if (trimControls(LbEdtEmail->text()).size() < 5) {
        m_interaction.messageBox(QStringLiteral("Preencha o e-mail antes de prosseguir"), kBoxCaption,
                                 BoxIcon::Warning);
        return;
    }
    if (trimControls(LbEdtSenha->text()).size() < 5) {
        m_interaction.messageBox(QStringLiteral("Preencha a senha antes de prosseguir"), kBoxCaption, BoxIcon::Warning);
        return;
    }
    SaveCredentials();
    ParameterList params =
        parameterList(protocol::signInFields(LbEdtEmail->text().toStdString(), LbEdtSenha->text().toStdString()));
    ActivityIndicator1->setAnimate(true);
    StatusBar1->setPanelText(1, QStringLiteral("Realizando login."));
    SendUrlFormPOSTAsync(
        m_service, m_service.url(QString::fromLatin1(protocol::kSignInPath)), std::move(params),
        [this](const QString& text, const std::optional<RequestError>& error) { signInAnswered(text, error); }, this);
}

void TFPrincipal::signInAnswered(const QString& text, const std::optional<RequestError>& error) {
    answerArrived(text, error, [this](const JsonAnswer& answer) {
        ProcessLogin(answer);
        BtnCarregarPartida->setEnabled(true);
    });
}

void TFPrincipal::ProcessLogin(const JsonAnswer& answer) {
    const auto status = answer.text("login_status");
    if (!status)
        return;
    if (*status != protocol::kSignInAccepted) {
        m_interaction.playSound(SystemSound::Hand);
        m_interaction.messageBox(QStringLiteral("Login/Senha incorretos, tente novamente"), kBoxCaption,
                                 BoxIcon::Error);
        return;
    }
    CkGravarLogin->setEnabled(false);

    const std::pair<const char*, std::string*> userMembers[] = {
        {"user_login", &m_context.UserLogin}, {"user_id", &m_context.UserId},       {"nick_user", &m_context.UserNick},
        {"user_key", &m_context.UserKey},     {"user_steam", &m_context.UserSteam},
    };
    for (const auto& [member, value] : userMembers) {
        const auto text = answer.text(member);
        if (!text) {
            m_interaction.showMessage(QStringLiteral("Error ao validar parametros de login"));
            return;
        }
        *value = *text;
    }

    ProcessGameList(answer);
    m_sessionLog.append(
        log_entries::signIn(m_context.UserLogin, m_context.UserNick, m_context.UserSteam, logTimeStampNow()));
    // Each label reads its caption and the value once, however often the player signs in.
    LbUserlogado->setText(kEmailCaption + QStringLiteral(": ") + QString::fromStdString(m_context.UserLogin));
    Label1->setText(kNicknameCaption + QStringLiteral(": ") + QString::fromStdString(m_context.UserNick));
    m_interaction.playSound(SystemSound::Start);
    GbLoginBox->hide();
    LbUserlogado->show();
    Label1->show();
    m_interaction.messageBox(QStringLiteral("Sucesso! Dados corretos"), kBoxCaption, BoxIcon::Information);
}

void TFPrincipal::ProcessGameList(const JsonAnswer& answer) {
    ComboGameList list(*Jogos);
    ::ProcessGameList(answer, list, m_catalogue);
}
