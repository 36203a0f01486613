// The commands that work on the beacons.

#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/beaconsearch.h"
#include "nav/sphere.h"
#include "tools/clicommands.h"
#include "tools/clisupport.h"

#include <QStringList>

#include <cstdio>

namespace arvel::cli {
namespace {

// Keeps the search's messages: whether they are an error (the search failed)
// or a warning (beacons left out) is known only from its outcome.
class KeptMessages : public StderrMessages
{
public:
    KeptMessages() : StderrMessages(false) {}
    void error(QObject*, const QString&, const QString& text) override { errors << text; }
    QStringList errors;
};

// Warnings and the not-found text go this way, so that Print's output holds only the beacon lines
// a script would read.
void PrintToStderr(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stderr);
}

}  // namespace

// After the database is open, no path returns early: each sets the result and falls through to the
// one closing of the connection at the end.
int BeaconsInRange(const QStringList& args)
{
    if (args.size() != 2)
        return Fail(QStringLiteral("beacons-in-range takes LAT LON"));
    nav::Position position;
    QString error;
    if (!ReadPosition(args[0], args[1], position, error))
        return Fail(error);
    if (!OpenProgramDatabase(error))
        return Fail(error);
    UseDotNumbers();

    int result = 0;
    try {
        KeptMessages messages;
        nav::BeaconSearchResult found;
        {
            // The messages object is declared outside this block because its texts are read after
            // the redirection has ended.
            ScopedMessages scope(&messages);
            found = nav::FindBeaconsInRange(position);
        }
        const QString said = messages.errors.join(u'\n');
        switch (found.outcome) {
        case nav::BeaconSearchResult::Outcome::Failed:
            result = Fail(said);
            break;
        // No beacon in range is a valid answer: the result stays 0 and only stderr says so.
        case nav::BeaconSearchResult::Outcome::NoneInRange:
            if (!said.isEmpty())
                PrintToStderr(QStringLiteral("warning: ") + said);
            PrintToStderr(Tr(phrase::VORDMERSBNIsNotFoundWithinRange));
            break;
        case nav::BeaconSearchResult::Outcome::Found:
            if (!said.isEmpty())
                PrintToStderr(QStringLiteral("warning: ") + said);
            // The search result carries the outcome, not the beacons; these are read back through
            // the connection, which must therefore still be open.
            for (const nav::BeaconCandidate& c : nav::ReadBeaconCandidates(db::Connection()))
                Print(QString::number(c.code) + u' ' + Fixed(c.distanceKm, 1));
            break;
        }
    } catch (const db::SqlError& e) {
        // Caught here rather than left to the caller, so that the connection is closed after a
        // failed query too.
        result = Fail(db::UserText(e));
    }
    db::CloseConnection();
    return result;
}

}  // namespace arvel::cli
