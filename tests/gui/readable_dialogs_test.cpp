// Every window read as a new user meets it: each text shown whole at Linux's
// default font, and each input control named for a screen reader.
#include "cabrillo/save_log_dialog.h"
#include "common/text_file.h"
#include "receive/receive_dialog.h"
#include "send/send_dialog.h"
#include "send/send_texts.h"
#include "series/series_dialog.h"
#include "settings/about_dialog.h"
#include "settings/settings_dialog.h"
#include "store/data_store.h"
#include "support/gui_test_support.h"
#include "support/temp_env.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace nordvane {
namespace {

// Space kept between a label's text and the control beside it.
constexpr int kGap = 3;

QString where(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The size of the text as the font draws it: its widest line, and its lines
// one below the other ("&" marks a shortcut and takes no room).
QSize text_size(const QFont& font, QString text) {
    const QFontMetrics metrics(font);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    return {width, metrics.height() + static_cast<int>(lines.size() - 1) * metrics.lineSpacing()};
}

// The rectangle, in the parent's coordinates, that the label's text covers.
QRect label_text_rect(const QLabel* label) {
    const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                               text_size(label->font(), label->text()), area)
        .translated(label->pos());
}

// Where a label's text does not fit its own rectangle, runs out of its
// parent, or touches or hides under a control beside it.
QStringList label_faults(const QLabel* label) {
    QStringList faults;
    if (label->text().isEmpty() || label->wordWrap()) {
        return faults;
    }
    const QRect text = label_text_rect(label);
    const QRect own = label->geometry().adjusted(label->margin(), label->margin(), -label->margin(),
                                                 -label->margin());
    const QString name = QStringLiteral("label %1 \"%2\"").arg(where(label), label->text());
    if (!own.contains(text)) {
        faults << QStringLiteral("%1 needs %2x%3, has %4x%5")
                      .arg(name)
                      .arg(text.width())
                      .arg(text.height())
                      .arg(own.width())
                      .arg(own.height());
    }
    const QWidget* parent = label->parentWidget();
    if (!parent->contentsRect().contains(text)) {
        faults << QStringLiteral("%1 runs out of %2").arg(name, where(parent));
    }
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (sibling == nullptr || sibling == label || !sibling->isVisible() ||
            sibling->isWindow()) {
            continue;
        }
        if (const auto* other = qobject_cast<const QLabel*>(sibling)) {
            // Another label's empty margin may overlap; its text may not.
            if (!other->text().isEmpty() && label_text_rect(other).intersects(text)) {
                faults << QStringLiteral("%1 overlaps label %2").arg(name, where(other));
            }
            continue;
        }
        if (sibling->geometry().intersects(text.adjusted(-kGap, 0, kGap, 0))) {
            faults << QStringLiteral("%1 touches or hides under %2").arg(name, where(sibling));
        }
    }
    return faults;
}

// Where a button's caption is wider or taller than the room its frame leaves.
QStringList button_faults(const QAbstractButton* button) {
    QStringList faults;
    if (button->text().isEmpty()) {
        return faults;
    }
    const QSize text = text_size(button->font(), button->text());
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const QSize room = button->size() - QSize(margin + 2 * frame, 2 * frame);
    if (text.width() > room.width() || text.height() > room.height()) {
        faults << QStringLiteral("button %1 \"%2\" needs %3x%4, has %5x%6")
                      .arg(where(button), button->text())
                      .arg(text.width())
                      .arg(text.height())
                      .arg(room.width())
                      .arg(room.height());
    }
    return faults;
}

// The widest text a spin box or date/time field shows between its lowest and
// highest value.
QString widest_value(const QAbstractSpinBox* box) {
    QStringList values{box->text(), box->specialValueText()};
    if (const auto* count = qobject_cast<const QSpinBox*>(box)) {
        for (const int value : {count->minimum(), count->maximum()}) {
            values << count->prefix() + box->locale().toString(value) + count->suffix();
        }
    } else if (const auto* when = qobject_cast<const QDateTimeEdit*>(box)) {
        for (const QDateTime& value : {when->minimumDateTime(), when->maximumDateTime()}) {
            values << box->locale().toString(value, when->displayFormat());
        }
    }
    const QFontMetrics metrics(box->font());
    return *std::max_element(values.begin(), values.end(), [&](const QString& a, const QString& b) {
        return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
    });
}

