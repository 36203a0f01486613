// INI documents (settings, language files, flight plans) as they come: any
// bytes parse; writing back what was read changes nothing; a value written is
// read back as written.

#include "foundation/inifile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using arvel::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile doc = IniFile::fromBytes(bytes);

    // A document saved and read again saves to the same bytes.
    const QByteArray once = doc.toBytes();
    const QByteArray twice = IniFile::fromBytes(once).toBytes();
    if (once != twice)
        std::abort();

    // Reading never yields more than the limit.
    for (const QString& line : doc.lines()) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        if (doc.readString(QStringLiteral("S"), line.left(eq)).size() > IniFile::kMaxValueLength)
            std::abort();
    }

    // A plain value written under a plain key reads back unchanged.
    // Quotes go before the blanks, so no blank is left at either end.
    const QString value = QString::fromUtf8(bytes.left(64)).remove(u'"').simplified();
    if (!value.isEmpty() && !value.contains(u'\r') && !value.contains(u'\n')) {
        doc.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), value);
        const IniFile again = IniFile::fromBytes(doc.toBytes());
        if (again.readString(QStringLiteral("Fuzz"), QStringLiteral("Key")) != value)
            std::abort();
    }
    return 0;
}
