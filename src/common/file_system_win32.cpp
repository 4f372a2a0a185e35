#include "common/file_system.h"

#include <windows.h>

namespace nordvane {

InputFile::InputFile(const std::filesystem::path& path) {
    // A folder cannot be opened this way; a pipe or a device can, and is
    // refused by its type.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        status_ = folder ? Status::NotRegular : Status::CannotOpen;
        return;
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        status_ = Status::NotRegular;
        return;
    }
    handle_ = handle;
    size_ = static_cast<std::size_t>(size.QuadPart);
    status_ = Status::Open;
}

InputFile::~InputFile() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
    }
}

bool InputFile::read(char* into, std::size_t size, std::size_t& got) {
    constexpr std::size_t kMaxChunk = 1u << 30;
    DWORD n = 0;
    const BOOL ok = ReadFile(static_cast<HANDLE>(handle_), into,
                             static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk), &n, nullptr);
    got = n;
    return ok != 0;
}

bool write_new_file(const std::filesystem::path& path, std::string_view content, bool flush) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    const char* at = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        constexpr std::size_t kMaxChunk = 1u << 30;
        DWORD n = 0;
        ok = WriteFile(handle, at, static_cast<DWORD>(left < kMaxChunk ? left : kMaxChunk), &n,
                       nullptr) != 0 &&
             n > 0;
        at += n;
        left -= n;
    }
    ok = ok && (!flush || FlushFileBuffers(handle) != 0);
    ok = CloseHandle(handle) != 0 && ok;
    if (!ok) {
        DeleteFileW(path.c_str());
    }
    return ok;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

void flush_folder(const std::filesystem::path&) {
    // MOVEFILE_WRITE_THROUGH has flushed the move with the files.
}

} // namespace nordvane
