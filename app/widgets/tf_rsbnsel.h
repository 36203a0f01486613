#pragma once

#include "db/rowset.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace arvel {

namespace Ui {
class TF_RSBNSel;
}

struct Phrase;

// The beacon picker: a modal dialog listing the candidates of the last beacon
// search (RSBNSelect, nav/beaconsearch.h), nearest first, in which the user
// chooses one. It only chooses; it never writes.
//
//     picker.setPreselection(row.rsbn);   // 0: none
//     picker.exec();
//     if (picker.resultCode() != 0) ...
//
// The list opens on the preselected beacon, or on the nearest one when the
// preselection is not a candidate. OK, a double click and Enter in the grid
// choose the current row; Cancel and Esc choose nothing (0). The window has
// no close box. Each opening starts with a cleared result.
class TF_RSBNSel : public QDialog
{
    Q_OBJECT

public:
    explicit TF_RSBNSel(QWidget* parent = nullptr);
    ~TF_RSBNSel() override;

    void setPreselection(qint64 beaconCode) { m_preselection = beaconCode; }
    qint64 preselection() const { return m_preselection; }
    // The chosen beacon's Code (RSBN.Code); 0 when nothing was chosen.
    qint64 resultCode() const { return m_result; }

    // The list QM (BeaconCandidatesSql); open while the dialog is shown.
    db::RowSet& QM() { return m_qm; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    // Cancel as well: Esc and every other way out that is not OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TF_RSBNSel> ui;
    db::RowSet m_qm;
    qint64 m_preselection = 0;
    qint64 m_result = 0;
    // The type words drawn in the grid, in the current language.
    QString m_vorDmeText;
    QString m_rsbnText;
};

// The whole "choose a correction beacon" step of the route editor (Select
// beacon) and the airport window (Select) for the point at the stored
// coordinates `lat`, `lon`: the beacon search (nav::FindBeaconsInRange) under
// the hourglass, then `notFound` (an error owned by `owner`) when no beacon is
// in range, else the picker on the candidates with `preselection` (a beacon
// Code, 0 for none) current. Returns the chosen beacon's Code; 0 when the
// search failed (its message shown), found nothing, or the user cancelled.
// A coordinate text that cannot be read throws nav::CoordinateError.
qint64 SelectBeaconInRange(QWidget* owner, TF_RSBNSel& picker, const QString& lat, const QString& lon,
                           qint64 preselection, const Phrase& notFound);

}  // namespace arvel
