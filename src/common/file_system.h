#pragma once

// The few file-system operations the stores are built on, one implementation
// per platform. Paths are the file system's own (std::filesystem::path).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace nordvane {

// The system's own words for why a call failed: strerror on POSIX,
// FormatMessage on Windows ("No space left on device", "Access is denied"),
// without a closing period or line end. code is an errno value on POSIX and a
// GetLastError() value on Windows.
std::string system_reason(int code);
// The reason of the last failed system call of this thread.
std::string last_system_reason();
// The reason a std::filesystem call gave.
std::string reason_of(const std::error_code& error);

// An open file as the system gives it: a file descriptor on POSIX, a HANDLE
// on Windows; either fits a pointer-sized integer. -1 is no file on both
// (INVALID_HANDLE_VALUE on Windows).
using SystemFile = std::intptr_t;
inline constexpr SystemFile kNoSystemFile = -1;

// How a file operation ended: done, or not done for the system's reason.
struct FileResult {
    bool ok = true;
    std::string reason; // when not ok

    static FileResult failed(std::string why) { return {false, std::move(why)}; }
};

// A regular file open for reading. Opening never blocks and never accepts
// anything else: a folder, a FIFO or a device fails at once, so a log path
// set to /dev/zero or a named pipe cannot hang the program or fill memory.
class InputFile {
  public:
    enum class Status { Open, CannotOpen, NotRegular };

    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Status status() const { return status_; }
    bool is_open() const { return status_ == Status::Open; }
    // Why it cannot be opened, or why the last read failed.
    const std::string& reason() const { return reason_; }
    // The size when it was opened (0 when unknown).
    std::size_t size() const { return size_; }
    // Reads up to size bytes; 0 at the end. False on a read error.
    bool read(char* into, std::size_t size, std::size_t& got);

  private:
    Status status_ = Status::CannotOpen;
    std::size_t size_ = 0;
    std::string reason_;
    SystemFile file_ = kNoSystemFile;
};

// A new file, written whole and (when flush) flushed to disk, that stays
// open until the object is destroyed: meanwhile it is marked as being
// written (locked on POSIX, open without sharing on Windows), so no other
// Nordvane takes it for the left-over of a killed write (see
// remove_unless_written). Rename it to its place before destroying the
// object.
class NewFile {
  public:
    // Creates path, which must not exist. On failure nothing stays at path.
    NewFile(const std::filesystem::path& path, std::string_view content, bool flush);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const FileResult& result() const { return result_; }
    // Removes the file from where it was made (when it was not moved).
    void remove();

  private:
    std::filesystem::path path_;
    FileResult result_;
    SystemFile file_ = kNoSystemFile;
};

// Removes a file that no NewFile of any running process is writing (a
// left-over of a killed write); a file being written, or one that cannot be
// opened, stays. True when it was removed.
bool remove_unless_written(const std::filesystem::path& path);

// An exclusive lock on a lock file, made when missing, held until the object
// is destroyed; a second lock on the same file, in this or another process,
// waits for it. The system lets go of it when the process ends, however it
// ends. A folder that cannot hold the file fails it (result()).
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const FileResult& result() const { return result_; }

  private:
    FileResult result_;
    SystemFile file_ = kNoSystemFile;
};

// Renames from over to, replacing a file there, in one step.
FileResult replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames in one step without ever replacing: fails when the target exists
// or the move fails, and the source is then where it was.
FileResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (renames, creations, removals) to disk. Nothing
// to do where the system flushes them with the files (Windows).
void flush_folder(const std::filesystem::path& folder);

} // namespace nordvane
