#pragma once

class QWidget;

// Applies the client's "Glossy" look to a window and everything in it. The
// style is carried inside the executable; false when it cannot be loaded.
bool applyGlossyStyle(QWidget& window);
