// The yardstick for the Send dialog's start: the least a Qt Widgets program
// does to put a dialog on screen. With --label the dialog holds one line of
// text, which is what loading the fonts costs.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    dialog.resize(400, 462);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        new QLabel(QStringLiteral("Nordvane"), &dialog);
    }
    dialog.show();
    return QApplication::exec();
}
