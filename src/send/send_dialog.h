#pragma once

#include "send/batch_compose.h"
#include "store/country_file_location.h"

#include <QDialog>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace Ui {
class Send;
}
class QPushButton;

namespace nordvane {

class MixWLogLines;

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
    void changeEvent(QEvent* event) override;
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
    // Says why the rules made no batch; true when the operator agreed to
    // the rule's question, so the batch is to be composed again.
    bool answer(const BatchObjection& objection, const std::optional<QtcCount>& exchanged);
    // Shows the batch: its rows in the table, its header above it.
    void show_batch(const ComposedBatch& composed);
    // Back to no batch on screen: empty table, the header's placeholder,
    // the Send buttons and Save disabled.
    void clear_batch();
    // The Send buttons and Save are enabled while the batch on screen is
    // the one Generate made for the Call and Include shown; once either
    // changes they are disabled and the note under the table says why.
    void update_batch_state();
    // The table's rows and title row, and the Send #k buttons beside them,
    // as high as a line of the font needs (at least as designed), so each
    // button stays beside its row; the UTC and CALL columns as wide as a
    // time and a long call such as "OH0/DL5XYZ/P", NR the rest; room for the
    // count line and the note under the table.
    void size_table_to_font();
    // "Q1ABC (country, continent): 4 of 10 QTCs exchanged" beside the call
    // (without the country until the country file is loaded); nothing
    // without a call.
    void show_exchanged(const QtcCount& count);
    std::array<QPushButton*, 10> send_buttons() const;

    std::unique_ptr<Ui::Send> ui;
    QString initial_call;
    std::unique_ptr<MixWLogLines> available_qsos;
    // The batch Generate composed: the table shows it, Send and Save use it
    // and never what the table or the fields show.
    std::optional<ComposedBatch> batch;
    // The program's country file, for the count line, once loaded.
    std::optional<LoadedCountryFile> countries;
    std::optional<QtcCount> exchanged; // what the count line shows
    bool shown_once = false;
    bool sized_to_font = false; // the form is set up and sized to its font
};

} // namespace nordvane
