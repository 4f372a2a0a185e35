#pragma once

#include <thread>

namespace nordvane {

// Loads the font configuration on a thread of its own, so that it overlaps
// opening the display: Qt reads it only when the first text is measured,
// just before the first dialog can be shown. Where fonts do not come through
// fontconfig this does nothing.
class FontWarmUp {
  public:
    FontWarmUp();
    // Waits for the thread.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits until the configuration is loaded.
    void wait();

  private:
    std::thread thread_;
};

} // namespace nordvane
