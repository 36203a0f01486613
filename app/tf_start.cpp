/*
 * Builds the splash window and moves it on as start-up reports its stages. Each status text also
 * advances the meter, so the two stay in step.
 */
#include "app/guards.h"
#include "app/tf_start.h"

#include "app/pictures.h"
#include "app/widgets/progressmeter.h"
#include "ui_tf_start.h"

#include <QGuiApplication>
#include <QScreen>

namespace arvel {

TF_Start::TF_Start(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TF_Start>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(400, 400);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 200, 120));
    setPalette(pal);
    ui->Picture->setPixmap(SplashPicture(ui->Picture->size()));
    // Seven status texts fill the meter, so a stage added to start-up needs a larger kSteps.
    ui->Volga1->setMaximum(kSteps);
    ui->Volga1->setPosition(0);
    ui->Volga1->setFillColor(QColor(0, 255, 255));
    ui->Volga1->setBackgroundColor(Qt::white);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_Start::~TF_Start()
{
    SilenceChildren(this);
}

void TF_Start::ShowStartupStatus(const QString& text)
{
    ui->LStatus->setText(text);
    ui->Volga1->step();
    // repaint() draws at once, where update() would wait for the event loop. While the window is
    // hidden, the text and the step are still recorded.
    if (isVisible()) {
        ui->LStatus->repaint();
        ui->Volga1->repaint();
    }
}

QString TF_Start::status() const
{
    return ui->LStatus->text();
}

ProgressMeter* TF_Start::meter() const
{
    return ui->Volga1;
}

}  // namespace arvel
