#pragma once

#include <QColor>
#include <QWidget>

namespace arvel {

// A flat progress meter: a bar filled position/maximum of its width in the
// fill colour on the background colour, with an optional centred text on top.
class ProgressMeter : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressMeter(QWidget* parent = nullptr);

    void setMaximum(int maximum);
    int maximum() const { return m_maximum; }
    void setPosition(int position);
    int position() const { return m_position; }
    // Position + 1, at most the maximum.
    void step();

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setFillColor(const QColor& color);
    const QColor& fillColor() const { return m_fill; }
    void setBackgroundColor(const QColor& color);
    const QColor& backgroundColor() const { return m_background; }
    void setTextColor(const QColor& color);
    const QColor& textColor() const { return m_textColor; }
    void setBoldText(bool bold);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximum = 100;
    int m_position = 0;
    QString m_text;
    QColor m_fill{0, 255, 255};
    QColor m_background{255, 255, 255};
    QColor m_textColor{0, 0, 0};
    bool m_bold = false;
};

}  // namespace arvel
