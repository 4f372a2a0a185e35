#include "common/strings.h"
#include "series/batch_folder.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace nordvane {

// The folder is opened once and each file's time read relative to it: with
// thousands of batches the path lookups of whole paths cost more than the
// rest of the listing.
std::vector<TimedFile> timed_batch_files(const std::string& folder) {
    std::vector<TimedFile> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!has_txt_ending(name) || entry->d_type == DT_DIR) {
            continue;
        }
        TimedFile file;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) == 0) {
            if (S_ISDIR(st.st_mode)) {
                continue;
            }
            using namespace std::chrono;
            file.modified = file_clock::from_sys(sys_time<nanoseconds>(
                seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
            file.time_known = true;
        }
        file.name = std::string(name);
        file.path = folder + "/" + file.name;
        files.push_back(std::move(file));
    }
    ::closedir(dir);
    return files;
}

} // namespace nordvane
