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

enum class SettingsField; // settings/settings_form.h

// The windows the Settings dialog opens from its buttons, each modal and made
// anew for every click. The program's start-up gives them, so the dialog
// needs none of their code.
struct SettingsSubWindows {
    std::function<void()> export_log;  // "Save CBR": the Cabrillo export
    std::function<void()> stored_qtcs; // the stored series
};

// The Settings dialog: the six configuration values, the count of stored
// batches, Reset for a new contest, the Cabrillo export and the About box.
// Save, Cancel and a confirmed close end the program; the window itself is
// never closed while the program goes on.
class TSettings : public QDialog {
    Q_OBJECT
  public:
    TSettings(QWidget* owner, SettingsSubWindows windows);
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
    // The control that shows a field of the form.
    QWidget* field_of(SettingsField field) const;
    // A field whose stored value could not be read. A count, log or title
    // shows nothing and is marked, and Save refuses, until the operator sets
    // it; a date or time, see mark_unconfirmed.
    struct UnreadField {
        QWidget* field;
        QString what;       // "the number of QSOs", "contest start date"
        const char* stored; // the stored value's name, "QSOCount"; unused for dates
    };
    void mark_unread(QWidget* field, const QString& what, const char* stored);
    void field_set(QWidget* field);
    // A date or time field showing the value of a first start in place of a
    // stored value that could not be read: it is marked, with a note in the
    // contest group's caption, until the operator changes it or Save confirms it.
    void mark_unconfirmed(QWidget* field, const QString& what);
    void field_confirmed(QWidget* field);
    void show_unconfirmed_note();

    std::unique_ptr<Ui::TSettings> ui;
    SettingsSubWindows windows;
    std::vector<UnreadField> unread;
    std::vector<UnreadField> unconfirmed;
};

} // namespace nordvane
