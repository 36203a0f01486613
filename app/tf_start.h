#pragma once

#include <QWidget>

#include <memory>

namespace arvel {

namespace Ui {
class TF_Start;
}

class ProgressMeter;

// The splash shown while the program starts: a borderless 400 x 400 window in
// the middle of the desktop with the picture, the meter Volga1 (seven steps)
// and the status line LStatus under it. It lives only through start-up.
class TF_Start : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSteps = 7;

    explicit TF_Start(QWidget* parent = nullptr);
    ~TF_Start() override;

    // Shows the status text, repaints at once (start-up does not return to
    // the event loop in between) and advances the meter one step.
    void ShowStartupStatus(const QString& text);

    QString status() const;
    ProgressMeter* meter() const;

private:
    std::unique_ptr<Ui::TF_Start> ui;
};

}  // namespace arvel
