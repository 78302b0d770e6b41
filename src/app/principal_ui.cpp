// The main window's controls and menus, placed as the form designer placed them.
#include "app/activity_indicator.h"
#include "app/labeled_edit.h"
#include "app/memo_box.h"
#include "app/principal.h"
#include "app/status_bar.h"
#include "qt_runtime/error_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 521;

QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Controls the Tab key passes over still take focus by a click.
void skipTab(QWidget* widget) {
    widget->setFocusPolicy(Qt::ClickFocus);
}

QPushButton* button(const QString& text, QWidget* parent, const char* name, const QRect& geometry) {
    auto* result = named(new QPushButton(text, parent), name);
    result->setFont(pixelFont(QStringLiteral("Arial"), 15, true));
    result->setGeometry(geometry);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

QLabel* userLabel(const QString& caption, QWidget* parent, const char* name) {
    auto* label = named(new QLabel(caption, parent), name);
    label->setTextFormat(Qt::PlainText); // the names the service gives, shown as they are
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(pixelFont(QStringLiteral("Noto Sans"), 20, true));
    label->hide();
    return label;
}

} // namespace

void TFPrincipal::createControls() {
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("VORN Anti-Cheat"));
    setWindowIcon(QIcon(QStringLiteral(":/vorn.png")));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(pixelFont(QStringLiteral("Segoe UI"), 12));

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    // The user panel: the sign-in box, replaced by the user's names after sign-in.
    PuserLogado = named(new QWidget(client), "PuserLogado");
    PuserLogado->setGeometry(0, 0, kClientWidth, 130);
    GbLoginBox = named(new QGroupBox(QStringLiteral("Login"), PuserLogado), "GbLoginBox");
    GbLoginBox->setGeometry(4, 0, kClientWidth - 8, 130);

    const QFont editFont = pixelFont(QStringLiteral("Noto Sans"), 13);
    LbEdtEmail = named(new LabeledEdit(QStringLiteral("E-mail:"), GbLoginBox), "LbEdtEmail");
    LbEdtEmail->setPlaceholderText(QStringLiteral("Digite seu e-mail"));
    LbEdtEmail->setFont(editFont);
    LbEdtEmail->placeWithLabel(QRect(70, 26, 250, 26), 52);
    LbEdtSenha = named(new LabeledEdit(QStringLiteral("Senha:"), GbLoginBox), "LbEdtSenha");
    LbEdtSenha->setPlaceholderText(QStringLiteral("Digite sua senha"));
    LbEdtSenha->setFont(editFont);
    LbEdtSenha->setEchoMode(QLineEdit::Password);
    LbEdtSenha->placeWithLabel(QRect(70, 60, 250, 26), 52);

    btnLogin = button(QStringLiteral("ENTRAR"), GbLoginBox, "btnLogin", QRect(334, 26, 112, 60));
    CkGravarLogin = named(new QCheckBox(QStringLiteral("Lembrar login"), GbLoginBox), "CkGravarLogin");
    CkGravarLogin->setFont(pixelFont(QStringLiteral("Noto Sans"), 12, true));
    CkGravarLogin->setGeometry(70, 96, 200, 22);
    CkGravarLogin->setChecked(true);

    LbUserlogado = userLabel(QStringLiteral("E-mail"), PuserLogado, "LbUserlogado");
    LbUserlogado->setGeometry(0, 0, kClientWidth, 96);
    Label1 = userLabel(QStringLiteral("Nickname"), PuserLogado, "Label1");
    Label1->setGeometry(0, 96, kClientWidth, 34);

    // A child of the window, so it still turns once the sign-in box is hidden.
    ActivityIndicator1 = named(new ActivityIndicator(client), "ActivityIndicator1");
    ActivityIndicator1->setGeometry(458, 44, 26, 26);

    // The match key.
    GbConfigPartida = named(new QGroupBox(QStringLiteral("Chave de acesso da partida"), client), "GbConfigPartida");
    GbConfigPartida->setGeometry(4, 130, kClientWidth - 8, 127);
    MKeyPartida = named(new MemoBox(GbConfigPartida), "MKeyPartida");
    MKeyPartida->setGeometry(8, 20, kClientWidth - 24, 62);
    MKeyPartida->setMaxLength(100);
    MKeyPartida->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MKeyPartida->setFont(pixelFont(QStringLiteral("Noto Sans"), 15, true));
    MKeyPartida->setStyleSheet(QStringLiteral("QPlainTextEdit { color: yellow; background: navy; }"));
    skipTab(MKeyPartida);
    BtnColarPartida = button(QStringLiteral("Colar"), GbConfigPartida, "BtnColarPartida", QRect(377, 88, 104, 30));

    // The game.
    GroupBox1 = named(new QGroupBox(QStringLiteral("Selecione o jogo"), client), "GroupBox1");
    GroupBox1->setGeometry(4, 257, kClientWidth - 8, 101);
    Jogos = named(new QComboBox(GroupBox1), "Jogos");
    Jogos->setEditable(false);
    Jogos->setPlaceholderText(QStringLiteral("Selecione o jogo que será jogado"));
    Jogos->setGeometry(8, 22, kClientWidth - 24, 28);
    skipTab(Jogos);
    BtnCarregarPartida =
        button(QStringLiteral("Validar chave"), GroupBox1, "BtnCarregarPartida", QRect(8, 58, kClientWidth - 24, 34));
    BtnCarregarPartida->setEnabled(false);
    skipTab(BtnCarregarPartida);

    // The match control.
    GroupBox2 = named(new QGroupBox(QStringLiteral("Controle de partida"), client), "GroupBox2");
    GroupBox2->setGeometry(4, 358, kClientWidth - 8, 135);
    BtnIniciarPartida =
        button(QStringLiteral("Iniciar partida"), GroupBox2, "BtnIniciarPartida", QRect(8, 20, kClientWidth - 24, 34));
    BtnIniciarPartida->setEnabled(false);
    skipTab(BtnIniciarPartida);
    BtnFinalizarPartida = button(QStringLiteral("Finalizar partida"), GroupBox2, "BtnFinalizarPartida",
                                 QRect(8, 60, kClientWidth - 24, 34));
    BtnFinalizarPartida->setEnabled(false);
    skipTab(BtnFinalizarPartida);
    ProgressBar1 = named(new QProgressBar(GroupBox2), "ProgressBar1");
    ProgressBar1->setGeometry(8, 99, kClientWidth - 24, 30);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    StatusBar1 = named(new StatusBar(client), "StatusBar1");
    StatusBar1->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
    StatusBar1->setPanelText(0, QStringLiteral("Status:"));

    // Its design interval is replaced before the timer is first enabled.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(30000);
}

