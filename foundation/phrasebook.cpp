/*
 * Holds the English caption tables of the windows as compile-time data and serves them, with the
 * phrase lists of the header, through a few read-only lookups. A window's class name leads through
 * kCaptionWindows to its table, whose rows pair a phrase with the place that shows it. Tr() is the
 * way from such a phrase to the text in the current language, with the English text going along as
 * the default. The enumerating functions return views of the same static arrays, so nothing is
 * allocated, no state changes and no order of calls is needed. A new window needs both its table
 * and a row in kCaptionWindows.
 */
#include "foundation/phrasebook.h"

#include "foundation/phrases.h"

#include <array>

namespace arvel {

// Hands the phrase's section, key and English default to GetPhrase in one call. The result is a
// QString of its own and nothing is remembered here, so a text fetched earlier does not follow a
// later change of language: the caller has to ask again.
QString Tr(const Phrase& p)
{
    // The section and key are wrapped as Latin-1 without copying, which suits the plain ASCII
    // names used as keys. The default text is decoded as UTF-8 instead, so an English text may
    // hold characters beyond ASCII; reading it as Latin-1 would garble them.
    return GetPhrase(QLatin1String(p.section), QLatin1String(p.key), QString::fromUtf8(p.text));
}

namespace {

using T = CaptionTarget;

// Each row reads: phrase (section, key, English default), kind of target, object name, index. The
// size in the array type is kept by hand: with more rows than it says the code does not compile,
// but with fewer the missing ones become entries with null pointers and target WindowTitle,
// without any error. Change the number together with the rows. This table has no WindowTitle row,
// so the window's title does not come from here.
constexpr std::array<CaptionEntry, 11> kTF_Beacon{{
    {{"LANGUAGE", "Type", "Type"}, T::Text, "RType", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Text, "LPointID", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Text, "LPointName", 0},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Text, "LLat", 0},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Text, "LLon", 0},
    {{"LANGUAGE", "Frequency", "Frequency"}, T::Text, "LFreq", 0},
    {{"LANGUAGE", "Angle", "Angle"}, T::Text, "LAngle", 0},
    {{"LANGUAGE", "Channel", "Channel"}, T::Text, "LChannel", 0},
    {{"LANGUAGE", "RangeKM", "Range, km"}, T::Text, "LRange", 0},
    {{"LANGUAGE", "Save", "Save"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
}};

// The index is used by the Column rows, which cover columns 0 to 7 of G1 here; the other rows
// carry 0 as a filler. If the grid's columns are reordered, these indexes must move with them, or
// a title ends up above the wrong data.
constexpr std::array<CaptionEntry, 15> kTF_RSBN{{
    {{"LANGUAGE", "FRSBNTitle", "VORDME/RSBN database"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
    {{"LANGUAGE", "Add", "Add"}, T::Text, "BNew", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "BDel", 0},
    {{"LANGUAGE", "Edit", "Edit"}, T::Text, "BEdit", 0},
    {{"LANGUAGE", "SearchByID", "Search by ID"}, T::Hint, "PID", 0},
    {{"LANGUAGE", "SearchByName", "Search by Name"}, T::Hint, "PName", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "G1", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "G1", 1},
    {{"LANGUAGE", "Type", "Type"}, T::Column, "G1", 2},
    {{"LANGUAGE", "Angle", "Angle"}, T::Column, "G1", 3},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Column, "G1", 4},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Column, "G1", 5},
    {{"LANGUAGE", "Channel", "Channel"}, T::Column, "G1", 6},
    {{"LANGUAGE", "Frequency", "Frequency"}, T::Column, "G1", 7},
}};

// The key Frequency stands in two rows, for GBF and for LFreq. Both look up the same entry of the
// language file, so a translator writes it once, and the two captions cannot be translated
// differently unless one of them gets a key of its own.
constexpr std::array<CaptionEntry, 12> kTF_VPP{{
    {{"LANGUAGE", "Runway", "Runway"}, T::Text, "GBRunway", 0},
    {{"LANGUAGE", "Frequency", "Frequency"}, T::Text, "GBF", 0},
    {{"LANGUAGE", "MagneticCourse", "Magnetic course"}, T::Text, "GBMC", 0},
    {{"LANGUAGE", "DPRM", "DPRM"}, T::Text, "LDPRM", 0},
    {{"LANGUAGE", "BPRM", "BPRM"}, T::Text, "LBPRM", 0},
    {{"LANGUAGE", "Frequency", "Frequency"}, T::Text, "LFreq", 0},
    {{"LANGUAGE", "Save", "Save"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "ManualEnteringMD", "Manual entering the magnetic declension"}, T::Text, "LHMS", 0},
    {{"LANGUAGE", "RunwayButtEnd", "Runway butt end"}, T::Text, "CFT", 0},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Text, "LLat", 0},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Text, "LLon", 0},
}};

