// libFuzzer target: the world data reader on any bytes, as plain CSV and as
// gzip data. Besides crashes and what the sanitizers see, it stops on a table
// with a row of another width than its header, on gzip data of the input
// that does not come back whole, and on a cut of it that is taken.

#include "exchange/csvtable.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <zlib.h>

namespace {

using namespace arvel::exchange;

void CheckTable(const QByteArray& text)
{
    const auto table = ParseCsv(text, CsvFilter().needs({QStringLiteral("id")}));
    if (!table)
        return;
    if (!table->header.contains(QStringLiteral("id")))
        std::abort();
    for (const QStringList& row : table->rows) {
        if (row.size() != table->header.size())
            std::abort();
    }
}

QByteArray Gzip(const QByteArray& data)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckTable(bytes);
    if (const auto text = Gunzip(bytes))
        CheckTable(*text);

    // The input as a gzip file: whole it comes back, cut anywhere it is refused.
    const QByteArray gz = Gzip(bytes);
    const auto back = Gunzip(gz);
    if (!back || *back != bytes)
        std::abort();
    const qsizetype cut = size == 0 ? 0 : qsizetype(data[0]) * gz.size() / 256;
    if (Gunzip(gz.left(cut)))
        std::abort();
    return 0;
}
