/*
 * Puts windows back where the user left them, by watching the show and hide events of the whole
 * application. eventFilter() picks out the windows concerned and calls restore() before a window
 * handles its Show, and save() on its Hide. Both build their keys from object names, so renaming a
 * window or a control loses what was kept for it. A missing or unreadable number list leaves the
 * window's own layout as it is.
 */
#include "app/windowmemory.h"

#include "app/widgets/datagrid.h"
#include "app/widgets/mapview.h"
#include "foundation/settings.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace arvel {
namespace {

// The name prefix decides, together with the window type: splash and frameless windows are left
// out even when named "TF_...".
bool IsProgramWindow(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    // The splash is no window the user places.
    return w && w->isWindow() && w->objectName().startsWith(QLatin1String("TF_"))
           && w->windowType() != Qt::SplashScreen && !(w->windowFlags() & Qt::FramelessWindowHint);
}

// One unreadable part voids the whole list: "10,x,300" gives an empty one, which then fails the
// callers' size checks. Blanks around a number are accepted.
QList<int> Numbers(const QString& text)
{
    QList<int> numbers;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            return {};
        numbers << n;
    }
    return numbers;
}

QString Joined(const QList<int>& numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(u',');
}

// A window of fixed size has equal minimum and maximum sizes.
bool Resizable(const QWidget* w)
{
    return w->minimumSize() != w->maximumSize();
}

// The controls of a window that remember something: named ones of the window
// itself, not of the dialogs it owns.
template <class T>
QList<T*> OwnControls(QWidget* window)
{
    QList<T*> controls;
    for (T* c : window->findChildren<T*>()) {
        // findChildren also descends into dialogs owned by the window; window() names the nearest
        // window above a control and so tells them apart.
        if (!c->objectName().isEmpty() && c->window() == window)
            controls << c;
    }
    return controls;
}

}  // namespace

WindowMemory::WindowMemory(QObject* parent) : QObject(parent) {}

void WindowMemory::restore(QWidget* window)
{
    const QString name = window->objectName();
    // Keys are compared in lower case, so their spelling in the file does not matter. The section
    // is read once for all the lookups below.
    QHash<QString, QString> kept;
    for (const auto& [key, value] : ReadWindowSettings())
        kept.insert(key.toLower(), value);
    const auto value = [&](const QString& key) { return kept.value((name + u'.' + key).toLower()); };

    const QList<int> g = Numbers(value(QStringLiteral("Geometry")));
    if (g.size() == 4) {
        // A place on no screen (a monitor since removed) is not taken.
        const QRect frame(g[0], g[1], g[2], g[3]);
        // With a left-hand monitor gone, "-1900,100,800,600" has both its centre and its corner
        // off screen, and the window opens at its default place and size.
        if (QGuiApplication::screenAt(frame.center()) || QGuiApplication::screenAt(frame.topLeft())) {
            // The limits may have changed since the size was kept: 200x900 under a minimum of
            // 300x200 and a maximum of 1000x800 becomes 300x800.
            if (Resizable(window))
                window->resize(QSize(g[2], g[3]).expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
            window->move(g[0], g[1]);
        }
    }
    for (QSplitter* splitter : OwnControls<QSplitter>(window)) {
        // Sizes kept for another number of parts are ignored.
        const QList<int> sizes = Numbers(value(splitter->objectName()));
        if (sizes.size() == splitter->count())
            splitter->setSizes(sizes);
    }
    // Handed over as stored, and as an empty string when nothing is kept; the format is MapPane's
    // own.
    for (MapPane* map : OwnControls<MapPane>(window))
        map->setLayerSwitches(value(map->objectName() + QStringLiteral(".Layers")));
    for (DataGrid* grid : OwnControls<DataGrid>(window)) {
        for (const QString& pair : value(grid->objectName() + QStringLiteral(".Columns")).split(u',', Qt::SkipEmptyParts)) {
            // "3:120" becomes "3,120" and so column 3, width 120. The copy is needed because
            // replace() changes the string in place.
            const QList<int> cw = Numbers(QString(pair).replace(u':', u','));
            if (cw.size() == 2 && cw[1] > 0)
                grid->setUserWidth(cw[0], cw[1]);
        }
    }
}

void WindowMemory::save(QWidget* window)
{
    const QString name = window->objectName() + u'.';
    QList<std::pair<QString, QString>> values;
    // pos() includes the window frame and size() does not, just as move() and resize() take them
    // in restore(). Other measures would shift or grow the window at each opening.
    const QRect frame(window->pos(), window->size());
    values.append({name + QStringLiteral("Geometry"), Joined({frame.x(), frame.y(), frame.width(), frame.height()})});
    for (QSplitter* splitter : OwnControls<QSplitter>(window))
        values.append({name + splitter->objectName(), Joined(splitter->sizes())});
    for (MapPane* map : OwnControls<MapPane>(window))
        values.append({name + map->objectName() + QStringLiteral(".Layers"), map->layerSwitches()});
    for (DataGrid* grid : OwnControls<DataGrid>(window)) {
        QStringList widths;
        for (const auto& [column, width] : grid->userWidths())
            widths << QStringLiteral("%1:%2").arg(column).arg(width);
        // An empty entry is written only over an older one, so that widths since given up do not
        // come back; otherwise it is left out.
        if (!widths.isEmpty() || !ReadWindowSetting(name + grid->objectName() + QStringLiteral(".Columns")).isEmpty())
            values.append({name + grid->objectName() + QStringLiteral(".Columns"), widths.join(u',')});
    }
    SaveWindowSettings(values);
}

bool WindowMemory::eventFilter(QObject* watched, QEvent* event)
{
    // Show comes before the window reaches the screen: it appears in its place at once.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && IsProgramWindow(watched)
        && !static_cast<QWidget*>(watched)->testAttribute(Qt::WA_DontShowOnScreen)) {
        auto* window = static_cast<QWidget*>(watched);
        // Spontaneous events come from the window system, as when the user minimises a window;
        // only the program's own show and hide count.
        if (event->spontaneous())
            return false;
        if (event->type() == QEvent::Show)
            restore(window);
        else
            save(window);
    }
    // The event always goes on to the window, whose own showEvent therefore runs after restore()
    // and can still change the result.
    return false;
}

// Without an application it does nothing. The application owns the filter; each call would add
// another one, so call it once.
void InstallWindowMemory()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new WindowMemory(app));
}

}  // namespace arvel
