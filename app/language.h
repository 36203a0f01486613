#pragma once

#include "foundation/inifile.h"
#include "foundation/phrasebook.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

class QObject;
class QWidget;

namespace arvel {

// The texts of one language file, read once (the bare file name of the setting
// Language, looked up in the program folder). A missing file, section or key
// gives the default; a key present with an empty value gives the empty text.
class LanguageTexts
{
public:
    explicit LanguageTexts(const QString& languageFile);
    QString text(const Phrase& phrase) const;
    QString text(const QString& section, const QString& key, const QString& defaultText) const;

private:
    IniFile m_ini;
    bool m_loaded = false;
};

// What a window adds to the captions the helper applies by itself.
struct CaptionHooks
{
    // Shapes the window title from the looked-up text (the main window adds
    // blanks and the version). Unset: the text as it is.
    std::function<QString(const QString& text)> windowTitle;
    // Receives the entries the helper cannot place: CaptionTarget::Label
    // entries (texts a window keeps for drawing) and controls it cannot find.
    std::function<void(const CaptionEntry& entry, const QString& text)> other;
};

// Applies the captions WindowCaptions(windowClass) to `window` and its
// children, found by objectName, with the texts of `languageFile`:
//   WindowTitle  window->setWindowTitle
//   Text         QAbstractButton / QLabel text, QGroupBox / QMenu title, QAction
//                text, a QTabWidget page's tab text
//   Hint         tool tip of a widget or action
//   Column       column title of a grid (the model's horizontal header data)
//   Item         item `index` of: a QGroupBox of radio buttons (the button named
//                "<group>_<index>", else the index-th QRadioButton inside it in
//                creation order), a QMenu (its index-th action, separators not
//                counted), a QComboBox, a QListWidget
// Then every menu bar and menu of the window gets its keyboard mnemonics
// (AssignMnemonics), in the letters of the language just applied.
// Returns the object names of the entries that found no control (and were
// not taken by hooks.other), so a window's test can check that none is missing.
QStringList ApplyWindowCaptions(QWidget* window, std::string_view windowClass, const QString& languageFile,
                                const CaptionHooks& hooks = {});

// Gives each item of a menu bar or menu, and of the menus it opens, a
// keyboard mnemonic ("&"): the first letter of the item not yet taken at its
// level, preferring one that starts a word, then any other letter or digit.
// The language files carry no mnemonics, so the letters follow the language
// shown; a '&' of the text itself stays a literal '&'. Running it again gives
// the same letters.
void AssignMnemonics(QWidget* menuOrBar);

// The windows whose captions follow a change of language. A window registers
// itself once it exists (usually in its constructor) with its class name and
// its ApplyLanguage; it is forgotten when it is destroyed.
void RegisterLanguageWindow(const QString& windowClass, QObject* window,
                            std::function<void(const QString& languageFile)> applyLanguage);

// Runs the ApplyLanguage of every registered window in the program's fixed
// order of window classes (LanguageWindowOrder); windows of classes outside
// that order (the About window, the splash) are not touched.
void ApplyLanguageToAllWindows(const QString& languageFile);

// Qt's own texts (file, print and page setup dialogs, standard buttons) in
// the language of `languageFile` ("ru.lng": Russian): Qt's translations
// qtbase_<code>.qm, from the program folder's translations/ or Qt's own
// translations folder (Debian's qt6-translations-l10n). English, or a
// language Qt has no translation for, removes them. True when a translation
// is in use. ApplyLanguageToAllWindows calls it.
bool InstallQtTranslations(const QString& languageFile);
const QStringList& LanguageWindowOrder();

}  // namespace arvel
