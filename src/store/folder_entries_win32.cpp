/*
 * Lists a folder through the standard directory iterator and turns each entry into a FolderEntry.
 * Errors are collected in error codes, one for the iteration and separate ones for each entry, so
 * trouble with one file does not end the listing.
 */
#include "common/text_file.h"
#include "store/batch_file.h"
#include "store/folder_entries.h"

#include <chrono>

namespace nordvane {
namespace fs = std::filesystem;

std::vector<FolderEntry> folder_entries(const std::string& folder, bool batch_times) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(to_path(folder), ec);
    // A folder that cannot be opened leaves ec set and the loop never starts; an error while
    // advancing ends it with the entries gathered so far.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        FolderEntry listed;
        listed.name = from_path(it->path().filename());
        std::error_code type_ec;
        listed.directory = it->is_directory(type_ec);
        if (batch_times && !listed.directory && is_batch_file_name(listed.name)) {
            std::error_code time_ec;
            const fs::file_time_type modified = fs::last_write_time(it->path(), time_ec);
            if (!time_ec) {
                listed.modified = modified;
                // Floor rounds towards the past also before 1970: half a second before the epoch
                // gives -1, where a plain cast would give 0.
                const auto seconds = std::chrono::floor<std::chrono::seconds>(
                    std::chrono::file_clock::to_sys(modified));
                listed.modified_seconds =
                    static_cast<std::time_t>(seconds.time_since_epoch().count());
            }
        }
        entries.push_back(std::move(listed));
    }
    return entries;
}

} // namespace nordvane
