#pragma once

// The few file-system operations the stores are built on, one implementation
// per platform. Paths are the file system's own (std::filesystem::path).

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace nordvane {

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
    // The size when it was opened (0 when unknown).
    std::size_t size() const { return size_; }
    // Reads up to size bytes; 0 at the end. False on a read error.
    bool read(char* into, std::size_t size, std::size_t& got);

  private:
    Status status_ = Status::CannotOpen;
    std::size_t size_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Creates path (which must not exist) holding content, flushed to disk
// before it is closed when flush is true. False when it cannot be created or
// written whole; a part written is removed again.
bool write_new_file(const std::filesystem::path& path, std::string_view content, bool flush);

// Renames from over to, replacing a file there, in one step.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames in one step without ever replacing: false when the target exists
// or the move fails, and the source is then where it was.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (renames, creations, removals) to disk. Nothing
// to do where the system flushes them with the files (Windows).
void flush_folder(const std::filesystem::path& folder);

} // namespace nordvane
