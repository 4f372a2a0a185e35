/*
 * Runs the Save CBR dialog against a temporary data folder and checks its form, the file dialog it
 * raises, the file it writes and the message boxes it shows. Qt Test calls init before and cleanup
 * after every slot, so a test starts with one logged contact and one received batch lying in the
 * used folder. The tests reach the widgets by object name and give the file dialog's answer in
 * advance through a hook on boxes_. One click then runs the save to its end, after which a test
 * compares the recorded boxes, the written lines and the batch's folder.
 */
#include "cabrillo/cabrillo_export.h"
#include "cabrillo/cabrillo_fixture.h"
#include "cabrillo/save_log_dialog.h"
#include "common/text_file.h"
#include "gui/message_box.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/gui_test_support.h"
#include "support/temp_env.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace nordvane;
namespace fs = std::filesystem;

class SaveLogDialogTest : public QObject {
    Q_OBJECT

  private:
    // Must exist before the two paths below are set, since init builds both from its root.
    std::unique_ptr<test::TempEnv> env;
    fs::path log;
    fs::path out;
    // HOME as it was before init pointed it at the temporary root; cleanup puts it back so that
    // later slots do not inherit a stale folder.
    QByteArray saved_home;
    // Takes the place of the user: its save_file hook answers the file dialog, and shown() lists
    // the message boxes in the order they came.
    std::unique_ptr<test::ScriptedDesktop> boxes_;

