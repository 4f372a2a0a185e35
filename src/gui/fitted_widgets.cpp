#include "gui/fitted_widgets.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace nordvane {

void FittedLineEdit::setFitText(const QString& text) {
    fit_text_ = text;
    updateGeometry();
}

QSize FittedLineEdit::sizeHint() const {
    const QSize usual = QLineEdit::sizeHint();
    if (fit_text_.isEmpty()) {
        return usual;
    }
    // The frame is what the style keeps outside the text's area, measured on
    // a field of the usual size.
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), usual);
    const int frame =
        usual.width() - style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
    // A line edit keeps 2 pixels on each side of its text; the cursor after
    // the last character takes its width too, and a blank's width on each
    // side keeps the text clear of the frame.
    constexpr int kEditMargin = 2;
    const QMargins margins = textMargins();
    const int cursor = style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this);
    const QFontMetrics metrics = fontMetrics();
    const int spare = metrics.horizontalAdvance(QLatin1Char(' '));
    return {metrics.horizontalAdvance(fit_text_) + 2 * (kEditMargin + spare) + margins.left() +
                margins.right() + cursor + frame,
            usual.height()};
}

QSize FittedLineEdit::minimumSizeHint() const {
    return fit_text_.isEmpty() ? QLineEdit::minimumSizeHint() : sizeHint();
}

QSize FittedButton::sizeHint() const {
    const QSize usual = QPushButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int spare = metrics.horizontalAdvance(QLatin1Char(' '));
    return {metrics.size(Qt::TextShowMnemonic, text()).width() + margin + 2 * frame + 2 * spare,
            usual.height()};
}

QSize FittedButton::minimumSizeHint() const {
    return sizeHint();
}

} // namespace nordvane
