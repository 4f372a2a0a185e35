/*
 * Drives the Send dialog as an operator would and checks what reaches the screen, the data folder
 * and MixW's window. Env sets up a private data folder, a log and settings, opens a TSend over
 * them and reads its widgets by object name. A usual run opens the dialog, generates a batch,
 * clicks Send or Save, then compares the table, message.txt, the files under sent and used.log.
 * Message boxes are answered from a script, and a recording window system lists the keystrokes.
 * Ending the program is a flag, which a test resets before it goes on after a save.
 */
#include "common/text_file.h"
#include "gui/app_end.h"
#include "gui/message_box.h"
#include "mixw/bridge.h"
#include "mixw/mixw_log.h"
#include "send/send_dialog.h"
#include "send/send_texts.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "support/gui_test_support.h"
#include "support/recording_windows.h"
#include "support/temp_env.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

// A contact line of MixW's log: received number nr, at hh:mm:ss on 2025-06-14.
std::string contact(const std::string& call, int hh, int mm, const std::string& nr) {
    // Seconds are fixed at 30, so 18:00 gives the 14 digits 20250614180030. expected_rows cuts the
    // UTC of a row out of this field by position, so its layout must not change on one side alone.
    char when[48];
    std::snprintf(when, sizeof when, "20250614%02d%02d30", hh, mm);
    return "Q9ME;" + call + ";" + when + ";x;x;x;14025000;x;x;x;599;599;001;" + nr + ";tail";
}

// Contacts Q1AA, Q1AB, ... at 18:00, 18:01, ... with numbers 001, 002, ...
std::vector<std::string> contacts(int count) {
    // Index 0 gives Q1AAA at 18:00 with number 001; index 26 gives Q1ABA at 18:26 with number 027.
    // Minute 60 rolls over into the next hour. Time and number rise with the index, so a test can
    // name the contacts of a batch by their index. Hours stay below 24 for up to 360 contacts.
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        char nr[16];
        std::snprintf(nr, sizeof nr, "%03d", i + 1);
        const std::string call = std::string("Q1A") + char('A' + i / 26) + char('A' + i % 26);
        lines.push_back(contact(call, 18 + i / 60, i % 60, nr));
    }
    return lines;
}

QStringList qstrings(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) {
        out << QString::fromStdString(line);
    }
    return out;
}

QStringList file_lines(const fs::path& path) {
    return qstrings(read_lines(from_path(path)));
}

// One dialog over a private data folder and MixW log.
struct Env {
    // The order of the members matters. log is built from temp.root(), so temp must come before
    // it. Members are destroyed in reverse, which takes the dialog down first, while the scripted
    // message boxes and the data folder still exist.
    test::TempEnv temp;
    test::ScriptedDesktop boxes;
    fs::path log = temp.root() / "mixw.log";
    std::vector<std::string> lines;
    std::unique_ptr<TSend> dialog;

    // setting is the batch size from the settings; with 0 the operator chooses. Folders, log and
    // settings have to be in place before open(), as the dialog counts the log's contacts when it
    // starts. Tests that need stored batches or used contacts add them between this constructor
    // and open().
    Env(int setting, std::vector<std::string> log_lines) : lines(std::move(log_lines)) {
        create_data_folders();
        test::spit(log, join_lines_crlf(lines));
        temp.configure(from_path(log), "2025-06-14 00:00", "2025-06-14 23:59", setting);
    }
    TSend& open(const QString& call) {
        // The new dialog is constructed before the assignment destroys an old one. A test that
        // plays a second run of the program therefore resets dialog first, so that the two do not
        // exist side by side.
        dialog = std::make_unique<TSend>(nullptr, call);
        dialog->show();
        return *dialog;
    }
    template <typename T> T* get(const char* name) const {
        // Looks a widget up by type and object name, so renaming a widget in the form breaks the
        // tests here. qFatal aborts the run on a miss, which lets callers use the pointer without
        // a check.
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no widget %s", name);
        }
        return widget;
    }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QPushButton* send_button(int k) const {
        return get<QPushButton>(("btnSend" + std::to_string(k)).c_str());
    }
    // Sends a real mouse press and release to the middle of the button. A disabled button swallows
    // them, so the tests can click one and expect that nothing happens.
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Batch rows as the table shows them: "UTC-CALL-NR" for the rows below
    // the title row.
    QStringList rows() const {
        // A missing item reads as an empty text, so a row without a QTC comes out as "--": three
        // empty cells joined by two dashes. That is why the tests compare unused rows with "--".
        const QTableWidget* table = get<QTableWidget>("qtcsg");
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c) {
                const QTableWidgetItem* item = table->item(r, c);
                cells << (item != nullptr ? item->text() : QString());
            }
            out << cells.join('-');
        }
        return out;
    }
    // The table as a screen reader reads it: the column titles, then the
    // rows as rows() gives them.
    QStringList accessible_table() const {
        // Goes through Qt's accessibility interfaces, not through the table's items, so it catches
        // a table that looks right but reads wrong. Without an interface the list is empty, and no
        // expected value matches that, since they start with the titles.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(get<QWidget>("qtcsg"));
        if (table == nullptr || table->tableInterface() == nullptr) {
            return {};
        }
        QAccessibleTableInterface* cells = table->tableInterface();
        QStringList titles;
        for (int c = 0; c < cells->columnCount(); ++c) {
            titles << cells->columnDescription(c);
        }
        QStringList out{titles.join('-')};
        for (int r = 0; r < cells->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < cells->columnCount(); ++c) {
                QAccessibleInterface* cell = cells->cellAt(r, c);
                // A cell without an interface gives "?", which keeps it apart from a cell that is
                // there but empty.
                row << (cell != nullptr ? cell->text(QAccessible::Name) : QStringLiteral("?"));
            }
            out << row.join('-');
        }
        return out;
    }
    QStringList enabled_send_buttons() const {
        QStringList out;
        // Gives the captions of the buttons that can be pressed, from 1 to 10, without the
        // ampersand that marks the mnemonic. The result reads like "Send #3", so a test can check
        // the last enabled one by its text.
        for (int k = 1; k <= 10; ++k) {
            if (send_button(k)->isEnabled()) {
                out << send_button(k)->text().remove('&');
            }
        }
        return out;
    }
    fs::path data(const std::string& relative) const { return temp.data() / relative; }
    // Returns the whole file with its line end, so the texts compared with it have to end in CR
    // LF. Where nothing has been sent yet the tests check for the file itself and do not call
    // this.
    QString message() const { return QString::fromStdString(test::slurp(data("message.txt"))); }
    QStringList used_log() const { return file_lines(data("used.log")); }
    // Batches that lie in sent/used are not listed, since the walk does not go into folders. The
    // order of a directory walk is unspecified, so compare the list itself when one name is
    // expected, and its size when there are more.
    std::vector<std::string> sent_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data("sent"))) {
            if (entry.is_regular_file()) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
};

