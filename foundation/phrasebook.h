#pragma once

#include <QString>

#include <span>
#include <string_view>

// Every built-in English text of the program in one place: the messages
// (section PHRASES), the report captions (REPORT), the aircraft names
// (AIRCRAFTS), the words looked up inside messages and the captions each window
// applies (LANGUAGE). A translator's language file needs only the keys it
// translates; everything else falls back to these texts. AllPhrases() and
// CaptionWindows() with WindowCaptions() enumerate every key the program asks
// for.
namespace arvel {

struct Phrase
{
    const char* section;
    const char* key;
    const char* text;  // English default
};

// Looks the phrase up in the current language file (GetPhrase).
QString Tr(const Phrase& phrase);

// The phrases of each section, one line per phrase: X(Name, English default),
// the name being the key in the language file. A new phrase goes into one of
// these lists and nowhere else: the lists make the constants below
// (phrase::Name, report::Name, ...) and AllPhrases(), which the tests use to
// check that the shipped language files translate every key.

// Section PHRASES: messages, questions and start-up status texts.
#define ARVEL_PHRASES(X) \
    X(CalculationIsComplete, "Calculation is complete") \
    X(CalculationOfTheRoute, "Calculation of the route") \
    X(CompressionDB, "Compression database...") \
    X(ConnectingToDB, "Connecting to database...") \
    X(DBFileNotFound, "File of database not found") \
    /* Not in the original phrase set: a damaged database must not pass in silence. */ \
    X(DBFileDamaged, "The database file is damaged. Points and routes stored in the damaged part may be missing or " \
                     "unreadable, and saving may fail. Close the program and put a backup copy of the file in its place.") \
    X(DeletePoint, "Delete point") \
    X(MapNoCoastlines, "No coastlines found") \
    X(MapCoastlineFileUnreadable, "Coastline file cannot be read: ") \
    X(MapNetcdfMissing, "the netCDF library is missing or cannot be loaded") \
    X(MapPointsLeftOut, "Left out, coordinates cannot be read: ") \
    X(MapFitRoute, "Fit route") \
    X(MapFitAirport, "Whole airport") \
    X(MapFitWorld, "Whole world") \
    X(MapZoomIn, "Zoom in") \
    X(MapZoomOut, "Zoom out") \
    X(MapLayers, "Layers") \
    X(MapLayerLand, "Land and water") \
    X(MapLayerBorders, "Borders") \
    X(MapLayerGraticule, "Graticule") \
    X(MapLayerAirports, "Airports") \
    X(MapLayerNDB, "NDB") \
    X(MapLayerVOR, "VOR") \
    X(MapLayerIntersections, "Intersections") \
    X(MapLayerVORDME, "VOR-DME") \
    X(MapLayerRSBN, "RSBN") \
    X(MapLayerRoute, "Route") \
    X(MapKindAirport, "Airport") \
    X(MapKindNDB, "NDB") \
    X(MapKindVOR, "VOR") \
    X(MapKindIntersection, "Intersection") \
    X(MapKindVORDME, "VOR-DME") \
    X(MapKindRSBN, "RSBN") \
    X(MapKindMO, "MO point") \
    X(MapFind, "Find") \
    X(MapFindID, "ID:") \
    X(MapIDNotFound, "No point with this ID: ") \
    X(MapDeclination, "declination") \
    X(DeleteRecord, "Delete record") \
    X(DeleteRoute, "Delete route") \
    X(DeleteRunway, "Delete runway") \
    X(DirectoryNotFound, "Directory not found") \
    X(Error, "Error") \
    X(ErrorDBFileConnect, "Error of the connection to database file") \
    X(ErrorOfApropriation, "Error of apropriation") \
    X(ErrorOfCalculating, "Error of calculating") \
    X(ErrorOfClearing, "Error of clearing") \
    X(ErrorOfEnteringCoordinates, "Error of entering coordinates") \
    X(ErrorOfEnteringLatitude, "Error of entering latitude") \
    X(ErrorOfEnteringLongitude, "Error of entering longitude") \
    X(ErrorOfReadingTheFile, "Error of reading the file ") \
    X(ErrorOfReportOpening, "Error of report opening") \
    X(ErrorOfSavingToFile, "Error of saving to file") \
    X(ErrorQueryOpen, "Error of query opening") \
    X(ErrorRemoving, "Error of removing") \
    X(ErrorSavingRecord, "Error of saving record") \
    X(ErrorTableOpen, "Error of table opening") \
    X(ExportImpossible, "Export impossible") \
    X(ExportIsMadeSuccessfully, "Export is made successfully") \
    X(FieldNotFilled, "Field not filled") \
    X(FileExists, "File exists") \
    X(FileNotFound, "File not found") \
    X(InRouteNoNorOnePoint, "In route no nor one point") \
    X(MagDecFileNotFound, "The file of the magnetic declensions not found") \
    X(MOPointsNotFound, "MO points for airport not found") \
    X(MORunwaysNotFound, "MO runways for airport not found") \
    X(NotMagDecFile, "is not a file of the magnetic declensions") \
    /* Not in the original phrase set: a damaged table must not pass for a declination of 0. */ \
    X(MagDecNotRead, "The magnetic declination could not be read from the simulator's table. Enter it by hand.") \
    X(OpeningRoutes, "Opening routes...") \
    X(PointAlreadyExists, "Point already exists") \
    X(PointDeletingImpossible, "Deleting impossible, point there is in route") \
    X(ReadingMSFS2004, "Reading MSFS2004...") \
    X(ReadingSettings, "Reading settings...") \
    X(RemoveRSBN, "Remove RSBN") \
    X(ReplaceTheFile, "Replace the file") \
    X(RouteCalculate, "Route calculate") \
    X(RouteMustContainNotLessTwoPoints, "Route must contain not less two points") \
    X(RouteNoCalculate, "Route no calculate") \
    X(RSBNIsNotFoundWithinRange, "RSBN is not found within range") \
    X(StartInterface, "Start the interface...") \
    X(VORDMERSBNIsNotFoundWithinRange, "VORDME/RSBN is not found within range") \
    X(WrongFormatOfTheFile, "Wrong format of the file ") \
    /* Not in the original phrase set: an edit says what it deletes or clears before it does it, a number out of range says the range, and a window whose changes cannot be saved can still be closed. "%1", "%2" ... are filled in when the text is shown. */ \
    X(NoLongerAirportAsk, "%1 will no longer be an airport. Saving deletes:") \
    X(RunwaysToDelete, "runways: %1") \
    X(MOPointsToDelete, "MO points and their calculation: %1") \
    X(BeaconChangeAsk, "The type, angle or position of beacon %1 has changed, so what was computed with it no longer holds. Saving:") \
    X(BeaconRoutePointsUnlinked, "takes the beacon off route points: %1 (%2)") \
    X(BeaconAirportsUnlinked, "takes the beacon off airports: %1 (%2)") \
    X(BeaconCorrectionsCleared, "clears runway corrections: %1") \
    X(SaveAsk, "Save?") \
    X(NumberOutOfRange, "%1: enter a number from %2 to %3") \
    X(CloseWithoutSaving, "Close without saving these changes?") \
    X(NoAirportsForRoute, "There are no airports in the database. A route runs from one airport to another: add airports (points of type Airport) or import the world data first.") \
    X(FrequencyNotNumber, "%1: enter the frequency as a number, such as 375.5 or 114.5") \
    /* Not in the original phrase set: runways beyond the MO report's ten column groups are named, not dropped unseen. */ \
    X(MORunwaysLeftOut, "Only the first 10 runways with a threshold are calculated; left out:") \
    /* Not in the original phrase set: what the exchange with the simulator says where the old texts would report a silent loss or a wrong file as success. */ \
    X(ImportMagDecNotRead, "The magnetic declination of the new points cannot be read from the simulator's table. The flight plan is not imported.") \
    X(Q40NorthEastOnly, "The Q-40 takes points of the northern and eastern hemispheres only. Export impossible because of the point") \
    X(Q40PointsLeftOut, "The Q-40 holds 90 points. Points of the route not written:") \
    X(NALegsLeftOut, "The cell holds 65 legs. Legs of the route not written:") \
    /* Not in the original phrase set: why a file of the program itself is not replaced by an output. */ \
    X(OwnFileDatabase, "It is the program's database (or a file kept beside it): it is not replaced. Choose another file.") \
    X(OwnFileSettings, "It is the program's settings file: it is not replaced. Choose another file.") \
    X(OwnFileLanguage, "It is a language file of the program: it is not replaced. Choose another file.") \
    X(OwnFileTemplate, "It is a report template of the program: it is not replaced. Choose another file.") \
    X(OwnFileDeclinationTable, "It is the simulator's declination table: it is not replaced. Choose another file.") \
    X(OwnFileWorldData, "It is a world data file of the program: it is not replaced. Choose another file.") \
    X(OwnFileProgram, "It is the program itself: it is not replaced. Choose another file.") \
    X(OwnFileInput, "It is a file this command reads: it is not replaced. Choose another file.") \
    /* Not in the original phrase set: why the database file cannot be opened. "%1" is a file name. */ \
    X(DBMissing, "The file does not exist.") \
    X(DBEmpty, "The file is empty.") \
    X(DBNotDatabase, "The file is not a database.") \
    X(DBForeign, "The file is a database of another program.") \
    X(DBDamagedFile, "The file is damaged.") \
    X(DBUnreadable, "The file cannot be read.") \
    X(DBReadOnlyFolder, "The folder of the file cannot be written.") \
    X(DBReadOnlyFile, "The file cannot be written.") \
    X(DBDiskFull, "The disk is full.") \
    X(DBLocked, "The file is locked by another program.") \
    X(DBDiskError, "The disk reports an error.") \
    X(DBForeignJournal, "Beside the file lies %1, left by an interrupted write of another database file. Nothing is changed: move it away, or put back the database it belongs to.") \
    /* The world data import, the first start and the declination table update (not in the original phrase set). "%1", "%2" ... stand for numbers and names filled in when the text is shown; a translation keeps them. */ \
    X(WorldReading, "Reading the world data...") \
    X(WorldAirports, "Airports...") \
    X(WorldRunways, "Runways...") \
    X(WorldNavaids, "NDB, VOR and VOR-DME...") \
    X(WorldSaving, "Saving...") \
    X(WorldCounts, "%1: %2 added, %3 updated, %4 unchanged") \
    X(WorldAirportsLabel, "Airports") \
    X(WorldRunwaysLabel, "Runways") \
    X(WorldNdbLabel, "NDB") \
    X(WorldVorLabel, "VOR") \
    X(WorldBeaconsLabel, "VOR-DME beacons") \
    X(WorldNoIdentifier, "Skipped, without identifier: %1") \
    X(WorldNoPosition, "Skipped, without position: %1") \
    X(WorldNoFrequency, "Skipped, VOR-DME without frequency: %1") \
    X(WorldUsersOwn, "Left as they are, already in your database: %1") \
    X(WorldRepeated, "Skipped, repeated in the data: %1") \
    X(WorldOverLimit, "Runways beyond the ten of an airport: %1") \
    X(NoDatabaseWithoutSimulator, "No database was created: Arvel needs the simulator folder first, or \"Continue without the simulator\". The next start asks again.") \
    X(OwnMagDecNotMade, "The declination table could not be made from the World Magnetic Model:") \
    X(NeedsSimulatorFolder, "This export writes into the simulator's folders, and Arvel runs without the simulator. Choose the simulator folder in Settings, page \"Simulator\".") \
    X(RefreshMsNone, "Every stored declination agrees with the table.") \
    X(RefreshMsAsk, "Points: %1, runway thresholds: %2 get a new declination from the table; calculated routes through those points that become not calculated: %3. Go on?") \
    X(RefreshMsDone, "Stored declinations refreshed: points %1, runway thresholds %2; routes to calculate again: %3.") \
    X(SimulatorFolderSaved, "The simulator folder is set.") \
    X(WorldKeptEdited, "Left as you changed them: %1") \
    X(WorldKeptDeleted, "Left deleted, as you deleted them: %1") \
    X(WorldKindAirport, "Airport") \
    X(WorldKindNavaid, "NDB / VOR") \
    X(WorldKindBeacon, "VOR-DME") \
    X(WorldKindRunway, "Runway") \
    X(WorldEditChanged, "changed") \
    X(WorldEditDeleted, "deleted") \
    X(WorldEditsNone, "You have changed or deleted no row of the world data.") \
    X(WorldRestoreAsk, "Put %1 back as the world data has it? What you changed in it is lost.") \
    X(WorldRestored, "%1 is back as the world data has it.") \
    X(WorldRestoreFailed, "The row could not be restored; the database is as it was.") \
    X(WorldRestoreAirportFirst, "The runway's airport is not in the database: restore the airport first.") \
    X(WorldRestoreTooManyRunways, "The airport has ten runways already.") \
    X(WorldImported, "The world data is imported.") \
    X(WorldCancelled, "The import is cancelled; the database is as it was.") \
    X(WorldImportFailed, "The world data could not be imported; the database is as it was.") \
    X(WorldNoCountry, "Choose at least one country.") \
    X(WorldDataNotFound, "The world data is not found") \
    X(WorldNeedsMagDec, "The world data needs the simulator's declination table, which cannot be read:") \
    X(DBFileNotCreated, "The database file cannot be created") \
    X(MagDecUpdateAsk, "Replace the simulator's declination table with the World Magnetic Model's for %1?") \
    X(MagDecLargestChange, "Largest change: %1 deg. at %2 %3.") \
    X(MagDecOldUnreadable, "The present table cannot be read.") \
    X(MagDecBackupMade, "The present file is kept as %1.") \
    X(MagDecBackupKept, "The backup of the simulator's own table, %1, stays as it is.") \
    X(MagDecUpdated, "The declination table is updated for %1. Points already in the database keep their declinations.") \
    X(MagDecUpdateFailed, "The declination table could not be updated; the old file is as it was.") \
    /* Plans of other programs and route texts (not in the original phrase set). A reason in brackets follows "Wrong format of the file NAME". */ \
    X(PlanPointsMatched, "Points found in the database: %1") \
    X(PlanPointsCreated, "New points: %1") \
    X(PlanShortIds, "Short IDs made for long names: %1") \
    X(PlanSeveralCandidates, "%1 (%2): %3 points of this ID and type are in the database; the one nearest to the previous point is taken.") \
    X(PlanPointNotFound, "%1 (%2) has no position in the plan and is not in the database. The route is not imported.") \
    X(PlanNotAPlan, "not a flight plan") \
    X(PlanXmlDamaged, "the XML text is damaged or cut off at line %1") \
    X(PlanXmlDtd, "document type declarations and entities are not accepted") \
    X(PlanXmlEncoding, "the encoding %1 is not known") \
    X(PlanTooFewWaypoints, "the plan holds fewer than two waypoints") \
    X(PlanBadPosition, "waypoint %1 (%2): the position cannot be read or is out of range") \
    X(PlanBadLine, "line %1 cannot be read") \
    X(PlanWaypointCount, "%1 waypoints announced, %2 found") \
    X(RouteTextTooShort, "The route holds fewer than two points.") \
    X(RouteTextAirway, "%1 is an airway: airways are not in the database. Give the points of the route instead.") \
    X(RouteTextUnknown, "%1 is not in the database.") \
    X(RouteTextPrompt, "Route (points, DCT, coordinates such as 5630N03500E):") \
    X(PlanFilterAll, "All flight plans") \
    X(PlanFilterXml, "XML flight plans") \
    X(PlanFilterFs9, "Flight plans MSFS2004") \
    X(PlanFilterFms, "X-Plane flight plans") \
    X(PlanFilterText, "Route texts") \
    X(PlanFilterAllFiles, "All files") \
    /* The user's own program folder of an installed program (not in the original phrase set). */ \
    X(UserFolderNotMade, "The folder for your files cannot be made or filled:") \
    X(NewerShippedFiles, "This version of Arvel brings new versions of files you have changed. Your files are kept as they are; each new version lies beside yours:")

// Section REPORT: captions printed in the reports.
#define ARVEL_REPORT_PHRASES(X) \
    X(ATarg, "A targ") \
    X(ATIS, "ATIS") \
    X(BPRM, "BPRM") \
    X(CalculationForPointsOfMO, "Calculation for points of MO") \
    X(DepAirport, "Dep. airport") \
    X(DestAirport, "Dest. airport") \
    X(DistanceKm, "Distance, km.") \
    X(DPRM, "DPRM") \
    X(DTarg, "D targ") \
    X(F, "ft") \
    X(FLM, "FL, m.") \
    X(FLTransition, "Transition FL") \
    X(ForAirport, "For airport") \
    X(ForkDeg, "Fork, deg.") \
    X(Frequency, "Frequency") \
    X(HAP, "H a/p") \
    X(HTransition, "Transition H") \
    X(ILS, "ILS") \
    X(IPU, "IPU") \
    X(IZPU, "IZPU") \
    X(Latitude, "Latitude") \
    X(Longitude, "Longitude") \
    X(LPT, "LPT") \
    X(M, "m") \
    X(MagCourse, "Mag. course") \
    X(MapAngle, "Map angle") \
    X(MBar, "mBar") \
    X(MD, "MD") \
    X(Mhz, "MHz") \
    X(MMHg, "mm Hg") \
    X(MPU, "MPU") \
    X(OZMPUp, "OZMPUp") \
    X(OZMPUv, "OZMPUv") \
    X(Point, "Point") \
    X(Pp, "Pp") \
    X(Pv, "Pv") \
    X(Route, "Route") \
    X(Runway, "Runway") \
    X(S, "S") \
    X(Sm, "Sm") \
    X(SPas, "S pas") \
    X(SRem, "S rem") \
    X(Type, "Type") \
    X(VORDMERSBN, "VORDME/RSBN") \
    X(VORDMERSBNCorrection, "VORDME/RSBN correction") \
    X(Zm, "Zm") \
    X(InchHg, "\" Hg")

// Section AIRCRAFTS: the aircraft of the navigation-computer export.
#define ARVEL_AIRCRAFT_PHRASES(X) \
    X(Varnek, "Varnek") \
    X(Oskelo, "Oskelo") \
    X(Trumava, "Trumava")

// Section LANGUAGE: words looked up when a message or caption is shown (the
// captions a window applies are its WindowCaptions table below).
#define ARVEL_LANGUAGE_PHRASES(X) \
    X(AddVORDMERSBN, "Add VORDME/RSBN") \
    X(EditVORDMERSBN, "Edit VORDME/RSBN") \
    X(RangeKM, "Range, km") \
    X(AddPoint, "Add point") \
    X(EditPoint, "Edit point") \
    X(AddRunway, "Add runway") \
    X(EditRunway, "Edit runway") \
    X(MagneticCourse, "Magnetic course") \
    /* Not in the original phrase set: the typed declination's name in messages. */ \
    X(MagneticDeclination, "Magnetic declination") \
    X(DeleteCorr, "Delete correction") \
    X(Distance, "Distance") \
    X(Fork, "Fork") \
    X(km, "km.") \
    X(gr, "deg.") \
    X(FAboutTitle, "About") \
    /* Not in the original phrase set: the About dialog's line above the folder in use. */ \
    X(ProgramFolderInUse, "Your files are in:") \
    X(VORDME, "VORDME") \
    X(RSBN, "RSBN") \
    /* The title of the preview's file dialog (also its button's caption). */ \
    X(SaveToPDF, "Save as PDF") \
    /* Not in the original phrase set: the buttons of the message boxes. */ \
    X(Yes, "Yes") \
    X(No, "No") \
    X(OK, "OK")

namespace phrase {
#define X(name, text) inline constexpr Phrase name{"PHRASES", #name, text};
ARVEL_PHRASES(X)
#undef X
// Variants some callers pass as their default, under the key of the phrase they vary.
inline constexpr Phrase RouteMustContainNotLessTwoPoints_Editor{"PHRASES", RouteMustContainNotLessTwoPoints.key, "The route must contain not less two points"};
inline constexpr Phrase RouteNoCalculate_Meter{"PHRASES", RouteNoCalculate.key, "Route no calculate "};
}  // namespace phrase

namespace report {
#define X(name, text) inline constexpr Phrase name{"REPORT", #name, text};
ARVEL_REPORT_PHRASES(X)
#undef X
}  // namespace report

namespace aircrafts {
#define X(name, text) inline constexpr Phrase name{"AIRCRAFTS", #name, text};
ARVEL_AIRCRAFT_PHRASES(X)
#undef X
}  // namespace aircrafts

namespace language {
#define X(name, text) inline constexpr Phrase name{"LANGUAGE", #name, text};
ARVEL_LANGUAGE_PHRASES(X)
#undef X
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

// Every window that has a WindowCaptions table.
std::span<const std::string_view> CaptionWindows();

// Every phrase of the section lists above, in list order (the variants share
// their phrase's key and are left out).
std::span<const Phrase> AllPhrases();

}  // namespace arvel
