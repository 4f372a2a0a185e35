#include "gui/app_end.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace nordvane {
namespace {
bool g_ending = false;
}

void request_app_end() {
    g_ending = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Queued, so the running handler ends before the loop stops; a
        // request made before the loop runs is seen by start-up instead.
        // exit() rather than quit(): quit() first asks every window to
        // close, and the working dialogs refuse that, which cancels it.
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
}

bool app_end_requested() {
    return g_ending;
}

void reset_app_end_for_testing() {
    g_ending = false;
}

} // namespace nordvane
