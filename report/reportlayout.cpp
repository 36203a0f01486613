/*
 * Turns a template and its data into finished pages of fills, lines, texts and pictures, handed
 * one by one to a sink. CheckNames runs first, and the rest leans on it by following dataset
 * pointers without a test. Layout then walks the body bands with a cursor, m_y, breaking pages in
 * place() while emitObject() adds the items. Texts are evaluated with the Layout as their scope,
 * so the band loops set m_rowOf and m_line before they emit a row.
 */
#include "report/reportlayout.h"

#include <QPainter>

#include "foundation/displayformat.h"

#include <QHash>

#include <map>

namespace arvel::report {
namespace {

// Slack in millimetres for sums of doubles: a band that ends exactly at the footer must not move
// on over a rounding error.
constexpr double kEpsilon = 1e-6;

QString FormatValue(const QVariant& v, const ReportObject& o)
{
    if (IsNull(v))
        return {};
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (IsNumber(v)) {
        const double x = v.toDouble();
        if (o.hideZeros && x == 0)
            return {};
        return FormatNumber(x, o.format.isEmpty() ? QStringLiteral("%g") : o.format, o.decimalSeparator);
    }
    return v.toString();
}

// Throws at the first unknown name, going down into the bands of blocks. run(), blockHeight() and
// emitBlockBands() use the dataset of a data band unchecked, so a template must pass here before a
// Layout is built.
void CheckNames(const std::vector<Band>& bands, const ReportData& data)
{
    for (const Band& b : bands) {
        if (b.type == Band::Type::Data && !data.dataset(b.dataset))
            throw ReportError(QStringLiteral("line %1: unknown dataset '%2'").arg(b.line).arg(b.dataset));
        for (const ReportObject& o : b.objects) {
            CheckNames(o.bands, data);
            for (const TextPart& p : o.parts) {
                if (!p.expression)
                    continue;
                for (const Expression::Name& n : p.expression->names()) {
                    if (n.dataset.isEmpty()) {
                        if (!IsSystemVariable(n.name) && !data.hasVariable(n.name))
                            throw ReportError(QStringLiteral("line %1: unknown variable '%2'").arg(o.line).arg(n.name));
                        continue;
                    }
                    const Dataset* d = data.dataset(n.dataset);
                    if (!d)
                        throw ReportError(QStringLiteral("line %1: unknown dataset '%2'").arg(o.line).arg(n.dataset));
                    if (d->fieldIndex(n.name) < 0)
                        throw ReportError(QStringLiteral("line %1: dataset '%2' has no field '%3'")
                                              .arg(o.line).arg(n.dataset, n.name));
                }
            }
        }
    }
}

// How far the objects of the bands reach to the right of the margin, mm.
double ContentWidth(const std::vector<Band>& bands)
{
    double right = 0;
    for (const Band& b : bands) {
        for (const ReportObject& o : b.objects) {
            if (o.kind == ReportObject::Kind::Line) {
                right = std::max({right, o.segment.x1(), o.segment.x2()});
                continue;
            }
            right = std::max(right, o.rect.right());
            // Objects inside a block are placed from its left edge and may reach past its right
            // one: a block at 20 mm, 50 mm wide, holding an object that ends at 60 mm, needs 80
            // mm.
            if (o.kind == ReportObject::Kind::Block)
                right = std::max(right, o.rect.x() + ContentWidth(o.bands));
        }
    }
    return right;
}

// The factor that brings the widest band within the page's margins; 1 when it fits.
double FitScale(const ReportTemplate& t)
{
    const double available = t.page.paperSize().width() - t.page.margins.left() - t.page.margins.right();
    const double needed = ContentWidth(t.bands);
    // Margins that leave no width give 1 instead of a zero or negative factor. With 190 mm between
    // the margins and bands reaching 250 mm, the factor is 190 / 250 = 0.76.
    if (available <= 0 || needed <= available + kEpsilon)
        return 1;
    return available / needed;
}

// One pass over the report: run() moves m_doc out and leaves the counters advanced, so each pass
// needs a new object. It keeps references and pointers into the template, the data and the sink,
// which must outlive it. Positions are in millimetres of the enlarged page until finishPage()
// scales them.
class Layout : public ExpressionScope
{
public:
    // A scale below 1 lays the report out on a page that much larger, so that
    // the pages shrink back to the paper with the margins as they were.
    Layout(const ReportTemplate& t, const ReportData& data, int totalPages, double scale, const PageSink& sink)
        : m_t(t), m_data(data), m_totalPages(totalPages), m_scale(scale), m_sink(sink)
    {
        m_doc.title = t.name;
        m_doc.page = t.page;
        m_doc.scale = scale;
        const QSizeF paper = t.page.paperSize();
        // At a scale of 0.5 a 10 mm margin is 20 mm here and comes back to 10 mm when the finished
        // page is reduced.
        m_left = t.page.margins.left() / scale;
        m_top = t.page.margins.top() / scale;
        m_footerTop = (paper.height() - t.page.margins.bottom()) / scale;
        for (const Band& b : t.bands) {
            // The first four types leave the flow for startPage() and finishPage(), the later band
            // winning when a type occurs twice. The others keep template order, as run() looks at
            // neighbours.
            switch (b.type) {
            case Band::Type::Title: m_title = &b; break;
            case Band::Type::PageHeader: m_pageHeader = &b; break;
            case Band::Type::ColumnHeader: m_columnHeader = &b; break;
            case Band::Type::PageFooter: m_pageFooter = &b; break;
            default: m_body.push_back(&b); break;
            }
        }
        if (m_pageFooter)
            m_footerTop -= bandHeight(*m_pageFooter);
    }

