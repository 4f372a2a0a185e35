#pragma once

#include "common/file_system.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// Paths travel through the program as UTF-8 text; these turn them into the
// file system's own form and back.
std::filesystem::path to_path(const std::string& utf8);
std::string from_path(const std::filesystem::path& path);

// A whole file's bytes.
struct FileBytes {
    std::string bytes;
    std::size_t size = 0; // of bytes
    std::string_view view() const { return bytes; }
};

// Only regular files are read: a folder, a FIFO or a device fails at once
// with Unable to open file "<path>": not a regular file. Every failure names
// the file and the system's reason: Unable to open file "<path>": Permission
// denied.

// Fails with Unable to open file "<path>": <reason> when the file cannot be
// opened for reading.
void check_readable(const std::string& path);

// Reads the whole file as bytes. Fails with: Unable to open file "<path>":
// <reason>, or Unable to read file "<path>": <reason>
FileBytes read_file_bytes(const std::string& path);
std::string read_file(const std::string& path);

// Lines end at CR LF, LF or CR; the last line may have no end. Bytes pass
// through unchanged. for_each_line hands each line to visit as a view into
// text, in order.
template <typename Visit> void for_each_line(std::string_view text, Visit&& visit) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const auto next_lf = [end](const char* from) {
        const void* found = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* lf = next_lf(at); // the first LF at or after at, or end
    while (at < end) {
        if (lf < at) {
            lf = next_lf(at);
        }
        const void* cr = std::memchr(at, '\r', static_cast<std::size_t>(lf - at));
        const char* stop = cr != nullptr ? static_cast<const char*>(cr) : lf;
        visit(std::string_view(at, static_cast<std::size_t>(stop - at)));
        if (stop == end) {
            break;
        }
        at = *stop == '\r' && stop + 1 == lf ? lf + 1 : stop + 1;
    }
}
std::vector<std::string> split_lines(std::string_view text);
std::vector<std::string> read_lines(const std::string& path);

// Reads the file a block at a time, without holding it whole: visit gets
// views of one or more whole lines each (the file's last line may have no
// end), in order. Fails as read_file does.
void read_line_blocks(const std::string& path, const std::function<void(std::string_view)>& visit);

// Every line followed by CR LF, the last one too; no lines give no bytes.
std::string join_lines_crlf(const std::vector<std::string>& lines);

// Writes the whole content to a temporary file in temp_folder (the target's
// own folder when empty), flushes it to disk, renames it over the target and
// flushes the target's folder, so the target is either the old file or the
// new one, never a part of either, after a crash or a power cut too. The
// temporary files that killed writes left in that folder are removed first
// (see remove_left_over_temp_files).
// Fails with: Unable to create file "<path>": <the system's reason>
// Durable::No skips the flushes, for a file whose loss in a power cut costs
// nothing (the text handed to MixW).
enum class Durable { Yes, No };
void write_file_atomic(const std::string& path, std::string_view content,
                       const std::string& temp_folder = {}, Durable durable = Durable::Yes);
void write_lines_atomic(const std::string& path, const std::vector<std::string>& lines,
                        const std::string& temp_folder = {}, Durable durable = Durable::Yes);

// As write_file_atomic, but never replaces an existing file: returns false,
// writing nothing, when the target exists.
bool write_file_exclusive(const std::string& path, std::string_view content,
                          const std::string& temp_folder = {});

// The names this program gives its temporary files: ".nordvane-" and three
// runs of digits joined by '-', then ".tmp" (.nordvane-17-42-0.tmp).
bool is_temp_file_name(std::string_view name);

// Removes from a folder the temporary files of this program's writes that
// were killed before they were renamed to their place: files with such a
// name that no running Nordvane is writing (see remove_unless_written).
// Anything else stays, and a folder that cannot be listed is left alone.
void remove_left_over_temp_files(const std::string& folder);

} // namespace nordvane
