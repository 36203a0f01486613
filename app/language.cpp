/*
 * Puts the texts of a language file on the controls of live windows. ApplyWindowCaptions walks a
 * window's caption table, looks each text up through LanguageTexts, finds the control by object
 * name and hands it to the setter for its kind; what no setter places goes to the caller's hook or
 * into the returned list. Mnemonics are assigned last, from the finished texts. A registry shared
 * by the whole process remembers which windows to run again, and in what class order, when the
 * language changes.
 */
#include "app/language.h"

#include "foundation/filepaths.h"
#include "foundation/phrases.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTranslator>

#include <memory>
#include <vector>

namespace arvel {
namespace {

QObject* FindElement(QWidget* window, const QString& name)
{
    // findChild looks only below the window, so the window's own name has to be compared
    // separately.
    if (window->objectName() == name)
        return window;
    return window->findChild<QObject*>(name);
}

QTabWidget* TabWidgetOf(QWidget* page, int* index)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page of a free-standing stacked widget gives null. Use *index only when the
    // result is not null.
    QWidget* stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack))
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (tabs)
        *index = tabs->indexOf(page);
    return tabs && *index >= 0 ? tabs : nullptr;
}

bool SetText(QObject* o, const QString& text)
{
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(text);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        // The specific types come first because the QWidget branch below takes whatever widget is
        // left for a tab page. A QMenu is a QWidget too and would lose its title there.
        a->setText(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        int index = -1;
        QTabWidget* tabs = TabWidgetOf(w, &index);
        if (!tabs)
            return false;
        tabs->setTabText(index, text);
    } else {
        return false;
    }
    return true;
}

bool SetHint(QObject* o, const QString& text)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setToolTip(text);
    // The hint of an entry field is what it searches by: shown in the empty
    // field too, where the user sees it without hovering.
    if (auto* e = qobject_cast<QLineEdit*>(o))
        e->setPlaceholderText(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setToolTip(text);
    else
        return false;
    return true;
}

bool SetColumn(QObject* o, int index, const QString& text)
{
    auto* view = qobject_cast<QAbstractItemView*>(o);
    if (!view || !view->model() || index < 0 || index >= view->model()->columnCount())
        return false;
    // The model has the last word: one that does not store header data returns false, and the
    // caption counts as not placed.
    return view->model()->setHeaderData(index, Qt::Horizontal, text);
}

bool SetItem(QObject* o, int index, const QString& text)
{
    if (auto* g = qobject_cast<QGroupBox*>(o)) {
        // For a group box named "Mode" and index 2 this looks for a button "Mode_2" of any button
        // type; only the fallback below is limited to radio buttons and checks the range.
        if (auto* named = g->findChild<QAbstractButton*>(g->objectName() + u'_' + QString::number(index))) {
            named->setText(text);
            return true;
        }
        const QList<QRadioButton*> buttons = g->findChildren<QRadioButton*>();
        if (index < 0 || index >= buttons.size())
            return false;
        buttons[index]->setText(text);
        return true;
    }
    if (auto* m = qobject_cast<QMenu*>(o)) {
        int i = 0;
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            // The counter moves only past real items: with Open, a separator and Exit, index 1 is
            // Exit. A negative or too large index matches nothing and ends in false.
            if (i++ == index) {
                a->setText(text);
                return true;
            }
        }
        return false;
    }
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        if (index < 0 || index >= c->count())
            return false;
        c->setItemText(index, text);
        return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(o)) {
        if (index < 0 || index >= l->count())
            return false;
        l->item(index)->setText(text);
        return true;
    }
    return false;
}

// One window that follows the language. The QPointer turns null when the window is destroyed,
// which is the sign not to call `apply` any more, since it may refer to the dead window.
struct Registered
{
    QString windowClass;
    QPointer<QObject> window;
    std::function<void(const QString&)> apply;
};

