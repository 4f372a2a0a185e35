#include "common/text_file.h"

#include "common/error.h"
#include "common/file_system.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

namespace nordvane {
namespace fs = std::filesystem;

std::filesystem::path to_path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

// Opens a regular file for reading, or fails naming the file and, for
// anything but a regular file, what is wrong with it.
void open_input(InputFile& in, const std::string& path) {
    switch (in.status()) {
    case InputFile::Status::Open:
        return;
    case InputFile::Status::NotRegular:
        throw Error("Unable to open file " + quoted(path) + ": not a regular file");
    case InputFile::Status::CannotOpen:
        break;
    }
    throw Error("Unable to open file " + quoted(path) + ": " + in.reason());
}

} // namespace

void check_readable(const std::string& path) {
    InputFile in(to_path(path));
    open_input(in, path);
}

FileBytes read_file_bytes(const std::string& path) {
    InputFile in(to_path(path));
    open_input(in, path);
    // One read into memory of the file's size and a little more, so a file
    // that grows meanwhile (MixW appending to its log) is still read whole.
    FileBytes bytes;
    bytes.bytes.resize(in.size() + 4096);
    for (;;) {
        if (bytes.size == bytes.bytes.size()) {
            bytes.bytes.resize(bytes.bytes.size() * 2);
        }
        std::size_t got = 0;
        if (!in.read(bytes.bytes.data() + bytes.size, bytes.bytes.size() - bytes.size, got)) {
            throw Error("Unable to read file " + quoted(path) + ": " + in.reason());
        }
        if (got == 0) {
            bytes.bytes.resize(bytes.size);
            return bytes;
        }
        bytes.size += got;
    }
}

std::string read_file(const std::string& path) {
    return std::move(read_file_bytes(path).bytes);
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    for_each_line(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> read_lines(const std::string& path) {
    return split_lines(read_file_bytes(path).view());
}

void read_line_blocks(const std::string& path, const std::function<void(std::string_view)>& visit) {
    InputFile in(to_path(path));
    open_input(in, path);
    std::string block(std::size_t{1} << 16, '\0');
    std::size_t held = 0; // bytes of a line not yet handed on, at the front
    for (;;) {
        std::size_t got = 0;
        if (!in.read(block.data() + held, block.size() - held, got)) {
            throw Error("Unable to read file " + quoted(path) + ": " + in.reason());
        }
        const std::size_t size = held + got;
        if (got == 0) {
            if (size > 0) {
                visit(std::string_view(block.data(), size));
            }
            return;
        }
        // Hand on up to the last line end; a CR as the last byte waits, as
        // an LF may follow it.
        std::size_t cut = 0;
        for (std::size_t i = size; i > 0; --i) {
            const char c = block[i - 1];
            if (c == '\n' || (c == '\r' && i < size)) {
                cut = i;
                break;
            }
        }
        if (cut == 0) {
            // One line longer than the block.
            held = size;
            block.resize(block.size() * 2);
            continue;
        }
        visit(std::string_view(block.data(), cut));
        std::memmove(block.data(), block.data() + cut, size - cut);
        held = size - cut;
    }
}

std::string join_lines_crlf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines) {
        out.append(line);
        out.append("\r\n");
    }
    return out;
}

namespace {

constexpr std::string_view kTempPrefix = ".nordvane-";
constexpr std::string_view kTempSuffix = ".tmp";

fs::path temp_name_in(const fs::path& folder) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = std::string(kTempPrefix) + std::to_string(seed) + "-" +
                             std::to_string(static_cast<long long>(now)) + "-" +
                             std::to_string(counter++) + std::string(kTempSuffix);
    return folder / name;
}

// The folder a target's temporary file is written in.
fs::path temp_folder_for(const fs::path& target, const std::string& temp_folder) {
    const fs::path folder = temp_folder.empty() ? target.parent_path() : to_path(temp_folder);
    return folder.empty() ? fs::path(".") : folder;
}

// Writes content to a fresh temporary file, flushed to disk when durable;
// fails naming the target and the system's reason. The left-overs of killed
// writes in that folder go first.
std::unique_ptr<NewFile> write_temp(const std::string& path, std::string_view content,
                                    const std::string& temp_folder, Durable durable) {
    const fs::path folder = temp_folder_for(to_path(path), temp_folder);
    remove_left_over_temp_files(from_path(folder));
    // A cleaner elsewhere can take a new name in the moment before it is
    // marked as being written; the next name is then free of it.
    constexpr int kTries = 3;
    std::unique_ptr<NewFile> temp;
    for (int i = 0; i < kTries; ++i) {
        temp = std::make_unique<NewFile>(temp_name_in(folder), content, durable == Durable::Yes);
        if (temp->result().ok) {
            return temp;
        }
    }
    throw Error("Unable to create file " + quoted(path) + ": " + temp->result().reason);
}

} // namespace

bool is_temp_file_name(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) {
        return false;
    }
    // seed-time-counter, three runs of digits.
    const std::string_view middle =
        name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    int runs = 0;
    bool in_digits = false;
    for (const char c : middle) {
        if (c >= '0' && c <= '9') {
            runs += in_digits ? 0 : 1;
            in_digits = true;
        } else if (c == '-' && in_digits) {
            in_digits = false;
        } else {
            return false;
        }
    }
    return runs == 3 && in_digits;
}

void remove_left_over_temp_files(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(to_path(folder), ec);
    std::vector<fs::path> found;
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (is_temp_file_name(from_path(it->path().filename()))) {
            found.push_back(it->path());
        }
    }
    for (const fs::path& path : found) {
        remove_unless_written(path);
    }
}

void write_file_atomic(const std::string& path, std::string_view content,
                       const std::string& temp_folder, Durable durable) {
    const fs::path target = to_path(path);
    const std::unique_ptr<NewFile> temp = write_temp(path, content, temp_folder, durable);
    const FileResult moved = replace_file(temp->path(), target);
    if (!moved.ok) {
        temp->remove();
        throw Error("Unable to create file " + quoted(path) + ": " + moved.reason);
    }
    if (durable == Durable::Yes) {
        flush_folder(target.parent_path());
    }
}

void write_lines_atomic(const std::string& path, const std::vector<std::string>& lines,
                        const std::string& temp_folder, Durable durable) {
    write_file_atomic(path, join_lines_crlf(lines), temp_folder, durable);
}

bool write_file_exclusive(const std::string& path, std::string_view content,
                          const std::string& temp_folder) {
    const fs::path target = to_path(path);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) {
        return false;
    }
    const std::unique_ptr<NewFile> temp = write_temp(path, content, temp_folder, Durable::Yes);
    const FileResult moved = rename_no_replace(temp->path(), target);
    if (moved.ok) {
        flush_folder(target.parent_path());
        return true;
    }
    const bool taken = fs::exists(fs::symlink_status(target, ec));
    temp->remove();
    if (taken) {
        return false;
    }
    throw Error("Unable to create file " + quoted(path) + ": " + moved.reason);
}

} // namespace nordvane
