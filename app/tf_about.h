#pragma once

#include <QDialog>

#include <memory>

namespace arvel {

namespace Ui {
class TF_About;
}

// The About dialog: the picture, the program's name and version. Its caption
// is looked up once, when it is created, and does not follow a later change
// of language.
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
