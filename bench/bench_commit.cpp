// Per-row commits: the route calculation commits every leg on its own, so a
// long route costs as many transactions as it has legs.

#include "bench/benchsupport.h"
#include "db/database.h"
#include "db/sql.h"

#include <QCoreApplication>

using namespace arvel::db;

namespace {

// One timed iteration covers this many transactions, so the reported time is for the whole route,
// not for one leg.
constexpr int kLegs = 200;

void CommitRouteRowByRow(benchmark::State& state)
{
    // Declared outside the block below, so the database outlives the handles used there.
    const arvel::bench::TempDatabase database;
    if (!database.ok) {
        state.SkipWithError("cannot create the database");
        return;
    }
    {
        const QSqlDatabase db = Connection();
        QList<qint64> codes;
        {
            // The route is built in a single transaction before the timed loop, so its cost is not
            // measured.
            Transaction t(db);
            Exec(db, "INSERT INTO Routes (Name) VALUES ('bench')");
            const qint64 route = Scalar(db, "SELECT max(Code) FROM Routes").toLongLong();
            Exec(db, "INSERT INTO Punkts (ID, Type, LAT, LON, MS) VALUES ('P', 'Intersection', 'N55*00.00', 'E037*00.00', 10)");
            // 200 legs join 201 points; the last point's code is stored but not updated below.
            for (int n = 1; n <= kLegs + 1; ++n) {
                Query q(db, QStringLiteral("INSERT INTO Points (Route, Number, Punkt) VALUES (%1, %2, 1)").arg(route).arg(n));
                q.exec();
                codes << q.lastInsertId();
            }
            t.commit();
        }
        for (auto _ : state) {
            for (int k = 0; k < kLegs; ++k) {
                // A transaction per leg is what is being measured; moved out of this loop, it
                // would leave one commit to time.
                Transaction t(db);
                Query q(db, "UPDATE Points SET IPU = ?, MPU = ?, S = ?, Sp = ?, P_V = ?, P_P = ?, OZMPU_V = ?, "
                            "OZMPU_P = ?, Sm = NULL, Zm = NULL, UKm = NULL, Am = NULL, Dm = NULL WHERE Code = ?");
                // Fills the eight value placeholders: leg 3 gets 3.0 to 3.7. The ninth, in the
                // WHERE, takes the point's code.
                for (int i = 0; i < 8; ++i)
                    q.bind(double(k) + i / 10.0);
                q.bind(codes[k]).exec();
                t.commit();
            }
        }
        state.counters["legs"] = kLegs;
    }
    // Closed only once no handle of it is left in this function.
    CloseConnection();
}

}  // namespace

// Each repetition runs the function anew, with its own database.
BENCHMARK(CommitRouteRowByRow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return arvel::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
