#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// Paths travel through the program as UTF-8 text; these turn them into the
// file system's own form and back.
std::filesystem::path to_path(const std::string& utf8);
std::string from_path(const std::filesystem::path& path);

// Reads the whole file as bytes. Fails with: Unable to open file "<path>"
std::string read_file(const std::string& path);

// Lines end at CR LF, LF or CR; the last line may have no end. Bytes pass
// through unchanged.
std::vector<std::string> split_lines(std::string_view text);
std::vector<std::string> read_lines(const std::string& path);

// Every line followed by CR LF, the last one too; no lines give no bytes.
std::string join_lines_crlf(const std::vector<std::string>& lines);

// Writes the whole content to a temporary file in temp_folder (the target's
// own folder when empty) and renames it over the target, so the target is
// either the old file or the new one, never a part of either.
// Fails with: Unable to create file "<path>"
void write_file_atomic(const std::string& path, std::string_view content,
                       const std::string& temp_folder = {});
void write_lines_atomic(const std::string& path, const std::vector<std::string>& lines,
                        const std::string& temp_folder = {});

// As write_file_atomic, but never replaces an existing file: returns false,
// writing nothing, when the target exists.
bool write_file_exclusive(const std::string& path, std::string_view content,
                          const std::string& temp_folder = {});

// Renames without replacing: false when the target exists or the move fails.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace nordvane
