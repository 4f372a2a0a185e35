#pragma once

namespace nordvane {

// While a transmission runs, the operator's clicks are dropped (see
// run_operator_handler); the buttons of the program's windows show it. With
// running true every enabled button of a visible window is disabled, and with
// false those buttons are enabled again and the keyboard focus goes back to
// the button that had it. The focus is kept on the window meanwhile, so no
// text field gains or loses it on the way.
void show_buttons_while_sending(bool running);

} // namespace nordvane
