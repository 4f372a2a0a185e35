#include "common/text_file.h"

#include "common/error.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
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

std::ifstream open_input(const std::string& path) {
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) {
        throw Error("Unable to open file " + quoted(path));
    }
    return in;
}

} // namespace

void check_readable(const std::string& path) {
    open_input(path);
}

FileBytes read_file_bytes(const std::string& path) {
    std::ifstream in = open_input(path);
    // One read into memory of the file's size and a little more, so a file
    // that grows meanwhile (MixW appending to its log) is still read whole.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(to_path(path), ec);
    FileBytes bytes;
    bytes.buffer = BigBuffer(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 4096);
    for (;;) {
        if (bytes.size == bytes.buffer.capacity()) {
            BigBuffer larger(bytes.buffer.capacity() * 2);
            std::memcpy(larger.data(), bytes.buffer.data(), bytes.size);
            bytes.buffer = std::move(larger);
        }
        in.read(bytes.buffer.data() + bytes.size,
                static_cast<std::streamsize>(bytes.buffer.capacity() - bytes.size));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        bytes.size += got;
        if (in.bad()) {
            throw Error("Unable to read file " + quoted(path));
        }
        if (got == 0 || in.eof()) {
            return bytes;
        }
    }
}

std::string read_file(const std::string& path) {
    return std::string(read_file_bytes(path).view());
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
    std::ifstream in = open_input(path);
    std::string block(std::size_t{1} << 16, '\0');
    std::size_t held = 0; // bytes of a line not yet handed on, at the front
    for (;;) {
        in.read(block.data() + held, static_cast<std::streamsize>(block.size() - held));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) {
            throw Error("Unable to read file " + quoted(path));
        }
        const std::size_t size = held + got;
        if (got == 0 || in.eof()) {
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

fs::path temp_name_in(const fs::path& folder) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = ".nordvane-" + std::to_string(seed) + "-" +
                             std::to_string(static_cast<long long>(now)) + "-" +
                             std::to_string(counter++) + ".tmp";
    return folder / name;
}

// Writes content to a fresh temporary file; empty path when that fails.
fs::path write_temp(const fs::path& target, std::string_view content,
                    const std::string& temp_folder) {
    const fs::path folder = temp_folder.empty() ? target.parent_path() : to_path(temp_folder);
    const fs::path temp = temp_name_in(folder.empty() ? fs::path(".") : folder);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        return {};
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
        out.close();
        std::error_code ignored;
        fs::remove(temp, ignored);
        return {};
    }
    out.close();
    return temp;
}

} // namespace

void write_file_atomic(const std::string& path, std::string_view content,
                       const std::string& temp_folder) {
    const fs::path target = to_path(path);
    const fs::path temp = write_temp(target, content, temp_folder);
    if (temp.empty()) {
        throw Error("Unable to create file " + quoted(path));
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw Error("Unable to create file " + quoted(path));
    }
}

void write_lines_atomic(const std::string& path, const std::vector<std::string>& lines,
                        const std::string& temp_folder) {
    write_file_atomic(path, join_lines_crlf(lines), temp_folder);
}

bool write_file_exclusive(const std::string& path, std::string_view content,
                          const std::string& temp_folder) {
    const fs::path target = to_path(path);
    std::error_code ec;
    if (fs::exists(target, ec)) {
        return false;
    }
    const fs::path temp = write_temp(target, content, temp_folder);
    if (temp.empty()) {
        throw Error("Unable to create file " + quoted(path));
    }
    if (rename_no_replace(temp, target)) {
        return true;
    }
    const bool taken = fs::exists(target, ec);
    fs::remove(temp, ec);
    if (taken) {
        return false;
    }
    throw Error("Unable to create file " + quoted(path));
}

} // namespace nordvane
