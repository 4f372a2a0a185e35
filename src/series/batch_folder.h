#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// One file of a batch folder with its modification time.
struct TimedFile {
    std::string name; // UTF-8
    std::string path; // UTF-8
    std::filesystem::file_time_type modified{};
    bool time_known = false;
};

// What a folder directly holds that is not a folder (links followed) and
// whose name ends in ".txt" in any letter case, with the files' times, in no
// particular order. Nothing when the folder cannot be listed.
std::vector<TimedFile> timed_batch_files(const std::string& folder);

bool has_txt_ending(std::string_view name);

} // namespace nordvane