    Document run()
    {
        startPage();
        for (std::size_t i = 0; i < m_body.size(); ++i) {
            const Band& b = *m_body[i];
            if (b.type != Band::Type::Data) {
                // A header keeps the first row of its data band with it.
                const Band* next = i + 1 < m_body.size() ? m_body[i + 1] : nullptr;
                // Only a header directly before a data band that has rows asks for extra room: a 6
                // mm header over 5 mm rows needs 11 mm free, or both go to the next page.
                const bool headsRows = b.type == Band::Type::Header && next && next->type == Band::Type::Data
                                       && m_data.dataset(next->dataset)->rowCount() > 0;
                place(b, headsRows ? bandHeight(*next) : 0);
                continue;
            }
            const Band* header = i > 0 && m_body[i - 1]->type == Band::Type::Header && m_body[i - 1]->repeat
                                     ? m_body[i - 1]
                                     : nullptr;
            const Dataset* d = m_data.dataset(b.dataset);
            // Set only now, after the header was placed in its own turn; a page break while
            // placing the header itself would otherwise print it twice.
            m_repeatHeader = header;
            for (int row = 0; row < d->rowCount(); ++row) {
                // Set before place(), which may close one page and open the next: the footer and
                // headers printed on that occasion are evaluated with this row as the current one.
                m_rowOf[d] = row;
                m_line = row + 1;
                place(b);
            }
            m_repeatHeader = nullptr;
        }
        finishPage();
        return std::move(m_doc);
    }

    QVariant variable(const QString& lowerName) const override
    {
        // The built-in names are tried first, so they hide variables of the same name in the data.
        // During the counting pass totalpages is 0.
        if (lowerName == QLatin1String("page"))
            return m_pageNumber;
        if (lowerName == QLatin1String("totalpages"))
            return m_totalPages;
        if (lowerName == QLatin1String("line"))
            return m_line;
        return m_data.variable(lowerName);
    }

    QVariant field(const QString& lowerDataset, const QString& lowerField) const override
    {
        // Every row asks again for the same fields by the same names, held by
        // the template's expressions: the look-up is made once per name.
        FieldRef& ref = m_fieldRefs[&lowerField];
        // The cache is keyed by the address of the name, so the stored names are compared too: an
        // address used again for other text leads to a fresh look-up. A missing dataset is not
        // cached.
        if (!ref.dataset || ref.datasetName != lowerDataset || ref.fieldName != lowerField) {
            const Dataset* d = m_data.dataset(lowerDataset);
            if (!d)
                return {};
            ref = FieldRef{d, d->fieldIndex(lowerField), lowerDataset, lowerField};
        }
        return ref.dataset->value(m_rowOf.value(ref.dataset, 0), ref.index);
    }

private:
    // ---- pages ----------------------------------------------------------------------

    void startPage()
    {
        m_page = DocPage();
        // Pages of one report hold about as many items as each other.
        m_page.items.reserve(m_itemsPerPage);
        ++m_pageNumber;
        m_y = m_top;
        if (m_pageHeader)
            emitAt(*m_pageHeader);
        if (m_pageNumber == 1 && m_title)
            emitAt(*m_title);
        if (m_columnHeader)
            emitAt(*m_columnHeader);
        if (m_repeatHeader)
            emitAt(*m_repeatHeader);
        // Marks where the headers end; place() takes a cursor beyond it as the sign that the page
        // already holds body bands.
        m_bodyStart = m_y;
    }

    // Hands the page on as soon as it is complete: a writer paints it and
    // lets it go, so that a long report never lies in memory whole.
    void finishPage()
    {
        if (m_pageFooter) {
            m_y = m_footerTop;
            emitAt(*m_pageFooter);
        }
        // Brings the items from the enlarged page to the paper. Font sizes already carry the
        // factor from font().
        if (m_scale != 1)
            m_page.items.scale(m_scale);
        m_itemsPerPage = std::max(m_itemsPerPage, m_page.items.size());
        m_sink(std::move(m_page));
    }

