#include "cabrillo/cabrillo_fixture.h"

#include "common/text_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace nordvane::test {
namespace fs = std::filesystem;

DateTimeParts june(int day, int hour, int minute, int second) {
    return {2025, 6, day, hour, minute, second, 0};
}

void set_local_mtime(const fs::path& path, const DateTimeParts& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        throw std::runtime_error("mktime failed");
    }
    const auto system = std::chrono::system_clock::from_time_t(t);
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
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << join_lines_crlf(lines);
    }
    set_local_mtime(path, when);
}

std::vector<std::string> file_names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_directory()) {
            names.push_back(from_path(e.path().filename()));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace nordvane::test
