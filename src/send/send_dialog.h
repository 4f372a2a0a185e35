#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class Send;
}
class QPushButton;

namespace nordvane {

class MixWLogLines;
struct QtcCount;

// The Send dialog: builds a batch from the unused contacts of MixW's log,
// puts its lines on the air and stores it as a sent batch.
class TSend : public QDialog {
    Q_OBJECT
  public:
    // Builds the form, keeps the call, then runs FormCreate, which reads the
    // log.
    TSend(QWidget* owner, const QString& call);
    ~TSend() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape is Cancel, with Cancel's question.
    void reject() override;

  private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void btnGenerateClick();
    void btnSendAllClick();
    void btnSaveClick();
    void btnCancelClick();
    void SendQSO(QObject* Sender, int k);

    // Reads the contacts that can be offered, shows their number and sets
    // the count's maximum; with none left, says so and ends the program.
    // Returns their number.
    int load_contacts();
    // Back to no batch on screen: empty table, the header's placeholder,
    // the Send buttons and Save disabled.
    void clear_batch();
    // The Send buttons and Save are enabled while the batch on screen is
    // the one Generate made for the Call and Include shown; once either
    // changes they are disabled and the note under the table says why.
    void update_batch_state();
    // Widens the CALL column to a long call such as "OH0/DL5XYZ/P" in the
    // table's font, UTC to a time, and leaves NR the rest.
    void fit_columns();
    // "Q1ABC: 4 of 10 QTCs exchanged" beside the call; nothing without one.
    void show_exchanged(const QtcCount& count);
    std::array<QPushButton*, 10> send_buttons() const;
    // The text of a table cell, row 0 being the title row; rows past the
    // table read empty.
    std::string cell(int row, int column) const;
    std::string row_text_of(int row) const;
    // The row texts of rows 0 to n.
    std::vector<std::string> row_texts(int n) const;

    std::unique_ptr<Ui::Send> ui;
    QString initial_call;
    std::unique_ptr<MixWLogLines> available_qsos;
    std::vector<std::string> batch_qsos;
    // What the batch on screen was generated for: Send and Save use these,
    // never what the fields show later.
    bool generated = false;
    std::string generated_call;
    int generated_count = 0; // Include after Generate
    int generated_rows = 0;  // the rows of the batch, at most generated_count
    bool shown_once = false;
};

} // namespace nordvane
