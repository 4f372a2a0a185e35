/*
 * Drives the Settings dialog, its About box and the export dialog with simulated clicks and keys,
 * and compares the stored settings, the files on disk and the message boxes shown. Qt Test calls
 * init before a test row and cleanup after it, so a row starts from its own temporary environment
 * with known settings. Tests of the Settings dialog build a ScriptedDesktop first, since the
 * dialog's constructor may already show an error box, and queue an answer before the click that
 * asks. An end of the program is seen as app_end_requested, so the checks can go on after it.
 */
#include "app/startup.h"
#include "cabrillo/save_log_dialog.h"
#include "common/text_file.h"
#include "common/timestamp.h"
#include "common/version.h"
#include "gui/app_end.h"
#include "gui/message_box.h"
#include "settings/about_dialog.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/gui_test_support.h"
#include "support/raw_settings.h"
#include "support/temp_env.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <map>
#include <optional>

using namespace nordvane;
namespace fs = std::filesystem;

namespace {

// Finds a control at any depth by its object name and type. A wrong name and a wrong type both
// give null, and qFatal then ends the run, so callers use the result unchecked.
template <typename T> T* field(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no control %s", name);
    }
    return child;
}

// The button's handler runs before this returns, message boxes included. Whatever a box should
// answer must therefore be queued beforehand.
void click(QWidget& dialog, const char* button) {
    QTest::mouseClick(field<QPushButton>(dialog, button), Qt::LeftButton);
}

QString text(const fs::path& path) {
    return QString::fromStdString(from_path(path));
}

