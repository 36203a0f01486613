/*
 * Builds a map from country code to translated name out of two files: a gettext catalogue that
 * maps English names to the chosen language, and a JSON list that gives each code its English
 * names. TranslatedCountryNames() reads the catalogue first, through ReadFirst() and
 * ReadGettextCatalogue(), then looks up in it the English names from the list. Failure has no
 * error channel: a catalogue or list that cannot be read gives an empty map.
 */
#include "exchange/countrynames.h"

#include "foundation/filepaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace arvel::exchange {
namespace {

// Where Debian's package installs the files.
const QString kSystemJson = QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json");
const QString kSystemCatalogue = QStringLiteral("/usr/share/locale/%1/LC_MESSAGES/iso_3166-1.mo");

// The first file that opens is used, even when it is empty; later paths serve only when earlier
// ones do not open.
QByteArray ReadFirst(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    return {};
}

}  // namespace

QHash<QString, QString> ReadGettextCatalogue(const QByteArray& bytes)
{
    QHash<QString, QString> out;
    // The header is seven 32-bit words, 28 bytes.
    if (bytes.size() < 28)
        return out;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 magic = qFromLittleEndian<quint32>(data);
    bool little = true;
    // The magic number read with its bytes reversed marks a big-endian file.
    if (magic == 0xde120495u)
        little = false;
    else if (magic != 0x950412deu)
        return out;
    const auto word = [&](qsizetype at) -> quint32 {
        if (at < 0 || at + 4 > bytes.size())
            return 0xffffffffu;
        return little ? qFromLittleEndian<quint32>(data + at) : qFromBigEndian<quint32>(data + at);
    };
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    const auto text = [&](quint32 table, quint32 i, QString* s) {
        const quint32 length = word(qsizetype(table) + 8 * qsizetype(i));
        const quint32 offset = word(qsizetype(table) + 8 * qsizetype(i) + 4);
        if (length == 0xffffffffu || offset == 0xffffffffu || qsizetype(offset) + qsizetype(length) > bytes.size())
            return false;
        *s = QString::fromUtf8(bytes.constData() + offset, qsizetype(length));
        return true;
    };
    // A table entry takes 8 bytes, so a file of 800 bytes ends the loop after at most 100 rounds,
    // whatever count says.
    for (quint32 i = 0; i < count && qsizetype(i) * 8 < bytes.size(); ++i) {
        QString id, str;
        // One unreadable entry discards the whole catalogue, not just that name.
        if (!text(originals, i, &id) || !text(translations, i, &str))
            return {};
        // The header (empty msgid) and plural entries (msgid NUL msgid_plural) are no names.
        if (id.isEmpty() || id.contains(QChar(0)) || str.isEmpty())
            continue;
        out.insert(id, str);
    }
    return out;
}

QHash<QString, QString> TranslatedCountryNames(const QString& language, const QString& dataFolder)
{
    QHash<QString, QString> out;
    // The language becomes part of a path, so a separator in it would lead to another folder.
    if (language.isEmpty() || language.contains(u'/') || language.contains(u'\\'))
        return out;
    const QString own = WithTrailingSlash(dataFolder) + QStringLiteral("iso-codes/");
    const QHash<QString, QString> catalogue = ReadGettextCatalogue(
        ReadFirst({own + language + QStringLiteral("/iso_3166-1.mo"), kSystemCatalogue.arg(language)}));
    if (catalogue.isEmpty())
        return out;
    const QJsonArray countries = QJsonDocument::fromJson(ReadFirst({own + QStringLiteral("iso_3166-1.json"), kSystemJson}))
                                     .object()
                                     .value(QStringLiteral("3166-1"))
                                     .toArray();
    for (const QJsonValue& v : countries) {
        const QJsonObject c = v.toObject();
        const QString code = c.value(QStringLiteral("alpha_2")).toString().toUpper();
        // The order gives common_name precedence; name is tried when the first is absent or has no
        // translation.
        for (const char* field : {"common_name", "name"}) {
            const QString english = c.value(QLatin1String(field)).toString();
            const auto translated = catalogue.constFind(english);
            if (!english.isEmpty() && translated != catalogue.cend()) {
                out.insert(code, *translated);
                break;
            }
        }
    }
    return out;
}

}  // namespace arvel::exchange
