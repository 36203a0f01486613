/*
 * Shows the pages of a report document one below another in a scroll area, with zoom, page keys
 * and a highlighted spot. Millimetres become pixels through pixelsPerMm(), and the layout is
 * computed from the zoom and the scroll bars whenever it is needed rather than stored. A scroll,
 * zoom or resize leads to checkCurrentPage(), which reports a new current page. Painting goes
 * through a cache of page pixmaps, which has to be cleared when the document or the zoom changes.
 */
#include "app/widgets/reportpageview.h"

#include "report/reportpainter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <array>
#include <cmath>

namespace arvel {
namespace {

constexpr int kGap = 12;            // pixels around and between pages
constexpr int kShadow = 3;
constexpr qint64 kMaxCachedPixels = 12'000'000;  // larger pages are painted straight onto the screen
constexpr int kMaxCachedPages = 8;
const QColor kDesk(128, 128, 128);
const QColor kHighlightFill(255, 230, 0, 110);
const QColor kHighlightEdge(230, 120, 0);

constexpr std::array<double, 18> kSteps{0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25,
                                        1.5,  1.75, 2.0, 2.5,  3.0,  4.0, 5.0, 6.0, 8.0};

}  // namespace

ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

// Only the pointer is kept, so the document must live until another one or null is set. The
// current page is reset to -1 so that a new document's page is reported even when its number
// equals the old one.
void ReportPageView::setDocument(const report::Document* document)
{
    m_document = document;
    m_cache.clear();
    m_highlightPage = -1;
    m_current = -1;
    updateScrollBars();
    viewport()->update();
    checkCurrentPage();
}

int ReportPageView::pageCount() const
{
    return m_document ? int(m_document->pages.size()) : 0;
}

double ReportPageView::pixelsPerMm() const
{
    return logicalDpiX() / 25.4 * m_zoom;
}

// The page number is ignored: one paper size holds for the whole document, and currentPage() and
// contentSize() rely on that by measuring page 0. A4 at 96 dpi and zoom 1 gives 794 by 1123
// pixels.
QSize ReportPageView::pageSize(int) const
{
    if (!m_document)
        return {};
    const QSizeF mm = m_document->page.paperSize();
    return QSize(qRound(mm.width() * pixelsPerMm()), qRound(mm.height() * pixelsPerMm()));
}

int ReportPageView::pageTop(int page) const
{
    // With pages 1123 pixels high, page 2 starts at 12 + 2 * 1135 = 2282.
    return kGap + page * (pageSize(page).height() + kGap);
}

QSize ReportPageView::contentSize() const
{
    if (pageCount() == 0)
        return {};
    const QSize p = pageSize(0);
    return QSize(p.width() + 2 * kGap, pageCount() * (p.height() + kGap) + kGap);
}

QRect ReportPageView::pageRect(int page) const
{
    const QSize size = pageSize(page);
    const QSize content = contentSize();
    // Content narrower than the view is centred; its horizontal scroll range is 0 then, so the
    // scroll value can be left out.
    const int left = content.width() < viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                            : kGap - horizontalScrollBar()->value();
    return QRect(QPoint(left, pageTop(page) - verticalScrollBar()->value()), size);
}

void ReportPageView::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

double ReportPageView::fitWidthZoom() const
{
    if (!m_document)
        return 1.0;
    const double mm = m_document->page.paperSize().width();
    const double room = viewport()->width() - 2 * kGap;
    return std::clamp(room / (mm * logicalDpiX() / 25.4), kMinZoom, kMaxZoom);
}

double ReportPageView::fitPageZoom() const
{
    if (!m_document)
        return 1.0;
    const QSizeF mm = m_document->page.paperSize();
    const double perMm = logicalDpiX() / 25.4;
    const double w = (viewport()->width() - 2 * kGap) / (mm.width() * perMm);
    const double h = (viewport()->height() - 2 * kGap) / (mm.height() * perMm);
    return std::clamp(std::min(w, h), kMinZoom, kMaxZoom);
}

double ReportPageView::zoomStepUp(double zoom)
{
    for (const double s : kSteps) {
        // The tolerance keeps a zoom that equals a step but for rounding from getting that same
        // step again. A fitted zoom between steps goes to the next one above, 0.97 to 1.0.
        if (s > zoom + 1e-3)
            return s;
    }
    return kMaxZoom;
}

double ReportPageView::zoomStepDown(double zoom)
{
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
        if (*it < zoom - 1e-3)
            return *it;
    }
    return kSteps.front();
}

void ReportPageView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (std::abs(zoom - m_zoom) < 1e-9)
        return;
    // Keep the spot at the middle of the view where it is.
    const QSize before = contentSize();
    // The middle is kept as a fraction of the content. With the scroll bar at 900, a view 600 high
    // and content 2400 high, fy is 0.5; content of 4800 then gives 2400 - 300 = 2100.
    const double fx = before.width() > 0
                          ? (horizontalScrollBar()->value() + viewport()->width() / 2.0) / before.width()
                          : 0.5;
    const double fy = before.height() > 0
                          ? (verticalScrollBar()->value() + viewport()->height() / 2.0) / before.height()
                          : 0;
    m_zoom = zoom;
    m_cache.clear();
    // The new ranges must be set before the values, or the scroll bars would limit them to the old
    // range.
    updateScrollBars();
    const QSize after = contentSize();
    horizontalScrollBar()->setValue(qRound(fx * after.width() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(qRound(fy * after.height() - viewport()->height() / 2.0));
    viewport()->update();
    Q_EMIT zoomChanged(m_zoom);
    checkCurrentPage();
}

int ReportPageView::currentPage() const
{
    const int n = pageCount();
    if (n == 0)
        return -1;
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    const int step = pageSize(0).height() + kGap;
    // The border between two pages lies halfway through the gap: with pages 1123 high, a middle of
    // 1140 is page 0 and 1141 is page 1.
    return std::clamp((middle - kGap / 2) / std::max(1, step), 0, n - 1);
}

void ReportPageView::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    // Clamping lets the page keys ask for one page too low or too high at either end.
    page = std::clamp(page, 0, pageCount() - 1);
    verticalScrollBar()->setValue(page == 0 ? 0 : pageTop(page) - kGap / 2);
    // At the end of the document the last pages cannot reach the top.
    if (currentPage() != page)
        verticalScrollBar()->setValue(pageTop(page) + pageSize(page).height() / 2 - viewport()->height() / 2);
    checkCurrentPage();
}

