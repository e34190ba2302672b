#pragma once
// A spin box for a size in pixels that takes a number typed beyond its
// maximum (the operator types the size a camera cannot give) and makes it
// the maximum when the typing ends, instead of refusing the keystroke.

#include <QSpinBox>

namespace zentrel {

class TAcqSizeSpin : public QSpinBox {
public:
    explicit TAcqSizeSpin(QWidget* parent) : QSpinBox(parent) { setCorrectionMode(CorrectToNearestValue); }

protected:
    QValidator::State validate(QString& input, int& pos) const override {
        bool number = false;
        const int value = input.trimmed().toInt(&number);
        if (number && value > maximum()) return QValidator::Intermediate;
        return QSpinBox::validate(input, pos);
    }
    void fixup(QString& input) const override {
        bool number = false;
        const int value = input.trimmed().toInt(&number);
        if (number && value > maximum()) input = QString::number(maximum());
        else QSpinBox::fixup(input);
    }
};

}  // namespace zentrel
