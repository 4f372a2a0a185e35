#pragma once

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QValidator>

namespace nordvane {

// Letters typed or pasted into the field appear in upper case.
inline void set_upper_case(QLineEdit* edit) {
    class UpperCase : public QValidator {
      public:
        using QValidator::QValidator;
        State validate(QString& input, int&) const override {
            input = input.toUpper();
            return Acceptable;
        }
    };
    edit->setValidator(new UpperCase(edit));
}

// The field takes the digits 0 to 9 only.
inline void set_digits_only(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

} // namespace nordvane
