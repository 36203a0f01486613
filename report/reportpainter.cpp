/*
 * Paints laid-out pages with a QPainter, in units of a hundredth of a millimetre that are scaled
 * to the device's pixels. PaintPage draws one page; PageWriter strings pages together on a paged
 * device and is constructed, written to and finished in that order. Both WritePdf overloads paint
 * inside WriteWholeFile, whose callback reports failure by a bool, so a ReportError is turned into
 * text there and thrown anew outside. TextBounds measures in the same units without painting.
 */
#include "report/reportpainter.h"

#include "foundation/filewrite.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QVarLengthArray>

namespace arvel::report {
namespace {

QRectF ToUnits(const QRectF& r)
{
    return QRectF(r.x() * kUnitsPerMm, r.y() * kUnitsPerMm, r.width() * kUnitsPerMm, r.height() * kUnitsPerMm);
}

QPointF ToUnits(const QPointF& p)
{
    return p * kUnitsPerMm;
}

}  // namespace

void PaintPage(QPainter& painter, const DocPage& page, double pixelsPerMm, const PaintOptions& options)
{
    painter.save();
    const double pixelsPerUnit = pixelsPerMm / kUnitsPerMm;
    painter.scale(pixelsPerUnit, pixelsPerUnit);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The least width turned into units: at 4 pixels a millimetre, one pixel is 25 units.
    const double minWidth = options.minLinePixels / pixelsPerUnit;
    // Lines drawn with one pen go to the device together: a PDF then gets
    // one path for a row's frames instead of a path and a pen each.
    QVarLengthArray<QLineF, 128> lines;
    QPen linePen;
    const auto flushLines = [&] {
        if (lines.isEmpty())
            return;
        painter.setPen(linePen);
        painter.drawLines(lines.constData(), int(lines.size()));
        lines.clear();
    };
    const DocItems& items = page.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DocItem::Kind kind = items.kind(i);
        if (kind == DocItem::Kind::Line) {
            const Qt::PenStyle style = items.style(i);
            // Widths are in points: 1 pt is about 35.3 units. Square caps let the separate sides
            // of a frame close at the corners; broken lines get flat ends so that their gaps stay
            // open.
            const QPen pen(items.color(i), std::max(items.width(i) * 25.4 / 72.0 * kUnitsPerMm, minWidth), style,
                           style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap);
            // The lines gathered so far belong to the old pen and must be drawn before it is
            // replaced.
            if (pen != linePen) {
                flushLines();
                linePen = pen;
            }
            const QLineF line = items.line(i);
            lines.append(QLineF(ToUnits(line.p1()), ToUnits(line.p2())));
            continue;
        }
        // What is painted later covers the lines before it.
        flushLines();
        switch (kind) {
        case DocItem::Kind::Fill:
            painter.fillRect(ToUnits(items.rect(i)), items.color(i));
            break;
        case DocItem::Kind::Text:
            painter.setFont(items.font(i));
            painter.setPen(items.color(i));
            painter.drawText(ToUnits(items.rect(i)), items.flags(i), items.text(i));
            break;
        case DocItem::Kind::Picture: {
            const QSizeF size = items.pictureSize(i);
            // An empty size would lead to a division by zero below.
            if (items.painting(i) && !size.isEmpty()) {
                const QRectF r = ToUnits(items.rect(i));
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.translate(r.topLeft());
                // The picture draws in its own logical pixels: 100 mm is 10000 units, so with 400
                // pixels across, each takes 25 units.
                painter.scale(r.width() / size.width(), r.height() / size.height());
                items.painting(i)(painter, size);
                painter.restore();
            }
            break;
        }
        case DocItem::Kind::Line:
            break;
        }
    }
    // Lines at the end of the page have nothing after them to trigger a flush, and they need the
    // scale that restore() takes away.
    flushLines();
    painter.restore();
}

PageWriter::PageWriter(QPagedPaintDevice& device, const PageSetup& page) : m_device(device)
{
    // Set before painting begins, so that the first page already has this paper.
    device.setPageLayout(page.layout());
    if (!m_painter.begin(&device))
        throw ReportError(QStringLiteral("the pages cannot be painted on the device"));
    m_pixelsPerMm = device.logicalDpiX() / 25.4;
    // A device that keeps margins of its own starts its coordinates at them;
    // the pages are laid out from the paper's corner.
    const QPageLayout layout = device.pageLayout();
    m_origin = layout.paintRect(QPageLayout::Millimeter).topLeft() - layout.fullRect(QPageLayout::Millimeter).topLeft();
}

