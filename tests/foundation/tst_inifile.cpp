#include "foundation/cp1251.h"
#include "foundation/inifile.h"

#include <QtTest>

using arvel::IniFile;

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // "<default>" when the default comes back

        const QByteArray basic = "[SETUP]\r\nFSPath = C:\\FS9\\ \r\nName=\"  quoted  \"\r\nEmpty=\r\n";
        QTest::newRow("trimmed") << basic << "SETUP" << "FSPath" << "C:\\FS9\\";
        QTest::newRow("names without case") << basic << "setup" << "fspath" << "C:\\FS9\\";
        QTest::newRow("enclosing quotes removed") << basic << "SETUP" << "Name" << "  quoted  ";
        QTest::newRow("empty value is not the default") << basic << "SETUP" << "Empty" << "";
        QTest::newRow("missing key") << basic << "SETUP" << "Other" << "<default>";
        QTest::newRow("missing section") << basic << "LANGUAGE" << "FSPath" << "<default>";
        QTest::newRow("LF only") << QByteArray("[a]\nk=v\n") << "A" << "K" << "v";
        QTest::newRow("first of two keys wins") << QByteArray("[a]\nk=1\nk=2\n") << "a" << "k" << "1";
        QTest::newRow("key in another section") << QByteArray("[a]\nx=1\n[b]\nk=2\n") << "a" << "k" << "<default>";
        QTest::newRow("malformed lines skipped")
            << QByteArray("[a]\ngarbage line\n=novalue\n;k=comment\n[broken\nk=ok\n") << "a" << "k" << "ok";
        QTest::newRow("one quote kept") << QByteArray("[a]\nk=\"half\n") << "a" << "k" << "\"half";
        QTest::newRow("value with =") << QByteArray("[a]\nk=x=y\n") << "a" << "k" << "x=y";
        QTest::newRow("utf-8 BOM") << QByteArray("\xEF\xBB\xBF[a]\nk=\xD0\x9C\xD0\xB8\xD1\x80\n") << "a" << "k"
                                   << QString::fromUtf8("Мир");
        // Windows-1251: "Удалить маршрут"
        QTest::newRow("windows-1251") << QByteArray("[PHRASES]\r\nDeleteRoute=\xD3\xE4\xE0\xEB\xE8\xF2\xFC \xEC\xE0\xF0\xF8\xF0\xF3\xF2\r\n")
                                      << "PHRASES" << "DeleteRoute" << QString::fromUtf8("Удалить маршрут");
    }
    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini = IniFile::fromBytes(file);
        const QString value = ini.readString(section, key, QStringLiteral("<default>"));
        QCOMPARE(value, expected);
    }

    void longValueIsCut()
    {
        const QByteArray value(3000, 'x');
        const IniFile ini = IniFile::fromBytes("[a]\nk=" + value + "\n");
        QCOMPARE(ini.readString("a", "k").size(), IniFile::kMaxValueLength);
    }

    void integers()
    {
        const IniFile ini = IniFile::fromBytes("[a]\nn= 42 \nbad=4x\nneg=-7\n");
        QCOMPARE(ini.readInteger("a", "n", 1), 42);
        QCOMPARE(ini.readInteger("a", "neg", 1), -7);
        QCOMPARE(ini.readInteger("a", "bad", 5), 5);
        QCOMPARE(ini.readInteger("a", "none", 9), 9);
    }

    // Every entry of the first section of the name, read as readString reads it.
    void entries()
    {
        const IniFile ini = IniFile::fromBytes("[A]\nk1= \"x\" \n; note=1\nno entry\nK1=second\n[b]\nz=1\n[a]\nlate=1\n");
        const QList<std::pair<QString, QString>> expected{{"k1", "x"}, {"K1", "second"}};
        QCOMPARE(ini.entries("a"), expected);
        QVERIFY(ini.entries("missing").isEmpty());
    }

    // Writing touches only the line it writes; everything else stays byte for byte.
    void writing_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        const QByteArray file = "; settings\r\n[SETUP]\r\nFSPath=old\r\nOther = kept \r\n\r\n[MORE]\r\nx=1\r\n";
        QTest::newRow("changed in place, spelling of key kept")
            << file << "setup" << "fspath"
            << QByteArray("; settings\r\n[SETUP]\r\nFSPath=new\r\nOther = kept \r\n\r\n[MORE]\r\nx=1\r\n");
        QTest::newRow("new key after the section's last entry")
            << file << "SETUP" << "PLNPath"
            << QByteArray("; settings\r\n[SETUP]\r\nFSPath=old\r\nOther = kept \r\nPLNPath=new\r\n\r\n[MORE]\r\nx=1\r\n");
        QTest::newRow("new section at the end")
            << file << "LAST" << "k"
            << QByteArray("; settings\r\n[SETUP]\r\nFSPath=old\r\nOther = kept \r\n\r\n[MORE]\r\nx=1\r\n[LAST]\r\nk=new\r\n");
        QTest::newRow("LF file written with CR LF") << QByteArray("[a]\nk=1\n") << "a" << "k"
                                                     << QByteArray("[a]\r\nk=new\r\n");
        QTest::newRow("empty document") << QByteArray() << "SETUP" << "Language"
                                        << QByteArray("[SETUP]\r\nLanguage=new\r\n");
    }
    void writing()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        IniFile ini = IniFile::fromBytes(before);
        ini.writeString(section, key, QStringLiteral("new"));
        QCOMPARE(ini.toBytes(), after);
    }

    void keepsEncodingOnSave()
    {
        IniFile cp = IniFile::fromBytes("[a]\r\nk=\xC4\xE0\r\n");  // "Да" in Windows-1251
        QCOMPARE(cp.encoding(), IniFile::Encoding::Cp1251);
        cp.writeString("a", "n", QString::fromUtf8("Нет"));
        QCOMPARE(cp.toBytes(), QByteArray("[a]\r\nk=\xC4\xE0\r\nn=\xCD\xE5\xF2\r\n"));

        IniFile bom = IniFile::fromBytes("\xEF\xBB\xBF[a]\r\n");
        bom.writeString("a", "k", "v");
        QCOMPARE(bom.toBytes(), QByteArray("\xEF\xBB\xBF[a]\r\nk=v\r\n"));
    }

    void cp1251RoundTrip()
    {
        QByteArray all;
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (b != 0x98)
                all.append(char(b));
        }
        QCOMPARE(arvel::EncodeCp1251(arvel::DecodeCp1251(all)), all);
        QCOMPARE(arvel::DecodeCp1251("\xA8\xB8\xB9"), QString::fromUtf8("Ёё№"));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.ini");
        QCOMPARE(arvel::IniReadString(path, "a", "k", "missing file"), QString("missing file"));
        QVERIFY(arvel::IniWriteString(path, "a", "k", "v"));
        QCOMPARE(arvel::IniReadString(path, "A", "K"), QString("v"));
        QVERIFY(!arvel::IniWriteString(dir.filePath("no/such/folder/x.ini"), "a", "k", "v"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
