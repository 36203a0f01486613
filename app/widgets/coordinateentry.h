#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace arvel {

// The coordinate entry group of every editor that takes a position (point,
// beacon, runway threshold, MO point): hemisphere lists PNS / PEW and the
// masked edits PLAT ("00*00.00") / PLON ("000*00.00"). It sets up the four
// controls of a form and gives them their keyboard rules:
//   PNS: "N"/"8" selects N, "S"/"2" selects S, Enter (list closed) goes to PLAT;
//   PLAT: Enter checks the latitude and, when valid, goes to PEW;
//   PEW: "E"/"6", "W"/"4", Enter (list closed) goes to PLON;
//   PLON: Enter checks the longitude and, when valid, goes to the next control.
// In PLAT/PLON, "*" closes the degrees and "." the minutes: the digits typed so
// far are right-aligned in their field ("5*" -> "05*", "12*" -> "012*").
class CoordinateEntry : public QObject
{
    Q_OBJECT

public:
    // `owner` owns the message boxes; `next` receives the focus after PLON
    // (the owner's next control in the tab chain when null).
    CoordinateEntry(QComboBox* pns, QLineEdit* plat, QComboBox* pew, QLineEdit* plon, QWidget* owner,
                    QWidget* next = nullptr);

    // Shows stored texts ("N57*20.00", "E061*55.00"). With `commaToDot` the
    // first "," of each is read as "." first, as the point and beacon editors do.
    void load(const QString& latitude, const QString& longitude, bool commaToDot = false);
    // Empty edits, "N" and "E".
    void clear();

    // The stored texts: hemisphere letter + edit text.
    QString latitudeText() const;
    QString longitudeText() const;

    // The edit's text with blanks where nothing was typed ("57*2 .  ").
    QString latitudeEditText() const;
    QString longitudeEditText() const;

    // Normalise the edit (blanks become zeros, written back even when refused)
    // and validate it; on refusal show the error, select the edit's text and
    // focus it.
    bool checkLatitude();
    bool checkLongitude();

    // True when the edits hold exactly "00*00.00" or "000*00.00": an untouched
    // group, refused by the editors' save check.
    bool latitudeIsZero() const;
    bool longitudeIsZero() const;

    QComboBox* pns() const { return m_pns; }
    QLineEdit* plat() const { return m_plat; }
    QComboBox* pew() const { return m_pew; }
    QLineEdit* plon() const { return m_plon; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool alignTypedField(QLineEdit* edit, const QString& typed);

    QComboBox* m_pns;
    QLineEdit* m_plat;
    QComboBox* m_pew;
    QLineEdit* m_plon;
    QWidget* m_owner;
    QWidget* m_next;
};

}  // namespace arvel
