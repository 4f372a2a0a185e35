/*
 * Joins the program folder and the list's file name, without checking that the file exists.
 */
#include "common/text_file.h"
#include "receive/check_partial.h"

namespace nordvane {

std::string packaged_check_partial_list(const std::string& program_folder) {
    return from_path(to_path(program_folder) / kCheckPartialFileName);
}

} // namespace nordvane
