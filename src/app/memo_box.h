#pragma once

#include <QPlainTextEdit>

// A multi-line text box that holds at most a given number of characters,
// whether typed or pasted, and reports clicks.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoBox(QWidget* parent = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }

Q_SIGNALS:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int roomLeft() const;

    int m_maxLength = 0; // 0: no limit
};
