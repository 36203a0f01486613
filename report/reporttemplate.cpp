/*
 * Turns the XML of a report template into a ReportTemplate, and rejects faulty input by throwing a
 * ReportError that carries the template line where one is known. LoadTemplate reads the bytes and
 * hands them to ParseTemplate, which first copies the XML into a plain Element tree. ExpandRepeats
 * then rewrites that tree in place, replacing each <repeat> by shifted copies of its content, and
 * this has to happen before Builder walks the tree, because Builder knows no such element. Builder
 * collects the styles first, then reads the page and the bands; readBand and readObject call each
 * other for blocks, and the text of an object is cut into literals and expressions. The styles and
 * the total-pages flag are the state shared during one build.
 */
#include "report/reporttemplate.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>

namespace arvel::report {

// Names compare without regard to case, so "page" and "PAGE" both count. parseContent looks for
// TotalPages under the same rule, and the two have to stay in step.
bool IsSystemVariable(const QString& name)
{
    return name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0;
}

// The stored size is the upright sheet and the orientation turns it: A4 gives 210 x 297 mm in
// portrait and 297 x 210 mm in landscape. readPage relies on this when it stores a custom size and
// when it checks the margins.
QSizeF PageSetup::paperSize() const
{
    const QSizeF s = size.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout PageSetup::layout() const
{
    // Zero margins are passed, so the layout covers the whole sheet; the margins of the template
    // stay apart in the margins field.
    return QPageLayout(size, orientation, QMarginsF(), QPageLayout::Millimeter);
}

namespace {

// The file as a plain tree first: repeats are expanded on it before the
// template is built, so that the builder never sees them.
struct Element
{
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    QString text;
    std::vector<Element> children;
    // Copies made by a repeat keep this number, so an error in any copy points to the one place in
    // the template where the element is written.
    int line = 0;

    // Returns null when the attribute is absent, which callers use to tell "not given" from "given
    // but empty". The pointer leads into the attributes vector and must not be kept across a
    // setAttribute, which may move the entries.
    const QString* attribute(const QString& key) const
    {
        for (const auto& [k, v] : attributes) {
            if (k == key)
                return &v;
        }
        return nullptr;
    }
    void setAttribute(const QString& key, const QString& value)
    {
        for (auto& [k, v] : attributes) {
            if (k == key) {
                v = value;
                return;
            }
        }
        attributes.emplace_back(key, value);
    }
};

[[noreturn]] void Fail(int line, const QString& text)
{
    // The line number is filled in first and the text last, so a percent sign followed by a digit
    // in quoted template text is not taken for a place marker.
    throw ReportError(line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(text) : text);
}

// The reader must stand on a start tag when this is called, and stands on the matching end tag
// when it returns normally. Malformed XML is not reported here: the loop stops and a partial tree
// comes back, so the caller has to ask the reader for an error before using it.
Element ReadElement(QXmlStreamReader& r)
{
    Element e;
    e.name = r.name().toString();
    e.line = int(r.lineNumber());
    for (const QXmlStreamAttribute& a : r.attributes())
        e.attributes.emplace_back(a.name().toString(), a.value().toString());
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // The nested call consumes the child's own end tag, so the next end tag seen in this
            // loop is the one that closes this element.
            e.children.push_back(ReadElement(r));
            break;
        case QXmlStreamReader::Characters:
            // Text is appended because it can arrive in several pieces, for example before and
            // after a child element. Spaces and line breaks are kept as they are.
            e.text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            return e;
        default:
            break;
        }
    }
    return e;
}

// ---- repeat ---------------------------------------------------------------------

void Substitute(Element& e, const QString& placeholder, const QString& value)
{
    for (auto& [k, v] : e.attributes)
        v.replace(placeholder, value);
    e.text.replace(placeholder, value);
    for (Element& c : e.children)
        Substitute(c, placeholder, value);
}

double NumberAttribute(const Element& e, const QString& key, double fallback);

// Moves one element by rewriting its coordinates as text, since the tree is still untyped at this
// stage. Children are not visited, so the content of a block keeps its own coordinates.
void Offset(Element& e, double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    // An inner repeat has no position of its own, so the shift is stored and added up in two
    // internal attributes. With an outer dx of 40 and an inner dx of 5, outer copy 1 stores
    // _ox=40, inner copy 2 then moves by 40 + 10, and x="2" ends as 52.
    if (e.name == QLatin1String("repeat")) {
        // Passed on to the children of the inner repeat when it is expanded.
        e.setAttribute(QStringLiteral("_ox"), QString::number(NumberAttribute(e, QStringLiteral("_ox"), 0) + dx));
        e.setAttribute(QStringLiteral("_oy"), QString::number(NumberAttribute(e, QStringLiteral("_oy"), 0) + dy));
        return;
    }
    for (const char* key : {"x", "x1", "x2"}) {
        // Only coordinates that are present change. Adding an absent one would hide a missing
        // required attribute from readObject.
        if (e.attribute(QLatin1String(key)))
            e.setAttribute(QLatin1String(key), QString::number(NumberAttribute(e, QLatin1String(key), 0) + dx));
    }
    for (const char* key : {"y", "y1", "y2"}) {
        if (e.attribute(QLatin1String(key)))
            e.setAttribute(QLatin1String(key), QString::number(NumberAttribute(e, QLatin1String(key), 0) + dy));
    }
}

// Resolves the repeats among the direct children until none is left, then descends. The element
// passed in is not expanded itself. Because it copies whole subtrees before going down, repeats
// inside a copied block are expanded once per copy, after the outer counter has been filled in.
void ExpandRepeats(Element& e)
{
    // The two names with an underscore are written by Offset on inner repeats and must stay in
    // this set, or every shifted nested repeat would be refused.
    static const QSet<QString> known = {QStringLiteral("count"), QStringLiteral("from"), QStringLiteral("var"),
                                        QStringLiteral("dx"),    QStringLiteral("dy"),   QStringLiteral("_ox"),
                                        QStringLiteral("_oy")};
    bool again = true;
    // A copy may itself be a repeat, and it lands in the new list unexpanded. Each pass removes
    // one level of direct nesting, and the last pass finds nothing to do.
    while (again) {
        again = false;
        std::vector<Element> out;
        for (Element& c : e.children) {
            if (c.name != QLatin1String("repeat")) {
                // Moving out of the old list is fine because the new list replaces it at the end
                // of the pass. Order is kept, so the copies stand where the repeat stood.
                out.push_back(std::move(c));
                continue;
            }
            again = true;
            for (const auto& [k, v] : c.attributes) {
                if (!known.contains(k))
                    Fail(c.line, QStringLiteral("<repeat> has no attribute '%1'").arg(k));
            }
            if (!c.attribute(QStringLiteral("count")))
                Fail(c.line, QStringLiteral("<repeat> needs the attribute count"));
            const int count = int(NumberAttribute(c, QStringLiteral("count"), 0));
            const int from = int(NumberAttribute(c, QStringLiteral("from"), 1));
            const double dx = NumberAttribute(c, QStringLiteral("dx"), 0);
            const double dy = NumberAttribute(c, QStringLiteral("dy"), 0);
            const double ox = NumberAttribute(c, QStringLiteral("_ox"), 0);
            const double oy = NumberAttribute(c, QStringLiteral("_oy"), 0);
            const QString* var = c.attribute(QStringLiteral("var"));
            // Without var the placeholder is {n}. With count="3" and from="5" it becomes 5, 6 and
            // 7, while the shifts are 0, 1 and 2 times dx and dy, so the first copy stays in place
            // whatever from says.
            const QString placeholder = u'{' + (var ? *var : QStringLiteral("n")) + u'}';
            // A count of 0 is valid and makes the content disappear.
            if (count < 0 || count > 1000)
                Fail(c.line, QStringLiteral("<repeat> count must lie between 0 and 1000"));
            for (int i = 0; i < count; ++i) {
                // The whole group is copied before the counter moves on: children A and B with a
                // count of 2 come out as A, B, A, B.
                for (const Element& g : c.children) {
                    Element clone = g;
                    Substitute(clone, placeholder, QString::number(from + i));
                    Offset(clone, ox + dx * i, oy + dy * i);
                    out.push_back(std::move(clone));
                }
            }
        }
        e.children = std::move(out);
    }
    // At this point no direct child is a repeat, so the recursion meets real elements only.
    for (Element& c : e.children)
        ExpandRepeats(c);
}

// ---- values -----------------------------------------------------------------------

double ParseNumber(const QString& text, int line, const QString& key)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        Fail(line, QStringLiteral("%1=\"%2\" is not a number").arg(key, text));
    return v;
}

