#include "app/labeled_edit.h"

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(caption, parent)) {
    m_label->setBuddy(this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void LabeledEdit::placeWithLabel(const QRect& editGeometry, int labelWidth) {
    setGeometry(editGeometry);
    m_label->setGeometry(editGeometry.x() - labelWidth - 6, editGeometry.y(), labelWidth, editGeometry.height());
}
