#pragma once

#include <QDialog>

namespace nordvane {

// The About box (placeholder form until the real one is built).
class TAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TAbout(QWidget* owner);
};

// The program-wide reference to the About box created last.
void set_main_about_box(TAbout* about);
TAbout* main_about_box();

} // namespace nordvane
