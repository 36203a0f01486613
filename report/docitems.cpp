/*
 * Splits each page item into a fixed-size record and entries in shared side tables, and puts a
 * DocItem or a single field together again on request. push_back fills the tables and nothing here
 * removes from them, so the indexes kept in the records stay good. A record's text field is an
 * offset for Text and a picture index for Picture, so readers test the kind first. Item indexes
 * are not range-checked.
 */
#include "report/docitems.h"

#include <stdexcept>

namespace arvel::report {

namespace {

// A page has a few fonts and colours and meets them in runs: the last first.
template <typename T>
quint16 IndexIn(std::vector<T>& table, const T& value)
{
    // The test comes before the decrement, so the unsigned counter visits index 0 and then stops.
    for (std::size_t k = table.size(); k-- > 0;)
        if (table[k] == value)
            return quint16(k);
    // Indexes have 16 bits: the table takes entries 0 to 65535, and the next new value throws.
    if (table.size() > 0xffff)
        throw std::length_error("too many fonts or colours on a page");
    table.push_back(value);
    return quint16(table.size() - 1);
}

}  // namespace

quint16 DocItems::fontIndex(const QFont& font)
{
    return IndexIn(m_fonts, font);
}

quint16 DocItems::colorIndex(const QColor& color)
{
    return IndexIn(m_colors, color);
}

void DocItems::push_back(const DocItem& item)
{
    Record r;
    r.kind = item.kind;
    if (item.kind == DocItem::Kind::Line) {
        r.a = item.line.x1();
        r.b = item.line.y1();
        r.c = item.line.x2();
        r.d = item.line.y2();
    } else {
        r.a = item.rect.x();
        r.b = item.rect.y();
        r.c = item.rect.width();
        r.d = item.rect.height();
    }
    r.width = item.width;
    r.style = quint8(item.style);
    r.flags = item.flags;
    r.color = colorIndex(item.color);
    if (item.kind == DocItem::Kind::Text) {
        r.font = fontIndex(item.font);
        // The offset is taken before the text is appended: with 10 characters held, "abc" gets
        // offset 10 and length 3.
        r.text = quint32(m_texts.size());
        r.length = quint32(item.text.size());
        m_texts += item.text;
    } else if (item.kind == DocItem::Kind::Picture) {
        r.text = quint32(m_pictures.size());
        m_pictures.push_back(Picture{item.painting, item.pictureSize});
    }
    // Added last, so a full font or colour table throws before the item counts in size().
    m_records.push_back(r);
}

DocItem DocItems::operator[](std::size_t i) const
{
    const Record& r = m_records[i];
    DocItem item;
    item.kind = r.kind;
    if (r.kind == DocItem::Kind::Line)
        item.line = line(i);
    else
        item.rect = rect(i);
    item.color = m_colors[r.color];
    item.width = r.width;
    item.style = Qt::PenStyle(r.style);
    item.flags = r.flags;
    if (r.kind == DocItem::Kind::Text) {
        // Copies the characters, so the item outlives changes to the page, unlike the view from
        // text().
        item.text = QString(m_texts.constData() + r.text, qsizetype(r.length));
        item.font = m_fonts[r.font];
    } else if (r.kind == DocItem::Kind::Picture) {
        item.painting = m_pictures[r.text].painting;
        item.pictureSize = m_pictures[r.text].size;
    }
    return item;
}

QString DocItems::text(std::size_t i) const
{
    const Record& r = m_records[i];
    if (r.kind != DocItem::Kind::Text)
        return QString();
    return QString::fromRawData(m_texts.constData() + r.text, qsizetype(r.length));
}

const std::function<void(QPainter&, QSizeF)>& DocItems::painting(std::size_t i) const
{
    // Gives the other kinds an empty function that a reference can safely outlive the call with.
    static const std::function<void(QPainter&, QSizeF)> kNone;
    const Record& r = m_records[i];
    return r.kind == DocItem::Kind::Picture ? m_pictures[r.text].painting : kNone;
}

QSizeF DocItems::pictureSize(std::size_t i) const
{
    const Record& r = m_records[i];
    return r.kind == DocItem::Kind::Picture ? m_pictures[r.text].size : QSizeF();
}

void DocItems::scale(double s)
{
    // A rectangle's position and size and a line's two points scale alike, so the kind does not
    // matter.
    for (Record& r : m_records) {
        r.a *= s;
        r.b *= s;
        r.c *= s;
        r.d *= s;
        r.width *= s;
    }
}

}  // namespace arvel::report