// The fallback covers an absent attribute only; one that is present but unreadable throws.
double NumberAttribute(const Element& e, const QString& key, double fallback)
{
    const QString* v = e.attribute(key);
    return v ? ParseNumber(*v, e.line, key) : fallback;
}

bool ParseBool(const QString& text, int line, const QString& key)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
        return false;
    Fail(line, QStringLiteral("%1=\"%2\" is neither true nor false").arg(key, text));
}

// Accepts three decimal parts from 0 to 255 such as "255,128,0", or whatever QColor::fromString
// understands. Empty text and "none" give an invalid QColor, which stands for "no colour", so
// callers that need a real colour must test for it.
QColor ParseColor(const QString& text, int line, const QString& key)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {};
    const QStringList rgb = t.split(u',');
    if (rgb.size() == 3) {
        int c[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            c[i] = rgb[i].trimmed().toInt(&ok);
            if (!ok || c[i] < 0 || c[i] > 255)
                Fail(line, QStringLiteral("%1=\"%2\" is not a colour").arg(key, text));
        }
        return QColor(c[0], c[1], c[2]);
    }
    const QColor color = QColor::fromString(t);
    if (!color.isValid())
        Fail(line, QStringLiteral("%1=\"%2\" is not a colour").arg(key, text));
    return color;
}

