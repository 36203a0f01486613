#include "app/guards.h"
#include "app/tf_about.h"

#include "app/pictures.h"
#include "app/tf_main.h"
#include "foundation/phrasebook.h"
#include "ui_tf_about.h"

namespace arvel {

TF_About::TF_About(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_About>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->ProgramIcon->setPixmap(AboutPicture(ui->ProgramIcon->size()));
    QFont name = ui->ProductName->font();
    name.setPointSize(name.pointSize() + 8);
    name.setBold(true);
    ui->ProductName->setFont(name);
    ui->Version->setText(QStringLiteral("V. ") + kVersion);
    setWindowTitle(Tr(language::FAboutTitle));
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TF_About::~TF_About()
{
    SilenceChildren(this);
}

}  // namespace arvel