// The row text of each contact: "1800-Q1AAA-001".
QStringList expected_rows(const std::vector<std::string>& lines, int from, int count) {
    // Takes count contacts from index from on and rebuilds each row from the log line itself,
    // apart from the code under test. The caller has to keep the range inside lines.
    QStringList out;
    for (int i = from; i < from + count; ++i) {
        // Splits the line at its semicolons. Of the pieces, counted from 0, piece 1 is the call,
        // piece 2 the date and time, and piece 13 the received number. The four characters from
        // position 8 of 20250614180030 are 1800, the UTC.
        const std::vector<std::string> f = [&] {
            std::vector<std::string> pieces;
            std::size_t start = 0;
            for (;;) {
                const std::size_t at = lines[i].find(';', start);
                // For the last piece at is npos, and npos minus start is still a huge count;
                // substr cuts it to the end of the line, so the last piece needs no case of its
                // own.
                pieces.push_back(lines[i].substr(start, at - start));
                if (at == std::string::npos) {
                    return pieces;
                }
                start = at + 1;
            }
        }();
        out << QString::fromStdString(f[2].substr(8, 4) + "-" + f[1] + "-" + f[13]);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data is
// not a test: it fills the table of rows for the slot of the same name, which then runs once per
// row.
class SendDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void formHasItsCaptionsOrderAndFixedSize();
    void labelsReadAsWhatTheyShow();
    void theComposedBatchGoesOutAndIsStoredWhateverTheTableShows();
    void refusalsSayWhyAndLeaveTheScreenAsItWas();
    void startWithCallGeneratesTheFirstUnusedContacts();
    void countAndSettingDecideSizeAndStart_data();
    void countAndSettingDecideSizeAndStart();
    void generateWithoutCallOnlyAsksForIt();
    void generateWithZeroGivesAnEmptyBatchThatCanBeSaved();
    void saveStoresTheBatchMarksItsContactsAndEnds();
    void settingAboveTenMakesBatchesOfTen();
    void generateKeepsTheQtcRules_data();
    void generateKeepsTheQtcRules();
    void partnersContactsWaitForTheNextStation();
    void callOrIncludeChangedAfterGenerateTakeTheBatchOffTheAir();
    void keysRunTheDialog_data();
    void keysRunTheDialog();
    void escapeWithoutBatchEndsAndErrorsFocusTheirField();
    void callColumnShowsALongCallWhole_data();
    void callColumnShowsALongCallWhole();
    void callWithASlashIsSavedUnderAnEncodedName();
    void failedSaveKeepsTheDialogAndUsedLog();
    void cancelAndCloseAskOnlyWithABatchOnScreen();
    void sendLineAndSendAllTransmitTheirTexts();
    void noUnusedContactEndsTheProgram();
    void unreadableLogLeavesOnlyCancel();
    void pastedCallReachesTheFilesWithoutControlCharacters_data();
    void pastedCallReachesTheFilesWithoutControlCharacters();
    void requestsDuringASendStartNothing_data();
    void requestsDuringASendStartNothing();
    void saveOfContactsAnotherSendSavedIsRefused();
    void sendWithoutOneMixWWindowSaysSoAndSendsNothing();
    void oneClickSendsOnce();
    void buttonsLookDisabledWhileASendRuns();
    void generateAsksWhereTheContestsRuleForbids_data();
    void generateAsksWhereTheContestsRuleForbids();
};

// Stores batches as "folder/CALL:n ...": a batch of n QTC lines (and a "--"
// placeholder row each) for CALL in that folder, the name holding the call
// as written.
void store_batches(const Env& env, const QString& batches) {
    // Writes batch files straight into the data folder, past the dialog. Numbers start at 001 with
    // each call of this function and go on across the folders within one call, so the files of one
    // call differ in name.
    int number = 0;
    for (const QString& batch : batches.split(' ', Qt::SkipEmptyParts)) {
        QString folder_name;
        // The longer folders come first. Were "sent" tried before "sent/used", then
        // "sent/used/Q1ABC/P:2" would be stored for a station called used/Q1ABC/P.
        for (const char* f : {"sent/used", "received/used", "sent", "received"}) {
            if (batch.startsWith(QLatin1String(f) + '/')) {
                folder_name = QLatin1String(f);
                break;
            }
        }
        // The last colon ends the call, and the call may hold slashes: "sent/Q1ABC/P:9" splits
        // into the folder sent, the call Q1ABC/P and 9 QTCs.
        const qsizetype colon = batch.lastIndexOf(':');
        const std::string folder = folder_name.toStdString();
        const std::string call =
            batch.mid(folder_name.size() + 1, colon - folder_name.size() - 1).toStdString();
        const int qtcs = batch.mid(colon + 1).toInt();
        // Covers both sent and sent/used. Sent and received batches differ in their first line and
        // in what stands before the QTCs: "--" in one, an empty line in the other.
        const bool sent = folder.rfind("sent", 0) == 0;
        std::string text = sent ? "QTC for " + call + "\r\nQTC 9/9 9/9\r\n--\r\n"
                                : "QTC from " + call + "\r\nQTC 9/9\r\n\r\n";
        // The header says 9/9 whatever the number of lines written here, and the "--" rows are no
        // QTCs. The counts expected by the tests are those of the QTC lines, so they show that
        // neither the header nor a placeholder is counted.
        for (int q = 0; q < qtcs; ++q) {
            text += "1200-Q8ZZ-" + std::to_string(q + 1) + "\r\n";
        }
        text += "--\r\n";
        char name[32];
        // A slash cannot stand in a file name, hence encode_call. The first line of the text keeps
        // the call as written, small letters included, so a count by station has to cope with
        // both.
        std::snprintf(name, sizeof name, "%03d_", ++number);
        test::spit(env.data(folder + "/" + name + encode_call(call) + ".txt"), text);
    }
}

QList<int> numbers(const QString& text) {
    QList<int> out;
    for (const QString& piece : text.split(' ', Qt::SkipEmptyParts)) {
        out << piece.toInt();
    }
    return out;
}

void SendDialogTest::formHasItsCaptionsOrderAndFixedSize() {
    // With setting 0 and no call nothing is generated at the start, so the whole form shows its
    // idle state.
    Env env(0, contacts(3));
    TSend& dialog = env.open(QString());
    QCOMPARE(dialog.objectName(), QStringLiteral("Send"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nordvane - Send"));
    // The window keeps the designed size of about 400 x 480 (a line higher
    // for the count line's second one), and the size its layout gives it.
    QVERIFY2(std::abs(dialog.width() - 400) <= 10 && std::abs(dialog.height() - 495) <= 15,
             qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
    // Equal minimum and maximum mean that the window cannot be resized, and the size hint shows
    // that the layout agrees with that size.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.size(), dialog.sizeHint());
    // The idle header has a bare line feed between its lines, while a generated one has CR LF. The
    // tests tell the two apart exactly.
    QCOMPARE(env.get<QLabel>("qtc_label")->text(), QStringLiteral("QTC for ......\nQTC .../..."));
    QCOMPARE(env.get<QLabel>("QSOCount_label")->text(), QStringLiteral("QSOs (3 found in log)"));
    // The count line is waited for here and in the tests below, not read at once, so they hold
    // also when its text arrives through the event loop.
    QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(), QString());
    QTableWidget* table = env.get<QTableWidget>("qtcsg");
    QVERIFY(!table->isEnabled());
    QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(table->showGrid());
    QVERIFY(table->verticalHeader()->isHidden());
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c) {
        titles << table->horizontalHeaderItem(c)->text();
    }
    QCOMPARE(titles, (QStringList{"UTC", "CALL", "NR"}));
    QCOMPARE(table->rowCount(), 10);
    // The title row and the ten rows fit whole, as do the three columns.
    QCOMPARE(table->horizontalHeader()->height(), table->rowHeight(0));
    QVERIFY(table->rowHeight(0) >= 20);
    QVERIFY(table->verticalHeader()->length() <= table->viewport()->height());
    QVERIFY(table->horizontalHeader()->length() <= table->viewport()->width());
    QCOMPARE(env.accessible_table(), QStringList{"UTC-CALL-NR"} + QStringList(10, "--"));
    for (const char* name : {"btnSendAll", "btnSave"}) {
        QVERIFY(!env.button(name)->isEnabled());
    }
    QVERIFY(env.enabled_send_buttons().isEmpty());
    QVERIFY(env.button("btnCancel")->isEnabled());

    // Tab goes top to bottom, left to right; the per-line Send buttons
    // have their keys instead.
    const QStringList order = {"QSOCount",   "Call",    "btnGenerate",
                               "btnSendAll", "btnSave", "btnCancel"};
    QStringList chain;
    QWidget* start = env.get<QWidget>("QSOCount");
    QWidget* w = start;
    // The focus chain is a ring, so the walk ends when it is back at its start. Names beginning
    // with qt_ belong to the inner parts of Qt's own widgets, such as the edit field of a spin
    // box. The policy is masked because click and tab focus are separate bits, and a widget may
    // have both.
    do {
        const QString name = w->objectName();
        // The table takes no input; the buttons count enabled or not.
        const bool reachable = w->isEnabled() || qobject_cast<QPushButton*>(w) != nullptr;
        if (reachable && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !name.isEmpty() &&
            !name.startsWith("qt_") && !chain.contains(name) && w != &dialog) {
            chain << name;
        }
        w = w->nextInFocusChain();
    } while (w != start);
    // The Send #k buttons are missing from the order, so this also fails when one of them begins
    // to take the focus by Tab.
    QCOMPARE(chain, order);
    // Enter presses no button by itself.
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));
    }
    // Every control is read out by a name of its own.
    QStringList unnamed;
    // Labels are left out because labelsReadAsWhatTheyShow covers them. Hidden widgets, nameless
    // ones and Qt's inner parts are skipped; what is left must have an accessible name that is not
    // blank. The list of names is compared with an empty one, so a failure shows a widget that
    // lacks it.
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
        if (face != nullptr && child->isVisibleTo(&dialog) &&
            qobject_cast<QLabel*>(child) == nullptr && !child->objectName().isEmpty() &&
            !child->objectName().startsWith("qt_") &&
            face->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << child->objectName();
        }
    }
    QCOMPARE(unnamed, QStringList());
}

// A screen reader reads each label as the text it shows, the count line and
// the note under the table too; a label that shows nothing reads as nothing,
// not as its group's title.
void SendDialogTest::labelsReadAsWhatTheyShow() {
    Env env(5, contacts(12));
    store_batches(env, QStringLiteral("received/Q1ABC:3"));
    TSend& dialog = env.open(QString());
    // What the reader hears for each label it finds: its name, or nothing
    // for a label it is told is not there.
    const auto heard = [&] {
        // Skips a label whose state is invisible, which is how an empty count line or note drops
        // out of the list. simplified() turns the line break of the header into a blank.
        QStringList out;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
            if (!face->state().invisible) {
                out << label->objectName() + ": " + face->text(QAccessible::Name).simplified();
            }
        }
        // Sorting makes the result independent of the order of the widgets. Capitals sort before
        // small letters, so Label1, Label2 and QSOCount_label come first and the expected lists
        // have to be written in that order.
        out.sort();
        return out;
    };
    const QStringList always = {"Label1: Include",
                                "Label2: Call:", "QSOCount_label: QSOs (12 found in log)"};
    QCOMPARE(heard(), (always + QStringList{"qtc_label: QTC for ...... QTC .../..."}));

    // Typed in small letters, the call is heard in capitals. The stored batch of 3 received QTCs
    // gives "3 of 10", and being a received one it leaves the sent batch at number 1.
    QTest::keyClicks(env.get<QLineEdit>("Call"), "q1abc");
    env.click("btnGenerate");
    QTRY_COMPARE(
        heard(),
        (always + QStringList{"exchanged_label: Q1ABC (country unknown): 3 of 10 QTCs exchanged",
                              "qtc_label: QTC for Q1ABC QTC 1/5 1/5"}));

    // The note keeps its room while it is empty: the window keeps its size.
    const QSize size = dialog.size();
    // Include no longer matches the batch of 5, so the note appears while the header goes on
    // showing that batch.
    env.get<QSpinBox>("QSOCount")->setValue(4);
    // Runs a pending layout request now; without it the size could be compared before the window
    // had a chance to change it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(dialog.size(), size);
    QTRY_COMPARE(
        heard(),
        (always + QStringList{"exchanged_label: Q1ABC (country unknown): 3 of 10 QTCs exchanged",
                              "qtc_label: QTC for Q1ABC QTC 1/5 1/5",
                              "stale_label: Call or Include changed: Generate again to "
                              "send or save."}));
    // Back at 5 the fields match the batch again, and the note must vanish from what is heard,
    // again without a change of size.
    env.get<QSpinBox>("QSOCount")->setValue(5);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(dialog.size(), size);
    QVERIFY(!heard().join(' ').contains("stale_label"));
}

// Send #k, Send ALL and Save take the batch Generate composed; what the
// table's cells or the header's label show later changes nothing.
void SendDialogTest::theComposedBatchGoesOutAndIsStoredWhateverTheTableShows() {
    const std::vector<std::string> lines = contacts(5);
    Env env(3, lines);
    env.open(QStringLiteral("Q1ABC"));
    const QStringList rows = expected_rows(lines, 0, 3);
    QCOMPARE(env.rows().mid(0, 3), rows);
    QTableWidget* table = env.get<QTableWidget>("qtcsg");
    // Overwrites the three rows of the batch and the blank one after them with X00, X01 and so on.
    // setItem hands the new item to the table, which deletes the one it replaces, so nothing has
    // to be freed here.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("X%1%2").arg(r).arg(c)));
        }
    }
    // A different call and number in the label, so a file or message built from it would carry
    // Q9ZZZ or batch 7.
    env.get<QLabel>("qtc_label")->setText(QStringLiteral("QTC for Q9ZZZ\r\nQTC 7/3 7/3"));

    env.click("btnSend2");
    QCOMPARE(env.message(), QString::fromStdString(send_qso_text(2, rows[1].toStdString())) +
                                QStringLiteral("\r\n"));
    QTest::qWait(QApplication::doubleClickInterval() + 1);
    env.click("btnSendAll");
    // The list given to send_all_text starts with "--", the title row, so the three QTCs sit at 1
    // to 3 as their buttons are numbered.
    QCOMPARE(env.message(),
             QString::fromStdString(send_all_text(batch_header("Q1ABC", 1, 3),
                                                  {"--", rows[0].toStdString(),
                                                   rows[1].toStdString(), rows[2].toStdString()}) +
                                    "\r\n"));
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    // Call and number come from the composed batch: 001 and Q1ABC, not the 7 and Q9ZZZ of the
    // label.
    QCOMPARE(env.sent_files(), std::vector<std::string>{"001_Q1ABC.txt"});
    QCOMPARE(file_lines(env.data("sent/001_Q1ABC.txt")),
             (QStringList{"QTC for Q1ABC", "QTC 1/3 1/3", "--"} + rows));
    QCOMPARE(env.used_log(), qstrings({lines[0], lines[1], lines[2]}));
}

