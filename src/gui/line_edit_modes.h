#pragma once

#include <QLineEdit>
#include <QValidator>

namespace nordvane {

// What a text field of the program takes. Every field drops control
// characters typed or pasted into it (CR, LF, TAB, the other C0 codes, DEL
// and the C1 codes): a field holds one line, and a line end pasted with a
// call would split the header line of a batch file or message.txt and end
// up in a file name. Blanks stay; they are the operator's business. A call
// field drops "-" the same way: no call holds one, and it joins the fields of
// a batch file's line.
class FieldValidator : public QValidator {
  public:
    enum class Mode { Plain, UpperCase, DigitsOnly, Call };

    FieldValidator(Mode mode, QObject* parent) : QValidator(parent), mode_(mode) {}

    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int kept_before_cursor = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (input[i].category() == QChar::Other_Control ||
                (mode_ == Mode::Call && input[i] == QLatin1Char('-'))) {
                continue;
            }
            kept += input[i];
            if (i < pos) {
                ++kept_before_cursor;
            }
        }
        input = kept;
        pos = kept_before_cursor;
        if (mode_ == Mode::UpperCase || mode_ == Mode::Call) {
            input = input.toUpper();
        } else if (mode_ == Mode::DigitsOnly) {
            for (const QChar c : input) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    return Invalid;
                }
            }
        }
        return Acceptable;
    }

  private:
    Mode mode_;
};

// The field drops control characters and takes everything else as typed.
inline void refuse_control_characters(QLineEdit* edit) {
    edit->setValidator(new FieldValidator(FieldValidator::Mode::Plain, edit));
}

// Letters typed or pasted into the field appear in upper case.
inline void set_upper_case(QLineEdit* edit) {
    edit->setValidator(new FieldValidator(FieldValidator::Mode::UpperCase, edit));
}

// A call field: letters appear in upper case, and "-" is dropped.
inline void set_call_field(QLineEdit* edit) {
    edit->setValidator(new FieldValidator(FieldValidator::Mode::Call, edit));
}

// The field takes the digits 0 to 9 only.
inline void set_digits_only(QLineEdit* edit) {
    edit->setValidator(new FieldValidator(FieldValidator::Mode::DigitsOnly, edit));
}

} // namespace nordvane
