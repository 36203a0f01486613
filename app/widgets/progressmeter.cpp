/*
 * Draws a progress bar with a frame and an optional centred text. The setters store a value and
 * call update(), which leaves the drawing to a later paintEvent; the position is held within 0 and
 * the maximum, so the painted bar cannot outgrow the widget.
 */
#include "app/widgets/progressmeter.h"

#include <QPainter>

#include <algorithm>

namespace arvel {

ProgressMeter::ProgressMeter(QWidget* parent) : QWidget(parent) {}

void ProgressMeter::setMaximum(int maximum)
{
    m_maximum = std::max(maximum, 0);
    m_position = std::min(m_position, m_maximum);
    update();
}

void ProgressMeter::setPosition(int position)
{
    m_position = std::clamp(position, 0, m_maximum);
    update();
}

void ProgressMeter::step()
{
    setPosition(m_position + 1);
}

void ProgressMeter::setText(const QString& text)
{
    m_text = text;
    update();
}

void ProgressMeter::setFillColor(const QColor& color)
{
    m_fill = color;
    update();
}

void ProgressMeter::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void ProgressMeter::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void ProgressMeter::setBoldText(bool bold)
{
    m_bold = bold;
    update();
}

QSize ProgressMeter::sizeHint() const
{
    return {200, fontMetrics().height() + 6};
}

void ProgressMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_background);
    if (m_maximum > 0 && m_position > 0) {
        // The product is taken in 64 bits because width times position can exceed an int. A width
        // of 200 at position 30 of 120 gives 50; fractions of a pixel are dropped.
        const int w = int(qint64(r.width()) * m_position / m_maximum);
        p.fillRect(QRect(r.left(), r.top(), w, r.height()), m_fill);
    }
    p.setPen(QColor(128, 128, 128));
    // drawRect with a one-pixel pen reaches one pixel beyond the size given.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!m_text.isEmpty()) {
        QFont f = font();
        f.setBold(m_bold);
        p.setFont(f);
        p.setPen(m_textColor);
        p.drawText(r, Qt::AlignCenter, m_text);
    }
}

}  // namespace arvel
