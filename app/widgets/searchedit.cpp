/*
 * A line edit that turns typing into moves of a bound row set. Each edit by the user restarts a
 * single-shot timer, whose expiry runs searchNow, while Up and Down step the rows directly without
 * waiting for it. Until bind has supplied a row set, typing and arrow keys move nothing.
 */
#include "app/widgets/searchedit.h"

#include "app/guards.h"

#include <QKeyEvent>

#include <algorithm>

namespace arvel {

IncrementalSearchEdit::IncrementalSearchEdit(QWidget* parent) : QLineEdit(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &IncrementalSearchEdit::searchNow);
    // textEdited is sent for the user's edits only, so clear() and setText() start no search.
    // start() on a running timer begins the delay again.
    connect(this, &QLineEdit::textEdited, this, [this] { m_timer.start(); });
}

void IncrementalSearchEdit::bind(db::RowSet* rows, const QString& field)
{
    m_rows = rows;
    m_field = field;
    if (rows)
        rows->prepareSearch(field);
}

void IncrementalSearchEdit::searchNow()
{
    // A direct call replaces the pending one, so the same search does not run twice.
    m_timer.stop();
    if (!m_rows || !m_rows->isOpen() || text().isEmpty())
        return;
    GuardedSlot(window(), [&] { m_rows->locatePrefix(m_field, text()); });
}

QSize IncrementalSearchEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    if (!placeholderText().isEmpty()) {
        // The text's room plus what the frame and the edit's margins take.
        const int chrome = QLineEdit::minimumSizeHint().width() - fontMetrics().maxWidth();
        // For example, a base hint of 30 with a widest character of 20 leaves a chrome of 10; a
        // placeholder 60 wide then asks for 60 + 10 + 4 = 74.
        size.setWidth(std::max(size.width(), fontMetrics().horizontalAdvance(placeholderText()) + chrome + 4));
    }
    return size;
}

bool IncrementalSearchEdit::event(QEvent* event)
{
    // The hint comes from the language file and changes with it.
    if (event->type() == QEvent::ToolTipChange) {
        setPlaceholderText(toolTip());
        updateGeometry();
    }
    return QLineEdit::event(event);
}

void IncrementalSearchEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        if (m_rows && !m_rows->atFirst())
            m_rows->prior();
        event->accept();
        return;
    case Qt::Key_Down:
        if (m_rows && !m_rows->atLast())
            m_rows->next();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Q_EMIT enterPressed();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void IncrementalSearchEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_clearOnLeave) {
        // Leaving within the delay drops the pending search, so the current row stays where it is.
        m_timer.stop();
        clear();
    }
}

}  // namespace arvel
