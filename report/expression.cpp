/*
 * Turns an expression text into a flat vector of nodes and evaluates it against a scope that
 * supplies variables and fields. The parser holds one token ahead and descends from the loosest
 * operator to the tightest; each parse method returns the index of the top node of what it has
 * read. Errors in the text are thrown as ReportError during parsing, while evaluation answers
 * operands it cannot use with null. Token values are also stored as operator codes in the nodes,
 * which ties the lexer, the parser and eval together.
 */
#include "report/expression.h"

#include <cmath>
#include <optional>

namespace arvel::report {

ReportError::ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

bool IsNull(const QVariant& value)
{
    // Counts both an empty QVariant and a typed value marked null, such as a database NULL.
    return !value.isValid() || value.isNull();
}

bool IsNumber(const QVariant& value)
{
    // Bool is left out on purpose of these types: IsTrue and NumberOf handle it separately, and
    // comparisons reach it through NumberOf.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

// Null is false, a number is true unless it is 0, and other values are true when their text is not
// empty. So the text '0' is true while the number 0 is false.
bool IsTrue(const QVariant& value)
{
    if (IsNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsNumber(value))
        return value.toDouble() != 0;
    return !value.toString().isEmpty();
}

namespace {

// The order matters: the comparisons from Equal to GreaterEqual must stay together at the end,
// because parseCompare tests that range and eval takes any op from Equal upwards as a comparison.
enum Token {
    End,
    Number,
    String,
    Identifier,
    Quoted,  // "..." after a dataset name
    Dot,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
};

// Kept in op like the tokens, but only in Call nodes, so equal numbers do not clash.
enum Function { Iif, Abs, Round };

const QVariant kNull;

QVariant Text(const QVariant& v)
{
    if (IsNull(v))
        return QString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

bool IsText(const QVariant& v)
{
    return !IsNull(v) && (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar);
}

// A number operand: numbers and booleans; texts that read as a number.
std::optional<double> NumberOf(const QVariant& v)
{
    if (IsNull(v))
        return std::nullopt;
    if (IsNumber(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Halves go away from zero: 2.25 to one decimal is 22.5, then 23, then 2.3, and -2.5 to none is
// -3. A negative count rounds to tens and above: 14 with -1 gives 10.
double RoundHalfAway(double x, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(x * f) / f;
}

}  // namespace

class Expression::Parser
{
public:
    // Reads the first token at once, since the parse methods expect m_token to hold the token they
    // start on.
    Parser(const QString& text, Expression& e) : m_text(text), m_e(e) { next(); }

    int parseAll()
    {
        const int root = parseOr();
        // Anything left after a complete expression is an error: "1 2" fails on the 2, at position
        // 3 counted from one.
        if (m_token != End)
            fail(QStringLiteral("unexpected '%1'").arg(tokenText()));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("expression [%1]: %2 at position %3").arg(m_text, what).arg(m_tokenStart + 1));
    }

    QString tokenText() const { return m_text.mid(m_tokenStart, m_pos - m_tokenStart); }

    // Moves to the next token. m_lexeme is set for numbers, names and quoted texts only; after
    // other tokens it still holds the earlier one.
    void next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tokenStart = m_pos;
        if (m_pos >= m_text.size()) {
            m_token = End;
            return;
        }
        const QChar c = m_text[m_pos];
        // A dot before a digit starts a number, as in 1 + .5, but straight after a name it
        // separates dataset and field. A.5 therefore gives a Dot and a Number, which parseName
        // refuses.
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()
                            && !m_afterName)) {
            lexNumber();
        } else if (c.isLetter() || c == u'_') {
            const int start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                ++m_pos;
            m_lexeme = m_text.mid(start, m_pos - start);
            m_token = Identifier;
        } else if (c == u'\'') {
            lexQuoted(u'\'', String);
        } else if (c == u'"') {
            lexQuoted(u'"', Quoted);
        } else {
            ++m_pos;
            // Looks one character ahead for <>, <= and >=. At the end of the text it is a null
            // character and matches none of them.
            const QChar d = m_pos < m_text.size() ? m_text[m_pos] : QChar();
            switch (c.unicode()) {
            case '.': m_token = Dot; break;
            case '(': m_token = LParen; break;
            case ')': m_token = RParen; break;
            case ',': m_token = Comma; break;
            case '+': m_token = Plus; break;
            case '-': m_token = Minus; break;
            case '*': m_token = Star; break;
            case '/': m_token = Slash; break;
            case '=': m_token = Equal; break;
            case '<':
                if (d == u'>') { ++m_pos; m_token = NotEqual; }
                else if (d == u'=') { ++m_pos; m_token = LessEqual; }
                else m_token = Less;
                break;
            case '>':
                if (d == u'=') { ++m_pos; m_token = GreaterEqual; }
                else m_token = Greater;
                break;
            default:
                fail(QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
        m_afterName = m_token == Identifier || m_token == Quoted;
    }

    void lexNumber()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            // The exponent is tried with a separate position, and m_pos follows only if a digit is
            // found. 2e-3 is one number, while in 2e the e is left over as a name.
            int p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                m_pos = p;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        m_lexeme = m_text.mid(start, m_pos - start);
        m_token = Number;
    }

    void lexQuoted(QChar quote, Token token)
    {
        QString value;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(QStringLiteral("text without its closing %1").arg(quote));
            const QChar c = m_text[m_pos++];
            if (c == quote) {
                // A doubled quote stands for one quote inside the text: 'it''s' reads as it's, and
                // '' alone is an empty text.
                if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                    value += quote;
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        m_lexeme = value;
        m_token = token;
    }

    static Node NewNode(Kind kind)
    {
        Node n;
        n.kind = kind;
        return n;
    }

    // Nodes refer to each other by index because the vector may move them as it grows; a pointer
    // or reference into it would not survive the next add.
    int add(Node node)
    {
        m_e.m_nodes.push_back(std::move(node));
        return int(m_e.m_nodes.size()) - 1;
    }

    // op is a Token, or -1 for "or" and -2 for "and", which are words without a token of their
    // own.
    int binary(int op, int a, int b)
    {
        Node n = NewNode(Kind::Binary);
        n.op = op;
        n.args = {a, b};
        return add(std::move(n));
    }

    bool keyword(const char* word) const
    {
        // The operator words arrive as ordinary identifiers and match in any case, so OR and or
        // are the same.
        return m_token == Identifier && m_lexeme.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    int parseOr()
    {
        // parseAnd takes a whole chain of "and" first, so a or b and c means a or (b and c).
        int left = parseAnd();
        while (keyword("or")) {
            next();
            left = binary(-1, left, parseAnd());
        }
        return left;
    }

    int parseAnd()
    {
        int left = parseNot();
        while (keyword("and")) {
            next();
            left = binary(-2, left, parseNot());
        }
        return left;
    }

    int parseNot()
    {
        // Binds looser than a comparison: not a = b means not (a = b). The recursion allows not
        // not a.
        if (keyword("not")) {
            next();
            Node n = NewNode(Kind::Not);
            n.args = {parseNot()};
            return add(std::move(n));
        }
        return parseCompare();
    }

    int parseCompare()
    {
        const int left = parseSum();
        // Takes one comparison and no chain: in a < b < c the second < is left over and the parse
        // fails.
        if (m_token >= Equal && m_token <= GreaterEqual) {
            const int op = m_token;
            next();
            return binary(op, left, parseSum());
        }
        return left;
    }

    int parseSum()
    {
        int left = parseProduct();
        // Looping with the result so far as the left side groups from the left: 10 - 4 - 3 is 3
        // and not 9. parseProduct does the same for * and /.
        while (m_token == Plus || m_token == Minus) {
            const int op = m_token;
            next();
            left = binary(op, left, parseProduct());
        }
        return left;
    }

    int parseProduct()
    {
        int left = parseUnary();
        while (m_token == Star || m_token == Slash) {
            const int op = m_token;
            next();
            left = binary(op, left, parseUnary());
        }
        return left;
    }

    int parseUnary()
    {
        if (m_token == Minus) {
            next();
            Node n = NewNode(Kind::Negate);
            n.args = {parseUnary()};
            return add(std::move(n));
        }
        // A plus sign leaves no node, so +'a' is still the text, whereas -'a' evaluates to null.
        if (m_token == Plus) {
            next();
            return parseUnary();
        }
        return parsePrimary();
    }

    int parsePrimary()
    {
        switch (m_token) {
        case Number: {
            bool ok = false;
            const double v = m_lexeme.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(m_lexeme));
            next();
            Node n = NewNode(Kind::Constant);
            n.value = v;
            return add(std::move(n));
        }
        case String: {
            Node n = NewNode(Kind::Constant);
            // The text is copied into the node before next(), which may overwrite m_lexeme.
            n.value = m_lexeme;
            next();
            return add(std::move(n));
        }
        case LParen: {
            next();
            const int inner = parseOr();
            expect(RParen, ")");
            return inner;
        }
        case Identifier:
            return parseName();
        case End:
            fail(QStringLiteral("a value is missing"));
        // A text in double quotes ends up here too, because Quoted is accepted only as a field
        // name after a dot.
        default:
            fail(QStringLiteral("unexpected '%1'").arg(tokenText()));
        }
    }

    void expect(Token t, const char* what)
    {
        if (m_token != t)
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(what)));
        next();
    }

    int parseName()
    {
        // The name and its position are kept because next() replaces both; parseCall needs the
        // position for its error message.
        const QString first = m_lexeme;
        const int nameStart = m_tokenStart;
        next();
        if (m_token == LParen)
            return parseCall(first, nameStart);
        if (m_token != Dot) {
            // Starts as a constant without a value, which is what null needs. The three words are
            // special only when no dot or parenthesis follows, so true.x is a field.
            Node n = NewNode(Kind::Constant);
            if (first.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                n.value = true;
            else if (first.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                n.value = false;
            else if (first.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
                n.kind = Kind::Variable;
                n.name = first;
                n.lowerName = first.toLower();
            }
            return add(std::move(n));
        }
        Node n = NewNode(Kind::Field);
        // Names are kept twice: as written for names(), and in lower case for the lookup in the
        // scope, so case does not matter there.
        n.dataset = first;
        n.lowerDataset = first.toLower();
        next();
        if (m_token == Quoted) {
            n.name = m_lexeme;
            next();
        } else {
            if (m_token != Identifier)
                fail(QStringLiteral("a field name is missing after '%1.'").arg(first));
            n.name = m_lexeme;
            next();
            // Further dots belong to the field name: A.B.C is field B.C of dataset A. A quoted
            // name ends at its closing quote.
            while (m_token == Dot) {
                next();
                if (m_token != Identifier)
                    fail(QStringLiteral("a field name is missing after '.'"));
                n.name += u'.' + m_lexeme;
                next();
            }
        }
        n.lowerName = n.name.toLower();
        return add(std::move(n));
    }

    int parseCall(const QString& name, int nameStart)
    {
        Node n = NewNode(Kind::Call);
        std::size_t arity = 0;
        std::size_t optional = 0;
        if (name.compare(QLatin1String("iif"), Qt::CaseInsensitive) == 0) {
            n.op = Iif;
            arity = 3;
        } else if (name.compare(QLatin1String("abs"), Qt::CaseInsensitive) == 0) {
            n.op = Abs;
            arity = 1;
        } else if (name.compare(QLatin1String("round"), Qt::CaseInsensitive) == 0) {
            n.op = Round;
            arity = 2;
            // Counts the arguments that may be left out at the end: Round takes 2 - 1 = 1 or 2.
            optional = 1;
        } else {
            // Moves the error position back from the parenthesis to the unknown name.
            m_tokenStart = nameStart;
            fail(QStringLiteral("unknown function '%1'").arg(name));
        }
        next();
        // An empty list is let through to the count check, so Abs() reports the number of
        // arguments and not a missing value.
        if (m_token != RParen) {
            n.args.push_back(parseOr());
            while (m_token == Comma) {
                next();
                n.args.push_back(parseOr());
            }
        }
        expect(RParen, ")");
        if (n.args.size() > arity || n.args.size() + optional < arity)
            throw ReportError(QStringLiteral("expression [%1]: %2 takes %3 arguments")
                                  .arg(m_text, name.toUpper())
                                  .arg(optional ? QStringLiteral("%1 or %2").arg(arity - optional).arg(arity)
                                                : QString::number(arity)));
        return add(std::move(n));
    }

    const QString& m_text;
    Expression& m_e;
    int m_pos = 0;
    int m_tokenStart = 0;
    Token m_token = End;
    QString m_lexeme;
    bool m_afterName = false;
};

Expression Expression::parse(const QString& text)
{
    Expression e;
    e.m_text = text;
    // The parser keeps references to both the text and the expression, so it is given e's own copy
    // of the text, and e is returned after the parsing is done.
    Parser parser(e.m_text, e);
    e.m_root = parser.parseAll();
    return e;
}

// Names come in node order and repeat as often as they are used: a + a lists a twice. An empty
// dataset marks a variable.
std::vector<Expression::Name> Expression::names() const
{
    std::vector<Name> out;
    for (const Node& n : m_nodes) {
        if (n.kind == Kind::Variable)
            out.push_back({QString(), n.name});
        else if (n.kind == Kind::Field)
            out.push_back({n.dataset, n.name});
    }
    return out;
}

QVariant Expression::evaluate(const ExpressionScope& scope) const
{
    // An expression without a root has nothing to evaluate and gives null.
    return m_root < 0 ? kNull : eval(m_root, scope);
}

QVariant Expression::eval(int index, const ExpressionScope& scope) const
{
    const Node& n = m_nodes[std::size_t(index)];
    switch (n.kind) {
    case Kind::Constant:
        return n.value;
    case Kind::Variable:
        return scope.variable(n.lowerName);
    case Kind::Field:
        return scope.field(n.lowerDataset, n.lowerName);
    case Kind::Negate: {
        const std::optional<double> v = NumberOf(eval(n.args[0], scope));
        return v ? QVariant(-*v) : kNull;
    }
    case Kind::Not: {
        const QVariant v = eval(n.args[0], scope);
        // "not" passes null on, unlike "and" and "or", which count it as false.
        return IsNull(v) ? kNull : QVariant(!IsTrue(v));
    }
    case Kind::Call: {
        // Only the chosen branch is evaluated; a null condition takes the third argument.
        if (n.op == Iif)
            return eval(n.args[IsTrue(eval(n.args[0], scope)) ? 1 : 2], scope);
        const std::optional<double> x = NumberOf(eval(n.args[0], scope));
        if (!x)
            return kNull;
        if (n.op == Abs)
            return std::fabs(*x);
        int decimals = 0;
        if (n.args.size() > 1) {
            const std::optional<double> d = NumberOf(eval(n.args[1], scope));
            if (!d)
                return kNull;
            // The conversion cuts off a fraction, so 1.9 decimals means 1.
            decimals = int(*d);
        }
        return RoundHalfAway(*x, decimals);
    }
    case Kind::Binary:
        break;
    }

    // The second operand is evaluated only when the first does not decide. Operands go through
    // IsTrue, so the result is a boolean even with a null among them.
    if (n.op == -1 || n.op == -2) {
        const bool a = IsTrue(eval(n.args[0], scope));
        if (n.op == -1 && a)
            return true;
        if (n.op == -2 && !a)
            return false;
        return IsTrue(eval(n.args[1], scope));
    }
    const QVariant a = eval(n.args[0], scope);
    const QVariant b = eval(n.args[1], scope);
    // Must stand before the null test, since joining treats null as empty text: 'a' + null is 'a',
    // while 1 + null is null. One text is enough to join: '1' + 2 is '12'.
    if (n.op == Plus && (IsText(a) || IsText(b)))
        return Text(a).toString() + Text(b).toString();
    // A comparison with null gives null too, so x = null and x <> null both count as false in a
    // condition.
    if (IsNull(a) || IsNull(b))
        return kNull;
    if (n.op >= Equal) {
        int cmp;
        const std::optional<double> x = NumberOf(a), y = NumberOf(b);
        // Numbers are compared as such only if neither side is a text: 10 < 9 is false, but '10' <
        // 9 compares texts and is true.
        if (x && y && !IsText(a) && !IsText(b))
            cmp = *x < *y ? -1 : (*x > *y ? 1 : 0);
        else
            cmp = Text(a).toString().compare(Text(b).toString());
        switch (n.op) {
        case Equal: return cmp == 0;
        case NotEqual: return cmp != 0;
        case Less: return cmp < 0;
        case Greater: return cmp > 0;
        case LessEqual: return cmp <= 0;
        default: return cmp >= 0;
        }
    }
    // Texts that read as numbers work here: '3' * 2 is 6, while 'a' * 2 is null.
    const std::optional<double> x = NumberOf(a), y = NumberOf(b);
    if (!x || !y)
        return kNull;
    switch (n.op) {
    case Plus: return *x + *y;
    case Minus: return *x - *y;
    case Star: return *x * *y;
    // Slash is the one operator left; a zero divisor gives null instead of infinity.
    default: return *y == 0 ? kNull : QVariant(*x / *y);
    }
}

}  // namespace arvel::report
