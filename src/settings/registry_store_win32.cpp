/*
 * Keeps the settings values in one key below HKEY_CURRENT_USER, behind the SettingsStore
 * interface. No handle is held between calls: each operation opens the key through an OpenKey on
 * the stack, whose destructor closes it. Names and text are UTF-8 outside and UTF-16 in the
 * registry, so wide and narrow convert at that border. A value that cannot be read comes back as
 * nullopt, a failed write as false.
 */
#include "common/strings.h"
#include "settings/settings_store.h"

#include <windows.h>

namespace nordvane {
namespace {

const wchar_t* const kKeyPath = L"\\Software\\Kavrel\\Nordvane";

std::wstring wide(const std::string& utf8) {
    // wchar_t has 16 bits on Windows, so the units are copied one to one and a surrogate pair
    // stays two units.
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string narrow(const wchar_t* text, std::size_t chars) {
    return utf16_to_utf8(std::u16string(text, text + chars));
}

// Opens HKEY_CURRENT_USER\Software\Kavrel\Nordvane with full access and closes
// it when it goes out of scope. The leading backslash of the path is dropped
// because the Win32 functions take paths relative to the root.
class OpenKey {
  public:
    explicit OpenKey(bool create) {
        const wchar_t* path = kKeyPath + 1;
        if (create) {
            DWORD disposition = 0;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key_, &disposition) != ERROR_SUCCESS) {
                key_ = nullptr;
            }
        } else if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key_) !=
                   ERROR_SUCCESS) {
            // Null is how get() reports a failed open, and it keeps the destructor from closing a
            // key that was not opened.
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

class Win32SettingsStore : public SettingsStore {
  protected:
    bool key_exists() override { return OpenKey(false).get() != nullptr; }

    // RegCreateKeyExW opens a key that is already there, so its values survive a repeated call.
    void create_key() override { OpenKey key(true); }

    std::optional<RegValue> query_value(const std::string& name) override {
        OpenKey key(false);
        if (key.get() == nullptr) {
            return std::nullopt;
        }
        const std::wstring wname = wide(name);
        DWORD type = 0;
        DWORD size = 0;
        // Without a buffer this call only asks for type and size; the second one fills a buffer of
        // that size.
        if (RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::string bytes(size, '\0');
        if (size > 0 &&
            RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        bytes.resize(size);
        RegValue value{type, bytes};
        if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
            // Stored text may end in no terminator, one or several, so the loop below strips what
            // it finds. "ab" with one arrives as 6 bytes, makes 3 units and keeps 2.
            std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
            std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(text.size() * 2),
                      reinterpret_cast<char*>(text.data()));
            while (!text.empty() && text.back() == L'\0') {
                text.pop_back();
            }
            value.data = narrow(text.data(), text.size());
        }
        return value;
    }

    bool set_value(const std::string& name, const RegValue& value) override {
        OpenKey key(false);
        if (key.get() == nullptr) {
            return false;
        }
        const std::wstring wname = wide(name);
        if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
            const std::wstring text = wide(value.data);
            // The size is in bytes and counts the terminator: "ab" gives (2 + 1) * 2 = 6.
            return RegSetValueExW(key.get(), wname.c_str(), 0, value.type,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
                   ERROR_SUCCESS;
        }
        return RegSetValueExW(key.get(), wname.c_str(), 0, value.type,
                              reinterpret_cast<const BYTE*>(value.data.data()),
                              static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
    }
};

} // namespace

std::unique_ptr<SettingsStore> make_platform_settings_store() {
    return std::make_unique<Win32SettingsStore>();
}

} // namespace nordvane
