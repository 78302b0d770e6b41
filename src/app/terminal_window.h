#pragma once

#include <QWidget>

class SessionLog;
class QPlainTextEdit;

// The log viewer: the session log as light text on black, like a console. It
// shows a snapshot of the log taken each time the window is shown.
class TFPTerminal : public QWidget {
    Q_OBJECT
public:
    explicit TFPTerminal(const SessionLog& log, QWidget* parent = nullptr);

    QPlainTextEdit* MTerminal;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    const SessionLog& m_log;
};
