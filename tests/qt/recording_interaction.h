#pragma once

#include "qt/printers.h"
#include "qt_runtime/interaction.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

// Records every dialog, sound and desktop call instead of showing it, and
// answers confirmations from a queue (OK when the queue is empty).
class RecordingInteraction : public Interaction {
public:
    enum class Kind { Message, Box, Confirm, Sound, Url, TextFile };

    struct Call {
        Kind kind;
        QString text;
        QString caption;
        BoxIcon icon = BoxIcon::Information;
        SystemSound sound = SystemSound::DefaultBeep;
    };

    void showMessage(const QString& text) override;
    void messageBox(const QString& text, const QString& caption, BoxIcon icon) override;
    bool confirm(const QString& text) override;
    void playSound(SystemSound sound) override;
    void openUrl(const QString& url) override;
    void openTextFile(const QString& path) override;

    void answerNextConfirmation(bool ok);
    // Runs `look` each time a confirmation is asked, before it is answered: what the
    // window shows while the question is up.
    void whileConfirming(std::function<void()> look);
    QList<Call> calls() const;
    QList<Call> callsOf(Kind kind) const;
    void clear();

private:
    void record(Call call);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    std::deque<bool> m_answers;
    std::function<void()> m_whileConfirming;
};

// Lets GoogleTest print what a test was shown (kind, caption, text) when an expectation on the window fails.
void PrintTo(const RecordingInteraction::Call& call, std::ostream* out);

// Expects `actual` to be `expected`, call by call: kind, text and caption, and
// the icon of a box or the sound of a sound.
void expectCalls(const QList<RecordingInteraction::Call>& actual,
                 const std::vector<RecordingInteraction::Call>& expected);
