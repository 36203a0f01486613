#pragma once

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_About;
}

// The About dialog: the picture, the program's name and version, the program
// folder in use. Its caption and texts are looked up once, when it is
// created, and do not follow a later change of language.
class TF_About : public QDialog
{
    Q_OBJECT

public:
    explicit TF_About(QWidget* parent = nullptr);
    ~TF_About() override;

private:
    std::unique_ptr<Ui::TF_About> ui;
};

}  // namespace arvel
