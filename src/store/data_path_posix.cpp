/*
 * Finds the data folder from the environment: a non-empty XDG_DATA_HOME wins, HOME is the
 * fallback, and an empty variable counts as missing.
 */
#include "common/error.h"
#include "store/data_store.h"

#include <cstdlib>

namespace nordvane {

std::string data_path() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] != '\0') {
        return std::string(data) + "/Nordvane";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        throw missing_home_error("HOME");
    }
    return std::string(home) + "/.local/share/Nordvane";
}

} // namespace nordvane
