#pragma once

namespace nordvane {

// Marks the application as ending. The handler that asks finishes first; the
// event loop then stops (or never starts) and the process exits with 0.
void request_app_end();
bool app_end_requested();
void reset_app_end_for_testing();

} // namespace nordvane
