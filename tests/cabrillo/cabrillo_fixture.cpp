/*
 * Builds MixW log lines and batch files with fixed UTC times, and reads file names and times back
 * so that tests can compare them. write_batch stores a batch's time as the file's modification
 * time, and utc_file_time turns that back into a Timestamp of even seconds. Both go through the
 * system clock and UTC, so the zone a ScopedTimeZone puts in TZ changes neither; local_hour
 * follows that zone.
 */
#include "cabrillo/cabrillo_fixture.h"

#include "common/text_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace nordvane::test {
namespace fs = std::filesystem;

DateTimeParts june(int day, int hour, int minute, int second) {
    return {2025, 6, day, hour, minute, second, 0};
}

void set_utc_mtime(const fs::path& path, const DateTimeParts& utc) {
    // 1970-01-01 is day 25569 after 1899-12-30, the day timestamps count from.
    const std::int64_t seconds =
        make_timestamp(utc).ms / kMsPerSecond - std::int64_t{25569} * 86400;
    // system_clock counts from 1970-01-01 UTC; from_sys then moves the instant to the file clock,
    // whose epoch differs between standard libraries.
    const auto system = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    fs::last_write_time(path, std::chrono::file_clock::from_sys(system));
}

std::string mixw_time(const DateTimeParts& w) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", w.year, w.month, w.day, w.hour,
                  w.minute, w.second);
    return buf;
}

std::string mixw_contact(const std::string& call, const DateTimeParts& when,
                         const std::string& freq_hz, const std::string& nr,
                         const std::string& my_call) {
    return my_call + ";" + call + ";" + mixw_time(when) + ";x;x;x;" + freq_hz +
           ";x;x;x;599;589;007;" + nr + ";tail";
}

std::vector<std::string> batch_lines(const std::string& group,
                                     const std::vector<std::string>& summaries) {
    std::vector<std::string> lines = {"QTC from Q1ABC", "QTC " + group, ""};
    lines.insert(lines.end(), summaries.begin(), summaries.end());
    return lines;
}

void write_batch(const fs::path& path, const std::vector<std::string>& lines,
                 const DateTimeParts& when) {
    fs::create_directories(path.parent_path());
    {
        // The block closes the stream before set_utc_mtime runs; a flush after it would replace
        // the time with the present one. Binary mode keeps Windows from writing each LF of a CR LF
        // as another CR LF.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << join_lines_crlf(lines);
    }
    set_utc_mtime(path, when);
}

std::vector<std::string> file_names(const fs::path& folder) {
    std::vector<std::string> names;
    // With an error code a missing folder gives an end iterator, hence an empty list, not an
    // exception.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_directory()) {
            names.push_back(from_path(e.path().filename()));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::vector<std::string>> batch_folder_names(const fs::path& data) {
    std::map<std::string, std::vector<std::string>> names;
    for (const char* sub : {"sent", "sent/used", "received", "received/used"}) {
        names[sub] = file_names(data / sub);
    }
    return names;
}

namespace {

void set_tz(const char* value) {
#ifdef _WIN32
    _putenv_s("TZ", value == nullptr ? "" : value);
    _tzset();
#else
    if (value == nullptr) {
        unsetenv("TZ");
    } else {
        setenv("TZ", value, 1);
    }
    tzset();
#endif
}

} // namespace

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
        had_ = true;
        // A copy, because the setenv in set_tz may overwrite the text getenv points to. had_ keeps
        // an unset TZ apart from an empty one.
        saved_ = old;
    }
    set_tz(tz);
}

ScopedTimeZone::~ScopedTimeZone() {
    set_tz(had_ ? saved_.c_str() : nullptr);
}

int local_hour(std::time_t time) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    return local.tm_hour;
}

Timestamp utc_file_time(const fs::path& path) {
    const auto system = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    const std::time_t t = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &t);
#else
    gmtime_r(&t, &utc);
#endif
    // tm counts years from 1900 and months from 0. A second of 59 becomes 58, and 3 becomes 2.
    return make_timestamp({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                           utc.tm_sec / 2 * 2, 0});
}

} // namespace nordvane::test
