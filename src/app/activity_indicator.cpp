#include "app/activity_indicator.h"

#include <QColor>
#include <QPainter>

namespace {
constexpr int kDots = 8;
constexpr int kFrameMs = 90;
constexpr QColor kDotColor(0x64, 0x95, 0xED);
} // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kDots;
        update();
    });
}

void ActivityIndicator::setAnimate(bool on) {
    if (on == animate())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent* /*event*/) {
    if (!animate())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal side = qMin(width(), height());
    const qreal dot = side / 6.0;
    const qreal radius = side / 2.0 - dot;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kDots; ++i) {
        QColor color = kDotColor;
        // The dot at the current step is solid; the ones behind it fade out.
        color.setAlphaF(static_cast<float>(1.0 - ((m_step - i + kDots) % kDots) / static_cast<double>(kDots)));
        painter.setBrush(color);
        painter.drawEllipse(QPointF(0, -radius), dot / 2.0 + 0.5, dot / 2.0 + 0.5);
        painter.rotate(360.0 / kDots);
    }
}
