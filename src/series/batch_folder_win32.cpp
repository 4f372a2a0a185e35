/*
 * Lists the batch files of one folder through std::filesystem. A folder that cannot be opened
 * gives an empty list, and an error while stepping on ends the loop with the files found so far.
 */
#include "common/text_file.h"
#include "series/batch_folder.h"

namespace nordvane {
namespace fs = std::filesystem;

std::vector<TimedFile> timed_batch_files(const std::string& folder) {
    std::vector<TimedFile> files;
    std::error_code ec;
    fs::directory_iterator it(to_path(folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        TimedFile file;
        file.name = from_path(it->path().filename());
        std::error_code type_ec;
        if (!has_txt_ending(file.name) || it->is_directory(type_ec)) {
            continue;
        }
        file.path = from_path(it->path());
        std::error_code time_ec;
        file.modified = fs::last_write_time(it->path(), time_ec);
        // A file whose time cannot be read stays in the list.
        file.time_known = !time_ec;
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace nordvane
