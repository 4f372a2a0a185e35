#pragma once

#include "receive/check_partial.h"
#include "series/stored_series.h"
#include "store/country_file_location.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class Series;
}
class QTableWidgetItem;

namespace nordvane {

class BatchListModel;

// The Stored QTCs window: every stored batch, sent and received, newest
// first; a sent batch goes on the air again as it went the first time, a
// received one can be corrected in place. Nothing is deleted from here.
class TSeries : public QDialog {
    Q_OBJECT
  public:
    // ends_program: the window of a "-series" start, whose Close ends the
    // program; otherwise it is opened modally from the Settings dialog and
    // Close closes it. Lists the batches (FormCreate) at once. check_list is
    // the Super Check Partial list the calls of a received batch are checked
    // against (see find_check_partial_list), read once, as soon as the window
    // is on screen; empty checks nothing, and so does a list that cannot be
    // read.
    TSeries(QWidget* owner, bool ends_program, const std::string& check_list = {});
    ~TSeries() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void FormCreate();
    void FilterChange();
    void batchesSelect();
    void linesSelect();
    void linesChange(QTableWidgetItem* item);
    void btnSendAgainClick();
    void btnSendLineClick();
    // Sends line k (from 1) of the batch shown, when it is a sent batch.
    void send_line(int line);
    void btnSaveClick();
    void btnUndoClick();
    // True when the window may go: no correction pending, or the operator
    // lets it go.
    bool may_close();
    void finish();

    // The batch shown below the table; nullptr when none.
    const SeriesBatch* shown() const;
    void show_batch(int index);
    void show_lines();
    // The count line of the batch shown: its station's country and the QTCs
    // exchanged with it; nothing for a batch without a station.
    void show_exchanged();
    void set_editing(bool pending);
    std::vector<ReceivedRow> typed_rows() const;
    // Marks a received batch's call cell whose call is not in the check
    // list, or takes the mark away.
    void mark_call(QTableWidgetItem* item);
    // The check list, read at the first call once the window is shown.
    const CheckPartialList& checks();

    std::unique_ptr<Ui::Series> ui;
    std::unique_ptr<BatchListModel> model;
    std::string check_list_path;
    bool check_list_read = false;
    CheckPartialList check_list;
    bool ends_program = false;
    std::vector<SeriesBatch> batches;
    int shown_index = -1;
    std::vector<std::string> shown_lines;
    std::string shown_error;
    bool filling = false;
    bool pending = false;
    bool shown_once = false;
    // The program's country file, for the count line: read once the window
    // is on screen, so the count line names the country from then on.
    std::optional<LoadedCountryFile> countries;
};

} // namespace nordvane
