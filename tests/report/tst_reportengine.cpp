// The report engine: expressions, display formats, bands over pages, blocks,
// and the refusal of templates it cannot use.

#include "report/expression.h"
#include "report/reportdata.h"
#include "report/reportlayout.h"
#include "report/reportpainter.h"
#include "report/reporttemplate.h"
#include "tests/report/reporttesting.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace arvel;
using namespace arvel::report;
using test::Template;
using test::TextAtOrEmpty;
using test::Texts;

namespace {

// Variables A..: numbers and texts; dataset D with fields ID, "RSBN.ID", N.
class Scope : public ExpressionScope
{
public:
    // The keys are lower case and the lookup is exact, so an expression written with VH or vH
    // finds its value only because names reach the scope in lower case. A key added here with a
    // capital letter would not be found.
    QVariant variable(const QString& name) const override
    {
        static const QHash<QString, QVariant> values = {
            {QStringLiteral("vh"), 622.0},       {QStringLiteral("zero"), 0.0},
            {QStringLiteral("name"), QStringLiteral("O'Hare")}, {QStringLiteral("yes"), true},
            {QStringLiteral("no"), false},       {QStringLiteral("nothing"), QVariant()},
        };
        // QHash::value gives an invalid QVariant for a name that is not listed, which looks the
        // same as the entry "nothing". A misspelt name in a test row therefore shows up as null,
        // not as an error.
        return values.value(name);
    }
    QVariant field(const QString& dataset, const QString& field) const override
    {
        // The dataset name is compared in lower case too, as are the field names below.
        if (dataset != QLatin1String("d"))
            return {};
        // The field name contains a dot itself. D.RSBN.ID has to arrive as dataset "d" and field
        // "rsbn.id", so the split is at the first dot and the rest stays together.
        if (field == QLatin1String("rsbn.id"))
            return QStringLiteral("SPB");
        if (field == QLatin1String("id"))
            return QStringLiteral("UUEE");
        return {};
    }
};

// Turns a result into text that also tells its type: 7 is a number, '7' a text, true a boolean and
// <null> no value. The expected values in expressions_data() are written in this form.
QString Show(const QVariant& v)
{
    // Null is sorted out first, because an invalid QVariant would otherwise fall through to the
    // last line and show as a pair of empty quotes.
    if (IsNull(v))
        return QStringLiteral("<null>");
    // Booleans are taken out before the number test, so that a comparison shows as true or false
    // whatever IsNumber says of a bool.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Twelve significant digits hide the binary noise of a double but still show small
    // differences: the "pressure" row gives 16.1147760001 and not a round 16.114776.
    if (IsNumber(v))
        return QString::number(v.toDouble(), 'g', 12);
    return u'\'' + v.toString() + u'\'';
}

// One text object of `attributes` showing `content` in a title band.
Document OneText(const QString& content, const QString& attributes, const ReportData& data)
{
    // Both texts go into a single arg() call on purpose. It replaces %1 and %2 in one pass, so a
    // format such as "%2.3f" inside the attributes stays as it is; with chained calls its %2 would
    // be taken for the place of the content. The content is escaped because it becomes XML
    // character data.
    return PrepareReport(Template(QStringLiteral("<title height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" "
                                                 "height=\"5\" %1>%2</text></title>")
                                      .arg(attributes, content.toHtmlEscaped())),
                         data);
}

// A dataset of `rows` rows with fields N (1..rows) and Name.
Dataset Numbers(int rows)
{
    // With rows = 0 the dataset still has its fields, so tests of empty datasets can name B.Name
    // or E.N without running into the check for unknown names.
    Dataset d({QStringLiteral("N"), QStringLiteral("Name")});
    // Counting starts at 1, so N is the row's number as a reader counts it, and "row 5" is the
    // fifth row added.
    for (int i = 1; i <= rows; ++i)
        d.addRow({i, QStringLiteral("row %1").arg(i)});
    return d;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills the table
// for the slot of the same name without the ending, which then runs once per row and reads the
// columns with QFETCH. The column names and types have to agree in the two slots. No state is kept
// in the class: each test builds its own template and data.
class TestReportEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The second column is the result as Show() writes it, so a row checks the type along with the
    // value.
    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::newRow("precedence") << "1 + 2 * 3" << "7";
        QTest::newRow("parentheses") << "(1 + 2) * 3" << "9";
        // The minus applies to the variable, and the division follows: -622 / 2 = -311.
        QTest::newRow("unary minus") << "-VH / 2" << "-311";
        QTest::newRow("pressure") << "VH / 3.280839895 * 0.085" << "16.1147760001";
        QTest::newRow("exponent") << "1.5e2 + 0" << "150";
        QTest::newRow("text variable as it is") << "Name" << "'O'Hare'";
        QTest::newRow("quoted apostrophe") << "'it''s'" << "'it's'";
        // One text operand is enough to make + a join. 'a' + Name gives a text, and the number 1
        // is then added to it as the character 1.
        QTest::newRow("joining texts") << "'a' + Name + 1" << "'aO'Hare1'";
        // This row and the next belong together: beside a text, null counts as empty, while
        // between numbers it makes the whole result null.
        QTest::newRow("null joins as empty") << "'x' + Nothing" << "'x'";
        QTest::newRow("null in arithmetic") << "Nothing + 1" << "<null>";
        // Division by zero is not an error and gives no infinity. The result is null, which a
        // report prints as nothing.
        QTest::newRow("division by zero") << "1 / Zero" << "<null>";
        QTest::newRow("iif true") << "IIF(Yes, 'V', 'R')" << "'V'";
        QTest::newRow("iif false") << "iif(No, 'V', 'R')" << "'R'";
        QTest::newRow("iif null is false") << "IIF(Nothing, 1, 2)" << "2";
        QTest::newRow("iif zero is false") << "IIF(Zero, 1, 2)" << "2";
        QTest::newRow("abs") << "ABS(-2.5)" << "2.5";
        // The half goes away from zero on the negative side as well: -2.45 becomes -2.5 and not
        // -2.4.
        QTest::newRow("round half away") << "ROUND(-2.45, 1)" << "-2.5";
        QTest::newRow("round whole") << "ROUND(2.5)" << "3";
        // Shows the binding order: not before and, and before or. It reads (true and true) or
        // false, which is true.
        QTest::newRow("logic") << "3 > 2 and not (1 = 2) or No" << "true";
        // The doubled apostrophe stands for a single one, so the two texts are equal and <> gives
        // false.
        QTest::newRow("compare texts") << "Name <> 'O''Hare'" << "false";
        // Comparing with null yields null, not true, even when both sides are null. IIF takes such
        // a condition as false, as the row "iif null is false" shows.
        QTest::newRow("compare with null") << "Nothing = Nothing" << "<null>";
        QTest::newRow("dotted field") << "D.RSBN.ID" << "'SPB'";
        QTest::newRow("quoted field") << "D.\"RSBN.ID\"" << "'SPB'";
        // Dataset, field and variable are each written in another case than usual. The field is a
        // text, so 622 is joined to it, without decimals.
        QTest::newRow("names ignore case") << "d.id + vH" << "'UUEE622'";
        // true, null and false are words of the language here and are not looked up as variables.
        // The condition holds, so the null in second place is the result.
        QTest::newRow("keywords") << "IIF(true, null, false)" << "<null>";
    }

    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        // The parsed expression is kept apart from its data: names are resolved by the scope
        // passed to evaluate(). A temporary Scope will do, since it has no state of its own.
        QCOMPARE(Show(Expression::parse(expression).evaluate(Scope())), value);
    }

    void parseErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        // Positions count from 1. The text "1 +" is three characters long, so the missing operand
        // is reported one place past its end, at 4.
        QTest::newRow("missing operand") << "1 +" << "a value is missing at position 4";
        // The position is that of the name's first letter: F is the fifth character of "1 +
        // FOO(1)".
        QTest::newRow("unknown function") << "1 + FOO(1)" << "unknown function 'FOO' at position 5";
        QTest::newRow("open text") << "'abc" << "text without its closing '";
        QTest::newRow("arity") << "IIF(1, 2)" << "IIF takes 3 arguments";
        QTest::newRow("two names") << "a b" << "unexpected 'b' at position 3";
        QTest::newRow("stray character") << "1 @ 2" << "unexpected character '@'";
        QTest::newRow("field name missing") << "D." << "a field name is missing after 'D.'";
        QTest::newRow("unclosed call") << "ABS(1" << "')' expected";
    }

    void parseErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        // The faults must show while parsing; nothing is evaluated here. If parse() returns, QFAIL
        // ends the row as failed.
        try {
            Expression::parse(expression);
            QFAIL("no error");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // The message has to quote the whole expression in brackets as it was written, so that
            // whoever edits a template can find it among many.
            QVERIFY(e.message().contains(u'[' + expression + u']'));
        }
    }

    // How a value turns into text: formats, hidden zeros, separators, literals.
    void texts_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("attributes");
        // A QVariant column keeps the type of each value. That matters below, where the double
        // 0.0, the whole number 0 and the text "0" are treated differently.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");  // "<none>": nothing printed
        // 2.25 is exact in binary, so this is a true half. It goes up to 2.3, where printf's
        // rounding to even would give 2.2.
        QTest::newRow("tenths") << "[V]" << "format=\"#0.0\"" << QVariant(2.25) << "2.3";
        // Three zeros before the point set the least number of whole digits: 5.5 is filled up to
        // 005.5, while 360.0 in the next row already has them.
        QTest::newRow("course") << "[V]" << "format=\"#000.0\"" << QVariant(5.5) << "005.5";
        QTest::newRow("course 360") << "[V]" << "format=\"#000.0\"" << QVariant(360.0) << "360.0";
        // This format contains %2, which is why OneText() must insert its arguments in a single
        // pass.
        QTest::newRow("three decimals") << "[V]" << "format=\"%2.3f\"" << QVariant(113.4) << "113.400";
        QTest::newRow("general with comma") << "[V]" << "format=\"%g\" decimal=\",\"" << QVariant(9600.5) << "9600,5";
        QTest::newRow("default general") << "[V]" << "" << QVariant(108.25) << "108.25";
        QTest::newRow("whole number") << "[V]" << "" << QVariant(qint64(10100)) << "10100";
        QTest::newRow("zero shown") << "[V]" << "format=\"#0.0\"" << QVariant(0.0) << "0.0";
        QTest::newRow("zero hidden") << "[V]" << "format=\"#0.0\" hideZeros=\"true\"" << QVariant(0.0) << "<none>";
        QTest::newRow("whole zero hidden") << "[V]" << "hideZeros=\"true\"" << QVariant(qint64(0)) << "<none>";
        QTest::newRow("null prints nothing") << "[V]" << "format=\"#0.0\"" << QVariant() << "<none>";
        // Just the value vanishes. The spaces on either side of it belong to the literal text and
        // remain, so two stand between a and b.
        QTest::newRow("hidden zero among texts") << "a [V] b" << "hideZeros=\"true\"" << QVariant(0.0) << "a  b";
        // Formats and hideZeros work on numbers. A text that happens to read "0" is printed
        // unchanged.
        QTest::newRow("text untouched by format") << "[V]" << "format=\"#0.0\" hideZeros=\"true\""
                                                   << QVariant(QStringLiteral("0")) << "0";
        QTest::newRow("apostrophe") << "[V]" << "" << QVariant(QStringLiteral("O'Hare")) << "O'Hare";
        // An inserted value is not searched for brackets again, so data containing [Name] cannot
        // turn into an expression.
        QTest::newRow("brackets in a value") << "[V]" << "" << QVariant(QStringLiteral("[Name]")) << "[Name]";
        // A doubled opening bracket prints a single one. The closing bracket after x needs no
        // doubling, because no expression is open there.
        QTest::newRow("literal bracket") << "[[x] [V]" << "" << QVariant(1) << "[x] 1";
        // The end of the expression is not simply the next closing bracket: those inside quoted
        // texts are passed over. V is 1 and so true, which picks ']'.
        QTest::newRow("bracket inside a quoted text") << "[IIF(V, ']', '[')]" << "" << QVariant(1) << "]";
        // A boolean in a report is printed as True with a capital, unlike the lower-case form that
        // Show() uses for the expression tests.
        QTest::newRow("boolean") << "[V]" << "" << QVariant(true) << "True";
        // 1.005 is stored as slightly less than written, so the doubled value lies just under
        // 2.01. Rounding to two decimals brings it back to 2.01.
        QTest::newRow("arithmetic then format") << "[V * 2]" << "format=\"#0.00\"" << QVariant(1.005) << "2.01";
    }

    void texts()
    {
        QFETCH(QString, content);
        QFETCH(QString, attributes);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        ReportData data;
        // V is set in the null row too. That makes the name known, so an empty print is expected
        // there and not the refusal of an unknown variable.
        data.setVariable(QStringLiteral("V"), value);
        const Document doc = OneText(content, attributes, data);
        QCOMPARE(doc.pages.size(), std::size_t(1));
        const QStringList texts = Texts(doc.pages[0]);
        // Several text items would be joined with a bar, so a content wrongly split into pieces
        // cannot pass for one text.
        QCOMPARE(texts.isEmpty() ? QStringLiteral("<none>") : texts.join(u'|'), text);
    }

    // Objects in millimetres from the paper's corner: margins, band position,
    // alignment and wrap flags, frames per side, fills, fonts, diagonal lines.
    void objects()
    {
        const ReportTemplate t = Template(QStringLiteral(
            "<style name=\"default\" font=\"Arial\" size=\"8\"/>"
            "<style name=\"cell\" frame=\"left bottom\" frameWidth=\"0.5\" fill=\"228,228,228\"/>"
            "<title height=\"20\">"
            "<text x=\"5\" y=\"2\" width=\"30\" height=\"4\" style=\"cell\" align=\"right\" valign=\"bottom\" "
            "wrap=\"false\" bold=\"true\" size=\"10\" padding=\"1\">A</text>"
            "<line x1=\"0\" y1=\"10\" x2=\"20\" y2=\"5\" lineWidth=\"0.25\" lineColor=\"#ff0000\"/>"
            "</title>"),
            QStringLiteral("width=\"200\" height=\"100\" left=\"15\" top=\"7\" right=\"5\" bottom=\"7\""));
        // The page attributes name no orientation; paper wider than it is high comes out as
        // landscape.
        QCOMPARE(t.page.orientation, QPageLayout::Landscape);
        QCOMPARE(t.page.paperSize(), QSizeF(200, 100));
        const Document doc = PrepareReport(t, ReportData());
        const auto& items = doc.pages[0].items;
        // The order is the painting order: the fill comes first so that it cannot cover the text,
        // and the frame follows the text. The later indexes rely on it.
        QCOMPARE(items.size(), std::size_t(5));  // fill, text, two frame sides, line
        QCOMPARE(items[0].kind, DocItem::Kind::Fill);
        // The left margin 15 plus x 5 gives 20, and the top margin 7 plus y 2 gives 9. The title
        // starts right at the top margin.
        QCOMPARE(items[0].rect, QRectF(20, 9, 30, 4));
        QCOMPARE(items[0].color, QColor(228, 228, 228));
        QCOMPARE(items[1].kind, DocItem::Kind::Text);
        // The padding of 1 mm is taken from the left and right sides only: x 20 + 1 = 21 and width
        // 30 - 2 = 28, while top and height stay.
        QCOMPARE(items[1].rect, QRectF(21, 9, 28, 4));  // inside the padding
        // wrap="false" appears as TextSingleLine in the flags, next to the two alignments.
        QCOMPARE(items[1].flags, int(Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine));
        QVERIFY(items[1].font.bold());
        // Font sizes are given in points and turned into layout units: 10 pt * 25.4 / 72 is about
        // 3.53 mm, times the units per millimetre, rounded to a whole pixel size.
        QCOMPARE(items[1].font.pixelSize(), qRound(10 * 25.4 / 72 * kUnitsPerMm));
        QCOMPARE(items[2].line, QLineF(20, 9, 20, 13));   // left
        QCOMPARE(items[3].line, QLineF(20, 13, 50, 13));  // bottom
        QCOMPARE(items[3].width, 0.5);
        // Margins are added to both ends: (0, 10) becomes (15, 17) and (20, 5) becomes (35, 12).
        // The direction is kept, so the line still rises to the right.
        QCOMPARE(items[4].line, QLineF(15, 17, 35, 12));  // diagonal
        QCOMPARE(items[4].color, QColor(255, 0, 0));
        QCOMPARE(items[4].width, 0.25);
    }

    // Title on the first page only, page header and column header on every
    // page, a repeating data header, rows never split, the page footer at the
    // foot with the page count, the summary after the last row.
    void bandsOverPages()
    {
        // Body: 100 - 2 * 10 margins - 10 page footer = 70 mm a page.
        const ReportTemplate t = Template(
            QStringLiteral(
                "<pageHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">PH [Page]</text></pageHeader>"
                "<title height=\"10\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">TITLE</text></title>"
                "<columnHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">CH</text></columnHeader>"
                "<header height=\"5\" repeat=\"true\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">HEAD</text></header>"
                "<data dataset=\"D\" height=\"10\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[D.Name] [Line]</text></data>"
                "<summary height=\"15\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">END [D.N]</text></summary>"
                "<pageFooter height=\"10\"><text x=\"0\" y=\"5\" width=\"50\" height=\"5\">[Page] of [TotalPages]</text></pageFooter>"),
            QStringLiteral("width=\"100\" height=\"100\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\""));
        // The template itself records that [TotalPages] occurs in it; that number cannot be known
        // until the last page has been laid out.
        QVERIFY(t.usesTotalPages);
        ReportData data;
        data.setDataset(QStringLiteral("D"), Numbers(12));
        const Document doc = PrepareReport(t, data);
        // Page 1: PH, TITLE, CH, HEAD = 25 mm, then 4 rows (40) = 65; page 2:
        // PH, CH, HEAD = 15, then 5 rows = 65; page 3: 3 rows, summary.
        QCOMPARE(doc.pages.size(), std::size_t(3));
        // A fifth row would need 75 of the 70 mm, so page 1 stops after four. [Line] equals the
        // row's number.
        QCOMPARE(Texts(doc.pages[0]), (QStringList{"PH 1", "TITLE", "CH", "HEAD", "row 1 1", "row 2 2", "row 3 3",
                                                  "row 4 4", "1 of 3"}));
        // [Line] goes on counting over the page break: the first row here is 5 and not 1. The
        // title is absent, while the repeated header comes again below the column header.
        QCOMPARE(Texts(doc.pages[1]), (QStringList{"PH 2", "CH", "HEAD", "row 5 5", "row 6 6", "row 7 7", "row 8 8",
                                                  "row 9 9", "2 of 3"}));
        // Page 3 takes 15 mm of headers, 30 of rows and 15 of summary, 60 in all, so the summary
        // needs no page of its own.
        QCOMPARE(Texts(doc.pages[2]), (QStringList{"PH 3", "CH", "HEAD", "row 10 10", "row 11 11", "row 12 12",
                                                  "END 12", "3 of 3"}));
        // Rows follow each other; the footer stands at the foot of the page.
        QCOMPARE(TextAtOrEmpty(doc.pages[1], 11, 26), QStringLiteral("row 5 5"));
        QCOMPARE(TextAtOrEmpty(doc.pages[1], 11, 36), QStringLiteral("row 6 6"));
        // The footer band begins at 100 - 10 - 10 = 80 and its text 5 mm lower, at 85, although
        // the rows end at 75.
        QCOMPARE(TextAtOrEmpty(doc.pages[0], 11, 86), QStringLiteral("1 of 3"));
    }

    // A header that is not repeated prints once; a header left alone at the
    // foot of a page goes to the next page with the first row.
    void headerKeepsItsFirstRow()
    {
        // The body is 80 mm high. The empty band and the header take 68 + 5 = 73, so the header
        // alone would fit, but with the first row of 10 mm it would be 83.
        const ReportTemplate t = Template(
            QStringLiteral("<band height=\"68\"/>"
                           "<header height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">HEAD</text></header>"
                           "<data dataset=\"D\" height=\"10\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[D.N]</text></data>"),
            QStringLiteral("width=\"100\" height=\"100\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\""));
        ReportData data;
        data.setDataset(QStringLiteral("D"), Numbers(7));
        const Document doc = PrepareReport(t, data);
        QCOMPARE(doc.pages.size(), std::size_t(2));
        QCOMPARE(Texts(doc.pages[0]), QStringList());
        // 5 + 7 * 10 = 75 mm fit on the second page. The header stands there once, although it
        // lacks repeat="true", because it was moved and not printed twice.
        QCOMPARE(Texts(doc.pages[1]), (QStringList{"HEAD", "1", "2", "3", "4", "5", "6", "7"}));
    }

    // Blocks side by side grow with their own rows; the band grows with the
    // taller one; the block's frame encloses its rows; an empty dataset
    // leaves the header alone.
    void blocksGrowWithTheirRows()
    {
        // The left block names no height and takes that of its content. The right one gives 12 mm,
        // which serves as a minimum, since its header needs just 5.
        const ReportTemplate t = Template(QStringLiteral(
            "<summary height=\"3\">"
            "<block x=\"0\" y=\"3\" width=\"40\" frame=\"all\">"
            "<band height=\"10\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">LEFT</text></band>"
            "<header height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">RUNWAYS</text></header>"
            "<data dataset=\"A\" height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">[A.Name]</text></data>"
            "</block>"
            "<block x=\"50\" y=\"3\" width=\"40\" height=\"12\" frame=\"all\">"
            "<header height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">NONE</text></header>"
            "<data dataset=\"B\" height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">[B.Name]</text></data>"
            "</block>"
            "</summary>"
            "<band height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">AFTER</text></band>"));
        ReportData data;
        data.setDataset(QStringLiteral("A"), Numbers(3));
        data.setDataset(QStringLiteral("B"), Numbers(0));
        const Document doc = PrepareReport(t, data);
        const DocPage& page = doc.pages[0];
        QCOMPARE(Texts(page), (QStringList{"LEFT", "RUNWAYS", "row 1", "row 2", "row 3", "NONE", "AFTER"}));
        // Left block: 10 + 5 + 3 * 5 = 30 mm from y 13; the right one keeps its least height.
        QCOMPARE(TextAtOrEmpty(page, 11, 39), QStringLiteral("row 3"));
        bool leftBottom = false, rightBottom = false;
        for (const DocItem& item : page.items) {
            // The lower edge of the left frame lies at 13 + 30 = 43 and runs over the block's full
            // width, from x 10 to 50.
            if (item.kind == DocItem::Kind::Line && item.line == QLineF(10, 43, 50, 43))
                leftBottom = true;
            // The right block starts at x 10 + 50 = 60, and its least height puts the lower edge
            // at 13 + 12 = 25. Its frame is not stretched to match the taller neighbour.
            if (item.kind == DocItem::Kind::Line && item.line == QLineF(60, 25, 100, 25))
                rightBottom = true;
        }
        QVERIFY(leftBottom);
        QVERIFY(rightBottom);
        // The summary band is 3 + 30 mm high: the next band starts below the taller block.
        QCOMPARE(TextAtOrEmpty(page, 11, 44), QStringLiteral("AFTER"));
    }

    // A report wider than its page is reduced evenly until it fits between
    // the margins, never cut: positions, fonts and lines alike, and more rows
    // go on a page. One that fits is left at its size.
    void reducedToFitThePage()
    {
        // 160 mm of width on a page of 80 mm between its margins: half the size.
        const QString bands = QStringLiteral(
            "<header height=\"10\" repeat=\"true\"><text x=\"0\" y=\"0\" width=\"160\" height=\"10\" size=\"10\">HEAD</text></header>"
            "<data dataset=\"D\" height=\"10\"><text x=\"0\" y=\"0\" width=\"40\" height=\"10\">[D.N]</text>"
            "<line x1=\"40\" y1=\"0\" x2=\"150\" y2=\"10\" lineWidth=\"1\"/>"
            "<text x=\"140\" y=\"0\" width=\"20\" height=\"10\">R[D.N]</text></data>");
        const QString page = QStringLiteral("width=\"100\" height=\"100\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\"");
        ReportData data;
        data.setDataset(QStringLiteral("D"), Numbers(12));
        const Document doc = PrepareReport(Template(bands, page), data);
        // The rightmost object ends at 140 + 20 = 160 mm, and 100 - 2 * 10 = 80 mm are free, hence
        // 80 / 160 = 0.5.
        QCOMPARE(doc.scale, 0.5);
        // 80 mm of body at half the size: the header and 15 rows a page.
        QCOMPARE(doc.pages.size(), std::size_t(1));
        // One text for the header and two for each of the twelve rows: none is dropped when the
        // report is reduced.
        QCOMPARE(Texts(doc.pages[0]).size(), 1 + 2 * 12);
        for (const DocItem& item : doc.pages[0].items) {
            // A line may run in either direction, so the larger of its two ends counts. Other
            // items have their right edge in the rectangle.
            const double right = item.kind == DocItem::Kind::Line ? std::max(item.line.x1(), item.line.x2()) : item.rect.right();
            // The right margin begins at 100 - 10 = 90 mm. The small allowance is for rounding in
            // the scaled sums.
            QVERIFY2(right <= 90 + 1e-9, qPrintable(QString::number(right)));
        }
        // Margins are not scaled, offsets from them are: x is 10 + 140 / 2 = 80, and the second
        // row starts at y 10 + (10 + 10) / 2 = 20.
        QCOMPARE(TextAtOrEmpty(doc.pages[0], 81, 22), QStringLiteral("R2"));
        const std::optional<DocItem> head = test::TextAt(doc.pages[0], 11, 12);
        QVERIFY(head);
        // The header is 160 / 2 = 80 mm wide, less 0.25 mm of padding on each side, which leaves
        // 79.5.
        QCOMPARE(head->rect, QRectF(10.25, 10, 79.5, 5));  // padding 0.5 mm, halved too
        QCOMPARE(head->font.pixelSize(), qRound(10 * 25.4 / 72 * kUnitsPerMm / 2));
        const auto line = std::find_if(doc.pages[0].items.begin(), doc.pages[0].items.end(),
                                       [](const DocItem& i) { return i.kind == DocItem::Kind::Line; });
        QVERIFY(line != doc.pages[0].items.end());
        // The first line belongs to row 1, which starts at 10 + 10 / 2 = 15. Its ends are 10 + 40
        // / 2 = 30 and 10 + 150 / 2 = 85, and its width is halved as well.
        QCOMPARE(line->line, QLineF(30, 15, 85, 20));
        QCOMPARE(line->width, 0.5);

        // Reaching exactly to the right margin fits.
        const Document fits = PrepareReport(
            Template(bands, QStringLiteral("width=\"180\" height=\"100\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\"")), data);
        // 180 - 2 * 10 = 160 mm is just what the bands need. An equal width must not cause a
        // reduction, so the comparison has to allow for equality.
        QCOMPARE(fits.scale, 1.0);
        // At full size R2 starts at x 10 + 140 = 150 and y 10 + 10 + 10 = 30.
        QCOMPARE(TextAtOrEmpty(fits.pages[0], 151, 32), QStringLiteral("R2"));
    }

    // Fields outside their data band: the first row before it, the last after.
    void fieldsOutsideTheirBand()
    {
        const ReportTemplate t = Template(QStringLiteral(
            "<title height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">[D.N]</text></title>"
            "<data dataset=\"D\" height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">r[D.N]</text></data>"
            "<summary height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">[D.N] [E.N]</text></summary>"
            "<data dataset=\"E\" height=\"5\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">never</text></data>"));
        ReportData data;
        data.setDataset(QStringLiteral("D"), Numbers(3));
        data.setDataset(QStringLiteral("E"), Numbers(0));
        // The title sees row 1 and the summary row 3. E has no rows, so [E.N] is null and prints
        // as empty, which leaves the space after the 3. For the same reason the band with "never"
        // prints nothing.
        QCOMPARE(Texts(PrepareReport(t, data).pages[0]), (QStringList{"1", "r1", "r2", "r3", "3 "}));
    }

    // Repeated objects: the index stands in attributes and texts, and the
    // copies move by dx.
    void repeat()
    {
        // The index is put in before the expression is read, so [X{n}] becomes the variables X1,
        // X2 and X3. Counting starts at 1 unless from says otherwise, as it does for k. An inner
        // repeat sees the outer index too, and its shift adds to the outer one.
        const ReportTemplate t = Template(QStringLiteral(
            "<title height=\"10\"><repeat count=\"3\" var=\"n\" dx=\"20\">"
            "<text x=\"5\" y=\"0\" width=\"20\" height=\"5\">[X{n}]</text>"
            "<repeat count=\"2\" var=\"k\" from=\"0\" dy=\"5\"><text x=\"5\" y=\"5\" width=\"9\" height=\"5\">{n}.{k}</text></repeat>"
            "</repeat></title>"));
        ReportData data;
        for (int i = 1; i <= 3; ++i)
            data.setVariable(QStringLiteral("X%1").arg(i), i * 10);
        const Document doc = PrepareReport(t, data);
        // Each outer copy is finished, inner copies included, before the next begins.
        QCOMPARE(Texts(doc.pages[0]), (QStringList{"10", "1.0", "1.1", "20", "2.0", "2.1", "30", "3.0", "3.1"}));
        // The third copy stands at 10 + 5 + 2 * 20 = 55 mm from the left, so 56 is inside it.
        QCOMPARE(TextAtOrEmpty(doc.pages[0], 56, 11), QStringLiteral("30"));
        // The second inner copy (k = 1) has y 10 + 5 + 1 * 5 = 20, in the same outer copy as
        // above.
        QCOMPARE(TextAtOrEmpty(doc.pages[0], 56, 21), QStringLiteral("3.1"));
    }

    void templateErrors_data()
    {
        // These rows hold the whole document and not just its bands, because the faults may lie in
        // the root element, the page or the XML itself.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("not xml") << QByteArray("just text") << "not a template";
        // The line breaks matter: the closing tag that does not match stands on the third line,
        // and the message must name it.
        QTest::newRow("broken xml") << QByteArray("<report version=\"1\">\n<title>\n</report>")
                                    << "line 3: not well-formed XML";
        // The root element here is never closed, so the XML is broken as well. The more helpful
        // message about the older format must win over the one about well-formedness.
        QTest::newRow("old engine") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"6.9\"><TfrxReportPage/>")
                                    << "report engine of earlier versions";
        QTest::newRow("other root") << QByteArray("<layout/>") << "the root element is <layout>, not <report>";
        // A version that is given must be a known one. Rows below leave the attribute out and
        // still get as far as their own error.
        QTest::newRow("version") << QByteArray("<report version=\"2\"/>") << "template version 2 is not known";
        QTest::newRow("unknown band") << QByteArray("<report>\n<body/></report>") << "line 2: <body> is not a band";
        QTest::newRow("unknown object") << QByteArray("<report><title><image/></title></report>")
                                        << "<image> is not a report object";
        QTest::newRow("unknown attribute") << QByteArray("<report><title><text x=\"0\" y=\"0\" width=\"1\" height=\"1\" colour=\"red\"/></title></report>")
                                           << "<text> has no attribute 'colour'";
        QTest::newRow("missing attribute") << QByteArray("<report><title><text x=\"0\" y=\"0\" width=\"1\"/></title></report>")
                                           << "<text> needs the attribute height";
        QTest::newRow("bad number") << QByteArray("<report><title height=\"ten\"/></report>")
                                    << "height=\"ten\" is not a number";
        QTest::newRow("bad colour") << QByteArray("<report><title><rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"1,2\"/></title></report>")
                                    << "fill=\"1,2\" is not a colour";
        QTest::newRow("unknown style") << QByteArray("<report><title><rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" style=\"x\"/></title></report>")
                                       << "style 'x' is not defined";
        QTest::newRow("data without dataset") << QByteArray("<report><data height=\"5\"/></report>")
                                              << "<data> needs a dataset";
        QTest::newRow("two titles") << QByteArray("<report><title/><title/></report>") << "a second <title>";
        QTest::newRow("page size") << QByteArray("<report><page size=\"A9\"/></report>") << "size=\"A9\" is not known";
        // 150 + 100 mm of margins are more than the 210 mm width of A4.
        QTest::newRow("margins") << QByteArray("<report><page size=\"A4\" left=\"150\" right=\"100\"/></report>")
                                 << "the margins leave no room";
        // Expressions are parsed together with the template, so a mistake in one shows before
        // there are any data. The line of the element is put in front of the expression's own
        // message.
        QTest::newRow("bad expression") << QByteArray("<report><title><text x=\"0\" y=\"0\" width=\"1\" height=\"1\">[1 +]</text></title></report>")
                                        << "line 1: expression [1 +]: a value is missing";
        QTest::newRow("unclosed bracket") << QByteArray("<report><title><text x=\"0\" y=\"0\" width=\"1\" height=\"1\">[A</text></title></report>")
                                          << "'[' without its ']'";
        QTest::newRow("title in a block") << QByteArray("<report><title><block x=\"0\" y=\"0\" width=\"1\"><title/></block></title></report>")
                                          << "<title> cannot stand in a block";
    }

    void templateErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        try {
            // No ReportData is involved: everything in this table has to be found from the
            // template alone. Names that depend on the data are the matter of unknownNames().
            ParseTemplate(xml);
            QFAIL("no error");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Names are checked against the data before anything is laid out.
    void unknownNames_data()
    {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("message");
        const QString text = QStringLiteral("<title height=\"5\">\n<text x=\"0\" y=\"0\" width=\"9\" height=\"5\">%1</text></title>");
        QTest::newRow("variable") << text.arg("[Nme]") << "line 2: unknown variable 'Nme'";
        QTest::newRow("dataset") << text.arg("[FRDB9.ID]") << "line 2: unknown dataset 'FRDB9'";
        // The first dot ends the dataset's name, so the message must give the remaining Punkts.ID
        // as one field.
        QTest::newRow("field") << text.arg("[D.Punkts.ID]") << "line 2: dataset 'D' has no field 'Punkts.ID'";
        QTest::newRow("data band") << QStringLiteral("<data dataset=\"X\" height=\"5\"/>") << "unknown dataset 'X'";
        // The check has to go down into blocks and the bands within them, not just through the top
        // level.
        QTest::newRow("inside a block") << QStringLiteral("<summary><block x=\"0\" y=\"0\" width=\"9\"><band>"
                                                          "<text x=\"0\" y=\"0\" width=\"9\" height=\"5\">[Q]</text>"
                                                          "</band></block></summary>")
                                        << "unknown variable 'Q'";
    }

    void unknownNames()
    {
        QFETCH(QString, bands);
        QFETCH(QString, message);
        ReportData data;
        // D and Name exist, so rows that use D fail on the field alone, and Nme differs from a
        // known variable by one letter.
        data.setDataset(QStringLiteral("D"), Numbers(1));
        data.setVariable(QStringLiteral("Name"), QStringLiteral("x"));
        try {
            PrepareReport(Template(bands), data);
            QFAIL("no error");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void fileErrors()
    {
        // The folder is new and empty, so the file is certain to be missing at first. It is
        // removed again when dir goes out of scope.
        QTemporaryDir dir;
        try {
            LoadTemplate(dir.filePath(QStringLiteral("pp.fr3")));
            QFAIL("no error");
        } catch (const ReportError& e) {
            // Requires the file's name right before the reason, at the end of the message, without
            // fixing the path of the temporary folder.
            QVERIFY2(e.message().endsWith(QStringLiteral("pp.fr3 does not exist")), qPrintable(e.message()));
        }
        // A folder where the file should be cannot be read.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pp.fr3")));
        try {
            LoadTemplate(dir.filePath(QStringLiteral("pp.fr3")));
            QFAIL("no error");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("cannot be read")), qPrintable(e.message()));
        }
    }

    // The MO report sketched in docs/report-templates.md: landscape letter,
    // ten runway column groups from one repeated group, the column header on
    // every page with the runways of the rows printed.
    void moReportSketch()
    {
        // ARVEL_SOURCE_DIR is a string literal set by the build; it is joined to the path at
        // compile time. The sketch is read from the document itself, so that the example in it
        // keeps working.
        QFile doc(QStringLiteral(ARVEL_SOURCE_DIR "/docs/report-templates.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        // The heading is found by its exact wording. Whoever renames it in the document must
        // change it here too.
        const int sketch = text.indexOf(QStringLiteral("## Sketch: the MO report"));
        QVERIFY(sketch > 0);
        // The search starts at the heading, so earlier examples are passed over. The 7 is the
        // length of the opening marker with its line break: three backquotes, xml and the newline.
        const int from = text.indexOf(QStringLiteral("```xml\n"), sketch) + 7;
        const QString xml = text.mid(from, text.indexOf(QStringLiteral("```"), from) - from);
        const ReportTemplate t = ParseTemplate(xml.toUtf8());
        QCOMPARE(t.page.paperSize(), QSizeF(279.4, 215.9));

        QStringList fields{QStringLiteral("ID"), QStringLiteral("Lat"), QStringLiteral("Lon")};
        // The fields go group by group, VPP1 to VPP10, then X1 to X10 and so on: 3 + 4 * 10 = 43.
        // The loops that fill a row below must follow the same order, as values are matched to
        // fields by position.
        for (const char* group : {"VPP", "X", "Y", "MC"}) {
            for (int n = 1; n <= 10; ++n)
                fields << QStringLiteral("%1%2").arg(QLatin1String(group)).arg(n);
        }
        Dataset rows(fields);
        for (int i = 0; i < 25; ++i) {
            QVariantList row{QStringLiteral("MO%1").arg(i + 1), QStringLiteral("N55*58.40"), QStringLiteral("E037*24.90")};
            // Three of the ten runways have values and the others are null, to show that unused
            // column groups stay empty. The second one carries a mark after its name.
            for (int n = 1; n <= 10; ++n)
                row << (n <= 3 ? QVariant(QStringLiteral("R%1").arg(n) + (n == 2 ? QStringLiteral(" *") : QString())) : QVariant());
            // X1 is 0 in every row, for the check of hidden zeros at the end; the other two are
            // never 0.
            for (int n = 1; n <= 10; ++n)
                row << (n <= 3 ? QVariant(n == 1 ? 0.0 : i / 10.0 + n) : QVariant());
            for (int n = 1; n <= 10; ++n)
                row << (n <= 3 ? QVariant(-i / 10.0) : QVariant());
            for (int n = 1; n <= 10; ++n)
                row << (n <= 3 ? QVariant(n * 90.0) : QVariant());
            rows.addRow(row);
        }
        ReportData data;
        // The dataset is moved in, so rows must not be used after this line.
        data.setDataset(QStringLiteral("FRDBGO"), std::move(rows));
        data.setVariable(QStringLiteral("Airport"), QStringLiteral("UUEE  Sheremetyevo"));
        data.setVariable(QStringLiteral("Header01"), QStringLiteral("Calculation for points of MO"));
        data.setVariable(QStringLiteral("ForAirport"), QStringLiteral("For airport"));
        data.setVariable(QStringLiteral("Point"), QStringLiteral("Point"));
        const Document d = PrepareReport(t, data);
        // 201.9 mm a page: title 14 + header 12 + 14 rows of 12, then header + 14 rows.
        QCOMPARE(d.pages.size(), std::size_t(2));
        for (const DocPage& page : d.pages) {
            const QStringList texts = Texts(page);
            QVERIFY(texts.contains(QStringLiteral("R2 *")));
            // The fixed headings are printed for all ten groups, with or without a runway; the
            // runway names appear just where there is one.
            QCOMPARE(texts.count(QStringLiteral("X")), 10);
            QVERIFY(!texts.contains(QStringLiteral("R4")));
        }
        // Group 3 starts at 10 + 24.4 + 2 * 24 mm: its runway, its course, Y of the second row.
        const double group3 = 10 + 24.4 + 48;
        // The column header begins at 7 + 14 = 21 mm, below the top margin and the title. The
        // runway stands in its upper part and the course 4 mm lower.
        QCOMPARE(TextAtOrEmpty(d.pages[0], group3 + 1, 7 + 14 + 2), QStringLiteral("R3"));
        QCOMPARE(TextAtOrEmpty(d.pages[0], group3 + 1, 7 + 14 + 6), QStringLiteral("270.0"));
        // The second row starts at 7 + 14 + 12 + 12 = 45 mm. It was made with i = 1, so its Y is
        // -1 / 10 = -0.1.
        QCOMPARE(TextAtOrEmpty(d.pages[0], group3 + 13, 7 + 14 + 12 + 12 + 6), QStringLiteral("-0.1"));
        // X1 of every row is 0: hidden.
        QCOMPARE(TextAtOrEmpty(d.pages[0], 10 + 24.4 + 1, 7 + 14 + 12 + 6), QString());
    }

    // A picture fills its place on every device, whatever the device's
    // resolution (paper at 1200 dpi as a screen at 96).
    void pictureFillsItsPlaceAtAnyResolution_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("screen") << 96;
        QTest::newRow("paper") << 1200;
    }
    void pictureFillsItsPlaceAtAnyResolution()
    {
        QFETCH(int, dpi);
        DocItem item;
        item.kind = DocItem::Kind::Picture;
        item.rect = QRectF(5, 5, 10, 10);  // mm
        // The picture's own size differs from the 10 mm of its place, so it has to be scaled when
        // painted.
        item.pictureSize = QSizeF(40, 40);
        // The left half of the picture red, the right half left white.
        item.painting = [](QPainter& p, QSizeF size) { p.fillRect(QRectF(0, 0, size.width() / 2, size.height()), Qt::red); };
        DocPage page;
        page.items.push_back(item);
        // About 3.78 pixels per millimetre at 96 dpi and 47.24 at 1200. The image of 20 mm is then
        // 76 or 945 pixels wide.
        const double pixelsPerMm = dpi / 25.4;
        QImage image(qRound(20 * pixelsPerMm), qRound(20 * pixelsPerMm), QImage::Format_RGB32);
        // The image is given the resolution of the device it stands for, in dots per metre.
        // Painting that scaled by the device's resolution a second time would miss its place at
        // 1200 dpi.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintPage(painter, page, pixelsPerMm);
        // Painting is brought to an end before the pixels are read.
        painter.end();
        const auto at = [&](double xMm, double yMm) { return image.pixelColor(qRound(xMm * pixelsPerMm), qRound(yMm * pixelsPerMm)); };
        // The place covers 5 to 15 mm both ways, and its red half ends at x 10. The three points
        // lie in the red half, in the white half, and below the picture, where nothing may be
        // painted.
        QCOMPARE(at(7, 10), QColor(Qt::red));
        QCOMPARE(at(13, 10), QColor(Qt::white));
        QCOMPARE(at(7, 17), QColor(Qt::white));
    }

    // The PDF holds the pages as laid out, on the template's paper.
    void pdf()
    {
        if (!test::HavePoppler())
            QSKIP("pdftotext / pdfinfo (poppler-utils) not installed");
        const ReportTemplate t = Template(
            QStringLiteral("<data dataset=\"D\" height=\"50\"><text x=\"0\" y=\"0\" width=\"90\" height=\"8\" size=\"12\">"
                           "[D.Name] O'Hare</text></data>"),
            QStringLiteral("size=\"Letter\" orientation=\"landscape\" left=\"10\" right=\"5\" top=\"7\" bottom=\"7\""));
        ReportData data;
        data.setDataset(QStringLiteral("D"), Numbers(7));
        const Document doc = PrepareReport(t, data);
        // Four rows take 200 mm and a fifth would need 250, so the seven rows split into 4 and 3.
        QCOMPARE(doc.pages.size(), std::size_t(2));  // 201.9 mm a page: four rows of 50
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        WritePdf(doc, pdf);
        QCOMPARE(test::PdfPages(pdf), 2);
        // Letter is 11 by 8.5 inches, at 72 points to the inch 792 by 612, with the long side
        // first as the template is landscape.
        QCOMPARE(test::PdfPageSize(pdf), QStringLiteral("792 x 612 pts (letter)"));
        const QString text = test::PdfText(pdf);
        for (int i = 1; i <= 7; ++i)
            QVERIFY(text.contains(QStringLiteral("row %1 O'Hare").arg(i)));

        try {
            // The folder "missing" does not exist. WritePdf does not create it but reports that
            // the file cannot be written.
            WritePdf(doc, dir.filePath(QStringLiteral("missing/out.pdf")));
            QFAIL("no error");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("cannot be written")), qPrintable(e.message()));
        }
    }

    // Written page by page as laid out: the same pages as the whole document,
    // each handed on before the next is begun (no page is kept), with the
    // page count shown right even though it is known only at the end.
    void streamedPdfHasTheDocumentsPages()
    {
        if (!test::HavePoppler())
            QSKIP("pdftotext / pdfinfo (poppler-utils) not installed");
        const ReportTemplate t = Template(
            QStringLiteral("<pageHeader height=\"8\"><text x=\"0\" y=\"0\" width=\"90\" height=\"8\">"
                           "page [Page] of [TotalPages]</text></pageHeader>"
                           "<data dataset=\"D\" height=\"50\"><text x=\"0\" y=\"0\" width=\"90\" height=\"8\">"
                           "[D.Name]</text></data>"));
        ReportData data;
        data.setDataset(QStringLiteral("D"), Numbers(13));
        const Document whole = PrepareReport(t, data);
        // More than two pages are needed, so that there is at least one that is neither the first
        // nor the last.
        QVERIFY(whole.pages.size() > 2);
        std::vector<QStringList> streamed;
        // Each page is moved into the callback, which keeps just its texts for the comparison. The
        // returned document holds no pages.
        const Document header = LayOutReport(t, data, [&](DocPage&& page) { streamed.push_back(Texts(page)); });
        QVERIFY(header.pages.empty());
        QCOMPARE(streamed.size(), whole.pages.size());
        for (std::size_t i = 0; i < streamed.size(); ++i)
            QCOMPARE(streamed[i], Texts(whole.pages[i]));
        // The page header is the first text of a page, and arg() fills both places of %1: the last
        // page's number and the count must be the same.
        QCOMPARE(streamed.back().first(), QStringLiteral("page %1 of %1").arg(whole.pages.size()));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        // This form of WritePdf lays out and writes in one go, and returns the number of pages.
        QCOMPARE(WritePdf(t, data, pdf), int(whole.pages.size()));
        QCOMPARE(test::PdfPages(pdf), int(whole.pages.size()));
        QVERIFY(test::PdfText(pdf).contains(QStringLiteral("row 13")));
        // An unknown name is refused before the file is begun.
        ReportData without;
        // The data have no dataset D. The path is that of the PDF written above, so that the next
        // line can tell whether the file was touched.
        QVERIFY_THROWS_EXCEPTION(ReportError, WritePdf(t, without, pdf));
        QCOMPARE(test::PdfPages(pdf), int(whole.pages.size()));
    }
};

// Fonts and painting need a GUI application object, which QTEST_MAIN creates before the tests run.
// The .moc file is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
