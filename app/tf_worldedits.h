#pragma once

#include "exchange/worldedits.h"

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_WorldEdits;
}

// The rows of the world data the user changed or deleted (exchange/worldedits.h),
// which imports leave as the user has them: the list GEdits (kind, ID, name,
// changed or deleted) and Restore (BRestore), which asks and then puts the
// chosen row back as the world data has it. Opened by the World data window.
class TF_WorldEdits : public QDialog
{
    Q_OBJECT

public:
    explicit TF_WorldEdits(QWidget* parent = nullptr);
    ~TF_WorldEdits() override;

    void ApplyLanguage(const QString& languageFile);

    // Reads the list again; false (after an error box) when it cannot be read.
    bool readEdits();
    const QList<exchange::WorldEdit>& edits() const { return m_edits; }
    // Selects row `row` of the list as a click would.
    void selectRow(int row);
    // A row was put back since the window was made.
    bool restoredRows() const { return m_restored; }

public Q_SLOTS:
    void BRestoreClick();
    void BCloseClick();

private:
    void showEdits();

    std::unique_ptr<Ui::TF_WorldEdits> ui;
    QList<exchange::WorldEdit> m_edits;
    bool m_restored = false;
};

}  // namespace arvel
