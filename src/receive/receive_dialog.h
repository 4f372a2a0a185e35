#pragma once

#include "receive/check_partial.h"
#include "receive/receive_texts.h"
#include "store/country_file_location.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class Receive;
}
class QEvent;
class QLineEdit;
class QPushButton;

namespace nordvane {

// The Receive dialog: the operator writes down a batch another station
// sends, asks for repeats or confirms lines through MixW, and stores it.
class TReceive : public QDialog {
    Q_OBJECT
  public:
    // Builds the form, keeps the call, then runs FormCreate. check_list is
    // the Super Check Partial list the calls are checked against (see
    // find_check_partial_list), read once just after the window is first
    // shown, or at the first call typed before that; empty checks nothing.
    TReceive(QWidget* owner, const QString& call, const std::string& check_list = {});
    ~TReceive() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape is Cancel, with Cancel's question.
    void reject() override;
    // A paste into a field of the form (keys, context menu, middle button)
    // that holds QTC lines fills the rows; any other paste is the field's.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct RowFields {
        QLineEdit* utc;
        QLineEdit* call;
        QLineEdit* nr;
    };

    // Enter in an entry field: the focus to the next one, after the last NR
    // to Save.
    void NextField(QLineEdit* field);
    // The row (0 for row 1) holding the focus, or -1.
    int FocusedRow() const;
    // Marks row n as left empty for a pasted line that could not be read, or
    // takes the mark away (empty line).
    void MarkRow(std::size_t n, const std::string& line);
    // Reads the check list unless it was read already, then checks every
    // call field.
    void LoadCheckList();
    // Checks the call of a call field (0 QTC from, n for row n) and shows
    // the outcome; before the window is first shown, nothing.
    void CheckCall(std::size_t index);
    // The field's tint, tooltip and accessible description from the marks it
    // has: its row's garbled pasted line, its call not in the check list.
    void ShowMarks(QLineEdit* field);
    // The status line: the check list's failure, the last paste, the marked
    // calls.
    void ShowStatus();
    // F4: the first near call of the marked call field holding the focus
    // into that field.
    void TakeNearCall();
    QLineEdit* CallField(std::size_t index) const;
    // The field a check points at; null for none.
    QLineEdit* FieldAt(const ReceivePlace& place) const;
    // After an error box or a question answered No, the focus to the field
    // the check points at.
    void FocusOn(const ReceivePlace& place);
    void FormCreate();
    void FormShow();
    void FormClose();
    // Shows the QTCs exchanged with the station in Call.
    void CallExit();
    // A UTC of two digits in row n (0 for row 1) gets its hour.
    void UTCExit(std::size_t n);
    // Fills the rows from the row of field on with the QTCs of text and
    // QTC no. with its header. False when text is no batch: an ordinary
    // paste for the field.
    bool PasteBatch(QLineEdit* field, const QString& text);
    void btnSaveClick();
    void btnCancelClick();
    void btnAgnHeaderClick();
    void SendAGN(int n);
    void SendCFM(int n);
    // Row n (1 for row 1): 0 empty, 1 complete, 2 faulty; a faulty row is
    // reported first.
    int Check(int n);

    static ReceivedRow row_of(const RowFields& fields);
    std::vector<ReceivedRow> typed_rows() const;

    std::unique_ptr<Ui::Receive> ui;
    QString initial_call;
    std::array<RowFields, kReceivedRows> rows{};
    std::array<QPushButton*, kReceivedRows> agn{};
    std::array<QPushButton*, kReceivedRows> cfm{};
    // Per row, the pasted line it was left empty for; empty when unmarked.
    std::array<std::string, kReceivedRows> marks{};
    // The check list, its path, and what reading it failed with.
    std::string check_list_path;
    CheckPartialList check_list;
    bool check_list_loaded = false;
    std::string check_list_error;
    // The checks of the call fields: [0] QTC from, [n] row n's call.
    std::array<CallCheck, kReceivedRows + 1> call_checks{};
    // What the last paste said; empty before any.
    std::string paste_status;
    bool shown_once = false;
    // The program's country file, for the count line: read once the window
    // is on screen, so the count line names the country from then on.
    std::optional<LoadedCountryFile> countries;
};

} // namespace nordvane
