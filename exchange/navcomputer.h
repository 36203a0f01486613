#pragma once

#include "exchange/exportfile.h"
#include "foundation/settings.h"
#include "nav/routereport.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class QObject;

// The navigation-computer (NA) files of three aircraft add-ons.
//
// Varnek and Oskelo: a cell file nvu_dat_<cell>.dat (cells 1..20) of exactly
// 4096 bytes, 512 little-endian IEEE doubles; number k is row k / 72, column
// k % 72. Row 0: the number of route points P, the fork. Rows 1..7 hold leg j
// (1..L, L = P - 1 but at most 65) in column j:
//   1  0
//   2  leg length |S|, km
//   3  OZMPU_V (0 when empty)
//   4  Zm    with a correction beacon, else 0
//   5  Sm    with a correction beacon, else 0
//   6  UKm   with a correction beacon, else 0 (Oskelo: UKm + the beacon's Angle)
//   7  beacon flag 1.0, legs 1..7 only (Oskelo: RSBN stations only)
// Every value is RoundToTenths of the stored one.
//
// Trumava: a text file <AP_V>-<AP_P>.dat, one line per leg (no limit), CR LF:
//   OZMPU_V,0,0,0,S in metres,channel,5,Am x10,Dm x10,IPU x10,Am x10,Dm x10,"ID1-ID2"
// with OZMPU_V as "87.30" and the rest whole numbers computed from the tenths.
namespace arvel::exchange {

enum class Aircraft { Varnek, Oskelo, Trumava };

inline constexpr int kNACellSize = 4096;
inline constexpr int kNAColumns = 72;
inline constexpr int kNAMaxLegs = 65;
inline constexpr int kNAFirstCell = 1;
inline constexpr int kNALastCell = 20;

// The cell file of `route` for Varnek or Oskelo, or nullopt when a value the
// cell needs is empty: the fork, the length of a leg written, and Zm, Sm
// (both) and UKm (Varnek) of a leg with a correction beacon.
std::optional<QByteArray> NACellBytes(Aircraft aircraft, const nav::RouteReport& route);

// The Trumava route file of `route`.
QByteArray NARouteFileBytes(const nav::RouteReport& route);

QString NACellFileName(int cell);                               // "nvu_dat_3.dat"
QString NARouteFileName(const QString& apV, const QString& apP); // SafeFileName("UUEE-ULLI.dat")

// The aircraft's data folder setting (relative to FSPath).
QString NADataFolder(const Settings& settings, Aircraft aircraft);

// Exports route `routeCode` for `aircraft` into the folder FSPath + its data
// folder setting, created with its parents when missing; `cell` (1..20) names
// the cell file of Varnek and Oskelo and is ignored for Trumava. An existing
// file is replaced. Shows its refusals and failures itself (owner `owner`),
// leaving an existing file as it was:
//   - the route cannot be read / is not calculated: as ReadRouteForExport (" [QPrint]");
//   - a value the cell needs is empty: "Error of apropriation";
//   - the folder cannot be created: "Error [folder]";
//   - the route file name does not stay in the folder, or the file cannot be
//     written: "Error of saving to file [path]" and the reason.
// A cell export of a route of more than 66 points writes 65 legs; the
// result's note says how many legs were left out.
ExportResult ExportNA(const QSqlDatabase& db, qint64 routeCode, Aircraft aircraft, int cell,
                      const Settings& settings, QObject* owner = nullptr);

}  // namespace arvel::exchange
