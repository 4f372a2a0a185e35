#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TSettings;
}

namespace nordvane {

// The Settings dialog: the five configuration values, the count of stored
// batches, Reset for a new contest, the Cabrillo export and the About box.
// Save, Cancel and a confirmed close end the program; the window itself is
// never closed while the program goes on.
class TSettings : public QDialog {
    Q_OBJECT
  public:
    explicit TSettings(QWidget* owner);
    ~TSettings() override;

    // Fills the controls from the stored values (run by the constructor).
    void FormCreate();
    // The operator closes the window: asks before ending without saving.
    void FormClose();
    void count_qtcs();
    void btnSaveClick();
    void btnCancelClick();
    void btnResetClick();
    void btnSaveCBRClick();
    void btnSeriesClick();
    void BrowseMixWlogClick();
    void btnAboutClick();

    // Escape closes the window the same way as its title bar.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // A field whose stored value could not be read: it shows nothing and is
    // marked, and Save refuses, until the operator sets it.
    struct UnreadField {
        QWidget* field;
        QString what;       // "the contest start date"
        const char* stored; // the stored value's name, "ContestStart"
    };
    void mark_unread(QWidget* field, const QString& what, const char* stored);
    void field_set(QWidget* field);

    std::unique_ptr<Ui::TSettings> ui;
    std::vector<UnreadField> unread;
};

// The open-file question Browse asks.
struct OpenFileQuestion {
    QString folder; // where the dialog starts
    QString filter; // e.g. "MixW log (*.log)"
};
// Tests answer the question themselves: the chosen file's full path, or an
// empty text for Cancel. nullptr restores the real dialog.
using OpenFileHandler = std::function<QString(const OpenFileQuestion& question)>;
void set_open_file_handler(OpenFileHandler handler);

} // namespace nordvane
