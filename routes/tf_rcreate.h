#pragma once

#include "db/rowset.h"

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_RCreate;
}

namespace routes {
struct Airport;
}

// Route creation: the user picks a departure airport (current row of QAPFrom)
// and a destination airport (current row of QAPTo). OK writes the Routes row
// (not calculated) and its two Points rows, re-queries the main window's
// routes list, positions it on the new route and asks for the route editor
// through viewEditRequested(). The main window's View/Edit answers it: it
// closes this dialog and opens the route editor on the current route. When
// nobody closes the dialog, or the new route is not in the list, it closes
// by itself.
//
// Failures are reported and leave the dialog open: the route row
// ("Error of saving record [Routes]", nothing written) and the points
// ("... [Points]", the route row stays without points). When the airport
// lists cannot be opened the dialog says "Error" and closes. OK while either
// list is empty does nothing.
class TF_RCreate : public QDialog
{
    Q_OBJECT

public:
    // `routes` is the main window's routes list (the current route); it
    // outlives the dialog.
    explicit TF_RCreate(db::RowSet& routes, QWidget* parent = nullptr);
    ~TF_RCreate() override;

    db::RowSet& QAPFrom() { return m_from; }
    db::RowSet& QAPTo() { return m_to; }

    void ApplyLanguage(const QString& languageFile);

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();

Q_SIGNALS:
    // The new route is the current route of the routes list: open the editor.
    void viewEditRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    routes::Airport currentAirport(const db::RowSet& list) const;

    std::unique_ptr<Ui::TF_RCreate> ui;
    db::RowSet& m_routes;
    db::RowSet m_from;
    db::RowSet m_to;
};

}  // namespace arvel
