// Declination table files of any content: a table is refused or read, and a
// read value is a declination within the cells' range.

#include "nav/coords.h"
#include "nav/magdec.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace arvel::nav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first bytes choose a position; the rest, repeated to a table's size,
    // is the file, so that short inputs still reach the reading of cells.
    if (size < 4)
        return 0;
    const int lat = int(data[0] % 181) - 90;
    const int lon = int((data[1] << 8 | data[2]) % 361) - 180;
    QByteArray file(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    if (data[3] & 1) {
        const qsizetype full = kMagDecHeaderSize + 2 * kMagDecColumns * kMagDecRows;
        while (file.size() < full)
            file += file;
    }
    const std::optional<MagDecTable> table = MagDecTable::fromBytes(file);
    if (!table)
        return 0;
    const QString latText = QStringLiteral("%1%2*%3.00")
                                .arg(QChar(lat < 0 ? u'S' : u'N'))
                                .arg(std::abs(lat), 2, 10, QChar(u'0'))
                                .arg(data[1] % 60, 2, 10, QChar(u'0'));
    const QString lonText = QStringLiteral("%1%2*%3.00")
                                .arg(QChar(lon < 0 ? u'W' : u'E'))
                                .arg(std::abs(lon), 3, 10, QChar(u'0'))
                                .arg(data[2] % 60, 2, 10, QChar(u'0'));
    const double d = table->at(latText, lonText);
    if (!(d >= -180.0 && d <= 180.0))
        std::abort();
    return 0;
}
