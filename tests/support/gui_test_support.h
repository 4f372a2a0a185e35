#pragma once

#include "gui/desktop.h"
#include "support/recording_windows.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

namespace nordvane::test {

struct ShownBox {
    QString text;
    QString caption;
    int flags = 0; // -1 for a plain message
};

// Stands in for the desktop for its lifetime (the one it replaced comes back
// afterwards). It answers every message box from a script and records what
// was shown: a box with no scripted answer gets OK (or No for a question).
// The open-file and save-file questions go to the functions set (Cancel when
// none is), opened addresses are recorded, and the events between the key
// events of a transmission are left alone unless pump is set. The
// application's end request, and any exit it queued, is dropped on
// construction and destruction.
class ScriptedDesktop : public Desktop {
  public:
    ScriptedDesktop();
    ~ScriptedDesktop() override;

    void answer(int id) { answers_.push_back(id); } // kIdYes, kIdNo, kIdOk
    const std::vector<ShownBox>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

    std::function<QString(const QString& folder, const QString& filter)> open_file;
    std::function<QString(QFileDialog& dialog)> save_file;
    std::vector<QUrl> opened;
    std::function<void()> pump;

    int show_message_box(const QString& text, const QString& caption, int flags) override;
    QString ask_open_file(QWidget* owner, const QString& folder, const QString& filter) override;
    QString ask_save_file(QFileDialog& dialog) override;
    bool open_url(const QUrl& url) override;
    void process_events() override;

  private:
    Desktop* replaced_;
    std::deque<int> answers_;
    std::vector<ShownBox> shown_;
};

// Empty when the window has the fixed size its layout gives it, the size its
// texts need at the current font, and that size lies within a tenth of the
// designed one; otherwise what is wrong.
QString fixed_size_fault(QWidget& window, QSize designed);

// Runs the Qt Test class on the offscreen platform with no display named:
// the dialogs under test transmit, and the bridge looks for MixW's window on
// the display, so these tests must never press keys on a real desktop. The
// Windows build's tests run on Qt's windows platform instead, as the program
// does, on a private Wine desktop of their own with no MixW on it. Their
// sends find a recorded desktop with one MixW window instead (see
// one_mixw_window), unless a test installs another.
template <typename Test> int run_without_desktop(int argc, char** argv) {
#ifndef _WIN32
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    default_window_system() = one_mixw_window();
    set_window_system_factory(default_window_system());
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace nordvane::test
