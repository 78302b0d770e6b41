#pragma once

#include <QLabel>
#include <QWidget>

// A status bar with two panels: panel 0 a fixed label, panel 1 the flow's status text.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    QLabel* panel(int index) const;

Q_SIGNALS:
    void panelTextChanged(int panel, const QString& text);

private:
    QLabel* m_panels[2];
};
