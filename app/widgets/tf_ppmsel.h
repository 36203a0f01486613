#pragma once

#include "db/rowset.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace arvel {

namespace Ui {
class TF_PPMSel;
}

// The text colour of a point type in every list of points: "Intersection"
// green, "Airport" fuchsia, "VOR" blue, "NDB" red; invalid (the grid's own
// colour) for any other text.
QColor PointTypeColor(const QString& type);

// The point picker: a modal dialog in which the user chooses one row of
// Punkts from a searchable list. It only chooses; it never writes.
//
// The caller sets the mode, opens the dialog and reads the result after it
// has closed:
//
//     picker.setMode(TF_PPMSel::Mode::Replace, row.punkt);
//     picker.exec();
//     if (picker.resultCode() != 0) ...
//
// Each opening starts with a cleared result, so a result left from an earlier
// call is never returned.
//
// Each point shows its type and position, and, when the caller names the
// route's neighbouring point (setNeighbour, after setMode), its distance and
// true track from that point; points of one ID then come nearest first, so
// that typing an ID finds the one near the route, not its namesake on
// another continent. OK fills only the part of the result that belongs
// to the mode: the chosen Code (replace, insert) or the chosen ID, LAT and LON
// as stored (copy). Cancel, and OK on an empty list, leave it cleared.
class TF_PPMSel : public QDialog
{
    Q_OBJECT

public:
    enum class Mode {
        Replace,  // opens on the point `currentPunkt`; result: Code
        Insert,   // opens on the first row; result: Code
        Copy,     // opens on the first row; result: ID, LAT, LON
    };

    // The point the distances are measured from: stored coordinate texts.
    struct Neighbour
    {
        QString lat;
        QString lon;
    };

    struct Result
    {
        qint64 code = 0;  // 0: nothing chosen
        QString id;       // empty: nothing chosen
        QString lat;
        QString lon;
    };

    explicit TF_PPMSel(QWidget* parent = nullptr);
    ~TF_PPMSel() override;

    // `currentPunkt` is the Code of the point the list opens on in Replace
    // mode. Forgets the neighbour.
    void setMode(Mode mode, qint64 currentPunkt = 0);
    void setNeighbour(std::optional<Neighbour> neighbour);
    Mode mode() const { return m_mode; }

    const Result& result() const { return m_result; }
    qint64 resultCode() const { return m_result.code; }
    QString resultID() const { return m_result.id; }
    QString resultLAT() const { return m_result.lat; }
    QString resultLON() const { return m_result.lon; }

    // The list (Code, ID, Name, Type, LAT, LON of Punkts by ID); open while
    // the dialog is shown.
    db::RowSet& QP() { return m_qp; }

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
    void openList();
    // Distance in km and true track in degrees from the neighbour to the
    // point of `row`; nullopt without a neighbour or a readable position.
    struct Leg
    {
        double km;
        double track;
    };
    std::optional<Leg> legTo(int row) const;

    std::unique_ptr<Ui::TF_PPMSel> ui;
    db::RowSet m_qp;
    Mode m_mode = Mode::Insert;
    qint64 m_currentPunkt = 0;
    std::optional<Neighbour> m_neighbour;
    Result m_result;
};

}  // namespace arvel
