#pragma once

#include "receive/receive_texts.h"

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

namespace Ui {
class Receive;
}
class QLineEdit;

namespace nordvane {

// The Receive dialog: the operator writes down a batch another station
// sends, asks for repeats or confirms lines through MixW, and stores it.
class TReceive : public QDialog {
    Q_OBJECT
  public:
    // Builds the form, keeps the call, then runs FormCreate.
    TReceive(QWidget* owner, const QString& call);
    ~TReceive() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape does not close the dialog.
    void reject() override {}

  private:
    struct RowFields {
        QLineEdit* utc;
        QLineEdit* call;
        QLineEdit* nr;
    };

    void FormCreate();
    void FormShow();
    void FormClose();
    // Shows the QTCs exchanged with the station in Call.
    void CallExit();
    void btnSaveClick();
    void btnCancelClick();
    void btnAgnHeaderClick();
    void SendAGN(int n);
    void SendCFM(int n);
    // 0 empty, 1 complete, 2 faulty; a faulty row is reported first.
    int Check(QLineEdit* utc, QLineEdit* call, QLineEdit* nr);

    static ReceivedRow row_of(const RowFields& fields);

    std::unique_ptr<Ui::Receive> ui;
    QString initial_call;
    std::array<RowFields, kReceivedRows> rows{};
    bool shown_once = false;
};

} // namespace nordvane
