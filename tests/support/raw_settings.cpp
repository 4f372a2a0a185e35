/*
 * Reads, writes and deletes the stored settings directly for tests, with two implementations of
 * the same five functions chosen at compile time. On Windows they work on one registry key, and
 * both the name list and the snapshot are built through for_each_value. Elsewhere they work on the
 * settings file, which put_raw_setting parses, changes in memory and writes back whole. Nothing is
 * cached between calls, so each call looks at the key or file afresh.
 */
#include "support/raw_settings.h"

#include "common/strings.h"
#include "common/text_file.h"

#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include "settings/reg_file_store.h"
#include "support/temp_env.h"
#endif

namespace nordvane::test {

#ifdef _WIN32
namespace {

// Relative to HKEY_CURRENT_USER, so it follows TempEnv's redirection of that root.
const wchar_t* const kKey = L"Software\\Kavrel\\Nordvane";

std::wstring wide(const std::string& utf8) {
    const std::u16string text = utf8_to_utf16(utf8);
    // Copying unit by unit works because wchar_t is 16 bits on Windows; a surrogate pair stays two
    // units.
    return std::wstring(text.begin(), text.end());
}

} // namespace

bool settings_key_exists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void remove_settings_key() {
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    // A key that is already missing counts as removed; any other error throws.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        throw std::runtime_error("cannot delete the settings key");
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

// Calls f(name, type, data) for each value in the key, in the key's order.
template <typename F> void for_each_value(F f) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD longest_name = 0;
    DWORD largest_data = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &longest_name, &largest_data, nullptr, nullptr);
    // The reported longest name leaves out the terminating NUL, which RegEnumValueW needs room
    // for, hence the extra character.
    std::wstring name(longest_name + 1, L'\0');
    std::string data(largest_data, '\0');
    for (DWORD i = 0;; ++i) {
        // Both sizes are in and out: the call replaces them with the actual lengths, so they must
        // be set back to the buffer sizes for each value.
        DWORD name_size = longest_name + 1;
        DWORD type = 0;
        DWORD data_size = largest_data;
        if (RegEnumValueW(key, i, name.data(), &name_size, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &data_size) != ERROR_SUCCESS) {
            break;
        }
        f(utf16_to_utf8(std::u16string(name.begin(), name.begin() + name_size)), type,
          data.substr(0, data_size));
    }
    RegCloseKey(key);
}

std::vector<std::string> setting_names() {
    std::vector<std::string> names;
    for_each_value(
        [&](const std::string& name, DWORD, const std::string&) { names.push_back(name); });
    return names;
}

std::string settings_snapshot() {
    std::string snapshot;
    for_each_value([&](const std::string& name, DWORD type, const std::string& data) {
        // The type is written in decimal between NULs, so a REG_DWORD named A gives A, NUL, 4,
        // NUL, its four data bytes and a newline.
        snapshot += name + '\0' + std::to_string(type) + '\0' + data + '\n';
    });
    return snapshot;
}

void put_raw_setting(const std::string& name, const RegValue& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("cannot create the settings key");
    }
    std::string bytes = value.data;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
        const std::wstring text = wide(value.data);
        // The size is in bytes and counts the NUL: "MixW" is stored as (4 + 1) * 2 = 10 bytes.
        bytes.assign(reinterpret_cast<const char*>(text.c_str()),
                     (text.size() + 1) * sizeof(wchar_t));
    }
    const LSTATUS status = RegSetValueExW(key, wide(name).c_str(), 0, value.type,
                                          reinterpret_cast<const BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()));
    // Closed before the status is checked, so the throw below leaks no handle.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("cannot set " + name);
    }
}

#else

bool settings_key_exists() {
    return std::filesystem::exists(to_path(default_settings_file_path()));
}

void remove_settings_key() {
    // A missing file is no error here: remove then just returns false.
    std::filesystem::remove(to_path(default_settings_file_path()));
}

std::vector<std::string> setting_names() {
    std::vector<std::string> names;
    if (settings_key_exists()) {
        const std::string path = default_settings_file_path();
        for (const auto& [name, value] : RegFileSettingsStore::parse(read_file(path), path)) {
            names.push_back(name);
        }
    }
    return names;
}

std::string settings_snapshot() {
    return settings_key_exists() ? read_file(default_settings_file_path()) : std::string();
}

void put_raw_setting(const std::string& name, const RegValue& value) {
    const std::string path = default_settings_file_path();
    RegFileSettingsStore::Values values;
    if (settings_key_exists()) {
        values = RegFileSettingsStore::parse(read_file(path), path);
    }
    bool replaced = false;
    // A match is overwritten in place and keeps its position in the file; a new name goes to the
    // end.
    for (auto& [existing, stored] : values) {
        if (existing == name) {
            stored = value;
            replaced = true;
        }
    }
    if (!replaced) {
        values.emplace_back(name, value);
    }
    spit(to_path(path), RegFileSettingsStore::serialize(values));
}

#endif

} // namespace nordvane::test
