#pragma once

#include "report/docitems.h"
#include "report/reportdata.h"
#include "report/reporttemplate.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Laying a template out over its data: the prepared pages, each a list of
// fills, texts and lines in millimetres from the paper's top left corner, in
// painting order. Every output (preview, printer, PDF) paints these same
// pages, so they agree page for page.
//
// Bands and pages: on every page the page header comes first, then (first
// page only) the title, then the column header and, while a data band
// continues, its header when that repeats; the page footer stands at the
// bottom of every page. The body bands follow in template order: a data band
// once per row of its dataset, the others once. A band that does not fit
// below the previous one starts a new page; a band is never split, and one
// taller than a whole page is cut at the page's foot. A band grows to hold
// its blocks; a block grows to hold its bands (a data band inside a block is
// printed once per row, without page breaks).
//
// A report wider than the page between its margins (a landscape template on a
// portrait page) is never cut: the whole report is reduced evenly, fonts and
// lines included, until its widest band fits, and more rows go on a page.
//
// A dataset field refers to the row being printed by a data band over that
// dataset; elsewhere to the dataset's current row: the first before its data
// band, the last after it. Fields of an empty dataset are Null.
//
// Texts: each [expression] is replaced by its value: Null by nothing, a
// number through the object's display format (foundation/displayformat.h;
// "%g" when none is given) with the object's decimal separator, or by nothing
// when it is 0 and the object hides zeros; a text as it is.
namespace arvel::report {

// Painting units: a millimetre is this many units of a document font's pixel size.
inline constexpr double kUnitsPerMm = 100;

struct DocPage
{
    DocItems items;
};

struct Document
{
    QString title;
    PageSetup page;
    // Below 1 when the report was reduced to fit the page's width (0.7: to 70 %).
    double scale = 1;
    std::vector<DocPage> pages;
};

// A template with its data and the pages they give: what a preview shows,
// and lays out again after the page has been set up anew.
struct PreparedReport
{
    ReportTemplate reportTemplate;
    ReportData data;
    Document document;
};

// Throws ReportError naming the template line and the name when the template
// names a variable, dataset or field `data` does not have.
void CheckReport(const ReportTemplate& reportTemplate, const ReportData& data);

// Receives each laid-out page, in order, as soon as it is complete.
using PageSink = std::function<void(DocPage&&)>;

// Checks that every variable, dataset and field the template names is known,
// then lays the report out page by page into `sink`, keeping no page itself
// (a template that shows the number of pages is laid out twice, the first
// time only to count them). Returns the document's title, paper and scale,
// with no pages. Throws ReportError naming the template line and the unknown
// name, before the first page; what the sink throws passes through.
Document LayOutReport(const ReportTemplate& reportTemplate, const ReportData& data, const PageSink& sink);

// LayOutReport keeping every page: what a preview shows.
Document PrepareReport(const ReportTemplate& reportTemplate, const ReportData& data);

}  // namespace arvel::report
