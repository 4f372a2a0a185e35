#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {

// One entry directly in a folder, as the platform lists it.
struct FolderEntry {
    std::string name;       // UTF-8
    bool directory = false; // links followed
    // For the files whose name passes is_batch_file_name, when asked: the
    // modification time, and the same in whole seconds since 1970-01-01 UTC
    // (rounded down).
    std::optional<std::filesystem::file_time_type> modified;
    std::optional<std::time_t> modified_seconds;
};

// What a folder directly holds, in no particular order; nothing when it
// cannot be listed.
std::vector<FolderEntry> folder_entries(const std::string& folder, bool batch_times);

} // namespace nordvane