// Builds a bit set by reading the words from left to right. The order matters for "none", which
// clears what came before it: "left none top" leaves only the top side. Empty text gives 0.
int ParseSides(const QString& text, int line, const QString& key)
{
    int sides = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        const QString w = word.toLower();
        if (w == QLatin1String("all"))
            sides |= kAllSides;
        else if (w == QLatin1String("none"))
            sides = 0;
        else if (w == QLatin1String("left"))
            sides |= kLeft;
        else if (w == QLatin1String("top"))
            sides |= kTop;
        else if (w == QLatin1String("right"))
            sides |= kRight;
        else if (w == QLatin1String("bottom"))
            sides |= kBottom;
        else
            Fail(line, QStringLiteral("%1=\"%2\": '%3' is not a side (left, top, right, bottom, all, none)")
                           .arg(key, text, word));
    }
    return sides;
}

// ---- objects ------------------------------------------------------------------------

using Attributes = std::map<QString, std::pair<QString, int>>;  // value and line

// A style may set these attributes and nothing positional. An object takes the ones that its kind
// allows, so a new name here also becomes valid on <text> unless readObject removes it there.
const QStringList kVisual = {
    QStringLiteral("font"),      QStringLiteral("size"),       QStringLiteral("bold"),      QStringLiteral("italic"),
    QStringLiteral("underline"), QStringLiteral("color"),      QStringLiteral("fill"),      QStringLiteral("frame"),
    QStringLiteral("frameWidth"), QStringLiteral("frameColor"), QStringLiteral("align"),    QStringLiteral("valign"),
    QStringLiteral("wrap"),      QStringLiteral("format"),     QStringLiteral("hideZeros"), QStringLiteral("decimal"),
    QStringLiteral("padding"),   QStringLiteral("lineWidth"),  QStringLiteral("lineColor"), QStringLiteral("lineStyle"),
};

