/*
 * Lets GUI tests run with nobody at the screen by installing a scripted desktop in place of the
 * current one. The constructor keeps a pointer to the old desktop and the destructor puts it back,
 * so nested instances must end in reverse order.
 */
#include "support/gui_test_support.h"

#include "gui/app_end.h"
#include "gui/message_box.h"

#include <QCoreApplication>
#include <QEvent>

namespace nordvane::test {

namespace {

// An end request queues the loop's exit on the application; a test must not
// leave one behind for the next test's modal dialogs to run into.
void drop_queued_end_requests() {
    // This removes every queued call addressed to the application object, not only an exit. Before
    // an application exists there is no queue to empty.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
    }
    reset_app_end_for_testing();
}

} // namespace

ScriptedDesktop::ScriptedDesktop() : replaced_(&desktop()) {
    drop_queued_end_requests();
    set_desktop(this);
}

ScriptedDesktop::~ScriptedDesktop() {
    set_desktop(replaced_);
    drop_queued_end_requests();
}

int ScriptedDesktop::show_message_box(const QString& text, const QString& caption, int flags) {
    shown_.push_back({text, caption, flags});
    if (!answers_.empty()) {
        const int id = answers_.front();
        answers_.pop_front();
        return id;
    }
    // Only the low four bits are compared, so other flag bits do not matter. A plain message has
    // flags -1, which is ruled out before masking.
    return (flags >= 0 && (flags & 0x0F) == kMbYesNo) ? int(kIdNo) : int(kIdOk);
}

QString ScriptedDesktop::ask_open_file(QWidget* /*owner*/, const QString& folder,
                                       const QString& filter) {
    return open_file ? open_file(folder, filter) : QString();
}

QString ScriptedDesktop::ask_save_file(QFileDialog& dialog) {
    return save_file ? save_file(dialog) : QString();
}

bool ScriptedDesktop::open_url(const QUrl& url) {
    opened.push_back(url);
    return true;
}

void ScriptedDesktop::process_events() {
    if (pump) {
        pump();
    }
}

QStringList ScriptedDesktop::texts() const {
    QStringList out;
    for (const ShownBox& box : shown_) {
        out << box.text;
    }
    return out;
}

} // namespace nordvane::test
