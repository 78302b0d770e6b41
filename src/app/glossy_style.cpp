#include "app/glossy_style.h"

#include <QFile>
#include <QWidget>

namespace {

QString loadStyleSheet() {
    QFile file(QStringLiteral(":/glossy.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

bool applyGlossyStyle(QWidget& window) {
    static const QString styleSheet = loadStyleSheet();
    if (styleSheet.isEmpty())
        return false;
    window.setStyleSheet(styleSheet);
    return true;
}
