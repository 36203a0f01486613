/*
 * Checks how phrases are looked up in a language file and what comes back when the language,
 * section or key is absent. The lookup tests create a TempProgramFolder first, write any .lng file
 * they need into it, name a file in the shared CurrentSettings().Language and then compare what Tr
 * or GetPhrase returns. That order matters, because Tr takes neither a folder nor settings as
 * arguments. The window captions are checked separately and need no file.
 */
#include "foundation/cp1251.h"
#include "foundation/phrasebook.h"
#include "foundation/phrases.h"
#include "foundation/settings.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;

class TestPhrases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No language is chosen here, so each text is the phrase's built-in default. Blanks count in
    // the comparison, such as the one ending "Route no calculate ".
    void emptyLanguageGivesDefaults()
    {
        test::TempProgramFolder folder;
        QCOMPARE(Tr(phrase::DeleteRoute), QString("Delete route"));
        QCOMPARE(Tr(phrase::RouteNoCalculate_Meter), QString("Route no calculate "));
        QCOMPARE(Tr(report::InchHg), QString("\" Hg"));
        QCOMPARE(Tr(aircrafts::Oskelo), QString("Oskelo"));
    }

    void languageFileOverridesOnlyItsKeys()
    {
        test::TempProgramFolder folder;
        folder.write("small.lng", "[PHRASES]\r\nDeleteRoute=Remove the route\r\nError=\r\n");
        CurrentSettings().Language = QStringLiteral("small.lng");
        QCOMPARE(Tr(phrase::DeleteRoute), QString("Remove the route"));
        QCOMPARE(Tr(phrase::Error), QString());  // present but empty: empty, not the default
        QCOMPARE(Tr(phrase::FileExists), QString("File exists"));
        // The file has no such section, so the third argument comes back as the default.
        QCOMPARE(GetPhrase("Language", "FMainTitle", "Navigational calculator"), QString("Navigational calculator"));

        // Read anew at every call: a changed file shows at once.
        folder.write("small.lng", "[PHRASES]\r\nDeleteRoute=Changed\r\n");
        QCOMPARE(Tr(phrase::DeleteRoute), QString("Changed"));
    }

    void cyrillicWindowsFile()
    {
        test::TempProgramFolder folder;
        // The file has to hold windows-1251 bytes. Comparing with text made from UTF-8 below then
        // shows that reading decodes them.
        folder.write("Russian.lng", "[PHRASES]\r\nDeleteRoute=" + *EncodeCp1251(QString::fromUtf8("Удалить маршрут")) + "\r\n");
        // Found whatever the case the setting gives the name in.
        CurrentSettings().Language = QStringLiteral("russian.LNG");
        QCOMPARE(Tr(phrase::DeleteRoute), QString::fromUtf8("Удалить маршрут"));
    }

    void nameWithFolderPartIsNotFollowed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("parent folder") << "../outside.lng";
        QTest::newRow("windows parent") << "..\\outside.lng";
        QTest::newRow("subfolder") << "sub/inside.lng";
        QTest::newRow("absolute") << "/tmp/outside.lng";
        QTest::newRow("drive") << "C:outside.lng";
        QTest::newRow("missing file") << "none.lng";
    }
    void nameWithFolderPartIsNotFollowed()
    {
        QFETCH(QString, language);
        test::TempProgramFolder folder;
        // The "subfolder" row names exactly this file, so there the refusal cannot be put down to
        // a missing file: following the name would give X instead of the default.
        folder.write("sub/inside.lng", "[PHRASES]\r\nDeleteRoute=X\r\n");
        CurrentSettings().Language = language;
        QCOMPARE(LanguageFilePath(language, folder.path()), QString());
        QCOMPARE(Tr(phrase::DeleteRoute), QString("Delete route"));
    }

    void everyWindowHasItsCaptions()
    {
        for (const char* window : {"TF_Main", "TF_Punkts", "TF_PPM", "TF_PPMSel", "TF_Points", "TF_RCreate",
                                   "TF_Setup", "TF_AP", "TF_VPP", "TF_GOP", "TF_GOPunkts", "TF_GOReady",
                                   "TF_PSH", "TF_RSBN", "TF_RSBNSel", "TF_Beacon"}) {
            QVERIFY2(!WindowCaptions(window).empty(), window);
        }
        QVERIFY(WindowCaptions("TF_Nothing").empty());
        const auto main = WindowCaptions("TF_Main");
        // front() needs a non-empty list, which the loop above has already checked for TF_Main.
        QCOMPARE(QString(main.front().phrase.key), QString("FMainTitle"));
        QVERIFY(main.front().target == CaptionTarget::WindowTitle);
    }
};

QTEST_GUILESS_MAIN(TestPhrases)
#include "tst_phrases.moc"
