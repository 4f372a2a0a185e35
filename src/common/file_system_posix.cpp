#include "common/file_system.h"
#include "common/no_replace_posix.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nordvane {

InputFile::InputFile(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one; the type check below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        status_ = Status::CannotOpen;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status_ = Status::NotRegular;
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::size_t>(st.st_size);
    status_ = Status::Open;
}

InputFile::~InputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool InputFile::read(char* into, std::size_t size, std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

bool write_new_file(const std::filesystem::path& path, std::string_view content, bool flush) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    const char* at = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        if (ok) {
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && (!flush || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void flush_folder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {

int system_rename_noreplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int system_link(const char* from, const char* to) {
    return ::link(from, to);
}

int system_unlink(const char* path) {
    return ::unlink(path);
}

int system_rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int system_lstat_exists(const char* path) {
    struct stat st {};
    return ::lstat(path, &st);
}

// The file system has no such move: try the next way.
bool refused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// The file system has no hard links (vfat, exFAT, many network shares).
bool no_links(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

const NoReplaceCalls& system_no_replace_calls() {
    static const NoReplaceCalls calls{system_rename_noreplace, system_link, system_unlink,
                                      system_rename, system_lstat_exists};
    return calls;
}

bool rename_no_replace_with(const NoReplaceCalls& calls, const char* from, const char* to) {
    if (calls.rename_noreplace(from, to) == 0) {
        return true;
    }
    if (!refused(errno)) {
        return false;
    }
    if (calls.link(from, to) == 0) {
        if (calls.unlink(from) == 0) {
            return true;
        }
        // Both names now lead to the file: take the new one back, so the
        // file stays where it was.
        calls.unlink(to);
        return false;
    }
    if (!no_links(errno)) {
        return false;
    }
    // Last resort, for file systems with neither: only this program writes
    // the data folder, so the gap between check and rename is its own.
    if (calls.lstat_exists(to) == 0 || errno != ENOENT) {
        return false;
    }
    return calls.rename(from, to) == 0;
}

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return rename_no_replace_with(system_no_replace_calls(), from.c_str(), to.c_str());
}

} // namespace nordvane
