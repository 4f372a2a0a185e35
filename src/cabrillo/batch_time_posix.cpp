/*
 * Converts a time to local time with localtime_r, using the caller's buffer.
 */
#include "cabrillo/batch_time.h"

namespace nordvane {

bool local_broken_down_time(std::time_t time, std::tm& local) {
    return localtime_r(&time, &local) != nullptr;
}

} // namespace nordvane
