#include "app/terminal_window.h"

#include "app/window_placement.h"
#include "match/session_log.h"

#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

TFPTerminal::TFPTerminal(const SessionLog& log, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_log(log) {
    setObjectName(QStringLiteral("FPTerminal"));
    setWindowTitle(QStringLiteral("Terminal"));
    setWindowIcon(QIcon(QStringLiteral(":/vorn.png")));
    setFixedSize(1358, 540);

    MTerminal = new QPlainTextEdit(this);
    MTerminal->setObjectName(QStringLiteral("MTerminal"));
    MTerminal->setReadOnly(true);
    MTerminal->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MTerminal->setFrameShape(QFrame::NoFrame);
    MTerminal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MTerminal->setFocusPolicy(Qt::ClickFocus);
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(20);
    font.setBold(true);
    MTerminal->setFont(font);
    // The native look, not the application's style: only the console colours are set.
    MTerminal->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: lime; border: none; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MTerminal);
}

void TFPTerminal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window manager restoring it is not a new showing
    FormShow();
    centerOnScreen(*this);
}

void TFPTerminal::FormShow() {
    MTerminal->setPlainText(QString::fromStdString(m_log.wholeText()));
}