// Each rule that refuses a batch says why in its own box; the batch on
// screen, if any, stays as it was, and the focus goes to Call.
void SendDialogTest::refusalsSayWhyAndLeaveTheScreenAsItWas() {
    // Each case runs in an Env of its own, with a batch for Q1ABC on screen first. Generate is
    // then refused, and whatever was visible before the click must be visible after it.
    struct Case {
        const char* rule;
        QString call; // typed before Generate
        QString text; // the box's text
        int flags;    // -1: the plain message
    } const cases[] = {
        {"no call", QString(), "Enter call", -1},
        {"no QTCs left", "Q2XYZ", "10 QTCs already exchanged with Q2XYZ.", 16},
        {"no unused contacts", "Q1ABC", "0 valid (unused) QSOs found in log.", 48},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = contacts(3);
        Env env(3, lines);
        // 6 received and 4 sent make exactly 10 for Q2XYZ, so the limit is reached from both
        // directions and from a used folder too. Q1ABC has none, which lets the dialog start with
        // a batch.
        store_batches(env, QStringLiteral("received/Q2XYZ:6 sent/used/Q2XYZ:4"));
        TSend& dialog = env.open(QStringLiteral("Q1ABC"));
        QCOMPARE(env.rows().mid(0, 3), expected_rows(lines, 0, 3));
        if (QByteArray(c.rule) == "no unused contacts") {
            // Another Send window stores these three first: Save is refused
            // and the contacts left are none.
            TSend other(nullptr, QStringLiteral("Q3AB"));
            other.show();
            QTest::mouseClick(other.findChild<QPushButton*>(QStringLiteral("btnSave")),
                              Qt::LeftButton);
            // The other window's Save asked for the end of the program. Clearing the flag lets the
            // first dialog go on as if it ran in a program of its own.
            reset_app_end_for_testing();
            env.click("btnSave");
            // Save shows more than one text when no contact is left, and the one about the empty
            // log comes last. The boxes are then cleared, so that the single box counted below is
            // the one from Generate.
            QCOMPARE(env.boxes.texts().last(), c.text);
            QCOMPARE(env.get<QLabel>("QSOCount_label")->text(),
                     QStringLiteral("QSOs (0 found in log)"));
            env.boxes.clear();
        }
        env.get<QLineEdit>("Call")->setText(c.call);
        // Taken after the preparation above. In the last case the refused Save has already emptied
        // the form, so "as it was" means no batch there and a batch that can be saved in the other
        // two.
        const QStringList before = env.rows();
        const QString header = env.get<QLabel>("qtc_label")->text();
        const bool could_save = env.button("btnSave")->isEnabled();
        // Moves the focus away from Call, otherwise finding it there afterwards would prove
        // nothing.
        env.button("btnGenerate")->setFocus();
        env.click("btnGenerate");
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].text, c.text);
        QCOMPARE(env.boxes.shown()[0].flags, c.flags);
        if (c.flags >= 0) {
            QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
        }
        QCOMPARE(env.rows(), before);
        QCOMPARE(env.get<QLabel>("qtc_label")->text(), header);
        QCOMPARE(env.button("btnSave")->isEnabled(), could_save);
        QCOMPARE(dialog.focusWidget(), env.get<QWidget>("Call"));
    }
}

void SendDialogTest::startWithCallGeneratesTheFirstUnusedContacts() {
    const std::vector<std::string> lines = contacts(25);
    Env env(10, lines);
    // Three contacts already went out; two sent batches wait in "sent" and
    // one lies in "sent/used".
    append_used_log({lines[0], lines[2], lines[3]});
    test::spit(env.data("sent/001_Q7A.txt"), "x\r\n");
    test::spit(env.data("sent/002_Q7B.txt"), "x\r\n");
    test::spit(env.data("sent/used/003_Q7C.txt"), "x\r\n");

    TSend& dialog = env.open(QStringLiteral("q1abc"));
    QCOMPARE(env.get<QLineEdit>("Call")->text(), QStringLiteral("Q1ABC"));
    QCOMPARE(dialog.focusWidget(), env.get<QWidget>("Call"));
    QCOMPARE(env.get<QSpinBox>("QSOCount")->maximum(), 10);
    QCOMPARE(env.get<QSpinBox>("QSOCount")->value(), 10);
    QCOMPARE(env.get<QLabel>("QSOCount_label")->text(), QStringLiteral("QSOs (22 found in log)"));
    // The used contacts are skipped one by one, not by taking what follows the last of them:
    // contact 1 comes first, then 4 to 12, ten in all.
    QStringList expected = expected_rows(lines, 1, 1) + expected_rows(lines, 4, 9);
    QCOMPARE(env.rows(), expected);
    QCOMPARE(env.accessible_table(), QStringList{"UTC-CALL-NR"} + expected);
    QCOMPARE(env.get<QLabel>("qtc_label")->text(),
             QStringLiteral("QTC for Q1ABC\r\nQTC 4/10 4/10"));
    QCOMPARE(env.enabled_send_buttons().size(), 10);
    QVERIFY(env.button("btnSendAll")->isEnabled());
    QVERIFY(env.button("btnSave")->isEnabled());
    QVERIFY(env.boxes.shown().empty());
}

void SendDialogTest::countAndSettingDecideSizeAndStart_data() {
    // Each row must give its values in the order and with the types of these columns. The rows
    // follow two sums: the maximum is the smaller of 10 and the contacts available, and the value
    // is the setting cut to that maximum.
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("generated"); // -1: no batch at start
    QTest::addColumn<int>("send_buttons");

    // Setting 12 is cut to 10, and 4 contacts cut setting 10 to 4. A batch is there from the start
    // when both a call and a size other than 0 are given; with either missing, generated is -1 and
    // no Send button is enabled.
    QTest::newRow("setting 10, 25 contacts") << 10 << 25 << "q1abc" << 10 << 10 << 10 << 10;
    QTest::newRow("setting 12, 25 contacts") << 12 << 25 << "Q1ABC" << 10 << 10 << 10 << 10;
    QTest::newRow("setting 0 leaves the choice") << 0 << 25 << "Q1ABC" << 10 << 0 << -1 << 0;
    QTest::newRow("setting 0, 1 contact") << 0 << 1 << "Q1ABC" << 1 << 0 << -1 << 0;
    QTest::newRow("setting 10, 4 contacts") << 10 << 4 << "Q1ABC" << 4 << 4 << 4 << 4;
    // A series holds at most 10 QTCs.
    QTest::newRow("setting 15, 12 contacts") << 15 << 12 << "Q1ABC" << 10 << 10 << 10 << 10;
    QTest::newRow("setting 10, 10 contacts") << 10 << 10 << "Q1ABC" << 10 << 10 << 10 << 10;
    QTest::newRow("no call waits for one") << 10 << 25 << "" << 10 << 10 << -1 << 0;
}

void SendDialogTest::countAndSettingDecideSizeAndStart() {
    QFETCH(int, setting);
    QFETCH(int, available);
    QFETCH(QString, call);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, generated);
    QFETCH(int, send_buttons);
    const std::vector<std::string> lines = contacts(available);
    Env env(setting, lines);
    env.open(call);
    QCOMPARE(env.get<QSpinBox>("QSOCount")->maximum(), maximum);
    QCOMPARE(env.get<QSpinBox>("QSOCount")->value(), value);
    QCOMPARE(env.button("btnSendAll")->isEnabled(), generated >= 0);
    QCOMPARE(env.button("btnSave")->isEnabled(), generated >= 0);
    QCOMPARE(env.enabled_send_buttons().size(), send_buttons);
    if (generated >= 0) {
        QStringList expected = expected_rows(lines, 0, generated);
        // The table has ten rows whatever the size of the batch, so a batch of 4 is followed by
        // six blank ones.
        while (expected.size() < 10) {
            expected << "--";
        }
        QCOMPARE(env.rows(), expected);
        if (send_buttons > 0) {
            // With n buttons enabled and the last of them being #n, the enabled ones are exactly
            // #1 to #n, in line with the filled rows.
            QCOMPARE(env.enabled_send_buttons().last(),
                     QStringLiteral("Send #%1").arg(send_buttons));
        }
    } else {
        QCOMPARE(env.rows(), QStringList(10, "--"));
    }
    QVERIFY(env.boxes.shown().empty());
}

void SendDialogTest::generateWithoutCallOnlyAsksForIt() {
    Env env(10, contacts(5));
    env.open(QString());
    env.click("btnGenerate");
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
    QCOMPARE(env.boxes.shown()[0].text, QStringLiteral("Enter call"));
    QCOMPARE(env.boxes.shown()[0].flags, -1);
    QVERIFY(!env.button("btnSendAll")->isEnabled());
    QCOMPARE(env.rows(), QStringList(10, "--"));
    QCOMPARE(env.get<QLabel>("qtc_label")->text(), QStringLiteral("QTC for ......\nQTC .../..."));

    // The field turns typed letters into capitals at once, before Generate sees them.
    QTest::keyClicks(env.get<QLineEdit>("Call"), "q2xy");
    QCOMPARE(env.get<QLineEdit>("Call")->text(), QStringLiteral("Q2XY"));
    env.click("btnGenerate");
    QCOMPARE(env.get<QLabel>("qtc_label")->text(), QStringLiteral("QTC for Q2XY\r\nQTC 1/5 1/5"));
    // Still the one box from the first click: the second Generate went through without a message.
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
}

void SendDialogTest::generateWithZeroGivesAnEmptyBatchThatCanBeSaved() {
    Env env(0, contacts(5));
    env.open(QStringLiteral("Q1ABC"));
    QCOMPARE(env.get<QSpinBox>("QSOCount")->value(), 0);
    // A size of 0 makes no batch at the start, but Generate with 0 is taken as a wish for an empty
    // one. It gets a number and a header, "QTC 1/0 1/0", and can be sent with Send ALL and saved.
    env.click("btnGenerate");
    QCOMPARE(env.rows(), QStringList(10, "--"));
    QCOMPARE(env.get<QLabel>("qtc_label")->text(), QStringLiteral("QTC for Q1ABC\r\nQTC 1/0 1/0"));
    QVERIFY(env.enabled_send_buttons().isEmpty());
    QVERIFY(env.button("btnSendAll")->isEnabled());
    env.click("btnSave");
    QCOMPARE(file_lines(env.data("sent/001_Q1ABC.txt")),
             (QStringList{"QTC for Q1ABC", "QTC 1/0 1/0", "--"}));
    // The file is there but empty, as no contact was in the batch to be marked.
    QCOMPARE(fs::file_size(env.data("used.log")), std::uintmax_t(0));
    QVERIFY(app_end_requested());
}

void SendDialogTest::saveStoresTheBatchMarksItsContactsAndEnds() {
    const std::vector<std::string> lines = contacts(25);
    {
        Env env(3, lines);
        env.open(QStringLiteral("q1abc"));
        // Generate again gives the same contacts.
        env.click("btnGenerate");
        env.click("btnSave");
        QVERIFY(app_end_requested());
        QVERIFY(env.boxes.shown().empty());
        const QStringList rows = expected_rows(lines, 0, 3);
        // Compares the file byte for byte, so that CR LF after every line, the last one too, is
        // part of the check; file_lines would hide a difference there.
        QCOMPARE(QString::fromStdString(test::slurp(env.data("sent/001_Q1ABC.txt"))),
                 "QTC for Q1ABC\r\nQTC 1/3 1/3\r\n--\r\n" + rows.join("\r\n") + "\r\n");
        QCOMPARE(env.used_log(), qstrings({lines[0], lines[1], lines[2]}));

        // The next run offers the contacts after them, as batch 2.
        env.dialog.reset();
        // The flag still stands from the first save. Left set, it would make a later check of it
        // meaningless.
        reset_app_end_for_testing();
        env.open(QStringLiteral("Q2XYZ"));
        QCOMPARE(env.get<QLabel>("QSOCount_label")->text(),
                 QStringLiteral("QSOs (22 found in log)"));
        // 25 contacts less the 3 saved leave 22, and the new batch starts at index 3.
        QCOMPARE(env.rows().mid(0, 3), expected_rows(lines, 3, 3));
        QCOMPARE(env.get<QLabel>("qtc_label")->text(),
                 QStringLiteral("QTC for Q2XYZ\r\nQTC 2/3 2/3"));
        env.click("btnSave");
        QCOMPARE(env.sent_files().size(), std::size_t(2));
        // mid(3) drops the two header lines and the "--" row, leaving the QTCs.
        QCOMPARE(file_lines(env.data("sent/002_Q2XYZ.txt")).mid(3), expected_rows(lines, 3, 3));
        // used.log is added to, not rewritten: after two batches of three it holds the first six
        // lines in log order.
        QCOMPARE(env.used_log(), qstrings({lines.begin(), lines.begin() + 6}));
    }
}

