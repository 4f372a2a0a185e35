/*
 * Turns a file's modification time into the even-second UTC timestamp of a batch. batch_time reads
 * the time and leaves the arithmetic and the range checks to batch_time_of, which works on plain
 * Unix seconds.
 */
#include "cabrillo/batch_files.h"

#include "common/text_file.h"

#include <chrono>
#include <filesystem>

namespace nordvane {

std::optional<Timestamp> batch_time(const std::string& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(to_path(path), ec);
    if (ec) {
        return std::nullopt;
    }
    // The epoch of file_clock differs between platforms, so the count is taken on the system
    // clock, which starts at 1970.
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(system);
    return batch_time_of(static_cast<std::time_t>(seconds.time_since_epoch().count()));
}

std::optional<Timestamp> batch_time_of(std::time_t modified) {
    // 1970-01-01 is day 25569 after 1899-12-30; beyond about 10,000 years
    // either way no valid date is left.
    constexpr std::int64_t kUnixEpochSeconds = 25569 * (kMsPerDay / kMsPerSecond);
    constexpr std::int64_t kLimit = 400'000'000'000;
    const std::int64_t seconds = static_cast<std::int64_t>(modified);
    if (seconds > kLimit || seconds < -kLimit) {
        return std::nullopt;
    }
    // Even seconds, rounded down also before 1970.
    const std::int64_t even = seconds - ((seconds % 2) + 2) % 2;
    // For example, -3 has remainder -1, which becomes 1, so even is -4; 7 gives 6.
    const Timestamp time{(even + kUnixEpochSeconds) * kMsPerSecond};
    const DateTimeParts parts = split_timestamp(time);
    if (!is_valid_date(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    return time;
}

} // namespace nordvane
