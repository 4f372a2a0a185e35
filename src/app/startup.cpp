#include "app/startup.h"

#include "app/app_end.h"
#include "app/command_line.h"
#include "app/message_box.h"
#include "common/version.h"
#include "mixw/bridge.h"
#include "receive/receive_dialog.h"
#include "send/send_dialog.h"
#include "series/series_dialog.h"
#include "settings/about_dialog.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <QApplication>
#include <memory>

namespace nordvane {

namespace {

int unknown_argument(const std::string& argument) {
    message_box(QStringLiteral("Unknown argument \"%1\".\n\nStart Nordvane with -send [CALL], "
                               "-receive [CALL] or -series (\"/\" may stand for \"-\"), or without "
                               "arguments for the settings.")
                    .arg(QString::fromStdString(argument)),
                QStringLiteral("Error"), kMbIconError);
    return 2;
}

} // namespace

int run_application(QApplication& app, const std::vector<std::string>& arguments,
                    MixWLogPreload* preload, StoredBatchesPreload* series_preload) {
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QApplication::setWindowIcon(program_icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("nordvane"));
    app.setQuitOnLastWindowClosed(false);
    set_event_pump([] { QCoreApplication::processEvents(); });

    std::unique_ptr<QWidget> dialog;
    std::unique_ptr<TAbout> about;
    int status = 0;
    const bool started = run_guarded([&] {
        // Every start repairs the data tree: a folder or used.log deleted
        // by hand is made again (empty), the rest is left as it is.
        create_data_folders();
        const StartRequest request = parse_command_line(arguments);
        if (arguments.empty()) {
            if (!settings_exist()) {
                write_default_settings();
            }
            dialog = std::make_unique<TSettings>(nullptr);
            dialog->show();
        } else if (!settings_exist()) {
            message_box(QStringLiteral("Nordvane is not configured."), QStringLiteral("Error"),
                        kMbIconError);
            request_app_end();
        } else if (request.mode == StartMode::Send) {
            dialog =
                std::make_unique<TSend>(nullptr, QString::fromStdString(request.call), preload);
            dialog->show();
        } else if (request.mode == StartMode::Receive) {
            dialog = std::make_unique<TReceive>(nullptr, QString::fromStdString(request.call));
            dialog->show();
        } else if (request.mode == StartMode::Series) {
            dialog = std::make_unique<TSeries>(nullptr, true, series_preload);
            dialog->show();
        } else {
            // Nothing would ever end a process without a window: say what is
            // accepted and stop.
            status = unknown_argument(request.argument);
            request_app_end();
        }
        about = std::make_unique<TAbout>(nullptr);
        set_main_about_box(about.get());
    });
    if (!started) {
        return 1;
    }
    if (!app_end_requested()) {
        QApplication::exec();
    }
    dialog.reset();
    about.reset();
    return status;
}

} // namespace nordvane
