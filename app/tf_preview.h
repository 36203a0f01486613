#pragma once

#include "report/reportlayout.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace arvel {

namespace Ui {
class TF_Preview;
}

class ReportPageView;

// The dialogs the preview opens; tests put their own in place. Unset ones
// are the usual Qt dialogs.
struct PreviewServices
{
    // The printer dialog for a document of `pageCount` pages; true to print.
    std::function<bool(QPrinter& printer, QWidget* parent, int pageCount)> printDialog;
    // The page setup dialog; true when the user accepted a new page.
    std::function<bool(QPrinter& printer, QWidget* parent)> pageSetupDialog;
    // The PDF file to write, starting from `suggestedPath`; empty to cancel.
    std::function<QString(QWidget* parent, const QString& suggestedPath)> choosePdfFile;
};

// The print preview of a prepared report, shown modally: its pages as on
// paper, from page 1 at 100 %. The user moves between pages, zooms (whole
// page, page width, percentages, in and out, Ctrl + wheel), finds text (next
// and previous, from the page shown, wrapping round; the text found is
// marked), prints through the printer dialog (page range, copies), sets the
// page up (paper, orientation, margins: the report is laid out again) and
// saves the pages as a PDF file.
//
// Shortcuts: Ctrl+P print, Ctrl+S save as PDF, Ctrl+F find, F3 / Shift+F3
// find next / previous, Page Up / Page Down previous / next page,
// Ctrl+Home / Ctrl+End first / last page, Ctrl++ / Ctrl+- zoom in / out,
// Ctrl+0 100 %, Esc close.
class TF_Preview : public QDialog
{
    Q_OBJECT

public:
    TF_Preview(report::PreparedReport report, QWidget* parent = nullptr, PreviewServices services = {});
    ~TF_Preview() override;

    // The file name the save dialog proposes (".pdf" is added when missing).
    void setSuggestedFileName(const QString& name);

    const report::Document& document() const { return m_report.document; }
    ReportPageView& view();
    QPrinter& printer();
    // The page shown (0-based).
    int currentPage() const;

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BPrintClick();
    void BPageSetupClick();
    void BSaveClick();
    void BFirstClick();
    void BPriorClick();
    void BNextClick();
    void BLastClick();
    void BZoomInClick();
    void BZoomOutClick();
    void BFindNextClick();
    void BFindPriorClick();

private:
    enum class FitMode { None, Page, Width };

    bool eventFilter(QObject* watched, QEvent* event) override;

    void PZoomActivated(int index);
    void PZoomEditingFinished();
    void PPageValueChanged(int value);
    void viewPageChanged(int page);
    void viewZoomChanged(double zoom);
    void setZoom(double zoom, FitMode mode);
    void showPageCount();
    void find(bool forward);
    void documentChanged();
    void showScaleNote();

    std::unique_ptr<Ui::TF_Preview> ui;
    report::PreparedReport m_report;
    PreviewServices m_services;
    std::unique_ptr<QPrinter> m_printer;
    QString m_suggestedFileName;
    QString m_notFoundText;
    QString m_reducedText;
    FitMode m_fit = FitMode::None;
    // The text found last: page, item and character position.
    struct Found
    {
        int page;
        int item;
        int from;
    };
    std::optional<Found> m_found;
};

}  // namespace arvel
