#include "common/text_file.h"
#include "gui/app_end.h"
#include "gui/message_box.h"
#include "mixw/bridge.h"
#include "receive/receive_dialog.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "support/gui_test_support.h"
#include "support/recording_windows.h"
#include "support/temp_env.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

// The row fields typed in a case: row number, UTC, call, NR.
struct Typed {
    // Rows count from 1, as in the widget names. The texts are bare pointers, so they have to
    // outlive the call of fill that uses them.
    int row;
    const char* utc;
    const char* call;
    const char* nr;
};

struct Env {
    test::TempEnv temp;
    test::ScriptedDesktop boxes;
    std::unique_ptr<TReceive> dialog;

    Env() {
        create_data_folders();
        temp.configure(from_path(temp.root() / "mixw.log"));
    }
    TReceive& open(const QString& call, const std::string& check_list = {}) {
        dialog = std::make_unique<TReceive>(nullptr, call, check_list);
        dialog->show();
        return *dialog;
    }
    // Opens the window checking calls against the fixture list, and waits
    // until it has read it.
    TReceive& open_checked(const QString& call,
                           const std::string& check_list = NORDVANE_TEST_DATA_DIR
                           "/check_partial.scp") {
        TReceive& opened = open(call, check_list);
        opened.activateWindow();
        if (!QTest::qWaitForWindowActive(&opened)) {
            qFatal("the window did not become active");
        }
        // The list is read as the events after the window's showing are
        // handled.
        QCoreApplication::processEvents();
        return opened;
    }
    template <typename T = QLineEdit> T* get(const QString& name) const {
        T* widget = dialog->findChild<T*>(name);
        if (widget == nullptr) {
            qFatal("no widget %s", qPrintable(name));
        }
        return widget;
    }
    // Types into an empty field as the operator would.
    void type(const QString& field, const QString& text) const {
        QLineEdit* edit = get(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void fill(std::initializer_list<Typed> rows) const {
        for (const Typed& r : rows) {
            type(QStringLiteral("UTC%1").arg(r.row), r.utc);
            type(QStringLiteral("Call%1").arg(r.row), r.call);
            type(QStringLiteral("NR%1").arg(r.row), r.nr);
        }
    }
    // Pastes into the field after what it holds.
    void paste(const QString& field, const QString& text) const {
        QLineEdit* edit = get(field);
        QGuiApplication::clipboard()->setText(text);
        edit->setFocus();
        edit->end(false);
        edit->paste();
    }
    // The operator's paste into the field: the keys, or Paste in the
    // field's context menu.
    enum class PasteBy { CtrlV, ShiftInsert, Menu };
    void operator_paste(const QString& field, const QString& text, PasteBy by) const {
        QLineEdit* edit = get(field);
        QGuiApplication::clipboard()->setText(text);
        edit->setFocus();
        switch (by) {
        case PasteBy::CtrlV:
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case PasteBy::ShiftInsert:
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case PasteBy::Menu: {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                    edit->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(edit, &event);
            QMenu* menu = edit->findChild<QMenu*>();
            QVERIFY(menu != nullptr);
            QAction* paste = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith(QStringLiteral("&Paste"))) {
                    paste = action;
                }
            }
            QVERIFY(paste != nullptr && paste->isEnabled());
            paste->trigger();
            menu->close();
            break;
        }
        }
    }
    // UTC, call and NR of rows 1 to 10, "|" between them.
    QStringList rows() const {
        QStringList shown;
        for (int n = 1; n <= 10; ++n) {
            shown << get(QStringLiteral("UTC%1").arg(n))->text() + "|" +
                         get(QStringLiteral("Call%1").arg(n))->text() + "|" +
                         get(QStringLiteral("NR%1").arg(n))->text();
        }
        return shown;
    }
    QString status() const { return get<QLabel>("paste_status")->text(); }
    void click(const QString& name) const {
        QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton);
    }
    fs::path data(const std::string& relative) const { return temp.data() / relative; }
    // What went on the air last; empty when nothing did.
    QString message() const {
        return fs::exists(data("message.txt"))
                   ? QString::fromStdString(test::slurp(data("message.txt")))
                   : QString();
    }
    std::vector<std::string> received_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data("received"))) {
            if (entry.is_regular_file()) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
};

// A stored batch of n QTC lines for call in folder (relative to the data
// folder), named with the given number.
void store_batch(const Env& env, const std::string& folder, int number, const std::string& call,
                 int n) {
    // Three header lines, the last one blank, then one line per QTC, in the layout the dialog
    // itself saves. Each line is a QTC for the stored count, so n is what the batch adds to it.
    std::string text = "QTC from " + call + "\r\nQTC 1/1\r\n\r\n";
    for (int q = 0; q < n; ++q) {
        text += "1200-Q8ZZ-" + std::to_string(q + 1) + "\r\n";
    }
    test::spit(env.data(folder + "/" + batch_file_name(number, call)), text);
}

} // namespace

class ReceiveDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void formHasItsCaptionsOrderAndSize();
    void keysRunTheForm_data();
    void keysRunTheForm();
    void startPlacesCallAndFocus();
    void fieldsTakeUpperCaseAndDigits();
    void callFieldsDropADash();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void saveWritesCompleteRowsInOrderAndEnds();
    void callWithASlashIsSavedUnderAnEncodedName();
    void failedSaveKeepsTheDialog();
    void cancelAsksOnlyWhenHeaderOrFirstRowHoldsText();
    void requestsTransmitTheirTextsOnAnyRow();
    void exchangedCountFollowsTheCall();
    void saveAsksWhenTheBatchPassesTheLimit_data();
    void saveAsksWhenTheBatchPassesTheLimit();
    void saveAsksBeforeALineNamingTheSender_data();
    void saveAsksBeforeALineNamingTheSender();
    void garbledPastedLineKeepsItsRowMarked();
    void pastedFieldsReachTheFileWithoutControlCharacters_data();
    void pastedFieldsReachTheFileWithoutControlCharacters();
    void requestsDuringASendStartNothing();
    void pastedBatchFillsRowsFromTheField_data();
    void pastedBatchFillsRowsFromTheField();
    void otherPastesStayInTheirField();
    void leavingAUtcOfTwoDigitsFillsTheHour();
    void buttonsLookDisabledWhileASendRuns();
    void heldRequestKeySendsOnce();
    void windowGoesWithTheFocusInAField();
    void callsNotInTheCheckListAreMarked();
    void nearCallKeyPutsTheFirstNearCallIn();
    void callMarkLivesBesideTheGarbledRowMark();
    void unreadCheckListIsSaidOnceAndMarksNothing();
    void packagedCheckListIsFound();
    void saveAsksWhereTheContestsRuleForbids_data();
    void saveAsksWhereTheContestsRuleForbids();
};