// Has no WindowTitle row either; the five rows caption only labels and buttons. The keys ID,
// Latitude, Longitude, Save and Cancel are shared with other tables, so rewording one of them in a
// language file changes those windows too.
constexpr std::array<CaptionEntry, 5> kTF_GOP{{
    {{"LANGUAGE", "ID", "ID"}, T::Text, "LPointID", 0},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Text, "LLat", 0},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Text, "LLon", 0},
    {{"LANGUAGE", "Save", "Save"}, T::Text, "BSave", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
}};

// Object names count only within their own window. GM is also a grid name in kTF_RSBNSel, where
// column 3 is a distance, while column 3 here is the latitude. Rows therefore cannot be copied
// between the two tables without checking their indexes.
constexpr std::array<CaptionEntry, 12> kTF_PPMSel{{
    {{"LANGUAGE", "SelectPoint", "Select point"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "OK", "OK"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "GM", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "GM", 1},
    {{"LANGUAGE", "Type", "Type"}, T::Column, "GM", 2},
    // Where each point lies, and how far from the route's neighbouring point.
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Column, "GM", 3},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Column, "GM", 4},
    {{"LANGUAGE", "DistanceKm", "Distance, km"}, T::Column, "GM", 5},
    {{"LANGUAGE", "TrueTrack", "True track"}, T::Column, "GM", 6},
    {{"LANGUAGE", "SearchByID", "Search by ID"}, T::Hint, "PID", 0},
    {{"LANGUAGE", "SearchByName", "Search by name"}, T::Hint, "PName", 0},
}};

// MOPoints serves twice, as the window's title and as the caption of LGOP, because a row is
// defined by its target and not by its key. The same key may appear in as many rows as there are
// places showing it.
constexpr std::array<CaptionEntry, 12> kTF_GOPunkts{{
    {{"LANGUAGE", "MOPoints", "MO points"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Airport", "Airport"}, T::Text, "LAirport", 0},
    {{"LANGUAGE", "MOPoints", "MO points"}, T::Text, "LGOP", 0},
    {{"LANGUAGE", "Add", "Add"}, T::Text, "BAdd", 0},
    {{"LANGUAGE", "FromDB", "From database"}, T::Text, "BFromDB", 0},
    {{"LANGUAGE", "Edit", "Edit"}, T::Text, "BEdit", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "BDel", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "G1", 0},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Column, "G1", 1},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Column, "G1", 2},
    {{"LANGUAGE", "SearchByID", "Search by ID"}, T::Hint, "PFID", 0},
}};

