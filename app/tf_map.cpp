/*
 * Connects the map pane to the database. Construction sets what the pane shows and registers the
 * window for language changes; showEvent then leads to FormShow, which reads the points and notes
 * and hands them to the view. A failed read ends there with a message, before the view is touched.
 * Framing comes last and happens once, so later shows renew the data without setting the frame
 * again.
 */
#include "app/tf_map.h"

#include "ui_tf_map.h"

#include "app/guards.h"
#include "app/language.h"
#include "app/widgets/mapview.h"
#include "db/database.h"
#include "db/sql.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "geo/mapscene.h"

#include <QPushButton>
#include <QShowEvent>

namespace arvel {

TF_Map::TF_Map(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Map>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ui->Map->setSearchVisible(true);
    ui->Map->setSubject(MapPane::Subject::World);
    connect(ui->BClose, &QPushButton::clicked, this, &QDialog::accept);
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Map"), this, [this](const QString& file) { ApplyLanguage(file); });
}

TF_Map::~TF_Map() = default;

void TF_Map::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_Map", languageFile);
    ui->Map->applyLanguage();
}

MapPane& TF_Map::mapPane()
{
    return *ui->Map;
}

void TF_Map::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not read the database again.
    if (!event->spontaneous())
        GuardedSlot(this, [&] { FormShow(); });
}

void TF_Map::FormShow()
{
    WaitCursor wait;
    MapDatabase read = ReadMapDatabase();
    if (read.failed) {
        wait.restore();
        ShowError(this, Tr(phrase::ErrorQueryOpen));
    }
    const std::shared_ptr<const geo::PointIndex> index = read.index;
    MapView& view = ui->Map->view();
    view.setDatabase(index);
    view.setNotes(read.notes);
    ui->Map->focusSearch();
    if (!m_framed) {
        m_framed = true;
        // The first time: the database's own extent, no wider than a hemisphere's view.
        std::vector<nav::Position> all;
        all.reserve(index->points().size());
        for (const geo::MapPoint& p : index->points())
            all.push_back(p.pos);
        geo::MapFrame frame = geo::FitFrame(all, QSizeF(view.size()));
        // A larger value means a wider view, so this is an upper limit: a fit of 40 becomes 15,
        // one of 3 stays.
        frame.kmPerPixel = std::min(frame.kmPerPixel, 15.0);
        view.setFrame(frame);
    }
}

}  // namespace arvel
