#pragma once

#include <QSpinBox>

namespace arvel {

// The route's cruise flight level in whole metres: 0 to 99999 in steps of
// 100, shown in groups of three digits ("10 100"); a level of 0 shows empty.
// Blanks and group separators typed by the user are ignored.
class FlightLevelEdit : public QSpinBox
{
    Q_OBJECT

public:
    static constexpr int kMaximum = 99999;
    static constexpr int kStep = 100;

    explicit FlightLevelEdit(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

}  // namespace arvel
