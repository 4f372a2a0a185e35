#pragma once

#include "common/timestamp.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {

// The time of a batch: its file's last-modification time as local wall-clock
// time, the seconds rounded down to an even number. Nothing when the file's
// time cannot be read.
std::optional<Timestamp> batch_time(const std::string& path);

// The batch times of files of one folder, in the order of names.
std::vector<std::optional<Timestamp>> batch_times(const std::string& folder,
                                                  const std::vector<std::string>& names);

// The batch time of a modification time given in whole seconds of the system
// clock.
std::optional<Timestamp> batch_time_of(std::time_t modified);

// One entry directly in a folder.
struct FolderEntry {
    std::string name;       // UTF-8
    bool directory = false; // links followed
};

// What a folder directly holds, in no particular order; nothing when it
// cannot be listed.
std::vector<FolderEntry> folder_entries(const std::string& folder);

// The local calendar date and time of a system time (the platform's
// localtime); false when the platform cannot convert it.
bool local_broken_down_time(std::time_t time, std::tm& local);

} // namespace nordvane
