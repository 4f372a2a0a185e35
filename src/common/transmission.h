#pragma once

#include <functional>

namespace nordvane {

// A transmission to MixW holds the keyboard for a moment and is one act: the
// program's own events are processed between its key events, so its windows
// stay alive, but nothing the operator does meanwhile may start another.
// The bridge runs transmissions; the dialogs ask whether one is running.

// True while a transmission runs.
bool transmission_running();

// How many transmissions have begun since the program started.
unsigned long transmissions_begun();

// Marks a transmission as running for as long as it lives.
class Transmission {
  public:
    Transmission();
    ~Transmission();
    Transmission(const Transmission&) = delete;
    Transmission& operator=(const Transmission&) = delete;
};

// What runs as a transmission begins (true) and once it is over (false),
// after transmission_running() has turned false: the GUI shows its windows
// disabled meanwhile. It must not throw. nullptr installs nothing.
void set_transmission_watcher(std::function<void(bool running)> watcher);

// What runs between the key events of a transmission, and once more after
// the keyboard is given back (the GUI installs its event processing here;
// nullptr installs nothing).
void set_event_pump(std::function<void()> pump);
void pump_events();

} // namespace nordvane