std::vector<Registered>& Registry()
{
    // Created on first use, so a window can register without depending on the order in which
    // static objects are set up.
    static std::vector<Registered> registry;
    return registry;
}

}  // namespace

LanguageTexts::LanguageTexts(const QString& languageFile)
{
    const QString path = LanguageFilePath(languageFile, ProgramFolder());
    // With an empty path m_loaded stays false, and each lookup returns its default without asking
    // m_ini.
    if (!path.isEmpty()) {
        m_ini = IniFile::load(path);
        m_loaded = true;
    }
}

QString LanguageTexts::text(const Phrase& phrase) const
{
    return text(QLatin1String(phrase.section), QLatin1String(phrase.key), QString::fromUtf8(phrase.text));
}

QString LanguageTexts::text(const QString& section, const QString& key, const QString& defaultText) const
{
    return m_loaded ? m_ini.readString(section, key, defaultText) : defaultText;
}

namespace {

// The text of a menu item without its mnemonic mark: "&&" is a literal '&'.
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps the character after it: "Save && E&xit" becomes "Save & Exit".
        // A single '&' at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// Where the mnemonic of `plain` goes among the letters `taken`: -1 when none is left.
qsizetype MnemonicPosition(const QString& plain, const QString& taken)
{
    // The first pass accepts only word starts, the second any letter or digit. `taken` holds
    // lower-case letters, so case makes no difference. With 'f' taken, "File format" fails the
    // first pass on both words and gets the 'i' at position 1 in the second.
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain[i];
            if (!c.isLetterOrNumber() || taken.contains(c.toLower()))
                continue;
            const bool wordStart = i == 0 || !plain[i - 1].isLetterOrNumber();
            if (pass == 1 || wordStart)
                return i;
        }
    }
    return -1;
}

}  // namespace

void AssignMnemonics(QWidget* menuOrBar)
{
    if (!menuOrBar)
        return;
    // Starts empty for each menu, so a submenu, handled by the recursive call, may reuse letters
    // of its parent.
    QString taken;
    for (QAction* a : menuOrBar->actions()) {
        if (a->isSeparator())
            continue;
        // The old mark is stripped before choosing, so a mark from an earlier run neither counts
        // as text nor piles up.
        const QString plain = WithoutMnemonic(a->text());
        QString marked = plain;
        marked.replace(u'&', QStringLiteral("&&"));
        // Example: "R&D log" with 'r' taken gives position 2, the 'D'. The marked text is "R&&D
        // log" and one '&' stands before the letter, so the mark goes in at 3: "R&&&D log", shown
        // as R&D with the D underlined.
        const qsizetype at = MnemonicPosition(plain, taken);
        if (at >= 0) {
            taken += plain[at].toLower();
            // Doubled '&' before the letter shift its place in the marked text.
            marked.insert(at + plain.left(at).count(u'&'), u'&');
        }
        if (marked != a->text())
            a->setText(marked);
        if (a->menu())
            AssignMnemonics(a->menu());
    }
}

namespace {

// Every menu of a window: its menu bars and its pop-up menus.
void AssignWindowMnemonics(QWidget* window)
{
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        AssignMnemonics(bar);
    // A submenu can be reached both here and through its parent; the second visit picks the same
    // letters.
    for (QMenu* menu : window->findChildren<QMenu*>())
        AssignMnemonics(menu);
}

}  // namespace