PageWriter::~PageWriter()
{
    // The painter is still active here when an exception came before finish().
    if (m_painter.isActive())
        m_painter.end();
}

void PageWriter::write(const DocPage& page)
{
    // begin() has already opened the first page, so a new one is asked for from the second on.
    if (m_pages > 0 && !m_device.newPage()) {
        m_painter.end();
        throw ReportError(QStringLiteral("the device refused a new page"));
    }
    ++m_pages;
    m_painter.save();
    // The device's origin may lie inside the paper, so the page is shifted back by it: 5 mm at
    // 1200 dpi is 236 pixels.
    m_painter.translate(-m_origin * m_pixelsPerMm);
    PaintPage(m_painter, page, m_pixelsPerMm);
    m_painter.restore();
}

void PageWriter::finish()
{
    m_painter.end();
}

void RenderDocument(const Document& document, QPagedPaintDevice& device, const std::vector<int>& pages)
{
    std::vector<int> order = pages;
    if (order.empty()) {
        for (int i = 0; i < int(document.pages.size()); ++i)
            order.push_back(i);
    }
    PageWriter writer(device, document.page);
    for (const int index : order) {
        // Indexes outside the document are skipped; one listed twice is painted twice.
        if (index >= 0 && index < int(document.pages.size()))
            writer.write(document.pages[std::size_t(index)]);
    }
    writer.finish();
}

namespace {

// The PDF writer over `out` with the document's title, painting through
// `paint`; false with `error` set when painting failed.
bool FillPdf(QIODevice& out, QString& error, const QString& title, const std::function<void(QPdfWriter&)>& paint)
{
    try {
        // Lives only inside the try block, so it is gone before the output device goes back to the
        // caller.
        QPdfWriter writer(&out);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Arvel"));
        paint(writer);
    } catch (const ReportError& e) {
        // A device that failed says why itself (WriteWholeFile);
        // this is the painter's word only when it did not.
        error = e.message();
        return false;
    }
    return true;
}

void ThrowUnlessWritten(bool written, const QString& path, const QString& reason)
{
    if (!written)
        throw ReportError(QStringLiteral("%1 cannot be written: %2").arg(path, reason));
}

}  // namespace

void WritePdf(const Document& document, const QString& path)
{
    QString reason;
    const bool written = WriteWholeFile(
        path,
        [&document](QIODevice& out, QString& error) {
            return FillPdf(out, error, document.title, [&document](QPdfWriter& writer) { RenderDocument(document, writer); });
        },
        &reason);
    ThrowUnlessWritten(written, path, reason);
}

int WritePdf(const ReportTemplate& reportTemplate, const ReportData& data, const QString& path)
{
    // The names are checked before the file is begun: a template that cannot
    // be laid out leaves the old file alone and says so as before.
    CheckReport(reportTemplate, data);
    QString reason;
    int pages = 0;
    const bool written = WriteWholeFile(
        path,
        [&](QIODevice& out, QString& error) {
            return FillPdf(out, error, reportTemplate.name, [&](QPdfWriter& device) {
                PageWriter writer(device, reportTemplate.page);
                LayOutReport(reportTemplate, data, [&writer](DocPage&& page) { writer.write(page); });
                writer.finish();
                // Taken after finish(), while the writer still exists; the count outlives it in
                // the captured variable.
                pages = writer.pages();
            });
        },
        &reason);
    ThrowUnlessWritten(written, path, reason);
    return pages;
}

QRectF TextBounds(const DocItem& item, int from, int length)
{
    const QFontMetricsF fm(item.font);
    const QRectF area = ToUnits(item.rect);
    QRectF whole = fm.boundingRect(area, item.flags, item.text);
    // Part of a text is measured only on a single line, from the widths of the characters before
    // it and of its own: for "15" in "Total 15", from is 6 and length 2.
    if ((item.flags & Qt::TextSingleLine) && !(from == 0 && (length < 0 || length >= item.text.size()))) {
        const double left = whole.left() + fm.horizontalAdvance(item.text.left(from));
        const double width = fm.horizontalAdvance(item.text.mid(from, length));
        whole = QRectF(left, whole.top(), width, whole.height());
    }
    // Cut to the item's rectangle with 1 mm to spare at each side, since unwrapped text may run
    // far beyond it.
    whole = whole.intersected(area.adjusted(-kUnitsPerMm, 0, kUnitsPerMm, 0));
    return QRectF(whole.x() / kUnitsPerMm, whole.y() / kUnitsPerMm, whole.width() / kUnitsPerMm,
                  whole.height() / kUnitsPerMm);
}

}  // namespace arvel::report
