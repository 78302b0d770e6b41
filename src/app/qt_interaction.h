#pragma once

#include "qt_runtime/interaction.h"

#include <functional>

// The real dialogs, sounds and desktop calls. Calls from a background thread
// are carried out on the main thread while the calling thread waits.
class QtInteraction : public Interaction {
public:
    void showMessage(const QString& text) override;
    void messageBox(const QString& text, const QString& caption, BoxIcon icon) override;
    bool confirm(const QString& text) override;
    void playSound(SystemSound sound) override;
    void openUrl(const QString& url) override;
    void openTextFile(const QString& path) override;

private:
    static void onMainThread(const std::function<void()>& work);
};
