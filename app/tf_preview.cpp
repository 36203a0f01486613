/*
 * Shows a prepared report page by page and sends it to a printer or a PDF file. The view draws the
 * document held in m_report and reports page and zoom changes by signals, from which the page box,
 * the buttons and the zoom box are brought up to date; signal blockers keep those updates from
 * coming back as commands. Printing and saving use that same document, while page setup prepares a
 * new one from the kept template and data. Whatever replaces the document must go through
 * documentChanged, since the search position and the page count belong to the old one.
 */
#include "app/tf_preview.h"

#include "ui_tf_preview.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/reportpageview.h"
#include "exchange/exportfile.h"
#include "exchange/ownfiles.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "report/reportpainter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace arvel {
namespace {

// The save dialog's key for its remembered folder (foundation/settings.h).
const QString kPdfDialog = QStringLiteral("SavePDF");

// The answer is only yes or no; the page range, order and copies chosen stay in the printer
// object, where PagesToPrint reads them.
bool RunPrintDialog(QPrinter& printer, QWidget* parent, int pageCount)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // PagesToPrint knows a page range, the current page and the whole document, so printing a
    // selection is not offered.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

bool RunPageSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString ChoosePdfFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, Tr(language::SaveToPDF), suggested,
                                        QStringLiteral("PDF (*.pdf)"));
}

// The pages the printer dialog asked for, 0-based, each copy included when
// the printer does not make copies itself.
std::vector<int> PagesToPrint(const QPrinter& printer, int pageCount, int currentPage)
{
    // Starts from the whole document and narrows it by the dialog's choice. A range that begins
    // past the last page gives an empty list.
    std::vector<int> pages;
    int from = 0, to = pageCount - 1;
    // Dialog pages count from 1, and 0 means not set. With 5 pages, a range of 2 to 9 gives from =
    // 1 and to = min(5, 9) - 1 = 4; an unset end also means the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount) - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage;
    }
    for (int p = from; p <= to; ++p)
        pages.push_back(p);
    // The order is reversed before copies are added, so each collated copy runs from last page to
    // first.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    // A printer that makes copies itself gets each page once; otherwise the copies would be
    // multiplied twice.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    if (copies == 1)
        return pages;
    std::vector<int> all;
    // For pages 0 and 1 in two copies, collating gives 0, 1, 0, 1 and the other way gives 0, 0, 1,
    // 1.
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            all.insert(all.end(), pages.begin(), pages.end());
    } else {
        for (const int p : pages)
            all.insert(all.end(), std::size_t(copies), p);
    }
    return all;
}

}  // namespace

