/*
 * Checks the reading and writing of arvel.ini in a temporary program folder, partly through the
 * Settings struct and partly on the raw bytes of the file. The language and the folder paths share
 * one file but go through separate pairs of functions, so a test that needs both has to call
 * ReadSettings and ReadLanguageSetting.
 */
#include "foundation/settings.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace arvel;

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWhenMissing()
    {
        test::TempProgramFolder folder;
        QVERIFY(!SettingsFileExists());
        QVERIFY(WriteDefaultSettings());
        QVERIFY(SettingsFileExists());
        // Compared byte for byte, so key order, CRLF line ends and the closing backslash of the
        // data folders are all part of what is expected.
        QCOMPARE(folder.read("arvel.ini"),
                 QByteArray("[SETUP]\r\nLanguage=\r\nFSPath=\r\nPLNPath=\r\n"
                            "NADataPath_Varnek=Gauges\\Varnek_cfg\\\r\n"
                            "NADataPath_Oskelo=Gauges\\NVU_Calc_Dat\\\r\n"
                            "NADataPath_Trumava=Aircraft\\Trumava\\Utils\\RoutePlanner\\Data\\\r\n"));
        Settings s;
        ReadSettings(s);
        ReadLanguageSetting(s);
        QCOMPARE(s.Language, QString());
        QCOMPARE(s.FSPath, QString());
        QCOMPARE(s.NADataPath_Varnek, kDefaultVarnekPath);
        QCOMPARE(s.NADataPath_Oskelo, kDefaultOskeloPath);
        QCOMPARE(s.NADataPath_Trumava, kDefaultTrumavaPath);
    }

    void dataFolderAdjustment()
    {
        test::TempProgramFolder folder;
        // The empty Varnek path has to become the default, and the Oskelo path has to gain its
        // closing backslash. The section is spelled [Setup] here and [SETUP] in the default file;
        // both must be found.
        folder.write("arvel.ini", "[Setup]\r\nNADataPath_Varnek=\r\nNADataPath_Oskelo=Gauges\\NVU_Calc_Dat\r\n"
                                  "FSPath=C:\\FS9\r\nCustom=stays\r\n");
        Settings s;
        ReadSettings(s);
        QCOMPARE(s.NADataPath_Varnek, QString("Gauges\\Varnek_cfg\\"));
        QCOMPARE(s.NADataPath_Oskelo, QString("Gauges\\NVU_Calc_Dat\\"));
        // The simulator folder is taken as it stands.
        QCOMPARE(s.FSPath, QString("C:\\FS9"));
        QVERIFY(SaveSettings(s));
        const QByteArray saved = folder.read("arvel.ini");
        QVERIFY(saved.contains("NADataPath_Oskelo=Gauges\\NVU_Calc_Dat\\\r\n"));
        // Saving must keep keys that the program does not know, and the section name as the user
        // spelled it.
        QVERIFY(saved.contains("Custom=stays\r\n"));
        QVERIFY(saved.startsWith("[Setup]\r\n"));
    }

    void languageAndPathsAreSavedApart()
    {
        test::TempProgramFolder folder;
        folder.write("arvel.ini", "[SETUP]\r\nLanguage=ru.lng\r\nFSPath=D:\\FS9\\\r\n");
        Settings s;
        ReadSettings(s);
        ReadLanguageSetting(s);
        QCOMPARE(s.Language, QString("ru.lng"));

        Settings changed = s;
        changed.Language = QStringLiteral("de.lng");
        changed.FSPath = QStringLiteral("E:\\Other\\");
        QVERIFY(SaveLanguageSetting(changed));
        Settings reread;
        ReadSettings(reread);
        ReadLanguageSetting(reread);
        QCOMPARE(reread.Language, QString("de.lng"));
        QCOMPARE(reread.FSPath, QString("D:\\FS9\\"));

        changed.Language = QStringLiteral("xx.lng");
        // The reverse case: the paths are written, while xx.lng stays out of the file and de.lng
        // remains.
        QVERIFY(SaveSettings(changed));
        ReadSettings(reread);
        ReadLanguageSetting(reread);
        QCOMPARE(reread.Language, QString("de.lng"));
        QCOMPARE(reread.FSPath, QString("E:\\Other\\"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
