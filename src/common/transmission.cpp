#include "common/transmission.h"

#include <utility>

namespace nordvane {
namespace {
std::function<void()> g_pump;
bool g_transmitting = false;
} // namespace

bool transmission_running() {
    return g_transmitting;
}

Transmission::Transmission() {
    g_transmitting = true;
}

Transmission::~Transmission() {
    g_transmitting = false;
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