    // The band at the current position, on a new page when it (and the
    // `keepWith` millimetres that must follow it) does not fit below what the
    // page holds already.
    void place(const Band& b, double keepWith = 0)
    {
        const double h = bandHeight(b);
        // The second test keeps a band on a page that holds no body yet, since one taller than the
        // page would not fit on the next either. With the footer at 277 and the cursor at 270, an
        // 8 mm band reaches 278 and moves on.
        if (m_y + h + keepWith > m_footerTop + kEpsilon && m_y > m_bodyStart + kEpsilon) {
            finishPage();
            startPage();
        }
        emitAt(b, h);
    }

    // Emits without asking for room, as headers and footers need; a negative height means it has
    // not been measured yet.
    void emitAt(const Band& b, double height = -1)
    {
        const double h = height < 0 ? bandHeight(b) : height;
        emitBand(b, m_left, m_y);
        m_y += h;
    }

    // ---- heights --------------------------------------------------------------------

    double bandHeight(const Band& b) const
    {
        // Only blocks make a band grow: with a height of 10 mm and a block at 2 mm that holds five
        // rows of 4 mm, the band becomes 22 mm.
        double h = b.height;
        for (const ReportObject& o : b.objects) {
            if (o.kind == ReportObject::Kind::Block)
                h = std::max(h, o.rect.y() + blockHeight(o));
        }
        return h;
    }

    double blockHeight(const ReportObject& block) const
    {
        double h = 0;
        for (const Band& b : block.bands) {
            const double bh = bandHeight(b);
            // Row heights do not depend on the row's values, so one measurement is multiplied; an
            // empty dataset adds nothing.
            h += b.type == Band::Type::Data ? bh * m_data.dataset(b.dataset)->rowCount() : bh;
        }
        return std::max(h, block.rect.height());
    }

    // ---- output ---------------------------------------------------------------------

    DocPage& page() { return m_page; }

    void emitBand(const Band& b, double x, double y)
    {
        for (const ReportObject& o : b.objects)
            emitObject(o, x, y);
    }

    // Items are painted in the order they are pushed: fill first, then content, and the frame last
    // so that the object's own content does not cover it. A line has neither fill nor frame.
    void emitObject(const ReportObject& o, double x, double y)
    {
        if (o.kind == ReportObject::Kind::Line) {
            DocItem item;
            item.kind = DocItem::Kind::Line;
            item.line = o.segment.translated(x, y);
            item.color = o.lineColor;
            item.width = o.lineWidth;
            item.style = o.lineStyle;
            page().items.push_back(std::move(item));
            return;
        }
        QRectF r = o.rect.translated(x, y);
        if (o.kind == ReportObject::Kind::Block)
            r.setHeight(blockHeight(o));
        if (o.fill.isValid()) {
            DocItem fill;
            fill.kind = DocItem::Kind::Fill;
            fill.rect = r;
            fill.color = o.fill;
            page().items.push_back(std::move(fill));
        }
        if (o.kind == ReportObject::Kind::Map && m_data.map()) {
            // Four logical pixels a millimetre: the map's symbols and labels keep their screen sizes.
            DocItem item;
            item.kind = DocItem::Kind::Picture;
            item.rect = r;
            item.pictureSize = QSizeF(r.width() * 4, r.height() * 4);
            item.painting = m_data.map();
            page().items.push_back(std::move(item));
        }
        if (o.kind == ReportObject::Kind::Text)
            emitText(o, r);
        else if (o.kind == ReportObject::Kind::Block)
            emitBlockBands(o, r);
        emitFrame(o.frame, r);
    }

    void emitBlockBands(const ReportObject& block, const QRectF& r)
    {
        double y = r.top();
        // Rows inside the block count from 1 again; the outer band's number is put back afterwards
        // for the texts that follow. m_rowOf is not put back.
        const int line = m_line;
        for (const Band& b : block.bands) {
            // The step must be the height that blockHeight() multiplies, or the rows would not
            // match the block's frame.
            const double h = bandHeight(b);
            if (b.type != Band::Type::Data) {
                emitBand(b, r.left(), y);
                y += h;
                continue;
            }
            const Dataset* d = m_data.dataset(b.dataset);
            const int rows = d->rowCount();
            for (int row = 0; row < rows; ++row) {
                m_rowOf[d] = row;
                m_line = row + 1;
                emitBand(b, r.left(), y);
                y += h;
            }
        }
        m_line = line;
    }

