#pragma once

#include "common/timestamp.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nordvane::test {

// A UTC date and time in June 2025.
DateTimeParts june(int day, int hour, int minute, int second = 0);

// Sets a file's last-modification time to the instant of a UTC date and time,
// whatever the time zone of the test.
void set_utc_mtime(const std::filesystem::path& path, const DateTimeParts& utc);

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

// Writes a file of lines (CR LF) and gives it a modification time in UTC.
void write_batch(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 const DateTimeParts& when);

// The names of the files directly in a folder, sorted.
std::vector<std::string> file_names(const std::filesystem::path& folder);

// The file names of the four batch folders of a data folder, by folder
// ("sent", "sent/used", "received", "received/used").
std::map<std::string, std::vector<std::string>>
batch_folder_names(const std::filesystem::path& data);

// Time zones the tests run in: two far from UTC on either side, with their
// daylight-saving rules, and UTC itself. POSIX TZ forms, so no zone database
// is needed.
struct TimeZone {
    const char* name;
    const char* tz;
    int june_offset_hours; // of the local clock from UTC in June
};
inline constexpr TimeZone kTestZones[] = {
    {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", 2},
    {"America/New_York", "EST5EDT,M3.2.0,M11.1.0", -4},
    {"UTC", "UTC0", 0},
};

// The local hour of a system time, in the zone in force.
int local_hour(std::time_t time);

// The process's time zone (TZ) for the life of the object.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    bool had_ = false;
    std::string saved_;
};

// The UTC date and time of a file's last-modification instant, the seconds
// rounded down to an even number, through the C library's gmtime.
Timestamp utc_file_time(const std::filesystem::path& path);

} // namespace nordvane::test