// The Column rows do not stand in column order: MC is column 7 and comes before ILSFreq, column 3,
// and IZPU, column 8, comes before Latitude, column 4. The index alone decides where a title goes,
// so a new row must be given the grid's real column number and not its position in this list.
// Together the nine rows cover columns 0 to 8 of G1.
constexpr std::array<CaptionEntry, 25> kTF_AP{{
    {{"LANGUAGE", "Airport", "Airport"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Runways", "Runways"}, T::Text, "GroupBox2", 0},
    {{"LANGUAGE", "Elevation", "Elevation"}, T::Text, "LHAP", 0},
    {{"LANGUAGE", "Ft", "ft"}, T::Text, "Lft", 0},
    {{"LANGUAGE", "Mt", "m"}, T::Text, "Lm", 0},
    {{"LANGUAGE", "FLTransition", "FL of the transition"}, T::Text, "LFLPer", 0},
    {{"LANGUAGE", "HeightTransition", "Height of the transition"}, T::Text, "LHPer", 0},
    {{"LANGUAGE", "ATIS", "ATIS"}, T::Text, "LATIS", 0},
    {{"LANGUAGE", "VORDMERSBN", "VORDME/RSBN"}, T::Text, "LRSBN", 0},
    {{"LANGUAGE", "Add", "Add"}, T::Text, "Badd", 0},
    {{"LANGUAGE", "Edit", "Edit"}, T::Text, "Bedit", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "Bdel", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
    {{"LANGUAGE", "MOPoints", "MO points"}, T::Text, "BGOPoints", 0},
    {{"LANGUAGE", "Select", "Select"}, T::Text, "BRSBNSel", 0},
    {{"LANGUAGE", "Remove", "Remove"}, T::Text, "BRSBNDel", 0},
    {{"LANGUAGE", "Runway", "Runway"}, T::Column, "G1", 0},
    {{"LANGUAGE", "DPRM", "DPRM"}, T::Column, "G1", 1},
    {{"LANGUAGE", "BPRM", "BPRM"}, T::Column, "G1", 2},
    {{"LANGUAGE", "MC", "MC"}, T::Column, "G1", 7},
    {{"LANGUAGE", "ILSFreq", "ILS freq."}, T::Column, "G1", 3},
    {{"LANGUAGE", "IZPU", "IZPU"}, T::Column, "G1", 8},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Column, "G1", 4},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Column, "G1", 5},
    {{"LANGUAGE", "MD", "MD"}, T::Column, "G1", 6},
}};

// An object's name is no guide to its caption: Properties1 takes the text Calculate, the same as
// BGOCalc, and Properties2 takes Properties, the same as BAP. When looking for the source of a
// text, go by the row and not by the name.
constexpr std::array<CaptionEntry, 12> kTF_GOReady{{
    {{"LANGUAGE", "CalculatingMO", "Calculating MO"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Airport", "Airport"}, T::Text, "LAP", 0},
    {{"LANGUAGE", "ShowOnlyReadyMO", "Show only ready for MO"}, T::Text, "LShowReady", 0},
    {{"LANGUAGE", "Calculate", "Calculate"}, T::Text, "BGOCalc", 0},
    {{"LANGUAGE", "Properties", "Properties"}, T::Text, "BAP", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
    {{"LANGUAGE", "Calculate", "Calculate"}, T::Text, "Properties1", 0},
    {{"LANGUAGE", "Properties", "Properties"}, T::Text, "Properties2", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "G1", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "G1", 1},
    {{"LANGUAGE", "RWReadyForMO", "Runways ready for MO"}, T::Column, "G1", 2},
    {{"LANGUAGE", "SearchByName", "Search by name"}, T::Hint, "PName", 0},
}};

// RGAir is addressed in two ways: its Text row sets the caption of the group itself, and its Item
// rows name the choices 0, 1 and 2. The item indexes must keep to the order in which the window
// counts its choices, otherwise a choice would be shown under another aircraft's name. The names
// come from section AIRCRAFTS, not LANGUAGE.
constexpr std::array<CaptionEntry, 8> kTF_PSH{{
    {{"LANGUAGE", "FNA", "Export to NA"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "ChooseCell", "Choose number of cell"}, T::Text, "GB1", 0},
    {{"LANGUAGE", "Aircraft", "Aircraft"}, T::Text, "RGAir", 0},
    {{"AIRCRAFTS", "Varnek", "Varnek"}, T::Item, "RGAir", 0},
    {{"AIRCRAFTS", "Oskelo", "Oskelo"}, T::Item, "RGAir", 1},
    {{"AIRCRAFTS", "Trumava", "Trumava"}, T::Item, "RGAir", 2},
    {{"LANGUAGE", "OK", "OK"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
}};

// The aircraft names are Text rows for three separate labels here, while kTF_PSH shows the same
// keys as items of one group; a single translation under AIRCRAFTS serves both. The long notes are
// looked up by their short keys like any other caption, so rewording the English default leaves
// the key, and with it an existing translation, as it was.
constexpr std::array<CaptionEntry, 20> kTF_Setup{{
    {{"LANGUAGE", "Settings", "Settings"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "OK", "OK"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "Language", "Language"}, T::Text, "Tab1", 0},
    {{"LANGUAGE", "UseMainLang", "Use main language (English)"}, T::Item, "RGLang", 0},
    {{"LANGUAGE", "UseAddLangs", "Use additional languages"}, T::Item, "RGLang", 1},
    // The declination table page (not in the original window).
    {{"LANGUAGE", "MagDecTab", "Declination table"}, T::Text, "Tab2", 0},
    {{"LANGUAGE", "MagDecNote", "The simulator's declination table dates from its release; today's declinations differ by several degrees in places. A new table is computed from the World Magnetic Model for today, and the old file stays beside it as a backup."}, T::Text, "LMagDecNote", 0},
    {{"LANGUAGE", "MagDecFile", "Table of the simulator:"}, T::Text, "LMagDecFile", 0},
    {{"LANGUAGE", "UpdateMagDec", "Update the simulator's declination table"}, T::Text, "BMagDec", 0},
    {{"LANGUAGE", "RefreshMsNote", "Points and runway thresholds keep the declination they were saved with. After a new table, bring those read from a table up to it (typed ones stay):"}, T::Text, "LRefreshNote", 0},
    {{"LANGUAGE", "RefreshMs", "Refresh stored declinations"}, T::Text, "BRefreshMs", 0},
    // The simulator page (not in the original window).
    {{"LANGUAGE", "SimulatorTab", "Simulator"}, T::Text, "Tab3", 0},
    {{"LANGUAGE", "SimulatorFolder", "Simulator folder (FS9):"}, T::Text, "LFSPath", 0},
    {{"LANGUAGE", "ChooseFolder", "Choose..."}, T::Text, "BFSPath", 0},
    {{"LANGUAGE", "NoSimulatorCheck", "Without the simulator: declinations from the World Magnetic Model"}, T::Text, "CNoSim", 0},
    {{"LANGUAGE", "NADataFolders", "Data folders of the navigation computers, below the simulator folder:"}, T::Text, "LNAData", 0},
    {{"AIRCRAFTS", "Varnek", "Varnek"}, T::Text, "LVarnek", 0},
    {{"AIRCRAFTS", "Oskelo", "Oskelo"}, T::Text, "LOskelo", 0},
    {{"AIRCRAFTS", "Trumava", "Trumava"}, T::Text, "LTrumava", 0},
}};

// The simulator folder chooser.
constexpr std::array<CaptionEntry, 5> kTF_Shell{{
    {{"LANGUAGE", "ShellTitle", "Choose FS9 directory"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "ShellHint", "Choose the folder of Microsoft Flight Simulator 2004 (FS9): the one holding Scenery\\BASE\\Scenery\\magdec.bgl, whose declination table gives every point its declination. The exports to the Q-40 and the navigation computers write below it."}, T::Text, "LHint", 0},
    {{"LANGUAGE", "ContinueWithoutSim", "Continue without the simulator"}, T::Text, "BNoSim", 0},
    {{"LANGUAGE", "OK", "OK"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
}};

// The two airport lists are captioned in parallel: GAPFrom and GAPTo take the same column titles,
// and their search fields the same hints. A change to one side usually needs its twin on the
// other, since nothing links the rows.
constexpr std::array<CaptionEntry, 13> kTF_RCreate{{
    {{"LANGUAGE", "FRCreateTitle", "Creating the route"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "DepAP", "Dep. Airport"}, T::Text, "GBAPFrom", 0},
    {{"LANGUAGE", "DestAP", "Dest. Airport"}, T::Text, "GBAPTo", 0},
    {{"LANGUAGE", "OK", "OK"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "GAPFrom", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "GAPFrom", 1},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "GAPTo", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "GAPTo", 1},
    {{"LANGUAGE", "SearchByID", "Search by ID"}, T::Hint, "PAPFromFind1", 0},
    {{"LANGUAGE", "SearchByName", "Search by name"}, T::Hint, "PAPFromFind2", 0},
    {{"LANGUAGE", "SearchByID", "Search by ID"}, T::Hint, "PAPToFind1", 0},
    {{"LANGUAGE", "SearchByName", "Search by name"}, T::Hint, "PAPToFind2", 0},
}};

// The default text belongs to the row and not to the key. DistKM falls back to "Distance" here but
// to "Distance, km" in kTF_Points; once a language file translates DistKM, both places ask for
// that one entry. The two Label rows at the end name texts for drawing and not controls, so there
// is no object of that name to be expected from them.
constexpr std::array<CaptionEntry, 9> kTF_RSBNSel{{
    {{"LANGUAGE", "SelectBeacon", "Select beacon"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "OK", "OK"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "GM", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "GM", 1},
    {{"LANGUAGE", "Type", "Type"}, T::Column, "GM", 2},
    {{"LANGUAGE", "DistKM", "Distance"}, T::Column, "GM", 3},
    {{"LANGUAGE", "VORDME", "VORDME"}, T::Label, "VORDME", 0},
    {{"LANGUAGE", "RSBN", "RSBN"}, T::Label, "RSBN", 0},
}};

// Columns 3 and 5 of GPPM have no row, so this table gives them no title; the indexes jump from 2
// to 4 and from 4 to 6 on purpose of matching the grid and must not be closed up. BOK carries
// Close in this window, while other tables give a BOK the text OK or Save. The key Point is used
// for the group GBPPM as well as for column 1.
constexpr std::array<CaptionEntry, 33> kTF_Points{{
    {{"LANGUAGE", "FPointsTitle", "View/edit route"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Route", "Route"}, T::Text, "GBRoute", 0},
    {{"LANGUAGE", "Point", "Point"}, T::Text, "GBPPM", 0},
    {{"LANGUAGE", "Correction", "Correction"}, T::Text, "GBRSBN", 0},
    {{"LANGUAGE", "Service", "Service"}, T::Text, "GBService", 0},
    {{"LANGUAGE", "PointsOfRoute", "Points of route"}, T::Text, "GBPoints", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Text, "LName", 0},
    {{"LANGUAGE", "FLMet", "FL, meters"}, T::Text, "LFL", 0},
    {{"LANGUAGE", "DepAP", "Dep. airport"}, T::Text, "LDep", 0},
    {{"LANGUAGE", "DestAP", "Dest. airport"}, T::Text, "LDest", 0},
    {{"LANGUAGE", "DistKM", "Distance, km"}, T::Text, "LS", 0},
    {{"LANGUAGE", "Fork", "Fork"}, T::Text, "LFork", 0},
    {{"LANGUAGE", "Add", "Add"}, T::Text, "BNewP", 0},
    {{"LANGUAGE", "Change", "Change"}, T::Text, "BEditP", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "BDelP", 0},
    {{"LANGUAGE", "SelectBeacon", "Select beacon"}, T::Text, "BSelectM", 0},
    {{"LANGUAGE", "DeleteCorr", "Delete correction"}, T::Text, "BDelM", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Print", "Print"}, T::Text, "BPrint", 0},
    {{"LANGUAGE", "ExportToPLN", "Export to *.pln"}, T::Text, "BToPLN", 0},
    // Not in the original window: the XML flight plan of the simulators after FS2004.
    {{"LANGUAGE", "ExportToXML", "Export as XML flight plan"}, T::Text, "BToXML", 0},
    {{"LANGUAGE", "ExportToQ40", "Export to Q-40"}, T::Text, "BToQ40", 0},
    {{"LANGUAGE", "ExportToNA", "Export to NA"}, T::Text, "BToPSh", 0},
    {{"LANGUAGE", "Calculate", "Calculate"}, T::Text, "BCalc", 0},
    // Not in the original window: shows or hides the route's map.
    {{"LANGUAGE", "MapShowMap", "Map"}, T::Text, "CBMap", 0},
    {{"LANGUAGE", "Num", "#"}, T::Column, "GPPM", 0},
    {{"LANGUAGE", "Point", "Point"}, T::Column, "GPPM", 1},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "GPPM", 2},
    {{"LANGUAGE", "MPU", "MPU"}, T::Column, "GPPM", 4},
    {{"LANGUAGE", "VORDME_RSBN", "VORDME /RSBN"}, T::Column, "GPPM", 6},
    {{"LANGUAGE", "RSBNName", "RSBN name"}, T::Column, "GPPM", 7},
    {{"LANGUAGE", "PunktProperties", "Punkt properties"}, T::Item, "PMenu1", 0},
    {{"LANGUAGE", "AirportProperties", "Airport properties"}, T::Item, "PMenu1", 1},
}};

// The labels LPointID and LPointName use the keys PointID and PointName here, whereas kTF_Beacon
// gives labels of the same names the keys ID and Name. These are separate entries in a language
// file, so translating one pair does not cover the other.
constexpr std::array<CaptionEntry, 9> kTF_PPM{{
    {{"LANGUAGE", "PointType", "Point type"}, T::Text, "LPointType", 0},
    {{"LANGUAGE", "PointID", "Point ID"}, T::Text, "LPointID", 0},
    {{"LANGUAGE", "PointName", "Point name"}, T::Text, "LPointName", 0},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Text, "LLat", 0},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Text, "LLon", 0},
    {{"LANGUAGE", "Frequency", "Frequency"}, T::Text, "LFreq", 0},
    {{"LANGUAGE", "Save", "Save"}, T::Text, "BOK", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "ManualEnteringMD", "Manual entering the magnetic declension"}, T::Text, "LHMS", 0},
}};

// G1 is laid out differently from the G1 of kTF_RSBN: Frequency is column 3 here and column 7
// there, and Latitude is column 4 in both. Each table follows its own window's grid.
constexpr std::array<CaptionEntry, 15> kTF_Punkts{{
    {{"LANGUAGE", "FPunktsTitle", "Points database"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
    {{"LANGUAGE", "Add", "Add"}, T::Text, "BNew", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "BDel", 0},
    {{"LANGUAGE", "Edit", "Edit"}, T::Text, "BEdit", 0},
    {{"LANGUAGE", "Airport", "Airport"}, T::Text, "BAP", 0},
    {{"LANGUAGE", "SearchByID", "Search by ID"}, T::Hint, "PID", 0},
    {{"LANGUAGE", "SearchByName", "Search by name"}, T::Hint, "PName", 0},
    {{"LANGUAGE", "ID", "ID"}, T::Column, "G1", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "G1", 1},
    {{"LANGUAGE", "Type", "Type"}, T::Column, "G1", 2},
    {{"LANGUAGE", "Frequency", "Frequency"}, T::Column, "G1", 3},
    {{"LANGUAGE", "Latitude", "Latitude"}, T::Column, "G1", 4},
    {{"LANGUAGE", "Longitude", "Longitude"}, T::Column, "G1", 5},
    {{"LANGUAGE", "MagDec", "Mag. dec."}, T::Column, "G1", 6},
}};

// Several commands appear under two objects, and both rows have to stay for both to be captioned:
// Quit goes to BQuit and Quit1, Delete to BDel and Delete1, ViewEdit to BEdit and ViewEdit1.
// Sharing the key keeps the two wordings equal in every language. BNew takes the text of ImportPln
// in this window, though in kTF_RSBN and kTF_Punkts a BNew is captioned Add.
constexpr std::array<CaptionEntry, 29> kTF_Main{{
    {{"LANGUAGE", "FMainTitle", "Navigational calculator"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Quit", "Quit"}, T::Text, "BQuit", 0},
    {{"LANGUAGE", "Create", "Create"}, T::Text, "BCreate", 0},
    {{"LANGUAGE", "ImportPln", "Import FS *.pln"}, T::Text, "BNew", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "BDel", 0},
    {{"LANGUAGE", "ViewEdit", "View/edit"}, T::Text, "BEdit", 0},
    {{"LANGUAGE", "CalculatingMO", "Calculating MO"}, T::Text, "BGO", 0},
    {{"LANGUAGE", "Create", "Create"}, T::Text, "NNew", 0},
    {{"LANGUAGE", "Route", "Route"}, T::Text, "N1", 0},
    {{"LANGUAGE", "Points", "Points"}, T::Text, "N2", 0},
    {{"LANGUAGE", "VORDMERSBN", "VORDME/RSBN"}, T::Text, "N3", 0},
    {{"LANGUAGE", "About", "About"}, T::Text, "N4", 0},
    {{"LANGUAGE", "CalculatingMO", "Calculating MO"}, T::Text, "GOdata1", 0},
    {{"LANGUAGE", "Quit", "Quit"}, T::Text, "Quit1", 0},
    {{"LANGUAGE", "Settings", "Settings"}, T::Text, "Settings1", 0},
    {{"LANGUAGE", "ViewEdit", "View/edit"}, T::Text, "ViewEdit1", 0},
    {{"LANGUAGE", "ImportPln", "Import FS *.pln"}, T::Text, "Importpln1", 0},
    // Not in the original menu: a route typed or pasted as text.
    {{"LANGUAGE", "PasteRoute", "Paste route..."}, T::Text, "PasteRoute1", 0},
    {{"LANGUAGE", "Delete", "Delete"}, T::Text, "Delete1", 0},
    {{"LANGUAGE", "Routes", "Routes"}, T::Text, "LRoutes", 0},
    {{"LANGUAGE", "SearchByName", "Search by name"}, T::Hint, "PName", 0},
    {{"LANGUAGE", "Name", "Name"}, T::Column, "G1", 0},
    {{"LANGUAGE", "DepAP", "Dep. airport"}, T::Column, "G1", 1},
    {{"LANGUAGE", "DestAP", "Dest. airport"}, T::Column, "G1", 2},
    {{"LANGUAGE", "Distance", "Distance"}, T::Column, "G1", 3},
    {{"LANGUAGE", "Fork", "Fork"}, T::Column, "G1", 4},
    {{"LANGUAGE", "FL", "FL"}, T::Column, "G1", 5},
    // Not in the original menu: the world data import.
    {{"LANGUAGE", "WorldData", "World data"}, T::Text, "WorldData1", 0},
    // Not in the original menu: the map of the database.
    {{"LANGUAGE", "MapMenu", "Map"}, T::Text, "Map1", 0},
}};

// The map of the whole database (a window of our own; its keys are new).
constexpr std::array<CaptionEntry, 2> kTF_Map{{
    {{"LANGUAGE", "MapTitle", "Map"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
}};

// The print preview of the reports (a window of our own; its keys are new).
constexpr std::array<CaptionEntry, 19> kTF_Preview{{
    {{"LANGUAGE", "PreviewTitle", "Preview"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "Print", "Print"}, T::Text, "BPrint", 0},
    {{"LANGUAGE", "PageSetup", "Page setup"}, T::Text, "BPageSetup", 0},
    {language::SaveToPDF, T::Text, "BSave", 0},
    {{"LANGUAGE", "FirstPage", "First page"}, T::Hint, "BFirst", 0},
    {{"LANGUAGE", "PriorPage", "Previous page"}, T::Hint, "BPrior", 0},
    {{"LANGUAGE", "NextPage", "Next page"}, T::Hint, "BNext", 0},
    {{"LANGUAGE", "LastPage", "Last page"}, T::Hint, "BLast", 0},
    {{"LANGUAGE", "Page", "Page"}, T::Text, "LPage", 0},
    {{"LANGUAGE", "ZoomOut", "Zoom out"}, T::Hint, "BZoomOut", 0},
    {{"LANGUAGE", "ZoomIn", "Zoom in"}, T::Hint, "BZoomIn", 0},
    {{"LANGUAGE", "WholePage", "Whole page"}, T::Item, "PZoom", 0},
    {{"LANGUAGE", "PageWidth", "Page width"}, T::Item, "PZoom", 1},
    {{"LANGUAGE", "Find", "Find"}, T::Text, "LFind", 0},
    {{"LANGUAGE", "FindPrevious", "Find previous"}, T::Hint, "BFindPrior", 0},
    {{"LANGUAGE", "FindNext", "Find next"}, T::Hint, "BFindNext", 0},
    {{"LANGUAGE", "TextNotFound", "Text not found"}, T::Label, "TextNotFound", 0},
    // "%1": the percentage the report was reduced to.
    {{"LANGUAGE", "ReducedToFit", "Reduced to %1 % to fit the page width"}, T::Label, "ReducedToFit", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
}};

// The world data window and the first start's new database (windows of our
// own; their keys are new). Both hold the scope chooser RWorld / RCountries /
// PFilter / LCountries.
constexpr std::array<CaptionEntry, 9> kTF_World{{
    {{"LANGUAGE", "WorldDataTitle", "World data"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "WorldSource", "Airports with their runways, NDB, VOR and VOR-DME beacons from OurAirports (public domain). Rows made by an earlier import are brought up to date, unless you have changed or deleted them; your own points, beacons and routes are never changed."}, T::Text, "LSource", 0},
    {{"LANGUAGE", "WholeWorld", "Whole world"}, T::Text, "RWorld", 0},
    {{"LANGUAGE", "Countries", "Countries:"}, T::Text, "RCountries", 0},
    {{"LANGUAGE", "SearchCountry", "Search by name or code"}, T::Hint, "PFilter", 0},
    {{"LANGUAGE", "Import", "Import"}, T::Text, "BImport", 0},
    {{"LANGUAGE", "WorldYourChanges", "Your changes..."}, T::Text, "BEdits", 0},
    {{"LANGUAGE", "Cancel", "Cancel"}, T::Text, "BCancel", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
}};

// The rows of the world data the user changed or deleted.
constexpr std::array<CaptionEntry, 8> kTF_WorldEdits{{
    {{"LANGUAGE", "WorldEditsTitle", "Your changes to the world data"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "WorldEditsNote", "Rows of the world data that you changed or deleted. Imports leave them as you have them; Restore puts the chosen row back as the world data has it."}, T::Text, "LNote", 0},
    {{"LANGUAGE", "WorldEditKind", "Kind"}, T::Column, "GEdits", 0},
    {{"LANGUAGE", "WorldEditID", "ID"}, T::Column, "GEdits", 1},
    {{"LANGUAGE", "WorldEditName", "Name"}, T::Column, "GEdits", 2},
    {{"LANGUAGE", "WorldEditChange", "Change"}, T::Column, "GEdits", 3},
    {{"LANGUAGE", "WorldRestore", "Restore"}, T::Text, "BRestore", 0},
    {{"LANGUAGE", "Close", "Close"}, T::Text, "BClose", 0},
}};

// The scope chooser uses the same keys as in kTF_World (WholeWorld, Countries, SearchCountry), so
// its wording stays the same in both windows. LCountries gets no caption from either table. RGKind
// has rows for its items 0 and 1 but none for a caption of the group itself.
constexpr std::array<CaptionEntry, 10> kTF_FirstStart{{
    {{"LANGUAGE", "FirstStartTitle", "New database"}, T::WindowTitle, "", 0},
    {{"LANGUAGE", "NewDatabaseOffer", "Arvel keeps its navigation database in this file. Create a new one:"}, T::Text, "LOffer", 0},
    {{"LANGUAGE", "EmptyDatabase", "Empty: airports, points and beacons entered by hand"}, T::Item, "RGKind", 0},
    {{"LANGUAGE", "WorldDatabase", "Filled from the world data: airports, runways, NDB, VOR, VOR-DME"}, T::Item, "RGKind", 1},
    {{"LANGUAGE", "WholeWorld", "Whole world"}, T::Text, "RWorld", 0},
    {{"LANGUAGE", "Countries", "Countries:"}, T::Text, "RCountries", 0},
    {{"LANGUAGE", "SearchCountry", "Search by name or code"}, T::Hint, "PFilter", 0},
    {{"LANGUAGE", "WorldFirstStartNote", "The world data is imported as soon as the simulator folder is known: its declination table gives every point its declination."}, T::Text, "LWorldNote", 0},
    {{"LANGUAGE", "Create", "Create"}, T::Text, "BCreate", 0},
    {{"LANGUAGE", "Quit", "Quit"}, T::Text, "BQuit", 0},
}};

// Joins a window's class name to its caption table. The tables are arrays of different sizes and
// so of different types; the span hides the size and lets them all stand in one list. It owns
// nothing and only points at data that lives as long as the program.
struct CaptionWindow
{
    // The key of the search in WindowCaptions: the class name as text, without the leading k of
    // the table's own name.
    std::string_view name;
    // Carries the row count along with the pointer, 5 for kTF_GOP and 33 for kTF_Points, so code
    // walking the captions needs no end marker.
    std::span<const CaptionEntry> captions;
};

// The one register of caption tables. A table missing here still compiles, but WindowCaptions
// returns nothing for its window and CaptionWindows does not name it. Each name must be unique,
// since the search stops at the first match. The order of the rows affects only the order in which
// CaptionWindows lists the names.
constexpr CaptionWindow kCaptionWindows[] = {
    {"TF_Beacon", kTF_Beacon},     {"TF_RSBN", kTF_RSBN},       {"TF_VPP", kTF_VPP},
    {"TF_GOP", kTF_GOP},           {"TF_PPMSel", kTF_PPMSel},   {"TF_GOPunkts", kTF_GOPunkts},
    {"TF_AP", kTF_AP},             {"TF_GOReady", kTF_GOReady}, {"TF_PSH", kTF_PSH},
    {"TF_Setup", kTF_Setup},       {"TF_RCreate", kTF_RCreate}, {"TF_RSBNSel", kTF_RSBNSel},
    {"TF_Points", kTF_Points},     {"TF_PPM", kTF_PPM},         {"TF_Punkts", kTF_Punkts},
    {"TF_Main", kTF_Main},         {"TF_Preview", kTF_Preview}, {"TF_World", kTF_World},
    {"TF_FirstStart", kTF_FirstStart}, {"TF_WorldEdits", kTF_WorldEdits},
    {"TF_Shell", kTF_Shell},         {"TF_Map", kTF_Map},
};

// Copies the names out of kCaptionWindows into an array of their own, because a span needs its
// elements side by side and in the register they are separated by the caption spans. The lambda is
// called on the spot and, the variable being constexpr, runs at compile time, so the list is ready
// before any code of the program starts.
constexpr auto kCaptionWindowNames = [] {
    // The size is taken from the register, 22 names for its 22 rows, so a window added there
    // appears here without a second edit.
    std::array<std::string_view, std::size(kCaptionWindows)> names{};
    // Position i is the same in both arrays, which keeps the register's order: names[0] is
    // "TF_Beacon" and names[21] is "TF_Map".
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kCaptionWindows[i].name;
    return names;
}();

// X is defined anew before each section list, so that a row such as X(Error, "Error") becomes the
// element phrase::Error. The text argument is dropped, as the constant already holds it. Each
// #undef is needed because X may not be redefined differently while it is still defined. Phrases
// written out directly in the caption tables are not part of this array; to reach every key, walk
// those tables as well.
constexpr Phrase kAllPhrases[] = {
#define X(name, text) phrase::name,
    ARVEL_PHRASES(X)
#undef X
#define X(name, text) report::name,
    ARVEL_REPORT_PHRASES(X)
#undef X
#define X(name, text) aircrafts::name,
    ARVEL_AIRCRAFT_PHRASES(X)
#undef X
#define X(name, text) language::name,
    ARVEL_LANGUAGE_PHRASES(X)
#undef X
};

}  // namespace

// Searches the register from the front, which is enough for a list this short. The span returned
// points into the static table, so a caller may keep it but must not expect it to be a copy.
std::span<const CaptionEntry> WindowCaptions(std::string_view windowClass)
{
    // Taken by reference, so a step of the loop does not copy the row; the span handed out would
    // be valid either way, since it points at the table and not at w.
    for (const CaptionWindow& w : kCaptionWindows) {
        // Compares the whole name, case included: "TF_PPM" does not match "TF_PPMSel", and
        // "tf_ppm" matches nothing.
        if (w.name == windowClass)
            return w.captions;
    }
    // An unknown or empty name gives a span of size 0, so a loop over the captions simply does
    // nothing. A misspelled class name therefore shows up as a window without captions and not as
    // an error. Every registered table has rows, so an empty result does mean that the name was
    // not found.
    return {};
}

// Gives the names that WindowCaptions accepts, so walking this list and asking for each name
// visits every registered caption once.
std::span<const std::string_view> CaptionWindows()
{
    // The array turns into a span of its full length; as it has static storage, the view stays
    // valid after the return.
    return kCaptionWindowNames;
}

// Covers the four sections in the order PHRASES, REPORT, AIRCRAFTS, LANGUAGE. Some keys, such as
// DeleteCorr in LANGUAGE, also stand in a caption table, so a caller joining this list with the
// window captions meets them more than once. A key is unique only together with its section:
// Frequency exists in REPORT and, through the captions, in LANGUAGE.
std::span<const Phrase> AllPhrases()
{
    return kAllPhrases;
}

}  // namespace arvel
