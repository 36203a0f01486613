#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

// The expressions of report templates: what stands between "[" and "]" in a
// text object, e.g. "VH / 3.280839895 * 0.085" or
// "IIF(FRDB1.RSBN.FVOR, '', FRDB1.RSBN.Channel)".
//
// Grammar (keywords and names match without regard to case):
//   expr     := or
//   or       := and { "or" and }
//   and      := not { "and" not }
//   not      := "not" not | compare
//   compare  := sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum      := product { ("+" | "-") product }
//   product  := unary { ("*" | "/") unary }
//   unary    := "-" unary | "+" unary | primary
//   primary  := number | string | "true" | "false" | "null" | "(" expr ")"
//             | function "(" [ expr { "," expr } ] ")" | name
//   number   := digits [ "." digits ] [ ("e" | "E") [sign] digits ]   ("." always)
//   string   := "'" { any character, "''" for an apostrophe } "'"
//   name     := variable | dataset "." field
//   field    := identifier { "." identifier } | '"' any text '"'
// An identifier is a letter or "_" followed by letters, digits or "_".
// A name with a dot is a dataset field: its first part is the dataset, the
// rest the field ("FRDB1.RSBN.ID" is field "RSBN.ID" of dataset "FRDB1",
// as is FRDB1."RSBN.ID"). A name without a dot is a variable.
//
// Functions: IIF(condition, a, b) (only the chosen branch is evaluated),
// ABS(x), ROUND(x [, decimals]) (halves away from zero).
//
// Values are QVariants: Null (an invalid or null QVariant), numbers, booleans
// and texts. Null in arithmetic or a comparison gives Null; "+" with a text on
// either side joins the two as texts, a Null side counting as the empty text.
// Division by zero gives Null. A condition is true for true, a number other
// than 0 or a non-empty text; Null counts as false.
namespace arvel::report {

// A template that cannot be read or used; the text says why and where.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Supplies the values of the names an expression refers to. The names are
// handed over in lower case.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    virtual QVariant variable(const QString& lowerName) const = 0;
    virtual QVariant field(const QString& lowerDataset, const QString& lowerField) const = 0;
};

class Expression
{
public:
    // A name the expression refers to, as written; `dataset` is empty for a variable.
    struct Name
    {
        QString dataset;
        QString name;
    };

    // Throws ReportError naming the position (1-based) and what was expected.
    static Expression parse(const QString& text);

    QVariant evaluate(const ExpressionScope& scope) const;
    std::vector<Name> names() const;
    const QString& text() const { return m_text; }

private:
    enum class Kind { Constant, Variable, Field, Negate, Not, Binary, Call };
    struct Node
    {
        Kind kind = Kind::Constant;
        int op = 0;                  // Binary: the operator token; Call: the function
        QVariant value;              // Constant
        QString name, lowerName;     // Variable: the name; Field: the field
        QString dataset, lowerDataset;
        std::vector<int> args;       // operands and arguments
    };
    class Parser;

    QVariant eval(int node, const ExpressionScope& scope) const;

    QString m_text;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

// True when `value` is Null (an invalid or a null QVariant).
bool IsNull(const QVariant& value);
// True when `value` holds a number (not a boolean, not a text).
bool IsNumber(const QVariant& value);
// The truth of a condition as described above.
bool IsTrue(const QVariant& value);

}  // namespace arvel::report
