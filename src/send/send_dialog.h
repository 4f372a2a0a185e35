#pragma once

#include <QDialog>

namespace nordvane {

// Placeholder form until the real dialog is built.
class TSend : public QDialog {
    Q_OBJECT
  public:
    TSend(QWidget* owner, const QString& call);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QString initial_call;
};

} // namespace nordvane