void SendDialogTest::settingAboveTenMakesBatchesOfTen() {
    const std::vector<std::string> lines = contacts(12);
    Env env(15, lines);
    env.open(QStringLiteral("Q1ABC"));
    QCOMPARE(env.get<QTableWidget>("qtcsg")->rowCount(), 10);
    env.click("btnSendAll");
    // The contact at index 9 is the tenth and last of the batch, so its row stands before the
    // closing stars. Index 10 would be the eleventh and must not be in the text, although 12
    // contacts were on offer and the setting says 15.
    QVERIFY(env.message().contains("***  " + expected_rows(lines, 9, 1).first() + "  ******"));
    QVERIFY(!env.message().contains(expected_rows(lines, 10, 1).first()));
    env.click("btnSave");
    QCOMPARE(file_lines(env.data("sent/001_Q1ABC.txt")),
             (QStringList{"QTC for Q1ABC", "QTC 1/10 1/10", "--"} + expected_rows(lines, 0, 10)));
    QCOMPARE(env.used_log(), qstrings({lines.begin(), lines.begin() + 10}));
}

void SendDialogTest::generateKeepsTheQtcRules_data() {
    // A setting of 0 leaves the size to the operator: the test then types asked and clicks
    // Generate. Otherwise the dialog makes the batch on opening and asked is not used.
    QTest::addColumn<int>("setting"); // 0: the operator sets the size
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("log_calls"); // "index:call" replacing contacts of the log
    QTest::addColumn<QString>("stored");    // see store_batches
    // An empty text stands for no QTCs. Whether that is a refusal or an empty batch is decided by
    // exchanged, which the test compares with 10.
    QTest::addColumn<QString>("batch");     // log indexes in the batch; "" refuses
    QTest::addColumn<int>("exchanged");

    QTest::newRow("nothing exchanged") << 5 << 5 << "Q1ABC"
                                       << ""
                                       << ""
                                       << "0 1 2 3 4" << 0;
    // The partner's contacts sit at 0, 3 and 9. Leaving them out does not shorten the batch, it
    // reaches further into the log: 1, 2, 4, 5 and 6 make the five asked for.
    QTest::newRow("own contacts before, among and after the batch") << 5 << 5 << "Q1ABC"
                                                                    << "0:Q1ABC 3:q1abc 9:Q1ABC"
                                                                    << ""
                                                                    << "1 2 4 5 6" << 0;
    // Q1ABC and Q1ABC/P are two stations. The contact with Q1ABC/P at index 0 may go to Q1ABC, and
    // neither the 9 QTCs of the portable call nor the 10 of Q2XYZ count against it.
    QTest::newRow("own contacts only count for their station") << 5 << 5 << "Q1ABC"
                                                               << "0:Q1ABC/P 1:Q1ABC 2:Q2XYZ"
                                                               << "sent/Q1ABC/P:9 received/Q2XYZ:10"
                                                               << "0 2 3 4 5" << 0;
    QTest::newRow("portable partner") << 5 << 5 << "q1abc/p"
                                      << "0:Q1ABC/P 1:Q1ABC"
                                      << "sent/Q1ABC:10 sent/used/Q1ABC/P:2"
                                      << "1 2 3 4 5" << 2;
    // 2 + 4 + 1 make 7 from three folders, one of them stored as q1abc. Three are left, and as
    // index 1 is the partner's own contact they are 0, 2 and 3.
    QTest::newRow("7 exchanged leave 3 of 5")
        << 5 << 5 << "Q1ABC"
        << "1:Q1ABC"
        << "sent/Q1ABC:2 received/used/Q1ABC:4 sent/used/q1abc:1"
        << "0 2 3" << 7;
    QTest::newRow("7 exchanged leave 3 of 10") << 10 << 10 << "Q1ABC"
                                               << ""
                                               << "received/Q1ABC:7"
                                               << "0 1 2" << 7;
    QTest::newRow("7 exchanged, operator asks 8") << 0 << 8 << "Q1ABC"
                                                  << ""
                                                  << "sent/used/Q1ABC:3 received/used/Q1ABC:4"
                                                  << "0 1 2" << 7;
    QTest::newRow("operator asks 2 of the 3 left") << 0 << 2 << "Q1ABC"
                                                   << ""
                                                   << "sent/Q1ABC:7"
                                                   << "0 1" << 7;
    QTest::newRow("10 exchanged") << 10 << 10 << "Q1ABC"
                                  << ""
                                  << "sent/Q1ABC:5 received/Q1ABC:3 received/used/Q1ABC:2"
                                  << "" << 10;
    QTest::newRow("13 exchanged") << 5 << 5 << "Q1ABC"
                                  << "0:Q1ABC"
                                  << "sent/used/Q1ABC:10 received/Q1ABC:3"
                                  << "" << 13;
    // Asking for 0 does not get round the limit: with 13 exchanged even an empty batch is refused.
    QTest::newRow("13 exchanged, operator asks 0") << 0 << 0 << "Q1ABC"
                                                   << ""
                                                   << "received/used/Q1ABC:13"
                                                   << "" << 13;
    // All three contacts are the partner's, so the batch is empty but valid. It is saved under a
    // number and marks nothing as used.
    QTest::newRow("only the partner's contacts left") << 10 << 10 << "Q1ABC"
                                                      << "0:Q1ABC 1:Q1ABC 2:Q1ABC"
                                                      << ""
                                                      << "" << 0;
}

void SendDialogTest::generateKeepsTheQtcRules() {
    QFETCH(int, setting);
    QFETCH(int, asked);
    QFETCH(QString, call);
    QFETCH(QString, log_calls);
    QFETCH(QString, stored);
    QFETCH(QString, batch);
    QFETCH(int, exchanged);
    // 12 contacts, or 3 when the log is to hold only the partner's.
    std::vector<std::string> lines = contacts(
        QTest::currentDataTag() == QByteArray("only the partner's contacts left") ? 3 : 12);
    // An entry such as "3:q1abc" replaces contact 3 by one with that call at the same minute. Its
    // number is written "03", and expected_rows reads it back from the changed line.
    for (const QString& entry : log_calls.split(' ', Qt::SkipEmptyParts)) {
        const int at = entry.section(':', 0, 0).toInt();
        lines[at] = contact(entry.section(':', 1).toStdString(), 18, at, "0" + std::to_string(at));
    }
    Env env(setting, lines);
    store_batches(env, stored);
    // Read after the stored batches are in place and before the dialog can add one. The rows store
    // different numbers of batches, so the number expected in the header cannot be a fixed one.
    const int k = next_batch_number(BatchKind::Sent);
    env.open(call);
    QSpinBox* size = env.get<QSpinBox>("QSOCount");
    const QString upper = call.toUpper();
    if (setting == 0) {
        // Before any batch the count of the call given at start shows.
        QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                     QStringLiteral("%1 (country unknown): %2 of 10 QTCs exchanged")
                         .arg(upper)
                         .arg(exchanged));
        size->setValue(asked);
        env.click("btnGenerate");
    }
    QTRY_COMPARE(
        env.get<QLabel>("exchanged_label")->text(),
        QStringLiteral("%1 (country unknown): %2 of 10 QTCs exchanged").arg(upper).arg(exchanged));

    // At the limit the sequence ends here: one box, a form still idle, nothing to send or save.
    if (exchanged >= 10) {
        // Refused: one error box, nothing generated.
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].text,
                 QStringLiteral("%1 QTCs already exchanged with %2.").arg(exchanged).arg(upper));
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
        QCOMPARE(env.boxes.shown()[0].flags, 16);
        QCOMPARE(env.rows(), QStringList(10, "--"));
        QCOMPARE(env.get<QLabel>("qtc_label")->text(),
                 QStringLiteral("QTC for ......\nQTC .../..."));
        QVERIFY(!env.button("btnSave")->isEnabled());
        QVERIFY(!env.button("btnSendAll")->isEnabled());
        QVERIFY(env.enabled_send_buttons().isEmpty());
        return;
    }
    QVERIFY(env.boxes.shown().empty());
    QStringList expected;
    for (const int i : numbers(batch)) {
        expected += expected_rows(lines, i, 1);
    }
    // The size really made, which may be less than asked: 8 asked with 7 exchanged gives 3.
    const int n = static_cast<int>(expected.size());
    QCOMPARE(env.rows().mid(0, n), expected);
    QCOMPARE(env.rows().mid(n), QStringList(10 - n, "--"));
    QCOMPARE(env.get<QLabel>("qtc_label")->text(),
             QStringLiteral("QTC for %1\r\nQTC %2/%3 %2/%3").arg(upper).arg(k).arg(n));
    // Include is set to the size of the batch made. Had it stayed at the 5 asked while the batch
    // has 3, the fields would no longer match the batch and Send and Save would be disabled.
    QCOMPARE(size->value(), n);
    QCOMPARE(env.enabled_send_buttons().size(), n);

    // The file holds the batch and no more; only its contacts are used.
    env.click("btnSave");
    // The file name is built from the call as the row gives it, q1abc/p in one case, and has to
    // meet the one the dialog used for the call in capitals.
    const fs::path saved = env.data("sent/" + batch_file_name(k, call.toStdString()));
    QCOMPARE(file_lines(saved).mid(3), expected);
    std::vector<std::string> used;
    for (const int i : numbers(batch)) {
        used.push_back(lines[i]);
    }
    QCOMPARE(env.used_log(), qstrings(used));
    QVERIFY(exchanged + n <= 10);
    // The count line takes in the batch just saved, for instance 7 + 3 = 10.
    QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                 QStringLiteral("%1 (country unknown): %2 of 10 QTCs exchanged")
                     .arg(upper)
                     .arg(exchanged + n));
}

void SendDialogTest::partnersContactsWaitForTheNextStation() {
    std::vector<std::string> lines = contacts(6);
    // Contact 1 is with the station that gets the batch, so contacts 0, 2 and 3 go out in its
    // place.
    lines[1] = contact("Q2XYZ", 18, 1, "002");
    Env env(3, lines);
    env.open(QStringLiteral("Q2XYZ"));
    QCOMPARE(env.rows().mid(0, 3), expected_rows(lines, 0, 1) + expected_rows(lines, 2, 2));
    env.click("btnSave");
    // The contact passed over must not be marked as used, or it would be lost for the other
    // stations.
    QCOMPARE(env.used_log(), qstrings({lines[0], lines[2], lines[3]}));

    // The next station gets the contact with Q2XYZ first.
    env.dialog.reset();
    reset_app_end_for_testing();
    env.open(QStringLiteral("Q3AB"));
    QCOMPARE(env.get<QLabel>("QSOCount_label")->text(), QStringLiteral("QSOs (3 found in log)"));
    // Three contacts are left. Contact 1 comes first, since the log order counts and not the time
    // it was passed over, then 4 and 5.
    QCOMPARE(env.rows().mid(0, 3), expected_rows(lines, 1, 1) + expected_rows(lines, 4, 2));
    QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                 QStringLiteral("Q3AB (country unknown): 0 of 10 QTCs exchanged"));
}

