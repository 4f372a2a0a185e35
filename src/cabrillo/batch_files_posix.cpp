/*
 * Reads batch times and folder entries with POSIX calls relative to an open directory. Times go
 * through batch_time_of, so they are rounded and limited by its rules.
 */
#include "cabrillo/batch_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace nordvane {

std::vector<std::optional<Timestamp>> batch_times(const std::string& folder,
                                                  const std::vector<std::string>& names) {
    // Through the folder's descriptor, so the path is not walked per file.
    std::vector<std::optional<Timestamp>> times;
    times.reserve(names.size());
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        struct stat st {};
        // A folder that may be searched but not read cannot be opened here, yet its files still
        // answer by full path.
        const int status = dir >= 0 ? ::fstatat(dir, name.c_str(), &st, 0)
                                    : ::stat((folder + "/" + name).c_str(), &st);
        // A failed name adds an empty time, so times[i] belongs to names[i].
        times.push_back(status == 0 ? batch_time_of(st.st_mtime) : std::nullopt);
    }
    if (dir >= 0) {
        ::close(dir);
    }
    return times;
}

std::vector<FolderEntry> folder_entries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool directory = entry->d_type == DT_DIR;
        // A link is reported as itself and some file systems give no type; fstatat follows the
        // link, and a dangling one counts as no directory.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            directory = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::string(name), directory});
    }
    ::closedir(dir);
    return entries;
}

} // namespace nordvane
