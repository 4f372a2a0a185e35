#pragma once

#include <QDialog>

namespace nordvane {

// Placeholder form until the real dialog is built.
class TReceive : public QDialog {
    Q_OBJECT
  public:
    TReceive(QWidget* owner, const QString& call);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QString initial_call;
};

} // namespace nordvane
