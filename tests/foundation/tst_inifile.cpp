/*
 * Checks an INI reader and writer on byte-exact input and output, together with the Windows-1251
 * conversion beneath it. Most tests parse a byte array with fromBytes, read or write a value, then
 * compare the text or the bytes of toBytes. The tables feed reading, writing and encodings one row
 * at a time. The last two tests go through real files in a temporary folder, and cover a save that
 * fails as well as a missing file or folder. The tests share no state, so they can run in any
 * order.
 */
#include "foundation/cp1251.h"
#include "foundation/inifile.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using arvel::IniFile;

// Lets the enum travel through the `encoding` column of encodings_data, whose cells are stored as
// QVariant and fetched back by type.
Q_DECLARE_METATYPE(arvel::IniFile::Encoding)

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before reading and runs that slot once per row. Cells must follow the
    // order of the addColumn calls. A bare literal is stored as a QString, so contents for the
    // `file` column must be wrapped in QByteArray.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // "<default>" when the default comes back

        // FSPath ends in a blank that trimming must drop, while the blanks inside the quotes of
        // Name must survive: trimming comes first, then one enclosing pair of quotes is removed.
        const QByteArray basic = "[SETUP]\r\nFSPath = C:\\FS9\\ \r\nName=\"  quoted  \"\r\nEmpty=\r\n";
        QTest::newRow("trimmed") << basic << "SETUP" << "FSPath" << "C:\\FS9\\";
        QTest::newRow("names without case") << basic << "setup" << "fspath" << "C:\\FS9\\";
        QTest::newRow("enclosing quotes removed") << basic << "SETUP" << "Name" << "  quoted  ";
        // The default stands for a missing key only; a key with nothing after the = gives an empty
        // string.
        QTest::newRow("empty value is not the default") << basic << "SETUP" << "Empty" << "";
        QTest::newRow("missing key") << basic << "SETUP" << "Other" << "<default>";
        QTest::newRow("missing section") << basic << "LANGUAGE" << "FSPath" << "<default>";
        QTest::newRow("LF only") << QByteArray("[a]\nk=v\n") << "A" << "K" << "v";
        QTest::newRow("first of two keys wins") << QByteArray("[a]\nk=1\nk=2\n") << "a" << "k" << "1";
        QTest::newRow("key in another section") << QByteArray("[a]\nx=1\n[b]\nk=2\n") << "a" << "k" << "<default>";
        // Four kinds of line must be passed over: no =, no name before the =, a comment, and a
        // header without its closing bracket. The last must not end section [a] either, or k=ok
        // would no longer be found there.
        QTest::newRow("malformed lines skipped")
            << QByteArray("[a]\ngarbage line\n=novalue\n;k=comment\n[broken\nk=ok\n") << "a" << "k" << "ok";
        // Quotes are removed only as a pair, so a lone opening quote belongs to the value.
        QTest::newRow("one quote kept") << QByteArray("[a]\nk=\"half\n") << "a" << "k" << "\"half";
        // The first = divides key from value; later ones are part of the value.
        QTest::newRow("value with =") << QByteArray("[a]\nk=x=y\n") << "a" << "k" << "x=y";
        // The three BOM bytes must be taken off before parsing, or the first line would not start
        // with [ and section a would be lost.
        QTest::newRow("utf-8 BOM") << QByteArray("\xEF\xBB\xBF[a]\nk=\xD0\x9C\xD0\xB8\xD1\x80\n") << "a" << "k"
                                   << QString::fromUtf8("Мир");
        // Windows-1251: "Удалить маршрут"
        // "Иван" in UTF-8 beside a stray Windows-1251 byte.
        QTest::newRow("UTF-8 line beside a stray byte")
            << QByteArray("[a]\r\n; \xC8\r\nk=\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n") << "a" << "k"
            << QString::fromUtf8("Иван");
        // Ukrainian "Ні" in Windows-1251 happens to be valid UTF-8; the other lines are not.
        QTest::newRow("1251 line valid as UTF-8 by chance")
            << QByteArray("[a]\r\nk=\xCD\xB3\r\nyes=\xD2\xE0\xEA\r\nback=\xCD\xE0\xE7\xE0\xE4\r\n") << "a" << "k"
            << QString::fromUtf8("Ні");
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
        // No row has <default> as a real value in its file, so getting it back proves the key was
        // not found.
        const QString value = ini.readString(section, key, QStringLiteral("<default>"));
        QCOMPARE(value, expected);
    }

    void longValueIsCut()
    {
        // The value has to be longer than kMaxValueLength for the cut to show: raise that limit
        // above 3000 and the size would stay 3000, failing the comparison.
        const QByteArray value(3000, 'x');
        const IniFile ini = IniFile::fromBytes("[a]\nk=" + value + "\n");
        QCOMPARE(ini.readString("a", "k").size(), IniFile::kMaxValueLength);
    }

    void integers()
    {
        const IniFile ini = IniFile::fromBytes("[a]\nn= 42 \nbad=4x\nneg=-7\n");
        QCOMPARE(ini.readInteger("a", "n", 1), 42);
        QCOMPARE(ini.readInteger("a", "neg", 1), -7);
        // A number followed by other text is rejected whole: 4x gives the default 5, which differs
        // from the 4 a partial parse would return.
        QCOMPARE(ini.readInteger("a", "bad", 5), 5);
        QCOMPARE(ini.readInteger("a", "none", 9), 9);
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
        // The new line goes right after Other, before the blank line that separates the sections,
        // so the gap ahead of [MORE] is kept.
        QTest::newRow("new key after the section's last entry")
            << file << "SETUP" << "PLNPath"
            << QByteArray("; settings\r\n[SETUP]\r\nFSPath=old\r\nOther = kept \r\nPLNPath=new\r\n\r\n[MORE]\r\nx=1\r\n");
        QTest::newRow("new section at the end")
            << file << "LAST" << "k"
            << QByteArray("; settings\r\n[SETUP]\r\nFSPath=old\r\nOther = kept \r\n\r\n[MORE]\r\nx=1\r\n[LAST]\r\nk=new\r\n");
        // toBytes ends lines with CR LF whatever the input used, so even the untouched [a] line
        // changes its ending here.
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
        // C4 opens a two-byte UTF-8 sequence but E0 cannot continue it, so the only non-ASCII line
        // is invalid UTF-8 and the file is taken as Windows-1251. The value added next must then
        // be written as single bytes too.
        IniFile cp = IniFile::fromBytes("[a]\r\nk=\xC4\xE0\r\n");  // "Да" in Windows-1251
        QCOMPARE(cp.encoding(), IniFile::Encoding::Cp1251);
        cp.writeString("a", "n", QString::fromUtf8("Нет"));
        QCOMPARE(cp.toBytes(), QByteArray("[a]\r\nk=\xC4\xE0\r\nn=\xCD\xE5\xF2\r\n"));

        // With a BOM the file is UTF-8, and the mark must be written back in front of the first
        // line.
        IniFile bom = IniFile::fromBytes("\xEF\xBB\xBF[a]\r\n");
        bom.writeString("a", "k", "v");
        QCOMPARE(bom.toBytes(), QByteArray("\xEF\xBB\xBF[a]\r\nk=v\r\n"));
    }

    void cp1251RoundTrip()
    {
        QByteArray all;
        for (int b = 0x80; b <= 0xFF; ++b) {
            // 0x98 is the one byte Windows-1251 leaves unassigned, so it has no character to make
            // the round trip; the other 127 of the upper half must return unchanged.
            if (b != 0x98)
                all.append(char(b));
        }
        QCOMPARE(arvel::EncodeCp1251(arvel::DecodeCp1251(all)), all);
        QCOMPARE(arvel::DecodeCp1251("\xA8\xB8\xB9"), QString::fromUtf8("Ёё№"));
        // No byte for it: no encoding at all rather than a '?'.
        QVERIFY(!arvel::EncodeCp1251(QString::fromUtf8("jos\u00E9")));
        // U+FFFD is what decoders put in place of unreadable input. It must be refused like any
        // other character outside the code page.
        QVERIFY(!arvel::EncodeCp1251(QString(QChar(0xFFFD))));
    }

    // Lines the program did not write keep their bytes; a value Windows-1251
    // cannot hold turns the file into UTF-8 with every line's text intact.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("fsPath");  // written to SETUP/FSPath
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<IniFile::Encoding>("encoding");

        // PLNPath C:\Игры\ in Windows-1251 and in UTF-8
        const QByteArray plnCp = "PLNPath=C:\\\xC8\xE3\xF0\xFB\\\r\n";
        const QByteArray plnUtf = "PLNPath=C:\\\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\\r\n";
        const QByteArray cpFile = "[SETUP]\r\n" + plnCp + "FSPath=old\r\n";
        QTest::newRow("1251 file, value 1251 holds") << cpFile << QString::fromUtf8("C:\\Игры\\FS9\\")
            << QByteArray("[SETUP]\r\n" + plnCp + "FSPath=C:\\\xC8\xE3\xF0\xFB\\FS9\\\r\n") << IniFile::Encoding::Cp1251;
        // é has no Windows-1251 byte, so the whole file moves to UTF-8: PLNPath, which was not
        // written to, changes from plnCp to plnUtf, with the same text in other bytes.
        QTest::newRow("1251 file, value outside 1251") << cpFile << QString::fromUtf8("/home/jos\u00E9/FS9/")
            << QByteArray("[SETUP]\r\n" + plnUtf + "FSPath=/home/jos\xC3\xA9/FS9/\r\n") << IniFile::Encoding::Utf8;
        QTest::newRow("1251 file, Chinese folder") << cpFile << QString::fromUtf8("D:\\飞行 FS9\\")
            << QByteArray("[SETUP]\r\n" + plnUtf + "FSPath=D:\\\xE9\xA3\x9E\xE8\xA1\x8C FS9\\\r\n")
            << IniFile::Encoding::Utf8;

        // UTF-8 with one stray Windows-1251 byte ("И") in a comment: a UTF-8
        // file; the stray byte stays as it was.
        const QByteArray mixed = "; \xC8\r\n[SETUP]\r\n" + plnUtf + "FSPath=old\r\n";
        // One line is valid non-ASCII UTF-8 and one is not; the tie goes to UTF-8. The new value
        // is therefore written in UTF-8 although Windows-1251 could hold it.
        QTest::newRow("stray byte, value 1251 holds") << mixed << QString::fromUtf8("C:\\Игры\\FS9\\")
            << QByteArray("; \xC8\r\n[SETUP]\r\n" + plnUtf + "FSPath=C:\\\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\FS9\\\r\n")
            << IniFile::Encoding::Utf8;
        QTest::newRow("stray byte, value outside 1251") << mixed << QString::fromUtf8("/home/jos\u00E9/")
            << QByteArray("; \xC8\r\n[SETUP]\r\n" + plnUtf + "FSPath=/home/jos\xC3\xA9/\r\n")
            << IniFile::Encoding::Utf8;
        // Windows-1251 with "Ні", valid UTF-8 by chance: re-encoded by its 1251 text.
        const QByteArray chance = "; \xCD\xB3\r\n; \xD2\xE0\xEA\r\n[SETUP]\r\n" + plnCp + "FSPath=old\r\n";
        // Before the write one non-ASCII line is valid UTF-8 and two are not, so the file counts
        // as Windows-1251 by 2 to 1. Each line must be converted from that reading, or the first
        // comment would keep the bytes CD B3 and change its meaning.
        QTest::newRow("1251 line valid by chance, value outside 1251") << chance << QString::fromUtf8("/home/jos\u00E9/")
            << QByteArray("; \xD0\x9D\xD1\x96\r\n; \xD0\xA2\xD0\xB0\xD0\xBA\r\n[SETUP]\r\n" + plnUtf
                          + "FSPath=/home/jos\xC3\xA9/\r\n")
            << IniFile::Encoding::Utf8;
        // The same, where writing plain ASCII over the second 1251 line would
        // tie the vote and have "Ні" read back as UTF-8.
        const QByteArray tipping = "; \xCD\xB3\r\n[SETUP]\r\nFSPath=C:\\\xC8\xE3\xF0\xFB\\\r\n" + plnCp;
        // Before the write the count is 2 to 1 for Windows-1251; with FSPath turned to ASCII it
        // would be 1 to 1, which reads as UTF-8. Hence the switch to UTF-8 even though /fs9/ fits
        // either encoding.
        QTest::newRow("write that would tip the vote") << tipping << QStringLiteral("/fs9/")
            << QByteArray("; \xD0\x9D\xD1\x96\r\n[SETUP]\r\nFSPath=/fs9/\r\n" + plnUtf) << IniFile::Encoding::Utf8;

        // The stored value already equals the new one once blanks and quotes are removed, so the
        // typed spacing and quotes remain and only the line ending becomes CR LF.
        QTest::newRow("same value: line left as typed") << QByteArray("[SETUP]\r\nFSPath = \"C:\\FS9\\\" \n")
            << QStringLiteral("C:\\FS9\\") << QByteArray("[SETUP]\r\nFSPath = \"C:\\FS9\\\" \r\n")
            << IniFile::Encoding::Utf8;
    }
    void encodings()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, fsPath);
        QFETCH(QByteArray, after);
        QFETCH(IniFile::Encoding, encoding);
        const IniFile original = IniFile::fromBytes(before);
        // The write goes to a copy, since `original` is needed below as the measure of what the
        // untouched lines said.
        IniFile ini = original;
        ini.writeString("SETUP", "FSPath", fsPath);
        QCOMPARE(ini.toBytes(), after);
        QCOMPARE(ini.encoding(), encoding);
        // Read back, every other line says what it said.
        const IniFile saved = IniFile::fromBytes(after);
        QCOMPARE(saved.readString("SETUP", "FSPath"), fsPath);
        QCOMPARE(saved.readString("SETUP", "PLNPath"), original.readString("SETUP", "PLNPath"));
        // The first line is a comment in several rows, which no key lookup would reach; comparing
        // it catches a file whose encoding is judged differently when read again.
        QCOMPARE(saved.lines().first(), original.lines().first());
    }

    // The write fails part-way, as on a full disk: the old file stays whole
    // and no half-written copy is left beside it.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("arvel.ini");
        const QByteArray old = "[SETUP]\r\nFSPath=C:\\FS9\\\r\n";
        {
            // The inner block closes the file, which flushes its contents to disk before load
            // reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        IniFile ini = IniFile::load(path);
        ini.writeString("SETUP", "PLNPath", QString(200, u'x'));
        {
            // The limit lasts only for this block, so the checks after it, including the final
            // save, run without it. Both ways of writing are tried under it: saving a loaded
            // document and the one-call IniWriteString.
            arvel::test::FullDisk full(16);
            if (!full.available())
                QSKIP("no file size limit on this system");
            QVERIFY(!ini.save(path));
            QVERIFY(!arvel::IniWriteString(path, "SETUP", "FSPath", QString(100, u'y')));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Hidden files are listed too, so a leftover temporary copy with a dot name would also be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"arvel.ini"});
        // A failed save must leave the document usable: the same object can be saved once there is
        // room.
        QVERIFY(ini.save(path));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.ini");
        // Has to come before the first write, while the file does not exist yet: reading then
        // gives the default.
        QCOMPARE(arvel::IniReadString(path, "a", "k", "missing file"), QString("missing file"));
        QVERIFY(arvel::IniWriteString(path, "a", "k", "v"));
        QCOMPARE(arvel::IniReadString(path, "A", "K"), QString("v"));
        // Writing creates a missing file but not missing folders; it reports failure instead.
        QVERIFY(!arvel::IniWriteString(dir.filePath("no/such/folder/x.ini"), "a", "k", "v"));
    }
};

// Supplies main with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
