// filter_bench: the Stored QTCs window over the data folder of the
// environment (startup_bench.py fills it), offscreen. Prints the
// milliseconds the window took to be made and shown, then the median and
// the largest time of one keystroke in the station filter, typed and erased
// letter by letter for each call given: "made 41.2 keystroke 0.61 1.20".
#include "series/series_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    nordvane::TSeries dialog(nullptr, false);
    dialog.show();
    QCoreApplication::processEvents();
    const double made = ms_since(start);
    auto* filter = dialog.findChild<QLineEdit*>(QStringLiteral("Filter"));
    std::vector<double> keystrokes;
    const auto key = [&](const QString& text) {
        const auto at = std::chrono::steady_clock::now();
        filter->setText(text);
        QCoreApplication::processEvents();
        dialog.repaint();
        keystrokes.push_back(ms_since(at));
    };
    for (int a = 1; a < argc; ++a) {
        const QString call = QString::fromLatin1(argv[a]);
        for (int n = 1; n <= call.size(); ++n) {
            key(call.left(n));
        }
        for (int n = static_cast<int>(call.size()) - 1; n >= 0; --n) {
            key(call.left(n));
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    const double median = keystrokes.empty() ? 0 : keystrokes[keystrokes.size() / 2];
    const double largest = keystrokes.empty() ? 0 : keystrokes.back();
    std::printf("made %.1f keystroke %.2f %.2f\n", made, median, largest);
    return 0;
}
