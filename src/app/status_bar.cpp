#include "app/status_bar.h"

#include <QHBoxLayout>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), m_panels{new QLabel(this), new QLabel(this)} {
    setAttribute(Qt::WA_StyledBackground);
    m_panels[0]->setObjectName(QStringLiteral("StatusPanel0"));
    m_panels[1]->setObjectName(QStringLiteral("StatusPanel1"));
    // Status texts can carry what the service or the system said: never taken for markup.
    for (QLabel* label : m_panels)
        label->setTextFormat(Qt::PlainText);
    m_panels[0]->setFixedWidth(50);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panels[0]);
    layout->addWidget(m_panels[1], 1);
}

QString StatusBar::panelText(int panel) const {
    return m_panels[panel]->text();
}

void StatusBar::setPanelText(int panel, const QString& text) {
    m_panels[panel]->setText(text);
    Q_EMIT panelTextChanged(panel, text);
}

QLabel* StatusBar::panel(int index) const {
    return m_panels[index];
}
