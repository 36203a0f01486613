/*
 * Asks how to make the database at a first start and hands the answer back through choice(). The
 * constructor finds out whether the world data can be read before it applies the captions, since
 * the note about absent data depends on that. The buttons only end the dialog; choice() then turns
 * its result and the controls into one value, which is Quit unless the dialog was accepted.
 */
#include "app/tf_firststart.h"

#include "app/guards.h"
#include "app/language.h"
#include "exchange/worlddata.h"
#include "foundation/messages.h"
#include "foundation/phrasebook.h"
#include "foundation/settings.h"
#include "ui_tf_firststart.h"

#include <QDir>
#include <QFileInfo>

namespace arvel {

TF_FirstStart::TF_FirstStart(const QString& databasePath, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_FirstStart>()), m_databasePath(databasePath)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->BCreate, &QPushButton::clicked, this, &TF_FirstStart::BCreateClick);
    connect(ui->BQuit, &QPushButton::clicked, this, &TF_FirstStart::BQuitClick);
    connect(ui->RGKind_0, &QRadioButton::toggled, this, [this] { RGKindClick(); });
    // Indented under item 1, to which it belongs.
    ui->Scope->setContentsMargins(24, 0, 0, 0);

    const QString data = exchange::WorldDataFolder();
    // The countries are loaded only when the airports file exists; either check failing leaves
    // just the empty database on offer.
    m_worldData = QFileInfo(data + exchange::kAirportsFile).isFile() && ui->Scope->loadCountries(data, CurrentSettings().Language);
    // Without the data files only the empty database can be offered.
    if (!m_worldData) {
        ui->RGKind_0->setChecked(true);
        ui->RGKind_1->setEnabled(false);
    }
    ApplyLanguage(CurrentSettings().Language);
    RegisterLanguageWindow(QStringLiteral("TF_FirstStart"), this, [this](const QString& file) { ApplyLanguage(file); });
    // toggled() fires only on a change, so the first state of Scope is set by hand.
    RGKindClick();
}

TF_FirstStart::~TF_FirstStart()
{
    SilenceChildren(this);
}

void TF_FirstStart::ApplyLanguage(const QString& languageFile)
{
    ApplyWindowCaptions(this, "TF_FirstStart", languageFile);
    ui->Scope->setLanguage(languageFile);
    // The message start-up gave before this window existed, with the path.
    ui->LNotFound->setText(Tr(phrase::DBFileNotFound) + u'\n'
                           + QDir::toNativeSeparators(QFileInfo(m_databasePath).absoluteFilePath()));
    if (!m_worldData) {
        ui->LWorldNote->setText(Tr(phrase::WorldDataNotFound) + u'\n'
                                + QDir::toNativeSeparators(exchange::WorldDataFolder()));
    }
}

void TF_FirstStart::RGKindClick()
{
    ui->Scope->setEnabled(ui->RGKind_1->isChecked());
}

FirstStartChoice TF_FirstStart::choice() const
{
    FirstStartChoice c;
    if (result() != QDialog::Accepted)
        return c;
    if (ui->RGKind_0->isChecked()) {
        c.kind = FirstStartChoice::Kind::Empty;
    } else {
        c.kind = FirstStartChoice::Kind::World;
        // An empty list can only mean the whole world here, because BCreateClick refuses chosen
        // countries with none ticked.
        if (!ui->Scope->wholeWorld())
            c.countries = ui->Scope->countries();
    }
    return c;
}

void TF_FirstStart::BCreateClick()
{
    // The dialog stays open after the message, so the user can pick a country or switch to another
    // option.
    if (ui->RGKind_1->isChecked() && !ui->Scope->wholeWorld() && ui->Scope->countries().isEmpty()) {
        ShowError(this, Tr(phrase::WorldNoCountry));
        return;
    }
    accept();
}

void TF_FirstStart::BQuitClick()
{
    reject();
}

}  // namespace arvel
