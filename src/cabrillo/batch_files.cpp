#include "cabrillo/batch_files.h"

#include "common/text_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace nordvane {

std::optional<Timestamp> batch_time(const std::string& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(to_path(path), ec);
    if (ec) {
        return std::nullopt;
    }
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(system);
    return batch_time_of(static_cast<std::time_t>(seconds.time_since_epoch().count()));
}

std::optional<Timestamp> batch_time_of(std::time_t modified) {
    std::tm local{};
    if (!local_broken_down_time(modified, local)) {
        return std::nullopt;
    }
    DateTimeParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    // A leap second (60) stays inside its minute.
    parts.second = std::min(local.tm_sec, 59) / 2 * 2;
    parts.millisecond = 0;
    if (!is_valid_date(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    return make_timestamp(parts);
}

} // namespace nordvane