// Takes over the report and the services, wires the controls, and only then loads the document.
// The captions must come before the first status text, and the document before anything that asks
// the view for pages.
TF_Preview::TF_Preview(report::PreparedReport report, QWidget* parent, PreviewServices services)
    : QDialog(parent), ui(std::make_unique<Ui::TF_Preview>()), m_report(std::move(report)),
      m_services(std::move(services))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Each dialog left unset gets its Qt version here, so the slots can call the three functions
    // without testing them.
    if (!m_services.printDialog)
        m_services.printDialog = RunPrintDialog;
    if (!m_services.pageSetupDialog)
        m_services.pageSetupDialog = RunPageSetupDialog;
    if (!m_services.choosePdfFile)
        m_services.choosePdfFile = ChoosePdfFile;

    ui->BFirst->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->BPrior->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->BNext->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    ui->BLast->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    ui->BFindPrior->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ui->BFindNext->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    // These keys have no button that could carry them, so they are shortcuts of the window itself.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this, [this] {
        ui->PFind->setFocus();
        ui->PFind->selectAll();
    });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), &QShortcut::activated, this,
            [this] { setZoom(1.0, FitMode::None); });
    // A second key for zooming in: on many keyboards the plus sign shares the key of the equals
    // sign and would need Shift.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this), &QShortcut::activated, this,
            &TF_Preview::BZoomInClick);

    connect(ui->BPrint, &QToolButton::clicked, this, &TF_Preview::BPrintClick);
    connect(ui->BPageSetup, &QToolButton::clicked, this, &TF_Preview::BPageSetupClick);
    connect(ui->BSave, &QToolButton::clicked, this, &TF_Preview::BSaveClick);
    connect(ui->BFirst, &QToolButton::clicked, this, &TF_Preview::BFirstClick);
    connect(ui->BPrior, &QToolButton::clicked, this, &TF_Preview::BPriorClick);
    connect(ui->BNext, &QToolButton::clicked, this, &TF_Preview::BNextClick);
    connect(ui->BLast, &QToolButton::clicked, this, &TF_Preview::BLastClick);
    connect(ui->BZoomIn, &QToolButton::clicked, this, &TF_Preview::BZoomInClick);
    connect(ui->BZoomOut, &QToolButton::clicked, this, &TF_Preview::BZoomOutClick);
    connect(ui->BFindNext, &QToolButton::clicked, this, &TF_Preview::BFindNextClick);
    connect(ui->BFindPrior, &QToolButton::clicked, this, &TF_Preview::BFindPriorClick);
    connect(ui->BClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->PFind, &QLineEdit::returnPressed, this, &TF_Preview::BFindNextClick);
    // The remembered hit belongs to the old search text. Forgetting it makes the next search start
    // from the page shown, and the mark and any message about the old text go with it.
    connect(ui->PFind, &QLineEdit::textChanged, this, [this] {
        m_found.reset();
        showScaleNote();
        ui->View->setHighlight(-1, {});
    });
    connect(ui->PZoom, &QComboBox::activated, this, &TF_Preview::PZoomActivated);
    connect(ui->PZoom->lineEdit(), &QLineEdit::editingFinished, this, &TF_Preview::PZoomEditingFinished);
    connect(ui->PPage, &QSpinBox::valueChanged, this, &TF_Preview::PPageValueChanged);
    connect(ui->View, &ReportPageView::currentPageChanged, this, &TF_Preview::viewPageChanged);
    connect(ui->View, &ReportPageView::zoomChanged, this, &TF_Preview::viewZoomChanged);
    // The view's resize events pass through eventFilter, which keeps a fitted zoom fitted.
    ui->View->installEventFilter(this);

    // This fills m_reducedText, which showScaleNote needs a few lines below.
    ApplyLanguage(CurrentSettings().Language);
    // The view is given the address of the document inside m_report, so that member has to stay in
    // place while the view uses it.
    ui->View->setDocument(&m_report.document);
    showPageCount();
    showScaleNote();
    setZoom(1.0, FitMode::None);
    // Called directly so that the zoom box gets its text whether or not the view signalled a
    // change; the page controls are set up in the same way below.
    viewZoomChanged(1.0);
    ui->View->goToPage(0);
    viewPageChanged(ui->View->currentPage());
    ui->View->setFocus();
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_Preview::~TF_Preview()
{
    // Done in the body because the members are destroyed after it: here ui, m_report and
    // everything the slots use still exist.
    SilenceChildren(this);
}

ReportPageView& TF_Preview::view()
{
    return *ui->View;
}

