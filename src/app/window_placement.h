#pragma once

class QWidget;

// Moves a window so that its frame is centred in the work area of its screen.
void centerOnScreen(QWidget& window);