// Where a spin box or date/time field has no room for its widest value
// beside its buttons.
QStringList value_faults(const QAbstractSpinBox* box) {
    QStringList faults;
    const auto* edit = box->findChild<const QLineEdit*>();
    if (edit == nullptr) {
        return faults;
    }
    // A line edit keeps 2 pixels on each side of its text.
    constexpr int kEditMargin = 2;
    const int room =
        edit->contentsRect().marginsRemoved(edit->textMargins()).width() - 2 * kEditMargin;
    const QString value = widest_value(box);
    const int width = QFontMetrics(box->font()).horizontalAdvance(value);
    if (width > room) {
        faults << QStringLiteral("field %1 needs %2 for \"%3\", has %4")
                      .arg(where(box))
                      .arg(width)
                      .arg(value)
                      .arg(room);
    }
    return faults;
}

// The longest call an operator meets: prefix, call and suffix.
const QString kLongCall = QStringLiteral("OH0/DL5XYZ/P");

// Where a text field has no room for the value beside its frame and margins.
QStringList field_faults(const QLineEdit* edit, const QString& value) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // A line edit keeps 2 pixels on each side of its text.
    constexpr int kEditMargin = 2;
    const int room = edit->style()
                         ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                         .marginsRemoved(edit->textMargins())
                         .width() -
                     2 * kEditMargin;
    const int width = edit->fontMetrics().horizontalAdvance(value);
    if (width > room) {
        return {QStringLiteral("field %1 needs %2 for \"%3\", has %4")
                    .arg(where(edit))
                    .arg(width)
                    .arg(value)
                    .arg(room)};
    }
    return {};
}

// Where a table cell shows less than its whole text: the column narrower
// than the text and the margins the style keeps, or the cell out of view.
QStringList cell_faults(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        return {QStringLiteral("%1 has no cell %2,%3").arg(where(table)).arg(row).arg(column)};
    }
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int needed = QFontMetrics(table->font()).horizontalAdvance(item->text()) + 2 * margin;
    const QRect cell = table->visualItemRect(item);
    QStringList faults;
    if (cell.width() < needed) {
        faults << QStringLiteral("%1 column %2 needs %3 for \"%4\", has %5")
                      .arg(where(table))
                      .arg(column)
                      .arg(needed)
                      .arg(item->text())
                      .arg(cell.width());
    }
    if (!table->viewport()->rect().contains(cell)) {
        faults << QStringLiteral("%1 cell %2,%3 runs out of view")
                      .arg(where(table))
                      .arg(row)
                      .arg(column);
    }
    return faults;
}

// Controls and label texts closer to the window's edges than kGap.
QStringList edge_faults(const QWidget* window) {
    QStringList faults;
    const QRect inside = window->rect().adjusted(kGap, kGap, -kGap, -kGap);
    for (const QObject* object : window->children()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget == nullptr || !widget->isVisible() || widget->isWindow()) {
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label != nullptr && label->text().isEmpty()) {
            continue;
        }
        const QRect shown = label != nullptr ? label_text_rect(label) : widget->geometry();
        if (!inside.contains(shown)) {
            faults << QStringLiteral("%1 comes within %2 px of the window's edge")
                          .arg(where(widget))
                          .arg(kGap);
        }
    }
    return faults;
}

QStringList text_faults(const QWidget* window) {
    QStringList faults;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            faults << label_faults(label);
        }
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->parentWidget() != nullptr &&
            qobject_cast<const QAbstractSpinBox*>(button->parentWidget()) == nullptr) {
            faults << button_faults(button);
        }
    }
    for (const QAbstractSpinBox* box : window->findChildren<QAbstractSpinBox*>()) {
        if (box->isVisible()) {
            faults << value_faults(box);
        }
    }
    return faults;
}

