#pragma once

#include <QString>

#include <span>
#include <string_view>

// Every built-in English text of the program in one place: the messages
// (section PHRASES), the report captions (REPORT), the aircraft names
// (AIRCRAFTS), the words looked up inside messages and the captions each window
// applies (LANGUAGE). A translator's language file needs only the keys it
// translates; everything else falls back to these texts.
namespace arvel {

struct Phrase
{
    const char* section;
    const char* key;
    const char* text;  // English default
};

// Looks the phrase up in the current language file (GetPhrase).
QString Tr(const Phrase& phrase);

namespace phrase {

inline constexpr Phrase CalculationIsComplete{"PHRASES", "CalculationIsComplete", "Calculation is complete"};
inline constexpr Phrase CalculationOfTheRoute{"PHRASES", "CalculationOfTheRoute", "Calculation of the route"};
inline constexpr Phrase CompressionDB{"PHRASES", "CompressionDB", "Compression database..."};
inline constexpr Phrase ConnectingToDB{"PHRASES", "ConnectingToDB", "Connecting to database..."};
inline constexpr Phrase DBFileNotFound{"PHRASES", "DBFileNotFound", "File of database not found"};
// Not in the original phrase set: a damaged database must not pass in silence.
inline constexpr Phrase DBFileDamaged{"PHRASES", "DBFileDamaged",
    "The database file is damaged. Points and routes stored in the damaged part may be missing or "
    "unreadable, and saving may fail. Close the program and put a backup copy of the file in its place."};
inline constexpr Phrase DeletePoint{"PHRASES", "DeletePoint", "Delete point"};
inline constexpr Phrase DeleteRecord{"PHRASES", "DeleteRecord", "Delete record"};
inline constexpr Phrase DeleteRoute{"PHRASES", "DeleteRoute", "Delete route"};
inline constexpr Phrase DeleteRunway{"PHRASES", "DeleteRunway", "Delete runway"};
inline constexpr Phrase DirectoryNotFound{"PHRASES", "DirectoryNotFound", "Directory not found"};
inline constexpr Phrase Error{"PHRASES", "Error", "Error"};
inline constexpr Phrase ErrorDBFileConnect{"PHRASES", "ErrorDBFileConnect", "Error of the connection to database file"};
inline constexpr Phrase ErrorOfApropriation{"PHRASES", "ErrorOfApropriation", "Error of apropriation"};
inline constexpr Phrase ErrorOfCalculating{"PHRASES", "ErrorOfCalculating", "Error of calculating"};
inline constexpr Phrase ErrorOfClearing{"PHRASES", "ErrorOfClearing", "Error of clearing"};
inline constexpr Phrase ErrorOfEnteringCoordinates{"PHRASES", "ErrorOfEnteringCoordinates", "Error of entering coordinates"};
inline constexpr Phrase ErrorOfEnteringLatitude{"PHRASES", "ErrorOfEnteringLatitude", "Error of entering latitude"};
inline constexpr Phrase ErrorOfEnteringLongitude{"PHRASES", "ErrorOfEnteringLongitude", "Error of entering longitude"};
inline constexpr Phrase ErrorOfReadingTheFile{"PHRASES", "ErrorOfReadingTheFile", "Error of reading the file "};
inline constexpr Phrase ErrorOfReportOpening{"PHRASES", "ErrorOfReportOpening", "Error of report opening"};
inline constexpr Phrase ErrorOfSavingToFile{"PHRASES", "ErrorOfSavingToFile", "Error of saving to file"};
inline constexpr Phrase ErrorQueryOpen{"PHRASES", "ErrorQueryOpen", "Error of query opening"};
inline constexpr Phrase ErrorRemoving{"PHRASES", "ErrorRemoving", "Error of removing"};
inline constexpr Phrase ErrorSavingRecord{"PHRASES", "ErrorSavingRecord", "Error of saving record"};
inline constexpr Phrase ErrorTableOpen{"PHRASES", "ErrorTableOpen", "Error of table opening"};
inline constexpr Phrase ExportImpossible{"PHRASES", "ExportImpossible", "Export impossible"};
inline constexpr Phrase ExportIsMadeSuccessfully{"PHRASES", "ExportIsMadeSuccessfully", "Export is made successfully"};
inline constexpr Phrase FieldNotFilled{"PHRASES", "FieldNotFilled", "Field not filled"};
inline constexpr Phrase FileExists{"PHRASES", "FileExists", "File exists"};
inline constexpr Phrase FileNotFound{"PHRASES", "FileNotFound", "File not found"};
inline constexpr Phrase InRouteNoNorOnePoint{"PHRASES", "InRouteNoNorOnePoint", "In route no nor one point"};
inline constexpr Phrase MagDecFileNotFound{"PHRASES", "MagDecFileNotFound", "The file of the magnetic declensions not found"};
inline constexpr Phrase MOPointsNotFound{"PHRASES", "MOPointsNotFound", "MO points for airport not found"};
inline constexpr Phrase MORunwaysNotFound{"PHRASES", "MORunwaysNotFound", "MO runways for airport not found"};
inline constexpr Phrase NotMagDecFile{"PHRASES", "NotMagDecFile", "is not a file of the magnetic declensions"};
// Not in the original phrase set: a damaged table must not pass for a declination of 0.
inline constexpr Phrase MagDecNotRead{"PHRASES", "MagDecNotRead", "The magnetic declination could not be read from the simulator's table. Enter it by hand."};
// Not in the original phrase set: runways beyond the MO report's ten column groups are named, not dropped unseen.
inline constexpr Phrase MORunwaysLeftOut{"PHRASES", "MORunwaysLeftOut", "Only the first 10 runways with a threshold are calculated; left out:"};
inline constexpr Phrase OpeningRoutes{"PHRASES", "OpeningRoutes", "Opening routes..."};
inline constexpr Phrase PointAlreadyExists{"PHRASES", "PointAlreadyExists", "Point already exists"};
inline constexpr Phrase PointDeletingImpossible{"PHRASES", "PointDeletingImpossible", "Deleting impossible, point there is in route"};
inline constexpr Phrase ReadingMSFS2004{"PHRASES", "ReadingMSFS2004", "Reading MSFS2004..."};
inline constexpr Phrase ReadingSettings{"PHRASES", "ReadingSettings", "Reading settings..."};
inline constexpr Phrase RemoveRSBN{"PHRASES", "RemoveRSBN", "Remove RSBN"};
inline constexpr Phrase ReplaceTheFile{"PHRASES", "ReplaceTheFile", "Replace the file"};
inline constexpr Phrase RouteCalculate{"PHRASES", "RouteCalculate", "Route calculate"};
inline constexpr Phrase RouteMustContainNotLessTwoPoints{"PHRASES", "RouteMustContainNotLessTwoPoints", "Route must contain not less two points"};
inline constexpr Phrase RouteNoCalculate{"PHRASES", "RouteNoCalculate", "Route no calculate"};
inline constexpr Phrase RSBNIsNotFoundWithinRange{"PHRASES", "RSBNIsNotFoundWithinRange", "RSBN is not found within range"};
inline constexpr Phrase StartInterface{"PHRASES", "StartInterface", "Start the interface..."};
inline constexpr Phrase VORDMERSBNIsNotFoundWithinRange{"PHRASES", "VORDMERSBNIsNotFoundWithinRange", "VORDME/RSBN is not found within range"};
inline constexpr Phrase WrongFormatOfTheFile{"PHRASES", "WrongFormatOfTheFile", "Wrong format of the file "};
// Not in the original phrase set: what the exchange with the simulator says
// where the old texts would report a silent loss or a wrong file as success.
inline constexpr Phrase ImportMagDecNotRead{"PHRASES", "ImportMagDecNotRead", "The magnetic declination of the new points cannot be read from the simulator's table. The flight plan is not imported."};
inline constexpr Phrase Q40NorthEastOnly{"PHRASES", "Q40NorthEastOnly", "The Q-40 takes points of the northern and eastern hemispheres only. Export impossible because of the point"};
inline constexpr Phrase Q40PointsLeftOut{"PHRASES", "Q40PointsLeftOut", "The Q-40 holds 90 points. Points of the route not written:"};
inline constexpr Phrase NALegsLeftOut{"PHRASES", "NALegsLeftOut", "The cell holds 65 legs. Legs of the route not written:"};
// The world data import, the first start and the declination table update
// (not in the original phrase set). "%1", "%2" ... stand for numbers and
// names filled in when the text is shown; a translation keeps them.
inline constexpr Phrase WorldReading{"PHRASES", "WorldReading", "Reading the world data..."};
inline constexpr Phrase WorldAirports{"PHRASES", "WorldAirports", "Airports..."};
inline constexpr Phrase WorldRunways{"PHRASES", "WorldRunways", "Runways..."};
inline constexpr Phrase WorldNavaids{"PHRASES", "WorldNavaids", "NDB, VOR and VOR-DME..."};
inline constexpr Phrase WorldSaving{"PHRASES", "WorldSaving", "Saving..."};
inline constexpr Phrase WorldCounts{"PHRASES", "WorldCounts", "%1: %2 added, %3 updated, %4 unchanged"};
inline constexpr Phrase WorldAirportsLabel{"PHRASES", "WorldAirportsLabel", "Airports"};
inline constexpr Phrase WorldRunwaysLabel{"PHRASES", "WorldRunwaysLabel", "Runways"};
inline constexpr Phrase WorldNdbLabel{"PHRASES", "WorldNdbLabel", "NDB"};
inline constexpr Phrase WorldVorLabel{"PHRASES", "WorldVorLabel", "VOR"};
inline constexpr Phrase WorldBeaconsLabel{"PHRASES", "WorldBeaconsLabel", "VOR-DME beacons"};
inline constexpr Phrase WorldNoIdentifier{"PHRASES", "WorldNoIdentifier", "Skipped, without identifier: %1"};
inline constexpr Phrase WorldNoPosition{"PHRASES", "WorldNoPosition", "Skipped, without position: %1"};
inline constexpr Phrase WorldNoFrequency{"PHRASES", "WorldNoFrequency", "Skipped, VOR-DME without frequency: %1"};
inline constexpr Phrase WorldUsersOwn{"PHRASES", "WorldUsersOwn", "Left as they are, already in your database: %1"};
inline constexpr Phrase WorldRepeated{"PHRASES", "WorldRepeated", "Skipped, repeated in the data: %1"};
inline constexpr Phrase WorldOverLimit{"PHRASES", "WorldOverLimit", "Runways beyond the ten of an airport: %1"};
inline constexpr Phrase WorldImported{"PHRASES", "WorldImported", "The world data is imported."};
inline constexpr Phrase WorldCancelled{"PHRASES", "WorldCancelled", "The import is cancelled; the database is as it was."};
inline constexpr Phrase WorldImportFailed{"PHRASES", "WorldImportFailed", "The world data could not be imported; the database is as it was."};
inline constexpr Phrase WorldNoCountry{"PHRASES", "WorldNoCountry", "Choose at least one country."};
inline constexpr Phrase WorldDataNotFound{"PHRASES", "WorldDataNotFound", "The world data is not found"};
inline constexpr Phrase WorldNeedsMagDec{"PHRASES", "WorldNeedsMagDec", "The world data needs the simulator's declination table, which cannot be read:"};
inline constexpr Phrase DBFileNotCreated{"PHRASES", "DBFileNotCreated", "The database file cannot be created"};
inline constexpr Phrase MagDecUpdateAsk{"PHRASES", "MagDecUpdateAsk", "Replace the simulator's declination table with the World Magnetic Model's for %1?"};
inline constexpr Phrase MagDecLargestChange{"PHRASES", "MagDecLargestChange", "Largest change: %1 deg. at %2 %3."};
inline constexpr Phrase MagDecOldUnreadable{"PHRASES", "MagDecOldUnreadable", "The present table cannot be read."};
inline constexpr Phrase MagDecBackupMade{"PHRASES", "MagDecBackupMade", "The present file is kept as %1."};
inline constexpr Phrase MagDecBackupKept{"PHRASES", "MagDecBackupKept", "The backup of the simulator's own table, %1, stays as it is."};
inline constexpr Phrase MagDecUpdated{"PHRASES", "MagDecUpdated", "The declination table is updated for %1. Points already in the database keep their declinations."};
inline constexpr Phrase MagDecUpdateFailed{"PHRASES", "MagDecUpdateFailed", "The declination table could not be updated; the old file is as it was."};
// Variants some callers pass as their default.
inline constexpr Phrase RouteMustContainNotLessTwoPoints_Editor{"PHRASES", "RouteMustContainNotLessTwoPoints", "The route must contain not less two points"};
inline constexpr Phrase RouteNoCalculate_Meter{"PHRASES", "RouteNoCalculate", "Route no calculate "};
}  // namespace phrase

namespace report {
inline constexpr Phrase ATarg{"REPORT", "ATarg", "A targ"};
inline constexpr Phrase ATIS{"REPORT", "ATIS", "ATIS"};
inline constexpr Phrase BPRM{"REPORT", "BPRM", "BPRM"};
inline constexpr Phrase CalculationForPointsOfMO{"REPORT", "CalculationForPointsOfMO", "Calculation for points of MO"};
inline constexpr Phrase DepAirport{"REPORT", "DepAirport", "Dep. airport"};
inline constexpr Phrase DestAirport{"REPORT", "DestAirport", "Dest. airport"};
inline constexpr Phrase DistanceKm{"REPORT", "DistanceKm", "Distance, km."};
inline constexpr Phrase DPRM{"REPORT", "DPRM", "DPRM"};
inline constexpr Phrase DTarg{"REPORT", "DTarg", "D targ"};
inline constexpr Phrase F{"REPORT", "F", "ft"};
inline constexpr Phrase FLM{"REPORT", "FLM", "FL, m."};
inline constexpr Phrase FLTransition{"REPORT", "FLTransition", "Transition FL"};
inline constexpr Phrase ForAirport{"REPORT", "ForAirport", "For airport"};
inline constexpr Phrase ForkDeg{"REPORT", "ForkDeg", "Fork, deg."};
inline constexpr Phrase Frequency{"REPORT", "Frequency", "Frequency"};
inline constexpr Phrase HAP{"REPORT", "HAP", "H a/p"};
inline constexpr Phrase HTransition{"REPORT", "HTransition", "Transition H"};
inline constexpr Phrase ILS{"REPORT", "ILS", "ILS"};
inline constexpr Phrase IPU{"REPORT", "IPU", "IPU"};
inline constexpr Phrase IZPU{"REPORT", "IZPU", "IZPU"};
inline constexpr Phrase Latitude{"REPORT", "Latitude", "Latitude"};
inline constexpr Phrase Longitude{"REPORT", "Longitude", "Longitude"};
inline constexpr Phrase LPT{"REPORT", "LPT", "LPT"};
inline constexpr Phrase M{"REPORT", "M", "m"};
inline constexpr Phrase MagCourse{"REPORT", "MagCourse", "Mag. course"};
inline constexpr Phrase MapAngle{"REPORT", "MapAngle", "Map angle"};
inline constexpr Phrase MBar{"REPORT", "MBar", "mBar"};
inline constexpr Phrase MD{"REPORT", "MD", "MD"};
inline constexpr Phrase Mhz{"REPORT", "Mhz", "MHz"};
inline constexpr Phrase MMHg{"REPORT", "MMHg", "mm Hg"};
inline constexpr Phrase MPU{"REPORT", "MPU", "MPU"};
inline constexpr Phrase OZMPUp{"REPORT", "OZMPUp", "OZMPUp"};
inline constexpr Phrase OZMPUv{"REPORT", "OZMPUv", "OZMPUv"};
inline constexpr Phrase Point{"REPORT", "Point", "Point"};
inline constexpr Phrase Pp{"REPORT", "Pp", "Pp"};
inline constexpr Phrase Pv{"REPORT", "Pv", "Pv"};
inline constexpr Phrase Route{"REPORT", "Route", "Route"};
inline constexpr Phrase Runway{"REPORT", "Runway", "Runway"};
inline constexpr Phrase S{"REPORT", "S", "S"};
inline constexpr Phrase Sm{"REPORT", "Sm", "Sm"};
inline constexpr Phrase SPas{"REPORT", "SPas", "S pas"};
inline constexpr Phrase SRem{"REPORT", "SRem", "S rem"};
inline constexpr Phrase Type{"REPORT", "Type", "Type"};
inline constexpr Phrase VORDMERSBN{"REPORT", "VORDMERSBN", "VORDME/RSBN"};
inline constexpr Phrase VORDMERSBNCorrection{"REPORT", "VORDMERSBNCorrection", "VORDME/RSBN correction"};
inline constexpr Phrase Zm{"REPORT", "Zm", "Zm"};
inline constexpr Phrase InchHg{"REPORT", "InchHg", "\" Hg"};
}  // namespace report

namespace aircrafts {
inline constexpr Phrase Varnek{"AIRCRAFTS", "Varnek", "Varnek"};
inline constexpr Phrase Oskelo{"AIRCRAFTS", "Oskelo", "Oskelo"};
inline constexpr Phrase Trumava{"AIRCRAFTS", "Trumava", "Trumava"};
}  // namespace aircrafts

// Words of section LANGUAGE looked up when a message or caption is shown.
namespace language {
inline constexpr Phrase AddVORDMERSBN{"LANGUAGE", "AddVORDMERSBN", "Add VORDME/RSBN"};
inline constexpr Phrase EditVORDMERSBN{"LANGUAGE", "EditVORDMERSBN", "Edit VORDME/RSBN"};
inline constexpr Phrase RangeKM{"LANGUAGE", "RangeKM", "Range, km"};
inline constexpr Phrase AddPoint{"LANGUAGE", "AddPoint", "Add point"};
inline constexpr Phrase EditPoint{"LANGUAGE", "EditPoint", "Edit point"};
inline constexpr Phrase AddRunway{"LANGUAGE", "AddRunway", "Add runway"};
inline constexpr Phrase EditRunway{"LANGUAGE", "EditRunway", "Edit runway"};
inline constexpr Phrase MagneticCourse{"LANGUAGE", "MagneticCourse", "Magnetic course"};
inline constexpr Phrase DeleteCorr{"LANGUAGE", "DeleteCorr", "Delete correction"};
inline constexpr Phrase Distance{"LANGUAGE", "Distance", "Distance"};
inline constexpr Phrase Fork{"LANGUAGE", "Fork", "Fork"};
inline constexpr Phrase km{"LANGUAGE", "km", "km."};
inline constexpr Phrase gr{"LANGUAGE", "gr", "deg."};
inline constexpr Phrase FAboutTitle{"LANGUAGE", "FAboutTitle", "About"};
inline constexpr Phrase VORDME{"LANGUAGE", "VORDME", "VORDME"};
inline constexpr Phrase RSBN{"LANGUAGE", "RSBN", "RSBN"};
}  // namespace language

// Where a window puts a caption text.
enum class CaptionTarget {
    WindowTitle,  // the window's own caption
    Text,         // caption of the named control (button, label, group box, menu item, check box)
    Hint,         // tool tip of the named control
    Column,       // title of column `index` of the named grid
    Item,         // item `index` of the named radio group
    Label,        // a text the window keeps for drawing (no control); `element` says which
};

struct CaptionEntry
{
    Phrase phrase;
    CaptionTarget target;
    const char* element;  // object name of the control; empty for WindowTitle
    int index;
};

// The captions a window applies in its ApplyLanguage, in order. Empty for an
// unknown window name.
std::span<const CaptionEntry> WindowCaptions(std::string_view windowClass);

}  // namespace arvel
