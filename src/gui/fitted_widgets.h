#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QString>

namespace nordvane {

// Widgets that ask a layout for the room their text needs at the font they
// show, so a form sizes itself for any font and DPI without code that places
// its widgets. A form names them as custom widgets.

// A text field as wide as the widest value it is made for (fitText: "0000"
// for a time, "OH0/DL5XYZ/P" for a call) with a blank's width to spare on
// each side, and the frame and margins the style draws around it; without
// fitText, as wide as any line edit.
class FittedLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString fitText READ fitText WRITE setFitText)
  public:
    using QLineEdit::QLineEdit;

    QString fitText() const { return fit_text_; }
    void setFitText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    QString fit_text_;
};

// A push button as wide as its caption needs, with a blank's width to spare
// on each side, rather than the least width a style gives every button (80
// pixels in Fusion): short captions ("AGN", "CFM") side by side on a row.
class FittedButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nordvane