// Serves one build: styles and the total-pages flag gather in the members and are not reset, which
// is why ParseTemplate makes a fresh object for each template.
class Builder
{
public:
    ReportTemplate build(const Element& root)
    {
        if (root.name == QLatin1String("TfrxReport"))
            Fail(0, QStringLiteral("the file is a template of the report engine of earlier versions of the program; "
                                   "that format is no longer read. Start from the template shipped with the "
                                   "program and make your changes again (see docs/report-templates.md)"));
        if (root.name != QLatin1String("report"))
            Fail(root.line, QStringLiteral("the root element is <%1>, not <report>").arg(root.name));
        checkAttributes(root, {QStringLiteral("version"), QStringLiteral("name")});
        // A missing version is accepted and treated like version 1.
        if (const QString* v = root.attribute(QStringLiteral("version")); v && v->trimmed() != QLatin1String("1"))
            Fail(root.line, QStringLiteral("template version %1 is not known (this program reads version 1)").arg(*v));
        ReportTemplate t;
        if (const QString* n = root.attribute(QStringLiteral("name")))
            t.name = *n;

        // Styles first, wherever they stand, so that bands may use any of them.
        for (const Element& c : root.children) {
            if (c.name == QLatin1String("style"))
                readStyle(c);
        }
        bool pageSeen = false;
        // Holds the band types already seen among those that may stand once per template; the
        // other types pass through the switch unrecorded.
        QSet<int> single;
        for (const Element& c : root.children) {
            if (c.name == QLatin1String("style"))
                continue;
            if (c.name == QLatin1String("page")) {
                if (pageSeen)
                    Fail(c.line, QStringLiteral("a second <page>"));
                pageSeen = true;
                t.page = readPage(c);
                continue;
            }
            Band band = readBand(c, false);
            switch (band.type) {
            case Band::Type::Title:
            case Band::Type::PageHeader:
            case Band::Type::ColumnHeader:
            case Band::Type::PageFooter:
                if (single.contains(int(band.type)))
                    Fail(c.line, QStringLiteral("a second <%1>").arg(c.name));
                single.insert(int(band.type));
                break;
            default:
                break;
            }
            t.bands.push_back(std::move(band));
        }
        // The flag is complete only now, because parseContent sets it while the bands above are
        // being read.
        t.usesTotalPages = m_usesTotalPages;
        return t;
    }

private:
    // Unknown attributes are errors, so a misspelt name is reported and not silently ignored. An
    // attribute that a reader newly supports must also be added to the list passed in here.
    static void checkAttributes(const Element& e, const QStringList& allowed)
    {
        for (const auto& [k, v] : e.attributes) {
            if (!allowed.contains(k))
                Fail(e.line, QStringLiteral("<%1> has no attribute '%2'").arg(e.name, k));
        }
    }

    // Stores the style with its base styles already merged in. Styles are read in file order, so a
    // base must stand above the style that names it. Defining a name again replaces the entry, but
    // styles built on the earlier one keep the values they copied.
    void readStyle(const Element& e)
    {
        checkAttributes(e, kVisual + QStringList{QStringLiteral("name"), QStringLiteral("style")});
        const QString* name = e.attribute(QStringLiteral("name"));
        if (!name || name->trimmed().isEmpty())
            Fail(e.line, QStringLiteral("<style> needs a name"));
        if (!e.children.empty())
            Fail(e.children.front().line, QStringLiteral("<style> holds no elements"));
        Attributes a;
        if (const QString* base = e.attribute(QStringLiteral("style")))
            applyStyles(a, *base, e.line);
        // The element's own values go in after those of the base, so they win. The name and the
        // base reference are left out, as they describe the style itself.
        for (const auto& [k, v] : e.attributes) {
            if (k != QLatin1String("name") && k != QLatin1String("style"))
                a[k] = {v, e.line};
        }
        m_styles[name->trimmed()] = a;
    }

    // Names may be separated by blanks or commas, and later ones override earlier ones: if both
    // "a" and "b" set a colour, "a b" uses the one from b. Style names are matched with their
    // case.
    void applyStyles(Attributes& a, const QString& names, int line) const
    {
        for (const QString& n : names.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            const auto it = m_styles.find(n);
            if (it == m_styles.end())
                Fail(line, QStringLiteral("style '%1' is not defined").arg(n));
            for (const auto& [k, v] : it->second)
                a[k] = v;
        }
    }

