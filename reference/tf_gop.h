#pragma once

#include "reference/airportdata.h"

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_GOP;
}

class CoordinateEntry;

// The MO point editor: the identifier and the position of one MO point, the
// pending row of the MO points list. The MO points window puts the list into
// insert or edit state, sets the caption ("Add point" / "Edit point") and
// opens the dialog; the fields show the pending row (N, E and empty fields for
// a new one).
//
// Save checks, in this order, each ending the save with the dialog open: the
// latitude, the longitude (their own messages), a position of exactly
// 00*00.00 or 000*00.00 ("Error of entering coordinates"), an empty ID ("Field
// not filled [ID]"). The row gets the ID without surrounding blanks and is
// posted; a failure shows "Error of saving record [QGOPunkts]" and the dialog
// stays open. Every way of closing without a save discards the pending row.
class TF_GOP : public QDialog
{
    Q_OBJECT

public:
    explicit TF_GOP(MOPointsList& points, QWidget* parent = nullptr);
    ~TF_GOP() override;

    // The Code of the MO point saved by the last opening; 0 when none was saved.
    qint64 savedCode() const { return m_savedCode; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BSaveClick();
    void BCancelClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool save();

    std::unique_ptr<Ui::TF_GOP> ui;
    MOPointsList& m_points;
    CoordinateEntry* m_coordinates = nullptr;
    qint64 m_savedCode = 0;
};

}  // namespace arvel
