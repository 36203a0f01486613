#pragma once

#include <QString>
#include <QStringList>

// The texts of the editors' checks and questions: a number out of range with
// its range, and a question that lists what a save would delete or clear.
namespace arvel {

// "Field: enter a number from -359.9 to 359.9", the limits in the locale's form.
QString OutOfRangeText(const QString& field, double bottom, double top);

// `head`, one line "- item" per entry of `lines`, then `ask`, each on a line of its own.
QString ListedQuestion(const QString& head, const QStringList& lines, const QString& ask);

// Names joined by ", ", the first `shown` of them and "..." when there are more.
QString ShortList(const QStringList& names, int shown = 5);

}  // namespace arvel
