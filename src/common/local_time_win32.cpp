/*
 * Converts through localtime_s, whose Windows form takes the destination first.
 */
#include "common/timestamp.h"

namespace nordvane {

std::tm local_time(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

} // namespace nordvane
