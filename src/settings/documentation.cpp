/*
 * Finds the installed README.md by trying two places relative to the program's folder and taking
 * the first regular file.
 */
#include "settings/documentation.h"

#include "common/text_file.h"

#include <filesystem>

namespace nordvane {

std::string documentation_file(const std::string& program_folder) {
    const std::filesystem::path folder = to_path(program_folder);
    for (const std::filesystem::path& candidate :
         {folder / "README.md", folder / ".." / "share" / "doc" / "nordvane" / "README.md"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            // Folds out the "..": /opt/bin/../share becomes /opt/share.
            return from_path(candidate.lexically_normal());
        }
    }
    return {};
}

} // namespace nordvane
