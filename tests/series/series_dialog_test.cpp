/*
 * Drives the stored-QTC window, and the Send and settings windows it works with, through their
 * real widgets, and checks the outcome in the files they leave and in the message boxes and
 * Windows calls that test doubles record. A test first places batch files with fixed times in a
 * temporary data folder, then opens the window, acts by click or key, and compares tables, labels
 * and files. The files must be in place before the window opens, since the expected rows come from
 * what is on disk by then. Batches are addressed by row, newest first, so the file times decide
 * which batch a test selects.
 */
#include "app/startup.h"
#include "common/text_file.h"
#include "gui/app_end.h"
#include "gui/message_box.h"
#include "send/send_dialog.h"
#include "send/send_texts.h"
#include "series/series_dialog.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/gui_test_support.h"
#include "support/recording_windows.h"
#include "support/temp_env.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

// 2025-06-14 09:15:02 UTC plus minutes.
fs::file_time_type at(int minutes) {
    using namespace std::chrono;
    // The sum is in system time and is converted to the file clock because that is what
    // last_write_time takes. Minutes carry into the hour: at(50) is 09:15:02 plus 50 minutes,
    // 10:05:02.
    return file_clock::from_sys(sys_days(year(2025) / June / 14) + hours(9) +
                                std::chrono::minutes(15 + minutes) + seconds(2));
}

// The lines of a readable received batch: sender, group, an empty line, then one QTC per line.
// Tests compare the file with this very list to show that nothing was written, so it must stay
// what place_batches stores for Q2XYZ.
const std::vector<std::string> kReceived = {"QTC from Q2XYZ", "QTC 3/10", "", "1512-Q3AB-123",
                                            "1514-Q4XX-45"};

// The world of one test. Members are destroyed in reverse order, so the dialog goes first, while
// the scripted message boxes and the temporary folder still exist; keep dialog declared last.
struct Env {
    test::TempEnv temp;
    test::ScriptedDesktop boxes;
    std::unique_ptr<TSeries> dialog;

    // The folders come first, because the tests put batch files straight into "sent", "received"
    // and their "used" subfolders. The configured mixw.log is not written here; tests that need
    // contacts write it themselves.
    Env() {
        create_data_folders();
        temp.configure(from_path(temp.root() / "mixw.log"));
    }
    fs::path data(const std::string& relative) const { return temp.data() / relative; }
    // Writes a batch with CRLF line ends and then sets its time. The order matters: writing the
    // file would replace the time with the current one, and the list's order and its Saved column
    // would no longer be known.
    fs::path place(const std::string& relative, const std::vector<std::string>& lines,
                   int minutes) const {
        const fs::path path = data(relative);
        test::spit(path, join_lines_crlf(lines));
        fs::last_write_time(path, at(minutes));
        return path;
    }
    // Two stations' batches of both kinds, one placed, one unreadable.
    void place_batches() const {
        // Times run 0, 10, 20, 30, 40 minutes in the order of placing, so the list shows them
        // reversed: row 0 the unreadable Q3BAD, row 1 the placed Q1ABC, row 2 sent 002_Q2XYZ, row
        // 3 received 001_Q2XYZ, row 4 sent 001_Q1ABC. Tests select by these rows, so a batch added
        // here or a changed time moves them.
        place(
            "sent/001_Q1ABC.txt",
            sent_batch_lines(batch_header("Q1ABC", 1, 2), {"--", "0915-Q1AB-017", "0917-Q2CD-018"}),
            0);
        place("received/001_Q2XYZ.txt", kReceived, 10);
        place("sent/002_Q2XYZ.txt",
              sent_batch_lines(batch_header("Q2XYZ", 2, 1), {"--", "0930-Q5A-1"}), 20);
        place("received/used/002_Q1ABC.txt", {"QTC from Q1ABC", "QTC 9/1", "", "1600-Q7A-9"}, 30);
        place("received/003_Q3BAD.txt", {"garbage"}, 40);
    }
    // A second call builds the new window before the assignment deletes the old one, so widget
    // pointers fetched earlier dangle afterwards and must be fetched again.
    TSeries& open(bool ends_program = true, const std::string& check_list = {}) {
        dialog = std::make_unique<TSeries>(nullptr, ends_program, check_list);
        dialog->show();
        return *dialog;
    }
    // Finds a widget by object name and type. A missing one ends the whole run with its name, so
    // callers use the result without a null check; renaming a widget in the dialog therefore shows
    // up here at once.
    template <typename T> T* get(const char* name) const {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no widget %s", name);
        }
        return widget;
    }
    void click(const char* name) const {
        QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton);
    }
    // The batch table as shown, one "Kind No. Station QTCs Group Saved Note"
    // text per row, cells joined by "|".
    QStringList table() const {
        const QAbstractItemModel* model = get<QTableView>("batches")->model();
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                cells << model->index(r, c).data().toString();
            }
            rows << cells.join('|');
        }
        return rows;
    }
    void select(int row) const {
        QTableView* view = get<QTableView>("batches");
        view->setCurrentIndex(view->model()->index(row, 0));
    }
    // Reads column 2, the station, of the current row, so it follows the view's own selection and
    // not what a test last passed to select.
    QString selected_station() const {
        QTableView* view = get<QTableView>("batches");
        return view->model()->index(view->currentIndex().row(), 2).data().toString();
    }
    // The selected batch's lines as "UTC-CALL-NR".
    QStringList lines() const {
        // Every row needs an item in its first three cells, since item() gives null for a cell
        // that has none. An emptied cell still has its item and reads as an empty text.
        const QTableWidget* table = get<QTableWidget>("lines");
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r) {
            out << QStringList{table->item(r, 0)->text(), table->item(r, 1)->text(),
                               table->item(r, 2)->text()}
                       .join('-');
        }
        return out;
    }
    QString message() const { return QString::fromStdString(test::slurp(data("message.txt"))); }
    // Maps each file under the data folder to its contents and its write time. Comparing two
    // snapshots thus catches a file added, removed or changed, and also one rewritten with the
    // same bytes.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot() const {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
        for (const auto& entry : fs::recursive_directory_iterator(temp.data())) {
            if (entry.is_regular_file()) {
                files[entry.path().string()] = {test::slurp(entry.path()),
                                                fs::last_write_time(entry.path())};
            }
        }
        return files;
    }
};

} // namespace