    // Width and height take precedence over a named size. Without either, the size that PageSetup
    // starts with remains.
    PageSetup readPage(const Element& e)
    {
        checkAttributes(e, {QStringLiteral("size"), QStringLiteral("orientation"), QStringLiteral("width"),
                            QStringLiteral("height"), QStringLiteral("left"), QStringLiteral("right"),
                            QStringLiteral("top"), QStringLiteral("bottom")});
        PageSetup p;
        const QString* orientation = e.attribute(QStringLiteral("orientation"));
        if (orientation) {
            const QString o = orientation->trimmed().toLower();
            if (o == QLatin1String("landscape"))
                p.orientation = QPageLayout::Landscape;
            else if (o != QLatin1String("portrait"))
                Fail(e.line, QStringLiteral("orientation=\"%1\" is neither portrait nor landscape").arg(*orientation));
        }
        const QString* w = e.attribute(QStringLiteral("width"));
        const QString* h = e.attribute(QStringLiteral("height"));
        if (w || h) {
            if (!w || !h)
                Fail(e.line, QStringLiteral("<page> needs both width and height"));
            const double width = ParseNumber(*w, e.line, QStringLiteral("width"));
            const double height = ParseNumber(*h, e.line, QStringLiteral("height"));
            if (width < 10 || height < 10 || width > 2000 || height > 2000)
                Fail(e.line, QStringLiteral("the page must measure between 10 and 2000 mm"));
            // The shorter side is stored as the width because paperSize() swaps the sides for
            // landscape. A width of 300 and a height of 200 are kept as 200 x 300, and the
            // orientation below turns them back into 300 x 200.
            p.size = QPageSize(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter,
                               QString(), QPageSize::ExactMatch);
            // An orientation given in the template wins over the one implied by the sides. A
            // square page counts as portrait.
            if (!orientation)
                p.orientation = width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
        } else if (const QString* size = e.attribute(QStringLiteral("size"))) {
            static const QHash<QString, QPageSize::PageSizeId> sizes = {
                {QStringLiteral("a3"), QPageSize::A3},          {QStringLiteral("a4"), QPageSize::A4},
                {QStringLiteral("a5"), QPageSize::A5},          {QStringLiteral("a6"), QPageSize::A6},
                {QStringLiteral("b4"), QPageSize::B4},          {QStringLiteral("b5"), QPageSize::B5},
                {QStringLiteral("letter"), QPageSize::Letter},  {QStringLiteral("legal"), QPageSize::Legal},
                {QStringLiteral("executive"), QPageSize::Executive}, {QStringLiteral("tabloid"), QPageSize::Tabloid},
            };
            const auto it = sizes.constFind(size->trimmed().toLower());
            if (it == sizes.constEnd())
                Fail(e.line, QStringLiteral("size=\"%1\" is not known (A3, A4, A5, A6, B4, B5, Letter, Legal, "
                                            "Executive, Tabloid; or give width and height)").arg(*size));
            p.size = QPageSize(*it);
        }
        p.margins = QMarginsF(NumberAttribute(e, QStringLiteral("left"), 10), NumberAttribute(e, QStringLiteral("top"), 10),
                              NumberAttribute(e, QStringLiteral("right"), 10),
                              NumberAttribute(e, QStringLiteral("bottom"), 10));
        // Measured after size and orientation are settled, since both decide the usable width.
        // Margins that add up to exactly the paper size are refused too: 105 mm left and right on
        // upright A4 leaves 0 of 210.
        const QSizeF paper = p.paperSize();
        if (p.margins.left() < 0 || p.margins.top() < 0 || p.margins.right() < 0 || p.margins.bottom() < 0
            || p.margins.left() + p.margins.right() >= paper.width()
            || p.margins.top() + p.margins.bottom() >= paper.height())
            Fail(e.line, QStringLiteral("the margins leave no room on the page"));
        return p;
    }

    // Reads a band at the top level or, with insideBlock set, within a block. Blocks accept only
    // the types in the flow table; the page-bound types and the summary are refused there.
    Band readBand(const Element& e, bool insideBlock)
    {
        static const std::map<QString, Band::Type> top = {
            {QStringLiteral("title"), Band::Type::Title},
            {QStringLiteral("pageHeader"), Band::Type::PageHeader},
            {QStringLiteral("columnHeader"), Band::Type::ColumnHeader},
            {QStringLiteral("pageFooter"), Band::Type::PageFooter},
            {QStringLiteral("summary"), Band::Type::Summary},
        };
        static const std::map<QString, Band::Type> flow = {
            {QStringLiteral("header"), Band::Type::Header},
            {QStringLiteral("data"), Band::Type::Data},
            {QStringLiteral("footer"), Band::Type::Footer},
            {QStringLiteral("band"), Band::Type::Static},
        };
        Band b;
        b.line = e.line;
        if (const auto it = flow.find(e.name); it != flow.end())
            b.type = it->second;
        else if (const auto jt = top.find(e.name); jt != top.end() && !insideBlock)
            b.type = jt->second;
        else
            Fail(e.line, insideBlock ? QStringLiteral("<%1> cannot stand in a block (band, header, data, footer)").arg(e.name)
                                     : QStringLiteral("<%1> is not a band").arg(e.name));
        QStringList allowed = {QStringLiteral("height")};
        if (b.type == Band::Type::Data)
            allowed << QStringLiteral("dataset");
        // This attribute is a yes/no switch on headers and has nothing to do with the <repeat>
        // element, which is gone from the tree by now.
        if (b.type == Band::Type::Header)
            allowed << QStringLiteral("repeat");
        checkAttributes(e, allowed);
        b.height = NumberAttribute(e, QStringLiteral("height"), 0);
        if (b.height < 0)
            Fail(e.line, QStringLiteral("a band's height cannot be negative"));
        if (b.type == Band::Type::Data) {
            const QString* ds = e.attribute(QStringLiteral("dataset"));
            if (!ds || ds->trimmed().isEmpty())
                Fail(e.line, QStringLiteral("<data> needs a dataset"));
            b.dataset = ds->trimmed();
            // A height of 0, also the value when none is given, is accepted for the other bands
            // but not for data.
            if (b.height <= 0)
                Fail(e.line, QStringLiteral("<data> needs a height above 0"));
        }
        if (const QString* r = e.attribute(QStringLiteral("repeat")))
            b.repeat = ParseBool(*r, e.line, QStringLiteral("repeat"));
        for (const Element& c : e.children)
            b.objects.push_back(readObject(c));
        return b;
    }

