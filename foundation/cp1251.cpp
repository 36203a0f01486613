/*
 * Converts between Windows-1251 bytes and UTF-16 text, one byte per code unit in both directions.
 * ASCII and U+0410..U+044F are computed, and the rest goes through one table, indexed to decode
 * and searched to encode.
 */
#include "foundation/cp1251.h"

#include <array>

namespace arvel {
namespace {

// Unicode code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
// 0x98 is unassigned in the code page and decodes to U+FFFD.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char16_t ByteToUnicode(unsigned char b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    // The two tests above leave 0x80..0xBF, so the index stays within 0..63.
    return kHigh[b - 0x80];
}

}  // namespace

QString DecodeCp1251(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.append(QChar(ByteToUnicode(static_cast<unsigned char>(c))));
    return out;
}

bool AppendCp1251(QByteArray& out, QStringView text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (u >= 0x0410 && u <= 0x044F) {
            out.append(char(0xC0 + (u - 0x0410)));
        } else {
            int byte = -1;
            for (int i = 0; i < int(kHigh.size()); ++i) {
                // The slot of 0x98 holds U+FFFD, so without the second test that character would
                // be encoded as 0x98.
                if (kHigh[i] == u && u != 0xFFFD) {
                    // The index gives the byte back: U+20AC is at index 8, hence 0x88.
                    byte = 0x80 + i;
                    break;
                }
            }
            // Surrogate halves end here too, as neither is in the table.
            if (byte < 0)
                return false;
            out.append(char(byte));
        }
    }
    return true;
}

std::optional<QByteArray> EncodeCp1251(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // The partly filled buffer is dropped on failure.
    if (!AppendCp1251(out, text))
        return std::nullopt;
    return out;
}

}  // namespace arvel
