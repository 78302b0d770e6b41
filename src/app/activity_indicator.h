#pragma once

#include <QTimer>
#include <QWidget>

// A small spinner that turns while a request is under way and draws nothing otherwise.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool animate() const { return m_timer.isActive(); }
    void setAnimate(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
