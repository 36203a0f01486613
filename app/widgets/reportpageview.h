#pragma once

#include "report/reportlayout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>

namespace arvel {

// The pages of a prepared report as on paper: one below the other on a grey
// desk, white, at a zoom where 1.0 shows the paper at its real size on the
// screen. Scrolls like a document; Ctrl + wheel zooms. Page Up / Page Down
// go to the previous / next page, Ctrl+Home / Ctrl+End to the first / last.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 8.0;

    explicit ReportPageView(QWidget* parent = nullptr);

    // The document shown (not owned; it must outlive its showing). Null shows nothing.
    void setDocument(const report::Document* document);
    int pageCount() const;

    double zoom() const { return m_zoom; }
    // Clamped to kMinZoom..kMaxZoom; the spot in the middle of the view stays there.
    void setZoom(double zoom);
    // The zoom at which the widest page fills the view's width / a whole page fits the view.
    double fitWidthZoom() const;
    double fitPageZoom() const;
    // The next larger / smaller of the usual zoom steps.
    static double zoomStepUp(double zoom);
    static double zoomStepDown(double zoom);

    // The page (0-based) covering the middle of the view.
    int currentPage() const;
    // Scrolls so that the page's top edge is at the top of the view.
    void goToPage(int page);

    // Marks a rectangle of a page (millimetres) as found text and scrolls it
    // into view; page -1 clears the mark.
    void setHighlight(int page, const QRectF& rectMm);
    int highlightPage() const { return m_highlightPage; }
    // Where the mark stands in the view's viewport, in pixels.
    QRect highlightViewportRect() const;

Q_SIGNALS:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    QSize pageSize(int page) const;    // pixels at the current zoom
    QRect pageRect(int page) const;    // in viewport coordinates
    int pageTop(int page) const;       // in content coordinates
    QSize contentSize() const;
    void updateScrollBars();
    void paintPage(QPainter& painter, int page, const QRect& target, const QRect& exposed);
    void checkCurrentPage();

    const report::Document* m_document = nullptr;
    double m_zoom = 1.0;
    int m_current = -1;
    int m_highlightPage = -1;
    QRectF m_highlight;
    QHash<int, QPixmap> m_cache;  // pages painted at the current zoom
};

}  // namespace arvel
