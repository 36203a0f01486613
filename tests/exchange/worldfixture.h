#pragma once

// What the tests of the world data share: the checkout's data, a simulator
// folder with a current declination table, a digest of a whole database and
// small gzip data files of the tests' own.

#include "db/sql.h"
#include "exchange/worlddata.h"
#include "foundation/filepaths.h"
#include "nav/magdec.h"
#include "nav/magdecfile.h"
#include "nav/wmm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlRecord>

#include <zlib.h>

namespace arvel::test {

inline const QString kWorldData = QStringLiteral(ARVEL_DATA);

// A simulator folder below `folder` whose table is the World Magnetic Model's
// of 2026.0; returns the folder as the settings store it (trailing separator).
inline QString MakeSimulatorFolder(const QString& folder)
{
    const QString fs = WithTrailingSlash(folder) + QStringLiteral("FS9/");
    const auto model = nav::MagneticModel::load(kWorldData + u'/' + exchange::kWmmFile);
    if (!model)
        return {};
    QString error;
    if (!nav::WriteMagDecTable(fs + QStringLiteral("Scenery/BASE/Scenery/magdec.bgl"),
                               nav::MagDecTableBytes(*model, 2026.0), &error))
        return {};
    return fs;
}

// Every row of every table and the schema itself, in a stable order: two
// equal digests mean the file holds the same data.
inline QByteArray DatabaseDigest(const QSqlDatabase& db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    db::Query tables(db, QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
    tables.exec();
    QStringList names;
    while (tables.next()) {
        hash.addData(tables.value(1).toString().toUtf8());
        if (tables.value(1).toString().startsWith(QLatin1String("CREATE TABLE")))
            names << tables.value(0).toString();
    }
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("sqlite_")))
            continue;
        db::Query rows(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        rows.exec();
        while (rows.next()) {
            const int n = rows.raw().record().count();
            for (int i = 0; i < n; ++i)
                hash.addData((rows.value(i).isNull() ? QStringLiteral("<null>") : rows.value(i).toString()).toUtf8() + '\x1f');
            hash.addData("\x1e");
        }
    }
    return hash.result();
}

inline bool WriteGzip(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    gzFile f = gzopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    const bool ok = gzwrite(f, text.constData(), unsigned(text.size())) == int(text.size());
    return gzclose(f) == Z_OK && ok;
}

inline qint64 Count(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return db::Scalar(db, sql, values).toLongLong();
}

}  // namespace arvel::test
