#include "app/memo_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {}

int MemoBox::roomLeft() const {
    if (m_maxLength <= 0)
        return INT_MAX;
    const qsizetype selected = textCursor().selectedText().size();
    return static_cast<int>(m_maxLength - (toPlainText().size() - selected));
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool insertsText = !typed.isEmpty() && typed.at(0).isPrint();
    const bool insertsLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((insertsText || insertsLine) && !isReadOnly() && roomLeft() < 1) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText())
        return;
    QString text = source->text();
    const int room = roomLeft();
    if (room <= 0)
        return;
    if (text.size() > room) {
        // Never keep half of a surrogate pair.
        text.truncate(text.at(room - 1).isHighSurrogate() ? room - 1 : room);
    }
    textCursor().insertText(text);
}

void MemoBox::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}