std::function<void()> TFPrincipal::guarded(void (TFPrincipal::*handler)()) {
    // As the message loop would: whatever escapes a handler goes to the default error report.
    return [this, handler] { runHandler(m_interaction, [this, handler] { (this->*handler)(); }); };
}

void TFPrincipal::connectHandlers() {
    connect(btnLogin, &QPushButton::clicked, this, guarded(&TFPrincipal::btnLoginClick));
    connect(MKeyPartida, &MemoBox::clicked, this, guarded(&TFPrincipal::MKeyPartidaClick));
    connect(BtnColarPartida, &QPushButton::clicked, this, guarded(&TFPrincipal::BtnColarPartidaClick));
    connect(BtnCarregarPartida, &QPushButton::clicked, this, guarded(&TFPrincipal::BtnCarregarPartidaClick));
    connect(BtnIniciarPartida, &QPushButton::clicked, this, guarded(&TFPrincipal::BtnIniciarPartidaClick));
    connect(BtnFinalizarPartida, &QPushButton::clicked, this, guarded(&TFPrincipal::BtnFinalizarPartidaClick));
    connect(Timer1, &QTimer::timeout, this, guarded(&TFPrincipal::Timer1Timer));
}

void TFPrincipal::createMenus() {
    Site1 = named(menuBar()->addMenu(QStringLiteral("Site")), "Site1");
    Criarconta1 = named(Site1->addAction(QStringLiteral("Acessar")), "Criarconta1");

    Menu1 = named(menuBar()->addMenu(QStringLiteral("Programa")), "Menu1");
    Terminal1 = named(Menu1->addAction(QStringLiteral("Terminal")), "Terminal1");
    N3 = named(Menu1->addSeparator(), "N3");
    VerificarAtualizao1 = named(Menu1->addAction(QStringLiteral("Verificar Versão")), "VerificarAtualizao1");
    N2 = named(Menu1->addSeparator(), "N2");
    Manual1 = named(Menu1->addAction(QStringLiteral("Manual")), "Manual1");

    Sair1 = named(menuBar()->addMenu(QStringLiteral("Sair")), "Sair1");
    EncerrarAplicao2 = named(Sair1->addAction(QStringLiteral("Encerrar Aplicação")), "EncerrarAplicao2");

    connect(Criarconta1, &QAction::triggered, this, guarded(&TFPrincipal::Criarconta1Click));
    connect(Terminal1, &QAction::triggered, this, guarded(&TFPrincipal::terminal1Click));
    connect(Manual1, &QAction::triggered, this, guarded(&TFPrincipal::Manual1Click));
    connect(VerificarAtualizao1, &QAction::triggered, this, guarded(&TFPrincipal::VerificarAtualizao1Click));
    connect(EncerrarAplicao2, &QAction::triggered, this, guarded(&TFPrincipal::EncerrarAplicao2Click));

    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}