void ReceiveDialogTest::formHasItsCaptionsOrderAndSize() {
    Env env;
    TReceive& dialog = env.open(QString());
    QCOMPARE(dialog.objectName(), QStringLiteral("Receive"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nordvane - Receive"));
    // The window keeps the size its form's layout gives it.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.size(), dialog.minimumSize());
    // The columns' titles, and the rows' numbers.
    QCOMPARE(env.get<QLabel>("Label2")->text(), QStringLiteral("UTC"));
    QCOMPARE(env.get<QLabel>("Label14")->text(), QStringLiteral("CALL"));
    QCOMPARE(env.get<QLabel>("Label15")->text(), QStringLiteral("NR"));
    QCOMPARE(env.get<QLabel>("Label3")->text(), QStringLiteral("#1"));
    QCOMPARE(env.get<QLabel>("Label12")->text(), QStringLiteral("#10"));
    QCOMPARE(env.get<QPushButton>("btnAgnHeader")->text(), QStringLiteral("AGN &HEADER?"));
    QCOMPARE(env.get<QPushButton>("btnSave")->text(), QStringLiteral("&Save"));
    QCOMPARE(env.get<QLabel>("Label1")->text(), QStringLiteral("QTC &from"));
    QCOMPARE(env.get<QLabel>("Label13")->text(), QStringLiteral("&QTC no."));
    // The keys of a row's requests, told where no mnemonic can be.
    QCOMPARE(env.get<QPushButton>("AGN3")->toolTip(), QStringLiteral("F2 in row 3"));
    QCOMPARE(env.get<QPushButton>("CFM10")->toolTip(), QStringLiteral("F3 in row 10"));
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        QVERIFY2(b->isEnabled() && !b->autoDefault() && !b->isDefault(),
                 qPrintable(b->objectName()));
    }

    // Tab walks the entry fields as the eye reads them, then the buttons
    // below; the AGN and CFM of each row are passed by (F2 and F3 reach them).
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList order = {"Call", "QTCno"};
    for (int n = 1; n <= 10; ++n) {
        order << QStringLiteral("UTC%1").arg(n) << QStringLiteral("Call%1").arg(n)
              << QStringLiteral("NR%1").arg(n);
    }
    order << "btnSave"
          << "btnCancel"
          << "btnAgnHeader"
          << "Call";
    env.get("Call")->setFocus();
    QStringList walked = {dialog.focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        walked << dialog.focusWidget()->objectName();
    }
    QCOMPARE(walked, order);
    QVERIFY(!fs::exists(env.data("message.txt")));
    QVERIFY(env.boxes.shown().empty());
}

// Every action of the form from the keyboard: the key pressed in the widget
// holding the focus, and what the operator sees after it.
void ReceiveDialogTest::keysRunTheForm_data() {
    QTest::addColumn<QString>("call");  // the dialog is started with
    QTest::addColumn<bool>("complete"); // QTC no. and row 1 filled in
    QTest::addColumn<QString>("focus"); // the field the key is pressed in
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus_after");
    QTest::addColumn<QString>("sent"); // message.txt afterwards, "" for none
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("ends");

    // Keys and modifiers travel through the table as int and are cast back where the key is
    // pressed.
    const int alt = int(Qt::AltModifier);
    const int none = int(Qt::NoModifier);
    const QString agn_header = "*** PSE AGN HEADER ??? AGN HEADER ???\r\n";
    const QStringList quiet;
    const QStringList question{"Do you want to exit without saving?"};
    QTest::newRow("Alt+F: the sender's call")
        << "" << false << "UTC3" << int(Qt::Key_F) << alt << "Call"
        << "" << quiet << false;
    QTest::newRow("Alt+Q: QTC no.") << "Q2XYZ" << false << "NR7" << int(Qt::Key_Q) << alt << "QTCno"
                                    << "" << quiet << false;
    QTest::newRow("Alt+H: AGN HEADER?") << "Q2XYZ" << false << "QTCno" << int(Qt::Key_H) << alt
                                        << "QTCno" << agn_header << quiet << false;
    // The request comes from the row that holds the focus, and the row may be empty: nothing in
    // row 3 is filled in here.
    QTest::newRow("F2 in a row's CALL: AGN of that row")
        << "Q2XYZ" << false << "Call3" << int(Qt::Key_F2) << none << "Call3"
        << "AGN #3??? AGN #3???\r\n"
        << quiet << false;
    QTest::newRow("F2 in row 10's UTC")
        << "Q2XYZ" << false << "UTC10" << int(Qt::Key_F2) << none << "UTC10"
        << "AGN #10??? AGN #10???\r\n"
        << quiet << false;
    QTest::newRow("F3 in a row's NR: CFM of that row")
        << "Q2XYZ" << true << "NR1" << int(Qt::Key_F3) << none << "NR1"
        << "CFM #1 *** CFM #1\r\n"
        << quiet << false;
    QTest::newRow("F2 outside the rows sends nothing")
        << "Q2XYZ" << false << "QTCno" << int(Qt::Key_F2) << none << "QTCno"
        << "" << quiet << false;
    QTest::newRow("Enter in Call: QTC no.")
        << "" << false << "Call" << int(Qt::Key_Return) << none << "QTCno"
        << "" << quiet << false;
    // The keypad sends Key_Enter with its own modifier and not Key_Return, so both forms need a
    // row in the table.
    QTest::newRow("Enter in QTC no.: row 1")
        << "Q2XYZ" << false << "QTCno" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "UTC1"
        << "" << quiet << false;
    QTest::newRow("Enter in a UTC: its CALL")
        << "Q2XYZ" << false << "UTC4" << int(Qt::Key_Return) << none << "Call4"
        << "" << quiet << false;
    QTest::newRow("Enter in an NR: the next row")
        << "Q2XYZ" << true << "NR1" << int(Qt::Key_Return) << none << "UTC2"
        << "" << quiet << false;
    // Row 10 has no row below it, so Enter moves on to Save and stops there. Saving takes another
    // key, so a batch is not stored by one Enter too many.
    QTest::newRow("Enter in the last NR: Save, which it does not press")
        << "Q2XYZ" << true << "NR10" << int(Qt::Key_Return) << none << "btnSave"
        << "" << quiet << false;
    QTest::newRow("Alt+S saves") << "Q2XYZ" << true << "NR1" << int(Qt::Key_S) << alt << "NR1"
                                 << "" << quiet << true;
    // With QTC no. and the rows empty, the first check that fails is QTC no., so the focus leaves
    // Call5 for that field.
    QTest::newRow("Alt+S with an error: the field it names")
        << "Q2XYZ" << false << "Call5" << int(Qt::Key_S) << alt << "QTCno"
        << "" << QStringList{"Enter QTC no."} << false;
    QTest::newRow("Escape with nothing entered ends")
        << "" << false << "Call" << int(Qt::Key_Escape) << none << "Call"
        << "" << quiet << true;
    // No answer is queued, so the box gives its default, No, and the dialog stays open with the
    // focus where it was.
    QTest::newRow("Escape with entries asks; Enter answers No")
        << "Q2XYZ" << true << "Call2" << int(Qt::Key_Escape) << none << "Call2"
        << "" << question << false;
}

void ReceiveDialogTest::keysRunTheForm() {
    QFETCH(QString, call);
    QFETCH(bool, complete);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus_after);
    QFETCH(QString, sent);
    QFETCH(QStringList, boxes);
    QFETCH(bool, ends);
    Env env;
    TReceive& dialog = env.open(call);
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The header number and row 1 together make a batch that can be saved; the call comes from the
    // table.
    if (complete) {
        env.type("QTCno", "3/10");
        env.fill({{1, "1512", "Q3AB", "123"}});
    }
    QWidget* field = env.get<QWidget>(focus);
    field->setFocus();
    // Makes sure the field took the focus, since F2 and F3 pick their row by it.
    QCOMPARE(dialog.focusWidget(), field);
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A button's key presses it as a click does: down, and up a moment later.
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    // Qt presses a button for its mnemonic and releases it from a timer, and the click comes with
    // the release. Checking at once would miss it, so the test keeps events running until no
    // button is down.
    QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(),
                             [](const QPushButton* b) { return b->isDown(); }));

    QCOMPARE(env.boxes.texts(), boxes);
    for (const test::ShownBox& box : env.boxes.shown()) {
        // Leaving is never what Enter does to a question.
        QVERIFY(box.flags == kMbIconError ||
                box.flags == (kMbYesNo | kMbIconQuestion | kMbDefButton2));
    }
    QCOMPARE(env.message(), sent);
    QCOMPARE(app_end_requested(), ends);
    // A file is expected only where the dialog ended with a complete batch. Escape on an empty
    // form ends too, but stores nothing.
    QCOMPARE(env.received_files().size(), std::size_t(ends && complete ? 1 : 0));
    // The focus column is compared only while the dialog goes on; in rows that end it has no say.
    if (!ends) {
        QCOMPARE(dialog.focusWidget()->objectName(), focus_after);
    }
    // Enter in a field pressed no button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QVERIFY(env.boxes.shown().empty());
        QVERIFY(!app_end_requested());
    }
}

void ReceiveDialogTest::startPlacesCallAndFocus() {
    {
        // The braces end the first Env, with its dialog and folders, before the second one is set
        // up.
        Env env;
        TReceive& dialog = env.open(QStringLiteral("q2xyz"));
        QCOMPARE(env.get("Call")->text(), QStringLiteral("Q2XYZ"));
        // A call given at the start is taken as done, so the operator begins at QTC no.; without
        // one the focus waits in Call.
        QCOMPARE(dialog.focusWidget(), env.get("QTCno"));
    }
    {
        Env env;
        TReceive& dialog = env.open(QString());
        QCOMPARE(env.get("Call")->text(), QString());
        QCOMPARE(dialog.focusWidget(), env.get("Call"));
    }
}

void ReceiveDialogTest::fieldsTakeUpperCaseAndDigits() {
    Env env;
    env.open(QString());
    env.type("Call", "q2xyz/p");
    env.type("QTCno", "3/10 qrv");
    // Letters and punctuation are dropped from the digit fields and the digits around them stay:
    // "12a:3" becomes 123 and "0x45" becomes 045. QTC no. takes its text as typed.
    env.fill({{1, "12a:3", "q3ab", "0x45"}});
    QCOMPARE(env.get("Call")->text(), QStringLiteral("Q2XYZ/P"));
    QCOMPARE(env.get("QTCno")->text(), QStringLiteral("3/10 qrv"));
    QCOMPARE(env.get("UTC1")->text(), QStringLiteral("123"));
    QCOMPARE(env.get("Call1")->text(), QStringLiteral("Q3AB"));
    QCOMPARE(env.get("NR1")->text(), QStringLiteral("045"));
}

// A call holds no "-", which joins the fields of a batch file's line: the
// CALL fields drop it however it comes, as they drop control characters, and
// a pasted QTC line whose call holds one is a garbled line. QTC no. is free
// text and keeps it.
void ReceiveDialogTest::callFieldsDropADash() {
    enum class By { Typing, Paste, CtrlV };
    const struct {
        By by;
        const char* field;
        const char* entered;
        const char* shown;
    } cases[] = {
        {By::Typing, "Call", "q2-xyz", "Q2XYZ"},
        {By::Typing, "Call7", "-q3-ab-", "Q3AB"},
        {By::Paste, "Call", "Q2-XYZ/P", "Q2XYZ/P"},
        {By::CtrlV, "Call1", "q3--ab", "Q3AB"},
        // A single line that is no QTC line is the field's own paste.
        {By::CtrlV, "Call2", "1512 Q3-AB 12A", "1512 Q3AB 12A"},
        {By::Typing, "QTCno", "3-10", "3-10"},
    };
    for (const auto& c : cases) {
        Env env;
        env.open(QString());
        switch (c.by) {
        case By::Typing:
            env.type(c.field, c.entered);
            break;
        case By::Paste:
            env.paste(c.field, c.entered);
            break;
        case By::CtrlV:
            env.operator_paste(c.field, c.entered, Env::PasteBy::CtrlV);
            break;
        }
        QCOMPARE(env.get(c.field)->text(), QString::fromLatin1(c.shown));
    }
    {
        // The call the program was started with.
        Env env;
        env.open(QStringLiteral("q2-xyz"));
        QCOMPARE(env.get("Call")->text(), QStringLiteral("Q2XYZ"));
    }
    Env env;
    env.open(QStringLiteral("Q2XYZ"));
    env.operator_paste("UTC1", "QTC 4/2\r\n1512-Q3-AB-123\r\n1514-Q4XX-45\r\n",
                       Env::PasteBy::CtrlV);
    QCOMPARE(env.rows().mid(0, 3), (QStringList{"||", "1514|Q4XX|45", "||"}));
    QCOMPARE(env.get("UTC1")->toolTip(), QStringLiteral("Pasted line not read: 1512-Q3-AB-123"));
    QCOMPARE(env.status(), QStringLiteral("1 garbled QTC line left its row empty"));
}

