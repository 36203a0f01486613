// Every window of the program, built as the program builds it, in English and
// in every language file the program ships: no caption is cut, and a language
// chosen later reaches every window. Buttons, check
// boxes, radio buttons, labels, group box titles, tabs and the menu bar must
// hold their whole text, the coordinate columns of the lists any stored
// position, and each window must be wide enough for its title;
// texts a window shows later (titles set on opening, meter and status texts)
// are measured against their control too.
//
// With ARVEL_SCREENSHOT_DIR set, each window is also saved there as
// <window>_<language>.png for a look by eye.

#include "app/arvelapplication.h"
#include "app/language.h"
#include "app/tf_about.h"
#include "app/tf_firststart.h"
#include "app/tf_main.h"
#include "app/tf_preview.h"
#include "app/tf_setup.h"
#include "app/tf_shell.h"
#include "app/tf_start.h"
#include "app/tf_world.h"
#include "app/widgets/datagrid.h"
#include "app/widgets/progressmeter.h"
#include "foundation/inifile.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "reference/airportdata.h"
#include "reference/beaconsdata.h"
#include "app/widgets/pointsdata.h"
#include "reference/tf_ap.h"
#include "reference/tf_beacon.h"
#include "reference/tf_gop.h"
#include "reference/tf_gopunkts.h"
#include "reference/tf_goready.h"
#include "reference/tf_ppm.h"
#include "reference/tf_punkts.h"
#include "reference/tf_rsbn.h"
#include "reference/tf_vpp.h"
#include "report/reportlayout.h"
#include "report/reporttemplate.h"
#include "routes/tf_points.h"
#include "app/widgets/tf_ppmsel.h"
#include "routes/tf_psh.h"
#include "routes/tf_rcreate.h"
#include "app/widgets/tf_rsbnsel.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace arvel;

namespace {

// Room a title bar takes besides the title: the icon and the close,
// minimise and maximise buttons of a common desktop.
constexpr int kTitleBarChrome = 110;

// Texts a window puts into one of its controls after it is created.
struct LaterTexts
{
    const char* element;  // object name; empty for the window title
    std::vector<Phrase> phrases;
};

struct Window
{
    QString name;
    QWidget* widget;
    std::vector<LaterTexts> later;
};

report::PreparedReport SmallReport()
{
    report::PreparedReport r;
    r.reportTemplate = report::ParseTemplate(
        "<report version=\"1\" name=\"t\"><page size=\"A4\" left=\"10\" right=\"10\" top=\"10\" bottom=\"10\"/>"
        "<title height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"8\">Arvel</text></title></report>");
    r.document = report::PrepareReport(r.reportTemplate, r.data);
    return r;
}

// The windows of the program, made and wired as app/main.cpp makes them;
// each takes the language of the settings when it is created.
struct ProgramWindows
{
    TF_Start splash;
    TF_Main main{StartupServices{}};
    PointsList pointsList;
    TF_PPM pointEditor{pointsList, &main};
    TF_PPMSel pointPicker{&main};
    TF_Points routeEditor{main.QRoutes(), pointPicker, &main};
    TF_RCreate routeCreation{main.QRoutes(), &main};
    TF_Punkts pointsWindow{pointsList, pointEditor, &main};
    TF_RSBNSel beaconPicker{&main};
    BeaconTable beaconRecord;
    TF_Beacon beaconEditor{beaconRecord, &main};
    TF_RSBN beaconsWindow{beaconRecord, beaconEditor, &main};
    TF_About about{&main};
    TF_Setup setup{&main};
    TF_Shell shell{&main};
    TF_Preview preview{SmallReport(), &main};
    TF_PSH exportToNA{main.QRoutes(), &main};
    RunwaysList runways;
    MOPointsList moPoints;
    TF_VPP runwayEditor{runways, &main};
    TF_GOP moPointEditor{moPoints, &main};
    TF_GOPunkts moPointsWindow{pointsList, moPoints, moPointEditor, pointPicker, &main};
    TF_AP airportWindow{pointsList, runways, runwayEditor, moPointsWindow, beaconPicker, &main};
    TF_GOReady moCalculation{pointsList, airportWindow, &main};
    TF_World world{&main};
    TF_FirstStart firstStart{QStringLiteral("arveldb.adb"), &main};

    ProgramWindows()
    {
        routeEditor.setPointEditor(pointsList, [this] {
            pointEditor.setMode(TF_PPM::Mode::Edit);
            pointEditor.exec();
        });
        routeEditor.setBeaconPicker(beaconPicker);
        routeEditor.setExportDialog(exportToNA);
        routeEditor.setAirportWindow(pointsList, airportWindow);
    }

