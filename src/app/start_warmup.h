#pragma once

#include <thread>

namespace nordvane {

// Start-up work that Qt would otherwise do on the main thread just before
// the first dialog can be shown, begun early on threads of its own so that
// it overlaps opening the display and building the form. On Linux that is
// loading the font configuration (Qt reads it when the first text is
// measured) and connecting to the session bus (the accessibility layer does
// it when the first widget asks whether anyone listens). Elsewhere nothing
// is done.
class StartWarmUp {
  public:
    // Starts loading the font configuration; needs no application object.
    StartWarmUp();
    // Wait for the threads; wait() before the QApplication goes.
    ~StartWarmUp();
    void wait();
    StartWarmUp(const StartWarmUp&) = delete;
    StartWarmUp& operator=(const StartWarmUp&) = delete;

    // Call once the QApplication exists: waits for the font configuration
    // and starts the session bus connection.
    void display_opened();

  private:
    std::thread fonts_;
    std::thread bus_;
};

} // namespace nordvane
