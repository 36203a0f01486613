#pragma once

#include <QDialog>

#include <memory>

class QFileSystemModel;

namespace arvel {

namespace Ui {
class TF_Shell;
}

// The simulator folder chooser of start-up: a tree of the file system's
// folders (Shell1), the selected folder's path (Edit1), OK and Cancel.
// OK sets the setting FSPath to the selected folder with a trailing separator;
// Cancel sets it empty; closing the window by its title bar leaves it as it
// was. Its caption is fixed; its ApplyLanguage sets nothing.
class TF_Shell : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Shell(QWidget* parent = nullptr);
    ~TF_Shell() override;

    void ApplyLanguage(const QString& languageFile);

    // Selects a folder in the tree (as a user would); false when it is not there.
    bool selectFolder(const QString& path);
    QString selectedFolder() const;

public Q_SLOTS:
    void BOKClick();
    void BCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_Shell> ui;
    QFileSystemModel* m_model;
};

// FSPath as the chooser stores it for a folder: the platform's separators and
// one trailing separator.
QString FolderSetting(const QString& folder);

}  // namespace arvel
