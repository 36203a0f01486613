#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace arvel {

namespace Ui {
class TF_Beacon;
}

class BeaconTable;
class CoordinateEntry;

// The beacon editor: adds a beacon to RSBN or changes the one the beacon
// record (ABeacon) is positioned on. The caller opens the record, sets the
// mode and opens the dialog:
//
//     table.open(db); table.locate(db, code);    // edit mode only: positioned
//     editor.setMode(TF_Beacon::Mode::Edit);
//     if (editor.exec() == QDialog::Accepted) refresh the list on editor.savedCode();
//     table.close();
//
// The type (RType: VORDME or RSBN) decides the fields: a VOR-DME has an angle
// (degrees, -359.9 to 359.9) and a range (km, 1 to 1000), an RSBN station a
// channel (0 to 99) and the fixed range of 360 km.
//
// Save checks, in this order, each ending the save with the dialog open:
// the latitude, the longitude, an empty ID ("Field not filled [ID]"), a
// position of exactly 00*00.00 or 000*00.00 ("Error of entering
// coordinates"), a VOR-DME without a frequency or a frequency that is no
// number from 1 to 999.999 ("Field not filled [Freq]"), an RSBN station
// without a channel ("Field not filled [Channel]"), a VOR-DME range that is
// no whole number from 1 to 1000 ("Field not filled [Range, km]"), an angle
// that is no number from -359.9 to 359.9 ("Field not filled [Angle]"), a
// beacon with the same ID (any case), type and position already in the file
// ("Point already exists").
//
// Then, in one transaction: the beacon's row, and when an existing beacon
// changed its type, its angle (compared in tenths) or its position, the
// values computed from it cleared (ClearBeaconDependents). A failure rolls
// all of it back ("Error of saving record [RSBN]") and the dialog stays open.
// Cancel, Esc and the title bar's close discard everything (Rejected).
class TF_Beacon : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    explicit TF_Beacon(BeaconTable& table, QWidget* parent = nullptr);
    ~TF_Beacon() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    // The Code of the beacon the last accepted save wrote; 0 before.
    qint64 savedCode() const { return m_savedCode; }

    void ApplyLanguage(const QString& languageFile);

    CoordinateEntry& coordinates() { return *m_coordinates; }

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    void RTypeClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void openForEdit();
    void openForAdd();
    bool rsbnChosen() const;
    void showBoundFields();
    bool save();
    void restartRecord();

    std::unique_ptr<Ui::TF_Beacon> ui;
    BeaconTable& m_table;
    CoordinateEntry* m_coordinates = nullptr;
    Mode m_mode = Mode::Add;
    qint64 m_savedCode = 0;

    // The beacon as it was when the dialog opened in edit mode.
    bool m_oldVor = true;
    double m_oldAngle = 0;  // tenths
    QString m_oldLat;       // first comma read as a point
    QString m_oldLon;
};

}  // namespace arvel
