/*
 * Lets the user choose between the whole world and a ticked set of countries, and keeps that
 * choice in the settings file. The ticks live only in the list items: countries() reads them back,
 * and the label, the saved choice and a reload all go through it. loadCountries() has to run
 * before setCountries() or restoreChoice(), because codes are ticked only on rows that exist. A
 * change of the scope, of a tick or of the filter text arrives by signal and updates the controls
 * at once.
 */
#include "app/widgets/worldscope.h"

#include "exchange/countrynames.h"
#include "exchange/worlddata.h"
#include "foundation/filepaths.h"
#include "foundation/inifile.h"
#include "foundation/settings.h"

#include <QCollator>
#include <QFileInfo>
#include <QRegularExpression>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

namespace arvel {
namespace {

// Each list item carries its code apart from the visible text, so ticks are matched by code
// whatever the language.
constexpr int kCodeRole = Qt::UserRole;
// Kept without the "(LV)" of the item's text, so that the filter does not find a code inside a
// name.
constexpr int kNameRole = Qt::UserRole + 1;   // the name shown
// Lets the filter find a country by its English name while the list shows a translation.
constexpr int kEnglishRole = Qt::UserRole + 2;

const QString kSection = QStringLiteral("WORLD DATA");

// The two parts are joined as they are, so the separator between them has to come from one of the
// parts.
QString IniPath()
{
    return ProgramFolder() + kSettingsFileName;
}

// "ru.lng" -> "ru": the language files are named by their language's code.
QString LanguageCode(const QString& languageFile)
{
    // A folder in front and the case do not matter: "lang/RU.LNG" gives "ru".
    return QFileInfo(languageFile).completeBaseName().toLower();
}

}  // namespace

WorldScopeChooser::WorldScopeChooser(QWidget* parent)
    : QWidget(parent),
      m_world(new QRadioButton(QStringLiteral("Whole world"), this)),
      m_countries(new QRadioButton(QStringLiteral("Countries:"), this)),
      m_filter(new QLineEdit(this)),
      m_list(new QListWidget(this)),
      m_chosen(new QLabel(this))
{
    m_world->setObjectName(QStringLiteral("RWorld"));
    m_countries->setObjectName(QStringLiteral("RCountries"));
    m_filter->setObjectName(QStringLiteral("PFilter"));
    m_filter->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("LCountries"));
    // All rows are one line high; with this the view need not measure each of them.
    m_list->setUniformItemSizes(true);
    m_chosen->setObjectName(QStringLiteral("LChosen"));
    m_chosen->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_world, 0, 0, 1, 2);
    layout->addWidget(m_countries, 1, 0);
    layout->addWidget(m_filter, 1, 1);
    layout->addWidget(m_list, 2, 0, 1, 2);
    layout->addWidget(m_chosen, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);

    // The two radio buttons share a parent, so Qt keeps them exclusive and one signal is enough to
    // see both directions. The connections follow this first choice, hence the explicit
    // scopeChanged() at the end.
    m_world->setChecked(true);
    connect(m_world, &QRadioButton::toggled, this, [this] { scopeChanged(); });
    connect(m_filter, &QLineEdit::textChanged, this, &WorldScopeChooser::filterChanged);
    connect(m_list, &QListWidget::itemChanged, this, [this] { showChosen(); });
    scopeChanged();
}

