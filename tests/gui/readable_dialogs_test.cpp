// Every window read as a new user meets it: each text shown whole and clear
// of the other controls at Linux's default font and at a font 1.5 times as
// large (a larger desktop font), and each input control named for a screen
// reader. Every test runs at both fonts.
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
#include <QGroupBox>
#include <QHeaderView>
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
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <chrono>
#include <cmath>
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
QStringList cell_faults(const QTableView* table, int row, int column) {
    const QModelIndex index = table->model()->index(row, column);
    if (!index.isValid()) {
        return {QStringLiteral("%1 has no cell %2,%3").arg(where(table)).arg(row).arg(column)};
    }
    const QString text = index.data().toString();
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // The text's exact width: a cell a fraction of a pixel short elides it.
    const int needed =
        static_cast<int>(std::ceil(QFontMetricsF(table->font()).horizontalAdvance(text))) +
        2 * margin;
    const QRect cell = table->visualRect(index);
    QStringList faults;
    if (cell.width() < needed) {
        faults << QStringLiteral("%1 column %2 needs %3 for \"%4\", has %5")
                      .arg(where(table))
                      .arg(column)
                      .arg(needed)
                      .arg(text)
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

// Where a table's column titles do not show whole, or a column runs out of
// view.
QStringList title_faults(const QTableView* table) {
    QStringList faults;
    const QHeaderView* header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->sectionViewportPosition(column) + header->sectionSize(column) >
            table->viewport()->width()) {
            faults << QStringLiteral("%1 column %2 runs out of view").arg(where(table)).arg(column);
        }
        if (header->sectionSize(column) < header->sectionSizeHint(column)) {
            faults << QStringLiteral("%1 title %2 \"%3\" needs %4, has %5")
                          .arg(where(table))
                          .arg(column)
                          .arg(table->model()->headerData(column, Qt::Horizontal).toString())
                          .arg(header->sectionSizeHint(column))
                          .arg(header->sectionSize(column));
        }
    }
    return faults;
}

// Controls that cover one another: two visible controls side by side in a
// window or group, whose rectangles meet. (The parts inside a composite
// control, such as a table's scroll bars, are the control's own business.)
QStringList overlap_faults(const QWidget* window) {
    QStringList faults;
    QList<const QWidget*> parents{window};
    for (const QGroupBox* box : window->findChildren<QGroupBox*>()) {
        parents << box;
    }
    for (const QWidget* parent : parents) {
        QList<const QWidget*> controls;
        for (const QObject* object : parent->children()) {
            const auto* widget = qobject_cast<const QWidget*>(object);
            // A label's text is checked against its neighbours by label_faults.
            if (widget != nullptr && widget->isVisible() && !widget->isWindow() &&
                qobject_cast<const QLabel*>(widget) == nullptr) {
                controls << widget;
            }
        }
        for (int a = 0; a < controls.size(); ++a) {
            for (int b = a + 1; b < controls.size(); ++b) {
                if (controls[a]->geometry().intersects(controls[b]->geometry())) {
                    faults << QStringLiteral("%1 and %2 overlap")
                                  .arg(where(controls[a]), where(controls[b]));
                }
            }
        }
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
        // A label that wraps its text keeps it within its own rectangle.
        const QRect shown = label != nullptr && !label->wordWrap() ? label_text_rect(label)
                                                                   : widget->geometry();
        if (!inside.contains(shown)) {
            faults << QStringLiteral("%1 comes within %2 px of the window's edge")
                          .arg(where(widget))
                          .arg(kGap);
        }
    }
    return faults;
}

