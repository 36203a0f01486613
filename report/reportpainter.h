#pragma once

#include "report/reportlayout.h"

#include <QRectF>

#include <vector>

class QPainter;
class QPagedPaintDevice;

// Painting prepared report pages: on a screen widget, a printer or a PDF file.
namespace arvel::report {

struct PaintOptions
{
    // Thinnest line drawn, in device pixels: a screen shows hairlines that
    // would otherwise fade at small zooms. 0 on paper.
    double minLinePixels = 0;
};

// Paints `page` with the painter's origin at the paper's top left corner and
// `pixelsPerMm` device pixels to the millimetre. Leaves the painter's state as
// it found it.
void PaintPage(QPainter& painter, const DocPage& page, double pixelsPerMm, const PaintOptions& options = {});

// Paints the pages listed (0-based, in the order given; all when the list is
// empty) onto `device`, one device page each, after setting its page layout
// to the document's paper. Throws ReportError when painting cannot start.
void RenderDocument(const Document& document, QPagedPaintDevice& device, const std::vector<int>& pages = {});

// Writes the whole document as a PDF file, replacing the file through
// WriteWholeFile: complete or not at all. Throws ReportError with the reason
// in words ("No space left on device") when the file cannot be written; the
// old file is then as it was.
void WritePdf(const Document& document, const QString& path);

// Where a text item's characters [from, from + length) stand on the page, in
// millimetres (the whole text when length is -1; the text's whole extent for
// wrapped text).
QRectF TextBounds(const DocItem& item, int from = 0, int length = -1);

}  // namespace arvel::report