void ReportPageView::setHighlight(int page, const QRectF& rectMm)
{
    m_highlightPage = page;
    m_highlight = rectMm;
    // A page outside the document, such as -1, leaves the view where it is and takes the mark
    // away.
    if (page >= 0 && page < pageCount()) {
        const QRect r = highlightViewportRect();
        const QRect view = viewport()->rect();
        if (!view.contains(r)) {
            // Bring the mark to the upper third of the view, and into it sideways.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top() - view.height() / 3);
            // r was measured before the vertical scroll, which does not change its left and right.
            if (r.left() < 0 || r.right() > view.right())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.center().x() - view.width() / 2);
        }
    }
    viewport()->update();
    checkCurrentPage();
}

QRect ReportPageView::highlightViewportRect() const
{
    if (m_highlightPage < 0 || m_highlightPage >= pageCount())
        return {};
    const double k = pixelsPerMm();
    const QRect page = pageRect(m_highlightPage);
    return QRectF(page.left() + m_highlight.x() * k, page.top() + m_highlight.y() * k, m_highlight.width() * k,
                  m_highlight.height() * k)
        .toAlignedRect()
        .adjusted(-2, -1, 2, 1);
}

void ReportPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kDesk);
    for (int page = 0; page < pageCount(); ++page) {
        const QRect r = pageRect(page);
        // The shadow hangs below the page, so it counts when deciding whether the page touches the
        // exposed area.
        if (r.bottom() + kShadow < event->rect().top() || r.top() > event->rect().bottom())
            continue;
        painter.fillRect(r.translated(kShadow, kShadow), QColor(60, 60, 60));
        paintPage(painter, page, r, event->rect());
    }
    // The mark is drawn over the pages and not into the pixmaps, so moving it leaves the cache
    // valid.
    if (m_highlightPage >= 0 && m_highlightPage < pageCount()) {
        const QRect h = highlightViewportRect();
        painter.fillRect(h, kHighlightFill);
        painter.setPen(QPen(kHighlightEdge, 1));
        painter.drawRect(h.adjusted(0, 0, -1, -1));
    }
}

void ReportPageView::paintPage(QPainter& painter, int page, const QRect& target, const QRect& exposed)
{
    const report::DocPage& content = m_document->pages[std::size_t(page)];
    const report::PaintOptions options{1.0};
    const qreal ratio = devicePixelRatioF();
    // Counted in device pixels. A4 at 96 dpi and ratio 1 has about 8.0 million at zoom 3 and is
    // cached; at zoom 4 it has about 14.3 million and is painted directly, clipped to the exposed
    // part.
    if (qint64(target.width()) * target.height() * ratio * ratio > kMaxCachedPixels) {
        painter.save();
        painter.setClipRect(target.intersected(exposed));
        painter.fillRect(target, Qt::white);
        painter.translate(target.topLeft());
        report::PaintPage(painter, content, pixelsPerMm(), options);
        painter.restore();
        return;
    }
    auto it = m_cache.find(page);
    if (it == m_cache.end()) {
        if (m_cache.size() >= kMaxCachedPages)
            m_cache.clear();
        // The pixmap is sized in device pixels, and its ratio lets PaintPage draw with the same
        // logical scale as on the screen.
        QPixmap pixmap(target.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        report::PaintPage(p, content, pixelsPerMm(), options);
        p.end();
        it = m_cache.insert(page, pixmap);
    }
    painter.drawPixmap(target.topLeft(), *it);
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    checkCurrentPage();
}

void ReportPageView::wheelEvent(QWheelEvent* event)
{
    // One step per wheel event, whatever the size of its delta; returning here keeps the view from
    // scrolling as well.
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            setZoom(zoomStepUp(m_zoom));
        else if (delta < 0)
            setZoom(zoomStepDown(m_zoom));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPageView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        goToPage(currentPage() - 1);
        return;
    case Qt::Key_PageDown:
        goToPage(currentPage() + 1);
        return;
    case Qt::Key_Home:
        if (ctrl) {
            goToPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            goToPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ReportPageView::scrollContentsBy(int, int)
{
    // The layout follows the scroll bar values, so a repaint is enough to show the new position.
    viewport()->update();
    checkCurrentPage();
}

void ReportPageView::checkCurrentPage()
{
    const int page = currentPage();
    if (page != m_current) {
        // Stored before the signal, so a slot that moves the view and comes back here does not get
        // the same page reported twice.
        m_current = page;
        Q_EMIT currentPageChanged(page);
    }
}

}  // namespace arvel
