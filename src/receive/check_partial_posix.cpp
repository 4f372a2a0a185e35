/*
 * Gives one fixed path for the packaged list, whatever the program folder.
 */
#include "receive/check_partial.h"

namespace nordvane {

std::string packaged_check_partial_list(const std::string&) {
    return NORDVANE_MASTER_SCP;
}

} // namespace nordvane