bool is_input(const QWidget* widget) {
    if (qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
        qobject_cast<const QComboBox*>(widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
        qobject_cast<const QTextEdit*>(widget) != nullptr) {
        return true;
    }
    // The line edit inside a spin box or combo box is part of it.
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QLineEdit*>(widget) != nullptr &&
           qobject_cast<const QAbstractSpinBox*>(parent) == nullptr &&
           qobject_cast<const QComboBox*>(parent) == nullptr;
}

// Labels, buttons and fields that do not show the application's font, other
// than those the window is designed to show in a font of their own.
QStringList font_faults(const QWidget* window, const QStringList& designed) {
    auto fault = [](const QWidget* widget) {
        return QStringLiteral("%1 shows %2 %3 pt, not the application's font")
            .arg(where(widget), widget->font().family())
            .arg(widget->font().pointSizeF());
    };
    // A font set on the whole window is one fault, not one per control.
    if (window->font() != QApplication::font(window)) {
        return {fault(window)};
    }
    QStringList faults;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        const bool shows_text = qobject_cast<const QLabel*>(widget) != nullptr ||
                                qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                                is_input(widget);
        if (shows_text && widget->isVisible() && !designed.contains(widget->objectName()) &&
            widget->font() != QApplication::font(widget)) {
            faults << fault(widget);
        }
    }
    return faults;
}

QString accessible_name(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// Input controls without a name, and names that two controls (input or
// button) of the window share. Returns the names of the input controls too.
QStringList name_faults(QWidget* window, std::map<QString, QString>* names = nullptr) {
    QStringList faults;
    std::map<QString, QString> owners; // name -> control
    auto claim = [&](QWidget* widget, const QString& name) {
        const auto [it, fresh] = owners.emplace(name, where(widget));
        if (!fresh) {
            faults << QStringLiteral("%1 and %2 are both named \"%3\"")
                          .arg(it->second, where(widget), name);
        }
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (is_input(widget)) {
            const QString name = accessible_name(widget);
            if (name.trimmed().isEmpty()) {
                faults << QStringLiteral("%1 has no accessible name").arg(where(widget));
                continue;
            }
            if (names != nullptr) {
                (*names)[where(widget)] = name;
            }
            claim(widget, name);
        } else if (qobject_cast<QPushButton*>(widget) != nullptr) {
            claim(widget, accessible_name(widget));
        }
    }
    return faults;
}

// 2025-06-14 hh:mm:30, contact number nr, in MixW's log format.
std::string contact(const std::string& call, int mm, const std::string& nr) {
    char when[48];
    std::snprintf(when, sizeof when, "202506141%03d30", mm);
    return "Q9ME;" + call + ";" + when + ";x;x;x;14025000;x;x;x;599;599;001;" + nr + ";tail";
}

} // namespace

class ReadableDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempEnv> env;
    std::unique_ptr<test::ScriptedDesktop> boxes;

    // Checks the window at the application's font; `designed` names the
    // controls drawn in a font of their own.
    void check(QWidget& window, const QStringList& designed = {}) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // NORDVANE_GRAB_DIR=folder keeps a picture of each window to look at.
        const QString pictures = qEnvironmentVariable("NORDVANE_GRAB_DIR");
        if (!pictures.isEmpty()) {
            window.grab().save(pictures + QLatin1Char('/') + window.objectName() +
                               QStringLiteral(".png"));
        }
        const QStringList fonts = font_faults(&window, designed);
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
        const QStringList texts = text_faults(&window);
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
        const QStringList names = name_faults(&window);
        QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1Char('\n'))));
    }

  private slots:
    void initTestCase() {
        // Linux's default interface font; Windows' Segoe UI 9 pt is narrower.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QVERIFY(QFontInfo(QApplication::font()).family().startsWith(QStringLiteral("DejaVu")));
    }

    void init() {
        env = std::make_unique<test::TempEnv>();
        boxes = std::make_unique<test::ScriptedDesktop>();
        create_data_folders();
        std::vector<std::string> lines;
        for (int i = 0; i < 12; ++i) {
            char nr[8];
            std::snprintf(nr, sizeof nr, "%03d", i + 1);
            lines.push_back(contact("Q1A" + std::string(1, char('A' + i)), 10 + i, nr));
        }
        const std::filesystem::path log = env->root() / "mixw.log";
        test::spit(log, join_lines_crlf(lines));
        env->configure(from_path(log), "2025-06-14 00:00", "2025-06-14 23:59", 10);
    }

    void cleanup() {
        boxes.reset();
        env.reset();
    }

    void settings() {
        TSettings dialog(nullptr, SettingsSubWindows{});
        check(dialog);
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("ContestStartDate")], QStringLiteral("Start: date"));
        QCOMPARE(names[QStringLiteral("ContestStartTime")], QStringLiteral("Start: time"));
        QCOMPARE(names[QStringLiteral("ContestEndDate")], QStringLiteral("End: date"));
        QCOMPARE(names[QStringLiteral("ContestEndTime")], QStringLiteral("End: time"));
        QCOMPARE(names[QStringLiteral("MixWlog")], QStringLiteral("Log location:"));
        QCOMPARE(names[QStringLiteral("MixWWindowTitle")], QStringLiteral("Window title:"));
    }

    void about() {
        TAbout dialog(nullptr);
        // The program's name and its web page keep their designed fonts:
        // bold Tahoma 21 pixels high, and Tahoma 11 pixels high.
        check(dialog, {QStringLiteral("Label1"), QStringLiteral("Label4")});
        const struct {
            const char* label;
            int pixels;
            bool bold;
        } designed[] = {{"Label1", 21, true}, {"Label4", 11, false}};
        for (const auto& font : designed) {
            auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(font.label));
            QVERIFY(label);
            QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(QFontInfo(label->font()).pixelSize(), font.pixels);
            QCOMPARE(label->font().bold(), font.bold);
        }
    }

    void send() {
        TSend dialog(nullptr, QStringLiteral("Q2XYZ"));
        check(dialog);
        auto* count = dialog.findChild<QLabel*>(QStringLiteral("QSOCount_label"));
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("QSOs (12 found in log)"));
        // The longest count a log gives.
        count->setText(QString::fromStdString(found_in_log_text(99999)));
        QCOMPARE(count->text(), QStringLiteral("QSOs (99999 found in log)"));
        // The window's layout gives the longer text its room.
        QCoreApplication::sendPostedEvents();
        const QStringList faults = label_faults(count);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("Call")], QStringLiteral("Call:"));
        QCOMPARE(names[QStringLiteral("QSOCount")], QStringLiteral("Include"));
        // The batch's CALL column shows a call with prefix and suffix whole.
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("qtcsg"));
        QVERIFY(table);
        QVERIFY(table->item(0, 1) != nullptr);
        table->item(0, 1)->setText(kLongCall);
        const QStringList cells = cell_faults(table, 0, 1);
        QVERIFY2(cells.isEmpty(), qPrintable(cells.join(QLatin1Char('\n'))));
    }

    void receive() {
        TReceive dialog(nullptr, QStringLiteral("Q2XYZ"));
        check(dialog);
        // The status line on top and AGN HEADER? on the right keep clear of
        // the window's edges, the rows and buttons below too.
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("exchanged_label"));
        QVERIFY(status);
        QVERIFY(!status->text().isEmpty());
        const QStringList edges = edge_faults(&dialog);
        QVERIFY2(edges.isEmpty(), qPrintable(edges.join(QLatin1Char('\n'))));
        // AGN HEADER?'s caption keeps clear of its own frame too.
        auto* header = dialog.findChild<QPushButton*>(QStringLiteral("btnAgnHeader"));
        QVERIFY(header);
        header->setFixedWidth(header->width() - 2 * kGap);
        const QStringList spare = button_faults(header);
        QVERIFY2(spare.isEmpty(), qPrintable(spare.join(QLatin1Char('\n'))));
        header->setFixedWidth(header->width() + 2 * kGap);
        // A call with prefix and suffix shows whole in every CALL field.
        QStringList calls;
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>(
                 QRegularExpression(QStringLiteral("^Call([1-9]|10)?$")))) {
            field->setText(kLongCall);
            QCOMPARE(field->text(), kLongCall);
            calls << field_faults(field, kLongCall);
        }
        QVERIFY2(calls.isEmpty(), qPrintable(calls.join(QLatin1Char('\n'))));
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("Call")], QStringLiteral("QTC from"));
        QCOMPARE(names[QStringLiteral("QTCno")], QStringLiteral("QTC no."));
        QCOMPARE(names[QStringLiteral("UTC3")], QStringLiteral("Row 3 UTC"));
        QCOMPARE(names[QStringLiteral("Call3")], QStringLiteral("Row 3 call"));
        QCOMPARE(names[QStringLiteral("NR10")], QStringLiteral("Row 10 number"));
        for (const char* button : {"AGN3", "CFM3", "btnAgnHeader"}) {
            auto* widget = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
            QVERIFY(widget);
            QCOMPARE(widget->text(), QString::fromLatin1(button).startsWith(QLatin1String("AGN"))
                                         ? QStringLiteral("AGN")
                                     : QString::fromLatin1(button).startsWith(QLatin1String("CFM"))
                                         ? QStringLiteral("CFM")
                                         : QStringLiteral("AGN &HEADER?"));
        }
        QCOMPARE(accessible_name(dialog.findChild<QPushButton*>(QStringLiteral("AGN3"))),
                 QStringLiteral("AGN row 3"));
        QCOMPARE(accessible_name(dialog.findChild<QPushButton*>(QStringLiteral("CFM3"))),
                 QStringLiteral("CFM row 3"));
    }

    // At a larger font the CALL fields grow to the long call; the columns
    // right of them, the buttons and the window's right edge move along.
    void receiveAtALargerFont() {
        const QFont usual = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
        const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
        TReceive dialog(nullptr, QStringLiteral("Q2XYZ"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.width() > 370);
        QStringList faults;
        for (int n = 1; n <= 10; ++n) {
            const auto field = [&](const char* kind) {
                return dialog.findChild<QWidget*>(QString::fromLatin1(kind) + QString::number(n));
            };
            auto* call = qobject_cast<QLineEdit*>(field("Call"));
            QVERIFY(call);
            call->setText(kLongCall);
            faults << field_faults(call, kLongCall);
            if (call->geometry().right() + kGap >= field("NR")->x() ||
                field("NR")->geometry().right() + kGap >= field("AGN")->x() ||
                field("AGN")->geometry().right() + kGap >= field("CFM")->x()) {
                faults << QStringLiteral("row %1's columns overlap").arg(n);
            }
        }
        for (const char* right : {"CFM10", "btnCancel", "btnAgnHeader"}) {
            if (dialog.findChild<QWidget*>(QString::fromLatin1(right))->geometry().right() >=
                dialog.width() - kGap) {
                faults << QStringLiteral("%1 runs out of the window").arg(right);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void exportDialog() {
        Tsave_log_f dialog(nullptr);
        check(dialog);
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("Memo1")], QStringLiteral("Cabrillo header:"));
    }

    void storedQtcs() {
        TSeries dialog(nullptr, false);
        check(dialog);
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("Filter")], QStringLiteral("Station:"));
    }
};

} // namespace nordvane

int main(int argc, char** argv) {
    return nordvane::test::run_without_desktop<nordvane::ReadableDialogsTest>(argc, argv);
}

#include "readable_dialogs_test.moc"
