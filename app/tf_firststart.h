#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace arvel {

namespace Ui {
class TF_FirstStart;
}

// What the user chose at a first start without a database.
struct FirstStartChoice
{
    enum class Kind { Quit, Empty, World };
    Kind kind = Kind::Quit;
    QStringList countries;  // Kind::World: the countries; empty for the whole world
};

// The first start's dialog: the message that the database file was not
// found (LNotFound, with its path), and the offer to create it (RGKind):
// empty (item 0) or filled from the world data (item 1) of the whole world
// or of chosen countries (Scope). Create (BCreate) or Quit (BQuit, also the
// close box and Esc). The window only asks; start-up makes the database.
class TF_FirstStart : public QDialog
{
    Q_OBJECT

public:
    explicit TF_FirstStart(const QString& databasePath, QWidget* parent = nullptr);
    ~TF_FirstStart() override;

    void ApplyLanguage(const QString& languageFile);

    FirstStartChoice choice() const;

public Q_SLOTS:
    void BCreateClick();
    void BQuitClick();

private:
    void RGKindClick();

    std::unique_ptr<Ui::TF_FirstStart> ui;
    QString m_databasePath;
    bool m_worldData = false;  // the world data files are there
};

}  // namespace arvel
