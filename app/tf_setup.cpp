#include "app/tf_setup.h"

#include "app/guards.h"
#include "app/language.h"
#include "foundation/filepaths.h"
#include "foundation/phrases.h"
#include "foundation/settings.h"
#include "ui_tf_setup.h"

#include <QDir>
#include <QFileInfo>

namespace arvel {

TF_Setup::TF_Setup(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Setup>())
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->RGLang_0, &QRadioButton::toggled, this, [this](bool on) { if (on) RGLangClick(0); });
    connect(ui->RGLang_1, &QRadioButton::toggled, this, [this](bool on) { if (on) RGLangClick(1); });
    connect(ui->BOK, &QPushButton::clicked, this, &TF_Setup::BOKClick);
    connect(ui->BCancel, &QPushButton::clicked, this, &TF_Setup::BCancelClick);
    readFiles();
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_Setup"), this, [this](const QString& f) { ApplyLanguage(f); });
}

TF_Setup::~TF_Setup()
{
    SilenceChildren(this);
}

void TF_Setup::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_Setup", languageFile);
}

void TF_Setup::readFiles()
{
    ui->FLB->clear();
    // Matched without regard to case, as on the system the files come from.
    const QStringList files =
        QDir(ProgramFolder()).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
    ui->FLB->addItems(files);
}

QStringList TF_Setup::languageFiles() const
{
    QStringList out;
    for (int i = 0; i < ui->FLB->count(); ++i)
        out << ui->FLB->item(i)->text();
    return out;
}

bool TF_Setup::selectFile(const QString& name)
{
    for (int i = 0; i < ui->FLB->count(); ++i) {
        if (ui->FLB->item(i)->text() == name) {
            ui->FLB->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void TF_Setup::chooseItem(int item)
{
    QRadioButton* button = item == 0 ? ui->RGLang_0 : ui->RGLang_1;
    if (button->isChecked())
        RGLangClick(item);
    else
        button->setChecked(true);
}

void TF_Setup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Setup::FormShow()
{
    readFiles();
    const QString language = CurrentSettings().Language;
    const QString path = LanguageFilePath(language, ProgramFolder());
    if (!language.isEmpty() && !path.isEmpty()) {
        selectFile(QFileInfo(path).fileName());
        chooseItem(1);
    } else {
        chooseItem(0);
    }
}

void TF_Setup::RGLangClick(int item)
{
    ui->FLB->setVisible(item == 1);
    if (item == 1 && ui->FLB->currentRow() < 0 && ui->FLB->count() > 0)
        ui->FLB->setCurrentRow(0);
}

void TF_Setup::BOKClick()
{
    GuardedSlot(this, [&] {
        QString language;
        if (ui->RGLang_1->isChecked() && ui->FLB->currentItem())
            language = ui->FLB->currentItem()->text();
        Settings& settings = CurrentSettings();
        if (language != settings.Language) {
            settings.Language = language;
            WaitCursor wait;
            ApplyLanguageToAllWindows(language);
            SaveLanguageSetting();
        }
    });
    accept();
}

void TF_Setup::BCancelClick()
{
    reject();
}

}  // namespace arvel
