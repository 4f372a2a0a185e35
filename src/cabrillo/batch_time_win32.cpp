/*
 * Converts a time to local time and collects the batch times of named files.
 */
#include "cabrillo/batch_time.h"

namespace nordvane {

bool local_broken_down_time(std::time_t time, std::tm& local) {
    // localtime_s takes the result first and returns zero on success.
    return localtime_s(&local, &time) == 0;
}

std::vector<std::optional<Timestamp>> batch_times(const std::string& folder,
                                                  const std::vector<std::string>& names) {
    std::vector<std::optional<Timestamp>> times;
    times.reserve(names.size());
    for (const std::string& name : names) {
        times.push_back(batch_time(folder + "\\" + name));
    }
    return times;
}

} // namespace nordvane