// Later calls return the same object, so what a dialog leaves in it is still there for the next
// one, apart from the settings each slot writes afresh.
QPrinter& TF_Preview::printer()
{
    // Made on first use: asking the system for its default printer takes time.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

int TF_Preview::currentPage() const
{
    return ui->View->currentPage();
}

void TF_Preview::setSuggestedFileName(const QString& name)
{
    m_suggestedFileName = name;
}

void TF_Preview::ApplyLanguage(const QString& languageFile)
{
    // Two captions are messages for the status line and not the text of a widget, so the hook
    // keeps them in members until find or showScaleNote needs them.
    CaptionHooks hooks;
    hooks.other = [this](const CaptionEntry& entry, const QString& text) {
        if (entry.target == CaptionTarget::Label && qstrcmp(entry.element, "TextNotFound") == 0)
            m_notFoundText = text;
        if (entry.target == CaptionTarget::Label && qstrcmp(entry.element, "ReducedToFit") == 0)
            m_reducedText = text;
    };
    ApplyWindowCaptions(this, "TF_Preview", languageFile, hooks);
    // After the captions: a button's new text replaces its shortcut by its mnemonic.
    ui->BPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ui->BSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ui->BFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    ui->BPrior->setShortcut(QKeySequence(Qt::Key_PageUp));
    ui->BNext->setShortcut(QKeySequence(Qt::Key_PageDown));
    ui->BLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    ui->BZoomIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ui->BZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    ui->BFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    ui->BFindPrior->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    // Every button says its shortcut in its hint: the buttons with a caption
    // of their own after that caption, the others after their hint.
    for (QToolButton* b : {ui->BPrint, ui->BPageSetup, ui->BSave}) {
        // The ampersand marks the mnemonic and is taken out: a caption of "&Print" with Ctrl+P
        // gives the hint "Print (Ctrl+P)".
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->text().remove(u'&'),
                                                     b->shortcut().toString(QKeySequence::NativeText)));
    }
    for (QToolButton* b : {ui->BFirst, ui->BPrior, ui->BNext, ui->BLast, ui->BZoomIn, ui->BZoomOut, ui->BFindNext,
                           ui->BFindPrior}) {
        // The hint is read back and extended, so at this point it must hold the bare caption
        // without a shortcut.
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->toolTip(), b->shortcut().toString(QKeySequence::NativeText)));
    }
}

// ---- pages ---------------------------------------------------------------------------

void TF_Preview::showPageCount()
{
    // A report without pages still leaves the page box a maximum of 1, while the label beside it
    // shows the true count of 0.
    const int n = std::max(1, ui->View->pageCount());
    // Lowering the maximum can pull the box's value down with it, and the resulting signal would
    // move the view.
    const QSignalBlocker block(ui->PPage);
    ui->PPage->setMaximum(n);
    ui->LPages->setText(QStringLiteral("/ %1").arg(ui->View->pageCount()));
}

// The view is the source of the page number: buttons and page box ask it to move, and the controls
// follow when it reports the new page.
void TF_Preview::viewPageChanged(int page)
{
    {
        // Without the block, setting the box would call PPageValueChanged and send the view to the
        // page it has just reported. The view counts from 0 and the box from 1.
        const QSignalBlocker block(ui->PPage);
        ui->PPage->setValue(page + 1);
    }
    const int n = ui->View->pageCount();
    ui->BFirst->setEnabled(page > 0);
    ui->BPrior->setEnabled(page > 0);
    // On the last of 5 pages, page is 4 and 4 + 1 < 5 fails, so Next and Last are disabled. With
    // no pages both are disabled too.
    ui->BNext->setEnabled(page + 1 < n);
    ui->BLast->setEnabled(page + 1 < n);
}

void TF_Preview::PPageValueChanged(int value)
{
    ui->View->goToPage(value - 1);
}

void TF_Preview::BFirstClick()
{
    ui->View->goToPage(0);
}

void TF_Preview::BPriorClick()
{
    ui->View->goToPage(ui->View->currentPage() - 1);
}

void TF_Preview::BNextClick()
{
    ui->View->goToPage(ui->View->currentPage() + 1);
}

void TF_Preview::BLastClick()
{
    ui->View->goToPage(ui->View->pageCount() - 1);
}

// ---- zoom ----------------------------------------------------------------------------

void TF_Preview::setZoom(double zoom, FitMode mode)
{
    // Sets the zoom and records whether it was a fit to the page, to its width, or a plain
    // percentage. Fitted zooms must be set through here, because a zoom set on the view alone ends
    // the fitting.
    m_fit = mode;
    ui->View->setZoom(zoom);
    m_fit = mode;  // the view's signal (viewZoomChanged) leaves fitting; this zoom fits
}