QStringList ApplyWindowCaptions(QWidget* window, std::string_view windowClass, const QString& languageFile,
                                const CaptionHooks& hooks)
{
    const LanguageTexts texts(languageFile);
    QStringList missing;
    for (const CaptionEntry& e : WindowCaptions(windowClass)) {
        const QString text = texts.text(e.phrase);
        const QString name = QString::fromLatin1(e.element);
        bool placed = false;
        // The title needs no lookup by name, and it always counts as placed.
        if (e.target == CaptionTarget::WindowTitle) {
            window->setWindowTitle(hooks.windowTitle ? hooks.windowTitle(text) : text);
            placed = true;
        } else if (e.target != CaptionTarget::Label) {
            if (QObject* o = FindElement(window, name)) {
                switch (e.target) {
                case CaptionTarget::Text: placed = SetText(o, text); break;
                case CaptionTarget::Hint: placed = SetHint(o, text); break;
                case CaptionTarget::Column: placed = SetColumn(o, e.index, text); break;
                case CaptionTarget::Item: placed = SetItem(o, e.index, text); break;
                default: break;
                }
            }
        }
        // Label entries arrive here by design, since no control was looked up for them. Without
        // hooks.other they are listed as missing, just like a control that was not found.
        if (!placed) {
            if (hooks.other)
                hooks.other(e, text);
            else
                missing << name;
        }
    }
    // Must follow the loop: new texts overwrite the old marks, and the letters have to come from
    // the new words.
    AssignWindowMnemonics(window);
    return missing;
}

const QStringList& LanguageWindowOrder()
{
    // A new window class needs its name here as well as a registration; otherwise a change of
    // language passes it by.
    static const QStringList order = {
        QStringLiteral("TF_AP"),     QStringLiteral("TF_GOPunkts"), QStringLiteral("TF_GOP"),
        QStringLiteral("TF_PPM"),    QStringLiteral("TF_VPP"),      QStringLiteral("TF_Punkts"),
        QStringLiteral("TF_Main"),   QStringLiteral("TF_GOReady"),  QStringLiteral("TF_Points"),
        QStringLiteral("TF_PPMSel"), QStringLiteral("TF_PSH"),      QStringLiteral("TF_RSBN"),
        QStringLiteral("TF_RSBNSel"), QStringLiteral("TF_Shell"),   QStringLiteral("TF_Setup"),
        QStringLiteral("TF_Beacon"), QStringLiteral("TF_RCreate"),
        // Windows of our own, after the original ones.
        QStringLiteral("TF_World"),  QStringLiteral("TF_FirstStart"), QStringLiteral("TF_WorldEdits"),
        QStringLiteral("TF_Map"),
    };
    return order;
}

void RegisterLanguageWindow(const QString& windowClass, QObject* window,
                            std::function<void(const QString& languageFile)> applyLanguage)
{
    auto& registry = Registry();
    // Entries of destroyed windows are dropped only here, so readers of the registry must still
    // test `window` for null. A window that registers twice is kept twice.
    std::erase_if(registry, [](const Registered& r) { return r.window.isNull(); });
    registry.push_back({windowClass, window, std::move(applyLanguage)});
}

bool InstallQtTranslations(const QString& languageFile)
{
    // Qt does not take ownership of an installed translator, so it has to live on between calls.
    // The old one is removed before anything can fail, which leaves Qt's built-in English when no
    // file is found.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString code = QFileInfo(languageFile).completeBaseName().toLower();
    if (code.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + code;
    // The program's own folder is tried first, so a translation shipped there wins over the one of
    // the Qt installation.
    for (const QString& folder : {ProgramFolder() + QStringLiteral("translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator.get());
            installed = std::move(translator);
            return true;
        }
    }
    return false;
}

void ApplyLanguageToAllWindows(const QString& languageFile)
{
    InstallQtTranslations(languageFile);
    // A window's ApplyLanguage may register or destroy windows; walk a copy.
    const std::vector<Registered> registry = Registry();
    for (const QString& windowClass : LanguageWindowOrder()) {
        for (const Registered& r : registry) {
            // Tested just before each call, because an earlier call may have destroyed this
            // window; the copied QPointer notices that too. Windows registered during the walk are
            // not in the copy. Within a class, the order is that of registration.
            if (r.windowClass == windowClass && !r.window.isNull())
                r.apply(languageFile);
        }
    }
}

}  // namespace arvel
