#pragma once

#include <QDialog>

namespace nordvane {

// The Settings dialog (placeholder form until the real one is built).
class TSettings : public QDialog {
    Q_OBJECT
  public:
    explicit TSettings(QWidget* owner);

  protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace nordvane