// Once Call or Include no longer show what the batch was generated for, the
// batch is off the air: Send and Save are disabled and the note under the
// table says why, until the fields show it again or Generate runs anew.
// Save then stores the batch shown under the call it was generated for.
void SendDialogTest::callOrIncludeChangedAfterGenerateTakeTheBatchOffTheAir() {
    const std::vector<std::string> lines = contacts(25);
    const QString note = QStringLiteral("Call or Include changed: Generate again to send or save.");
    Env env(5, lines);
    env.open(QStringLiteral("Q1ABC"));
    QLabel* stale = env.get<QLabel>("stale_label");
    QSpinBox* include = env.get<QSpinBox>("QSOCount");
    QLineEdit* call = env.get<QLineEdit>("Call");
    // On the air takes all of it: both buttons, as many Send #k buttons as Include says, and no
    // note. off_air is not simply its opposite, so a dialog with part of its buttons disabled
    // fails both.
    const auto on_air = [&] {
        return env.button("btnSendAll")->isEnabled() && env.button("btnSave")->isEnabled() &&
               env.enabled_send_buttons().size() == include->value() && stale->text().isEmpty();
    };
    const auto off_air = [&] {
        return !env.button("btnSendAll")->isEnabled() && !env.button("btnSave")->isEnabled() &&
               env.enabled_send_buttons().isEmpty() && stale->text() == note;
    };
    QVERIFY(on_air());

    struct Change {
        const char* what;
        std::function<void()> make;
    } const changes[] = {
        {"fewer rows", [&] { include->setValue(2); }},
        {"more rows", [&] { include->setValue(7); }},
        {"another call typed",
         [&] {
             // Clearing and typing go through the field's own handling, so the letters arrive in
             // capitals as they would from the operator.
             call->clear();
             QTest::keyClicks(call, "q2xyz");
         }},
        {"a letter added", [&] { QTest::keyClicks(call, "p"); }},
    };
    // Each change starts from a batch on the air and is undone at the end of its turn, so the
    // changes can be listed in any order.
    for (const Change& change : changes) {
        change.make();
        QVERIFY2(off_air(), change.what);
        // The note must fit the label on one line; a longer wording or a wider font would show
        // here as a cut text.
        QVERIFY(stale->fontMetrics().horizontalAdvance(note) <= stale->contentsRect().width());
        // Clicks and keys on the disabled buttons do nothing.
        env.click("btnSendAll");
        env.click("btnSave");
        // The absence of message.txt is proof because nothing has been sent in this test yet. The
        // first Send ALL has to stay after this loop.
        QVERIFY2(!fs::exists(env.data("message.txt")), change.what);
        QVERIFY2(env.sent_files().empty(), change.what);
        // Back to what was generated: the batch is on the air again.
        include->setValue(5);
        call->setText(QStringLiteral("Q1ABC"));
        QVERIFY2(on_air(), change.what);
    }
    QVERIFY(env.boxes.shown().empty());

    // Generate for the new call and size: that batch goes out and is
    // stored, under its own call.
    include->setValue(2);
    call->setText(QStringLiteral("Q2XYZ"));
    // New values in both fields do not make a new batch by themselves; the old one is off the air
    // until Generate runs.
    QVERIFY(off_air());
    env.click("btnGenerate");
    QVERIFY(on_air());
    env.click("btnSendAll");
    QCOMPARE(env.message(), QString::fromStdString(
                                send_all_text(batch_header("Q2XYZ", 1, 2),
                                              {"--", expected_rows(lines, 0, 1)[0].toStdString(),
                                               expected_rows(lines, 1, 1)[0].toStdString()}) +
                                "\r\n"));
    env.click("btnSave");
    // The batch for Q1ABC was not saved, so the one for Q2XYZ is still number 1 and takes the
    // first two contacts.
    QCOMPARE(env.sent_files(), std::vector<std::string>{"001_Q2XYZ.txt"});
    QCOMPARE(file_lines(env.data("sent/001_Q2XYZ.txt")),
             (QStringList{"QTC for Q2XYZ", "QTC 1/2 1/2", "--"} + expected_rows(lines, 0, 2)));
    QCOMPARE(env.used_log(), qstrings({lines.begin(), lines.begin() + 2}));
}

// Every action of the dialog from the keyboard: each key with the focus
// where the operator has it, and what it does.
void SendDialogTest::keysRunTheDialog_data() {
    // key and modifiers are plain ints in the table and are turned back into Qt's types where the
    // key is pressed. effect is a word the test branches on: "#9" means that line was sent, "focus
    // Call" names the widget that must get the focus.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    const int alt = Qt::AltModifier;
    QTest::addRow("Enter in Call generates") << "Call" << int(Qt::Key_Return) << 0 << "generated";
    QTest::addRow("Alt+G generates") << "QSOCount" << int(Qt::Key_G) << alt << "generated";
    QTest::addRow("Alt+A sends ALL") << "Call" << int(Qt::Key_A) << alt << "all";
    QTest::addRow("Alt+1 sends line 1") << "Call" << int(Qt::Key_1) << alt << "#1";
    QTest::addRow("Alt+9 sends line 9") << "btnSendAll" << int(Qt::Key_9) << alt << "#9";
    QTest::addRow("Alt+0 sends line 10") << "Call" << int(Qt::Key_0) << alt << "#10";
    QTest::addRow("Alt+S saves") << "Call" << int(Qt::Key_S) << alt << "saved";
    QTest::addRow("Escape asks as Cancel does") << "Call" << int(Qt::Key_Escape) << 0 << "asked";
    QTest::addRow("Alt+C goes to Call") << "btnSave" << int(Qt::Key_C) << alt << "focus Call";
    QTest::addRow("Alt+I goes to Include") << "Call" << int(Qt::Key_I) << alt << "focus QSOCount";
}

void SendDialogTest::keysRunTheDialog() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    const std::vector<std::string> lines = contacts(25);
    Env env(10, lines);
    TSend& dialog = env.open(QString());
    dialog.activateWindow();
    // Shortcuts and mnemonics reach the dialog while its window is active, and
    // QApplication::focusWidget() is null without an active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(env.get<QLineEdit>("Call"), "q1abc");
    // For the two keys that generate, the form is left without a batch, so that the rows can come
    // from nothing but the key.
    if (effect != "generated") {
        env.click("btnGenerate");
    }
    QWidget* start = env.get<QWidget>(qPrintable(focus));
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);
    // Escape with a batch on screen asks a question. No keeps the dialog open, which that case
    // checks; in the other cases any box at all is a failure.
    env.boxes.answer(kIdNo);
    // The key goes to the widget with the focus, not to the target of the shortcut, so it has to
    // find its way from wherever the operator is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    const auto line = [&](int k) {
        return QString::fromStdString(
            send_qso_text(k, expected_rows(lines, k - 1, 1)[0].toStdString()) + "\r\n");
    };
    // Gives an empty text while message.txt does not exist, so the waiting comparisons below can
    // poll before the send has written it.
    const auto sent = [&] {
        return fs::exists(env.data("message.txt")) ? env.message() : QString();
    };
    // A mnemonic presses its button a moment later, as a click would.
    if (effect == "generated") {
        QTRY_COMPARE(env.rows(), expected_rows(lines, 0, 10));
        QVERIFY(env.button("btnSendAll")->isEnabled());
    } else if (effect == "all") {
        QTRY_VERIFY(sent().startsWith(QStringLiteral("******  QTC  for  Q1ABC")));
    } else if (effect == "#1") {
        QTRY_COMPARE(sent(), line(1));
    } else if (effect == "#9") {
        QTRY_COMPARE(sent(), line(9));
    } else if (effect == "#10") {
        QTRY_COMPARE(sent(), line(10));
    } else if (effect == "saved") {
        QTRY_COMPARE(env.sent_files(), std::vector<std::string>{"001_Q1ABC.txt"});
        QVERIFY(app_end_requested());
    } else if (effect == "asked") {
        // One box, and because it was answered No the program does not end and the window stays.
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Are you sure?"));
        QCOMPARE(env.boxes.shown()[0].flags, kMbYesNo | kMbIconQuestion | kMbDefButton2);
        QVERIFY(!app_end_requested());
        QVERIFY(dialog.isVisible());
    } else {
        // mid(6) cuts off "focus " and leaves the object name.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), effect.mid(6));
    }
    if (effect != "asked") {
        QVERIFY(env.boxes.shown().empty());
    }
    // A key that missed its target and hit Save would leave a file behind.
    if (effect != "saved") {
        QVERIFY(env.sent_files().empty());
    }
}

// Escape with no batch on screen ends at once, like Cancel; after an error
// box the focus is on the field the message names.
void SendDialogTest::escapeWithoutBatchEndsAndErrorsFocusTheirField() {
    {
        Env env(0, contacts(5));
        TSend& dialog = env.open(QString());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(app_end_requested());
        QVERIFY(env.boxes.shown().empty());
    }
    {
        Env env(0, contacts(5));
        TSend& dialog = env.open(QString());
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        env.button("btnGenerate")->setFocus();
        env.click("btnGenerate");
        QCOMPARE(env.boxes.texts(), QStringList{"Enter call"});
        QCOMPARE(dialog.focusWidget(), env.get<QWidget>("Call"));
    }
    {
        // Ten QTCs already went to Q2XYZ.
        Env env(0, contacts(15));
        store_batches(env, QStringLiteral("sent/Q2XYZ:10"));
        TSend& dialog = env.open(QStringLiteral("Q2XYZ"));
        // With setting 0 the dialog opened without a batch and without a complaint about the
        // limit. The one box counted below therefore comes from Generate.
        env.get<QSpinBox>("QSOCount")->setValue(3);
        env.button("btnGenerate")->setFocus();
        env.click("btnGenerate");
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
        QCOMPARE(dialog.focusWidget(), env.get<QWidget>("Call"));
    }
}

// The CALL column shows a long call whole in the dialog's font, Linux's
// default and one half as large again; the rows and the Send #k buttons
// beside them grow with the font, each button level with its row.
void SendDialogTest::callColumnShowsALongCallWhole_data() {
    // Two sizes, each set either before the dialog is built or while it is open. The second way
    // checks that the layout is worked out anew when the font changes and is not fixed in the
    // constructor.
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("later"); // the font comes once the window is open
    QTest::newRow("DejaVu Sans 9 pt") << 9.0 << false;
    QTest::newRow("DejaVu Sans 13.5 pt") << 13.5 << false;
    QTest::newRow("DejaVu Sans 13.5 pt once open") << 13.5 << true;
    QTest::newRow("DejaVu Sans 9 pt once open") << 9.0 << true;
}

