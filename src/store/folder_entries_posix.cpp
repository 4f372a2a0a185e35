#include "store/batch_file.h"
#include "store/folder_entries.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace nordvane {

// The folder is opened once and each file's time read relative to it: with
// thousands of batches the lookups of whole paths cost more than the rest of
// the listing.
std::vector<FolderEntry> folder_entries(const std::string& folder, bool batch_times) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        FolderEntry listed;
        listed.name = std::string(name);
        listed.directory = entry->d_type == DT_DIR;
        const bool timed = batch_times && !listed.directory && is_batch_file_name(name);
        if (timed || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            const bool known = ::fstatat(fd, entry->d_name, &st, 0) == 0;
            listed.directory = known && S_ISDIR(st.st_mode);
            if (known && timed && !listed.directory) {
                using namespace std::chrono;
                listed.modified = file_clock::from_sys(sys_time<nanoseconds>(
                    seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
                listed.modified_seconds = st.st_mtime;
            }
        }
        entries.push_back(std::move(listed));
    }
    ::closedir(dir);
    return entries;
}

} // namespace nordvane
