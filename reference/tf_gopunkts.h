#pragma once

#include "reference/airportdata.h"

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_GOPunkts;
}

class PointsList;
class TF_GOP;
class TF_PPMSel;

// The MO points window: the MO points of the airport that is the current
// point of the points list, in ID order, with add, edit and delete through
// the MO point editor and "From database", which copies a point chosen in the
// point picker (its ID and its coordinate texts, the first comma of each read
// as the point) as a new MO point of the airport. The copy keeps no link to
// the point it came from. After every change the list is read again on the
// changed row (a new point becomes current; after a cancelled add the
// previous row stays current).
//
// Delete asks "Delete point [ID]?" and deletes the MO point with its row of
// the last MO calculation in one transaction; a failure shows "Error of
// removing" and deletes nothing.
class TF_GOPunkts : public QDialog
{
    Q_OBJECT

public:
    // `points` is the program's points list (positioned on the airport),
    // `list` the MO points list the editor works on, `picker` the point
    // picker; all outlive the window.
    TF_GOPunkts(PointsList& points, MOPointsList& list, TF_GOP& editor, TF_PPMSel& picker, QWidget* parent = nullptr);
    ~TF_GOPunkts() override;

    db::RowSet& QGOPunkts() { return m_list.rows(); }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BAddClick();
    void BEditClick();
    void BDelClick();
    void BFromDBClick();
    void BCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Reads the list again and makes row `code` current (see AirportRows::requeryOn).
    void relocate(qint64 code);

    std::unique_ptr<Ui::TF_GOPunkts> ui;
    PointsList& m_points;
    MOPointsList& m_list;
    TF_GOP& m_editor;
    TF_PPMSel& m_picker;
};

}  // namespace arvel
