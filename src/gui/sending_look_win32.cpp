// The mouse buttons dropped during a transmission, on Windows: a click on an
// inactive window would activate it and take the keyboard from MixW.
#include "gui/sending_look_native.h"

#include <windows.h>

namespace nordvane {
namespace {

class Win32Clicks final : public NativeClicks {
  public:
    bool drop(const QByteArray& type, void* message, qintptr* result) override {
        if (type == "windows_generic_MSG" &&
            static_cast<const MSG*>(message)->message == WM_MOUSEACTIVATE) {
            *result = MA_NOACTIVATEANDEAT;
            return true;
        }
        return false;
    }
};

} // namespace

std::unique_ptr<NativeClicks> make_native_clicks() {
    return std::make_unique<Win32Clicks>();
}

} // namespace nordvane
