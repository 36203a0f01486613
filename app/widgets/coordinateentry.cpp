/*
 * Joins two hemisphere lists and two masked edits into one position entry with its own keyboard
 * rules. The constructor fills the lists, sets the masks and installs this object as event filter
 * on the four controls, so their key presses reach eventFilter first. A stored text is one
 * hemisphere letter followed by the edit's text: load splits it, and latitudeText and
 * longitudeText join it again. The edits are read through PositionalText, which keeps each digit
 * at its place in the mask, so the checks can tell an unfilled position from a typed one.
 */
#include "app/widgets/coordinateentry.h"

#include "app/widgets/enterkey.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "nav/coords.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace arvel {
namespace {

// The order of the items is a rule: load, clear and eventFilter select by number, 0 for `first` (N
// or E) and 1 for `second` (S or W).
void SetupList(QComboBox* box, const QString& first, const QString& second)
{
    box->clear();
    box->addItems({first, second});
    box->setEditable(false);
    box->setCurrentIndex(0);
}

void SetupEdit(QLineEdit* edit, const QString& mask, int length)
{
    // "0": a digit or nothing; "_" marks an empty position.
    edit->setInputMask(mask + QStringLiteral(";_"));
    edit->setMaxLength(length);
}

// Text with a blank at every unfilled position of the mask.
QString PositionalText(const QLineEdit* edit)
{
    // text() would drop the unfilled positions and shift the digits: "5_*30.00" would come back as
    // "5*30.00".
    QString t = edit->displayText();
    t.replace(u'_', u' ');
    return t;
}

// Puts the normalized text back into the edit; an invalid one is reported
// (owned by `owner`) and left selected in the focused edit.
bool CheckEdit(QWidget* owner, QLineEdit* edit, nav::CoordinateCheck (*check)(const QString&), const Phrase& error)
{
    const nav::CoordinateCheck c = check(PositionalText(edit));
    edit->setText(c.normalized);
    if (!c.valid) {
        ShowError(owner, Tr(error));
        // Selecting has to follow setText, which drops any selection.
        edit->selectAll();
        edit->setFocus();
    }
    return c.valid;
}

bool ListIsClosed(const QComboBox* box)
{
    // While the list is open, Enter belongs to it and picks the highlighted item, so the filter
    // must not turn it into a focus move.
    return !box->view() || !box->view()->isVisible();
}

}  // namespace

CoordinateEntry::CoordinateEntry(QComboBox* pns, QLineEdit* plat, QComboBox* pew, QLineEdit* plon, QWidget* owner,
                                 QWidget* next)
    : QObject(owner), m_pns(pns), m_plat(plat), m_pew(pew), m_plon(plon), m_owner(owner), m_next(next)
{
    SetupList(m_pns, QStringLiteral("N"), QStringLiteral("S"));
    SetupList(m_pew, QStringLiteral("E"), QStringLiteral("W"));
    SetupEdit(m_plat, QStringLiteral("00*00.00"), 8);
    SetupEdit(m_plon, QStringLiteral("000*00.00"), 9);
    for (QWidget* w : {static_cast<QWidget*>(m_pns), static_cast<QWidget*>(m_plat), static_cast<QWidget*>(m_pew),
                       static_cast<QWidget*>(m_plon)})
        w->installEventFilter(this);
}

void CoordinateEntry::load(const QString& latitude, const QString& longitude, bool commaToDot)
{
    const QString lat = commaToDot ? nav::CommaToDot(latitude) : latitude;
    const QString lon = commaToDot ? nav::CommaToDot(longitude) : longitude;
    // "S57*20.00" selects item 1 and puts "57*20.00" in the edit. Any first letter other than S or
    // W falls back to item 0, and an empty text leaves the edit empty.
    m_pns->setCurrentIndex(lat.startsWith(u'S') ? 1 : 0);
    m_pew->setCurrentIndex(lon.startsWith(u'W') ? 1 : 0);
    m_plat->setText(lat.mid(1));
    m_plon->setText(lon.mid(1));
}

void CoordinateEntry::clear()
{
    m_pns->setCurrentIndex(0);
    m_pew->setCurrentIndex(0);
    m_plat->clear();
    m_plon->clear();
}

QString CoordinateEntry::latitudeText() const
{
    // An untouched edit does not give an empty text: the result is then "N  *  .  ", with the
    // separators of the mask.
    return m_pns->currentText() + PositionalText(m_plat);
}

