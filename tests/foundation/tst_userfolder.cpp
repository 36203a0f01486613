/*
 * Checks which folder the program works in and how the shipped files reach a user's own folder.
 * The update tests run UpdateUserFolder from m_own to m_user through update() and change files on
 * either side between runs, so what an earlier run left behind decides what the next one copies,
 * offers or leaves alone. init() rebuilds the shipped folder before each test function and data
 * row, so no test depends on another.
 */
#include "foundation/userfolder.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace arvel;

namespace {

// WriteOnly truncates, so an existing file is replaced as a whole. The file is closed when f goes
// out of scope, and the bytes are on disk before the next step reads them.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives "<missing>", which differs from an empty file and from the
// contents written by these tests.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestUserFolder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_own;
    QString m_user;

    // No value means that the update failed, and the reason goes to the test log. A run with
    // nothing to do still returns a value, with both lists empty.
    std::optional<FolderUpdate> update()
    {
        QString error;
        std::optional<FolderUpdate> u = UpdateUserFolder(m_own, m_user, error);
        if (!u)
            qWarning() << error;
        return u;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Both paths end in a slash because file names are appended to them directly.
        m_own = m_dir.filePath(QStringLiteral("usr/lib/arvel/"));
        m_user = m_dir.filePath(QStringLiteral("home/.local/share/Arvel/"));
        // This removes the temporary root as well; mkpath below makes it again. m_user is not
        // created, so UpdateUserFolder has to make it.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_own));
        Write(m_own + "ru.lng", "[LANGUAGE]\nQuit=Выход\n");
        Write(m_own + "pp.fr3", "flight log 1");
        Write(m_own + "pgo.fr3", "MO report 1");
        Write(m_own + "arvel.ini", "[SETUP]\n");  // never the program's to hand out
    }