    std::vector<Window> all()
    {
        using namespace phrase;
        return {
            {"TF_Start", &splash,
             {{"LStatus", {ReadingSettings, StartInterface, ReadingMSFS2004, ConnectingToDB, CompressionDB,
                           OpeningRoutes}}}},
            {"TF_Main", &main, {}},
            {"TF_PPM", &pointEditor, {{"", {language::AddPoint, language::EditPoint}}}},
            {"TF_PPMSel", &pointPicker, {}},
            {"TF_Points", &routeEditor, {{"Meter", {RouteCalculate, RouteNoCalculate, CalculationOfTheRoute}}}},
            {"TF_RCreate", &routeCreation, {}},
            {"TF_Punkts", &pointsWindow, {}},
            {"TF_RSBNSel", &beaconPicker, {}},
            {"TF_Beacon", &beaconEditor, {{"", {language::AddVORDMERSBN, language::EditVORDMERSBN}}}},
            {"TF_RSBN", &beaconsWindow, {}},
            {"TF_About", &about, {}},
            {"TF_Setup", &setup, {}},
            {"TF_Shell", &shell, {}},
            {"TF_Preview", &preview, {}},
            {"TF_PSH", &exportToNA, {}},
            {"TF_VPP", &runwayEditor, {{"", {language::AddRunway, language::EditRunway}}}},
            {"TF_GOP", &moPointEditor, {}},
            {"TF_GOPunkts", &moPointsWindow, {}},
            {"TF_AP", &airportWindow, {}},
            {"TF_GOReady", &moCalculation, {}},
            {"TF_World", &world,
             {{"Meter", {WorldReading, WorldAirports, WorldRunways, WorldNavaids, WorldSaving}}}},
            {"TF_FirstStart", &firstStart, {}},
        };
    }
};

// Windows whose captions the phrase book holds but whose class is still to
// be written; a window leaves this list when it joins ProgramWindows.
const QStringList kNotWrittenYet = {};

QString Describe(const QWidget* w, const QString& text, int needed, int has)
{
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(w->objectName(), text).arg(needed).arg(has);
}

bool ShowsText(const QToolButton* b)
{
    return b->toolButtonStyle() != Qt::ToolButtonIconOnly || b->icon().isNull();
}

// The text of a push or tool button (and its icon) with the frame and margin
// the style adds around it, as the style sizes a button to its contents.
int ButtonNeeds(const QAbstractButton* b, const QString& text)
{
    const QStyle* style = b->style();
    int needed = b->fontMetrics().horizontalAdvance(text) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b)
                 + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    if (!b->icon().isNull())
        needed += b->iconSize().width() + 4;
    if (auto* push = qobject_cast<const QPushButton*>(b); push && (push->autoDefault() || push->isDefault()))
        needed += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, b);
    return needed;
}

// The width a cell of `grid` needs to show `text` whole, as the view sizes a
// column to its contents: the style's item size and the grid line.
int CellNeeds(const DataGrid* grid, const QString& text)
{
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.font = grid->font();
    option.fontMetrics = QFontMetrics(grid->font());
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    return grid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), grid).width()
           + (grid->showGrid() ? 1 : 0);
}

// The coordinate columns of `grid` too narrow for a stored text: the wider
// hemisphere letter with the widest digit.
QStringList CutCoordinateColumns(const DataGrid* grid)
{
    QStringList cut;
    for (int c = 0; c < grid->gridModel()->columnCount(); ++c) {
        const QString field = grid->gridModel()->column(c).field.toLower();
        const bool latitude = field == QLatin1String("lat") || field == QLatin1String("tlat");
        if ((!latitude && field != QLatin1String("lon") && field != QLatin1String("tlon")) || grid->isColumnHidden(c))
            continue;
        QString widest;
        for (QChar hemisphere : latitude ? QStringLiteral("NS") : QStringLiteral("EW")) {
            for (QChar d : QStringLiteral("0123456789")) {
                const QString text = hemisphere + QString(latitude ? 2 : 3, d) + u'*' + QString(2, d) + u'.' + QString(2, d);
                if (widest.isEmpty() || CellNeeds(grid, text) > CellNeeds(grid, widest))
                    widest = text;
            }
        }
        if (CellNeeds(grid, widest) > grid->columnWidth(c))
            cut << Describe(grid, widest + QStringLiteral(" in column ") + field, CellNeeds(grid, widest),
                            grid->columnWidth(c));
    }
    return cut;
}

