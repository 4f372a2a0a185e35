#pragma once

#include "common/timestamp.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {

// The time of a batch: its file's last-modification instant as a UTC date and
// time, the clock MixW logs its contacts in, the seconds rounded down to an
// even number. The PC's time zone plays no part. Nothing when the file's time
// cannot be read.
std::optional<Timestamp> batch_time(const std::string& path);

// The batch times of files of one folder, in the order of names.
std::vector<std::optional<Timestamp>> batch_times(const std::string& folder,
                                                  const std::vector<std::string>& names);

// The batch time of a modification time given in whole seconds since
// 1970-01-01 00:00 UTC; nothing outside the years 1 to 9999.
std::optional<Timestamp> batch_time_of(std::time_t modified);

// One entry directly in a folder.
struct FolderEntry {
    std::string name;       // UTF-8
    bool directory = false; // links followed
};

// What a folder directly holds, in no particular order; nothing when it
// cannot be listed.
std::vector<FolderEntry> folder_entries(const std::string& folder);

} // namespace nordvane
