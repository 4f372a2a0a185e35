#include "app/startup.h"

#include <QApplication>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    QApplication app(argc, argv);
    return nordvane::run_application(app, arguments);
}
