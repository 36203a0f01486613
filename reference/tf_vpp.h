#pragma once

#include "reference/airportdata.h"

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_VPP;
}

class CoordinateEntry;

// The runway editor: one runway of the airport shown in the airport window,
// the pending row of its runway list. The airport window puts the list into
// insert or edit state, sets the caption ("Add runway" / "Edit runway") and
// opens the dialog:
//
//     runways.append();                // or runways.edit()
//     editor.setWindowTitle(...);
//     if (editor.exec() == QDialog::Accepted) runways.requeryOn(editor.savedCode());
//
// "Runway butt end" (FT) enables the threshold: its position (coordinate entry
// group) and its declination, from the simulator's table at the threshold or
// typed ("Manual entering the magnetic declension").
//
// Save checks, only with a threshold and in this order, each ending the save
// with the dialog open: the latitude, the longitude (their own messages), a
// position of exactly 00*00.00 or 000*00.00 ("Error of entering coordinates"),
// an empty magnetic course ("Field not filled [Magnetic course]"), a ticked
// hand declination without a value ("Field not filled [MagDec]"). A number
// field holding no number within its limits is refused as not filled, with or
// without a threshold. When the table gives no declination at the threshold
// (missing or damaged) the user is told and asked to type it: 0.0 is a real
// declination and is never stored in place of an unread one.
//
// Then, in one transaction: the runway's row and its beacon correction
// (nav::UpdateRunwayCorrection: computed when the runway and the airport's
// beacon allow it, else cleared). A failure rolls both back ("Error of saving
// record [QAP]") and the dialog stays open with what was typed. Cancel, Esc
// and the title bar's close discard the pending row.
class TF_VPP : public QDialog
{
    Q_OBJECT

public:
    explicit TF_VPP(RunwaysList& runways, QWidget* parent = nullptr);
    ~TF_VPP() override;

    // The Code of the runway saved by the last opening; 0 when none was saved.
    qint64 savedCode() const { return m_savedCode; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    void CFTClick();
    void CHMSClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void fillThreshold();
    void showHandDeclination();
    bool save();
    bool refuse(const QString& text, QWidget* focus);

    std::unique_ptr<Ui::TF_VPP> ui;
    RunwaysList& m_runways;
    CoordinateEntry* m_coordinates = nullptr;
    qint64 m_savedCode = 0;
};

}  // namespace arvel
