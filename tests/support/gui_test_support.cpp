/*
 * Lets GUI tests run without a person at the screen and checks the size of fixed windows. A
 * ScriptedDesktop installs itself as the current desktop, so code that asks for one reaches the
 * overrides here, which answer from the queue or the test's functions and record boxes and
 * addresses. Leftover end requests are dropped at both ends of its life.
 */
#include "support/gui_test_support.h"

#include "gui/app_end.h"
#include "gui/message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <cstdlib>

namespace nordvane::test {

namespace {

// An end request queues the loop's exit on the application; a test must not
// leave one behind for the next test's modal dialogs to run into.
void drop_queued_end_requests() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Takes every queued call posted to the application object, not just an exit. The null
        // check matters: Qt reads a null receiver as all objects.
        QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
    }
    reset_app_end_for_testing();
}

} // namespace

QString fixed_size_fault(QWidget& window, QSize designed) {
    window.ensurePolished();
    QLayout* layout = window.layout();
    if (layout == nullptr) {
        return QStringLiteral("%1 has no layout").arg(window.objectName());
    }
    // Pending layout work is done first, so the sizes read below are current.
    layout->activate();
    const QSize size = window.size();
    // Whole-number test for a tenth either way: for a designed 200, a difference of 20 passes (200
    // <= 200) and 21 fails (210).
    const auto near = [](int have, int want) { return std::abs(have - want) * 10 <= want; };
    if (layout->sizeConstraint() != QLayout::SetFixedSize ||
        window.minimumSize() != window.maximumSize() || size != window.sizeHint()) {
        return QStringLiteral("%1 is %2x%3, not fixed at its layout's %4x%5")
            .arg(window.objectName())
            .arg(size.width())
            .arg(size.height())
            .arg(window.sizeHint().width())
            .arg(window.sizeHint().height());
    }
    if (!near(size.width(), designed.width()) || !near(size.height(), designed.height())) {
        return QStringLiteral("%1 is %2x%3, far from its designed %4x%5")
            .arg(window.objectName())
            .arg(size.width())
            .arg(size.height())
            .arg(designed.width())
            .arg(designed.height());
    }
    return {};
}

// The old desktop is noted before this one takes its place, so nested instances must end in
// reverse order.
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
    // The sign check comes first because -1 has all its bits set and would mask to 15 rather than
    // to a real button choice.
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
