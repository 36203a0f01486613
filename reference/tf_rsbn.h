#pragma once

#include "db/rowset.h"
#include "reference/tf_beacon.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <memory>

namespace arvel {

namespace Ui {
class TF_RSBN;
}

class BeaconTable;

// The beacons database window: the list QRSBN of every VOR-DME and RSBN
// station in ID order, with the type and the VOR-DME angle drawn by the
// window, title-click sort of ID, Name and type, a search by the beginning of
// the ID or the name on Enter, and add, edit and delete. Showing it opens the
// list; closing it closes the list.
//
// Add and Edit open the beacon record (ABeacon) and show the editor on it;
// after a save the list is read again and positioned on the saved beacon.
// Delete asks, then deletes the beacon and clears the values computed from it
// (ClearBeaconDependents) in one transaction; the cursor stays on the same
// row number, or the new last row, or the first row when the first was
// deleted.
class TF_RSBN : public QDialog
{
    Q_OBJECT

public:
    // `table` is the editor's record, `editor` the beacon editor on it; both
    // outlive the window.
    TF_RSBN(BeaconTable& table, TF_Beacon& editor, QWidget* parent = nullptr);
    ~TF_RSBN() override;

    db::RowSet& QRSBN() { return m_rows; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BNewClick();
    void BEditClick();
    void BDelClick();
    void BCloseClick();
    void G1TitleClick(int column);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    // Opens ABeacon (and, for a Code, positions it); false with the message
    // shown when it cannot be opened, false silently when the beacon is gone.
    bool openRecord(qint64 code);
    void showEditor(TF_Beacon::Mode mode);
    void searchOnEnter(QLineEdit* edit, const QString& field);

    std::unique_ptr<Ui::TF_RSBN> ui;
    BeaconTable& m_table;
    TF_Beacon& m_editor;
    db::RowSet m_rows;
    QString m_vorDmeText = QStringLiteral("VORDME");
    QString m_rsbnText = QStringLiteral("RSBN");
};

}  // namespace arvel
