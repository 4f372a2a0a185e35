#pragma once

#include "common/timestamp.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nordvane::test {

// A local wall-clock time in June 2025, far from any daylight-saving change.
DateTimeParts june(int day, int hour, int minute, int second = 0);

// Sets a file's last-modification time to a local wall-clock time.
void set_local_mtime(const std::filesystem::path& path, const DateTimeParts& local);

// "yyyymmddhhnnss", the date and time field of a MixW log line.
std::string mixw_time(const DateTimeParts& when);

// A MixW log line of one contact.
std::string mixw_contact(const std::string& call, const DateTimeParts& when,
                         const std::string& freq_hz = "14025000", const std::string& nr = "001",
                         const std::string& my_call = "Q9ME");

// A batch file's lines: two header lines naming the group, the empty third
// line, then the summaries.
std::vector<std::string> batch_lines(const std::string& group,
                                     const std::vector<std::string>& summaries = {"1200-Q7ZZ-1"});

// Writes a file of lines (CR LF) and gives it a local modification time.
void write_batch(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 const DateTimeParts& when);

// The names of the files directly in a folder, sorted.
std::vector<std::string> file_names(const std::filesystem::path& folder);

} // namespace nordvane::test