QString CoordinateEntry::longitudeText() const
{
    return m_pew->currentText() + PositionalText(m_plon);
}

QString CoordinateEntry::latitudeEditText() const
{
    return PositionalText(m_plat);
}

QString CoordinateEntry::longitudeEditText() const
{
    return PositionalText(m_plon);
}

bool CoordinateEntry::checkLatitude()
{
    return CheckEdit(m_owner, m_plat, nav::CheckLatitudeText, phrase::ErrorOfEnteringLatitude);
}

bool CoordinateEntry::checkLongitude()
{
    return CheckEdit(m_owner, m_plon, nav::CheckLongitudeText, phrase::ErrorOfEnteringLongitude);
}

bool CoordinateEntry::latitudeIsZero() const
{
    // The text is compared exactly, blanks included, so an edit with nothing typed, "  *  .  ",
    // does not count as zero.
    return PositionalText(m_plat) == QLatin1String("00*00.00");
}

bool CoordinateEntry::longitudeIsZero() const
{
    return PositionalText(m_plon) == QLatin1String("000*00.00");
}

// "*" ends the degrees and "." (or ",") the minutes: the digits typed so far
// are moved to the right of their field, so "5*30" reads 05*30 and not 5_*30
// (whose blank would count as a zero: 50*30). The cursor goes on to the next
// field. Any other key, or one typed outside the field it ends, is left to the mask.
bool CoordinateEntry::alignTypedField(QLineEdit* edit, const QString& typed)
{
    // The number of degree digits is also the position of "*" in the mask: 2 for latitude, 3 for
    // longitude. Minutes follow at degrees + 1, and "." stands at degrees + 3.
    const int degrees = edit == m_plat ? 2 : 3;
    const int cursor = edit->cursorPosition();
    int start = 0;
    int width = 0;
    if (typed == QLatin1String("*") && cursor <= degrees) {
        // For latitude the minutes branch below accepts cursor positions 3 to 5, the last being
        // just after the second minute digit.
        width = degrees;
    } else if ((typed == QLatin1String(".") || typed == QLatin1String(",")) && cursor > degrees && cursor <= degrees + 3) {
        start = degrees + 1;
        width = 2;
    } else {
        return false;
    }
    QString text = PositionalText(edit);
    QString digits;
    for (int i = start; i < start + width; ++i) {
        if (text[i].isDigit())
            digits += text[i];
    }
    // With "5" typed as minutes the field becomes "05". A field without digits stays blank, yet
    // the cursor still moves on.
    if (!digits.isEmpty())
        text.replace(start, width, digits.rightJustified(width, u'0'));
    edit->setText(text);
    // Steps over the separator: in the latitude edit "*" leads to position 3 and "." to position
    // 6.
    edit->setCursorPosition(start + width + 1);
    return true;
}

bool CoordinateEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Upper case lets "n" work like "N". Keys that type nothing give an empty text, which matches
    // none of the letters below.
    const QString text = key->text().toUpper();

    if (watched == m_pns || watched == m_pew) {
        auto* box = static_cast<QComboBox*>(watched);
        const bool lat = watched == m_pns;
        // The digits lie as on a numeric keypad: 8 up for north, 2 down for south, 6 right for
        // east, 4 left for west.
        if (text == (lat ? QLatin1String("N") : QLatin1String("E")) || text == (lat ? QLatin1String("8") : QLatin1String("6"))) {
            box->setCurrentIndex(0);
            return true;
        }
        if (text == (lat ? QLatin1String("S") : QLatin1String("W")) || text == (lat ? QLatin1String("2") : QLatin1String("4"))) {
            box->setCurrentIndex(1);
            return true;
        }
        if (IsEnterKey(key) && ListIsClosed(box)) {
            FocusByEnter(lat ? m_plat : m_plon);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if ((watched == m_plat || watched == m_plon) && alignTypedField(static_cast<QLineEdit*>(watched), text))
        return true;
    if (watched == m_plat && IsEnterKey(key)) {
        if (checkLatitude())
            FocusByEnter(m_pew);
        // Enter is consumed after a refused check too, so it does not travel on to the form and
        // the focus stays where CheckEdit put it.
        return true;
    }
    if (watched == m_plon && IsEnterKey(key)) {
        if (checkLongitude()) {
            FocusByEnter(m_next ? m_next : m_plon->nextInFocusChain());
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace arvel