// Asked on closing the window and on Escape, but not by Cancel, which leaves at once.
const char* const kCloseQuestion = "Exit without saving settings (if changed)?";
// Reset's question names the folder under the data folder that takes the
// batches and used.log.
QString reset_question(const fs::path& data) {
    // The path is shown with the platform's separators, so the expected text has to be converted
    // as well.
    return QStringLiteral("Use this option ONLY when starting a new contest. All QTCs and the "
                          "list of used QSOs (used.log) will be moved into a new folder named "
                          "for the date and time (UTC) in \"%1\". Do you want to continue?")
        .arg(QDir::toNativeSeparators(text(data / "reset")));
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the one without it. One object serves the whole run, so what a test needs afresh has to be made
// in init.
class SettingsDialogTest : public QObject {
    Q_OBJECT

  private:
    // Held by pointer so that init can build a new environment and cleanup can remove it, while
    // this object lives on.
    std::unique_ptr<test::TempEnv> env;
    // An existing, empty file outside the data folder: it passes Save's check of the log.
    fs::path log;

    // The stored settings as one text; taken before and after an action, it shows whether anything
    // was written.
    std::string settings_bytes() const { return test::settings_snapshot(); }
    // The default content is enough where a test needs the file just to be counted or moved.
    void place(const char* relative, const std::string& content = "QTC\r\n") {
        test::spit(env->data() / relative, content);
    }

  private slots:
    void init() {
        // First, because the data folders and the settings below go into this environment.
        env = std::make_unique<test::TempEnv>();
        create_data_folders();
        log = env->root() / "contest.log";
        test::spit(log, "");
        // Values that differ from the first-start ones, such as 7 and not 10 for QSOCount, so a
        // dialog showing defaults by mistake is caught.
        env->configure(from_path(log), "2025-06-14 18:00", "2025-06-16 06:05", 7, "MixW 4");
    }
    void cleanup() {
        // An end request leaves a queued exit for the event loop; dropped here
        // so it cannot end a later test's modal dialog.
        QCoreApplication::removePostedEvents(QCoreApplication::instance());
        // The About test points this program-wide reference at a local box. Clearing it here
        // covers a test that stopped at a failed check.
        set_main_about_box(nullptr);
        env.reset();
    }

    void formCreateShowsTheFiveValuesAndTheCounts() {
        // Three received batches and one under "used" must show as 4: batches already exported
        // still count as stored.
        place("received/001_A.txt");
        place("received/002_B.txt");
        place("received/003_C.txt");
        place("received/used/004_D.txt");
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        // With readable settings the constructor shows no box.
        QVERIFY(boxes.shown().empty());
        QCOMPARE(field<QSpinBox>(dialog, "QSOCount")->value(), 7);
        QCOMPARE(field<QDateEdit>(dialog, "ContestStartDate")->date(), QDate(2025, 6, 14));
        QCOMPARE(field<QTimeEdit>(dialog, "ContestStartTime")->time(), QTime(18, 0));
        QCOMPARE(field<QDateEdit>(dialog, "ContestEndDate")->date(), QDate(2025, 6, 16));
        QCOMPARE(field<QTimeEdit>(dialog, "ContestEndTime")->time(), QTime(6, 5));
        QCOMPARE(field<QLineEdit>(dialog, "MixWlog")->text(), text(log));
        QCOMPARE(field<QLineEdit>(dialog, "MixWWindowTitle")->text(), QStringLiteral("MixW 4"));
        QCOMPARE(field<QLabel>(dialog, "QTCs")->text(),
                 QStringLiteral("Currently stored QTCs: 4 received, 0 sent"));
        QCOMPARE(field<QDateEdit>(dialog, "ContestStartDate")->text(),
                 QStringLiteral("2025-06-14"));
    }

    void formHasItsCaptionSizeRangesAndTabOrder() {
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Nordvane %1 Settings").arg(kVersion));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Nordvane 0.1 Settings"));
        // The fixed size its layout gives it, about the designed 433 by 449.
        const QString size = test::fixed_size_fault(dialog, QSize(433, 449));
        QVERIFY2(size.isEmpty(), qPrintable(size));
        QVERIFY(!dialog.windowIcon().isNull());
        auto* count = field<QSpinBox>(dialog, "QSOCount");
        // 0 is a valid batch size, and saveWritesExactlyTheSixValuesAndEndsTheProgram stores it.
        QCOMPARE(count->minimum(), 0);
        QCOMPARE(count->maximum(), 100);
        QCOMPARE(count->singleStep(), 1);
        for (const char* name : {"ContestStartDate", "ContestEndDate"}) {
            QVERIFY(field<QDateEdit>(dialog, name)->calendarPopup());
            QCOMPARE(field<QDateEdit>(dialog, name)->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        }
        // Top to bottom, left to right, as the fields stand.
        const QStringList order = {"ContestStartDate", "ContestStartTime", "ContestEndDate",
                                   "ContestEndTime",   "Contest",          "MixWlog",
                                   "BrowseMixWlog",    "MixWWindowTitle",  "QSOCount",
                                   "btnSaveCBR",       "btnSeries",        "btnReset",
                                   "btnAbout",         "btnSave",          "btnCancel"};
        QStringList chain;
        QWidget* w = field<QWidget>(dialog, "ContestStartDate");
        // The focus chain is a ring, so the walk ends when it is back at the first field. It also
        // passes labels and the inner parts of spin boxes; the test keeps just the names in the
        // list, once each.
        do {
            if (order.contains(w->objectName()) && !chain.contains(w->objectName())) {
                chain << w->objectName();
            }
            w = w->nextInFocusChain();
        } while (w != field<QWidget>(dialog, "ContestStartDate"));
        QCOMPARE(chain, order);
    }

    // A refused Save shows the first check's message and puts the focus in
    // the field the check names, whatever the message says.
    void saveChecksInOrder_data() {
        QTest::addColumn<QString>("end"); // start is 2025-06-14 18:00
        QTest::addColumn<QString>("log"); // "file", "folder", "" or "missing"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error"); // empty: saves
        QTest::addColumn<QString>("focus"); // the field that then has the focus
        // Some rows have more than one fault to pin the order of the checks. With log and title
        // empty too, an early end date is what gets named; with a folder as log and an empty
        // title, it is the log. An end equal to the start and a title of one blank are both
        // accepted.
        struct Row {
            const char* name;
            const char* end;
            const char* log;
            const char* title;
            const char* error;
            const char* focus;
        } const rows[] = {
            {"start equals end", "2025-06-14 18:00", "file", "MixW", "", ""},
            {"end a minute early, all else wrong", "2025-06-14 17:59", "", "",
             "Invalid contest start/end date.", "ContestEndDate"},
            {"log is a folder", "2025-06-14 18:00", "folder", "", "Invalid MixW log file.",
             "MixWlog"},
            {"log is missing", "2025-06-14 18:00", "missing", "MixW", "Invalid MixW log file.",
             "MixWlog"},
            {"log is empty", "2025-06-14 18:00", "", "MixW", "Invalid MixW log file.", "MixWlog"},
            {"title is empty", "2025-06-14 18:00", "file", "", "Invalid MixW window title.",
             "MixWWindowTitle"},
            {"title of one blank", "2025-06-14 18:00", "file", " ", "", ""},
        };
        for (const Row& r : rows) {
            QTest::newRow(r.name) << r.end << r.log << r.title << r.error << r.focus;
        }
    }
    void saveChecksInOrder() {
        QFETCH(QString, end);
        QFETCH(QString, log);
        QFETCH(QString, title);
        QFETCH(QString, error);
        QFETCH(QString, focus);
        fs::create_directories(env->root() / "folder");
        // The data rows are made before the environment exists, so they carry a keyword that is
        // turned into a path here.
        const QString path = log == "file"      ? text(this->log)
                             : log == "folder"  ? text(env->root() / "folder")
                             : log == "missing" ? text(env->root() / "missing.log")
                                                : QString();
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        dialog.show();
        dialog.activateWindow();
        // QApplication::focusWidget is null while no window of the program is active, so the focus
        // check below needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field<QDateEdit>(dialog, "ContestStartDate")->setDate(QDate(2025, 6, 14));
        field<QTimeEdit>(dialog, "ContestStartTime")->setTime(QTime(18, 0));
        const QDateTime end_at = QDateTime::fromString(end, "yyyy-MM-dd HH:mm");
        field<QDateEdit>(dialog, "ContestEndDate")->setDate(end_at.date());
        field<QTimeEdit>(dialog, "ContestEndTime")->setTime(end_at.time());
        field<QLineEdit>(dialog, "MixWlog")->setText(path);
        field<QLineEdit>(dialog, "MixWWindowTitle")->setText(title);
        // The operator was last in the batch size, a field no check names.
        field<QWidget>(dialog, "QSOCount")->setFocus();
        // Taken after the edits, as editing a field must not write anything either.
        const std::string before = settings_bytes();

        click(dialog, "btnSave");

        if (error.isEmpty()) {
            QVERIFY(boxes.shown().empty());
            QVERIFY(app_end_requested());
            QCOMPARE(read_reg_string(kContestEnd), end.toStdString());
            QCOMPARE(read_reg_string(kMixWWindowTitle), title.toStdString());
        } else {
            // Exactly one box: the checks after the first failing one do not speak up.
            QCOMPARE(boxes.texts(), QStringList{error});
            QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Error"));
            QCOMPARE(boxes.shown()[0].flags, 16);
            QVERIFY(!app_end_requested());
            // The checks come before the first write, so a refused Save leaves no part of the new
            // values behind.
            QCOMPARE(settings_bytes(), before);
            // The operator types on in the field the check names.
            QCOMPARE(QApplication::focusWidget(), field<QWidget>(dialog, qPrintable(focus)));
        }
    }

    // The stored window uses ":" even where the locale writes times with ".".
    void saveWritesExactlyTheSixValuesAndEndsTheProgram() {
        // The default locale belongs to the whole process and is kept here to be put back.
        const QLocale previous;
        // Set before the dialog is built, so that its fields are made under this locale.
        QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
        test::ScriptedDesktop boxes;
        {
            TSettings dialog(nullptr, settings_sub_windows());
            field<QSpinBox>(dialog, "QSOCount")->setValue(0);
            field<QDateEdit>(dialog, "ContestStartDate")->setDate(QDate(2025, 3, 7));
            // The 30 seconds must not reach the settings: the stored start is "2025-03-07 09:05".
            field<QTimeEdit>(dialog, "ContestStartTime")->setTime(QTime(9, 5, 30));
            field<QDateEdit>(dialog, "ContestEndDate")->setDate(QDate(2025, 3, 8));
            field<QTimeEdit>(dialog, "ContestEndTime")->setTime(QTime(21, 0));
            field<QLineEdit>(dialog, "MixWlog")->setText(text(log) + " ");
            // A file whose name really ends in a blank, so that the log check passes and the test
            // can show that Save does not trim the path.
            test::spit(env->root() / "contest.log ", "");
            field<QLineEdit>(dialog, "MixWWindowTitle")->setText(QStringLiteral("MixW - Q1ABC"));
            // The fourth entry, stored as DARC-WAEDC-RTTY and not under the name shown.
            field<QComboBox>(dialog, "Contest")->setCurrentIndex(3);
            click(dialog, "btnSave");
        }
        // Put back ahead of the checks, because a failing check returns from the test at once.
        QLocale::setDefault(previous);
        QVERIFY(boxes.shown().empty());
        QVERIFY(app_end_requested());
        // Date and time of a contest limit are stored together in one value, so eight fields make
        // six values.
        QCOMPARE(test::setting_names().size(), std::size_t(6));
        QCOMPARE(read_reg_string(kContest), std::string("DARC-WAEDC-RTTY"));
        QCOMPARE(read_reg_int(kQSOCount), 0);
        QCOMPARE(read_reg_string(kContestStart), std::string("2025-03-07 09:05"));
        QCOMPARE(read_reg_string(kContestEnd), std::string("2025-03-08 21:00"));
        QCOMPARE(read_reg_string(kMixWlog), from_path(log) + " ");
        QCOMPARE(read_reg_string(kMixWWindowTitle), std::string("MixW - Q1ABC"));
    }

    void closeAsksAndNoKeepsTheEdits() {
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        dialog.show();
        field<QLineEdit>(dialog, "MixWWindowTitle")->setText(QStringLiteral("edited"));
        // Taken with the edit already typed, so it holds the stored title and not the edited one.
        const std::string before = settings_bytes();

        // close() gives false when the dialog refuses to close. No answer was queued, so the
        // question gets No.
        QVERIFY(!dialog.close()); // answered No
        // Escape must take the same way as closing the window, hence the same question a second
        // time.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(boxes.texts(), (QStringList{kCloseQuestion, kCloseQuestion}));
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Confirm"));
        // The second button, No, is the default, so a hasty Enter does not throw the edits away.
        QCOMPARE(boxes.shown()[0].flags, 36 + kMbDefButton2);
        QCOMPARE(boxes.shown()[1].flags, 36 + kMbDefButton2);
        QVERIFY(dialog.isVisible());
        QCOMPARE(field<QLineEdit>(dialog, "MixWWindowTitle")->text(), QStringLiteral("edited"));
        QVERIFY(!app_end_requested());

        boxes.answer(kIdYes);
        dialog.close();
        QVERIFY(app_end_requested());
        // Yes means leaving without saving, so the edited title must not appear in the settings.
        QCOMPARE(settings_bytes(), before);
    }

    void cancelEndsAtOnceWithoutWriting() {
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        field<QLineEdit>(dialog, "MixWWindowTitle")->setText(QStringLiteral("edited"));
        const std::string before = settings_bytes();
        // Cancel is the one way out that asks nothing, even with a changed field.
        click(dialog, "btnCancel");
        QVERIFY(boxes.shown().empty());
        QVERIFY(app_end_requested());
        QCOMPARE(settings_bytes(), before);
    }

    void resetAnsweredNoTouchesNothing() {
        place("sent/001_A.txt");
        place("received/used/001_B.txt");
        place("used.log", "raw line\r\n");
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        // Queued before the click, which does not return until the question is answered.
        boxes.answer(kIdNo);
        click(dialog, "btnReset");
        QCOMPARE(boxes.texts(), QStringList{reset_question(env->data())});
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Confirm"));
        // Erasing a contest's batches is not what Enter does.
        QCOMPARE(boxes.shown()[0].flags, 36 + kMbDefButton2);
        QVERIFY(fs::exists(env->data() / "sent" / "001_A.txt"));
        // Not even an empty folder may be left behind when the answer is No.
        QVERIFY(!fs::exists(env->data() / "reset"));
        QVERIFY(fs::exists(env->data() / "received" / "used" / "001_B.txt"));
        QCOMPARE(test::slurp(env->data() / "used.log"), std::string("raw line\r\n"));
        QVERIFY(!app_end_requested());
    }

    void resetRemovesTheBatchesEmptiesUsedLogAndRecounts() {
        for (const char* file :
             {"sent/001_A.txt", "sent/002_B.txt", "sent/003_C.txt", "sent/004_D.txt",
              "sent/005_E.txt", "sent/used/006_F.txt", "sent/used/007_G.txt", "received/001_H.txt",
              "received/002_I.txt", "received/003_J.txt"}) {
            place(file);
        }
        // Lies in the data folder but belongs to no contest; a reset must leave it where it is.
        place("message.txt", "CQ\r\n");
        place("used.log", "raw line\r\n");
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        // Five batches in sent and two in sent/used make 7, three in received make 3.
        QCOMPARE(field<QLabel>(dialog, "QTCs")->text(),
                 QStringLiteral("Currently stored QTCs: 3 received, 7 sent"));
        const std::string before = settings_bytes();
        // For the question; the Info box that follows is the second one shown.
        boxes.answer(kIdYes);
        click(dialog, "btnReset");
        QCOMPARE(boxes.shown().size(), std::size_t(2));
        QCOMPARE(boxes.shown()[0].text, reset_question(env->data()));
        // The answer names the folder that keeps the old contest.
        const fs::path resets = env->data() / "reset";
        // The new folder is named for the time of the reset, so the test takes the name from the
        // disk and first makes sure there is just one.
        QCOMPARE(std::distance(fs::directory_iterator(resets), fs::directory_iterator()), 1);
        const fs::path kept = fs::directory_iterator(resets)->path();
        QCOMPARE(boxes.shown()[1].text,
                 QStringLiteral("The QTCs and the list of used QSOs (used.log) were moved into "
                                "the folder \"%1\", from where they can be moved back by hand.")
                     .arg(QDir::toNativeSeparators(QString::fromStdString(from_path(kept)))));
        // The batches keep their subfolders under the new folder, which is what lets them be moved
        // back by hand.
        QVERIFY(fs::exists(kept / "sent" / "used" / "007_G.txt"));
        QCOMPARE(test::slurp(kept / "used.log"), std::string("raw line\r\n"));
        QCOMPARE(boxes.shown()[1].caption, QStringLiteral("Info"));
        QCOMPARE(boxes.shown()[1].flags, 64);
        // The label was filled when the dialog opened and has to be counted anew after the reset.
        QCOMPARE(field<QLabel>(dialog, "QTCs")->text(),
                 QStringLiteral("Currently stored QTCs: 0 received, 0 sent"));
        // used.log must exist again and be empty: file_size would throw if the file were gone.
        QCOMPARE(fs::file_size(env->data() / "used.log"), std::uintmax_t(0));
        QCOMPARE(test::slurp(env->data() / "message.txt"), std::string("CQ\r\n"));
        QCOMPARE(settings_bytes(), before);
        QVERIFY(!app_end_requested());
    }

    // The operator learns which value is broken; the dialog opens with the
    // rest and a Save repairs the configuration.
    void unreadableStoredValueIsNamedAndSaveRepairsIt() {
        // The text "10" looks like a number but has the wrong type, so reading it as an integer
        // fails.
        write_reg_string(kQSOCount, "10");
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes.shown()[0].flags, 16);
        QVERIFY(boxes.shown()[0].text.contains("\"QSOCount\""));
        // One broken value must not keep the others from being shown.
        QCOMPARE(field<QDateEdit>(dialog, "ContestStartDate")->date(), QDate(2025, 6, 14));
        QCOMPARE(field<QLineEdit>(dialog, "MixWlog")->text(), text(log));
        QCOMPARE(field<QLineEdit>(dialog, "MixWWindowTitle")->text(), QStringLiteral("MixW 4"));
        QCOMPARE(field<QLabel>(dialog, "QTCs")->text(),
                 QStringLiteral("Currently stored QTCs: 0 received, 0 sent"));
        field<QSpinBox>(dialog, "QSOCount")->setValue(12);
        click(dialog, "btnSave");
        // Still the box from the start: setting the field was enough for Save to go through
        // without another message.
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        QVERIFY(app_end_requested());
        // Reading it as an integer works again, so Save has replaced the type as well as the
        // value.
        QCOMPARE(read_reg_int(kQSOCount), 12);
    }

    // Each stored count, log or title unreadable in turn: its field opens blank and
    // marked, Save refuses and names the first field still unset, and once
    // the operator has set them all Save writes them with the values that
    // were read unchanged.
    void unreadableValueLeavesItsFieldsUnsetUntilTheOperatorSetsThem_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");    // "int:N" or the text
        QTest::addColumn<QStringList>("unset"); // its fields, in the order Save names them
        QTest::addColumn<QString>("written");   // what Save then writes

        // A row stores its value with the wrong type: a text where a number belongs, or a number
        // where a text belongs.
        QTest::newRow("QSOCount") << "QSOCount"
                                  << "10" << QStringList{"QSOCount"} << "int:9";
        QTest::newRow("MixWlog") << "MixWlog"
                                 << "int:1" << QStringList{"MixWlog"} << "log";
        QTest::newRow("MixWWindowTitle") << "MixWWindowTitle"
                                         << "int:1" << QStringList{"MixWWindowTitle"} << "MixW 5";
    }

    void unreadableValueLeavesItsFieldsUnsetUntilTheOperatorSetsThem() {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, unset);
        QFETCH(QString, written);
        const std::string name = value.toStdString();
        // The prefix "int:" picks the type to store; "int:1" writes the number 1, other rows are
        // written as text.
        if (stored.startsWith("int:")) {
            write_reg_int(name.c_str(), stored.mid(4).toInt());
        } else {
            write_reg_string(name.c_str(), stored.toStdString());
        }
        const QStringList all = {"QSOCount",       "ContestStartDate", "ContestStartTime",
                                 "ContestEndDate", "ContestEndTime",   "MixWlog",
                                 "MixWWindowTitle"};
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        dialog.show();
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Error"));
        QVERIFY2(boxes.shown()[0].text.contains('"' + value + '"'),
                 qPrintable(boxes.shown()[0].text));
        // Checked over the whole list, so a mark or a blank on a field that was read well is
        // caught too.
        for (const QString& name : all) {
            QWidget* control = field<QWidget>(dialog, qPrintable(name));
            // Read through the property "text", which line edits, spin boxes and date and time
            // fields have in common.
            const QString shown = control->property("text").toString();
            QCOMPARE(control->property("unread").toBool(), unset.contains(name));
            QCOMPARE(shown.trimmed().isEmpty(), unset.contains(name));
        }
        const std::string before = settings_bytes();

        // The fields the operator sets, one after the other.
        const auto set = [&](const QString& name) {
            QWidget* control = field<QWidget>(dialog, qPrintable(name));
            if (auto* count = qobject_cast<QSpinBox*>(control)) {
                count->setValue(9);
            } else if (auto* date = qobject_cast<QDateEdit*>(control)) {
                date->setDate(name.startsWith("ContestEnd") ? QDate(2025, 6, 17)
                                                            : QDate(2025, 6, 13));
            } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
                time->setTime(QTime(17, 0));
            } else if (name == "MixWlog") {
                field<QLineEdit>(dialog, "MixWlog")->setText(text(log));
            } else {
                field<QLineEdit>(dialog, qPrintable(name))->setText(QStringLiteral("MixW 5"));
            }
            // Setting the value must take the mark off by itself, without a Save in between.
            QVERIFY(!control->property("unread").toBool());
            QVERIFY(!control->property("text").toString().trimmed().isEmpty());
        };
        const QMap<QString, QString> what = {{"QSOCount", "the number of QSOs"},
                                             {"ContestStartDate", "the contest start date"},
                                             {"ContestStartTime", "the contest start time"},
                                             {"ContestEndDate", "the contest end date"},
                                             {"ContestEndTime", "the contest end time"},
                                             {"MixWlog", "the log location"},
                                             {"MixWWindowTitle", "the window title"}};
        // In each round Save names the first field still unset; it is set after that, so the next
        // round must name the next one.
        for (const QString& name : unset) {
            // Drops the boxes seen so far, so that texts() holds those of this round alone.
            boxes.clear();
            click(dialog, "btnSave");
            QCOMPARE(boxes.texts(),
                     QStringList{QStringLiteral("Set %1 before saving: the stored value \"%2\" "
                                                "could not be read.")
                                     .arg(what[name], value)});
            QCOMPARE(boxes.shown()[0].flags, 16);
            // While a field is unset Save neither ends the program nor writes the values that are
            // fine.
            QVERIFY(!app_end_requested());
            QCOMPARE(settings_bytes(), before);
            // The operator goes on in the field Save names.
            QCOMPARE(dialog.focusWidget(), field<QWidget>(dialog, qPrintable(name)));
            set(name);
        }
        boxes.clear();
        click(dialog, "btnSave");
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(app_end_requested());

        // The value set now; the others as they were read.
        const std::string log_path = from_path(log);
        // What init stored. The loop replaces the entry of this row's value with the new one: for
        // QSOCount it expects "int:9", with the title still "MixW 4".
        const std::map<std::string, std::string> expected = {{kQSOCount, "int:7"},
                                                             {kContestStart, "2025-06-14 18:00"},
                                                             {kContestEnd, "2025-06-16 06:05"},
                                                             {kMixWlog, log_path},
                                                             {kMixWWindowTitle, "MixW 4"}};
        for (const auto& [key, old] : expected) {
            // "log" stands for the path of the log, which is not known when the rows are made.
            const std::string want =
                key == name ? (written == "log" ? log_path : written.toStdString()) : old;
            // The prefix also says how to read the value back; reading it with the wrong type
            // would fail.
            const std::string have = want.starts_with("int:")
                                         ? "int:" + std::to_string(read_reg_int(key.c_str()))
                                         : read_reg_string(key.c_str());
            QCOMPARE(have, want);
        }
    }

    // An unreadable contest date or time shows the value a first start
    // writes, editable and marked with a note, until the operator changes it
    // or confirms it at Save; the start-up box names the value once, in
    // plain words.
    void unreadableDateOrTimeShowsTheFirstStartValueUntilConfirmed_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");     // "int:N" or the text
        QTest::addColumn<QStringList>("marked"); // the fields shown from the first start
        QTest::addColumn<QString>("shown");      // what they show, date and time
        QTest::addColumn<QString>("change");     // the field the operator changes, or ""
        QTest::addColumn<QString>("written");    // what Save then writes
        // Nothing of the text can be used, so both fields fall back. The operator changes the date
        // alone; the time stays marked and is confirmed at Save.
        QTest::newRow("start, no date at all")
            << "ContestStart"
            << "not a date" << QStringList{"ContestStartDate", "ContestStartTime"}
            << "2025-01-01 00:00"
            << "ContestStartDate"
            << "2025-06-13 00:00";
        // The date part is good and stays; only 25:99 is replaced, by the 00:00 of a first start.
        // Nothing is changed by hand, so Save has to be told Yes.
        QTest::newRow("start time only")
            << "ContestStart"
            << "2025-06-14 25:99" << QStringList{"ContestStartTime"} << "2025-06-14 00:00"
            << ""
            << "2025-06-14 00:00";
        // A number has no date part to save, so both fields show the end of the year.
        QTest::newRow("end, not a text")
            << "ContestEnd"
            << "int:3" << QStringList{"ContestEndDate", "ContestEndTime"} << "2025-12-31 23:59"
            << "ContestEndTime"
            << "2025-12-31 17:00";
    }
    void unreadableDateOrTimeShowsTheFirstStartValueUntilConfirmed() {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, marked);
        QFETCH(QString, shown);
        QFETCH(QString, change);
        QFETCH(QString, written);
        // The first-start dates depend on the current year; fixed at 2025, the expected texts hold
        // in any year.
        set_current_year_for_testing(2025);
        const std::string name = value.toStdString();
        if (stored.startsWith("int:")) {
            write_reg_int(name.c_str(), stored.mid(4).toInt());
        } else {
            write_reg_string(name.c_str(), stored.toStdString());
        }
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        // Put back right after the constructor has used it, before a failing check can leave the
        // test.
        set_current_year_for_testing(std::nullopt);
        dialog.show();
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        const QString box = boxes.shown()[0].text;
        // Date and time come from one stored value, so even with both fields marked the box names
        // it once.
        QCOMPARE(box.count(value), 1);
        QVERIFY2(!box.contains("invalid") && !box.contains("is not a valid"), qPrintable(box));
        const QString prefix = value == "ContestStart" ? "ContestStart" : "ContestEnd";
        const auto* date = field<QDateEdit>(dialog, qPrintable(prefix + "Date"));
        const auto* time = field<QTimeEdit>(dialog, qPrintable(prefix + "Time"));
        QCOMPARE(date->text() + ' ' + time->text(), shown);
        // The mark goes by field and not by value: with 25:99 the time is marked and the date is
        // not.
        for (const QString& name : {prefix + "Date", prefix + "Time"}) {
            QWidget* control = field<QWidget>(dialog, qPrintable(name));
            QCOMPARE(control->property("unconfirmed").toBool(), marked.contains(name));
            QVERIFY(control->isEnabled());
        }
        // The note stands in the contest group's caption, whole.
        const auto* group = field<QGroupBox>(dialog, "GroupBox1");
        const QString note =
            QStringLiteral("Contest - marked values could not be read: check them");
        QCOMPARE(group->title(), note);
        // Leaves 16 pixels beside the text, so that the frame does not cut the note off.
        QVERIFY(group->fontMetrics().horizontalAdvance(note) + 16 < group->width());
        const std::string before = settings_bytes();

        // Save asks; No (the default) keeps everything and goes to the field.
        click(dialog, "btnSave");
        // The box from the start and the question from Save.
        QCOMPARE(boxes.shown().size(), std::size_t(2));
        QVERIFY(boxes.shown()[1].text.endsWith("Save them as shown?"));
        QCOMPARE(boxes.shown()[1].flags, kMbYesNo | kMbIconQuestion | kMbDefButton2);
        QCOMPARE(settings_bytes(), before);
        QVERIFY(!app_end_requested());
        // With several fields marked, No leads to the first of them.
        QCOMPARE(dialog.focusWidget(), field<QWidget>(dialog, qPrintable(marked.front())));

        // A change confirms that field; the rest stay marked.
        if (!change.isEmpty()) {
            QWidget* control = field<QWidget>(dialog, qPrintable(change));
            if (auto* d = qobject_cast<QDateEdit*>(control)) {
                d->setDate(QDate(2025, 6, 13));
            } else {
                qobject_cast<QTimeEdit*>(control)->setTime(QTime(17, 0));
            }
            QVERIFY(!control->property("unconfirmed").toBool());
            // Keeps the test's own list in step with the marks, as the checks below go by it.
            marked.removeAll(change);
        }
        boxes.clear();
        if (!marked.isEmpty()) {
            // Queued only if a question is still due. In the first row the date has been changed
            // but the time is still marked, so Save asks once more.
            boxes.answer(kIdYes);
        }
        // The note goes away with the last mark and not before.
        QCOMPARE(group->title(), marked.isEmpty() ? QStringLiteral("Contest") : note);
        click(dialog, "btnSave");
        // No question once nothing is marked, otherwise exactly one.
        QCOMPARE(boxes.shown().size(), std::size_t(marked.isEmpty() ? 0 : 1));
        QVERIFY(app_end_requested());
        QCOMPARE(QString::fromStdString(read_reg_string(name)), written);
    }

    // The drop-down lists the four contests, the Hell contest first, and
    // shows the stored one; Save writes the one chosen and nothing else
    // changes.
    void contestDropDownShowsTheStoredContestAndSavesTheChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");  // the entry shown
        QTest::addColumn<int>("chosen"); // the entry the operator chooses
        QTest::addColumn<QString>("written");
        // Rows that leave the entry alone show that Save writes back what was stored; the others
        // show that it writes the stored name of the new entry.
        QTest::newRow("Hell, left") << "DARC Hell Contest" << 0 << 0 << "DARC Hell Contest";
        QTest::newRow("Hell to CW") << "DARC Hell Contest" << 0 << 1 << "DARC-WAEDC-CW";
        QTest::newRow("SSB, left") << "DARC-WAEDC-SSB" << 2 << 2 << "DARC-WAEDC-SSB";
        QTest::newRow("RTTY to Hell") << "DARC-WAEDC-RTTY" << 3 << 0 << "DARC Hell Contest";
    }
    void contestDropDownShowsTheStoredContestAndSavesTheChoice() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        // Replaces what init left, before the dialog reads it.
        write_reg_string(kContest, stored.toStdString());
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        QVERIFY(boxes.shown().empty());
        auto* contest = field<QComboBox>(dialog, "Contest");
        QStringList entries;
        for (int i = 0; i < contest->count(); ++i) {
            entries << contest->itemText(i);
        }
        // Names as shown to the operator. Three of them differ from the stored ones: WAE DX CW is
        // stored as DARC-WAEDC-CW.
        QCOMPARE(entries,
                 (QStringList{"DARC Hell Contest", "WAE DX CW", "WAE DX SSB", "WAE DX RTTY"}));
        QCOMPARE(contest->currentIndex(), shown);
        QVERIFY(!contest->property("unconfirmed").toBool());
        // Its label names it with its own Alt key.
        const auto* label = field<QLabel>(dialog, "LabelContest");
        QCOMPARE(label->text(), QStringLiteral("C&ontest:"));
        // The buddy is what the label's Alt key gives the focus to. The key is O, as Alt+C belongs
        // to Cancel.
        QCOMPARE(label->buddy(), contest);
        contest->setCurrentIndex(chosen);
        click(dialog, "btnSave");
        QVERIFY(boxes.shown().empty());
        QVERIFY(app_end_requested());
        QCOMPARE(QString::fromStdString(read_reg_string(kContest)), written);
        // Two of the other values, to show that choosing a contest does not disturb them.
        QCOMPARE(read_reg_int(kQSOCount), 7);
        QCOMPARE(read_reg_string(kMixWWindowTitle), std::string("MixW 4"));
    }

    // A stored contest that names none of the four shows the Hell contest,
    // marked, and the start-up box names the text; Save asks, and writes the
    // entry shown: the Hell contest confirmed, or the one the operator chose.
    void unreadableContestIsNamedAndSavedAsShown_data() {
        QTest::addColumn<QString>("stored"); // "int:N" or the text
        QTest::addColumn<QString>("named");  // the text the box names, or ""
        QTest::addColumn<int>("chosen");     // the entry chosen, or -1
        QTest::addColumn<QString>("written");
        // A name close to a real one is not matched to it; the text counts as unknown.
        QTest::newRow("unknown text, confirmed") << "CQ-WW-RTTY"
                                                 << "\"CQ-WW-RTTY\"" << -1 << "DARC Hell Contest";
        // The name shown in the list is not a stored name, so it is treated as unreadable too,
        // although it belongs to an entry.
        QTest::newRow("display name, changed") << "WAE DX CW"
                                               << "\"WAE DX CW\"" << 1 << "DARC-WAEDC-CW";
        // A number gives no text to quote, so the box speaks of the stored contest without one.
        QTest::newRow("not a text, confirmed") << "int:2"
                                               << "" << -1 << "DARC Hell Contest";
    }
    void unreadableContestIsNamedAndSavedAsShown() {
        QFETCH(QString, stored);
        QFETCH(QString, named);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        if (stored.startsWith("int:")) {
            write_reg_int(kContest, stored.mid(4).toInt());
        } else {
            write_reg_string(kContest, stored.toStdString());
        }
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        dialog.show();
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        const QString box = boxes.shown()[0].text;
        QCOMPARE(box, QStringLiteral("The stored contest %1(\"Contest\") could not be read: it "
                                     "shows DARC Hell Contest, as on a first start, until you "
                                     "confirm or change it.")
                          .arg(named.isEmpty() ? QString() : named + ' '));
        auto* contest = field<QComboBox>(dialog, "Contest");
        QCOMPARE(contest->currentText(), QStringLiteral("DARC Hell Contest"));
        // Marked in the same way as an unreadable date, and the group's caption carries the same
        // note.
        QVERIFY(contest->property("unconfirmed").toBool());
        QCOMPARE(field<QGroupBox>(dialog, "GroupBox1")->title(),
                 QStringLiteral("Contest - marked values could not be read: check them"));
        const std::string before = settings_bytes();

        // Save asks; No (the default) writes nothing and goes to the field.
        click(dialog, "btnSave");
        // The question counts as the second box, after the one from the start.
        QCOMPARE(boxes.shown().size(), std::size_t(2));
        QCOMPARE(boxes.shown()[1].text,
                 QStringLiteral("The stored contest could not be read; the marked fields show "
                                "the values of a first start.\n\nSave them as shown?"));
        QCOMPARE(settings_bytes(), before);
        QVERIFY(!app_end_requested());
        QCOMPARE(dialog.focusWidget(), contest);

        boxes.clear();
        // -1 stands for leaving the entry as shown: then the mark stays and Save needs a Yes. A
        // choice takes the mark off, and Save asks nothing.
        if (chosen >= 0) {
            contest->setCurrentIndex(chosen);
            QVERIFY(!contest->property("unconfirmed").toBool());
        } else {
            boxes.answer(kIdYes);
        }
        click(dialog, "btnSave");
        QCOMPARE(boxes.shown().size(), std::size_t(chosen >= 0 ? 0 : 1));
        QVERIFY(app_end_requested());
        QCOMPARE(QString::fromStdString(read_reg_string(kContest)), written);
    }

    // Reset, for a new contest, leaves the contest alone.
    void resetLeavesTheContestAlone() {
        write_reg_string(kContest, "DARC-WAEDC-CW");
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        boxes.answer(kIdYes);
        click(dialog, "btnReset");
        // The question and the Info box, which shows that the reset really ran and was not
        // refused.
        QCOMPARE(boxes.shown().size(), std::size_t(2));
        QCOMPARE(read_reg_string(kContest), std::string("DARC-WAEDC-CW"));
        // The open dialog must still show the CW entry as well; otherwise a later Save would write
        // another contest.
        QCOMPARE(field<QComboBox>(dialog, "Contest")->currentIndex(), 1);
    }

    // Every label and button has its own Alt key; Enter saves, Escape asks
    // (No by default) before leaving.
    void keysRunTheDialog_data() {
        // A row says what a key must lead to: a field with the focus, or something opened. An
        // empty text means that no such check is due.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus"); // the field that then has the focus, or ""
        QTest::addColumn<QString>(
            "opened"); // "export", "series", "reset", "browse", "close", "end"
        QTest::addColumn<QString>("button"); // the button the key clicks, or ""
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+A start") << int(Qt::Key_A) << alt << "ContestStartDate"
                                     << ""
                                     << "";
        QTest::newRow("Alt+E end") << int(Qt::Key_E) << alt << "ContestEndDate"
                                   << ""
                                   << "";
        QTest::newRow("Alt+L log") << int(Qt::Key_L) << alt << "MixWlog"
                                   << ""
                                   << "";
        QTest::newRow("Alt+W title") << int(Qt::Key_W) << alt << "MixWWindowTitle"
                                     << ""
                                     << "";
        QTest::newRow("Alt+O contest") << int(Qt::Key_O) << alt << "Contest"
                                       << ""
                                       << "";
        QTest::newRow("Alt+G batch size") << int(Qt::Key_G) << alt << "QSOCount"
                                          << ""
                                          << "";
        QTest::newRow("Alt+B Browse") << int(Qt::Key_B) << alt << ""
                                      << "browse"
                                      << "BrowseMixWlog";
        QTest::newRow("Alt+R Save CBR") << int(Qt::Key_R) << alt << ""
                                        << "export"
                                        << "btnSaveCBR";
        QTest::newRow("Alt+Q Stored QTCs") << int(Qt::Key_Q) << alt << ""
                                           << "series"
                                           << "btnSeries";
        QTest::newRow("Alt+T Reset") << int(Qt::Key_T) << alt << ""
                                     << "reset"
                                     << "btnReset";
        // Escape and Enter name no button, so the test does not wait for a click and looks at the
        // result directly.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << ""
                                << "close"
                                << "";
        QTest::newRow("Alt+C Cancel") << int(Qt::Key_C) << alt << ""
                                      << "end"
                                      << "btnCancel";
        QTest::newRow("Alt+S Save") << int(Qt::Key_S) << alt << ""
                                    << "end"
                                    << "btnSave";
        QTest::newRow("Enter saves") << int(Qt::Key_Return) << 0 << ""
                                     << "end"
                                     << "";
    }
    void keysRunTheDialog() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QString, opened);
        QFETCH(QString, button);
        test::ScriptedDesktop boxes;
        int browsed = 0;
        // Stands in for the file dialog and answers as if it had been cancelled, so the log path
        // stays as it is.
        boxes.open_file = [&](const QString&, const QString&) {
            ++browsed;
            return QString();
        };
        QStringList windows;
        // Two recording functions take the place of the real windows, the first for the export and
        // the second for the stored QTCs. No modal window opens that would hold up the test.
        TSettings dialog(nullptr, {[&] { windows << "export"; }, [&] { windows << "series"; }});
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Keys go where the operator types, in the window title field.
        field<QLineEdit>(dialog, "MixWWindowTitle")->setFocus();
        // Made before the key is sent, since a spy records just the signals that come after it.
        std::optional<QSignalSpy> clicked;
        if (!button.isEmpty()) {
            clicked.emplace(field<QPushButton>(dialog, qPrintable(button)),
                            &QAbstractButton::clicked);
        }
        // Sent to the focused field and not to the dialog, as real typing would be; the field must
        // let the key through to the button or label.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        // A button's key clicks it as the mouse would, pressed and released
        // in view, so the click comes once the event loop has run.
        if (clicked && clicked->isEmpty()) {
            // Waits only if the click has not come yet; waiting for a second one would time out.
            QVERIFY(clicked->wait());
        }
        if (!focus.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), field<QWidget>(dialog, qPrintable(focus)));
        }
        const int browses = opened == "browse" ? 1 : 0;
        const QStringList opened_windows =
            opened == "export" || opened == "series" ? QStringList{opened} : QStringList{};
        // The reset question gets no queued answer and so No, which keeps this row from moving
        // files.
        const QStringList texts = opened == "reset"   ? QStringList{reset_question(env->data())}
                                  : opened == "close" ? QStringList{kCloseQuestion}
                                                      : QStringList{};
        // The checks below run for every row, so a key that opens something besides its own target
        // is caught.
        QCOMPARE(browsed, browses);
        QCOMPARE(windows, opened_windows);
        QCOMPARE(boxes.texts(), texts);
        // Of the rows here, those for Cancel, Save and Enter end the program; Escape gets No for
        // an answer and stays.
        QCOMPARE(app_end_requested(), opened == "end");
    }

    void browseFillsTheLogPathAndWritesNothing() {
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        QList<QStringList> asked; // folder, filter
        // One answer for each click: a path first, then the empty text that stands for a cancelled
        // dialog.
        QStringList answers = {text(env->root() / "chosen.log"), QString()};
        boxes.open_file = [&](const QString& folder, const QString& filter) {
            asked << QStringList{folder, filter};
            return answers.takeFirst();
        };
        const std::string before = settings_bytes();
        click(dialog, "BrowseMixWlog");
        // The path goes into the field with the platform's separators, whatever form the dialog
        // gave.
        QCOMPARE(field<QLineEdit>(dialog, "MixWlog")->text(),
                 QDir::toNativeSeparators(text(env->root() / "chosen.log")));
        click(dialog, "BrowseMixWlog"); // cancelled
        QCOMPARE(field<QLineEdit>(dialog, "MixWlog")->text(),
                 QDir::toNativeSeparators(text(env->root() / "chosen.log")));
        QCOMPARE(asked.size(), 2);
        // The field held the path of a log in another folder, yet the dialog is asked to start in
        // the current one.
        QCOMPARE(asked[0], (QStringList{QDir::currentPath(), QStringLiteral("MixW log (*.log)")}));
        // Browse fills the field; storing the path is left to Save.
        QCOMPARE(settings_bytes(), before);
        QVERIFY(boxes.shown().empty());
    }

    // Each "?" shows a new About box modally; while it is on screen it is the
    // program-wide About box, and its OK closes it.
    void aboutBoxesComeAndGo() {
        test::ScriptedDesktop boxes;
        // Plays the program's own About box, which the reference must come back to after a "?" box
        // has closed.
        TAbout main_box(nullptr);
        set_main_about_box(&main_box);
        TSettings dialog(nullptr, settings_sub_windows());
        dialog.show();
        int shown = 0;
        // Collected and compared at the end, because a failing check inside the callback would
        // return from the callback and leave the modal box open.
        QStringList faults;
        const auto inspect = [&] {
            // Runs while the box is open, so the active modal widget has to be the About box.
            auto* about = qobject_cast<TAbout*>(QApplication::activeModalWidget());
            if (about == nullptr) {
                faults << "no modal About box";
                return;
            }
            ++shown;
            // Must be a new box and not the main one, with the reference pointing at it as long as
            // it is shown.
            if (about == &main_box || main_about_box() != about) {
                faults << "the reference does not designate the box on screen";
            }
            if (about->windowTitle() != "About" || about->pos() != QPoint(540, 150)) {
                faults << "caption or position";
            }
            // The fixed size its layout gives it, about the designed 253 by 190.
            if (const QString size = test::fixed_size_fault(*about, QSize(253, 190));
                !size.isEmpty()) {
                faults << size;
            }
            const auto* name = about->findChild<QLabel*>("Label1");
            if (name->text() != "Nordvane" || !name->font().bold()) {
                faults << "program name";
            }
            if (!about->findChild<QLabel*>("Label2")->text().contains(kVersion)) {
                faults << "version";
            }
            if (about->findChild<QLabel*>("Image1")->pixmap().size() != QSize(32, 32)) {
                faults << "icon";
            }
            QTest::mouseClick(about->findChild<QPushButton*>("Button1"), Qt::LeftButton);
            if (about->isVisible()) {
                faults << "OK left the box open";
                // Closes the box some other way if OK did not, as the click on "?" does not return
                // while the box is open.
                about->reject();
            }
        };
        // Twice, to show that the reference is put back and a second box can be opened.
        for (int i = 0; i < 2; ++i) {
            // Queued before the click, since the click itself does not return until the box has
            // been closed.
            QTimer::singleShot(0, &dialog, inspect);
            click(dialog, "btnAbout");
            QCOMPARE(main_about_box(), &main_box);
        }
        QCOMPARE(faults, QStringList{});
        QCOMPARE(shown, 2);
        QVERIFY(dialog.isVisible());
        QVERIFY(!app_end_requested());
    }

    // "Save CBR" shows a new export dialog modally each time and leaves the
    // Settings dialog as it was, counts included.
    void saveCbrOpensANewExportDialogEachTime() {
        test::ScriptedDesktop boxes;
        TSettings dialog(nullptr, settings_sub_windows());
        dialog.show();
        // Placed after the dialog has counted, so the label must still say 0 received at the end:
        // opening the export does not count again.
        place("received/001_A.txt");
        // A QPointer turns null when its object is deleted, which lets the test see whether a
        // closed export dialog was also destroyed.
        QList<QPointer<Tsave_log_f>> seen;
        const auto inspect = [&] {
            auto* export_dialog = qobject_cast<Tsave_log_f*>(QApplication::activeModalWidget());
            if (export_dialog != nullptr) {
                seen << export_dialog;
                // Closes the export without running it; otherwise the click would not return.
                export_dialog->reject();
            }
        };
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(0, &dialog, inspect);
            click(dialog, "btnSaveCBR");
        }
        // Two modal export dialogs, each gone once it was closed.
        QCOMPARE(seen.size(), 2);
        // If one were still there, export dialogs would pile up with each click while Settings is
        // open.
        QVERIFY(seen[0].isNull() && seen[1].isNull());
        QCOMPARE(field<QLabel>(dialog, "QTCs")->text(),
                 QStringLiteral("Currently stored QTCs: 0 received, 0 sent"));
        QVERIFY(dialog.isVisible());
        QVERIFY(boxes.shown().empty());
        QVERIFY(!app_end_requested());
    }

    void addressLabelOpensTheDocumentation() {
        test::ScriptedDesktop boxes;
        TAbout about(nullptr);
        auto* label = about.findChild<QLabel*>("Label4");
        // The hand is the sign that the label can be clicked.
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(label, Qt::LeftButton);
        // The neighbouring label is plain text, so this click must open nothing: exactly one
        // address is expected below.
        QTest::mouseClick(about.findChild<QLabel*>("Label3"), Qt::LeftButton);
        QCOMPARE(boxes.opened, std::vector<QUrl>{documentation_url()});
        QVERIFY(boxes.shown().empty());
    }
};

// Supplies main and runs the class with a QApplication. As the Q_OBJECT class is declared in a
// source file, its moc file has to be included after it.
QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
