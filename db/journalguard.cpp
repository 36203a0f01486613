#include "db/journalguard.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <map>
#include <optional>

#ifdef ARVEL_HAVE_SQLITE3
#include <sqlite3.h>
#endif

namespace arvel::db {
namespace {

thread_local QString g_refused;

constexpr int kHeaderSize = 28;
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

quint32 Be32(const QByteArray& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// SQLite's record checksum: the nonce plus every 200th byte from the end.
quint32 Checksum(quint32 nonce, const char* page, int pageSize)
{
    quint32 sum = nonce;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += quint8(page[i]);
    return sum;
}

// The original pages a playback would write, in journal order (the first
// record of a page is the one that wins), and the size it truncates the file
// to; nullopt when playback would stop at once.
struct Playback
{
    quint32 pageSize = 0;
    quint32 initialPages = 0;
    std::map<quint32, QByteArray> pages;
};

std::optional<Playback> ReadPlayback(const QByteArray& journal)
{
    if (journal.size() < kHeaderSize || !journal.startsWith(kJournalMagic))
        return std::nullopt;
    Playback p;
    p.initialPages = Be32(journal, 16);
    const quint32 sector = Be32(journal, 20);
    p.pageSize = Be32(journal, 24);
    if (sector < 32 || sector > 65536 || p.pageSize < 512 || p.pageSize > 65536 || (p.pageSize & (p.pageSize - 1)))
        return std::nullopt;
    qint64 header = 0;
    const qint64 record = 8 + qint64(p.pageSize);
    while (header + kHeaderSize <= journal.size() && journal.mid(header, 8) == kJournalMagic) {
        qint64 count = Be32(journal, header + 8);
        const quint32 nonce = Be32(journal, header + 12);
        qint64 at = header + sector;
        if (count == 0xFFFFFFFF)
            count = (journal.size() - at) / record;
        for (qint64 i = 0; i < count; ++i, at += record) {
            if (at + record > journal.size())
                return p;
            const quint32 pgno = Be32(journal, at);
            const char* page = journal.constData() + at + 4;
            if (pgno == 0 || Be32(journal, at + 4 + p.pageSize) != Checksum(nonce, page, int(p.pageSize)))
                return p;
            p.pages.emplace(pgno, QByteArray(page, p.pageSize));
        }
        // The next header starts at the next sector boundary.
        header = (at + sector - 1) / sector * sector;
    }
    return p;
}

}  // namespace

bool JournalBelongs(const QByteArray& journal, qint64 databaseSize, const DatabaseReader& read)
{
    const std::optional<Playback> p = ReadPlayback(journal);
    if (!p)
        return true;
    const auto first = p->pages.find(1);
    if (first != p->pages.end()) {
        const QByteArray now = read(0, 100);
        if (now.size() < 100)
            return false;
        const quint32 counterThen = Be32(first->second, 24);
        const quint32 counterNow = Be32(now, 24);
        return (counterNow == counterThen || counterNow == counterThen + 1)
            && now.mid(60, 4) == first->second.mid(60, 4) && now.mid(16, 2) == first->second.mid(16, 2);
    }
    if (databaseSize != qint64(p->initialPages) * p->pageSize)
        return false;
    for (const auto& [pgno, page] : p->pages) {
        if (pgno > p->initialPages)
            continue;  // beyond the size the playback cuts the file to
        if (read(qint64(pgno - 1) * p->pageSize, int(p->pageSize)) != page)
            return false;
    }
    return true;
}

QString LastRefusedSideFile()
{
    return g_refused;
}

void ClearRefusedSideFile()
{
    g_refused.clear();
}

#ifdef ARVEL_HAVE_SQLITE3
namespace {

sqlite3_vfs g_guard;
sqlite3_vfs* g_real = nullptr;

// The database file opened through SQLite's own layer: on Unix a second
// descriptor closed by hand would drop the locks SQLite holds on the file,
// while SQLite's layer keeps such a descriptor until those locks are gone.
class DatabaseFile
{
public:
    explicit DatabaseFile(const char* name)
        : m_storage(std::size_t(g_real->szOsFile), 0)
    {
        int out = 0;
        m_file = reinterpret_cast<sqlite3_file*>(m_storage.data());
        m_open = g_real->xOpen(g_real, name, m_file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &out) == SQLITE_OK;
    }
    ~DatabaseFile()
    {
        if (m_file->pMethods)
            m_file->pMethods->xClose(m_file);
    }
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    bool isOpen() const { return m_open; }
    qint64 size() const
    {
        sqlite3_int64 s = 0;
        return m_file->pMethods->xFileSize(m_file, &s) == SQLITE_OK ? qint64(s) : -1;
    }
    QByteArray read(qint64 offset, int size) const
    {
        QByteArray bytes(size, '\0');
        const int rc = m_file->pMethods->xRead(m_file, bytes.data(), size, offset);
        return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? bytes : QByteArray();
    }

private:
    std::vector<char> m_storage;
    sqlite3_file* m_file = nullptr;
    bool m_open = false;
};

QByteArray ReadSideFile(const char* name)
{
    QFile f(QFile::decodeName(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the side file `name` may be used with its database.
bool SideFileBelongs(const char* name, int flags)
{
    const char* databaseName = sqlite3_filename_database(name);
    DatabaseFile database(databaseName);
    if (!database.isOpen())
        return true;  // SQLite says why itself
    if (flags & SQLITE_OPEN_WAL) {
        // Only files an older build kept in write-ahead mode have a log of
        // their own; beside a file in rollback mode a log is another file's.
        const QByteArray log = ReadSideFile(name);
        const QByteArray header = database.read(0, 100);
        return log.isEmpty() || (header.size() == 100 && header[18] == 2);
    }
    return JournalBelongs(ReadSideFile(name), database.size(),
                          [&database](qint64 offset, int size) { return database.read(offset, size); });
}

int GuardOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    // A journal opened for writing without being created is about to be
    // played back (SQLite holds the exclusive lock by now); a log is checked
    // whenever it is there.
    const bool playback = (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_READWRITE) && !(flags & SQLITE_OPEN_CREATE);
    const bool log = (flags & SQLITE_OPEN_WAL) != 0;
    if (name && (playback || (log && QFile::exists(QFile::decodeName(name)))) && !SideFileBelongs(name, flags)) {
        g_refused = QFile::decodeName(name);
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    return g_real->xOpen(g_real, name, file, flags, outFlags);
}

}  // namespace

void InstallJournalGuard()
{
    if (g_real)
        return;
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return;
    g_guard = *g_real;
    g_guard.zName = "arvel-journal-guard";
    g_guard.pNext = nullptr;
    g_guard.xOpen = GuardOpen;
    sqlite3_vfs_register(&g_guard, 1);
}
#else
void InstallJournalGuard() {}
#endif

}  // namespace arvel::db
