/*
 * Converts through localtime_r, which fills the caller's own struct.
 */
#include "common/timestamp.h"

namespace nordvane {

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

} // namespace nordvane