// Qt Test runs each private slot as a test of its own. Q_OBJECT in a .cpp file needs the generated
// .moc included after the class, which is why the last line of the file must stay.
class SeriesDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // Three rounds, each with an Env of its own: under the WAE contest the question is answered
    // No, then Yes; under the other contest no question may come. DL1ABC, the sender the question
    // names, occurs in the set-up only as the first field of the log line.
    void sendAgainAsksWhereTheContestsRuleForbids() {
        const QString question = QStringLiteral(
            "The WAE DX CW rule forbids QTCs from DL1ABC (EU) to DL2XYZ (EU): only stations "
            "outside Europe send QTCs, and only to stations in Europe. Send again anyway?");
        const struct {
            const char* contest;
            int answer; // 0: no question expected
        } cases[] = {{"DARC-WAEDC-CW", kIdNo}, {"DARC-WAEDC-CW", kIdYes}, {"DARC Hell Contest", 0}};
        for (const auto& c : cases) {
            const QString tag = QStringLiteral("%1, answer %2").arg(c.contest).arg(c.answer);
            Env env;
            const fs::path log = env.temp.root() / "mixw.log";
            test::spit(log,
                       "DL1ABC;Q1AB;20250614091500;x;x;x;14025000;x;x;x;599;599;001;017;t\r\n");
            env.temp.configure(from_path(log), "2025-06-14 00:00", "2025-06-14 23:59");
            // The country file and the contest are set before the window opens. Without a country
            // file the window can only say "country unknown", as the tests that copy none expect,
            // and then neither station could be named as EU.
            fs::copy_file(NORDVANE_TEST_DATA_DIR "/contest_countries.dat", env.data("cty.dat"));
            write_reg_string(kContest, c.contest);
            env.place("sent/001_DL2XYZ.txt",
                      sent_batch_lines(batch_header("DL2XYZ", 1, 1), {"--", "0915-Q1AB-017"}), 0);
            TSeries& dialog = env.open();
            // The count line names the station's country once the window is up.
            QTRY_COMPARE(
                env.get<QLabel>("exchanged_label")->text(),
                QStringLiteral("DL2XYZ (Fed. Rep. of Germany, EU): 1 of 10 QTCs exchanged"));
            // Stands in for the desktop, with one window titled as MixW's, so a send that goes
            // ahead finds its target and no real key is pressed. It is installed only for the rest
            // of the round.
            test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
            test::InstalledWindows desktop(windows);
            if (c.answer != 0) {
                env.boxes.answer(c.answer);
            }
            env.click("btnSendAgain");
            // With no question expected no answer is scripted, and the list of shown boxes must
            // stay empty. This round and the one answered Yes then share the check below:
            // message.txt holds the full text of the batch plus a line end.
            if (c.answer == 0) {
                QVERIFY2(env.boxes.shown().empty(), qPrintable(tag));
            } else {
                QVERIFY2(env.boxes.shown().size() == 1, qPrintable(tag));
                QCOMPARE(env.boxes.shown()[0].text, question);
                QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Confirm"));
                QCOMPARE(env.boxes.shown()[0].flags, 292); // No is the default
            }
            if (c.answer == kIdNo) {
                // Nothing on the air; Send again keeps the focus.
                QVERIFY2(!fs::exists(env.data("message.txt")), qPrintable(tag));
                QCOMPARE(dialog.focusWidget(), env.get<QPushButton>("btnSendAgain"));
            } else {
                QCOMPARE(env.message(),
                         QString::fromStdString(
                             send_all_text(batch_header("DL2XYZ", 1, 1), {"--", "0915-Q1AB-017"}) +
                             "\r\n"));
            }
        }
    }

    void listsEveryBatchNewestFirstAndChangesNoFile() {
        Env env;
        env.place_batches();
        // Taken before the window opens, so that opening and reading are covered as well as
        // selecting; the comparison at the end includes the batch that cannot be read.
        const auto before = env.snapshot();
        TSeries& dialog = env.open();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Nordvane - Stored QTCs"));
        QCOMPARE(env.table(), (QStringList{"Received|3|Q3BAD|||2025-06-14 09:55:02|unreadable",
                                           "Received|2|Q1ABC|1|9/1|2025-06-14 09:45:02|placed",
                                           "Sent|2|Q2XYZ|1|2/1|2025-06-14 09:35:02|",
                                           "Received|1|Q2XYZ|2|3/10|2025-06-14 09:25:02|",
                                           "Sent|1|Q1ABC|2|1/2|2025-06-14 09:15:02|"}));
        // The newest is shown at once; an unreadable batch says why.
        QVERIFY(env.get<QLabel>("header_label")
                    ->text()
                    .contains(QStringLiteral("003_Q3BAD.txt\", line 1: not \"QTC from <call>\"")));
        QVERIFY(!env.get<QPushButton>("btnSendAgain")->isEnabled());
        QVERIFY(!env.get<QPushButton>("btnSave")->isVisible());

        env.select(1);
        // The count covers both kinds and placed batches too: Q1ABC has 2 QTCs in sent 001 and 1
        // in the placed received 002, which makes 3 of 10. The label is filled in after the
        // selection, hence the waiting compare.
        QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                     QStringLiteral("Q1ABC (country unknown): 3 of 10 QTCs exchanged"));
        QCOMPARE(env.get<QLabel>("header_label")->text(),
                 QStringLiteral("QTC from Q1ABC\nQTC 9/1"));
        QCOMPARE(env.lines(), QStringList{"1600-Q7A-9"});
        env.select(2);
        // 1 QTC from sent 002 and 2 from received 001 again make 3, while the line table shows
        // only the one line of the selected batch.
        QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                     QStringLiteral("Q2XYZ (country unknown): 3 of 10 QTCs exchanged"));
        QCOMPARE(env.lines(), QStringList{"0930-Q5A-1"});
        QVERIFY(env.boxes.shown().empty());
        QCOMPARE(env.snapshot(), before);
    }

    // The calls of a received batch are checked against the list: a call
    // not in it is tinted and tells its near calls, in its cell and in its
    // editor as it is corrected; the editor drops "-" as Receive's call
    // fields do; Save asks nothing about a marked call. A sent batch's calls
    // are the operator's own log's and are not marked.
    void callsOfAReceivedBatchAreMarked() {
        Env env;
        const fs::path path = env.place(
            "received/004_K1AR.txt",
            {"QTC from K1AR", "QTC 4/3", "", "1203-K1AT-3", "1204-W1AW-4", "1205-ZZ9ZZZ-5"}, 50);
        // Dated ten minutes after the received batch, so it is row 0 and shown first. Its K1AT is
        // the same call that gets marked in the received batch, which shows that the kind of batch
        // decides and not the call alone.
        env.place("sent/003_K1AR.txt",
                  sent_batch_lines(batch_header("K1AR", 3, 1), {"--", "0930-K1AT-1"}), 60);
        env.open(true, NORDVANE_TEST_DATA_DIR "/check_partial.scp");
        QTableWidget* lines = env.get<QTableWidget>("lines");
        // Captures the pointer by reference on purpose: lines is later set to the table of a
        // second window, and the same helper must then read that one. Column 1 is the call.
        const auto told = [&lines](int row, int role) { return lines->item(row, 1)->data(role); };
        QCOMPARE(env.lines(), QStringList{"0930-K1AT-1"});
        QVERIFY(!told(0, Qt::BackgroundRole).isValid());
        QVERIFY(!told(0, Qt::ToolTipRole).isValid());

        env.select(1);
        QCOMPARE(env.lines(), (QStringList{"1203-K1AT-3", "1204-W1AW-4", "1205-ZZ9ZZZ-5"}));
        const QString k1at = QStringLiteral("Not in the Super Check Partial list: K1AR");
        QCOMPARE(told(0, Qt::ToolTipRole).toString(), k1at);
        QCOMPARE(told(0, Qt::AccessibleDescriptionRole).toString(), k1at);
        QVERIFY(told(0, Qt::BackgroundRole).isValid());
        QVERIFY(!told(1, Qt::BackgroundRole).isValid());
        QVERIFY(!told(1, Qt::ToolTipRole).isValid());
        QCOMPARE(told(2, Qt::ToolTipRole).toString(),
                 QStringLiteral("Not in the Super Check Partial list"));
        QVERIFY(!lines->item(0, 0)->data(Qt::ToolTipRole).isValid());
        // Showing the marks is no correction.
        QVERIFY(!env.get<QPushButton>("btnSave")->isEnabled());

        // The call being corrected shows its mark as it is typed.
        lines->setCurrentCell(1, 1);
        lines->editItem(lines->item(1, 1));
        auto* editor = lines->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        // Row 1 holds W1AW, a call that is in the list, so the editor opens untinted and this is
        // the normal colour. It is kept to show both that K1AT changes it and that K1AR brings it
        // back.
        const QColor usual = editor->palette().color(QPalette::Base);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("k1-a-t"));
        QCOMPARE(editor->text(), QStringLiteral("K1AT"));
        QCOMPARE(editor->toolTip(), k1at);
        QCOMPARE(editor->accessibleDescription(), k1at);
        QVERIFY(editor->palette().color(QPalette::Base) != usual);
        // Turns K1AT into K1AR, which is in the list, so the mark must go while the editor is
        // still open and before anything reaches the cell.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QStringLiteral("r"));
        QCOMPARE(editor->toolTip(), QString());
        QCOMPARE(editor->accessibleDescription(), QString());
        QCOMPARE(editor->palette().color(QPalette::Base), usual);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(lines->item(1, 1)->text(), QStringLiteral("K1AR"));
        QVERIFY(!told(1, Qt::ToolTipRole).isValid());

        // A corrected cell takes its mark, or loses it.
        lines->item(0, 1)->setText(QStringLiteral("K1AR"));
        QVERIFY(!told(0, Qt::BackgroundRole).isValid());
        QVERIFY(!told(0, Qt::ToolTipRole).isValid());
        QVERIFY(!told(0, Qt::AccessibleDescriptionRole).isValid());
        lines->item(1, 1)->setText(QStringLiteral("W1AX"));
        QCOMPARE(told(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Not in the Super Check Partial list: W1AW"));
        QVERIFY(told(1, Qt::BackgroundRole).isValid());

        env.click("btnSave");
        QVERIFY(env.boxes.shown().empty());
        QCOMPARE(test::slurp(path), join_lines_crlf({"QTC from K1AR", "QTC 4/3", "", "1203-K1AR-3",
                                                     "1204-W1AX-4", "1205-ZZ9ZZZ-5"}));
        QCOMPARE(told(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Not in the Super Check Partial list: W1AW"));
        env.click("btnClose");

        // A list that cannot be read marks nothing.
        env.open(true, from_path(env.temp.root() / "MASTER.SCP"));
        env.select(1);
        lines = env.get<QTableWidget>("lines");
        QCOMPARE(env.lines(), (QStringList{"1203-K1AR-3", "1204-W1AX-4", "1205-ZZ9ZZZ-5"}));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!told(row, Qt::ToolTipRole).isValid());
            QVERIFY(!told(row, Qt::BackgroundRole).isValid());
        }
        lines->editItem(lines->item(1, 1));
        editor = lines->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->toolTip(), QString());
        QVERIFY(env.boxes.shown().empty());
    }

    void filterNarrowsToAStationAsTheOperatorTypes() {
        Env env;
        env.place_batches();
        env.open();
        env.select(2); // Sent 002_Q2XYZ
        QLineEdit* filter = env.get<QLineEdit>("Filter");
        // All five stations contain a Q, so the first letter hides nothing; "Q2" leaves the two
        // Q2XYZ batches. Typing in lower case also shows that the field turns letters into upper
        // case.
        QTest::keyClicks(filter, QStringLiteral("q"));
        QCOMPARE(env.table().size(), 5);
        QTest::keyClicks(filter, QStringLiteral("2"));
        QCOMPARE(filter->text(), QStringLiteral("Q2"));
        QCOMPARE(env.table(), (QStringList{"Sent|2|Q2XYZ|1|2/1|2025-06-14 09:35:02|",
                                           "Received|1|Q2XYZ|2|3/10|2025-06-14 09:25:02|"}));
        // The selected batch stays selected while it passes the filter.
        QCOMPARE(env.get<QTableView>("batches")->currentIndex().row(), 0);
        QCOMPARE(env.lines(), QStringList{"0930-Q5A-1"});
        QTest::keyClicks(filter, QStringLiteral("9"));
        // No station matches "Q29". With no batch left the lines and the count must clear and both
        // send buttons go off, or the window would offer to send a batch it no longer shows.
        QCOMPARE(env.table().size(), 0);
        QCOMPARE(env.lines(), QStringList{});
        QVERIFY(env.get<QLabel>("exchanged_label")->text().isEmpty());
        QVERIFY(!env.get<QPushButton>("btnSendAgain")->isEnabled());
        QVERIFY(!env.get<QPushButton>("btnSendLine")->isEnabled());
        filter->clear();
        QCOMPARE(env.table().size(), 5);
        QVERIFY(env.boxes.shown().empty());
    }

    void sendAgainTransmitsWhatSendAllAndSendLineDid() {
        Env env;
        // A batch made, sent and saved by the Send dialog.
        const fs::path log = env.temp.root() / "mixw.log";
        // The second call has a space in it, which must come through saving, reading back and
        // sending unchanged: the line is expected as "0917-Q2 CD-018". The group size configured
        // below is 2, so both contacts make up one batch.
        test::spit(log, "Q9ME;Q1AB;20250614091500;x;x;x;14025000;x;x;x;599;599;001;017;t\r\n"
                        "Q9ME;Q2 CD;20250614091700;x;x;x;14025000;x;x;x;599;599;001;018;t\r\n");
        env.temp.configure(from_path(log), "2025-06-14 00:00", "2025-06-14 23:59", 2);
        QString send_all;
        QString send_two;
        {
            TSend send(nullptr, QStringLiteral("q1abc"));
            send.show();
            QTest::mouseClick(send.findChild<QPushButton*>(QStringLiteral("btnSendAll")),
                              Qt::LeftButton);
            // Read at once, because the next send puts its own text in the same message.txt. The
            // two texts are what the stored batch must reproduce later.
            send_all = env.message();
            QTest::mouseClick(send.findChild<QPushButton*>(QStringLiteral("btnSend2")),
                              Qt::LeftButton);
            send_two = env.message();
            QTest::mouseClick(send.findChild<QPushButton*>(QStringLiteral("btnSave")),
                              Qt::LeftButton);
            QVERIFY(app_end_requested());
        }
        // Saving in the Send window asked the program to end. The request is shared by the whole
        // process and has to be cleared before the next window opens.
        reset_app_end_for_testing();
        QVERIFY(send_all.startsWith(QStringLiteral("****** ")));
        QVERIFY(send_two.startsWith(QStringLiteral("*** #2: 0917-Q2 CD-018")));
        fs::remove(env.data("message.txt"));
        // Its time lies in June 2025, before that of the batch just saved, so the saved batch is
        // row 0 and shown on opening, and this one is row 1.
        env.place("received/001_Q2XYZ.txt", kReceived, 0);

        env.open();
        QCOMPARE(env.selected_station(), QStringLiteral("Q1ABC"));
        QVERIFY(!env.get<QPushButton>("btnSave")->isVisible());
        env.click("btnSendAgain");
        QCOMPARE(env.message(), send_all);
        QTableWidget* lines = env.get<QTableWidget>("lines");
        lines->setCurrentCell(1, 0);
        QCOMPARE(env.get<QPushButton>("btnSendLine")->text(), QStringLiteral("Send #2"));
        env.click("btnSendLine");
        QCOMPARE(env.message(), send_two);
        // What went on the air cannot be edited here.
        QVERIFY(!(lines->item(0, 1)->flags() & Qt::ItemIsEditable));
        // A received batch does not go on the air again.
        env.select(1);
        QVERIFY(!env.get<QPushButton>("btnSendAgain")->isEnabled());
        QVERIFY(!env.get<QPushButton>("btnSendLine")->isEnabled());
        QVERIFY(env.boxes.shown().empty());
    }

    void sendAgainReachesMixWAndDropsTheOperatorsRequestsMeanwhile() {
        Env env;
        env.place_batches();
        env.open();
        env.select(2); // Sent 002_Q2XYZ
        test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
        // Optional, so that the recording desktop can be taken out before the checks instead of at
        // the end of the test.
        std::optional<test::InstalledWindows> desktop;
        desktop.emplace(windows);
        // Runs in the middle of the send. Both clicks must come to nothing: Send line would put
        // another text in message.txt, and Close would end the program with the keys still held.
        // The checks below look for each of these.
        env.boxes.pump = [&] {
            windows.log.push_back("pump");
            // The operator clicks on while the keys are out.
            env.click("btnSendLine");
            env.click("btnClose");
        };
        env.click("btnSendAgain");
        desktop.reset();
        // The callback holds references to windows, which is destroyed before env, so it must not
        // stay installed past this point.
        env.boxes.pump = nullptr;
        env.boxes.pump = nullptr;

        const std::string expected =
            send_all_text(batch_header("Q2XYZ", 2, 1), {"--", "0930-Q5A-1"});
        // Keeps just the window search and the key events, in order. The list is compared whole,
        // so a second send started by the clicks would show up as extra entries; it also fixes
        // that the keys go up in the reverse order of going down.
        test::Log keys;
        for (const std::string& call : windows.log) {
            if (call.starts_with("SendInput") || call.starts_with("EnumWindows")) {
                keys.push_back(call);
            }
        }
        // The bridge looks for MixW's window before it writes message.txt.
        QCOMPARE(keys, (test::Log{"EnumWindows", "SendInput 11 down", "SendInput 10 down",
                                  "SendInput 7B down", "SendInput 7B up", "SendInput 10 up",
                                  "SendInput 11 up"}));
        QVERIFY(test::keys_all_released(windows.log));
        QCOMPARE(env.message(), QString::fromStdString(expected + "\r\n"));
        QVERIFY(!app_end_requested());
        QVERIFY(env.dialog->isVisible());
        QVERIFY(env.boxes.shown().empty());
    }

    void aCorrectionIsCheckedAndSavedUnderTheSameNameAndTime() {
        Env env;
        env.place_batches();
        const fs::path path = env.data("received/001_Q2XYZ.txt");
        env.open();
        env.select(3);
        QCOMPARE(env.lines(), (QStringList{"1512-Q3AB-123", "1514-Q4XX-45"}));
        QTableWidget* lines = env.get<QTableWidget>("lines");
        QVERIFY(env.get<QPushButton>("btnSave")->isVisible());
        QVERIFY(!env.get<QPushButton>("btnSave")->isEnabled());

        // The operator retypes a call: the cell's editor takes upper case.
        lines->setCurrentCell(0, 1);
        lines->editItem(lines->item(0, 1));
        auto* editor = lines->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("q3ac"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the loop runs.
        QTRY_COMPARE(lines->item(0, 1)->text(), QStringLiteral("Q3AC"));
        QVERIFY(env.get<QPushButton>("btnSave")->isEnabled());
        // The list holds still until the correction is saved or undone.
        QVERIFY(!env.get<QTableView>("batches")->isEnabled());
        QVERIFY(!env.get<QLineEdit>("Filter")->isEnabled());

        // A faulty row is refused as the Receive dialog refuses it.
        lines->item(1, 0)->setText(QStringLiteral("151"));
        env.click("btnSave");
        QCOMPARE(env.boxes.texts(), QStringList{"Check QTC #2"});
        QCOMPARE(test::slurp(path), join_lines_crlf(kReceived));
        env.boxes.clear();

        lines->item(1, 0)->setText(QStringLiteral("1515"));
        env.click("btnSave");
        QVERIFY(env.boxes.shown().empty());
        QCOMPARE(test::slurp(path), join_lines_crlf({"QTC from Q2XYZ", "QTC 3/10", "",
                                                     "1512-Q3AC-123", "1515-Q4XX-45"}));
        // Saving keeps the old file time. The list is sorted by it and shows it as Saved, so a new
        // time would move a corrected batch to the top.
        QVERIFY(fs::last_write_time(path) == at(10));
        QCOMPARE(env.lines(), (QStringList{"1512-Q3AC-123", "1515-Q4XX-45"}));
        QVERIFY(!env.get<QPushButton>("btnSave")->isEnabled());
        QVERIFY(env.get<QTableView>("batches")->isEnabled());

        // Emptying a row leaves it out; the counts follow.
        for (int c = 0; c < 3; ++c) {
            lines->item(0, c)->setText(QString());
        }
        env.click("btnSave");
        QCOMPARE(test::slurp(path),
                 join_lines_crlf({"QTC from Q2XYZ", "QTC 3/10", "", "1515-Q4XX-45"}));
        QCOMPARE(env.table().at(3), QStringLiteral("Received|1|Q2XYZ|1|3/10|2025-06-14 09:25:02|"));
        QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                     QStringLiteral("Q2XYZ (country unknown): 2 of 10 QTCs exchanged"));
        QVERIFY(fs::last_write_time(path) == at(10));

        // Undo puts back what the file holds.
        lines->item(0, 2)->setText(QStringLiteral("99"));
        env.click("btnUndo");
        QCOMPARE(env.lines(), QStringList{"1515-Q4XX-45"});
        QVERIFY(!env.get<QPushButton>("btnSave")->isEnabled());
    }

    void closeAsksOnlyWithACorrectionPending() {
        Env env;
        env.place_batches();
        env.open();
        env.select(3);
        env.get<QTableWidget>("lines")->item(0, 2)->setText(QStringLiteral("7"));
        // No answer is scripted for this box, and the window must stay open with the correction
        // still pending.
        env.click("btnClose");
        QCOMPARE(env.boxes.texts(), QStringList{"Do you want to exit without saving?"});
        QVERIFY(!app_end_requested());
        // Now the answer is Yes, and the window is closed by its own close() instead of the
        // button, so both ways out are shown to ask. The correction is dropped and the file stays
        // as placed.
        env.boxes.answer(kIdYes);
        env.dialog->close();
        QVERIFY(app_end_requested());
        QCOMPARE(test::slurp(env.data("received/001_Q2XYZ.txt")), join_lines_crlf(kReceived));
        reset_app_end_for_testing();

        env.open();
        // Drops the two questions recorded above, so that the check after the next click speaks
        // for this window alone.
        env.boxes.clear();
        env.click("btnClose");
        QVERIFY(env.boxes.shown().empty());
        QVERIFY(app_end_requested());
    }

    // Every action from the keyboard: the keys the buttons show, Alt+1..Alt+0
    // for the lines, Escape as Close; Tab runs top to bottom and leaves out
    // the per-line button the digit keys reach.
    void keysRunTheWindow() {
        Env env;
        env.place_batches();
        TSeries& dialog = env.open();
        // Key shortcuts work only in the active window, so the test waits for activation before it
        // sends any key.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(env.get<QTableView>("batches")->model()->headerData(6, Qt::Horizontal),
                 QVariant(QStringLiteral("Note")));

        env.select(2); // a sent batch: Save and Undo are hidden
        QStringList chain;
        // The focus chain is a ring, so the walk starts at the filter and stops on coming round to
        // it. It passes every widget; only visible, named ones that take Tab are kept, so the
        // hidden Save and Undo drop out, and so does the per-line send button.
        QWidget* w = env.get<QWidget>("Filter");
        do {
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible() &&
                !chain.contains(w->objectName()) && !w->objectName().isEmpty() &&
                w->objectName() != "qt_scrollarea_viewport") {
                chain << w->objectName();
            }
            w = w->nextInFocusChain();
        } while (w != env.get<QWidget>("Filter"));
        QCOMPARE(chain, (QStringList{"Filter", "batches", "lines", "btnSendAgain", "btnClose"}));

        // What the buttons send, to compare with the keys. The keys follow
        // the clicks faster than a hand would: a send button drops a second
        // click within the double-click interval after its send (tested with
        // the Send window), so that interval is off here.
        const int double_click = QApplication::doubleClickInterval();
        // A failed check returns from the test at once. The guard below puts the interval back on
        // that way out too, so later tests do not run with it at 0.
        QApplication::setDoubleClickInterval(0);
        const auto restore =
            qScopeGuard([double_click] { QApplication::setDoubleClickInterval(double_click); });
        env.select(2); // Sent 002_Q2XYZ, one line
        env.click("btnSendAgain");
        const QString again = env.message();
        env.select(4); // Sent 001_Q1ABC, two lines
        env.get<QTableWidget>("lines")->setCurrentCell(1, 0);
        env.click("btnSendLine");
        const QString line_two = env.message();
        QVERIFY(line_two.startsWith(QStringLiteral("*** #2: ")));
        fs::remove(env.data("message.txt"));
        env.get<QTableWidget>("lines")->setCurrentCell(0, 0);

        struct Case {
            const char* what;
            int select; // batch row to show first
            Qt::Key key;
            QString message;  // message.txt afterwards; empty: none written
            int current_line; // the line table's current row afterwards
        };
        const Case cases[] = {
            {"Alt+A sends the sent batch again", 2, Qt::Key_A, again, 0},
            {"Alt+3 past the last line sends nothing", 4, Qt::Key_3, QString(), 0},
            {"Alt+0 (line 10) past the last line sends nothing", 4, Qt::Key_0, QString(), 0},
            {"Alt+2 sends line 2 and shows it as current", 4, Qt::Key_2, line_two, 1},
            {"Alt+1 on a received batch sends nothing", 3, Qt::Key_1, QString(), 0},
            {"Alt+A on a received batch sends nothing", 3, Qt::Key_A, QString(), 0},
        };
        for (const Case& c : cases) {
            env.select(c.select);
            QTest::keyClick(&dialog, c.key, Qt::AltModifier);
            // A button's key clicks it as the mouse would, so that click
            // comes once the event loop has run.
            QTRY_VERIFY2((fs::exists(env.data("message.txt")) ? env.message() : QString()) ==
                                 c.message &&
                             env.get<QTableWidget>("lines")->currentRow() == c.current_line,
                         c.what);
            fs::remove(env.data("message.txt"));
        }

        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), env.get<QWidget>("Filter"));

        // A correction: Alt+U undoes it, Alt+S saves it.
        env.select(3); // Received 001_Q2XYZ
        QTableWidget* lines = env.get<QTableWidget>("lines");
        lines->item(0, 2)->setText(QStringLiteral("124"));
        QTest::keyClick(&dialog, Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(env.lines(), (QStringList{"1512-Q3AB-123", "1514-Q4XX-45"}));
        lines->item(0, 2)->setText(QStringLiteral("124"));
        QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(
            test::slurp(env.data("received/001_Q2XYZ.txt")),
            join_lines_crlf({"QTC from Q2XYZ", "QTC 3/10", "", "1512-Q3AB-124", "1514-Q4XX-45"}));

        // Escape and Alt+C close, asking first (No by default) when a
        // correction is pending.
        lines->item(0, 2)->setText(QStringLiteral("125"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(env.boxes.texts(), QStringList{"Do you want to exit without saving?"});
        // Index 0 is the right box only because nothing before it in this test has shown one:
        // sending, undoing and saving by key all go without a question.
        QCOMPARE(env.boxes.shown()[0].flags, kMbYesNo | kMbIconQuestion | kMbDefButton2);
        QVERIFY(!app_end_requested());
        QTest::keyClick(&dialog, Qt::Key_U, Qt::AltModifier);
        // Alt+U takes effect only once the event loop has run. An Escape sent before that would
        // still find the correction pending and ask again.
        QTRY_VERIFY(!env.get<QPushButton>("btnUndo")->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(app_end_requested());
        // The exit the end queued must not reach the waits below.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        reset_app_end_for_testing();
        env.boxes.clear();
        env.open();
        env.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(env.dialog.get()));
        // Close ends the program: waiting for the click itself leaves the
        // exit it queues to the next test's clean-up.
        QSignalSpy closed(env.get<QPushButton>("btnClose"), &QAbstractButton::clicked);
        QTest::keyClick(env.dialog.get(), Qt::Key_C, Qt::AltModifier);
        QVERIFY(closed.wait());
        QVERIFY(app_end_requested());
        QVERIFY(env.boxes.shown().empty());
    }

    // Escape in the window opened from the settings closes it and leaves
    // the settings.
    void escapeClosesTheWindowOfTheSettings() {
        Env env;
        env.place_batches();
        TSettings settings(nullptr, settings_sub_windows());
        settings.show();
        QPointer<TSeries> seen;
        bool found = false;
        // Queued before the click, because the click does not return until the modal window is
        // closed. The timer fires inside that window's own event loop, where it is the active
        // modal widget.
        QTimer::singleShot(0, &settings, [&] {
            seen = qobject_cast<TSeries*>(QApplication::activeModalWidget());
            if (seen != nullptr) {
                found = true;
                QTest::keyClick(seen.data(), Qt::Key_Escape);
            }
        });
        QTest::mouseClick(settings.findChild<QPushButton*>(QStringLiteral("btnSeries")),
                          Qt::LeftButton);
        QVERIFY(found);
        // The pointer clears itself when the window is deleted, so null here means that closing
        // destroyed it. It would be null as well if no window had ever opened, which is why found
        // is kept apart.
        QVERIFY(seen.isNull());
        QVERIFY(settings.isVisible());
        QVERIFY(!app_end_requested());
    }

    void settingsOpenTheWindowModallyAndCloseLeavesThem() {
        Env env;
        env.place_batches();
        TSettings settings(nullptr, settings_sub_windows());
        settings.show();
        // A list, so that its size tells that the window was met exactly once even after its
        // pointer has turned null.
        QList<QPointer<TSeries>> seen;
        // Filled in while the window is open, since its table is gone by the time the click
        // returns; -1 would mean that the callback never saw it.
        int rows = -1;
        QTimer::singleShot(0, &settings, [&] {
            auto* series = qobject_cast<TSeries*>(QApplication::activeModalWidget());
            if (series != nullptr) {
                seen << series;
                rows =
                    series->findChild<QTableView*>(QStringLiteral("batches"))->model()->rowCount();
                QTest::mouseClick(series->findChild<QPushButton*>(QStringLiteral("btnClose")),
                                  Qt::LeftButton);
            }
        });
        QTest::mouseClick(settings.findChild<QPushButton*>(QStringLiteral("btnSeries")),
                          Qt::LeftButton);
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].isNull());
        QCOMPARE(rows, 5);
        QVERIFY(settings.isVisible());
        QVERIFY(!app_end_requested());
        QVERIFY(env.boxes.shown().empty());
    }
};

} // namespace nordvane

// The test class is handed to the runner as a type, and the runner's result becomes the exit
// status, which is how a build learns of a failure.
int main(int argc, char** argv) {
    return nordvane::test::run_without_desktop<nordvane::SeriesDialogTest>(argc, argv);
}

#include "series_dialog_test.moc"