// The checks run from the top down: call, QTC no., row 1, then the other rows. Each case breaks
// one of them, and the focus column names the field the operator is sent to. In row 10 with an NR
// alone that is UTC10, the first part missing.
void ReceiveDialogTest::saveChecksInOrder_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("qtc_no");
    QTest::addColumn<int>("case_rows");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("focus"); // after the box: the field it names
    // case_rows picks the rows typed in saveChecksInOrder.
    QTest::newRow("no call, all else filled") << ""
                                              << "3/10" << 0 << "Enter callsign"
                                              << "Call";
    QTest::newRow("no QTC number") << "Q2XYZ"
                                   << "" << 0 << "Enter QTC no."
                                   << "QTCno";
    QTest::newRow("row 1 empty, row 2 complete") << "Q2XYZ"
                                                 << "3/10" << 1 << "Enter at least 1 QTC"
                                                 << "UTC1";
    QTest::newRow("three-digit UTC in row 1") << "Q2XYZ"
                                              << "3/10" << 2 << "Check QTC #1"
                                              << "UTC1";
    QTest::newRow("row 4 without NR") << "Q2XYZ"
                                      << "3/10" << 3 << "Check QTC #4"
                                      << "NR4";
    QTest::newRow("row 10 with NR only") << "Q2XYZ"
                                         << "3/10" << 4 << "Check QTC #10"
                                         << "UTC10";
    QTest::newRow("row 5 without a call") << "Q2XYZ"
                                          << "3/10" << 5 << "Check QTC #5"
                                          << "Call5";
}

void ReceiveDialogTest::saveChecksInOrder() {
    QFETCH(QString, call);
    QFETCH(QString, qtc_no);
    QFETCH(int, case_rows);
    QFETCH(QString, error);
    QFETCH(QString, focus);
    Env env;
    TReceive& dialog = env.open(call);
    env.type("QTCno", qtc_no);
    switch (case_rows) {
    case 0:
        env.fill({{1, "1512", "Q3AB", "123"}, {2, "1514", "Q4XX", "45"}});
        break;
    case 1:
        env.fill({{2, "1514", "Q4XX", "45"}});
        break;
    case 2:
        // 930 has three digits. The check asks for four and does not complete the time.
        env.fill({{1, "930", "Q3AB", "123"}, {2, "1514", "Q4XX", "45"}});
        break;
    case 3:
        // Rows 4 and 6 are both incomplete, but the expected box names row 4: the check stops at
        // the first faulty row. Row 5 is empty and is no error.
        env.fill({{1, "1512", "Q3AB", "1"},
                  {2, "1513", "Q3AC", "2"},
                  {3, "1514", "Q3AD", "3"},
                  {4, "1515", "Q3AE", ""},
                  {6, "1", "", ""}});
        break;
    case 4:
        env.fill({{1, "1512", "Q3AB", "1"}, {10, "", "", "7"}});
        break;
    case 5:
        env.fill({{1, "1512", "Q3AB", "1"}, {5, "1520", "", "7"}});
        break;
    }
    env.click("btnSave");
    // Exactly one box, even where more than one thing is wrong.
    QCOMPARE(env.boxes.texts(), QStringList{error});
    QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(env.boxes.shown()[0].flags, 16);
    QVERIFY(env.received_files().empty());
    QVERIFY(!app_end_requested());
    QVERIFY(dialog.isVisible());
    // An error must not cost the operator what was typed.
    QCOMPARE(env.get("QTCno")->text(), qtc_no);
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
}

void ReceiveDialogTest::saveWritesCompleteRowsInOrderAndEnds() {
    Env env;
    // Two batches from other stations are there already, so the new one has to be 003: the number
    // counts on over all calls.
    test::spit(env.data("received/001_Q7A.txt"), "x\r\n");
    test::spit(env.data("received/002_Q7B.txt"), "x\r\n");
    env.open(QStringLiteral("q2xyz"));
    env.type("QTCno", "3/10");
    // Rows 3 and 4 are empty and leave no blank line in the file; row 5 follows row 2 directly.
    // 2599 is accepted because the row check looks at the number of digits and not at the time,
    // and 007 keeps its zeros.
    env.fill({{1, "1512", "q3ab", "123"}, {2, "2599", "Q4XX", "45"}, {5, "0001", "Q5Y", "007"}});
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(app_end_requested());
    QCOMPARE(test::slurp(env.data("received/003_Q2XYZ.txt")),
             "QTC from Q2XYZ\r\nQTC 3/10\r\n\r\n1512-Q3AB-123\r\n2599-Q4XX-45\r\n0001-Q5Y-007\r\n");
    QCOMPARE(env.received_files().size(), std::size_t(3));
}

void ReceiveDialogTest::callWithASlashIsSavedUnderAnEncodedName() {
    Env env;
    env.open(QStringLiteral("Q1ABC/P"));
    env.type("QTCno", "1/1");
    env.fill({{1, "1512", "Q3AB", "1"}});
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    // A slash in a file name would be read as a folder, so the name carries %2F. The text inside
    // keeps the call as it was typed.
    QCOMPARE(test::slurp(env.data("received/001_Q1ABC%2FP.txt")),
             "QTC from Q1ABC/P\r\nQTC 1/1\r\n\r\n1512-Q3AB-1\r\n");
    QVERIFY(app_end_requested());
}

void ReceiveDialogTest::failedSaveKeepsTheDialog() {
    Env env;
    TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
    env.type("QTCno", "1/1");
    env.fill({{1, "1512", "Q3AB", "1"}});
    // Taken away after the dialog is open, so that all checks pass and the writing itself fails.
    fs::remove_all(env.data("received"));
    env.click("btnSave");
    QCOMPARE(env.boxes.shown().size(), std::size_t(1));
    QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(env.boxes.shown()[0].flags, 16);
    QVERIFY(env.boxes.shown()[0].text.contains("001_Q2XYZ.txt"));
    // The batch exists only in the form now, so a failed save must not end the program. The
    // operator can try again with the rows still there.
    QVERIFY(!app_end_requested());
    QVERIFY(dialog.isVisible());
    QCOMPARE(env.get("Call1")->text(), QStringLiteral("Q3AB"));
}

void ReceiveDialogTest::cancelAsksOnlyWhenHeaderOrFirstRowHoldsText() {
    const QString question = QStringLiteral("Do you want to exit without saving?");
    struct Case {
        const char* name;
        QString call;
        std::initializer_list<Typed> rows;
        QStringList boxes; // with a question, answered No
    };
    // Text in row 2 or below does not count, so those forms end without a question. With UTC1
    // alone the row error comes first and the question follows, which makes two boxes. A call
    // given at the start counts as text in the header.
    const Case cases[] = {
        {"nothing entered", QString(), {}, {}},
        {"only row 2", QString(), {{2, "1512", "Q3AB", "1"}}, {}},
        {"only rows 2 to 10", QString(), {{3, "1", "", ""}, {10, "", "", "9"}}, {}},
        {"started with a call", QStringLiteral("Q2XYZ"), {}, {question}},
        {"only UTC1", QString(), {{1, "1512", "", ""}}, {"Check QTC #1", question}},
        {"complete row 1", QString(), {{1, "1512", "Q3AB", "1"}}, {question}},
    };
    for (const Case& c : cases) {
        // The Cancel button and closing the window have to behave alike.
        for (const bool by_close : {false, true}) {
            Env env;
            TReceive& dialog = env.open(c.call);
            env.fill(c.rows);
            if (by_close) {
                // close() reports a refusal in every case, also where nothing was entered: the
                // dialog asks for the end of the program and does not close itself.
                QVERIFY(!dialog.close());
            } else {
                env.click("btnCancel");
            }
            QVERIFY2(env.boxes.texts() == c.boxes, c.name);
            if (!c.boxes.isEmpty()) {
                QCOMPARE(env.boxes.shown().back().caption, QStringLiteral("Are you sure?"));
                QCOMPARE(env.boxes.shown().back().flags, 292); // No is the default
            }
            // No keeps the dialog open and unchanged; Yes ends.
            QVERIFY2(app_end_requested() == c.boxes.isEmpty(), c.name);
            QVERIFY(dialog.isVisible());
            if (!c.boxes.isEmpty()) {
                // A row error comes again before the question.
                for (int i = 1; i < c.boxes.size(); ++i) {
                    env.boxes.answer(kIdOk);
                }
                env.boxes.answer(kIdYes);
                env.click("btnCancel");
                QVERIFY2(app_end_requested(), c.name);
            }
        }
    }
}

