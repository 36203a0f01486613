#include "report/reportpainter.h"

#include "foundation/filewrite.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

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
    const double minWidth = options.minLinePixels / pixelsPerUnit;
    for (const DocItem& item : page.items) {
        switch (item.kind) {
        case DocItem::Kind::Fill:
            painter.fillRect(ToUnits(item.rect), item.color);
            break;
        case DocItem::Kind::Text:
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(ToUnits(item.rect), item.flags, item.text);
            break;
        case DocItem::Kind::Picture:
            if (item.painting && !item.pictureSize.isEmpty()) {
                const QRectF r = ToUnits(item.rect);
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.translate(r.topLeft());
                painter.scale(r.width() / item.pictureSize.width(), r.height() / item.pictureSize.height());
                item.painting(painter, item.pictureSize);
                painter.restore();
            }
            break;
        case DocItem::Kind::Line: {
            QPen pen(item.color, std::max(item.width * 25.4 / 72.0 * kUnitsPerMm, minWidth), item.style,
                     item.style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(ToUnits(item.line.p1()), ToUnits(item.line.p2()));
            break;
        }
        }
    }
    painter.restore();
}

void RenderDocument(const Document& document, QPagedPaintDevice& device, const std::vector<int>& pages)
{
    device.setPageLayout(document.page.layout());
    std::vector<int> order = pages;
    if (order.empty()) {
        for (int i = 0; i < int(document.pages.size()); ++i)
            order.push_back(i);
    }
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("the pages cannot be painted on the device"));
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    // A device that keeps margins of its own starts its coordinates at them;
    // the pages are laid out from the paper's corner.
    const QPageLayout layout = device.pageLayout();
    const QPointF origin = layout.paintRect(QPageLayout::Millimeter).topLeft() - layout.fullRect(QPageLayout::Millimeter).topLeft();
    bool first = true;
    for (const int index : order) {
        if (index < 0 || index >= int(document.pages.size()))
            continue;
        if (!first && !device.newPage()) {
            painter.end();
            throw ReportError(QStringLiteral("the device refused a new page"));
        }
        first = false;
        painter.save();
        painter.translate(-origin * pixelsPerMm);
        PaintPage(painter, document.pages[std::size_t(index)], pixelsPerMm);
        painter.restore();
    }
    painter.end();
}

void WritePdf(const Document& document, const QString& path)
{
    QString reason;
    const bool written = WriteWholeFile(
        path,
        [&document](QIODevice& out, QString& error) {
            try {
                QPdfWriter writer(&out);
                writer.setTitle(document.title);
                writer.setCreator(QStringLiteral("Arvel"));
                RenderDocument(document, writer);
            } catch (const ReportError& e) {
                // A device that failed says why itself (WriteWholeFile);
                // this is the painter's word only when it did not.
                error = e.message();
                return false;
            }
            return true;
        },
        &reason);
    if (!written)
        throw ReportError(QStringLiteral("%1 cannot be written: %2").arg(path, reason));
}

QRectF TextBounds(const DocItem& item, int from, int length)
{
    const QFontMetricsF fm(item.font);
    const QRectF area = ToUnits(item.rect);
    QRectF whole = fm.boundingRect(area, item.flags, item.text);
    if ((item.flags & Qt::TextSingleLine) && !(from == 0 && (length < 0 || length >= item.text.size()))) {
        const double left = whole.left() + fm.horizontalAdvance(item.text.left(from));
        const double width = fm.horizontalAdvance(item.text.mid(from, length));
        whole = QRectF(left, whole.top(), width, whole.height());
    }
    whole = whole.intersected(area.adjusted(-kUnitsPerMm, 0, kUnitsPerMm, 0));
    return QRectF(whole.x() / kUnitsPerMm, whole.y() / kUnitsPerMm, whole.width() / kUnitsPerMm,
                  whole.height() / kUnitsPerMm);
}

}  // namespace arvel::report
