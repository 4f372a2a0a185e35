#include "common/file_system.h"
#include "common/no_replace_posix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nordvane {

std::string system_reason(int code) {
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may lie elsewhere.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text != nullptr && *text != '\0' ? std::string(text)
                                            : "system error " + std::to_string(code);
}

std::string last_system_reason() {
    return system_reason(errno);
}

std::string reason_of(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        return system_reason(error.value());
    }
    return error.message();
}

namespace {

int fd_of(SystemFile file) {
    return static_cast<int>(file);
}

} // namespace

InputFile::InputFile(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of
    // waiting for one; the type check below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        status_ = Status::CannotOpen;
        reason_ = last_system_reason();
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status_ = Status::NotRegular;
        return;
    }
    file_ = fd;
    size_ = static_cast<std::size_t>(st.st_size);
    status_ = Status::Open;
}

InputFile::~InputFile() {
    if (file_ != kNoSystemFile) {
        ::close(fd_of(file_));
    }
}

bool InputFile::read(char* into, std::size_t size, std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd_of(file_), into, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (errno != EINTR) {
            reason_ = last_system_reason();
            return false;
        }
    }
}

namespace {

int lock_waiting(int fd, int operation) {
    int status = 0;
    do {
        status = ::flock(fd, operation);
    } while (status != 0 && errno == EINTR);
    return status;
}

} // namespace

NewFile::NewFile(const std::filesystem::path& path, std::string_view content, bool flush)
    : path_(path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        result_ = FileResult::failed(last_system_reason());
        return;
    }
    file_ = fd;
    // Marked as being written before the first byte. A cleaner that opened
    // the name between the creation and the lock may have removed it: then
    // the file has no name left and this write fails rather than vanish.
    struct stat st {};
    if (lock_waiting(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
        result_ = FileResult::failed(last_system_reason());
    } else if (st.st_nlink == 0) {
        result_ = FileResult::failed(system_reason(ENOENT));
        ::close(fd_of(file_));
        file_ = kNoSystemFile;
        return;
    }
    const char* at = content.data();
    std::size_t left = content.size();
    while (result_.ok && left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            result_ = FileResult::failed(n < 0 ? last_system_reason() : system_reason(EIO));
            break;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    if (result_.ok && flush && ::fsync(fd) != 0) {
        result_ = FileResult::failed(last_system_reason());
    }
    if (!result_.ok) {
        remove();
    }
}

NewFile::~NewFile() {
    if (file_ != kNoSystemFile) {
        ::close(fd_of(file_));
    }
}

void NewFile::remove() {
    ::unlink(path_.c_str());
}

bool remove_unless_written(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    // A writer holds its lock from before its first byte until the file has
    // its place; a killed writer holds none.
    bool removed = false;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

FileLock::FileLock(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        // A lock file someone else made, in a folder this user only reads.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            result_ = FileResult::failed(system_reason(error));
            return;
        }
    }
    if (lock_waiting(fd, LOCK_EX) != 0) {
        result_ = FileResult::failed(last_system_reason());
        ::close(fd);
        return;
    }
    file_ = fd;
}

FileLock::~FileLock() {
    if (file_ != kNoSystemFile) {
        ::close(fd_of(file_));
    }
}

FileResult replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return FileResult::failed(last_system_reason());
    }
    return {};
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
        // file stays where it was, and tell why the move failed.
        const int error = errno;
        calls.unlink(to);
        errno = error;
        return false;
    }
    if (!no_links(errno)) {
        return false;
    }
    // Last resort, for file systems with neither: only this program writes
    // the data folder, so the gap between check and rename is its own.
    if (calls.lstat_exists(to) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) {
        return false;
    }
    return calls.rename(from, to) == 0;
}

FileResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!rename_no_replace_with(system_no_replace_calls(), from.c_str(), to.c_str())) {
        return FileResult::failed(last_system_reason());
    }
    return {};
}

} // namespace nordvane
