#pragma once

#include <QLabel>
#include <QLineEdit>

// An edit box with its caption label on its left, moved together with it.
class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    LabeledEdit(const QString& caption, QWidget* parent);

    QLabel* editLabel() const { return m_label; }
    // Places the edit; the label takes `labelWidth` pixels to its left.
    void placeWithLabel(const QRect& editGeometry, int labelWidth);

private:
    QLabel* m_label;
};
