#pragma once

#include <chrono>
#include <string>

namespace nordvane {

// The name of a Reset's folder: the UTC time of the Reset, "2026-12-16T153000Z".
std::string reset_folder_name(std::chrono::system_clock::time_point when);

// Starts a new contest, keeping the old one within reach: under the data
// folder's lock, every batch file (a name ending in ".txt", letter case
// ignored) anywhere under the "received" and "sent" folders, their "used"
// subfolders included, and used.log move into the new folder
// reset/<reset_folder_name(when)> of the data folder at the same places
// (sent/used/006_F.txt -> reset/2026-12-16T153000Z/sent/used/006_F.txt);
// a folder of that name already there gets "-2", "-3", ... added. Then
// used.log is written again, empty. Files that cannot be moved stay where
// they are; other files and the folders stay. Returns the folder the files
// went to. Fails when the folder cannot be made, the data folder cannot be
// locked or used.log cannot be written.
//
// Nothing reads reset/ as batches: every batch folder the program lists is
// sent, received or their "used", never the data folder itself.
std::string reset_qtc_data(std::chrono::system_clock::time_point when);
std::string reset_qtc_data();

} // namespace nordvane