void ReceiveDialogTest::requestsTransmitTheirTextsOnAnyRow() {
    Env env;
    env.open(QString());
    // The rows and the call are empty here, so the requests do not depend on a filled form.
    const struct {
        const char* button;
        const char* text;
    } cases[] = {
        {"AGN10", "AGN #10??? AGN #10???\r\n"},
        {"CFM1", "CFM #1 *** CFM #1\r\n"},
        {"AGN3", "AGN #3??? AGN #3???\r\n"},
        {"CFM3", "CFM #3 *** CFM #3\r\n"},
        {"btnAgnHeader", "*** PSE AGN HEADER ??? AGN HEADER ???\r\n"},
    };
    for (const auto& c : cases) {
        env.click(c.button);
        // The whole text is compared, which also shows that a new request replaces the one before
        // it in message.txt.
        QCOMPARE(env.message(), QString::fromLatin1(c.text));
    }
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(!app_end_requested());
    QVERIFY(env.received_files().empty());
}

void ReceiveDialogTest::exchangedCountFollowsTheCall() {
    Env env;
    store_batch(env, "sent/used", 1, "Q2XYZ", 3);
    store_batch(env, "received", 1, "Q2XYZ", 4);
    store_batch(env, "received", 2, "Q1ABC", 2);
    store_batch(env, "received/used", 3, "Q1ABC/P", 9);
    {
        env.open(QStringLiteral("q2xyz"));
        QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                     QStringLiteral("Q2XYZ (country unknown): 7 of 10 QTCs exchanged"));
    }
    TReceive& dialog = env.open(QString());
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLabel* label = env.get<QLabel>("exchanged_label");
    QTRY_COMPARE(label->text(), QString());
    QLineEdit* call = env.get("Call");
    QVERIFY(call->hasFocus());
    QTest::keyClicks(call, "q1abc");
    // Typing reads nothing; leaving the field does.
    QTRY_COMPARE(label->text(), QString());
    QTest::keyClick(call, Qt::Key_Tab);
    QVERIFY(!call->hasFocus());
    QTRY_COMPARE(label->text(), QStringLiteral("Q1ABC (country unknown): 2 of 10 QTCs exchanged"));

    call->setFocus();
    QTest::keyClicks(call, "/p");
    env.get("UTC1")->setFocus();
    QTRY_COMPARE(label->text(),
                 QStringLiteral("Q1ABC/P (country unknown): 9 of 10 QTCs exchanged"));

    call->setFocus();
    QTest::keyClick(call, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(call, Qt::Key_Backspace);
    env.get("QTCno")->setFocus();
    QTRY_COMPARE(label->text(), QString());
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(dialog.isVisible());
}

void ReceiveDialogTest::saveAsksWhenTheBatchPassesTheLimit_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<int>("after");

    // 9 stored for Q2XYZ: 2 sent, 3 sent/used, 4 received/used.
    QTest::newRow("to 10 saves without a question") << "Q2XYZ" << 1 << 0 << 10;
    QTest::newRow("to 12, No keeps the dialog") << "q2xyz" << 3 << int(kIdNo) << 12;
    QTest::newRow("to 12, Yes saves") << "Q2XYZ" << 3 << int(kIdYes) << 12;
    // Q2XY is the start of Q2XYZ, so a count that matched by prefix would find 9 and ask. Ten rows
    // with nothing stored reach the limit without passing it.
    QTest::newRow("another station is not near the limit") << "Q2XY" << 10 << 0 << 10;
}

void ReceiveDialogTest::saveAsksWhenTheBatchPassesTheLimit() {
    QFETCH(QString, call);
    QFETCH(int, rows);
    QFETCH(int, answer);
    QFETCH(int, after);
    Env env;
    store_batch(env, "sent", 1, "Q2XYZ", 2);
    store_batch(env, "sent/used", 2, "Q2XYZ", 3);
    store_batch(env, "received/used", 1, "Q2XYZ", 4);
    TReceive& dialog = env.open(call);
    env.type("QTCno", "5/3");
    for (int r = 1; r <= rows; ++r) {
        env.type(QStringLiteral("UTC%1").arg(r), QStringLiteral("13%1").arg(r + 10));
        env.type(QStringLiteral("Call%1").arg(r), QStringLiteral("Q7A"));
        env.type(QStringLiteral("NR%1").arg(r), QString::number(r));
    }
    if (answer != 0) {
        env.boxes.answer(answer);
    }
    env.click("btnSave");

    const std::string name = batch_file_name(2, call.toStdString());
    if (answer == 0) {
        QVERIFY(env.boxes.shown().empty());
    } else {
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].text,
                 QStringLiteral("This batch takes the QTCs exchanged with Q2XYZ to %1 (the rules "
                                "allow 10). Save anyway?")
                     .arg(after));
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(env.boxes.shown()[0].flags, 292); // No is the default
    }
    if (answer == kIdNo) {
        QVERIFY(!fs::exists(env.data("received/" + name)));
        QVERIFY(!app_end_requested());
        QVERIFY(dialog.isVisible());
        QCOMPARE(env.get("QTCno")->text(), QStringLiteral("5/3"));
        QCOMPARE(env.get(QStringLiteral("Call%1").arg(rows))->text(), QStringLiteral("Q7A"));
        // Row 2 takes the count past 10.
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("UTC2"));
        return;
    }
    QVERIFY(app_end_requested());
    QCOMPARE(count_stored_qtcs(call.toStdString()).exchanged(), after);
    QVERIFY(fs::exists(env.data("received/" + name)));
}

// A line naming the station that sends the batch (1203-DL5XYZ in a batch
// from DL5XYZ) is asked about before the batch is saved, No the default;
// over the limit too, both questions come in turn.
void ReceiveDialogTest::saveAsksBeforeALineNamingTheSender_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("row2_call");
    QTest::addColumn<int>("stored"); // QTCs already received from DL5XYZ
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("focus"); // after a No: the field the question points at

    const QString own = "QTC #2 names the sending station DL5XYZ itself. Save anyway?";
    const QString over =
        "This batch takes the QTCs exchanged with DL5XYZ to 11 (the rules allow 10). Save anyway?";
    QTest::newRow("another call: no question")
        << "DL5XYZ"
        << "DL5XY" << 0 << QList<int>{} << QStringList{} << true << "";
    QTest::newRow("portable is another station")
        << "DL5XYZ"
        << "DL5XYZ/P" << 0 << QList<int>{} << QStringList{} << true << "";
    QTest::newRow("the sender, No keeps the dialog")
        << "dl5xyz"
        << "DL5XYZ" << 0 << QList<int>{int(kIdNo)} << QStringList{own} << false << "Call2";
    QTest::newRow("the sender, no answer scripted: the default")
        << "DL5XYZ"
        << "dl5xyz" << 0 << QList<int>{} << QStringList{own} << false << "Call2";
    QTest::newRow("the sender, Yes saves")
        << "DL5XYZ"
        << "DL5XYZ" << 0 << QList<int>{int(kIdYes)} << QStringList{own} << true << "";
    QTest::newRow("the sender and over the limit: Yes to both")
        << "DL5XYZ"
        << "DL5XYZ" << 9 << QList<int>{int(kIdYes), int(kIdYes)} << QStringList{own, over} << true
        << "";
    QTest::newRow("the sender and over the limit: No to the second")
        << "DL5XYZ"
        << "DL5XYZ" << 9 << QList<int>{int(kIdYes), int(kIdNo)} << QStringList{own, over} << false
        << "UTC2"; // row 2 takes the count past 10
}

void ReceiveDialogTest::saveAsksBeforeALineNamingTheSender() {
    QFETCH(QString, call);
    QFETCH(QString, row2_call);
    QFETCH(int, stored);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, saved);
    QFETCH(QString, focus);
    Env env;
    if (stored > 0) {
        store_batch(env, "received/used", 1, "DL5XYZ", stored);
    }
    TReceive& dialog = env.open(call);
    env.type("QTCno", "3/2");
    env.fill({{1, "1202", "Q3AB", "1"}, {2, "1203", row2_call.toLatin1().constData(), "12"}});
    for (const int answer : answers) {
        env.boxes.answer(answer);
    }
    env.click("btnSave");
    QCOMPARE(env.boxes.texts(), boxes);
    for (const test::ShownBox& box : env.boxes.shown()) {
        QCOMPARE(box.caption, QStringLiteral("Confirm"));
        QCOMPARE(box.flags, 292); // Yes and No, No the default
    }
    QCOMPARE(app_end_requested(), saved);
    const bool stored_file =
        fs::exists(env.data("received/" + batch_file_name(stored > 0 ? 2 : 1, call.toStdString())));
    QCOMPARE(stored_file, saved);
    if (!saved) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(env.get("Call2")->text(), row2_call.toUpper());
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
    }
}