void SendDialogTest::callColumnShowsALongCallWhole() {
    QFETCH(double, points);
    QFETCH(bool, later);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    const QFont usual = QApplication::font();
    // QCOMPARE returns from the function on a failure, so the usual font is put back by a guard,
    // not by a last line. Otherwise the tests that follow would run with this one.
    const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
    if (later) {
        // Opened at the other font first.
        QFont other = font;
        // Picks the size that is not under test, 9 points for 13.5 and the other way round, so the
        // later change is a real one.
        other.setPointSizeF(points > 10 ? 9.0 : 13.5);
        QApplication::setFont(other);
    } else {
        QApplication::setFont(font);
    }
    // Twelve characters in the call and four digits in the number, the wide values that the CALL
    // and NR columns have to hold.
    Env env(10, {contact("OH0/DL5XYZ/P", 9, 15, "1017"), contact("Q1AB", 9, 16, "002")});
    TSend& dialog = env.open(QStringLiteral("Q2XYZ"));
    if (later) {
        QApplication::setFont(font);
        // Delivers the events posted by the font change before anything is measured.
        QCoreApplication::sendPostedEvents();
    }
    const QTableWidget* table = env.get<QTableWidget>("qtcsg");
    const int line = QFontMetrics(font).height();
    QVERIFY(table->rowHeight(0) > line);
    QVERIFY(table->horizontalHeader()->height() > line);
    // Each Send #k level with row k, once the window has laid itself out.
    const auto misplaced = [&] {
        QStringList out;
        // Button and row live in different parents, so both tops are mapped to the dialog before
        // they are compared. One pixel of difference in the top is allowed, none in the height.
        // The result describes each pair that is off, which makes a failure readable.
        for (int k = 1; k <= 10; ++k) {
            const int top = env.send_button(k)->mapTo(&dialog, QPoint()).y();
            const int height = env.send_button(k)->height();
            const QRect row = table->visualRect(table->model()->index(k - 1, 0));
            const int row_top = table->viewport()->mapTo(&dialog, row.topLeft()).y();
            if (std::abs(top - row_top) > 1 || height != table->rowHeight(k - 1)) {
                out << QStringLiteral("Send #%1 at %2, %3 high; row at %4, %5 high")
                           .arg(k)
                           .arg(top)
                           .arg(height)
                           .arg(row_top)
                           .arg(table->rowHeight(k - 1));
            }
        }
        return out;
    };
    QTRY_COMPARE(misplaced(), QStringList());
    QVERIFY(table->verticalHeader()->length() <= table->viewport()->height());
    const QString call = QStringLiteral("OH0/DL5XYZ/P");
    QCOMPARE(table->item(0, 1)->text(), call);
    // Qt's styles draw an item's text with the focus frame margin plus one pixel on either side. A
    // column no wider than the bare text would show it shortened.
    const int margin =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const QFontMetrics metrics(table->font());
    QVERIFY2(metrics.horizontalAdvance(call) + margin <= table->columnWidth(1),
             qPrintable(QString::number(metrics.horizontalAdvance(call)) + " in " +
                        QString::number(table->columnWidth(1))));
    // The same margin applies to the widest number and a time, so that widening CALL does not
    // happen at the cost of its neighbours.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("1017")) + margin <= table->columnWidth(2));
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("0915")) + margin <= table->columnWidth(0));
    QVERIFY(table->horizontalHeader()->length() <= table->viewport()->width());
}

void SendDialogTest::callWithASlashIsSavedUnderAnEncodedName() {
    const std::vector<std::string> lines = contacts(2);
    Env env(10, lines);
    env.open(QStringLiteral("q1abc/p"));
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    // The slash becomes %2F in the name, since as it stands it would point into a folder
    // 001_Q1ABC. Inside the file the call keeps its slash.
    QCOMPARE(env.sent_files(), std::vector<std::string>{"001_Q1ABC%2FP.txt"});
    QCOMPARE(file_lines(env.data("sent/001_Q1ABC%2FP.txt")).first(),
             QStringLiteral("QTC for Q1ABC/P"));
    QVERIFY(app_end_requested());
}

void SendDialogTest::failedSaveKeepsTheDialogAndUsedLog() {
    const std::vector<std::string> lines = contacts(4);
    Env env(10, lines);
    TSend& dialog = env.open(QStringLiteral("Q1ABC"));
    // Without the folder the batch file cannot be written, so Save has to fail.
    fs::remove_all(env.data("sent"));
    env.click("btnSave");
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
    QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(env.boxes.shown()[0].flags, 16);
    QVERIFY(env.boxes.shown()[0].text.contains("001_Q1ABC.txt"));
    // No contact may be marked when its batch was not stored. Marked contacts are not offered
    // again, so they would be lost to every later batch.
    QCOMPARE(fs::file_size(env.data("used.log")), std::uintmax_t(0));
    QVERIFY(!app_end_requested());
    QVERIFY(dialog.isVisible());
    QCOMPARE(env.rows().mid(0, 4), expected_rows(lines, 0, 4));

    // Once the folder is back, Save works from the same screen.
    fs::create_directory(env.data("sent"));
    env.click("btnSave");
    QCOMPARE(env.sent_files(), std::vector<std::string>{"001_Q1ABC.txt"});
    QCOMPARE(env.used_log(), qstrings(lines));
    QVERIFY(app_end_requested());
}

void SendDialogTest::cancelAndCloseAskOnlyWithABatchOnScreen() {
    const QString question = QStringLiteral(
        "Do you want to exit without marking the QTC as sent? QSOs visible on the screen will be "
        "reused next time.");
    {
        // No batch: Cancel and the window close end at once.
        Env env(0, contacts(5));
        TSend& dialog = env.open(QStringLiteral("Q1ABC"));
        env.click("btnCancel");
        QVERIFY(app_end_requested());
        reset_app_end_for_testing();
        // close() returns false even though the program is to end. The dialog refuses the close
        // event and asks for the end through the flag, so the return value does not tell whether
        // the operator is leaving; the flag does.
        QVERIFY(!dialog.close());
        QVERIFY(app_end_requested());
        QVERIFY(env.boxes.shown().empty());
    }
    {
        Env env(10, contacts(5));
        TSend& dialog = env.open(QStringLiteral("Q1ABC"));
        // The answer for the next box has to be set before the click, because the click does not
        // return until the box is answered.
        env.boxes.answer(kIdNo);
        env.click("btnCancel");
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].text, question);
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Are you sure?"));
        // Leaving is the answer that loses something: No is the default.
        QCOMPARE(env.boxes.shown()[0].flags, kMbYesNo | kMbIconQuestion | kMbDefButton2);
        QVERIFY(!app_end_requested());

        env.boxes.answer(kIdNo);
        // Closing the window takes the same way as Cancel: same question, and after No the batch
        // stays and can be saved.
        QVERIFY(!dialog.close());
        QCOMPARE(env.boxes.shown().size(), std::size_t(2));
        QVERIFY(dialog.isVisible());
        QVERIFY(!app_end_requested());
        QCOMPARE(env.rows().size(), 10);
        QVERIFY(env.button("btnSave")->isEnabled());

        env.boxes.answer(kIdYes);
        // Yes ends the program but stores nothing: no file in sent and an empty used.log, so the
        // contacts come up again next time.
        QVERIFY(!dialog.close());
        QVERIFY(app_end_requested());
        QCOMPARE(env.sent_files().size(), std::size_t(0));
        QCOMPARE(fs::file_size(env.data("used.log")), std::uintmax_t(0));
    }
}

void SendDialogTest::sendLineAndSendAllTransmitTheirTexts() {
    Env env(3, {contact("Q1AA", 9, 13, "015"), contact("Q1AB", 9, 14, "016"),
                contact("Q1ABC", 9, 15, "017")});
    env.open(QStringLiteral("Q2XYZ"));
    env.click("btnSend3");
    // A single line goes out three times between stars, with its number in front. Send 3 is
    // clicked before Send 1 to show that the lines need no order.
    QCOMPARE(env.message(),
             QStringLiteral("*** #3: 0915-Q1ABC-017 * 0915-Q1ABC-017 * 0915-Q1ABC-017  ***\r\n"));
    env.click("btnSend1");
    QCOMPARE(env.message(),
             QStringLiteral("*** #1: 0913-Q1AA-015 * 0913-Q1AA-015 * 0913-Q1AA-015  ***\r\n"));
    // Different buttons follow one another here without a wait. The double-click interval holds
    // back the same button, not the next one.
    env.click("btnSendAll");
    QCOMPARE(env.message(),
             QStringLiteral("******  QTC  for  Q2XYZ          QTC  1/3  1/3   ***  --   ***  "
                            "0913-Q1AA-015   ***  0914-Q1AB-016   ***  0915-Q1ABC-017  "
                            "******\r\n"));
    // Transmitting stores nothing and leaves the dialog as it was.
    QCOMPARE(env.sent_files().size(), std::size_t(0));
    QVERIFY(!app_end_requested());
    QVERIFY(env.boxes.shown().empty());
}

void SendDialogTest::noUnusedContactEndsTheProgram() {
    const std::vector<std::string> lines = contacts(2);
    Env env(10, lines);
    // Marks the whole log as used before the dialog opens, so the dialog finds nothing to offer
    // and gives up by itself, without a click.
    append_used_log(lines);
    env.open(QStringLiteral("Q1ABC"));
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
    QCOMPARE(env.boxes.shown()[0].text, QStringLiteral("0 valid (unused) QSOs found in log."));
    QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(env.boxes.shown()[0].flags, 48);
    QVERIFY(app_end_requested());
    QCOMPARE(env.get<QLabel>("QSOCount_label")->text(), QStringLiteral("QSOs (0 found in log)"));
    QCOMPARE(env.sent_files().size(), std::size_t(0));
}

void SendDialogTest::unreadableLogLeavesOnlyCancel() {
    Env env(10, contacts(3));
    // The settings still name the log, but the file is gone when the dialog opens. That is an
    // error with the path in its text, not the same as a log with no contact left, which ends the
    // program.
    fs::remove(env.log);
    env.open(QStringLiteral("Q1ABC"));
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
    QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(env.boxes.shown()[0].flags, 16);
    QVERIFY2(env.boxes.shown()[0].text.contains(QString::fromStdString(from_path(env.log))),
             qPrintable(env.boxes.shown()[0].text));
    QVERIFY(!app_end_requested());
    QVERIFY(!env.button("btnGenerate")->isEnabled());
    QVERIFY(!env.button("btnSendAll")->isEnabled());
    env.click("btnCancel");
    QVERIFY(app_end_requested());
    // Still one box: Cancel ended the program without a question, there being no batch to lose.
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
}

// A line end copied with the call (the usual way a call is pasted) or any
// other control character never reaches the field, the batch file, its name
// or message.txt; blanks stay as pasted.
void SendDialogTest::pastedCallReachesTheFilesWithoutControlCharacters_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("call");   // the field afterwards
    QTest::addColumn<QString>("file");   // the sent batch file's name
    QTest::addColumn<QString>("header"); // its first line
    QTest::addColumn<QString>("spoken"); // how message.txt gives the call

    QTest::newRow("CR LF at the end") << "q1abc\r\n"
                                      << "Q1ABC"
                                      << "001_Q1ABC.txt"
                                      << "QTC for Q1ABC"
                                      << "for  Q1ABC";
    QTest::newRow("LF at the end") << "q1abc\n"
                                   << "Q1ABC"
                                   << "001_Q1ABC.txt"
                                   << "QTC for Q1ABC"
                                   << "for  Q1ABC";
    QTest::newRow("TAB before, CR after") << "\tq1abc\r"
                                          << "Q1ABC"
                                          << "001_Q1ABC.txt"
                                          << "QTC for Q1ABC"
                                          << "for  Q1ABC";
    QTest::newRow("other C0, DEL and C1 inside") << QStringLiteral("q1\x01"
                                                                   "a\x1b"
                                                                   "b\x7f"
                                                                   "c\u0085\x1f")
                                                 << "Q1ABC"
                                                 << "001_Q1ABC.txt"
                                                 << "QTC for Q1ABC"
                                                 << "for  Q1ABC";
    // A blank is no control character and stays. It becomes %20 in the file name and two blanks in
    // message.txt, as the other blanks of that text do.
    QTest::newRow("a blank is the operator's") << "Q1 ABC"
                                               << "Q1 ABC"
                                               << "001_Q1%20ABC.txt"
                                               << "QTC for Q1 ABC"
                                               << "for  Q1  ABC";
}

