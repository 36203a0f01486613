#pragma once

#include "db/rowset.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace arvel {

// First, previous, next and last buttons acting on a row set. A button is
// disabled when it would not move (previous on the first row ...). The
// buttons' object names are "First", "Prior", "Next" and "Last".
class RowSetNavigator : public QWidget
{
    Q_OBJECT

public:
    explicit RowSetNavigator(QWidget* parent = nullptr);

    void bind(db::RowSet* rows);
    db::RowSet* rowSet() const { return m_rows; }
    QToolButton* button(const QString& name) const;

    QSize sizeHint() const override;

private:
    void updateButtons();

    QPointer<db::RowSet> m_rows;
    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
    std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace arvel