QStringList text_faults(const QWidget* window) {
    QStringList faults = overlap_faults(window);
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

// Labels a screen reader reads otherwise than they show, and buttons with a
// name of their own over their caption: it reads a label's text (its "&"
// marks aside), and nothing for a label without text; a button's caption,
// or for a caption that is only a sign ("?") its tooltip.
QStringList reading_faults(QWidget* window) {
    QStringList faults;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible()) {
            continue;
        }
        QString text = label->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QLatin1Char('\x01'), QLatin1Char('&'));
        const QString name = accessible_name(label);
        if (name != text) {
            faults << QStringLiteral("label %1 shows \"%2\" but reads \"%3\"")
                          .arg(where(label), text, name);
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty() &&
            !button->accessibleName().isEmpty()) {
            faults << QStringLiteral("button %1 \"%2\" reads as \"%3\"")
                          .arg(where(button), button->text(), button->accessibleName());
        }
    }
    return faults;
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

// Where the Receive form's rows are out of line: a row's number, fields and
// buttons left to right, clear of each other, on one line; each row below
// the one before; the columns' titles above their columns.
QStringList receive_row_faults(const QWidget& dialog) {
    const auto widget = [&](const QString& name) {
        auto* found = dialog.findChild<QWidget*>(name);
        if (found == nullptr) {
            qFatal("no widget %s", qPrintable(name));
        }
        return found;
    };
    QStringList faults;
    int above = -1;
    for (int n = 1; n <= 10; ++n) {
        QList<QWidget*> line = {widget(QStringLiteral("Label%1").arg(n + 2))};
        for (const char* kind : {"UTC", "Call", "NR", "AGN", "CFM"}) {
            line << widget(QString::fromLatin1(kind) + QString::number(n));
        }
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const QRect left =
                i == 0 ? label_text_rect(qobject_cast<QLabel*>(line[i])) : line[i]->geometry();
            if (left.right() + kGap >= line[i + 1]->x()) {
                faults << QStringLiteral("%1 touches %2").arg(where(line[i]), where(line[i + 1]));
            }
            if (std::abs(line[i]->geometry().center().y() - line[i + 1]->geometry().center().y()) >
                1) {
                faults << QStringLiteral("%1 is not on the line of %2")
                              .arg(where(line[i + 1]), where(line[i]));
            }
        }
        if (line[1]->y() <= above) {
            faults << QStringLiteral("row %1 is not below row %2").arg(n).arg(n - 1);
        }
        above = line[1]->geometry().bottom();
    }
    const struct {
        const char* title;
        const char* column;
    } titles[] = {{"Label2", "UTC1"}, {"Label14", "Call1"}, {"Label15", "NR1"}};
    for (const auto& t : titles) {
        const QRect title = label_text_rect(qobject_cast<QLabel*>(widget(t.title)));
        const QRect column = widget(QString::fromLatin1(t.column))->geometry();
        if (title.center().x() < column.left() || title.center().x() > column.right() ||
            title.bottom() >= column.top()) {
            faults << QStringLiteral("%1 is not above %2").arg(t.title, t.column);
        }
    }
    return faults;
}

} // namespace

class ReadableDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempEnv> env;
    std::unique_ptr<test::ScriptedDesktop> boxes;

    // Checks that the window's labels and buttons read as they show.
    static void check_reading(QWidget& window) {
        const QStringList faults = reading_faults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Checks the window at the application's font; `designed` names the
    // controls drawn in a font of their own.
    void check(QWidget& window, const QStringList& designed = {}) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // NORDVANE_GRAB_DIR=folder keeps a picture of each window to look at.
        const QString pictures = qEnvironmentVariable("NORDVANE_GRAB_DIR");
        if (!pictures.isEmpty()) {
            window.grab().save(QStringLiteral("%1/%2-%3pt.png")
                                   .arg(pictures, window.objectName())
                                   .arg(QApplication::font().pointSizeF()));
        }
        const QStringList fonts = font_faults(&window, designed);
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
        const QStringList texts = text_faults(&window);
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
        const QStringList names = name_faults(&window);
        QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1Char('\n'))));
    }

  private slots:
    // Each test at Linux's default interface font (Windows' Segoe UI 9 pt is
    // narrower) and at one 1.5 times as large.
    void initTestCase_data() {
        QTest::addColumn<qreal>("points");
        QTest::newRow("DejaVu Sans 9 pt") << qreal(9);
        QTest::newRow("DejaVu Sans 13.5 pt") << qreal(13.5);
    }

    void initTestCase() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QVERIFY(QFontInfo(QApplication::font()).family().startsWith(QStringLiteral("DejaVu")));
    }

    void init() {
        QFETCH_GLOBAL(qreal, points);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        QApplication::setFont(font);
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
        check_reading(dialog);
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
        check_reading(dialog);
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
        const QStringList rows = receive_row_faults(dialog);
        QVERIFY2(rows.isEmpty(), qPrintable(rows.join(QLatin1Char('\n'))));
    }

    // At a font 1.5 times as large the form's layout makes the window as
    // much larger: the CALL fields grow to the long call, and the columns
    // right of them, the buttons and the window's edges move along.
    void receiveAtALargerFont() {
        const QFont usual = QApplication::font();
        QSize usual_window;
        int usual_call = 0;
        {
            TReceive dialog(nullptr, QStringLiteral("Q2XYZ"));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            usual_window = dialog.size();
            usual_call = dialog.findChild<QWidget*>(QStringLiteral("Call1"))->width();
        }
        QFont larger = usual;
        larger.setPointSizeF(usual.pointSizeF() * 1.5);
        QApplication::setFont(larger);
        const auto restore = qScopeGuard([&] { QApplication::setFont(usual); });
        TReceive dialog(nullptr, QStringLiteral("Q2XYZ"));
        check(dialog);
        QVERIFY(dialog.width() > usual_window.width() && dialog.height() > usual_window.height());
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("Call1"))->width() > usual_call);
        QStringList faults = receive_row_faults(dialog);
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>(
                 QRegularExpression(QStringLiteral("^Call([1-9]|10)?$")))) {
            field->setText(kLongCall);
            faults << field_faults(field, kLongCall);
        }
        faults << edge_faults(&dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void exportDialog() {
        Tsave_log_f dialog(nullptr);
        check(dialog);
        check_reading(dialog);
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("Memo1")], QStringLiteral("Cabrillo header:"));
    }

    void storedQtcs() {
        // A received batch from a station with prefix and suffix, its line
        // holding another such call, and a sent batch shown below.
        const std::string call = "OH0/DL5XYZ/P";
        const std::filesystem::path sent = env->data() / "sent" / "001_Q1ABC.txt";
        const std::filesystem::path received =
            env->data() / "received" / ("001_" + encode_call(call) + ".txt");
        test::spit(sent, "QTC for Q1ABC\r\nQTC 1/1 1/1\r\n--\r\n0915-Q1AB-017\r\n");
        test::spit(received, "QTC from " + call + "\r\nQTC 12/10\r\n\r\n2359-" + call + "-999\r\n");
        std::filesystem::last_write_time(received, std::filesystem::last_write_time(sent) +
                                                       std::chrono::minutes(1));
        TSeries dialog(nullptr, false);
        check(dialog);
        check_reading(dialog);
        std::map<QString, QString> names;
        name_faults(&dialog, &names);
        QCOMPARE(names[QStringLiteral("Filter")], QStringLiteral("Station:"));
        // Every column of the list and of the lines shows its title and the
        // longest texts whole.
        auto* batches = dialog.findChild<QTableView*>(QStringLiteral("batches"));
        auto* lines = dialog.findChild<QTableWidget*>(QStringLiteral("lines"));
        QVERIFY(batches && lines);
        QCOMPARE(batches->model()->rowCount(), 2);
        QStringList faults = title_faults(batches) + title_faults(lines);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < batches->model()->columnCount(); ++column) {
                faults << cell_faults(batches, row, column);
            }
        }
        // The newest batch, the received one, is shown.
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->item(0, 1)->text(), QString::fromStdString(call));
        for (int column = 0; column < 3; ++column) {
            faults << cell_faults(lines, 0, column);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

} // namespace nordvane

int main(int argc, char** argv) {
    return nordvane::test::run_without_desktop<nordvane::ReadableDialogsTest>(argc, argv);
}

#include "readable_dialogs_test.moc"