void SendDialogTest::pastedCallReachesTheFilesWithoutControlCharacters() {
    QFETCH(QString, pasted);
    QFETCH(QString, call);
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(QString, spoken);
    Env env(2, {contact("Q1AA", 9, 13, "015"), contact("Q1AB", 9, 14, "016")});
    env.open(QString());
    QLineEdit* field = env.get<QLineEdit>("Call");
    QGuiApplication::clipboard()->setText(pasted);
    field->setFocus();
    // Pasting goes through the field's handling of input from the clipboard, which is where a line
    // end would come in.
    field->paste();
    // Checked before Generate: cleaning has to happen in the field itself, so that the operator
    // sees the call that will be used.
    QCOMPARE(field->text(), call);

    env.click("btnGenerate");
    env.click("btnSendAll");
    QCOMPARE(env.message(),
             QStringLiteral("******  QTC  %1          QTC  1/2  1/2   ***  --   ***  "
                            "0913-Q1AA-015   ***  0914-Q1AB-016  ******\r\n")
                 .arg(spoken));
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    QCOMPARE(env.sent_files(), std::vector<std::string>{file.toStdString()});
    // Compared byte for byte, since a stray CR or LF from the call would split the first line.
    QCOMPARE(test::slurp(env.data("sent/" + file.toStdString())),
             header.toStdString() + "\r\nQTC 1/2 1/2\r\n--\r\n0913-Q1AA-015\r\n0914-Q1AB-016\r\n");
}

// The bridge processes the program's events between its key events. A click,
// a key or a close request handled there starts nothing: the chord stays
// whole, message.txt keeps the text under way, no question opens and nothing
// is stored; the same request after the send goes through.
void SendDialogTest::requestsDuringASendStartNothing_data() {
    QTest::addColumn<QString>("sending");
    QTest::addColumn<QString>("request");
    // Two ways to send times seven requests give 14 rows, each named after its pair.
    for (const char* sending : {"btnSend1", "btnSendAll"}) {
        for (const char* request :
             {"btnSend1", "btnSend2", "btnSendAll", "btnSave", "btnCancel", "close", "space"}) {
            QTest::addRow("%s, then %s", sending, request) << sending << request;
        }
    }
}

void SendDialogTest::requestsDuringASendStartNothing() {
    QFETCH(QString, sending);
    QFETCH(QString, request);
    Env env(3, contacts(3));
    TSend& dialog = env.open(QStringLiteral("Q1ABC"));
    // Makes the request. It is used twice, once from inside a running send and once after it, so
    // both see the very same click, key or close.
    const auto ask = [&] {
        if (request == "close") {
            dialog.close();
        } else if (request == "space") {
            // The key that presses the button with the keyboard focus.
            QPushButton* focused = env.button("btnSend2");
            focused->setFocus();
            QTest::keyClick(focused, Qt::Key_Space);
        } else {
            env.click(qPrintable(request));
        }
    };

    // What the send alone gives.
    env.click(qPrintable(sending));
    // The first send runs without the recording windows, for its text alone. It is the measure for
    // message.txt after the disturbed send.
    const QString alone = env.message();
    // The next click comes after the double-click interval, as the
    // operator's next send would.
    QTest::qWait(QApplication::doubleClickInterval() + 1);

    test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
    // An optional, so that the recording windows can be taken out and put in again within this
    // function. windows is declared before it and outlives it.
    std::optional<test::InstalledWindows> desktop;
    desktop.emplace(windows);
    // Runs when the bridge lets the program handle its events in the middle of a send. It logs
    // itself and then makes the request, which puts the request at the moment under test.
    env.boxes.pump = [&] {
        windows.log.push_back("pump");
        ask();
    };
    env.boxes.answer(kIdYes); // should a question open after all
    env.click(qPrintable(sending));

    test::Log keys;
    // Keeps the key events and the searches for MixW's window. Other calls, such as those that
    // move the foreground, are left out here and looked at below.
    for (const std::string& call : windows.log) {
        if (call.starts_with("SendInput") || call.starts_with("EnumWindows")) {
            keys.push_back(call);
        }
    }
    // One search and one chord of three keys, released in the reverse order of pressing. A second
    // send started by the request would add a second search or break into the chord.
    QCOMPARE(keys, (test::Log{"EnumWindows", "SendInput 11 down", "SendInput 10 down",
                              "SendInput 7B down", "SendInput 7B up", "SendInput 10 up",
                              "SendInput 11 up"}));
    // The keyboard back to the dialog, then the events that came meanwhile.
    QCOMPARE(test::Log(windows.log.end() - 2, windows.log.end()),
             (test::Log{"SetForegroundWindow 900", "pump"}));
    QCOMPARE(env.message(), alone);
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(!app_end_requested());
    QVERIFY(env.sent_files().empty());
    QVERIFY(dialog.isVisible());

    // Afterwards the request is handled as ever.
    QTest::qWait(QApplication::doubleClickInterval() + 1);
    windows.log.clear();
    desktop.emplace(windows);
    // The request is no longer part of the pump, so this time it is made once, by the plain call
    // below.
    env.boxes.pump = [&windows] { windows.log.push_back("pump"); };
    ask();
    desktop.reset();
    env.boxes.pump = nullptr;
    // The requests end in different ways: a send leaves calls in the log, Cancel and closing open
    // the question, and Save asks for the end. Any one of them shows that the request was not
    // ignored.
    QVERIFY(!windows.log.empty() || !env.boxes.shown().empty() || app_end_requested());
}

// Two Send windows offer the same contacts; the first to save stores them.
// The other's Save stores nothing, says why and goes back to no batch, with
// the contacts left counted; Generate and Save then store those.
void SendDialogTest::saveOfContactsAnotherSendSavedIsRefused() {
    const std::vector<std::string> lines = contacts(12);
    Env env(5, lines);
    TSend& first = env.open(QStringLiteral("Q1ABC"));
    TSend second(nullptr, QStringLiteral("Q2XYZ"));
    second.show();
    QCOMPARE(env.rows().mid(0, 5), expected_rows(lines, 0, 5));

    // The second window is found through its own child, as Env looks into the first dialog alone.
    // Both work on the same data folder.
    QTest::mouseClick(second.findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(env.sent_files(), std::vector<std::string>{"001_Q2XYZ.txt"});
    // The flag was set by the second window's Save. Cleared, it can show below that the refused
    // Save does not end the program.
    reset_app_end_for_testing();

    env.click("btnSave");
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
    QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(env.boxes.shown()[0].flags, 16);
    // The text names all five contacts by their rows, so the operator can see what the other
    // station has got already.
    QCOMPARE(env.boxes.shown()[0].text,
             QStringLiteral("Nothing was saved: another Send window has saved a batch with these "
                            "contacts in the meantime: ") +
                 expected_rows(lines, 0, 5).join(QStringLiteral(", ")) +
                 QStringLiteral(". Generate a new batch from the contacts left, send it and "
                                "save it."));
    QCOMPARE(env.sent_files(), std::vector<std::string>{"001_Q2XYZ.txt"});
    // Exactly the five lines of the second window: the refused Save has not marked its contacts a
    // second time.
    QCOMPARE(env.used_log(), qstrings({lines.begin(), lines.begin() + 5}));
    QVERIFY(!app_end_requested());
    QVERIFY(first.isVisible());
    QVERIFY(!env.button("btnSave")->isEnabled());
    QVERIFY(!env.button("btnSendAll")->isEnabled());
    QVERIFY(env.enabled_send_buttons().isEmpty());
    QCOMPARE(env.rows().mid(0, 5), QStringList(5, QStringLiteral("--")));
    QCOMPARE(env.get<QLabel>("qtc_label")->text(), QStringLiteral("QTC for ......\nQTC .../..."));
    // 12 contacts less 5 leave 7. The dialog has read the state anew, so Generate does not offer
    // the contacts just lost.
    QCOMPARE(env.get<QLabel>("QSOCount_label")->text(), QStringLiteral("QSOs (7 found in log)"));

    env.click("btnGenerate");
    QCOMPARE(env.rows().mid(0, 5), expected_rows(lines, 5, 5));
    // Batch 1 was taken by the other window, so this one gets number 2, and contacts 5 to 9.
    QCOMPARE(env.get<QLabel>("qtc_label")->text(), QStringLiteral("QTC for Q1ABC\r\nQTC 2/5 2/5"));
    env.click("btnSave");
    QVERIFY(app_end_requested());
    QCOMPARE(file_lines(env.data("sent/002_Q1ABC.txt")).mid(3), expected_rows(lines, 5, 5));
    QCOMPARE(env.used_log(), qstrings({lines.begin(), lines.begin() + 10}));
}

// With no MixW window, or more than one, Send ALL and Send #k send nothing
// and say why; the batch stays on screen to be sent once MixW is there.
void SendDialogTest::sendWithoutOneMixWWindowSaysSoAndSendsNothing() {
    struct Case {
        const char* what;
        // The windows on the desktop: number, title and, where given, whether the window is
        // visible. In the second case MixW's window is there but hidden, and it does not count as
        // found.
        std::vector<test::RecordingWindows::Window> windows;
        QString error;
    } const cases[] = {
        {"no window", {}, "No window whose title contains \"MixW\" is open, so nothing was sent."},
        {"MixW minimised to nothing but a hidden window",
         {{2, "MixW 3.2 - Q1TEST", false}, {3, "Untitled - Notepad"}},
         "No window whose title contains \"MixW\" is open, so nothing was sent."},
        {"MixW and a terminal showing its log",
         {{2, "MixW 3.2 - Q1TEST"}, {5, "less ~/.wine/drive_c/MixW/N0NVX.log"}},
         "2 windows have a title that contains \"MixW\", so nothing was sent:\n"
         "\"MixW 3.2 - Q1TEST\"\n\"less ~/.wine/drive_c/MixW/N0NVX.log\"\n"
         "Make the MixW window title in Settings more specific, so that only MixW's window "
         "holds it."},
    };
    for (const Case& c : cases) {
        // Both kinds of send must be held back in the same way. Each pair gets a fresh Env, so the
        // missing message.txt and the single box belong to this click.
        for (const char* button : {"btnSendAll", "btnSend2"}) {
            const QByteArray what = QByteArray(c.what) + ", " + button;
            Env env(3, contacts(3));
            TSend& dialog = env.open(QStringLiteral("Q1ABC"));
            test::RecordingWindows windows(c.windows, 900);
            const test::InstalledWindows desktop(windows);
            env.click(button);
            QCOMPARE(env.boxes.shown().size(), std::size_t(1));
            QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
            QCOMPARE(env.boxes.shown()[0].text, c.error);
            QVERIFY2(!fs::exists(env.data("message.txt")), what);
            // Neither a key nor a change of the foreground may happen. Keys sent without knowing
            // the window would land in whatever program is in front.
            for (const std::string& call : windows.log) {
                QVERIFY2(!call.starts_with("SendInput") && !call.starts_with("SetForeground"),
                         what);
            }
            QVERIFY2(env.sent_files().empty(), what);
            QVERIFY2(dialog.isVisible() && dialog.isEnabled() && !app_end_requested(), what);
            // After the box the batch is as usable as before: it can be saved, and the three Send
            // buttons are enabled.
            QVERIFY2(env.button("btnSave")->isEnabled(), what);
            QCOMPARE(env.enabled_send_buttons().size(), 3);
        }
    }
}

// A click sends once, and so does a double click or a bouncing button: the
// second click of the same button within the double-click interval after
// the send is dropped. Another button, or the same one later, sends.
void SendDialogTest::oneClickSendsOnce() {
    Env env(3, contacts(3));
    env.open(QStringLiteral("Q1ABC"));
    int sends = 0;
    // Runs the clicks against a fresh recording and counts one key of the chord, pressed once per
    // send. The desktop is taken out again at the end of each count.
    const auto count_sends = [&](const std::function<void()>& clicks) {
        test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
        const test::InstalledWindows desktop(windows);
        clicks();
        sends = static_cast<int>(
            std::count(windows.log.begin(), windows.log.end(), std::string("SendInput 7B down")));
        return sends;
    };
    QPushButton* send1 = env.send_button(1);
    // A double click as the window system delivers it: press, release, the
    // second press as a double click, release.
    QCOMPARE(count_sends([&] {
                 QTest::mouseClick(send1, Qt::LeftButton);
                 const QPointF at = QRectF(send1->rect()).center();
                 // The events are built by hand to give a double click its true order. The centre
                 // of the button is used for both, with the matching point on the screen.
                 QMouseEvent twice(QEvent::MouseButtonDblClick, at, send1->mapToGlobal(at),
                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                 QApplication::sendEvent(send1, &twice);
                 QMouseEvent up(QEvent::MouseButtonRelease, at, send1->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(send1, &up);
             }),
             1);
    QTest::qWait(QApplication::doubleClickInterval() + 1);
    // Two separate clicks in quick succession (a bounce Qt does not see as
    // a double click, or keys that press the button twice).
    QCOMPARE(count_sends([&] {
                 env.click("btnSend1");
                 env.click("btnSend1");
                 // click() presses the button without any mouse event, so a guard that looks at
                 // mouse events alone would let this one through.
                 send1->click();
             }),
             1);
    // The dropped clicks are dropped in silence; a message box would stop an operator whose button
    // bounces.
    QVERIFY(env.boxes.shown().empty());
    // Another button at once, or the same one after the interval, sends.
    QCOMPARE(count_sends([&] { env.click("btnSend2"); }), 1);
    // The interval has to pass between the uses of a button. Without the wait the next click would
    // be dropped and the count would be 0.
    QTest::qWait(QApplication::doubleClickInterval() + 1);
    QCOMPARE(count_sends([&] { env.click("btnSend2"); }), 1);
    QTest::qWait(QApplication::doubleClickInterval() + 1);
    // Alt+2 held down: the keyboard repeats it, and line 2 goes out once.
    {
        test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
        const test::InstalledWindows desktop(windows);
        const auto chords = [&windows] {
            return std::count(windows.log.begin(), windows.log.end(),
                              std::string("SendInput 7B down"));
        };
        QWindow* window = send1->window()->windowHandle();
        // The key goes in through the window, the way the platform delivers it, so that the
        // shortcut handling is part of the test. The true in the loop marks the event as a repeat
        // of a key held down.
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_2, Qt::AltModifier, "2");
        for (int repeat = 0; repeat < 3; ++repeat) {
            qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_2, Qt::AltModifier, "2", true);
        }
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_2, Qt::AltModifier, "2");
        // The key presses the button as a click does: down, up a moment later.
        QTRY_COMPARE(chords(), 1);
        QTRY_VERIFY(!env.send_button(2)->isDown());
        // Waits out the interval after the first send. A repeat that was merely put off would have
        // sent by then, and the count would be 2.
        QTest::qWait(QApplication::doubleClickInterval() + 1);
        QCOMPARE(chords(), 1);
    }
    QCOMPARE(env.message(),
             QStringLiteral("*** #2: 1801-Q1AAB-002 * 1801-Q1AAB-002 * 1801-Q1AAB-002  ***\r\n"));
}

