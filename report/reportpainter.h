#pragma once

#include "report/reportlayout.h"

#include <QPainter>
#include <QRectF>

#include <vector>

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

// Paints pages one after the other onto a paged device (a printer, a PDF
// writer), each as it comes: the pages need not exist all at once. The
// device's page layout is set to `page` first. Throws ReportError when
// painting cannot start or the device refuses a new page.
class PageWriter
{
public:
    PageWriter(QPagedPaintDevice& device, const PageSetup& page);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    void write(const DocPage& page);
    // Ends painting: the device completes its output.
    void finish();
    int pages() const { return m_pages; }

private:
    QPagedPaintDevice& m_device;
    QPainter m_painter;
    double m_pixelsPerMm = 0;
    QPointF m_origin;  // mm
    int m_pages = 0;
};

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
// Lays the report out and writes it as a PDF file page by page, each page
// painted and let go as soon as it is laid out: the memory it takes is that
// of a page, whatever the length of the report. The file is replaced as by
// WritePdf above. Returns the number of pages. Throws ReportError: for an
// unknown name in the template before anything is written (as
// LayOutReport), for a file that cannot be written as WritePdf does.
int WritePdf(const ReportTemplate& reportTemplate, const ReportData& data, const QString& path);

QRectF TextBounds(const DocItem& item, int from = 0, int length = -1);

}  // namespace arvel::report
