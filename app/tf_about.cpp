#include "app/guards.h"
#include "app/tf_about.h"

#include "app/pictures.h"
#include "app/tf_main.h"
#include "foundation/filepaths.h"
#include "foundation/phrasebook.h"
#include "ui_tf_about.h"

#include <QDir>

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
    // Which program folder is in use: beside the program, or the user's own
    // folder of an installed program. A long path loses its middle, whole in
    // the tooltip.
    ui->LFolderCaption->setText(Tr(language::ProgramFolderInUse));
    const QString folder = QDir::toNativeSeparators(ProgramFolder());
    ui->LFolder->setText(ui->LFolder->fontMetrics().elidedText(folder, Qt::ElideMiddle, ui->LFolder->width()));
    ui->LFolder->setToolTip(folder);
    setWindowTitle(Tr(language::FAboutTitle));
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TF_About::~TF_About()
{
    SilenceChildren(this);
}

}  // namespace arvel
