#include "app/startup.h"

#include "app/command_line.h"
#include "cabrillo/save_log_dialog.h"
#include "common/transmission.h"
#include "common/version.h"
#include "gui/app_end.h"
#include "gui/desktop.h"
#include "gui/message_box.h"
#include "gui/sending_look.h"
#include "receive/receive_dialog.h"
#include "send/send_dialog.h"
#include "series/series_dialog.h"
#include "settings/about_dialog.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <memory>

namespace nordvane {

namespace {

// The operator's clicks and transmissions. While a transmission runs, the
// bridge processes the program's events between its key events so its
// windows stay painted and answer the window system; the operator's mouse
// buttons and keys on them are dropped there, not kept for later: the
// second click of an accidental double click must not put the text on the
// air again once the first send is over, and a press dropped here cannot
// leave its release to click the button afterwards. For the same operator,
// the second press of a double click on a button is no click at all, even
// when the send it follows was over sooner than the double click.
class OperatorInputFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (transmission_running() || qobject_cast<QAbstractButton*>(watched) != nullptr) {
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (transmission_running()) {
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The Super Check Partial list Receive and Stored QTCs check calls against.
std::string check_partial_list() {
    return find_check_partial_list(QCoreApplication::applicationDirPath().toStdString());
}

int unknown_argument(const std::string& argument) {
    message_box(QString::fromStdString(unknown_argument_text(argument)), QStringLiteral("Error"),
                kMbIconError);
    return 2;
}

} // namespace

SettingsSubWindows settings_sub_windows() {
    return {[] {
                Tsave_log_f export_dialog(nullptr);
                export_dialog.exec();
            },
            [] {
                TSeries series(nullptr, false, check_partial_list());
                series.exec();
            }};
}

int run_application(QApplication& app, const std::vector<std::string>& arguments) {
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QApplication::setWindowIcon(program_icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("nordvane"));
    app.setQuitOnLastWindowClosed(false);
    set_desktop(nullptr);
    OperatorInputFilter operator_input;
    app.installEventFilter(&operator_input);
    SendingInputFilter sending_input;
    app.installNativeEventFilter(&sending_input);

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
            dialog = std::make_unique<TSettings>(nullptr, settings_sub_windows());
            dialog->show();
        } else if (!settings_exist()) {
            message_box(QStringLiteral("Nordvane is not configured."), QStringLiteral("Error"),
                        kMbIconError);
            request_app_end();
        } else if (request.mode == StartMode::Send) {
            dialog = std::make_unique<TSend>(nullptr, QString::fromStdString(request.call));
            dialog->show();
        } else if (request.mode == StartMode::Receive) {
            dialog = std::make_unique<TReceive>(nullptr, QString::fromStdString(request.call),
                                                check_partial_list());
            dialog->show();
        } else if (request.mode == StartMode::Series) {
            dialog = std::make_unique<TSeries>(nullptr, true, check_partial_list());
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
