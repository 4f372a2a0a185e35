#pragma once

// The window system's side of SendingInputFilter: one implementation per
// platform (sending_look_x11.cpp, sending_look_win32.cpp), chosen by CMake.

#include <QByteArray>
#include <QtGlobal>
#include <memory>

namespace nordvane {

class NativeClicks {
  public:
    virtual ~NativeClicks() = default;
    // Asked only while a transmission runs: true when the native event is a
    // mouse button (or touch) on one of the program's windows, which is then
    // dropped; where the system wants an answer for it, it goes in *result.
    virtual bool drop(const QByteArray& type, void* message, qintptr* result) = 0;
};

// Made once the application runs, when the filter is installed.
std::unique_ptr<NativeClicks> make_native_clicks();

} // namespace nordvane