    // First settles what the kind allows and requires, then merges the values from the styles and
    // the element, and finally converts them. Kinds other than text return early, so what follows
    // their returns applies to text alone.
    ReportObject readObject(const Element& e)
    {
        static const QStringList box = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                                        QStringLiteral("height"), QStringLiteral("style")};
        ReportObject o;
        o.line = e.line;
        QStringList allowed;
        QStringList required;
        if (e.name == QLatin1String("text")) {
            o.kind = ReportObject::Kind::Text;
            allowed = box + kVisual;
            allowed.removeAll(QStringLiteral("lineWidth"));
            allowed.removeAll(QStringLiteral("lineColor"));
            allowed.removeAll(QStringLiteral("lineStyle"));
            required = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")};
        } else if (e.name == QLatin1String("rect") || e.name == QLatin1String("block")) {
            o.kind = e.name == QLatin1String("rect") ? ReportObject::Kind::Rect : ReportObject::Kind::Block;
            allowed = box + QStringList{QStringLiteral("fill"), QStringLiteral("frame"), QStringLiteral("frameWidth"),
                                        QStringLiteral("frameColor")};
            // A block may leave out its height, which then reads as 0; a rect must give one.
            required = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width")};
            if (o.kind == ReportObject::Kind::Rect)
                required << QStringLiteral("height");
        } else if (e.name == QLatin1String("map")) {
            // The report's map (ReportData::setMap), drawn as vector graphics.
            o.kind = ReportObject::Kind::Map;
            allowed = box + QStringList{QStringLiteral("frame"), QStringLiteral("frameWidth"), QStringLiteral("frameColor")};
            required = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")};
        } else if (e.name == QLatin1String("line")) {
            o.kind = ReportObject::Kind::Line;
            allowed = {QStringLiteral("x1"),        QStringLiteral("y1"),        QStringLiteral("x2"),
                       QStringLiteral("y2"),        QStringLiteral("style"),     QStringLiteral("lineWidth"),
                       QStringLiteral("lineColor"), QStringLiteral("lineStyle")};
            required = {QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"), QStringLiteral("y2")};
        } else {
            Fail(e.line, QStringLiteral("<%1> is not a report object (text, line, rect, block, map, repeat)").arg(e.name));
        }
        // Checks what is written on the element itself. Values that arrive through a style are not
        // checked here but filtered later by has.
        checkAttributes(e, allowed);
        for (const QString& r : required) {
            if (!e.attribute(r))
                Fail(e.line, QStringLiteral("<%1> needs the attribute %2").arg(e.name, r));
        }

        // The default style, then the named ones, then the element's own values.
        Attributes a;
        if (m_styles.count(QStringLiteral("default")))
            applyStyles(a, QStringLiteral("default"), e.line);
        if (const QString* s = e.attribute(QStringLiteral("style")))
            applyStyles(a, *s, e.line);
        for (const auto& [k, v] : e.attributes)
            a[k] = {v, e.line};
        // The second condition lets one style serve several kinds of object: a lineWidth in the
        // default style is ignored by a <text>, although writing it on the <text> directly is an
        // error.
        const auto has = [&](const char* key) { return a.count(QLatin1String(key)) > 0 && allowed.contains(QLatin1String(key)); };
        // Call this and lineOf only after has has returned true, because at() throws for a missing
        // key.
        const auto value = [&](const char* key) -> const QString& { return a.at(QLatin1String(key)).first; };
        const auto lineOf = [&](const char* key) { return a.at(QLatin1String(key)).second; };
        const auto number = [&](const char* key, double fallback) {
            return has(key) ? ParseNumber(value(key), lineOf(key), QLatin1String(key)) : fallback;
        };
        const auto boolean = [&](const char* key, bool fallback) {
            return has(key) ? ParseBool(value(key), lineOf(key), QLatin1String(key)) : fallback;
        };
        const auto color = [&](const char* key, const QColor& fallback) {
            return has(key) ? ParseColor(value(key), lineOf(key), QLatin1String(key)) : fallback;
        };

        if (o.kind == ReportObject::Kind::Line) {
            o.segment = QLineF(number("x1", 0), number("y1", 0), number("x2", 0), number("y2", 0));
            o.lineWidth = number("lineWidth", 0.5);
            o.lineColor = color("lineColor", Qt::black);
            if (has("lineStyle")) {
                const QString s = value("lineStyle").trimmed().toLower();
                if (s == QLatin1String("solid"))
                    o.lineStyle = Qt::SolidLine;
                else if (s == QLatin1String("dash"))
                    o.lineStyle = Qt::DashLine;
                else if (s == QLatin1String("dot"))
                    o.lineStyle = Qt::DotLine;
                else
                    Fail(lineOf("lineStyle"), QStringLiteral("lineStyle=\"%1\" is not solid, dash or dot").arg(value("lineStyle")));
            }
            if (o.lineWidth < 0)
                Fail(e.line, QStringLiteral("a line's width cannot be negative"));
            return o;
        }

        o.rect = QRectF(number("x", 0), number("y", 0), number("width", 0), number("height", 0));
        if (o.rect.width() < 0 || o.rect.height() < 0)
            Fail(e.line, QStringLiteral("width and height cannot be negative"));
        // An invalid colour means no fill. For a map this is always the result, since fill is not
        // among its allowed attributes even when a style sets it.
        o.fill = color("fill", QColor());
        if (has("frame"))
            o.frame.sides = ParseSides(value("frame"), lineOf("frame"), QStringLiteral("frame"));
        o.frame.width = number("frameWidth", 0.5);
        o.frame.color = color("frameColor", Qt::black);

        if (o.kind == ReportObject::Kind::Block) {
            // Blocks can nest, because the bands read here go through readObject again.
            for (const Element& c : e.children)
                o.bands.push_back(readBand(c, true));
            return o;
        }
        if (o.kind == ReportObject::Kind::Rect || o.kind == ReportObject::Kind::Map) {
            if (!e.children.empty())
                Fail(e.children.front().line, QStringLiteral("<%1> holds no elements").arg(e.name));
            return o;
        }

        if (!e.children.empty())
            Fail(e.children.front().line, QStringLiteral("<text> holds text, not elements"));
        if (has("font"))
            o.font.family = value("font").trimmed();
        o.font.size = number("size", o.font.size);
        if (o.font.size <= 0 || o.font.size > 200)
            Fail(e.line, QStringLiteral("size must lie between 0 and 200 points"));
        o.font.bold = boolean("bold", false);
        o.font.italic = boolean("italic", false);
        o.font.underline = boolean("underline", false);
        o.color = color("color", Qt::black);
        // "none" is a valid colour value and yields an invalid QColor, but text must have
        // something to be drawn with, so it falls back to black.
        if (!o.color.isValid())
            o.color = Qt::black;
        // Left and top hold unless an attribute says otherwise. The two axes are kept apart until
        // the end so that setting one leaves the other's default in place.
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        if (has("align")) {
            const QString s = value("align").trimmed().toLower();
            if (s == QLatin1String("center") || s == QLatin1String("centre"))
                h = Qt::AlignHCenter;
            else if (s == QLatin1String("right"))
                h = Qt::AlignRight;
            else if (s == QLatin1String("justify"))
                h = Qt::AlignJustify;
            else if (s != QLatin1String("left"))
                Fail(lineOf("align"), QStringLiteral("align=\"%1\" is not left, center, right or justify").arg(value("align")));
        }
        if (has("valign")) {
            const QString s = value("valign").trimmed().toLower();
            if (s == QLatin1String("center") || s == QLatin1String("centre"))
                v = Qt::AlignVCenter;
            else if (s == QLatin1String("bottom"))
                v = Qt::AlignBottom;
            else if (s != QLatin1String("top"))
                Fail(lineOf("valign"), QStringLiteral("valign=\"%1\" is not top, center or bottom").arg(value("valign")));
        }
        o.align = h | v;
        o.wrap = boolean("wrap", true);
        if (has("format"))
            o.format = value("format");
        o.hideZeros = boolean("hideZeros", false);
        if (has("decimal"))
            o.decimalSeparator = value("decimal");
        o.padding = number("padding", 0.5);
        o.parts = parseContent(e.text, e.line);
        return o;
    }

