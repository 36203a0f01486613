#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace arvel {

// Which part of the world data to import: the whole world (RWorld) or the
// countries ticked in the list LCountries (RCountries). The list names the
// countries in the interface language (exchange/countrynames.h; the data's
// English where there is no translation) with their codes, ordered by name.
// The field PFilter narrows it: one word to the names containing it or the
// code equal to it ("Росс", "ru"); several words or codes separated by
// commas or blanks to the countries whose code equals one of them or whose
// name starts with one ("RU, BY"). LChosen lists the ticked codes, also those
// the filter hides. The list and the filter are enabled only while
// RCountries is chosen. The windows that hold the chooser give its controls
// their captions.
class WorldScopeChooser : public QWidget
{
    Q_OBJECT

public:
    explicit WorldScopeChooser(QWidget* parent = nullptr);

    // Fills the list from countries.csv of `dataFolder` ("Latvia (LV)", by
    // name) in the language of `languageFile` (the setting Language). False
    // when the file cannot be read; the list stays empty.
    bool loadCountries(const QString& dataFolder, const QString& languageFile = {});
    // Names the countries in another language, keeping what is ticked.
    void setLanguage(const QString& languageFile);

    // The last choice, in section WORLD DATA of arvel.ini in the program folder.
    void saveChoice() const;
    void restoreChoice();

    bool wholeWorld() const;
    // The ticked countries' codes, sorted.
    QStringList countries() const;
    // Chooses the whole world (empty list) or ticks exactly these countries.
    void setCountries(const QStringList& codes);

private:
    void filterChanged(const QString& text);
    void scopeChanged();
    void showChosen();

    QRadioButton* m_world;
    QRadioButton* m_countries;
    QLineEdit* m_filter;
    QListWidget* m_list;
    QLabel* m_chosen;
    QString m_dataFolder;
};

}  // namespace arvel
