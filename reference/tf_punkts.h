#pragma once

#include "db/rowset.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace arvel {

namespace Ui {
class TF_Punkts;
}

class PointsList;
class TF_PPM;

// The points database window: the list of every point (the points list,
// whose current row is the program's current point), search by exact ID and
// by the beginning of the name, title-click sort of ID, Name and Type, and
// add, edit and delete. Showing it opens the list; closing it closes the list
// and refreshes the routes list (point edits may have made routes not
// calculated).
//
// Deleting refuses a point that lies on a route, naming the routes; otherwise
// it asks, then deletes the point with its runways and MO points in one
// transaction.
class TF_Punkts : public QDialog
{
    Q_OBJECT

public:
    // `points` is the program's points list, `editor` the point editor working
    // on it; both outlive the window.
    TF_Punkts(PointsList& points, TF_PPM& editor, QWidget* parent = nullptr);
    ~TF_Punkts() override;

    // The main window's routes list, refreshed on its current route when this
    // window closes. Not owned; may stay unset.
    void setRoutesList(db::RowSet* routes) { m_routes = routes; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BNewClick();
    void BEditClick();
    void BDelClick();
    void BAPClick();
    void BCloseClick();
    void G1TitleClick(int column);
    void done(int result) override;

Q_SIGNALS:
    // The airport window is to be opened on the current point (an airport).
    void airportRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void PIDEnter();
    void currentPointChanged();

    std::unique_ptr<Ui::TF_Punkts> ui;
    PointsList& m_points;
    TF_PPM& m_editor;
    QPointer<db::RowSet> m_routes;
};

}  // namespace arvel
