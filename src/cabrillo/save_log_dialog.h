#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class Tsave_log_f;
}

namespace nordvane {

// The Cabrillo export: the operator completes the header and presses Save.
// Opened modally from the Settings dialog's "Save CBR".
class Tsave_log_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tsave_log_f(QWidget* owner);
    ~Tsave_log_f() override;

    // The path the operator chose in a save-file dialog; empty when cancelled.
    QString get_file_path();
    // Asks for the path, writes the log, tells the operator and closes.
    void save_log_cbr();
    void btnSaveClick();

    // The raw MixW log lines of the last export, in log order.
    std::vector<std::string> qso_lines;

  private:
    void FormCreate();
    std::vector<std::string> header_lines() const;

    std::unique_ptr<Ui::Tsave_log_f> ui;
};

} // namespace nordvane