    void emitText(const ReportObject& o, const QRectF& r)
    {
        QString text;
        // Evaluating calls back into variable() and field() of this object, which read the current
        // page and row.
        for (const TextPart& p : o.parts)
            text += p.expression ? FormatValue(p.expression->evaluate(*this), o) : p.literal;
        if (text.isEmpty())
            return;
        DocItem item;
        item.kind = DocItem::Kind::Text;
        item.rect = r.adjusted(o.padding, 0, -o.padding, 0);
        item.color = o.color;
        item.text = std::move(text);
        item.font = font(o.font);
        item.flags = int(o.align) | (o.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        page().items.push_back(std::move(item));
    }

    void emitFrame(const Frame& f, const QRectF& r)
    {
        if (!f.sides || f.width <= 0)
            return;
        const auto line = [&](QPointF a, QPointF b) {
            DocItem item;
            item.kind = DocItem::Kind::Line;
            item.line = QLineF(a, b);
            item.color = f.color;
            item.width = f.width;
            page().items.push_back(std::move(item));
        };
        if (f.sides & kLeft)
            line(r.topLeft(), r.bottomLeft());
        if (f.sides & kTop)
            line(r.topLeft(), r.topRight());
        if (f.sides & kRight)
            line(r.topRight(), r.bottomRight());
        if (f.sides & kBottom)
            line(r.bottomLeft(), r.bottomRight());
    }

    // Fonts sized in painting units, so that their metrics do not depend on the
    // device; hinting off, so that the glyphs scale alike on screen and paper.
    QFont font(const FontSpec& s)
    {
        // By the template object's own FontSpec first: a text of every row
        // asks, and the object's font does not move while the template lays out.
        const auto known = m_fontOf.constFind(&s);
        if (known != m_fontOf.constEnd())
            return *known;
        const QString key = QStringLiteral("%1|%2|%3%4%5").arg(s.family).arg(s.size).arg(s.bold).arg(s.italic).arg(s.underline);
        auto it = m_fonts.constFind(key);
        if (it == m_fonts.constEnd()) {
            QFont f(s.family);
            f.setStyleHint(QFont::SansSerif);
            // Points to millimetres to painting units: 10 pt is 3.53 mm, or 353 units at full size
            // and 176 at a scale of 0.5. Qt accepts only pixel sizes above 0, hence the lower
            // bound.
            f.setPixelSize(std::max(1, qRound(s.size * 25.4 / 72.0 * kUnitsPerMm * m_scale)));
            f.setBold(s.bold);
            f.setItalic(s.italic);
            f.setUnderline(s.underline);
            f.setHintingPreference(QFont::PreferNoHinting);
            it = m_fonts.insert(key, f);
        }
        m_fontOf.insert(&s, *it);
        return *it;
    }

    const ReportTemplate& m_t;
    const ReportData& m_data;
    int m_totalPages;
    double m_scale;
    const PageSink& m_sink;
    Document m_doc;
    DocPage m_page;
    const Band* m_title = nullptr;
    const Band* m_pageHeader = nullptr;
    const Band* m_columnHeader = nullptr;
    const Band* m_pageFooter = nullptr;
    const Band* m_repeatHeader = nullptr;
    std::vector<const Band*> m_body;
    double m_left = 0, m_top = 0, m_footerTop = 0;
    double m_y = 0, m_bodyStart = 0;
    int m_pageNumber = 0;
    std::size_t m_itemsPerPage = 0;
    int m_line = 0;
    QHash<const Dataset*, int> m_rowOf;  // the row being printed of each dataset
    struct FieldRef
    {
        const Dataset* dataset = nullptr;
        int index = -1;
        QString datasetName;  // the names it was found by, lower-case
        QString fieldName;
    };
    mutable QHash<const QString*, FieldRef> m_fieldRefs;
    QHash<QString, QFont> m_fonts;  // one font object per distinct spec, shared by the items
    QHash<const FontSpec*, QFont> m_fontOf;
};

}  // namespace

void CheckReport(const ReportTemplate& t, const ReportData& data)
{
    CheckNames(t.bands, data);
}

Document LayOutReport(const ReportTemplate& t, const ReportData& data, const PageSink& sink)
{
    CheckNames(t.bands, data);
    const double scale = FitScale(t);
    int total = 0;
    // The number of pages is known only once they are laid out: a first
    // round counts them and keeps nothing.
    if (t.usesTotalPages) {
        const PageSink count = [&total](DocPage&&) { ++total; };
        // Page breaks follow from band heights and row counts, not from printed text, so a pass
        // that shows 0 as the total breaks exactly where the next one does.
        Layout(t, data, 0, scale, count).run();
    }
    return Layout(t, data, total, scale, sink).run();
}

Document PrepareReport(const ReportTemplate& t, const ReportData& data)
{
    std::vector<DocPage> pages;
    Document doc = LayOutReport(t, data, [&pages](DocPage&& page) { pages.push_back(std::move(page)); });
    doc.pages = std::move(pages);
    return doc;
}

}  // namespace arvel::report