    // "[[" is a literal "["; "[" opens an expression that the next "]"
    // outside a quoted text closes.
    std::vector<TextPart> parseContent(const QString& text, int line)
    {
        std::vector<TextPart> parts;
        QString literal;
        int i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c != u'[') {
                literal += c;
                ++i;
                continue;
            }
            // Tested before an expression is opened, so "[[x]" yields the literal "[x]", and
            // "[[[Page]" yields a literal "[" followed by the expression Page.
            if (i + 1 < text.size() && text[i + 1] == u'[') {
                literal += u'[';
                i += 2;
                continue;
            }
            int j = i + 1;
            // A null character means that no quote is open. Only the same kind of quote closes
            // one, so the bracket in ['a]b'] does not end the expression; a quote left open runs
            // to the end of the text and is reported as a missing "]".
            QChar quote;
            for (; j < text.size(); ++j) {
                const QChar d = text[j];
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == u'\'' || d == u'"') {
                    quote = d;
                } else if (d == u']') {
                    break;
                }
            }
            if (j >= text.size())
                Fail(line, QStringLiteral("'[' without its ']' in \"%1\"").arg(text));
            // The pending literal has to be stored before the expression to keep the parts in
            // reading order.
            if (!literal.isEmpty()) {
                parts.push_back({literal, std::nullopt});
                literal.clear();
            }
            // For "[Page]" i is 0 and j is 5, so four characters are taken from position 1,
            // without the brackets.
            const QString source = text.mid(i + 1, j - i - 1);
            if (source.trimmed().isEmpty())
                Fail(line, QStringLiteral("an empty [] in \"%1\"").arg(text));
            try {
                TextPart part;
                part.expression = Expression::parse(source);
                for (const Expression::Name& n : part.expression->names()) {
                    // Only a name without a dataset refers to the system variable; a dataset field
                    // that happens to be called TotalPages does not set the flag.
                    if (n.dataset.isEmpty() && n.name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
                        m_usesTotalPages = true;
                }
                parts.push_back(std::move(part));
            } catch (const ReportError& error) {
                // The parser of expressions knows nothing of the template, so its message is
                // thrown again with the line of the element.
                Fail(line, error.message());
            }
            i = j + 1;
        }
        if (!literal.isEmpty())
            parts.push_back({literal, std::nullopt});
        return parts;
    }

    // Keyed by trimmed name. The entries are fully merged, so applying a style never has to follow
    // a chain of bases.
    std::map<QString, Attributes> m_styles;
    bool m_usesTotalPages = false;
};

}  // namespace

// Skips the prolog up to the first start tag, builds the tree and passes it to a new Builder. A
// ReportError from any of these steps goes through to the caller.
ReportTemplate ParseTemplate(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    }
    if (r.hasError() || !r.isStartElement())
        Fail(r.hasError() ? int(r.lineNumber()) : 0,
             QStringLiteral("not a template: %1").arg(r.hasError() ? r.errorString() : QStringLiteral("the file holds no XML element")));
    Element root = ReadElement(r);
    // An old engine's template is refused by name before the rest of its XML is judged.
    if (root.name != QLatin1String("TfrxReport")) {
        // This check must come before the repeats are expanded, because after an error the tree is
        // cut off at the place where reading stopped.
        if (r.hasError())
            Fail(int(r.lineNumber()), QStringLiteral("not well-formed XML: %1").arg(r.errorString()));
        ExpandRepeats(root);
    }
    return Builder().build(root);
}

// Failures to find or open the file name the path, while errors in the content come from
// ParseTemplate with a line at most. A caller that handles several templates has to add the path
// itself.
ReportTemplate LoadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw ReportError(QStringLiteral("%1 does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return ParseTemplate(file.readAll());
}

}  // namespace arvel::report
