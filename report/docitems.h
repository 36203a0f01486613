#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

namespace arvel::report {

// One thing painted on a laid-out page, in millimetres from the paper's top
// left corner.
struct DocItem
{
    enum class Kind : quint8 { Fill, Text, Line, Picture };
    Kind kind = Kind::Fill;
    QRectF rect;          // Fill: the area; Text: where the text is laid out (inside the padding)
    QLineF line;          // Line
    QColor color;         // fill, text or line colour
    double width = 0;     // Line: points
    Qt::PenStyle style = Qt::SolidLine;
    QString text;
    QFont font;           // pixel size in hundredths of a millimetre (kUnitsPerMm)
    int flags = 0;        // Qt::Alignment | Qt::TextWordWrap or Qt::TextSingleLine
    // Picture: vector drawing filling `rect`, drawn at `pictureSize` logical
    // pixels straight onto the page's painter when the page is painted (a
    // recorded QPicture loses its clip and its fonts' sizes on a PDF device).
    std::function<void(QPainter& painter, QSizeF size)> painting;
    QSizeF pictureSize;
};

// A page's items, kept compact: a preview holds every page of a report, and
// a flight log of 20,000 points has two million items, three in four of them
// frame lines. An item is a fixed record of 64 bytes (a DocItem takes 200,
// most of it fields only some kinds use); its texts share one buffer, its
// fonts and colours one small table each (a page uses a handful), and a
// picture's painting sits beside the records.
//
// Reading by index or iterator gives a DocItem by value; painting and finding
// read the fields straight from the record (kind(), rect(), text() …).
class DocItems
{
public:
    void push_back(const DocItem& item);
    void reserve(std::size_t n) { m_records.reserve(n); }
    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }

    DocItem operator[](std::size_t i) const;

    DocItem::Kind kind(std::size_t i) const { return m_records[i].kind; }
    // Fill, Text, Picture.
    QRectF rect(std::size_t i) const
    {
        const Record& r = m_records[i];
        return QRectF(r.a, r.b, r.c, r.d);
    }
    // Line.
    QLineF line(std::size_t i) const
    {
        const Record& r = m_records[i];
        return QLineF(r.a, r.b, r.c, r.d);
    }
    double width(std::size_t i) const { return m_records[i].width; }
    Qt::PenStyle style(std::size_t i) const { return Qt::PenStyle(m_records[i].style); }
    const QColor& color(std::size_t i) const { return m_colors[m_records[i].color]; }
    const QFont& font(std::size_t i) const { return m_fonts[m_records[i].font]; }
    int flags(std::size_t i) const { return m_records[i].flags; }
    // Text: a view into the page's buffer, valid while the page is unchanged.
    QString text(std::size_t i) const;
    // Picture.
    const std::function<void(QPainter&, QSizeF)>& painting(std::size_t i) const;
    QSizeF pictureSize(std::size_t i) const;

    // Every position, size and line width times `s` (a report reduced to fit).
    void scale(double s);

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = DocItem;
        using difference_type = std::ptrdiff_t;
        using reference = DocItem;
        struct pointer
        {
            DocItem item;
            const DocItem* operator->() const { return &item; }
        };

        const_iterator() = default;
        const_iterator(const DocItems* items, std::size_t i) : m_items(items), m_i(i) {}
        DocItem operator*() const { return (*m_items)[m_i]; }
        pointer operator->() const { return pointer{(*m_items)[m_i]}; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i && m_items == o.m_items; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

    private:
        const DocItems* m_items = nullptr;
        std::size_t m_i = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_records.size()); }

private:
    struct Record
    {
        double a = 0, b = 0, c = 0, d = 0;  // a rectangle's x, y, width, height; a line's x1, y1, x2, y2
        double width = 0;
        quint32 text = 0;    // Text: first character in m_texts; Picture: index in m_pictures
        quint32 length = 0;  // Text: characters
        qint32 flags = 0;
        quint16 font = 0;
        quint16 color = 0;
        DocItem::Kind kind = DocItem::Kind::Fill;
        quint8 style = Qt::SolidLine;
    };
    struct Picture
    {
        std::function<void(QPainter&, QSizeF)> painting;
        QSizeF size;
    };

    quint16 fontIndex(const QFont& font);
    quint16 colorIndex(const QColor& color);

    std::vector<Record> m_records;
    QString m_texts;
    std::vector<QFont> m_fonts;
    std::vector<QColor> m_colors;
    std::vector<Picture> m_pictures;
};

}  // namespace arvel::report
