// The main window's sign-in: the remembered pair, the request, and what the
// service's answer does to the window.
#include "account/credentials.h"
#include "account/game_catalogue.h"
#include "account/sign_in.h"
#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/principal.h"
#include "app/qt_text.h"
#include "app/status_bar.h"
#include "match/log_entries.h"
#include "qt_runtime/error_report.h"
#include "qt_runtime/interaction.h"
#include "qt_service/request.h"
#include "runtime/time_stamp.h"
#include "service/protocol.h"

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
    // Only a complete sign-in hides the box: then the account's unfinished matches are offered,
    // once the answer's status text and indicator have settled.
    if (GbLoginBox->isHidden())
        runHandler(m_interaction, [this] { offerResume(); });
}

void TFPrincipal::ProcessLogin(const JsonAnswer& answer) {
    const SignInVerdict verdict = readSignInAnswer(answer);
    if (verdict.kind == SignInVerdict::Kind::Unanswered)
        return;
    if (verdict.kind == SignInVerdict::Kind::Refused) {
        m_interaction.playSound(SystemSound::Hand);
        m_interaction.messageBox(QStringLiteral("Login/Senha incorretos, tente novamente"), kBoxCaption,
                                 BoxIcon::Error);
        return;
    }
    CkGravarLogin->setEnabled(false);
    const SignedInAccount& account = verdict.account;
    m_session.signedIn(account);
    if (verdict.kind == SignInVerdict::Kind::Incomplete) {
        m_interaction.showMessage(QStringLiteral("Error ao validar parametros de login"));
        return;
    }
    ProcessGameList(answer);
    m_session.appendToLog(log_entries::signIn(account.login, account.nick, account.steam, logTimeStampNow()));
    // Each label reads its caption and the value once, however often the player signs in.
    LbUserlogado->setText(kEmailCaption + QStringLiteral(": ") + QString::fromStdString(account.login));
    Label1->setText(kNicknameCaption + QStringLiteral(": ") + QString::fromStdString(account.nick));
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
