#pragma once

#include "exchange/worldimport.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace arvel {

namespace Ui {
class TF_World;
}

// The world data window: which part of the world to import (Scope), Import,
// a meter with the stage and the rows done, Cancel while it runs, Close.
// The import works on the program's connection with the simulator's
// declination table of the settings (exchange/worldimport.h). Cancel, or
// closing the window while the import runs, stops it and leaves the database
// as it was. A finished import shows its summary and closes the window.
// "Your changes..." (BEdits) lists the rows of the world data the user
// changed or deleted and restores one (TF_WorldEdits).
class TF_World : public QDialog
{
    Q_OBJECT

public:
    explicit TF_World(QWidget* parent = nullptr);
    ~TF_World() override;

    void ApplyLanguage(const QString& languageFile);

    // Chooses the scope (empty: the whole world) and starts the import as
    // soon as the window is shown: the first start's import.
    void startWith(const QStringList& countries);

    // How the last import ended (Failed with an empty error: none ran).
    const exchange::WorldImportResult& lastResult() const { return m_result; }
    bool running() const { return m_running; }
    // A row was put back to the world data by "Your changes" (BEdits).
    bool restoredRows() const { return m_restored; }
    // Replaces how "Your changes" shows its window (tests).
    void setEditsWindow(std::function<void(QWidget* owner)> show) { m_showEdits = std::move(show); }

public Q_SLOTS:
    void BImportClick();
    void BCancelClick();
    void BCloseClick();
    void BEditsClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool progress(const QString& stage, qint64 done, qint64 total);
    void setRunning(bool running);

    std::unique_ptr<Ui::TF_World> ui;
    exchange::WorldImportResult m_result;
    bool m_running = false;
    bool m_cancel = false;
    bool m_startOnShow = false;
    bool m_restored = false;
    std::function<void(QWidget* owner)> m_showEdits;
};

}  // namespace arvel
