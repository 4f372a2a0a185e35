#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <vector>

namespace nordvane::test {

struct ShownBox {
    QString text;
    QString caption;
    int flags = 0; // -1 for a plain message
};

// Answers every message box from a script and records what was shown. A box
// with no scripted answer gets OK (or No for a question). Installed for its
// lifetime; the application's end request, and any exit it queued, is
// dropped on construction and destruction.
class ScriptedBoxes {
  public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    void answer(int id) { answers_.push_back(id); } // kIdYes, kIdNo, kIdOk
    const std::vector<ShownBox>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

  private:
    std::deque<int> answers_;
    std::vector<ShownBox> shown_;
};

// Runs the Qt Test class on the offscreen platform with no display named:
// the dialogs under test transmit, and the bridge looks for MixW's window on
// the display, so these tests must never press keys on a real desktop.
template <typename Test> int run_without_desktop(int argc, char** argv) {
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace nordvane::test
