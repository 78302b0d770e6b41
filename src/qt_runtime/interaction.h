#pragma once

#include <QString>

enum class BoxIcon { Warning, Error, Information };

enum class SystemSound {
    Hand,       // "SYSTEMHAND": a refused sign-in
    Start,      // "SYSTEMSTART": a successful sign-in
    MailBeep,   // "MAILBEEP": a loaded match
    DefaultBeep // the default beep: match start
};

// Everything a person must answer, would hear, or would see outside the main
// window goes through here, so tests can answer and record it. Every call may
// come from any thread and returns once the person has answered.
class Interaction {
public:
    virtual ~Interaction();

    // The simple message dialog: one OK button, no icon, the application title as caption.
    virtual void showMessage(const QString& text) = 0;

    // A message box with one OK button and no owner window.
    virtual void messageBox(const QString& text, const QString& caption, BoxIcon icon) = 0;

    // The confirmation dialog with OK and Cancel; true when the answer is OK.
    virtual bool confirm(const QString& text) = 0;

    virtual void playSound(SystemSound sound) = 0;
    virtual void openUrl(const QString& url) = 0;
    virtual void openTextFile(const QString& path) = 0;

protected:
    // Copied and moved only as part of a derived class, never sliced through the interface.
    Interaction() = default;
    Interaction(const Interaction&) = default;
    Interaction& operator=(const Interaction&) = default;
    Interaction(Interaction&&) = default;
    Interaction& operator=(Interaction&&) = default;
};

// The application title: caption of the simple message dialog and of the default error report.
extern const QString kApplicationTitle;
// The caption of the flow's message boxes.
extern const QString kBoxCaption;
