#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace arvel {

// Which part of the world data to import: the whole world (RWorld) or the
// countries ticked in the list LCountries (RCountries), which the field
// PFilter narrows to the names or codes containing its text; LChosen lists
// the ticked codes, also those the filter hides. The list and the filter are
// enabled only while RCountries is chosen. The windows that hold the chooser
// give its controls their captions.
class WorldScopeChooser : public QWidget
{
    Q_OBJECT

public:
    explicit WorldScopeChooser(QWidget* parent = nullptr);

    // Fills the list from countries.csv of `dataFolder` ("Latvia (LV)", by
    // name). False when the file cannot be read; the list stays empty.
    bool loadCountries(const QString& dataFolder);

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
};

}  // namespace arvel
