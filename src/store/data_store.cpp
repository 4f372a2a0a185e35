/*
 * Builds each path of the data folder from data_path(), creates the folder tree and stores batches
 * in it. A batch name comes from a count of the files already there plus the encoded call, and an
 * exclusive write settles whether that name is free. A sent batch is written first and its
 * contacts are then added to used.log, with the batch removed again if that step throws an Error.
 * Nothing is cached: paths and counts are worked out anew on each call, and no function here takes
 * the folder lock itself.
 */
#include "store/data_store.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "store/folder_entries.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

std::string native_relative(std::string_view relative) {
    std::string out(relative);
    for (char& c : out) {
        if (c == '\\' || c == '/') {
            // The preferred separator is a wchar_t on Windows; it is ASCII on either platform, so
            // the narrowing loses nothing.
            c = static_cast<char>(fs::path::preferred_separator);
        }
    }
    return out;
}

} // namespace

std::string data_file_path(std::string_view relative) {
    std::string path = data_path();
    path.push_back(static_cast<char>(fs::path::preferred_separator));
    path += native_relative(relative);
    return path;
}

// Looks at the root folder alone, so true does not promise that the subfolders exist. A lookup
// error counts as false, but a failing data_path() still throws.
bool data_folders_exist() {
    std::error_code ec;
    return fs::is_directory(to_path(data_path()), ec);
}

void create_data_folders() {
    std::error_code ec;
    const fs::path root = to_path(data_path());
    // The platform's base folder (~/.local/share) may itself be missing on a
    // fresh account; the profile folder always exists on Windows.
    fs::create_directories(root.parent_path(), ec);
    fs::create_directory(root, ec);
    // Parents stand ahead of their children because create_directory makes one level only:
    // "sent/used" could not be created before "sent".
    for (const char* sub : {"sent", "sent/used", "received", "received/used"}) {
        fs::create_directory(to_path(data_file_path(sub)), ec);
    }
    // An existing used.log is never touched.
    write_file_exclusive(used_log_path(), "", data_path());
}

std::string used_log_path() {
    return data_file_path("used.log");
}

std::vector<std::string> load_used_log() {
    return read_lines(used_log_path());
}

// Folders are left out so that "used", which lies inside each kind folder, does not raise the
// count. The false skips reading modification times, which a count does not need.
int count_files(std::string_view subfolder) {
    const std::vector<FolderEntry> entries = folder_entries(data_file_path(subfolder), false);
    return static_cast<int>(std::count_if(
        entries.begin(), entries.end(), [](const FolderEntry& entry) { return !entry.directory; }));
}

const char* kind_folder_name(BatchKind kind) {
    return kind == BatchKind::Sent ? "sent" : "received";
}

std::string kind_folder_path(BatchKind kind) {
    return data_file_path(kind_folder_name(kind));
}

std::string used_folder_path(BatchKind kind) {
    return data_file_path(std::string(kind_folder_name(kind)) + "/used");
}

int next_batch_number(BatchKind kind) {
    const std::string name = kind_folder_name(kind);
    // With 3 files in "sent" and 14 in "sent/used" the next number is 18. Every file counts here,
    // whatever its name.
    return count_files(name) + count_files(name + "/used") + 1;
}

std::string encode_call(std::string_view call) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : call) {
        // Taken as unsigned because a UTF-8 byte above 0x7F can be a negative char, and shifting
        // that would index kHex out of range.
        const auto b = static_cast<unsigned char>(c);
        const bool plain =
            (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-';
        if (plain) {
            out.push_back(c);
        } else {
            // The '%' itself is escaped too, as %25, which keeps decoding unambiguous, and '_'
            // becomes %5F, so the last '_' of a batch name is the one ahead of the call. For '/',
            // byte 0x2F, the digits are kHex[2] and kHex[15], giving "%2F".
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string decode_call(std::string_view encoded) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // A '%' without two hex digits after it is kept as plain text, so a name not made by
        // encode_call still decodes without failing. In "Q1ABC%2FP" the '%' at index 5 gives 2 *
        // 16 + 15 = 47, which is '/', and reading goes on at the 'P'.
        if (encoded[i] == '%' && i + 2 < encoded.size() && hex(encoded[i + 1]) >= 0 &&
            hex(encoded[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2])));
            i += 2;
        } else {
            out.push_back(encoded[i]);
        }
    }
    return out;
}

std::string batch_file_name(int number, std::string_view call) {
    char digits[16];
    // Three digits are a minimum, not a limit: 7 gives "007" and 1234 stays "1234". The buffer
    // holds any 32-bit int.
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string(digits) + "_" + encode_call(upper_ascii(call)) + ".txt";
}

std::string save_batch_file(BatchKind kind, std::string_view call,
                            const std::vector<std::string>& lines) {
    const std::string content = join_lines_crlf(lines);
    const std::string folder = kind_folder_path(kind);
    std::error_code ec;
    // Checked ahead of the loop so a missing folder gets its own message; the number in that
    // message is the one the batch would have tried first.
    if (!fs::is_directory(to_path(folder), ec)) {
        throw Error("Unable to create file " +
                    quoted(folder + static_cast<char>(fs::path::preferred_separator) +
                           batch_file_name(next_batch_number(kind), call)) +
                    ": the folder " + quoted(folder) + " is missing");
    }
    // The count is only a starting point. If 001 and 003 remain for the same call, it gives 3,
    // that name is taken, and the batch becomes 004. The loop ends by a successful write or by an
    // exception.
    for (int number = next_batch_number(kind);; ++number) {
        const std::string path = folder + static_cast<char>(fs::path::preferred_separator) +
                                 batch_file_name(number, call);
        if (write_file_exclusive(path, content, data_path())) {
            return path;
        }
    }
}

std::string save_sent_batch(std::string_view call, const std::vector<std::string>& lines,
                            const std::vector<std::string>& raw_lines) {
    const std::string path = save_batch_file(BatchKind::Sent, call, lines);
    try {
        append_used_log(raw_lines);
    } catch (const Error&) {
        // Without its contacts marked the batch would be built again from
        // them: take it back, so a later Save starts from the same state.
        std::error_code ignored;
        // A failed removal is ignored so that the rethrown error is still the one from used.log.
        fs::remove(to_path(path), ignored);
        flush_folder(to_path(path).parent_path());
        throw;
    }
    return path;
}

void append_used_log(const std::vector<std::string>& raw_lines) {
    // Loading comes first: if used.log cannot be opened this throws before anything is written, so
    // the old entries are never replaced by the new lines alone.
    std::vector<std::string> lines = load_used_log();
    lines.insert(lines.end(), raw_lines.begin(), raw_lines.end());
    save_data_file(used_log_path(), lines);
}

std::unique_ptr<FileLock> lock_data_folder(LockNeed need) {
    const std::string path = data_file_path("nordvane.lock");
    auto lock = std::make_unique<FileLock>(to_path(path));
    // With IfPossible the caller gets a FileLock object even when locking failed, never a null
    // pointer, and can tell the difference only by its result().
    if (need == LockNeed::Required && !lock->result().ok) {
        throw Error("Unable to lock the data folder with file " + quoted(path) + ": " +
                    lock->result().reason);
    }
    return lock;
}

void save_data_file(const std::string& path, const std::vector<std::string>& lines) {
    write_lines_atomic(path, lines, data_path());
}

} // namespace nordvane
