/*
 * Reads batch times and folder entries through std::filesystem, with batch_time doing the work for
 * each file.
 */
#include "cabrillo/batch_files.h"
#include "common/text_file.h"

#include <filesystem>

namespace nordvane {

std::vector<std::optional<Timestamp>> batch_times(const std::string& folder,
                                                  const std::vector<std::string>& names) {
    std::vector<std::optional<Timestamp>> times;
    times.reserve(names.size());
    for (const std::string& name : names) {
        // A file whose time cannot be read still adds an empty element, keeping times in step with
        // names.
        times.push_back(batch_time(folder + "\\" + name));
    }
    return times;
}

std::vector<FolderEntry> folder_entries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(to_path(folder), ec);
    if (ec) {
        return entries;
    }
    for (const std::filesystem::directory_entry& entry : it) {
        // When the type query fails, is_directory returns false and the entry is still listed.
        std::error_code type_ec;
        entries.push_back({from_path(entry.path().filename()), entry.is_directory(type_ec)});
    }
    return entries;
}

} // namespace nordvane
