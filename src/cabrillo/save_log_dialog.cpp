#include "cabrillo/save_log_dialog.h"

#include "cabrillo/cabrillo_export.h"
#include "cabrillo/qtc_check.h"
#include "gui/desktop.h"
#include "gui/desktop_folder.h"
#include "gui/message_box.h"
#include "settings/settings_store.h"
#include "ui_save_log_dialog.h"

#include <QFileDialog>
#include <QLayout>
#include <QScreen>

namespace nordvane {
Tsave_log_f::Tsave_log_f(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::Tsave_log_f>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The layout gives the window its fixed size, the one its texts need; it
    // opens in the middle of the screen.
    ensurePolished();
    layout()->activate();
    if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }

    QStringList lines;
    for (const std::string& line : cabrillo_header_template(read_contest_setting())) {
        lines << QString::fromStdString(line);
    }
    ui->Memo1->setPlainText(lines.join(QLatin1Char('\n')));

    on_click_guarded(ui->btnSave, this, [this] { btnSaveClick(); });
    FormCreate();
}

// Defined here, where the Ui class is complete, as unique_ptr needs that to delete it.
Tsave_log_f::~Tsave_log_f() = default;

void Tsave_log_f::FormCreate() {}

QString Tsave_log_f::get_file_path() {
    QFileDialog dialog(this, QStringLiteral("Select file"), desktop_folder(),
                       QStringLiteral("Cabrillo files (*.cbr);;All files (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("cbr"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectNameFilter(QStringLiteral("Cabrillo files (*.cbr)"));
    return desktop().ask_save_file(dialog);
}

std::vector<std::string> Tsave_log_f::header_lines() const {
    // The memo's lines as the operator left them; an emptied memo has none.
    std::vector<std::string> lines;
    const QString text = ui->Memo1->toPlainText();
    // Splitting an empty text would give one empty line instead of none.
    if (text.isEmpty()) {
        return lines;
    }
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

void Tsave_log_f::save_log_cbr() {
    const QString path = get_file_path();
    // Cancelling writes nothing and leaves the dialog open with the edited header.
    if (path.isEmpty()) {
        return;
    }
    // The qualifier is needed: inside this method the plain name means the member, which takes no
    // arguments.
    const CbrResult result = nordvane::save_log_cbr(path.toStdString(), header_lines(), qso_lines);
    // One box says it all: a batch left out of the log is also a finding of
    // the check, and two boxes would name it twice.
    std::string text = closing_message(result);
    if (!result.findings.empty()) {
        text += "\n\n" + findings_text(result.findings);
    }
    message_box(QString::fromStdString(text), QStringLiteral("Info"),
                result.leftovers || !result.findings.empty() ? kMbIconWarning : kMbIconInformation);
    accept();
}

void Tsave_log_f::btnSaveClick() {
    save_log_cbr();
}

} // namespace nordvane