// A garbled line of a pasted batch takes its row, left empty and marked,
// so the rows below keep the sender's numbers and AGN of the row asks for
// the right line; typing into the row takes the mark away.
void ReceiveDialogTest::garbledPastedLineKeepsItsRowMarked() {
    Env env;
    TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Row 5 lies below the pasted lines, so its colour serves as the unmarked one to compare with.
    const QColor usual = env.get("UTC5")->palette().color(QPalette::Base);
    env.operator_paste("UTC1",
                       "QTC 7/3\r\n2561 OK1ABC 12A\r\n1203 Q1AC 3\r\nRRR\r\n1204 Q1AD 4\r\n",
                       Env::PasteBy::CtrlV);
    // The garbled line holds row 1 empty, RRR takes no row, and so the lines the sender counts as
    // 2 and 3 stand in rows 2 and 3.
    QCOMPARE(env.rows().mid(0, 4), (QStringList{"||", "1203|Q1AC|3", "1204|Q1AD|4", "||"}));
    QCOMPARE(env.get("QTCno")->text(), QStringLiteral("7/3"));
    QCOMPARE(env.status(),
             QStringLiteral("1 pasted line skipped; 1 garbled QTC line left its row empty"));
    const QString told = QStringLiteral("Pasted line not read: 2561 OK1ABC 12A");
    // The whole row carries the mark, with the unread line as tooltip and as description for
    // screen readers, so the operator can still see what arrived.
    for (const char* name : {"UTC1", "Call1", "NR1"}) {
        QLineEdit* field = env.get(name);
        QCOMPARE(field->toolTip(), told);
        QCOMPARE(field->accessibleDescription(), told);
        QVERIFY(field->palette().color(QPalette::Base) != usual);
    }
    for (const char* name : {"UTC2", "Call3"}) {
        QCOMPARE(env.get(name)->toolTip(), QString());
        QCOMPARE(env.get(name)->palette().color(QPalette::Base), usual);
    }

    // AGN from the marked row asks for the sender's line 1.
    env.get("Call1")->setFocus();
    QTest::keyClick(env.get("Call1"), Qt::Key_F2);
    QCOMPARE(env.message(), QStringLiteral("AGN #1??? AGN #1???\r\n"));

    // The repeat typed in takes the mark away; the batch saves in order.
    QTest::keyClicks(env.get("Call1"), "ok1abc");
    // Typing into Call1 alone has to clear all three fields, since the mark belongs to the row.
    for (const char* name : {"UTC1", "Call1", "NR1"}) {
        QCOMPARE(env.get(name)->toolTip(), QString());
        QCOMPARE(env.get(name)->accessibleDescription(), QString());
        QCOMPARE(env.get(name)->palette().color(QPalette::Base), usual);
    }
    env.type("UTC1", "1202");
    env.type("NR1", "12");
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    // The repeated line stands first in the file, which it could not if the paste had closed the
    // gap.
    QCOMPARE(test::slurp(env.data("received/001_Q2XYZ.txt")),
             "QTC from Q2XYZ\r\nQTC 7/3\r\n\r\n1202-OK1ABC-12\r\n1203-Q1AC-3\r\n1204-Q1AD-4\r\n");
}

// Every field of the batch drops pasted control characters, so the file
// keeps its three header lines and one line per QTC and its name matches
// the call; blanks stay where pasted.
void ReceiveDialogTest::pastedFieldsReachTheFileWithoutControlCharacters_data() {
    QTest::addColumn<QStringList>("pasted"); // Call, QTCno, UTC1, Call1, NR1
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bytes");

    // Three cases expect this same file, so they differ only in which control characters were
    // pasted and where.
    const QString clean = "QTC from Q2XYZ\r\nQTC 3/10\r\n\r\n1512-Q3AB-123\r\n";
    QTest::newRow("CR LF after each")
        << QStringList{"q2xyz\r\n", "3/10\r\n", "1512\r\n", "q3ab\r\n", "123\r\n"}
        << "001_Q2XYZ.txt" << clean;
    // The characters also stand in front of and inside the text: "12\n3" has to become 123, so
    // trimming the ends would not be enough.
    QTest::newRow("LF, CR, TAB") << QStringList{"q2xyz\n", "\t3/10", "\r1512", "q3ab\t", "12\n3"}
                                 << "001_Q2XYZ.txt" << clean;
    // The literals are split because a hex escape takes every hex digit that follows: "\x7f10"
    // would be read as one character. QStringLiteral takes its length from the array, so the \x00
    // in front of 123 stays part of the pasted text.
    QTest::newRow("other C0, DEL and C1") << QStringList{QStringLiteral("q2\x01xyz\u0085"),
                                                         QStringLiteral("3/\x7f"
                                                                        "10"),
                                                         QStringLiteral("15\x1f"
                                                                        "12"),
                                                         QStringLiteral("\x1bq3ab"),
                                                         QStringLiteral("\x00"
                                                                        "123")}
                                          << "001_Q2XYZ.txt" << clean;
    // A blank is kept in the fields and in the file's text, and becomes %20 in the file's name.
    QTest::newRow("blanks are the operator's")
        << QStringList{"Q2 XYZ", "3 / 10", "1512", "Q3 AB", "123"} << "001_Q2%20XYZ.txt"
        << "QTC from Q2 XYZ\r\nQTC 3 / 10\r\n\r\n1512-Q3 AB-123\r\n";
}

void ReceiveDialogTest::pastedFieldsReachTheFileWithoutControlCharacters() {
    QFETCH(QStringList, pasted);
    QFETCH(QString, file);
    QFETCH(QString, bytes);
    Env env;
    env.open(QString());
    // In the order of the pasted column, as the loop pairs the two lists by index.
    const QStringList fields = {"Call", "QTCno", "UTC1", "Call1", "NR1"};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        env.paste(fields[i], pasted[i]);
    }
    env.click("btnSave");
    QCOMPARE(env.boxes.texts(), QStringList());
    // Comparing the whole list also proves that no second file was made under another name.
    QCOMPARE(env.received_files(), std::vector<std::string>{file.toStdString()});
    QCOMPARE(QString::fromStdString(test::slurp(env.data("received/" + file.toStdString()))),
             bytes);
}

// A click or close handled between two key events of a transmission starts
// nothing: the chord stays whole, message.txt keeps its text, no question
// opens and nothing is stored.
void ReceiveDialogTest::requestsDuringASendStartNothing() {
    Env env;
    TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
    env.type("QTCno", "1/1");
    env.fill({{1, "1512", "Q3AB", "1"}});
    // One window with the title the bridge looks for; 900 is the handle that gets the foreground
    // back, as the end of the log shows.
    test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
    // Held in an optional so that the recording can be taken away before the checks while the log
    // stays readable.
    std::optional<test::InstalledWindows> desktop;
    desktop.emplace(windows);
    env.boxes.pump = [&] {
        // Leaves a trace in the log, so the check below can tell when the waiting events ran,
        // after the keys and not between them.
        windows.log.push_back("pump");
        for (const char* button :
             {"AGN2", "CFM1", "btnAgnHeader", "AGN3", "btnSave", "btnCancel"}) {
            env.click(button);
        }
        dialog.close();
    };
    // Queued in case a question opens after all: the Yes would then let it end or save, and the
    // checks below would fail.
    env.boxes.answer(kIdYes);
    env.click("AGN3");
    desktop.reset();
    // The lambda refers to windows, which is destroyed before env, so it must not stay behind in
    // the boxes.
    env.boxes.pump = nullptr;

    test::Log keys;
    for (const std::string& call : windows.log) {
        // Keeps the search for the window and the key events, so other window calls do not disturb
        // the comparison. The three keys go down in turn and come up in reverse order, with
        // nothing between them.
        if (call.starts_with("SendInput") || call.starts_with("EnumWindows")) {
            keys.push_back(call);
        }
    }
    // The bridge looks for MixW's window before it writes message.txt.
    QCOMPARE(keys, (test::Log{"EnumWindows", "SendInput 11 down", "SendInput 10 down",
                              "SendInput 7B down", "SendInput 7B up", "SendInput 10 up",
                              "SendInput 11 up"}));
    // The keyboard back to the dialog, then the events that came meanwhile.
    QCOMPARE(test::Log(windows.log.end() - 2, windows.log.end()),
             (test::Log{"SetForegroundWindow 900", "pump"}));
    // Still the text of AGN3, the button that started the sending, and not that of a button
    // clicked during it.
    QCOMPARE(env.message(), QStringLiteral("AGN #3??? AGN #3???\r\n"));
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(!app_end_requested());
    QVERIFY(env.received_files().empty());
    QVERIFY(dialog.isVisible());
}

// A decoded batch pasted into any field fills the rows from the field's row
// on, takes QTC no. from its header and leaves Call alone; skipped lines
// are counted under the rows. Saving writes what the rows show.
void ReceiveDialogTest::pastedBatchFillsRowsFromTheField_data() {
    // The way of pasting travels as int and is cast back to PasteBy. Each case also starts in
    // another column of row 4, because the row counts and not the field within it.
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("field");
    QTest::newRow("Ctrl+V in UTC4") << int(Env::PasteBy::CtrlV) << "UTC4";
    QTest::newRow("Shift+Insert in NR4") << int(Env::PasteBy::ShiftInsert) << "NR4";
    QTest::newRow("context menu in Call4") << int(Env::PasteBy::Menu) << "Call4";
}