// The controls of `window` whose text does not fit them.
QStringList CutControls(QWidget* window)
{
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            const auto* b = static_cast<QAbstractButton*>(w);
            if (!b->text().isEmpty() && b->sizeHint().width() > b->width())
                cut << Describe(b, b->text(), b->sizeHint().width(), b->width());
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (!b->text().isEmpty() && ButtonNeeds(b, b->text()) > b->width())
                cut << Describe(b, b->text(), ButtonNeeds(b, b->text()), b->width());
        } else if (auto* t = qobject_cast<QToolButton*>(w)) {
            if (!t->text().isEmpty() && ShowsText(t) && ButtonNeeds(t, t->text()) > t->width())
                cut << Describe(t, t->text(), ButtonNeeds(t, t->text()), t->width());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    cut << Describe(l, l->text(), l->heightForWidth(l->width()), l->height()) + QStringLiteral(" high");
            } else if (l->sizeHint().width() > l->width()) {
                cut << Describe(l, l->text(), l->sizeHint().width(), l->width());
            }
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (!g->title().isEmpty() && g->minimumSizeHint().width() > g->width())
                cut << Describe(g, g->title(), g->minimumSizeHint().width(), g->width());
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            if (tabs->tabBar()->sizeHint().width() > tabs->width())
                cut << Describe(tabs, tabs->tabText(0), tabs->tabBar()->sizeHint().width(), tabs->width());
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            if (bar->sizeHint().width() > window->width())
                cut << Describe(bar, QStringLiteral("menu"), bar->sizeHint().width(), window->width());
        } else if (auto* grid = qobject_cast<DataGrid*>(w); grid && grid->gridModel()) {
            cut << CutCoordinateColumns(grid);
        }
    }
    return cut;
}

int TitleNeeds(const QWidget* window, const QString& title)
{
    return window->fontMetrics().horizontalAdvance(title) + kTitleBarChrome;
}

// The texts put into controls later, each measured in its control.
QStringList CutLaterTexts(const Window& w)
{
    QStringList cut;
    for (const LaterTexts& later : w.later) {
        for (const Phrase& p : later.phrases) {
            const QString text = Tr(p);
            if (!*later.element) {
                if (TitleNeeds(w.widget, text) > w.widget->width())
                    cut << QStringLiteral("title \"%1\": needs %2 px, has %3")
                               .arg(text).arg(TitleNeeds(w.widget, text)).arg(w.widget->width());
                continue;
            }
            auto* control = w.widget->findChild<QWidget*>(QString::fromLatin1(later.element));
            if (!control) {
                cut << QStringLiteral("no control %1").arg(later.element);
                continue;
            }
            int needed = control->fontMetrics().horizontalAdvance(text) + 4;
            if (auto* label = qobject_cast<QLabel*>(control)) {
                const QString before = label->text();
                label->setText(text);
                needed = label->sizeHint().width();
                label->setText(before);
            }
            if (needed > control->width())
                cut << Describe(control, text, needed, control->width());
        }
    }
    return cut;
}

// What a window says: its title and the texts, titles, hints, items and
// column titles of its named controls.
QStringList Texts(const QWidget* window)
{
    QStringList texts{QStringLiteral("title=") + window->windowTitle()};
    for (const QObject* o : window->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // Dialogs owned by this window are windows of their own.
        const QObject* owner = o;
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        if (!owner || static_cast<const QWidget*>(owner)->window() != window)
            continue;
        if (auto* b = qobject_cast<const QAbstractButton*>(o))
            texts << name + u'=' + b->text();
        else if (auto* l = qobject_cast<const QLabel*>(o))
            texts << name + u'=' + l->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(o))
            texts << name + u'=' + g->title();
        else if (auto* a = qobject_cast<const QAction*>(o))
            texts << name + u'=' + a->text();
        else if (auto* m = qobject_cast<const QMenu*>(o))
            texts << name + u'=' + m->title();
        if (auto* w = qobject_cast<const QWidget*>(o); w && !w->toolTip().isEmpty())
            texts << name + QStringLiteral(".hint=") + w->toolTip();
        if (auto* view = qobject_cast<const QAbstractItemView*>(o); view && view->model()) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                texts << name + QStringLiteral(".column") + QString::number(c) + u'='
                             + view->model()->headerData(c, Qt::Horizontal).toString();
            if (qobject_cast<const QListWidget*>(o) || qobject_cast<const QComboBox*>(o)) {
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    texts << name + QStringLiteral(".item") + QString::number(r) + u'='
                                 + view->model()->index(r, 0).data().toString();
            }
        }
        if (auto* c = qobject_cast<const QComboBox*>(o)) {
            for (int i = 0; i < c->count(); ++i)
                texts << name + QStringLiteral(".item") + QString::number(i) + u'=' + c->itemText(i);
        }
        if (auto* tabs = qobject_cast<const QTabWidget*>(o)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << name + QStringLiteral(".tab") + QString::number(i) + u'=' + tabs->tabText(i);
        }
    }
    texts.sort();
    return texts;
}

QStringList ShippedLanguages()
{
    return QDir(QStringLiteral(ARVEL_BIN_DIR)).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
}

