#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QUrl>
#include <memory>

namespace Ui {
class TAbout;
}

namespace nordvane {

// The About box: the program's icon, name and version, and a link to its
// documentation. A tool window of fixed size at 540, 150.
class TAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TAbout(QWidget* owner);
    ~TAbout() override;

    // "OK": closes the About box the program-wide reference designates.
    void Button1Click();
    // The address label: opens the documentation in the default browser.
    void Label4Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<Ui::TAbout> ui;
};

// The program-wide reference to the About box created last.
void set_main_about_box(TAbout* about);
TAbout* main_about_box();

// The program's 32x32 picture, and the icon of every window made of it.
QPixmap program_pixmap();
QIcon program_icon();

// What the address label opens: the README installed with the program (an
// empty address when it cannot be found).
QUrl documentation_url();

} // namespace nordvane
