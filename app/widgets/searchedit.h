#pragma once

#include "db/rowset.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace arvel {

// The incremental search field of the list windows. 100 ms after the last
// change of its text, the first row of the row set whose `field` begins with
// the text, regardless of case, becomes current (an empty text, or a text no
// row begins with, moves nothing). Up and Down step the row set back and
// forth, stopping at its ends; Enter emits enterPressed (the owner usually
// gives the grid the focus). These three keys are consumed. Leaving the field
// clears it unless setClearOnLeave(false). Its hint (what it searches by)
// is shown in the empty field too, so the user sees what to type without
// hovering. Usable as a promoted QLineEdit.
class IncrementalSearchEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit IncrementalSearchEdit(QWidget* parent = nullptr);

    void bind(db::RowSet* rows, const QString& field);
    db::RowSet* rowSet() const { return m_rows; }
    const QString& field() const { return m_field; }

    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    int delay() const { return m_timer.interval(); }
    void setClearOnLeave(bool clear) { m_clearOnLeave = clear; }

    // Runs a pending search at once (what the timer would do).
    void searchNow();

    // Room for the placeholder, so that a layout never cuts it.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void enterPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<db::RowSet> m_rows;
    QString m_field;
    QTimer m_timer;
    bool m_clearOnLeave = true;
};

}  // namespace arvel
