// The language files the program ships beside itself translate every key the
// program asks for: every phrase of the phrase book and every caption of every
// window's table. A key added to the phrase book without a translation fails
// here, naming the key.

#include "foundation/inifile.h"
#include "foundation/phrasebook.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace arvel;

namespace {

// Section and key as the INI reader matches them: without regard to case.
QString KeyName(const QString& section, const QString& key)
{
    return section.toUpper() + u'/' + key.toUpper();
}

struct AskedKey
{
    QString section;
    QString key;
    QString english;
};

// Every key the program asks for, once, with one of its English defaults.
QList<AskedKey> KeysAskedFor()
{
    QList<AskedKey> keys;
    QSet<QString> seen;
    const auto add = [&](const Phrase& p) {
        if (!seen.contains(KeyName(p.section, p.key))) {
            seen.insert(KeyName(p.section, p.key));
            keys.append({QString::fromLatin1(p.section), QString::fromLatin1(p.key), QString::fromUtf8(p.text)});
        }
    };
    for (const Phrase& p : AllPhrases())
        add(p);
    for (std::string_view window : CaptionWindows()) {
        for (const CaptionEntry& e : WindowCaptions(window))
            add(e.phrase);
    }
    return keys;
}

// The keys a file holds, as "SECTION/KEY", from its own lines; a key written
// twice in one section goes to `repeated` too.
QSet<QString> KeysInFile(const IniFile& ini, QStringList* repeated)
{
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    QSet<QString> keys;
    QString section;
    for (const QString& line : ini.lines()) {
        if (line.trimmed().startsWith(u';'))
            continue;
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch()) {
            section = m.captured(1).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = KeyName(section, line.left(eq).trimmed());
        if (keys.contains(key))
            *repeated << key;
        keys.insert(key);
    }
    return keys;
}

QStringList ShippedLanguageFiles()
{
    return QDir(QStringLiteral(ARVEL_BIN_DIR)).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
}

}  // namespace

class TestLanguageFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void russianIsShipped()
    {
        QVERIFY2(ShippedLanguageFiles().contains(QStringLiteral("ru.lng")), ARVEL_BIN_DIR);
    }

    void phraseBookIsWhole()
    {
        // Keys of one section are unique in the lists, so no translation can
        // stand for two different phrases.
        QSet<QString> keys;
        for (const Phrase& p : AllPhrases()) {
            QVERIFY2(!keys.contains(KeyName(p.section, p.key)), p.key);
            keys.insert(KeyName(p.section, p.key));
        }
        QVERIFY(keys.contains(KeyName("PHRASES", "DeleteRoute")));
        QVERIFY(keys.contains(KeyName("REPORT", "InchHg")));
        QVERIFY(keys.contains(KeyName("AIRCRAFTS", "Trumava")));
        QVERIFY(keys.contains(KeyName("LANGUAGE", "FAboutTitle")));
        for (std::string_view window : CaptionWindows())
            QVERIFY2(!WindowCaptions(window).empty(), window.data());
        QVERIFY(std::ranges::find(CaptionWindows(), std::string_view("TF_Main")) != CaptionWindows().end());
    }

    void everyKeyTranslated_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& f : ShippedLanguageFiles())
            QTest::newRow(qPrintable(f)) << f;
    }
    void everyKeyTranslated()
    {
        QFETCH(QString, file);
        const IniFile ini = IniFile::load(QStringLiteral(ARVEL_BIN_DIR "/") + file);
        QVERIFY2(ini.encoding() != IniFile::Encoding::Cp1251, "the file is not UTF-8");

        QStringList missing;
        QStringList empty;
        QStringList blanks;
        for (const AskedKey& k : KeysAskedFor()) {
            if (!ini.hasKey(k.section, k.key)) {
                missing << QStringLiteral("[%1] %2=%3").arg(k.section, k.key, k.english);
                continue;
            }
            const QString text = ini.readString(k.section, k.key);
            if (text.isEmpty())
                empty << k.section + u'/' + k.key;
            // Callers append a file name to these: the blank before it must stay
            // (written inside quotes, since the reader trims values).
            else if (k.english.endsWith(u' ') && !text.endsWith(u' '))
                blanks << k.section + u'/' + k.key;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not translated:\n" + missing.join(u'\n')));
        QVERIFY2(empty.isEmpty(), qPrintable("empty: " + empty.join(u' ')));
        QVERIFY2(blanks.isEmpty(), qPrintable("trailing blank lost: " + blanks.join(u' ')));
    }

    // A key the program does not ask for is a misspelling or a leftover of a
    // renamed key, and a second line of one key is never read: either way a
    // translation would never be shown.
    void noKeyUnreadOrUnasked_data() { everyKeyTranslated_data(); }
    void noKeyUnreadOrUnasked()
    {
        QFETCH(QString, file);
        const IniFile ini = IniFile::load(QStringLiteral(ARVEL_BIN_DIR "/") + file);
        QSet<QString> asked;
        for (const AskedKey& k : KeysAskedFor())
            asked.insert(KeyName(k.section, k.key));
        QStringList repeated;
        QStringList unknown;
        for (const QString& k : KeysInFile(ini, &repeated)) {
            if (!asked.contains(k))
                unknown << k;
        }
        unknown.sort();
        QVERIFY2(unknown.isEmpty(), qPrintable("not asked for: " + unknown.join(u' ')));
        QVERIFY2(repeated.isEmpty(), qPrintable("written twice: " + repeated.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
