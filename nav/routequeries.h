#pragma once

// The two statements that read a whole route, as text without Qt so that the
// limits of bench/ run exactly the same queries through SQLite's C API.
namespace arvel::nav {

// The route calculation's reading: the route's points in Number order with
// their geographic points and beacons, from Routes so that a route without
// points still gives one row (of Nulls). One parameter: the route's Code.
inline constexpr char kRouteCalculationSql[] =
    "SELECT Points.Code AS PointCode, Points.Number AS Number, Punkts.Code AS PunktCode, "
    "Punkts.ID AS ID, Punkts.LAT AS LAT, Punkts.LON AS LON, Punkts.MS AS MS, "
    "RSBN.Code AS BeaconCode, RSBN.ID AS BeaconID, RSBN.LAT AS BeaconLAT, RSBN.LON AS BeaconLON, "
    "RSBN.Angle AS Angle "
    "FROM Routes "
    "LEFT JOIN Points ON Points.Route = Routes.Code "
    "LEFT JOIN Punkts ON Points.Punkt = Punkts.Code "
    "LEFT JOIN RSBN ON Points.RSBN = RSBN.Code "
    "WHERE Routes.Code = ? "
    "ORDER BY Points.Number";

// The route's points as the flight log and the exports read them: every
// stored value of the point and its leg, the leg's beacon (B) and the point's
// own beacon (O), both optional. One parameter: the route's Code.
inline constexpr char kRouteReportPointsSql[] =
    "SELECT p.Code AS PCode, p.Number, p.Punkt, k.ID, k.Name, k.Type, k.Freq, k.LAT, k.LON, k.MS, k.FHMS, k.H, k.ATIS, "
    "k.H_PER, k.FL_PER, p.OZMPU_V, p.OZMPU_P, p.S, p.LUR, p.Sp, p.P_V, p.P_P, p.MPU, p.IPU, p.RSBN, "
    "p.Sm, p.Zm, p.UKm, p.Am, p.Dm, "
    "b.Code AS BCode, b.ID AS BID, b.Name AS BName, b.FVOR AS BFVOR, b.Freq AS BFreq, "
    "b.Channel AS BChannel, b.Angle AS BAngle, "
    "o.Code AS OCode, o.ID AS OID, o.Name AS OName, o.FVOR AS OFVOR, o.Freq AS OFreq, "
    "o.Channel AS OChannel, o.Angle AS OAngle "
    "FROM Points p JOIN Punkts k ON p.Punkt = k.Code "
    "LEFT JOIN RSBN b ON p.RSBN = b.Code "
    "LEFT JOIN RSBN o ON k.RSBN = o.Code "
    "WHERE p.Route = ? ORDER BY p.Number";

}  // namespace arvel::nav