    // mouseClick delivers its events before it returns, so the save has succeeded, failed or been
    // cancelled when the caller's next statement runs. The button is found by object name; a
    // renamed button makes findChild return null.
    void press_save(Tsave_log_f& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnSave")),
                          Qt::LeftButton);
    }
    QPlainTextEdit* memo(Tsave_log_f& dialog) {
        return dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    }
    void answer(const fs::path& path) {
        // The path is captured by value because the hook runs later, inside press_save, when the
        // parameter of answer is gone.
        boxes_->save_file = [path](QFileDialog&) {
            return QString::fromStdString(from_path(path));
        };
    }

  private slots:
    void init() {
        env = std::make_unique<test::TempEnv>();
        boxes_ = std::make_unique<test::ScriptedDesktop>();
        saved_home = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(from_path(env->root())));
        create_data_folders();
        log = env->root() / "mixw.log";
        out = env->root() / "contest.cbr";
        // The window covers the whole of June 2025, so the contact of 14 June written below falls
        // inside it and reaches the export.
        env->configure(from_path(log), "2025-06-01 00:00", "2025-06-30 23:59");
        test::spit(log, test::mixw_contact("Q1ABC", test::june(14, 12, 0)) + "\r\n");
        // The batch starts in used/, as an earlier export would leave it, and carries the
        // contact's call and a time one minute later. It yields the one QTC line that the tests
        // expect beside the one QSO line. Its folder also tells how far a save went: still in
        // used/ after a cancel, back in received/ after a failed export.
        test::write_batch(env->data() / "received/used/001_Q1ABC.txt", test::batch_lines("1/1"),
                          test::june(14, 12, 1));
    }

    void cleanup() {
        boxes_.reset();
        qputenv("HOME", saved_home);
        env.reset();
    }

    void formAndTemplate() {
        Tsave_log_f dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save CBR"));
        // The size its layout gives it, about the designed 457 by 360: the
        // label over the header box of at least 424 by 272, Save below it on
        // the right.
        const QString size = test::fixed_size_fault(dialog, QSize(457, 360));
        // An empty string means that the size fits; anything else is printed as the reason for the
        // failure.
        QVERIFY2(size.isEmpty(), qPrintable(size));
        // windowFlags also carries hint bits, so the mask keeps just the window type for the
        // comparison.
        QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Cabrillo header:"));
        const QRect box = memo(dialog)->geometry();
        QVERIFY(box.width() >= 424 && box.height() >= 272);
        QVERIFY(label->geometry().bottom() < box.top());
        QCOMPARE(label->x(), box.x());
        auto* save = dialog.findChild<QPushButton*>(QStringLiteral("btnSave"));
        QCOMPARE(save->text(), QStringLiteral("Save"));
        QVERIFY(save->geometry().top() > box.bottom());
        QCOMPARE(save->geometry().right(), box.right());

        const QStringList lines = memo(dialog)->toPlainText().split(QLatin1Char('\n'));
        // The count comes first because a failed QCOMPARE leaves the slot, which keeps lines[17]
        // below from reading past the end of a shorter template.
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines[0], QStringLiteral("START-OF-LOG: 3.0"));
        QCOMPARE(lines[3], QStringLiteral("CALLSIGN: "));
        QCOMPARE(lines[17], QStringLiteral("SOAPBOX: "));
        QCOMPARE(lines[2], QStringLiteral("CONTEST: DARC Hell Contest"));
    }

    // The template names the contest set; the header as the operator left
    // it is written, and every line has the contest's mode.
    void templateAndModeFollowTheContest() {
        // Stored before the dialog is built, so that the template it fills in can name this
        // contest.
        write_reg_string(kContest, "DARC-WAEDC-RTTY");
        test::ScriptedDesktop& boxes = *boxes_;
        answer(out);
        Tsave_log_f dialog(nullptr);
        dialog.show();
        const QStringList lines = memo(dialog)->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines[2], QStringLiteral("CONTEST: DARC-WAEDC-RTTY"));
        // The header now names another contest than the setting does. The file must keep the typed
        // name while its QSO and QTC lines still carry RY, which shows that the mode comes from
        // the setting and not from the memo.
        memo(dialog)->setPlainText(QStringLiteral("START-OF-LOG: 3.0\nCONTEST: DARC Hell Contest"));
        press_save(dialog);
        QCOMPARE(boxes.shown().size(), std::size_t{1});
        const std::vector<std::string> written = read_lines(from_path(out));
        // Two header lines, one QSO, one QTC and the closing END-OF-LOG line make five.
        QCOMPARE(written.size(), std::size_t{5});
        QCOMPARE(written[1], std::string("CONTEST: DARC Hell Contest"));
        QCOMPARE(written[2].substr(0, 14), std::string("QSO: 14025 RY "));
        QCOMPARE(written[3].substr(0, 14), std::string("QTC: 14025 RY "));
    }

    void fileDialogQuestion() {
        fs::create_directories(env->root() / "Desktop");
        QString title;
        QStringList filters;
        QString selected;
        QString suffix;
        QString folder;
        // Both flags start at the value that fails the checks below, so a hook that is not called
        // cannot pass unnoticed.
        bool confirm = true;
        bool save_mode = false;
        boxes_->save_file = [&](QFileDialog& d) {
            title = d.windowTitle();
            filters = d.nameFilters();
            selected = d.selectedNameFilter();
            suffix = d.defaultSuffix();
            folder = d.directory().absolutePath();
            confirm = !d.testOption(QFileDialog::DontConfirmOverwrite);
            save_mode = d.acceptMode() == QFileDialog::AcceptSave;
            return QStringLiteral("/chosen/file.cbr");
        };
#ifdef _WIN32
        // Windows: the Desktop folder of the operator's profile.
        const std::filesystem::path desktop = env->root() / "profile" / "Desktop";
        std::filesystem::create_directories(desktop);
        // QDir reports paths with forward slashes, so the native path is converted before the two
        // are compared.
        const QString expected_folder =
            QDir::fromNativeSeparators(QString::fromStdString(from_path(desktop)));
#else
        const QString expected_folder = QString::fromStdString(from_path(env->root() / "Desktop"));
#endif
        Tsave_log_f dialog(nullptr);
        QCOMPARE(dialog.get_file_path(), QStringLiteral("/chosen/file.cbr"));
        QCOMPARE(title, QStringLiteral("Select file"));
        QCOMPARE(filters, (QStringList{QStringLiteral("Cabrillo files (*.cbr)"),
                                       QStringLiteral("All files (*.*)")}));
        QCOMPARE(selected, QStringLiteral("Cabrillo files (*.cbr)"));
        QCOMPARE(suffix, QStringLiteral("cbr"));
        QCOMPARE(folder, expected_folder);
        // The dialog must switch off Qt's own question about overwriting: with
        // DontConfirmOverwrite set, confirm becomes false.
        QVERIFY(!confirm);
        QVERIFY(save_mode);
    }

    void cancelLeavesEverythingAsItWas() {
        test::ScriptedDesktop& boxes = *boxes_;
        // An empty path is what the dialog code receives when the operator cancels the file
        // dialog.
        boxes.save_file = [](QFileDialog&) { return QString(); };
        Tsave_log_f dialog(nullptr);
        dialog.show();
        press_save(dialog);
        QVERIFY(boxes.shown().empty());
        QVERIFY(dialog.isVisible());
        // The batch has not moved and qso_lines is empty, so a cancel ends the save before the
        // export touches anything.
        QVERIFY(fs::exists(env->data() / "received/used/001_Q1ABC.txt"));
        QVERIFY(!fs::exists(env->data() / "received/001_Q1ABC.txt"));
        QVERIFY(dialog.qso_lines.empty());
    }

    void saveWritesTheMemoAndCloses() {
        test::ScriptedDesktop& boxes = *boxes_;
        answer(out);
        Tsave_log_f dialog(nullptr);
        dialog.show();
        // The accented letter checks the encoding: it must reach the file as the two UTF-8 bytes
        // C3 89. The final newline gives the memo a third, empty line, which is written too, so
        // the file has three header lines, QSO, QTC and END-OF-LOG, six in all.
        memo(dialog)->setPlainText(QStringLiteral("START-OF-LOG: 3.0\nCALLSIGN: Q9MÉ\n"));
        press_save(dialog);
        QCOMPARE(boxes.shown().size(), std::size_t{1});
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("CBR log file saved."));
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Info"));
        QCOMPARE(boxes.shown()[0].flags, 64);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const std::vector<std::string> lines = read_lines(from_path(out));
        QCOMPARE(lines.size(), std::size_t{6});
        QCOMPARE(lines[1], std::string("CALLSIGN: Q9M\xC3\x89"));
        QCOMPARE(lines[2], std::string()); // the memo's last, empty line
        QCOMPARE(lines[3].substr(0, 5), std::string("QSO: "));
        QCOMPARE(lines[4].substr(0, 5), std::string("QTC: "));
        QCOMPARE(lines[5], std::string("END-OF-LOG:"));
        QCOMPARE(dialog.qso_lines.size(), std::size_t{1});
    }

    void leftoversWarnAndAnEmptiedMemoWritesNoHeader() {
        test::ScriptedDesktop& boxes = *boxes_;
        // 22 files left over: the check's box lists 20 and counts the rest.
        std::vector<std::string> findings;
        // Two-digit numbers make alphabetical and numerical order agree, so findings[0] is
        // notes10.doc and findings[19], the last one listed, is notes29.doc.
        for (int i = 10; i < 32; ++i) {
            const std::string name = "notes" + std::to_string(i) + ".doc";
            test::spit(env->data() / "sent" / name, "x");
            findings.push_back("sent/" + name +
                               ": placed under no contact, so it is not in the log");
        }
        answer(out);
        Tsave_log_f dialog(nullptr);
        dialog.show();
        memo(dialog)->clear();
        press_save(dialog);
        // One box: the closing text, then the findings.
        QVERIFY2(boxes.shown().size() == 1, qPrintable(boxes.texts().join("\n----\n")));
        const QStringList listed = boxes.shown()[0].text.split(QLatin1Char('\n'));
        // Closing text, blank line, heading, 20 findings at indexes 3 to 22 and the line counting
        // the other 2 add up to 24.
        QCOMPARE(listed.size(), 24);
        QCOMPARE(listed[0], QString::fromUtf8(kCbrLeftoversText));
        QCOMPARE(listed[1], QString());
        QCOMPARE(listed[2], QStringLiteral("A log checker will question the stored QTCs:"));
        QCOMPARE(listed[3], QString::fromStdString(findings[0]));
        QCOMPARE(listed[22], QString::fromStdString(findings[19]));
        QCOMPARE(listed[23], QStringLiteral("... and 2 more findings."));
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Info"));
        // The leftovers change the flags from the 64 of a plain save to 48, but the file is still
        // written and the dialog still closes.
        QCOMPARE(boxes.shown()[0].flags, 48);
        QVERIFY(!dialog.isVisible());
        const std::vector<std::string> lines = read_lines(from_path(out));
        // A cleared memo adds no blank line at the top: the QSO line comes first.
        QCOMPARE(lines.front().substr(0, 5), std::string("QSO: "));
        QCOMPARE(lines.back(), std::string("END-OF-LOG:"));
    }

    void failureShowsTheErrorAndTheDialogStays() {
        test::ScriptedDesktop& boxes = *boxes_;
        // Without MixW's log the export cannot read its contacts, so the save fails after the path
        // has been chosen. The error box must name the file, and no output may be left behind.
        fs::remove(log);
        answer(out);
        Tsave_log_f dialog(nullptr);
        dialog.show();
        press_save(dialog);
        QCOMPARE(boxes.shown().size(), std::size_t{1});
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes.shown()[0].flags, 16);
        QVERIFY(boxes.shown()[0].text.contains(QStringLiteral("mixw.log")));
        QVERIFY(dialog.isVisible());
        QVERIFY(!fs::exists(out));
        // The batches of the last export have returned all the same.
        QVERIFY(fs::exists(env->data() / "received/001_Q1ABC.txt"));
    }
};

// Supplies main with an application object for the widgets. The moc include below it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SaveLogDialogTest)
#include "save_log_dialog_test.moc"
