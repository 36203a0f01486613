#pragma once

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_Map;
}

class MapPane;

// The map of the whole database (main menu "Map"): every airport, NDB, VOR,
// intersection, VOR-DME and RSBN station, a search by ID that centres on
// the point found, and a click on a point showing its ID, type, position and
// declination. The points are read each time the window is shown, so that
// it shows the database as it is.
class TF_Map : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Map(QWidget* parent = nullptr);
    ~TF_Map() override;

    void ApplyLanguage(const QString& languageFile);
    MapPane& mapPane();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TF_Map> ui;
    bool m_framed = false;
};

}  // namespace arvel
