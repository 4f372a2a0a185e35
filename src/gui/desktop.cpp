/*
 * Puts modal boxes, file questions, URL opening and event processing behind one replaceable
 * object, with Qt as the default implementation. Callers reach it through desktop(), which falls
 * back to a static instance while no other is set. set_desktop() also installs the event pump and
 * the transmission watcher, so it has to run once even when the real desktop is wanted.
 */
#include "gui/desktop.h"

#include "common/transmission.h"
#include "gui/message_box.h"
#include "gui/sending_look.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace nordvane {
namespace {

Desktop* g_desktop = nullptr;

Desktop& real_desktop() {
    static Desktop real;
    return real;
}

} // namespace

int Desktop::show_message_box(const QString& text, const QString& caption, int flags) {
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    if (flags < 0) {
        box.exec();
        return kIdOk;
    }
    // The flags pack the icon into bits 4 to 7 and the buttons into bits 0 to 3: 292 (256 + 32 +
    // 4) gives icon 32, buttons 4 and No as the default.
    const int icon = flags & 0xF0;
    if (icon == kMbIconError) {
        box.setIcon(QMessageBox::Critical);
    } else if (icon == kMbIconQuestion) {
        box.setIcon(QMessageBox::Question);
    } else if (icon == kMbIconWarning) {
        box.setIcon(QMessageBox::Warning);
    } else if (icon == kMbIconInformation) {
        box.setIcon(QMessageBox::Information);
    }
    if ((flags & 0x0F) == kMbYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton((flags & kMbDefButton2) != 0 ? QMessageBox::No : QMessageBox::Yes);
        // Every result other than Yes counts as No, so closing the box without choosing never
        // confirms.
        return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
    }
    box.exec();
    return kIdOk;
}

QString Desktop::ask_open_file(QWidget* owner, const QString& folder, const QString& filter) {
    QFileDialog dialog(owner, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString Desktop::ask_save_file(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool Desktop::open_url(const QUrl& url) {
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

void Desktop::process_events() {
    QCoreApplication::processEvents();
}

Desktop& desktop() {
    return g_desktop != nullptr ? *g_desktop : real_desktop();
}

void set_desktop(Desktop* desktop) {
    g_desktop = desktop;
    // The parameter hides the function, hence the qualified name. The lookup happens at each pump,
    // so it finds the desktop installed at that moment.
    set_event_pump([] { nordvane::desktop().process_events(); });
    set_transmission_watcher(show_windows_while_sending);
}

} // namespace nordvane