void ReceiveDialogTest::pastedBatchFillsRowsFromTheField() {
    QFETCH(int, by);
    QFETCH(QString, field);
    Env env;
    env.open(QStringLiteral("Q2XYZ"));
    // Row 3 is left empty and row 4 holds an old entry, so the paste has to look past a gap for
    // the hour and write over a filled row.
    env.fill({{1, "2350", "Q3AB", "1"}, {2, "2355", "Q3AC", "2"}, {4, "0000", "Q0OLD", "0"}});
    env.operator_paste(field,
                       "de Q9ABC QTC 4/10 QTC 4/10\r\n58 q4xx 45\r\nRRR QSL\r\n"
                       "02/Q5Y/7\r\n0010 - Q6Z - 8\r\n\r\n",
                       Env::PasteBy(by));
    // 58 takes its hour from 2355 in row 2 and becomes 2358; 02 is less than 58, so the hour wraps
    // and gives 0002.
    QCOMPARE(env.rows(), (QStringList{"2350|Q3AB|1", "2355|Q3AC|2", "||", "2358|Q4XX|45",
                                      "0002|Q5Y|7", "0010|Q6Z|8", "||", "||", "||", "||"}));
    // The header names Q9ABC, but the call the dialog was opened with stays.
    QCOMPARE(env.get("Call")->text(), QStringLiteral("Q2XYZ"));
    QCOMPARE(env.get("QTCno")->text(), QStringLiteral("4/10"));
    QCOMPARE(env.status(), QStringLiteral("1 pasted line skipped"));
    QVERIFY(env.boxes.shown().empty());

    // Pasted again into row 8, three fit and two are left out.
    env.operator_paste(field.replace("4", "8"),
                       "0011 Q7A 1\n0012 Q7B 2\n0013 Q7C 3\n0014 Q7D 4\n0015 Q7E 5\n",
                       Env::PasteBy(by));
    // replace() changes the field name in place, so UTC4 has become UTC8. Rows 8 to 10 take three
    // of the five lines.
    QCOMPARE(env.rows().mid(6), (QStringList{"||", "0011|Q7A|1", "0012|Q7B|2", "0013|Q7C|3"}));
    // The text tells of the last paste alone; the skipped line of the first one is gone.
    QCOMPARE(env.status(), QStringLiteral("2 QTCs did not fit"));

    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(app_end_requested());
    // The second paste had no header, so the number is still 4/10. Row 3, and row 7 between the
    // two pastes, leave no line.
    QCOMPARE(test::slurp(env.data("received/001_Q2XYZ.txt")),
             "QTC from Q2XYZ\r\nQTC 4/10\r\n\r\n2350-Q3AB-1\r\n2355-Q3AC-2\r\n2358-Q4XX-45\r\n"
             "0002-Q5Y-7\r\n0010-Q6Z-8\r\n0011-Q7A-1\r\n0012-Q7B-2\r\n0013-Q7C-3\r\n");
}

// A paste holding no QTC line goes into its field as before, its control
// characters dropped, but for a lone header pasted into QTC no.; the rows
// stay as they are.
void ReceiveDialogTest::otherPastesStayInTheirField() {
    const struct {
        const char* field;
        const char* pasted;
        const char* shown;
    } cases[] = {
        {"Call", "q2xyz\r\n", "Q2XYZ"},
        {"QTCno", "3/10\r\n", "3/10"},
        {"UTC2", "1512", "1512"},
        {"NR1", "12\n3", "123"},
        {"Call3", "q3ab\tx\r\n", "Q3ABX"},
        // The sender's header copied alone is the number for QTC no.
        {"QTCno", "QTC 3/10", "3/10"},
        {"QTCno", " qtc 3 / 10\r\n", "3/10"},
        {"Call", "QTC 3/10", "QTC 3/10"},
        // A single garbled line is the operator's text for the field.
        {"Call2", "2561 OK1ABC 12A", "2561 OK1ABC 12A"},
    };
    for (const auto& c : cases) {
        // A fresh Env for each way of pasting, so the field starts empty and the second paste is
        // not added to the first.
        for (const Env::PasteBy by : {Env::PasteBy::CtrlV, Env::PasteBy::Menu}) {
            Env env;
            env.open(QString());
            // Row 5 is not pasted into, so it shows whether the paste reached beyond its field.
            env.fill({{5, "1100", "Q9A", "9"}});
            env.operator_paste(c.field, c.pasted, by);
            QCOMPARE(env.get(c.field)->text(), QString::fromLatin1(c.shown));
            QCOMPARE(env.rows()[4], QStringLiteral("1100|Q9A|9"));
            // No status text, not even for the garbled line: a paste that stays in its field
            // counts nothing.
            QCOMPARE(env.status(), QString());
        }
    }
}

// Leaving a UTC field of two digits fills in the hour of the nearest full
// UTC above it; row 1 stays as typed and the row check reports it.
void ReceiveDialogTest::leavingAUtcOfTwoDigitsFillsTheHour() {
    Env env;
    TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const auto leave_typed = [&](const char* field, const char* text) {
        QLineEdit* edit = env.get(field);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(!edit->hasFocus());
    };
    leave_typed("UTC1", "09");
    QCOMPARE(env.get("UTC1")->text(), QStringLiteral("09"));
    env.get("UTC1")->setText("2359");
    leave_typed("UTC2", "01");
    QCOMPARE(env.get("UTC2")->text(), QStringLiteral("0001"));
    leave_typed("UTC4", "15"); // row 3 empty between
    QCOMPARE(env.get("UTC4")->text(), QStringLiteral("0015"));
    leave_typed("UTC5", "1");
    QCOMPARE(env.get("UTC5")->text(), QStringLiteral("1"));
    // Leaving the field by a click on Save fills it before the check.
    env.type("QTCno", "1/1");
    env.fill({{1, "2359", "Q3AB", "1"}, {2, "0001", "Q3AC", "2"}, {4, "", "Q3AD", "3"}});
    env.get("UTC5")->clear();
    QLineEdit* utc4 = env.get("UTC4");
    utc4->setFocus();
    QTest::keyClicks(utc4, "07");
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    QCOMPARE(test::slurp(env.data("received/001_Q2XYZ.txt")),
             "QTC from Q2XYZ\r\nQTC 1/1\r\n\r\n2359-Q3AB-1\r\n0001-Q3AC-2\r\n0007-Q3AD-3\r\n");

    // Alt+S, the focus staying in the field, does what the click does.
    Env by_key;
    TReceive& again = by_key.open(QStringLiteral("Q2XYZ"));
    again.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    by_key.type("QTCno", "1/1");
    by_key.fill({{1, "2359", "Q3AB", "1"}, {2, "", "Q3AC", "2"}});
    QLineEdit* utc2 = by_key.get("UTC2");
    utc2->setFocus();
    QTest::keyClicks(utc2, "07");
    QTest::keyClick(utc2, Qt::Key_S, Qt::AltModifier);
    // The key presses Save as a click does: down, and up a moment later.
    QTRY_VERIFY(!by_key.get<QPushButton>("btnSave")->isDown());
    QVERIFY(by_key.boxes.shown().empty());
    QCOMPARE(test::slurp(by_key.data("received/001_Q2XYZ.txt")),
             "QTC from Q2XYZ\r\nQTC 1/1\r\n\r\n2359-Q3AB-1\r\n0007-Q3AC-2\r\n");
}

// While an AGN request goes out the dialog is disabled, every button
// greyed, so the operator sees that a click does nothing; afterwards they are
// back, and so is the focus on the button pressed, with no field gaining or
// losing it between.
void ReceiveDialogTest::buttonsLookDisabledWhileASendRuns() {
    Env env;
    TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 23); // AGN and CFM of ten rows, AGN HEADER, Save, Cancel
    test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
    const test::InstalledWindows desktop(windows);
    // Starts at -1 so that the 0 expected below can only come from a count made during the
    // sending.
    int enabled_during = -1;
    QStringList fields_focused;
    // Runs after each recorded call, which lets the test look at the dialog in the middle of the
    // transmission, while AGN3 is still at work.
    windows.after_call = [&](const std::string& call) {
        if (call == "SendInput 7B down") {
            enabled_during = static_cast<int>(
                std::count_if(buttons.begin(), buttons.end(),
                              [](const QPushButton* b) { return b->isEnabled(); }));
        }
        // Notes an entry field that holds the focus during the sending, even for a moment.
        // Disabling the focused button could pass the focus on, and leaving a UTC field changes
        // its text.
        if (qobject_cast<QLineEdit*>(dialog.focusWidget()) != nullptr) {
            fields_focused << dialog.focusWidget()->objectName();
        }
    };
    QPushButton* agn3 = env.get<QPushButton>("AGN3");
    agn3->setFocus();
    // Space presses the focused button, so the focus is on AGN3 when the dialog is disabled and
    // has to be there again afterwards.
    QTest::keyClick(agn3, Qt::Key_Space);
    QCOMPARE(env.message(), QStringLiteral("AGN #3??? AGN #3???\r\n"));
    QCOMPARE(enabled_during, 0);
    QCOMPARE(fields_focused, QStringList());
    QVERIFY(std::all_of(buttons.begin(), buttons.end(),
                        [](const QPushButton* b) { return b->isEnabled(); }));
    QCOMPARE(dialog.focusWidget(), agn3);
}

