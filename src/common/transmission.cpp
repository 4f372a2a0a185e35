/*
 * Holds one process-wide running flag, a count of begun transmissions and two replaceable hooks; a
 * Transmission's lifetime drives the flag and the watcher.
 */
#include "common/transmission.h"

#include <utility>

namespace nordvane {
namespace {
std::function<void()> g_pump;
std::function<void(bool)> g_watcher;
bool g_transmitting = false;
unsigned long g_begun = 0;
} // namespace

bool transmission_running() {
    return g_transmitting;
}

unsigned long transmissions_begun() {
    return g_begun;
}

// Instances must not overlap: the flag is no depth count, so the first to end clears it for both.
Transmission::Transmission() {
    g_transmitting = true;
    ++g_begun;
    if (g_watcher) {
        g_watcher(true);
    }
}

Transmission::~Transmission() {
    g_transmitting = false;
    if (g_watcher) {
        g_watcher(false);
    }
}

void set_transmission_watcher(std::function<void(bool running)> watcher) {
    g_watcher = std::move(watcher);
}

void set_event_pump(std::function<void()> pump) {
    g_pump = std::move(pump);
}

void pump_events() {
    if (g_pump) {
        g_pump();
    }
}

} // namespace nordvane
