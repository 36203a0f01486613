#pragma once

#include "report/expression.h"

#include <QColor>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// A report template: the page and the bands of a report, read from the XML
// file format described in docs/report-templates.md. Lengths are millimetres,
// font sizes and line widths points.
namespace arvel::report {

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Sides of a frame.
enum FrameSide { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllSides = 15 };

struct Frame
{
    int sides = 0;      // FrameSide bits
    double width = 0.5; // points
    QColor color = Qt::black;
};

// A piece of a text object's content: literal text, or an expression whose
// value is printed in its place.
struct TextPart
{
    QString literal;
    std::optional<Expression> expression;
};

struct Band;

struct ReportObject
{
    enum class Kind { Text, Line, Rect, Block, Map };
    Kind kind = Kind::Text;
    int line = 0;  // line of the template, for messages

    QRectF rect;          // Text, Rect, Block, Map: position and size in the band; a block's height is its least height
    QLineF segment;       // Line: from (x1, y1) to (x2, y2)
    QColor fill;          // invalid: none
    Frame frame;          // Text, Rect, Block
    double lineWidth = 0.5;             // Line, points
    QColor lineColor = Qt::black;       // Line
    Qt::PenStyle lineStyle = Qt::SolidLine;

    // Text
    std::vector<TextPart> parts;
    FontSpec font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    QString format;                     // display format of numeric values; empty: general
    bool hideZeros = false;
    QString decimalSeparator = QStringLiteral(".");
    double padding = 0.5;               // left and right, mm

    // Block: bands laid out top to bottom inside the block.
    std::vector<Band> bands;
};

struct Band
{
    enum class Type { Title, PageHeader, ColumnHeader, PageFooter, Header, Data, Footer, Summary, Static };
    Type type = Type::Static;
    int line = 0;
    double height = 0;     // mm; bands holding blocks grow to fit them
    QString dataset;       // Data
    bool repeat = false;   // Header: printed again at the top of every page the data continues on
    std::vector<ReportObject> objects;
};

struct PageSetup
{
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;  // mm

    // Paper size as laid out (landscape swaps the sides), mm.
    QSizeF paperSize() const;
    QPageLayout layout() const;  // margins 0: the report places everything itself
};

struct ReportTemplate
{
    QString name;
    PageSetup page;
    // Title, page header, column header and page footer at most once each;
    // the other bands in file order (the body of the report).
    std::vector<Band> bands;
    bool usesTotalPages = false;
};

// The names every report knows besides its own: the page number, the number
// of pages and the row number (from 1) of the data band being printed.
bool IsSystemVariable(const QString& name);

// Reads and checks a template file. Throws ReportError with the reason (a
// missing or unreadable file, malformed XML with its line, an unknown element
// or attribute, a bad value, a template of the old report engine).
ReportTemplate LoadTemplate(const QString& path);
ReportTemplate ParseTemplate(const QByteArray& xml);

}  // namespace arvel::report
