#pragma once

#include <QString>

class QFileDialog;
class QUrl;
class QWidget;

namespace nordvane {

// What the dialogs ask of the desktop outside their own windows: message
// boxes, the open-file and save-file questions, opening a file or address
// in the program the desktop chooses, and the processing of the program's
// events while a transmission holds the keyboard. The program works with the
// real desktop; tests install one that answers from a script and records.
class Desktop {
  public:
    Desktop() = default;
    virtual ~Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // A modal message box; returns the button pressed (see message_box.h).
    // A plain message comes with the caption "Nordvane" and flags -1.
    virtual int show_message_box(const QString& text, const QString& caption, int flags);

    // Asks for an existing file, starting in folder, showing the files that
    // match filter ("MixW log (*.log)"); empty for Cancel.
    virtual QString ask_open_file(QWidget* owner, const QString& folder, const QString& filter);

    // Asks the prepared save-file dialog; the chosen path, empty for Cancel.
    virtual QString ask_save_file(QFileDialog& dialog);

    // Opens a file or an address; false when there is none or nothing could
    // open it.
    virtual bool open_url(const QUrl& url);

    // Processes the program's pending events (between the key events of a
    // transmission).
    virtual void process_events();
};

// The desktop the program works with.
Desktop& desktop();

// Makes desktop the one the program works with, the event processing of
// transmissions included (and the windows shown disabled while one runs),
// until another is set; nullptr sets the real one.
// The caller keeps desktop alive for that long.
void set_desktop(Desktop* desktop);

} // namespace nordvane
