#include "gui/sending_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace nordvane {
namespace {

std::vector<QPointer<QAbstractButton>> g_disabled;
QPointer<QWidget> g_focus;

} // namespace

void show_buttons_while_sending(bool running) {
    if (running) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) {
                continue;
            }
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (!button->isEnabled()) {
                    continue;
                }
                // A disabled button hands its focus to the next field in the
                // tab order, which would see the focus come and go; the
                // window itself holds it meanwhile.
                if (window->focusWidget() == button) {
                    g_focus = button;
                    window->setFocus(Qt::OtherFocusReason);
                }
                button->setEnabled(false);
                g_disabled.emplace_back(button);
            }
        }
        return;
    }
    for (const QPointer<QAbstractButton>& button : g_disabled) {
        if (button) {
            button->setEnabled(true);
        }
    }
    g_disabled.clear();
    if (g_focus && g_focus->window()->focusWidget() == g_focus->window()) {
        g_focus->setFocus(Qt::OtherFocusReason);
    }
    g_focus = nullptr;
}

} // namespace nordvane