    void choice_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("ownUsable");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("source");
        // The enum values travel through the table as plain ints.
        const int given = int(FolderSource::Given), own = int(FolderSource::Own), user = int(FolderSource::User);
        // An empty "given" stands for no --dir. The expected folder ends in one slash whether or
        // not the input had one: "/tmp/f" and "/tmp/f/" both give "/tmp/f/".
        QTest::newRow("writable own folder") << "" << true << "/opt/arvel/" << own;
        QTest::newRow("read-only own folder") << "" << false << "/home/p/.local/share/Arvel/" << user;
        QTest::newRow("--dir beside a writable own folder") << "/tmp/f" << true << "/tmp/f/" << given;
        QTest::newRow("--dir beside a read-only own folder") << "/tmp/f/" << false << "/tmp/f/" << given;
    }
    void choice()
    {
        QFETCH(QString, given);
        QFETCH(bool, ownUsable);
        QFETCH(QString, folder);
        QFETCH(int, source);
        const FolderChoice c =
            ChooseProgramFolder(given, QStringLiteral("/opt/arvel"), ownUsable, QStringLiteral("/home/p/.local/share/Arvel"));
        QCOMPARE(c.folder, folder);
        QCOMPARE(int(c.source), source);
    }

    void ownFolderUsable()
    {
        QVERIFY(OwnFolderUsable(m_own));
        QVERIFY(QDir(m_own).entryList(QDir::Files).size() == 4);  // the probe leaves nothing behind
        // The marker file alone makes the folder unusable, although it can still be written to. It
        // has to go again before the permission check, or the refusal there would prove nothing.
        Write(m_own + kInstalledMarker, "package");
        QVERIFY(!OwnFolderUsable(m_own));
        QFile::remove(m_own + kInstalledMarker);

        QFile::setPermissions(m_own, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        QFile probe(m_own + "probe");
        // Root can create files whatever the permission bits say. Trying it directly shows whether
        // the read-only case can be tested at all.
        const bool writableAnyway = probe.open(QIODevice::WriteOnly);
        probe.remove();
        const bool usable = OwnFolderUsable(m_own);
        // Write permission is restored before the macros below can leave the function, since the
        // next init() has to delete this folder.
        QFile::setPermissions(m_own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (writableAnyway)
            QSKIP("this user writes into read-only folders (root)");
        QVERIFY(!usable);
    }

    void userFolderPath()
    {
        // The part before this ending depends on the user's environment.
        QVERIFY(UserProgramFolder().endsWith(QStringLiteral("/Arvel/")));
    }

    void firstStartFillsTheFolder()
    {
        const auto u = update();
        QVERIFY(u);
        // QCOMPARE on lists checks the order too, and this order is not alphabetical.
        QCOMPARE(u->copied, (QStringList{"ru.lng", "pp.fr3", "pgo.fr3"}));
        QVERIFY(u->offered.isEmpty());
        QCOMPARE(Read(m_user + "ru.lng"), Read(m_own + "ru.lng"));
        QCOMPARE(Read(m_user + "pp.fr3"), QByteArray("flight log 1"));
        QVERIFY(!QFile::exists(m_user + "arvel.ini"));

        // A second start finds nothing to do.
        const auto again = update();
        QVERIFY(again);
        QVERIFY(again->copied.isEmpty());
        QVERIFY(again->offered.isEmpty());
    }

    // An upgrade brings new versions of the files the user left alone and
    // offers the others beside his own, once.
    void upgrade()
    {
        QVERIFY(update());
        Write(m_user + "pp.fr3", "my flight log");
        // The user's copy now differs, but the shipped file has not changed since the last run, so
        // there is nothing to offer.
        const auto edited = update();
        QVERIFY(edited);
        QVERIFY(edited->copied.isEmpty());
        QVERIFY(edited->offered.isEmpty());
        QVERIFY(!QFile::exists(m_user + "pp.fr3.new"));

        Write(m_own + "pp.fr3", "flight log 2");
        Write(m_own + "pgo.fr3", "MO report 2");
        Write(m_own + "ru.lng", "[LANGUAGE]\nQuit=Выход\nNew=Новый\n");

        const auto u = update();
        QVERIFY(u);
        // The two untouched files are replaced in place; the edited one is kept and the new
        // version is put beside it as pp.fr3.new.
        QCOMPARE(u->copied, (QStringList{"ru.lng", "pgo.fr3"}));
        QCOMPARE(u->offered, QStringList{"pp.fr3"});
        QCOMPARE(Read(m_user + "pp.fr3"), QByteArray("my flight log"));
        QCOMPARE(Read(m_user + "pp.fr3.new"), QByteArray("flight log 2"));
        QCOMPARE(Read(m_user + "pgo.fr3"), QByteArray("MO report 2"));
        QCOMPARE(Read(m_user + "ru.lng"), Read(m_own + "ru.lng"));

        // The offer has been made for this version, so the same shipped file is not offered a
        // second time even though the user's copy still differs.
        const auto again = update();
        QVERIFY(again);
        QVERIFY(again->copied.isEmpty());
        QVERIFY(again->offered.isEmpty());
        QCOMPARE(Read(m_user + "pp.fr3"), QByteArray("my flight log"));

        // The next version is offered again.
        Write(m_own + "pp.fr3", "flight log 3");
        const auto third = update();
        QVERIFY(third);
        QCOMPARE(third->offered, QStringList{"pp.fr3"});
        // The earlier .new file, which held "flight log 2", is overwritten by the later version.
        QCOMPARE(Read(m_user + "pp.fr3.new"), QByteArray("flight log 3"));
        QCOMPARE(Read(m_user + "pp.fr3"), QByteArray("my flight log"));
    }

    // A user's file that happens to equal the shipped one is the shipped one
    // from then on; a deleted file comes back.
    void userFileMatchesOrIsDeleted()
    {
        QVERIFY(update());
        Write(m_user + "pp.fr3", "edited");
        Write(m_own + "pp.fr3", "edited");
        QFile::remove(m_user + "pgo.fr3");
        const auto u = update();
        QVERIFY(u);
        // pp.fr3 is equal on both sides, so it is neither copied nor offered; only the deleted
        // pgo.fr3 is copied.
        QCOMPARE(u->copied, QStringList{"pgo.fr3"});
        QVERIFY(u->offered.isEmpty());
        Write(m_own + "pp.fr3", "flight log 2");
        const auto next = update();
        QVERIFY(next);
        // A copy instead of an offer shows that the matching file was recorded as untouched in the
        // run before.
        QCOMPARE(next->copied, QStringList{"pp.fr3"});
    }

    void folderCannotBeMade()
    {
        // A regular file stands where a parent folder is needed, so creating the folder fails for
        // root too, which missing permissions would not ensure.
        Write(m_dir.filePath("home-is-a-file"), "x");
        QString error;
        QVERIFY(!UpdateUserFolder(m_own, m_dir.filePath("home-is-a-file/Arvel/"), error));
        QVERIFY(error.contains(QStringLiteral("home-is-a-file")));
    }
};

QTEST_GUILESS_MAIN(TestUserFolder)
#include "tst_userfolder.moc"
