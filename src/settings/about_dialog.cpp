#include "settings/about_dialog.h"

#include "common/version.h"
#include "gui/desktop.h"
#include "gui/message_box.h"
#include "settings/documentation.h"
#include "ui_about_dialog.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMouseEvent>

// The icon lives in a resource of a static library; referencing its
// initialiser keeps the linker from dropping it.
static void init_program_resources() {
    Q_INIT_RESOURCE(nordvane);
}

namespace nordvane {
namespace {

TAbout* g_about = nullptr;
} // namespace

TAbout::TAbout(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TAbout>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The layout gives the box its fixed size, the one its texts need; it
    // opens at its designed place on the screen.
    move(540, 150);
    const QPixmap picture = program_pixmap();
    setWindowIcon(QIcon(picture));
    ui->Image1->setPixmap(picture);
    ui->Label2->setText(QStringLiteral("Version %1").arg(QString::fromUtf8(kVersion)));
    ui->Label4->installEventFilter(this);
    on_click_guarded(ui->Button1, this, [this] { Button1Click(); });
}

TAbout::~TAbout() = default;

void TAbout::Button1Click() {
    if (TAbout* about = main_about_box()) {
        about->close();
    }
}

void TAbout::Label4Click() {
    // The result is of no consequence.
    run_guarded([] { desktop().open_url(documentation_url()); });
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Label4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        ui->Label4->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Label4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void set_main_about_box(TAbout* about) {
    g_about = about;
}

TAbout* main_about_box() {
    return g_about;
}

QPixmap program_pixmap() {
    init_program_resources();
    // Qt reads PNG itself. Told the format, it loads no image format plugin
    // to guess it, as reading by file name (and the form) would.
    QImageReader reader(QStringLiteral(":/nordvane/nordvane.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon program_icon() {
    return QIcon(program_pixmap());
}

QUrl documentation_url() {
    const std::string file =
        documentation_file(QCoreApplication::applicationDirPath().toStdString());
    return file.empty() ? QUrl() : QUrl::fromLocalFile(QString::fromStdString(file));
}

} // namespace nordvane
