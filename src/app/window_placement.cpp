#include "app/window_placement.h"

#include <QScreen>
#include <QWidget>

void centerOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.frameGeometry().center() + window.pos());
}