void UseLanguage(test::TempProgramFolder& folder, const QString& language)
{
    if (!language.isEmpty()) {
        QFile file(QStringLiteral(ARVEL_BIN_DIR "/") + language);
        QVERIFY(file.open(QIODevice::ReadOnly));
        folder.write(language, file.readAll());
    }
    // The main window reads the settings file when it is created, as at start-up.
    QVERIFY(IniWriteString(folder.file(QStringLiteral("arvel.ini")), QStringLiteral("SETUP"),
                           QStringLiteral("Language"), language));
}

// Lays the window out as showing it would, without running its show-time
// work (that needs the database): the layouts take their places and the
// window grows to its layout's minimum.
void LayOut(QWidget* window)
{
    if (QLayout* layout = window->layout())
        layout->activate();
    window->grab();
}

}  // namespace

class TestCaptionsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCaptionWindowIsWalked()
    {
        test::TempProgramFolder folder;
        ProgramWindows windows;
        QStringList walked;
        for (const Window& w : windows.all())
            walked << w.name;
        for (std::string_view name : CaptionWindows()) {
            const QString window = QString::fromLatin1(name.data(), qsizetype(name.size()));
            QVERIFY2(walked.contains(window) || kNotWrittenYet.contains(window),
                     qPrintable(window + " has captions but is not walked here"));
            QVERIFY2(!(walked.contains(window) && kNotWrittenYet.contains(window)),
                     qPrintable(window + " is walked: take it off kNotWrittenYet"));
        }
    }

    void nothingCut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QString();
        for (const QString& f : ShippedLanguages())
            QTest::newRow(qPrintable(f)) << f;
    }
    void nothingCut()
    {
        QFETCH(QString, language);
        test::TempProgramFolder folder;
        UseLanguage(folder, language);
        test::RecordingMessages messages;
        ProgramWindows windows;
        QCOMPARE(CurrentSettings().Language, language);

        const QString shots = qEnvironmentVariable("ARVEL_SCREENSHOT_DIR");
        const QString suffix = language.isEmpty() ? QStringLiteral("en") : QFileInfo(language).baseName();
        QStringList cut;
        for (const Window& w : windows.all()) {
            LayOut(w.widget);
            for (const QString& c : CutControls(w.widget))
                cut << w.name + QStringLiteral(": ") + c;
            if (TitleNeeds(w.widget, w.widget->windowTitle()) > w.widget->width() && w.widget->isWindow()
                && w.name != QLatin1String("TF_Start"))
                cut << w.name + QStringLiteral(": title \"%1\" needs %2 px, has %3")
                                    .arg(w.widget->windowTitle())
                                    .arg(TitleNeeds(w.widget, w.widget->windowTitle()))
                                    .arg(w.widget->width());
            for (const QString& c : CutLaterTexts(w))
                cut << w.name + QStringLiteral(": ") + c;
            if (!shots.isEmpty())
                QVERIFY(w.widget->grab().save(QStringLiteral("%1/%2_%3.png").arg(shots, w.name, suffix)));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(u'\n' + cut.join(u'\n')));
        QCOMPARE(messages.texts(), QStringList());
    }

    // A language chosen in Settings reaches every window at once: each then
    // says what it would say had the program started in that language. The
    // About window keeps the caption of start-up, the splash and the folder
    // chooser are not translated, and a preview is made for each printing.
    void languageAppliedToEveryWindow_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& f : ShippedLanguages())
            QTest::newRow(qPrintable(f)) << f;
    }
    void languageAppliedToEveryWindow()
    {
        QFETCH(QString, language);
        test::TempProgramFolder folder;
        UseLanguage(folder, language);
        test::RecordingMessages messages;
        std::vector<QStringList> started;
        {
            ProgramWindows windows;
            for (const Window& w : windows.all())
                started.push_back(Texts(w.widget));
        }
        UseLanguage(folder, QString());
        ProgramWindows windows;
        QCOMPARE(CurrentSettings().Language, QString());
        CurrentSettings().Language = language;
        ApplyLanguageToAllWindows(language);
        const std::vector<Window> all = windows.all();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (QStringList{"TF_About", "TF_Start", "TF_Shell", "TF_Preview"}.contains(all[i].name))
                continue;
            const QStringList applied = Texts(all[i].widget);
            QStringList differ;
            for (qsizetype t = 0; t < std::max(applied.size(), started[i].size()); ++t) {
                if (applied.value(t) != started[i].value(t))
                    differ << applied.value(t) + QStringLiteral(" / started: ") + started[i].value(t);
            }
            QVERIFY2(differ.isEmpty(), qPrintable(all[i].name + u'\n' + differ.join(u'\n')));
        }
    }
};

int main(int argc, char** argv)
{
    arvel::ArvelApplication app(argc, argv);
    TestCaptionsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_captionsfit.moc"
