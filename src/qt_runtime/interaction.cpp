#include "qt_runtime/interaction.h"

Interaction::~Interaction() = default;

const QString kApplicationTitle = QStringLiteral("Vorn Anti Cheater - ferramenta de detecção de trapaças");
const QString kBoxCaption = QStringLiteral("VORN Anti-Cheat");