bool WorldScopeChooser::loadCountries(const QString& dataFolder, const QString& languageFile)
{
    // Remembered before the file is read, so setLanguage() tries this folder again even after a
    // failed load.
    m_dataFolder = dataFolder;
    // Must come before clear(), which deletes the items holding the ticks. Further down, the local
    // variable `countries` hides the method.
    const QStringList ticked = countries();
    m_list->clear();
    const auto countries = exchange::ReadCountries(dataFolder);
    if (!countries)
        return false;
    const QHash<QString, QString> local =
        languageFile.isEmpty() ? QHash<QString, QString>()
                               : exchange::TranslatedCountryNames(LanguageCode(languageFile), dataFolder);
    // A copy, so that *countries keeps the English names for the filter while these are
    // translated.
    QList<exchange::Country> shown = *countries;
    for (exchange::Country& c : shown)
        c.name = local.value(c.code, c.name);
    // Sorts by the rules of the interface language, not by character codes; without a language
    // file the names are English.
    QCollator collator(languageFile.isEmpty() ? QLocale(QLocale::English) : QLocale(LanguageCode(languageFile)));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const exchange::Country& a, const exchange::Country& b) { return collator.compare(a.name, b.name) < 0; });
    QHash<QString, QString> english;
    for (const exchange::Country& c : *countries)
        english.insert(c.code, c.name);
    // Every setData and setCheckState on an item in the list emits itemChanged, and showChosen()
    // would then walk the whole list each time.
    m_list->blockSignals(true);
    for (const exchange::Country& c : shown) {
        // Given m_list as parent, the item is appended and owned by it, so the rows keep the
        // sorted order.
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(c.name, c.code), m_list);
        item->setData(kCodeRole, c.code);
        item->setData(kNameRole, c.name);
        item->setData(kEnglishRole, english.value(c.code));
        // Not selectable: a row can be ticked, but there is no selection to confuse with the
        // ticks.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(c.code) ? Qt::Checked : Qt::Unchecked);
    }
    m_list->blockSignals(false);
    // New rows start visible and the label missed the blocked signals, so both are brought up to
    // date here.
    filterChanged(m_filter->text());
    showChosen();
    return true;
}

// Does nothing before the first loadCountries(), which is given its own language file.
void WorldScopeChooser::setLanguage(const QString& languageFile)
{
    if (!m_dataFolder.isEmpty())
        loadCountries(m_dataFolder, languageFile);
}

void WorldScopeChooser::saveChoice() const
{
    IniWriteString(IniPath(), kSection, QStringLiteral("Scope"),
                   wholeWorld() ? QStringLiteral("World") : QStringLiteral("Countries"));
    IniWriteString(IniPath(), kSection, QStringLiteral("Countries"), countries().join(u','));
}

// Any other stored state, such as a first start without entries or "Countries" with no codes,
// leaves the present choice alone.
void WorldScopeChooser::restoreChoice()
{
    const QString scope = IniReadString(IniPath(), kSection, QStringLiteral("Scope"));
    const QStringList codes =
        IniReadString(IniPath(), kSection, QStringLiteral("Countries")).split(u',', Qt::SkipEmptyParts);
    if (scope == QLatin1String("Countries") && !codes.isEmpty())
        setCountries(codes);
    else if (scope == QLatin1String("World"))
        setCountries({});
}

bool WorldScopeChooser::wholeWorld() const
{
    return m_world->isChecked();
}

// Rows hidden by the filter count too. Ticks survive a click on the whole world, so a caller has
// to ask wholeWorld() first.
QStringList WorldScopeChooser::countries() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            out << m_list->item(i)->data(kCodeRole).toString();
    }
    // The rows stand in the order of the translated names; sorting by code gives the same result
    // in every language.
    std::sort(out.begin(), out.end());
    return out;
}

void WorldScopeChooser::setCountries(const QStringList& codes)
{
    (codes.isEmpty() ? m_world : m_countries)->setChecked(true);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        // Codes match in any case, so "lv" ticks LV; a code that is not in the list is passed
        // over.
        item->setCheckState(codes.contains(item->data(kCodeRole).toString(), Qt::CaseInsensitive) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
    }
}

// A row is shown as soon as one word fits. "ru" alone shows the code RU and also Peru, whose name
// contains it; "ru, by" drops Peru, since with several words a name must start with one of them.
void WorldScopeChooser::filterChanged(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    const bool one = words.size() == 1;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const QString code = item->data(kCodeRole).toString();
        const QString names[] = {item->data(kNameRole).toString(), item->data(kEnglishRole).toString()};
        bool shown = words.isEmpty();
        for (const QString& w : words) {
            if (code.compare(w, Qt::CaseInsensitive) == 0) {
                shown = true;
                break;
            }
            for (const QString& name : names) {
                if (one ? name.contains(w, Qt::CaseInsensitive) : name.startsWith(w, Qt::CaseInsensitive))
                    shown = true;
            }
        }
        item->setHidden(!shown);
    }
}

// Only disables the controls; the ticks and the filter text stay for when the countries are chosen
// again.
void WorldScopeChooser::scopeChanged()
{
    const bool countries = m_countries->isChecked();
    m_filter->setEnabled(countries);
    m_list->setEnabled(countries);
    showChosen();
}

void WorldScopeChooser::showChosen()
{
    m_chosen->setText(m_countries->isChecked() ? countries().join(QStringLiteral(", ")) : QString());
}

}  // namespace arvel