void TF_Preview::viewZoomChanged(double zoom)
{
    // Any zoom the view reports, including one made with the mouse wheel, counts as the user's own
    // and ends fitting. setZoom puts its mode back afterwards.
    m_fit = FitMode::None;
    const QSignalBlocker block(ui->PZoom);
    // Shown as a whole percentage: a zoom of 0.666 becomes "67 %".
    ui->PZoom->setEditText(QStringLiteral("%1 %").arg(qRound(zoom * 100)));
}

void TF_Preview::PZoomActivated(int index)
{
    // The first two entries of the list are the fits, recognised by position, so their order must
    // not change. Other entries are read as percentages from their text.
    if (index == 0) {
        setZoom(ui->View->fitPageZoom(), FitMode::Page);
        return;
    }
    if (index == 1) {
        setZoom(ui->View->fitWidthZoom(), FitMode::Width);
        return;
    }
    PZoomEditingFinished();
}

void TF_Preview::PZoomEditingFinished()
{
    // Takes the first run of digits: "150 %" gives 1.5, and "12.5" gives 0.12, since the match
    // stops at the point.
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch m = number.match(ui->PZoom->currentText());
    if (m.hasMatch())
        setZoom(m.captured(1).toInt() / 100.0, FitMode::None);
    // Writes back the zoom the view really has, which replaces a text without digits and shows the
    // result if the view settled on another value.
    viewZoomChanged(ui->View->zoom());
}

void TF_Preview::BZoomInClick()
{
    setZoom(ReportPageView::zoomStepUp(ui->View->zoom()), FitMode::None);
}

void TF_Preview::BZoomOutClick()
{
    setZoom(ReportPageView::zoomStepDown(ui->View->zoom()), FitMode::None);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    // A fitted zoom follows the window's size.
    if (watched == ui->View && event->type() == QEvent::Resize && m_fit != FitMode::None) {
        // The filter sees the event before the view does, so the new fit is worked out in a queued
        // call, after the view has taken its new size.
        const FitMode mode = m_fit;
        QMetaObject::invokeMethod(this, [this, mode] {
            // The user may have chosen another zoom before the queued call runs; the fit is then
            // left alone.
            if (m_fit == mode)
                setZoom(mode == FitMode::Page ? ui->View->fitPageZoom() : ui->View->fitWidthZoom(), mode);
        }, Qt::QueuedConnection);
    }
    // The event is passed on, never swallowed, so the view still gets its resize.
    return QDialog::eventFilter(watched, event);
}

// ---- find ----------------------------------------------------------------------------

void TF_Preview::BFindNextClick()
{
    find(true);
}

void TF_Preview::BFindPriorClick()
{
    find(false);
}