// F2 held down: the keyboard repeats the key, and the request goes out once.
void ReceiveDialogTest::heldRequestKeySendsOnce() {
    Env env;
    TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    test::RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, 900);
    const test::InstalledWindows desktop(windows);
    env.get("Call3")->setFocus();
    QWindow* window = dialog.windowHandle();
    // Fed in at the window, as from the keyboard, because this call can flag a key event as a
    // repeat and QTest::keyClick cannot. The first press carries no flag and is the one that
    // sends.
    qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The last argument marks the press as a repeat. There is no release between, as with a
        // key that is held down.
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, QString(), true);
    }
    qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
    QCOMPARE(env.message(), QStringLiteral("AGN #3??? AGN #3???\r\n"));
    // message.txt would read the same after four requests, so the key presses in the log are
    // counted to prove there was one.
    QCOMPARE(std::count(windows.log.begin(), windows.log.end(), "SendInput 7B down"), 1);
}

// Alt+S saves with the focus left in a field, which loses it only as the
// window is destroyed: what the field reports then (its entry finished)
// reaches no part of the dialog already gone. The sanitizer build sees it.
void ReceiveDialogTest::windowGoesWithTheFocusInAField() {
    for (const char* field : {"UTC2", "Call"}) {
        Env env;
        TReceive& dialog = env.open(QStringLiteral("Q2XYZ"));
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        env.type("QTCno", "1/1");
        env.fill({{1, "2359", "Q3AB", "1"}});
        QLineEdit* edit = env.get(field);
        edit->setFocus();
        QTest::keyClicks(edit, "01");
        QVERIFY(edit->hasFocus());
        env.dialog.reset();
        QVERIFY(env.boxes.shown().empty());
    }
}

namespace {

QColor base_of(const Env& env, const char* field) {
    return env.get(field)->palette().color(QPalette::Base);
}

// The mark a field shows, tooltip and accessible description alike.
QString told(const Env& env, const char* field) {
    QLineEdit* edit = env.get(field);
    if (edit->toolTip() != edit->accessibleDescription()) {
        return QStringLiteral("tooltip \"%1\", description \"%2\"")
            .arg(edit->toolTip(), edit->accessibleDescription());
    }
    return edit->toolTip();
}

const QString kHa2oxMark = QStringLiteral(
    "Not in the Super Check Partial list: HA2OS, HA2OU, HA2DX, HA2RX, HA9OX\nF4 puts HA2OS in");

} // namespace

// Every call, the sender's and each row's, is checked as it is typed or
// pasted: one not in the list is tinted and tells its near calls, the status
// line counts them, and the mark goes once the call is a known one. A
// marked call is saved as any other, with no question.
void ReceiveDialogTest::callsNotInTheCheckListAreMarked() {
    struct Case {
        const char* typed;
        QString mark; // empty: no mark
    } const cases[] = {
        {"ha2ox", kHa2oxMark},
        {"HA2OS", {}},
        {"k1ar", {}},
        {"5b/g3txf", {}},
        {"oh0/dl5xyz/p", {}},
        {"dl5xya/p", QStringLiteral("Not in the Super Check Partial list: DL5XYZ/P, DL5XY/P\n"
                                    "F4 puts DL5XYZ/P in")},
        {"zz9zzz", QStringLiteral("Not in the Super Check Partial list")},
    };
    for (const Case& c : cases) {
        for (const char* field : {"Call", "Call7"}) {
            Env env;
            env.open_checked(QString());
            const QColor usual = base_of(env, field);
            env.type(field, c.typed);
            QCOMPARE(told(env, field), c.mark);
            QCOMPARE(base_of(env, field) != usual, !c.mark.isEmpty());
            QCOMPARE(env.status(), c.mark.isEmpty()
                                       ? QString()
                                       : QStringLiteral("1 call not in the check list: ask AGN?"));
        }
    }

    // The call the window was started with is checked too; the count
    // follows every change, and a call changed to a known one loses its mark.
    Env env;
    env.open_checked(QStringLiteral("ha2ox"));
    const QColor usual = base_of(env, "Call2");
    QCOMPARE(told(env, "Call"), kHa2oxMark);
    QCOMPARE(env.status(), QStringLiteral("1 call not in the check list: ask AGN?"));
    env.type("QTCno", "1/2");
    env.fill({{1, "1203", "K1AT", "3"}, {2, "1204", "W1AW", "4"}});
    QCOMPARE(told(env, "Call1"),
             QStringLiteral("Not in the Super Check Partial list: K1AR\nF4 puts K1AR in"));
    QCOMPARE(told(env, "Call2"), QString());
    QCOMPARE(env.status(), QStringLiteral("2 calls not in the check list: ask AGN?"));
    QLineEdit* call = env.get("Call");
    call->setFocus();
    call->end(false);
    QTest::keyClick(call, Qt::Key_Backspace);
    QCOMPARE(told(env, "Call"), QString()); // HA2O is in the list
    QCOMPARE(base_of(env, "Call"), usual);
    QTest::keyClicks(call, "x");
    QCOMPARE(told(env, "Call"), kHa2oxMark);
    QTest::keyClick(call, Qt::Key_Backspace);
    QTest::keyClicks(call, "s");
    QCOMPARE(told(env, "Call"), QString());
    QCOMPARE(base_of(env, "Call"), usual);
    QCOMPARE(env.status(), QStringLiteral("1 call not in the check list: ask AGN?"));

    // Save asks nothing about a marked call.
    env.click("btnSave");
    QVERIFY(env.boxes.shown().empty());
    QVERIFY(app_end_requested());
    QCOMPARE(test::slurp(env.data("received/001_HA2OS.txt")),
             "QTC from HA2OS\r\nQTC 1/2\r\n\r\n1203-K1AT-3\r\n1204-W1AW-4\r\n");
}

// F4 puts the first near call of the marked call holding the focus into its
// field; elsewhere, or for a call without near calls, it does nothing.
void ReceiveDialogTest::nearCallKeyPutsTheFirstNearCallIn() {
    Env env;
    env.open_checked(QStringLiteral("HA2OX"));
    env.type("Call3", "k1at");
    env.type("Call4", "zz9zzz");
    env.type("UTC3", "1203");
    env.get("UTC3")->setFocus();
    QTest::keyClick(env.get("UTC3"), Qt::Key_F4);
    QCOMPARE(env.get("Call3")->text(), QStringLiteral("K1AT"));
    QCOMPARE(env.get("Call")->text(), QStringLiteral("HA2OX"));
    env.get("Call4")->setFocus();
    QTest::keyClick(env.get("Call4"), Qt::Key_F4);
    QCOMPARE(env.get("Call4")->text(), QStringLiteral("ZZ9ZZZ"));
    QCOMPARE(env.status(), QStringLiteral("3 calls not in the check list: ask AGN?"));

    env.get("Call3")->setFocus();
    QTest::keyClick(env.get("Call3"), Qt::Key_F4);
    QCOMPARE(env.get("Call3")->text(), QStringLiteral("K1AR"));
    QCOMPARE(told(env, "Call3"), QString());
    env.get("Call")->setFocus();
    QTest::keyClick(env.get("Call"), Qt::Key_F4);
    QCOMPARE(env.get("Call")->text(), QStringLiteral("HA2OS"));
    QCOMPARE(told(env, "Call"), QString());
    QCOMPARE(env.status(), QStringLiteral("1 call not in the check list: ask AGN?"));
    // A known call stays as it is.
    QTest::keyClick(env.get("Call"), Qt::Key_F4);
    QCOMPARE(env.get("Call")->text(), QStringLiteral("HA2OS"));
    QVERIFY(env.boxes.shown().empty());
    QCOMPARE(env.message(), QString());
}

// A pasted row's mark for a garbled line and a call's mark are two: each
// has its own tint, they are told together, and an edit that takes one away
// leaves the other.
void ReceiveDialogTest::callMarkLivesBesideTheGarbledRowMark() {
    Env env;
    env.open_checked(QStringLiteral("K1AR"));
    const QColor usual = base_of(env, "Call5");
    env.operator_paste("UTC1", "QTC 7/3\r\n2561 OK1ABC 12A\r\n1203 K1AT 3\r\n1204 W1AW 4\r\n",
                       Env::PasteBy::CtrlV);
    QCOMPARE(env.rows().mid(0, 4), (QStringList{"||", "1203|K1AT|3", "1204|W1AW|4", "||"}));
    QCOMPARE(env.status(), QStringLiteral("1 garbled QTC line left its row empty; 1 call not in "
                                          "the check list: ask AGN?"));
    const QString garbled = QStringLiteral("Pasted line not read: 2561 OK1ABC 12A");
    const QString k1at =
        QStringLiteral("Not in the Super Check Partial list: K1AR\nF4 puts K1AR in");
    QCOMPARE(told(env, "Call1"), garbled);
    QCOMPARE(told(env, "Call2"), k1at);
    const QColor unread = base_of(env, "Call1");
    const QColor unknown = base_of(env, "Call2");
    QVERIFY(unread != usual && unknown != usual && unread != unknown);
    QCOMPARE(base_of(env, "Call3"), usual);

    // The repeat typed into the garbled row's call is not in the list: the
    // row's garbled mark goes, the call's own mark comes.
    env.get("Call1")->setFocus();
    QTest::keyClicks(env.get("Call1"), "ok1abc");
    QCOMPARE(told(env, "Call1"), QStringLiteral("Not in the Super Check Partial list"));
    QCOMPARE(base_of(env, "Call1"), unknown);
    for (const char* field : {"UTC1", "NR1"}) {
        QCOMPARE(told(env, field), QString());
        QCOMPARE(base_of(env, field), usual);
    }
    QCOMPARE(told(env, "Call2"), k1at);
    QCOMPARE(env.status(), QStringLiteral("1 garbled QTC line left its row empty; 2 calls not in "
                                          "the check list: ask AGN?"));

    // A second paste leaves row 2 empty for a garbled line: its call's mark
    // goes with the call, the garbled one takes its place; typing into the
    // UTC of row 1 leaves row 1's call mark.
    // (The paste replaced what the status line said of the first one.)
    env.operator_paste("UTC2", "1203 K1AT-3A\r\n1204 W1AW 4\r\n", Env::PasteBy::CtrlV);
    QCOMPARE(env.rows().mid(1, 2), (QStringList{"||", "1204|W1AW|4"}));
    QCOMPARE(told(env, "Call2"), QStringLiteral("Pasted line not read: 1203 K1AT-3A"));
    QCOMPARE(base_of(env, "Call2"), unread);
    env.type("UTC1", "1202");
    QCOMPARE(told(env, "Call1"), QStringLiteral("Not in the Super Check Partial list"));
    QCOMPARE(base_of(env, "Call1"), unknown);
    QCOMPARE(env.status(), QStringLiteral("1 garbled QTC line left its row empty; 1 call not in "
                                          "the check list: ask AGN?"));
}