// While a send runs the dialog is disabled, its buttons greyed, so the
// operator sees that a click does nothing; afterwards each button is as it
// was and the focus is back on the button that was clicked. No text field
// gains or loses the focus on the way.
void SendDialogTest::buttonsLookDisabledWhileASendRuns() {
    Env env(3, contacts(5));
    TSend& dialog = env.open(QStringLiteral("Q1ABC"));
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QStringList enabled_before;
    for (const QPushButton* b : buttons) {
        if (b->isEnabled()) {
            enabled_before << b->objectName();
        }
    }
    // Makes sure that the list holds the enabled and lacks the disabled buttons, 3 of the 5
    // contacts being in the batch. Otherwise the comparison before and after could pass on an
    // empty list.
    QVERIFY(enabled_before.contains(QStringLiteral("btnSend3")));
    QVERIFY(!enabled_before.contains(QStringLiteral("btnSend4")));

    test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
    const test::InstalledWindows desktop(windows);
    QStringList enabled_during;
    QStringList fields_focused;
    bool window_enabled_during = true;
    // Called after each recorded window call, that is, while the send is under way on this same
    // thread. The buttons are looked at once, in the middle of the chord, the focus at every call.
    windows.after_call = [&](const std::string& call_made) {
        if (call_made == "SendInput 7B down") {
            window_enabled_during = dialog.isEnabled();
            for (const QPushButton* b : buttons) {
                if (b->isEnabled()) {
                    enabled_during << b->objectName();
                }
            }
        }
        QWidget* focus = dialog.focusWidget();
        // Disabling a widget makes Qt move the focus on. A text field that got it on the way would
        // be read out or have its text selected, so any such field is noted.
        if (focus != nullptr && focus != &dialog && qobject_cast<QPushButton*>(focus) == nullptr) {
            fields_focused << focus->objectName();
        }
    };
    QPushButton* send2 = env.send_button(2);
    send2->setFocus();
    QTest::mouseClick(send2, Qt::LeftButton);
    // Without this the empty lists below would prove nothing, as they are empty also when no send
    // ran. The flag that starts as true serves the same end.
    QVERIFY(windows.log.size() > 6);
    QCOMPARE(enabled_during, QStringList());
    QVERIFY(!window_enabled_during);
    QCOMPARE(fields_focused, QStringList());

    QStringList enabled_after;
    for (const QPushButton* b : buttons) {
        if (b->isEnabled()) {
            enabled_after << b->objectName();
        }
    }
    // The disabled ones matter as well: enabling all buttons after the send would make #4 to #10
    // usable without a QTC behind them.
    QCOMPARE(enabled_after, enabled_before);
    QVERIFY(dialog.isEnabled());
    QCOMPARE(dialog.focusWidget(), send2);
}

void SendDialogTest::generateAsksWhereTheContestsRuleForbids_data() {
    // An empty question means that none may be asked. Those rows still answer No, so a question
    // asked by mistake would leave Save disabled and fail twice.
    QTest::addColumn<QString>("contest"); // the Contest setting
    QTest::addColumn<QString>("own");     // the own call of the log's contacts
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("answer"); // to the question, if one is asked
    QTest::addColumn<QString>("question");
    const QString cw = QStringLiteral(
        "The WAE DX CW rule forbids QTCs from DL1ABC (EU) to K1ABC (NA): only stations outside "
        "Europe send QTCs, and only to stations in Europe. Generate anyway?");
    QTest::newRow("WAE CW, Europe to America, No") << "DARC-WAEDC-CW"
                                                   << "DL1ABC"
                                                   << "K1ABC" << int(kIdNo) << cw;
    QTest::newRow("WAE CW, Europe to America, Yes") << "DARC-WAEDC-CW"
                                                    << "DL1ABC"
                                                    << "K1ABC" << int(kIdYes) << cw;
    // The same two calls as above with their roles exchanged, which the rule allows. The own call
    // sends and the typed call receives, so the direction has to be read that way round.
    QTest::newRow("WAE CW, America to Europe") << "DARC-WAEDC-CW"
                                               << "K1ABC"
                                               << "DL1ABC" << int(kIdNo) << QString();
    QTest::newRow("WAE RTTY, Europe to America") << "DARC-WAEDC-RTTY"
                                                 << "DL1ABC"
                                                 << "K1ABC" << int(kIdNo) << QString();
    // No continent is known for the own call, so the rule can neither allow nor forbid the batch.
    // The operator is asked, with a text of its own.
    QTest::newRow("WAE SSB, own call unknown")
        << "DARC-WAEDC-SSB"
        << "Q9ME"
        << "DL1ABC" << int(kIdNo)
        << QStringLiteral("The country file gives no continent for the own call Q9ME (unknown "
                          "to it, or /MM, /AM), so the WAE DX SSB rule cannot be checked for "
                          "this batch. Generate anyway?");
    QTest::newRow("Hell contest asks nothing") << "DARC Hell Contest"
                                               << "DL1ABC"
                                               << "DL2XYZ" << int(kIdNo) << QString();
}

void SendDialogTest::generateAsksWhereTheContestsRuleForbids() {
    QFETCH(QString, contest);
    QFETCH(QString, own);
    QFETCH(QString, call);
    QFETCH(int, answer);
    QFETCH(QString, question);
    std::vector<std::string> lines = contacts(4);
    for (std::string& line : lines) {
        // Replaces what stands before the first semicolon, the own call, and keeps the rest:
        // "Q9ME;Q1AAA;..." becomes "DL1ABC;Q1AAA;...".
        line = own.toStdString() + line.substr(line.find(';'));
    }
    Env env(0, lines);
    // The country file of the data folder wins over the packaged one.
    fs::copy_file(NORDVANE_TEST_DATA_DIR "/contest_countries.dat", env.temp.data() / "cty.dat");
    // Country file and contest have to be in place before the dialog opens and Generate consults
    // them. The Env must exist by then, because it sets up the folder and the settings.
    write_reg_string(kContest, contest.toStdString());
    TSend& dialog = env.open(QString());
    // With setting 0 and no call at the start nothing was generated on opening, so a box can come
    // from the click on Generate alone.
    env.get<QSpinBox>("QSOCount")->setValue(3);
    env.boxes.answer(answer);
    QTest::keyClicks(env.get<QLineEdit>("Call"), call);
    env.click("btnGenerate");
    // A batch is made when nothing had to be asked or the question was answered Yes. The contacts
    // go out with their order and number as in any other batch.
    const bool made = question.isEmpty() || answer == kIdYes;
    if (question.isEmpty()) {
        QVERIFY(env.boxes.shown().empty());
    } else {
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].text, question);
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Confirm"));
        // A question with No as the default.
        QCOMPARE(env.boxes.shown()[0].flags, kMbYesNo | kMbIconQuestion | kMbDefButton2);
    }
    QCOMPARE(env.button("btnSave")->isEnabled(), made);
    if (made) {
        QCOMPARE(env.get<QLabel>("qtc_label")->text(),
                 QStringLiteral("QTC for %1\r\nQTC 1/3 1/3").arg(call));
    } else {
        // No: nothing generated, and the call waits for another one.
        QCOMPARE(env.rows(), QStringList(10, "--"));
        QCOMPARE(dialog.focusWidget(), env.get<QWidget>("Call"));
    }
}

} // namespace nordvane

// The test class is defined in this source file, not in a header, so the moc output is included at
// the very end, where the class is complete.
int main(int argc, char** argv) {
    return nordvane::test::run_without_desktop<nordvane::SendDialogTest>(argc, argv);
}

#include "send_dialog_test.moc"
