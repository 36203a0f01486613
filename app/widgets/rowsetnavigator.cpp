/*
 * Four buttons that step a bound row set, with their enabled state taken from its position. A
 * click only asks the row set to move; the row set's currentRowChanged and reloaded signals then
 * run updateButtons, so the buttons also follow moves made through a grid or a search field on the
 * same rows. Binding can be repeated, and each call replaces the link made by the one before.
 */
#include "app/widgets/rowsetnavigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace arvel {
namespace {

// Arrow glyphs drawn here rather than taken from a font, which may lack them.
QIcon ArrowIcon(bool left, bool bar, const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath tri;
    if (left) {
        tri.moveTo(11, 3);
        tri.lineTo(11, 13);
        tri.lineTo(5, 8);
    } else {
        tri.moveTo(5, 3);
        tri.lineTo(5, 13);
        tri.lineTo(11, 8);
    }
    tri.closeSubpath();
    p.drawPath(tri);
    // The bar touches the triangle's tip: the left tip is at x = 5 and its bar covers 3 to 5, the
    // right tip is at 11 and its bar covers 11 to 13.
    if (bar)
        p.drawRect(left ? QRectF(3, 3, 2, 10) : QRectF(11, 3, 2, 10));
    // Painting has to end before the pixmap is used as a source for the icon and for the disabled
    // picture.
    p.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    QPixmap disabled(16, 16);
    disabled.fill(Qt::transparent);
    QPainter d(&disabled);
    d.setOpacity(0.35);
    d.drawPixmap(0, 0, pixmap);
    d.end();
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

QToolButton* MakeButton(QWidget* parent, const QString& name, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setAutoRaise(false);
    // A click leaves the keyboard focus where it was; otherwise a search field that clears itself
    // on leaving would lose its text.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(name);
    return b;
}

}  // namespace

RowSetNavigator::RowSetNavigator(QWidget* parent) : QWidget(parent)
{
    const QColor color(0, 0, 0);
    m_first = MakeButton(this, QStringLiteral("First"), ArrowIcon(true, true, color));
    m_prior = MakeButton(this, QStringLiteral("Prior"), ArrowIcon(true, false, color));
    m_next = MakeButton(this, QStringLiteral("Next"), ArrowIcon(false, false, color));
    m_last = MakeButton(this, QStringLiteral("Last"), ArrowIcon(false, true, color));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {m_first, m_prior, m_next, m_last}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    // m_rows is a QPointer, so it turns null when the row set is destroyed, and a later click does
    // nothing.
    connect(m_first, &QToolButton::clicked, this, [this] { if (m_rows) m_rows->first(); });
    connect(m_prior, &QToolButton::clicked, this, [this] { if (m_rows) m_rows->prior(); });
    connect(m_next, &QToolButton::clicked, this, [this] { if (m_rows) m_rows->next(); });
    connect(m_last, &QToolButton::clicked, this, [this] { if (m_rows) m_rows->last(); });
    updateButtons();
}

void RowSetNavigator::bind(db::RowSet* rows)
{
    // The old handles are cut first, or the previous row set would go on triggering updates here.
    // With null, no new ones are made and all four buttons end up disabled.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_rows = rows;
    if (rows) {
        m_connections.push_back(connect(rows, &db::RowSet::currentRowChanged, this, [this] { updateButtons(); }));
        m_connections.push_back(connect(rows, &db::RowSet::reloaded, this, [this] { updateButtons(); }));
    }
    updateButtons();
}

QToolButton* RowSetNavigator::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

QSize RowSetNavigator::sizeHint() const
{
    return {4 * 25, 25};
}

void RowSetNavigator::updateButtons()
{
    // Without rows `any` is false, and the && below then keeps atFirst and atLast from being
    // called on a null pointer.
    const bool any = m_rows && !m_rows->isEmpty();
    m_first->setEnabled(any && !m_rows->atFirst());
    m_prior->setEnabled(any && !m_rows->atFirst());
    m_next->setEnabled(any && !m_rows->atLast());
    m_last->setEnabled(any && !m_rows->atLast());
}

}  // namespace arvel