// A list that cannot be read marks nothing; the status line says so, naming
// the file and the reason, beside what it says of a paste, and no box asks
// anything.
void ReceiveDialogTest::unreadCheckListIsSaidOnceAndMarksNothing() {
    Env env;
    const fs::path missing = env.temp.root() / "MASTER.SCP";
    env.open_checked(QStringLiteral("HA2OX"), from_path(missing));
    const QString unread = QStringLiteral("The check list could not be read: Unable to open file "
                                          "\"%1\": %2")
                               .arg(QString::fromStdString(from_path(missing)),
                                    QString::fromStdString(test::open_failure_reason(missing)));
    QTRY_COMPARE(env.status(), unread);
    QCOMPARE(told(env, "Call"), QString());
    env.operator_paste("UTC1", "1203 K1AT 3\r\nRRR\r\n", Env::PasteBy::CtrlV);
    QCOMPARE(env.rows().mid(0, 1), QStringList{"1203|K1AT|3"});
    QCOMPARE(told(env, "Call1"), QString());
    QCOMPARE(env.status(), unread + QStringLiteral("; 1 pasted line skipped"));
    QVERIFY(env.boxes.shown().empty());
}

// The list the program finds for itself: Debian's hamradio-files on Linux,
// MASTER.SCP beside the program on Windows (the build puts the packaged list
// beside this test, as the installer puts it beside nordvane.exe).
void ReceiveDialogTest::packagedCheckListIsFound() {
    Env env;
    const std::string list =
        find_check_partial_list(QCoreApplication::applicationDirPath().toStdString());
    QVERIFY2(fs::is_regular_file(to_path(list)), list.c_str());
    env.open_checked(QStringLiteral("K3LR"), list);
    env.type("Call1", "q2xyz");
    QCOMPARE(env.status(), QStringLiteral("1 call not in the check list: ask AGN?"));
    QCOMPARE(told(env, "Call"), QString());
    QVERIFY(told(env, "Call1").startsWith(QStringLiteral("Not in the Super Check Partial list")));
    env.type("Call1", "k1ar");
    QCOMPARE(env.status(), QString());
}

void ReceiveDialogTest::saveAsksWhereTheContestsRuleForbids_data() {
    QTest::addColumn<QString>("contest"); // the Contest setting
    QTest::addColumn<QString>("own");     // the own calls of MixW's log, blank-separated
    QTest::addColumn<QString>("call");    // the sender
    QTest::addColumn<QString>("country"); // of the count line
    QTest::addColumn<int>("answer");      // 0: no question expected
    QTest::addColumn<QString>("question");
    const QString ssb = QStringLiteral(
        "The WAE DX SSB rule forbids QTCs from DL2XYZ (EU) to DL1ABC (EU): only stations outside "
        "Europe send QTCs, and only to stations in Europe. Save anyway?");
    QTest::newRow("WAE SSB, Europe to Europe, No")
        << "DARC-WAEDC-SSB"
        << "DL1ABC"
        << "DL2XYZ"
        << "Fed. Rep. of Germany, EU" << int(kIdNo) << ssb;
    QTest::newRow("WAE SSB, Europe to Europe, Yes")
        << "DARC-WAEDC-SSB"
        << "DL1ABC"
        << "DL2XYZ"
        << "Fed. Rep. of Germany, EU" << int(kIdYes) << ssb;
    QTest::newRow("WAE SSB, America to Europe") << "DARC-WAEDC-SSB"
                                                << "DL1ABC"
                                                << "K1ABC"
                                                << "United States, NA" << 0 << QString();
    QTest::newRow("WAE RTTY, no contact in the log")
        << "DARC-WAEDC-RTTY"
        << ""
        << "K1ABC"
        << "United States, NA" << int(kIdNo)
        << QStringLiteral("MixW's log has no contact in the contest window to give the own "
                          "call, so the WAE DX RTTY rule cannot be checked for this batch. Save "
                          "anyway?");
    QTest::newRow("WAE RTTY, own calls on two continents")
        << "DARC-WAEDC-RTTY"
        << "DL1ABC K1ABC"
        << "JA1XYZ"
        << "Japan, AS" << int(kIdNo)
        << QStringLiteral("The own calls of MixW's log lie on different continents (DL1ABC EU, "
                          "K1ABC NA), so the WAE DX RTTY rule cannot be checked for this batch. "
                          "Save anyway?");
    QTest::newRow("WAE CW, sender unknown")
        << "DARC-WAEDC-CW"
        << "K1ABC"
        << "Q2XYZ"
        << "country unknown" << int(kIdNo)
        << QStringLiteral("The country file gives no continent for Q2XYZ (unknown to it, or "
                          "/MM, /AM), so the WAE DX CW rule cannot be checked for this batch. "
                          "Save anyway?");
    QTest::newRow("Hell contest asks nothing") << "DARC Hell Contest"
                                               << "DL1ABC"
                                               << "DL2XYZ"
                                               << "Fed. Rep. of Germany, EU" << 0 << QString();
}

void ReceiveDialogTest::saveAsksWhereTheContestsRuleForbids() {
    QFETCH(QString, contest);
    QFETCH(QString, own);
    QFETCH(QString, call);
    QFETCH(QString, country);
    QFETCH(int, answer);
    QFETCH(QString, question);
    Env env;
    // MixW's log: a contact in the contest window for each own call, and one
    // outside it that gives no own call.
    const fs::path log = env.temp.root() / "mixw.log";
    std::string text = "OH1XX;Q5A;20250613120000;x;x;x;14025000;x;x;x;599;599;001;001;\r\n";
    int minute = 10;
    for (const QString& mine : own.split(' ', Qt::SkipEmptyParts)) {
        text += mine.toStdString() + ";Q5A;2025061412" + std::to_string(minute++) +
                "30;x;x;x;14025000;x;x;x;599;599;001;001;\r\n";
    }
    test::spit(log, text);
    env.temp.configure(from_path(log), "2025-06-14 00:00", "2025-06-14 23:59");
    fs::copy_file(NORDVANE_TEST_DATA_DIR "/contest_countries.dat", env.temp.data() / "cty.dat");
    write_reg_string(kContest, contest.toStdString());
    TReceive& dialog = env.open(call);
    // The count line names the sender's country once the window is up.
    QTRY_COMPARE(env.get<QLabel>("exchanged_label")->text(),
                 QStringLiteral("%1 (%2): 0 of 10 QTCs exchanged").arg(call, country));
    // A line longer than the window wraps, and has the room for it.
    const QLabel* count = env.get<QLabel>("exchanged_label");
    QTRY_VERIFY(count->height() >= count->heightForWidth(count->width()));
    env.type("QTCno", "1/2");
    env.type("UTC1", "1311");
    env.type("Call1", "Q7A");
    env.type("NR1", "1");
    if (answer != 0) {
        env.boxes.answer(answer);
    }
    env.click("btnSave");

    const fs::path saved = env.data("received/" + batch_file_name(1, call.toStdString()));
    if (answer == 0) {
        QVERIFY(env.boxes.shown().empty());
    } else {
        QCOMPARE(env.boxes.shown().size(), std::size_t(1));
        QCOMPARE(env.boxes.shown()[0].text, question);
        QCOMPARE(env.boxes.shown()[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(env.boxes.shown()[0].flags, 292); // No is the default
    }
    if (answer == kIdNo) {
        // Nothing saved; the call, where the operator can act on it, has the focus.
        QVERIFY(!fs::exists(saved));
        QVERIFY(!app_end_requested());
        QCOMPARE(env.get("Call1")->text(), QStringLiteral("Q7A"));
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("Call"));
        return;
    }
    QVERIFY(app_end_requested());
    QVERIFY(fs::exists(saved));
}

} // namespace nordvane

// The exit code is what the test run returns, so a failed test fails the program.
int main(int argc, char** argv) {
    return nordvane::test::run_without_desktop<nordvane::ReceiveDialogTest>(argc, argv);
}

#include "receive_dialog_test.moc"
