#pragma once

namespace nordvane {

// Starts a new contest: deletes every batch file (a name ending in ".txt",
// letter case ignored) anywhere under the "received" and "sent" folders, their
// "used" subfolders included, and empties used.log (0 bytes, written whole).
// Files that cannot be deleted stay silently; other files and the folders
// stay. Fails only when used.log cannot be written.
void reset_qtc_data();

} // namespace nordvane
