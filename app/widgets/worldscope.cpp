#include "app/widgets/worldscope.h"

#include "exchange/worlddata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>

namespace arvel {
namespace {

constexpr int kCodeRole = Qt::UserRole;

}  // namespace

WorldScopeChooser::WorldScopeChooser(QWidget* parent)
    : QWidget(parent),
      m_world(new QRadioButton(QStringLiteral("Whole world"), this)),
      m_countries(new QRadioButton(QStringLiteral("Countries:"), this)),
      m_filter(new QLineEdit(this)),
      m_list(new QListWidget(this)),
      m_chosen(new QLabel(this))
{
    m_world->setObjectName(QStringLiteral("RWorld"));
    m_countries->setObjectName(QStringLiteral("RCountries"));
    m_filter->setObjectName(QStringLiteral("PFilter"));
    m_filter->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("LCountries"));
    m_list->setUniformItemSizes(true);
    m_chosen->setObjectName(QStringLiteral("LChosen"));
    m_chosen->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_world, 0, 0, 1, 2);
    layout->addWidget(m_countries, 1, 0);
    layout->addWidget(m_filter, 1, 1);
    layout->addWidget(m_list, 2, 0, 1, 2);
    layout->addWidget(m_chosen, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);

    m_world->setChecked(true);
    connect(m_world, &QRadioButton::toggled, this, [this] { scopeChanged(); });
    connect(m_filter, &QLineEdit::textChanged, this, &WorldScopeChooser::filterChanged);
    connect(m_list, &QListWidget::itemChanged, this, [this] { showChosen(); });
    scopeChanged();
}

bool WorldScopeChooser::loadCountries(const QString& dataFolder)
{
    m_list->clear();
    const auto countries = exchange::ReadCountries(dataFolder);
    if (!countries)
        return false;
    for (const exchange::Country& c : *countries) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(c.name, c.code), m_list);
        item->setData(kCodeRole, c.code);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    filterChanged(m_filter->text());
    return true;
}

bool WorldScopeChooser::wholeWorld() const
{
    return m_world->isChecked();
}

QStringList WorldScopeChooser::countries() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            out << m_list->item(i)->data(kCodeRole).toString();
    }
    std::sort(out.begin(), out.end());
    return out;
}

void WorldScopeChooser::setCountries(const QStringList& codes)
{
    (codes.isEmpty() ? m_world : m_countries)->setChecked(true);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setCheckState(codes.contains(item->data(kCodeRole).toString(), Qt::CaseInsensitive) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
    }
}

void WorldScopeChooser::filterChanged(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
    }
}

void WorldScopeChooser::scopeChanged()
{
    const bool countries = m_countries->isChecked();
    m_filter->setEnabled(countries);
    m_list->setEnabled(countries);
    showChosen();
}

void WorldScopeChooser::showChosen()
{
    m_chosen->setText(m_countries->isChecked() ? countries().join(QStringLiteral(", ")) : QString());
}

}  // namespace arvel