// Collects all the hits anew on each call and then picks one: the neighbour of the last hit if it
// is still in the list, otherwise the nearest by page. Nothing is cached, so a changed document
// needs no extra care beyond resetting m_found.
void TF_Preview::find(bool forward)
{
    const QString needle = ui->PFind->text();
    if (needle.isEmpty())
        return;
    // Every occurrence in reading order: page, line, left to right.
    std::vector<Found> hits;
    const auto& pages = m_report.document.pages;
    for (int p = 0; p < int(pages.size()); ++p) {
        const auto& items = pages[std::size_t(p)].items;
        // Items are stored in no order the search relies on, so the indexes of the text items are
        // sorted by position while the items themselves stay put.
        std::vector<int> order;
        for (int i = 0; i < int(items.size()); ++i) {
            if (items.kind(std::size_t(i)) == report::DocItem::Kind::Text)
                order.push_back(i);
        }
        // Tops that differ by no more than 0.05 count as one line: items at 10.00 and 10.03 are
        // ordered by their left edges, items at 10.00 and 10.20 by height. Items at the same place
        // keep their order in the document.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QRectF ra = items.rect(std::size_t(a));
            const QRectF rb = items.rect(std::size_t(b));
            if (std::abs(ra.top() - rb.top()) > 0.05)
                return ra.top() < rb.top();
            return ra.left() < rb.left();
        });
        for (const int i : order) {
            const QString text = items.text(std::size_t(i));
            // Going on one character after each hit also finds overlapping ones: "aa" occurs in
            // "aaa" at 0 and at 1.
            for (int at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(needle, at + 1, Qt::CaseInsensitive))
                hits.push_back({p, i, at});
        }
    }
    if (hits.empty()) {
        m_found.reset();
        ui->View->setHighlight(-1, {});
        ui->LStatus->setText(m_notFoundText);
        return;
    }
    // Replaces a message left by an earlier search that found nothing.
    showScaleNote();
    const int n = int(hits.size());
    int next = -1;
    if (m_found) {
        for (int k = 0; k < n; ++k) {
            const Found& h = hits[std::size_t(k)];
            if (h.page == m_found->page && h.item == m_found->item && h.from == m_found->from) {
                // Adding n - 1 steps back by one without going negative. With 5 hits, backwards
                // from hit 0 gives (0 + 4) % 5 = 4, and forwards from hit 4 gives 5 % 5 = 0.
                next = (k + (forward ? 1 : n - 1)) % n;
                break;
            }
        }
    }
    // Reached on the first search for a text. With hits on pages 1, 1 and 4 and page 2 shown,
    // forwards picks the hit on page 4 and backwards the second one on page 1.
    if (next < 0) {
        // From the page shown, round to the start.
        const int page = ui->View->currentPage();
        if (forward) {
            // Stays in force when no hit lies on the shown page or after it, which is the wrap to
            // the first hit.
            next = 0;
            for (int k = 0; k < n; ++k) {
                if (hits[std::size_t(k)].page >= page) {
                    next = k;
                    break;
                }
            }
        } else {
            // The same backwards: with no hit on or before the shown page, the last one is taken.
            next = n - 1;
            for (int k = n - 1; k >= 0; --k) {
                if (hits[std::size_t(k)].page <= page) {
                    next = k;
                    break;
                }
            }
        }
    }
    m_found = hits[std::size_t(next)];
    const report::DocItem item = pages[std::size_t(m_found->page)].items[std::size_t(m_found->item)];
    // The mark covers only the characters found, not the whole item: as many as the search text
    // has, from the hit's position.
    ui->View->setHighlight(m_found->page, report::TextBounds(item, m_found->from, int(needle.size())));
}

// ---- print, page setup, save -----------------------------------------------------------

void TF_Preview::BPrintClick()
{
    GuardedSlot(this, [&] {
        QPrinter& p = printer();
        // In full-page mode the painter's origin is the corner of the paper and not of the
        // margins. Page setup turns this off on the same printer, so it has to be set each time.
        p.setFullPage(true);
        // The document's own layout is written before the dialog opens, so the paper offered
        // matches the pages on screen.
        p.setPageLayout(m_report.document.page.layout());
        p.setDocName(m_report.document.title);
        if (!m_services.printDialog(p, this, ui->View->pageCount()))
            return;
        WaitCursor wait;
        try {
            report::RenderDocument(m_report.document, p, PagesToPrint(p, ui->View->pageCount(), currentPage()));
        } catch (const report::ReportError& e) {
            // The wait cursor must be gone before the message opens, or it would stay while the
            // user reads it.
            wait.restore();
            ShowError(this, Tr(phrase::Error) + QStringLiteral(": ") + e.message());
        }
    });
}

