#pragma once

#include "account/game_catalogue.h"
#include "qt_match/match_session.h"
#include "qt_service/service_settings.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <string>

class ActivityIndicator;
class JsonAnswer;
struct RequestError;
class Interaction;
class LabeledEdit;
class MemoBox;
class StatusBar;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

// The main window: every control of the flow. Its handlers are the entry points
// of the whole flow and stay thin: they read the controls, hand the work to the
// session and show what came of it.
class TFPrincipal : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFPrincipal)
public:
    // `executablePath` places the remembered sign-in next to the executable.
    TFPrincipal(Interaction& interaction, ServiceSettings service, std::string executablePath,
                QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // The log viewer and the manual window, which the "Programa" menu shows.
    void attachWindows(QWidget* terminal, QWidget* documentation);

    const SessionLog& sessionLog() const { return m_session.log(); }
    const SessionContext& sessionContext() const { return m_session.context(); }
    MatchSession& session() { return m_session; }
    const std::optional<GameCatalogue>& gameCatalogue() const { return m_catalogue; }

    // Controls, named as the flow knows them.
    QWidget* PuserLogado = nullptr;
    QGroupBox* GbLoginBox = nullptr;
    LabeledEdit* LbEdtEmail = nullptr;
    LabeledEdit* LbEdtSenha = nullptr;
    QPushButton* btnLogin = nullptr;
    QCheckBox* CkGravarLogin = nullptr;
    QLabel* LbUserlogado = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GbConfigPartida = nullptr;
    MemoBox* MKeyPartida = nullptr;
    QPushButton* BtnColarPartida = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* Jogos = nullptr;
    QPushButton* BtnCarregarPartida = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* BtnIniciarPartida = nullptr;
    QPushButton* BtnFinalizarPartida = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    ActivityIndicator* ActivityIndicator1 = nullptr;
    QTimer* Timer1 = nullptr;

    QMenu* Site1 = nullptr;
    QAction* Criarconta1 = nullptr;
    QMenu* Menu1 = nullptr;
    QAction* Terminal1 = nullptr;
    QAction* N3 = nullptr;
    QAction* VerificarAtualizao1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Manual1 = nullptr;
    QMenu* Sair1 = nullptr;
    QAction* EncerrarAplicao2 = nullptr;

    // Menu handlers.
    void Criarconta1Click();
    void terminal1Click();
    void Manual1Click();
    void VerificarAtualizao1Click();

    // Sign-in.
    void btnLoginClick();
    void ProcessLogin(const JsonAnswer& answer);
    void ProcessGameList(const JsonAnswer& answer);

    // Match key, start and monitoring.
    void MKeyPartidaClick();
    void BtnColarPartidaClick();
    void BtnCarregarPartidaClick();
    // `loading` is the check whose match a "200" loads, or none when the answer may load nothing.
    void ProcessCarregarPartida(const JsonAnswer& answer, const MatchSession::KeyCheck* loading);
    void BtnIniciarPartidaClick();
    // Timer1's tick. Tests call it to run the cycle without waiting minutes.
    void Timer1Timer();
    // Match finish.
    void BtnFinalizarPartidaClick();
    void PrepararFinalizacao();
    void EventoOnProgress(int position);
    void FinalizarProcesso();

    // Evidence runs started and not yet completed.
    int evidenceRunsUnderWay() const { return m_session.evidenceRunsUnderWay(); }
    void EncerrarAplicao2Click();

Q_SIGNALS:
    // The window was closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void connectHandlers();
    void connectSession();
    std::function<void()> guarded(void (TFPrincipal::*handler)());
    void FormCreate();
    void LoadCredentials();
    void SaveCredentials();
    // The common end of a request's answer: the error told, or the answer read
    // and processed; then, when it `settles`, the status text cleared and the
    // indicator stopped.
    void answerArrived(const QString& text, const std::optional<RequestError>& error,
                       const std::function<void(const JsonAnswer&)>& process, bool settles = true);
    void signInAnswered(const QString& text, const std::optional<RequestError>& error);
    void matchCheckAnswered(const MatchSession::KeyCheck& check, const QString& text,
                            const std::optional<RequestError>& error);
    void loadMatch(const JsonAnswer& answer, const MatchSession::KeyCheck& check);
    void showMatchSummary(const std::string& matchName);
    bool isCatalogueGame(const QString& name) const;
    void offerResume();
    void resumeMatch(const SessionRecord& record);
    void finishFailed(bool uploaded, const QString& reason);

    Interaction& m_interaction;
    ServiceSettings m_service;
    std::string m_executablePath;
    MatchSession m_session;
    std::optional<GameCatalogue> m_catalogue;
    QWidget* m_terminal = nullptr;
    QWidget* m_documentation = nullptr;
    bool m_placed = false;
};
