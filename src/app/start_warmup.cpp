#include "app/start_warmup.h"

#ifdef NORDVANE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef NORDVANE_SESSION_BUS
#include <QDBusConnection>
#endif

namespace nordvane {

StartWarmUp::StartWarmUp() {
#ifdef NORDVANE_FONTCONFIG
    // fontconfig keeps one configuration for the process and loads it safely
    // from any thread; Qt then finds it loaded.
    fonts_ = std::thread([] { FcInit(); });
#endif
}

StartWarmUp::~StartWarmUp() {
    wait();
}

void StartWarmUp::wait() {
    for (std::thread* thread : {&fonts_, &bus_}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
}

void StartWarmUp::display_opened() {
    if (fonts_.joinable()) {
        fonts_.join();
    }
#ifdef NORDVANE_SESSION_BUS
    // Qt keeps the session bus connection for the process, made once and
    // guarded; whoever asks for it next waits for this one instead of making
    // another.
    bus_ = std::thread([] { QDBusConnection::sessionBus(); });
#endif
}

} // namespace nordvane
