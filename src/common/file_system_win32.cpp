#include "common/file_system.h"
#include "common/strings.h"

#include <windows.h>

namespace nordvane {

std::string system_reason(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string words;
    if (length > 0 && text != nullptr) {
        words.assign(reinterpret_cast<const char16_t*>(text), length);
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    // "Access is denied.\r\n" reads as "Access is denied" inside a sentence.
    while (!words.empty() && (words.back() == u'\r' || words.back() == u'\n' ||
                              words.back() == u' ' || words.back() == u'.')) {
        words.pop_back();
    }
    return words.empty() ? "system error " + std::to_string(code) : utf16_to_utf8(words);
}

std::string last_system_reason() {
    return system_reason(static_cast<int>(GetLastError()));
}

std::string reason_of(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        return system_reason(error.value());
    }
    return error.message();
}

namespace {

HANDLE handle_of(SystemFile file) {
    return reinterpret_cast<HANDLE>(file);
}

} // namespace

InputFile::InputFile(const std::filesystem::path& path) {
    // A folder cannot be opened this way; a pipe or a device can, and is
    // refused by its type.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason_ = last_system_reason();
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
    file_ = reinterpret_cast<SystemFile>(handle);
    size_ = static_cast<std::size_t>(size.QuadPart);
    status_ = Status::Open;
}

InputFile::~InputFile() {
    if (file_ != kNoSystemFile) {
        CloseHandle(handle_of(file_));
    }
}

bool InputFile::read(char* into, std::size_t size, std::size_t& got) {
    constexpr std::size_t kMaxChunk = 1u << 30;
    DWORD n = 0;
    const BOOL ok = ReadFile(handle_of(file_), into,
                             static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk), &n, nullptr);
    got = n;
    if (ok == 0) {
        reason_ = last_system_reason();
    }
    return ok != 0;
}

NewFile::NewFile(const std::filesystem::path& path, std::string_view content, bool flush)
    : path_(path) {
    // Shared for deletion, so it can be renamed to its place while it is
    // open, and for reading; a cleaner asking for the file alone is refused
    // for as long as this handle lives.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        result_ = FileResult::failed(last_system_reason());
        return;
    }
    file_ = reinterpret_cast<SystemFile>(handle);
    const char* at = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        constexpr std::size_t kMaxChunk = 1u << 30;
        DWORD n = 0;
        if (WriteFile(handle, at, static_cast<DWORD>(left < kMaxChunk ? left : kMaxChunk), &n,
                      nullptr) == 0 ||
            n == 0) {
            result_ = FileResult::failed(last_system_reason());
            break;
        }
        at += n;
        left -= n;
    }
    if (result_.ok && flush && FlushFileBuffers(handle) == 0) {
        result_ = FileResult::failed(last_system_reason());
    }
    if (!result_.ok) {
        remove();
    }
}

NewFile::~NewFile() {
    if (file_ != kNoSystemFile) {
        CloseHandle(handle_of(file_));
    }
}

void NewFile::remove() {
    // Marked for deletion now, gone when the handle closes.
    DeleteFileW(path_.c_str());
}

bool remove_unless_written(const std::filesystem::path& path) {
    // Asking for the file alone fails while any handle is open on it.
    HANDLE handle = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    return CloseHandle(handle) != 0;
}

FileLock::FileLock(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A lock file someone else made, in a folder this user only reads.
        handle = CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            result_ = FileResult::failed(system_reason(static_cast<int>(error)));
            return;
        }
    }
    OVERLAPPED at{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) == 0) {
        result_ = FileResult::failed(last_system_reason());
        CloseHandle(handle);
        return;
    }
    file_ = reinterpret_cast<SystemFile>(handle);
}

FileLock::~FileLock() {
    if (file_ != kNoSystemFile) {
        // Closing the handle lets go of the lock.
        CloseHandle(handle_of(file_));
    }
}

FileResult replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        return FileResult::failed(last_system_reason());
    }
    return {};
}

FileResult rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        return FileResult::failed(last_system_reason());
    }
    return {};
}

void flush_folder(const std::filesystem::path&) {
    // MOVEFILE_WRITE_THROUGH has flushed the move with the files.
}

} // namespace nordvane