void TF_Preview::BPageSetupClick()
{
    GuardedSlot(this, [&] {
        QPrinter& p = printer();
        // Starts from the template's page, since that is what the new layout is prepared from.
        const report::PageSetup& page = m_report.reportTemplate.page;
        p.setFullPage(false);
        p.setPageLayout(QPageLayout(page.size, page.orientation, page.margins, QPageLayout::Millimeter));
        if (!m_services.pageSetupDialog(p, this))
            return;
        const QPageLayout chosen = p.pageLayout();
        // Everything is taken from the printer, where the dialog has left its answer. Margins are
        // read in millimetres, the unit they were handed over in above.
        report::PageSetup setup;
        setup.size = chosen.pageSize();
        setup.orientation = chosen.orientation();
        setup.margins = chosen.margins(QPageLayout::Millimeter);
        WaitCursor wait;
        // Noted before the document changes, because the view may move when it gets the new one.
        const int shown = currentPage();
        // The change is tried on a copy. If the report cannot be laid out on the new page, the old
        // template and document both remain and the preview goes on as before.
        report::ReportTemplate changed = m_report.reportTemplate;
        changed.page = setup;
        try {
            m_report.document = report::PrepareReport(changed, m_report.data);
        } catch (const report::ReportError& e) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorOfReportOpening) + QStringLiteral(": ") + e.message());
            return;
        }
        m_report.reportTemplate = std::move(changed);
        documentChanged();
        // Fewer pages may be left than before: with index 8 shown and 6 pages now, the view goes
        // to min(8, 5) = 5.
        ui->View->goToPage(std::min(shown, ui->View->pageCount() - 1));
    });
}

void TF_Preview::documentChanged()
{
    // The remembered hit is made of page and item indexes, which mean nothing in the new document.
    m_found.reset();
    showScaleNote();
    // The view must have the document first, since the page count, the fit zooms and the current
    // page below are all asked from it.
    ui->View->setDocument(&m_report.document);
    showPageCount();
    // The paper may have another size now, so a fitted zoom is worked out again; a percentage is
    // left as it is.
    if (m_fit != FitMode::None)
        setZoom(m_fit == FitMode::Page ? ui->View->fitPageZoom() : ui->View->fitWidthZoom(), m_fit);
    viewPageChanged(ui->View->currentPage());
}

// A report reduced to fit its page says so while the status line has nothing else to say.
void TF_Preview::showScaleNote()
{
    const double scale = m_report.document.scale;
    // The percentage is cut, not rounded: 0.756 shows 75, and 0.999 shows 99, so a reduced report
    // never claims 100.
    if (scale < 1)
        ui->LStatus->setText(m_reducedText.arg(int(scale * 100)));
    else
        ui->LStatus->clear();
}

void TF_Preview::BSaveClick()
{
    GuardedSlot(this, [&] {
        // Without a suggested name the report's title serves. "Plan" becomes "Plan.pdf", while
        // "plan.PDF" is kept, as case is ignored.
        QString name = m_suggestedFileName.isEmpty() ? m_report.document.title : m_suggestedFileName;
        if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            name += QStringLiteral(".pdf");
        // Where the user last saved, in this run or an earlier one.
        QString path = m_services.choosePdfFile(this, QDir(RememberedFolder(kPdfDialog, QDir::homePath())).filePath(name));
        if (path.isEmpty())
            return;
        // Only a name without any suffix gets one: "route" becomes "route.pdf", but "route.txt" is
        // written as chosen.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        // Asked before anything is written; a text that is not empty is the reason for refusing
        // this path.
        const QString refusal = exchange::OwnFileRefusal(path);
        if (!refusal.isEmpty()) {
            ShowError(this, exchange::SavingErrorText(path, refusal));
            return;
        }
        WaitCursor wait;
        try {
            report::WritePdf(m_report.document, path);
        } catch (const report::ReportError& e) {
            wait.restore();
            ShowError(this, Tr(phrase::ErrorOfSavingToFile) + QStringLiteral(": ") + e.message());
            return;
        }
        // Reached only after a successful write, so a cancelled or failed save leaves the
        // remembered folder alone.
        RememberFolder(kPdfDialog, path);
    });
}

}  // namespace arvel
