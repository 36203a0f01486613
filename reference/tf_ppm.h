#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace arvel {

namespace Ui {
class TF_PPM;
}

class CoordinateEntry;
class PointsList;

// The point editor: adds a point to Punkts or changes the current point of the
// points list. The caller sets the mode and opens the dialog:
//
//     editor.setMode(TF_PPM::Mode::Edit);   // the list positioned on the point
//     editor.exec();
//
// Save checks, in this order, each ending the save with the dialog open:
// the latitude, the longitude, a ticked hand declination without a value
// ("Field not filled [MagDec]"), an empty ID ("Field not filled [ID]"), a
// position of exactly 00*00.00 or 000*00.00 ("Error of entering
// coordinates"), the same point already in the file ("Point already exists").
// Then, in one transaction: the point's row; when an existing point's
// position or declination changed, every route through it marked not
// calculated; when the type is not Airport, its runways and MO points (with
// their rows of the last MO calculation) deleted. A failure
// rolls all of it back ("Error of saving record [Punkts]") and the dialog
// stays open. On success the list is refreshed on the saved point and the
// dialog closes (Accepted). Cancel, Esc and the title bar's close discard
// everything (Rejected).
//
// The declination is the hand-typed one, or the simulator's table's at the
// new position (the table below CurrentSettings().FSPath), rounded to tenths.
class TF_PPM : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    explicit TF_PPM(PointsList& points, QWidget* parent = nullptr);
    ~TF_PPM() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    void ApplyLanguage(const QString& languageFile);

    CoordinateEntry& coordinates() { return *m_coordinates; }

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();
    void CHMSClick();
    void reject() override;

Q_SIGNALS:
    // A saved point had moved, and the routes through it are no longer
    // calculated: the route editor shows it in its meter.
    void routesMarkedNotCalculated(qint64 punktCode);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void openForEdit();
    void openForAdd();
    void showBoundFields();
    void showHandDeclination();
    bool save();
    void restartRow();

    std::unique_ptr<Ui::TF_PPM> ui;
    PointsList& m_points;
    CoordinateEntry* m_coordinates = nullptr;
    Mode m_mode = Mode::Add;

    // The point as it was when the dialog opened in edit mode.
    double m_oldMs = 0;
    bool m_oldFhms = false;
    QString m_oldLat;
    QString m_oldLon;
};

}  // namespace arvel
