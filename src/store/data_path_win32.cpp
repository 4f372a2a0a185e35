#include "common/error.h"
#include "common/strings.h"
#include "store/data_store.h"

#include <windows.h>

namespace nordvane {

std::string data_path() {
    // The profile folder is read as a wide string of whatever length it has,
    // so a long or non-ASCII profile path comes through whole.
    std::wstring value;
    DWORD size = GetEnvironmentVariableW(L"userprofile", nullptr, 0);
    while (size > 0) {
        value.resize(size);
        const DWORD written = GetEnvironmentVariableW(L"userprofile", value.data(), size);
        if (written < size) {
            value.resize(written);
            break;
        }
        size = written;
    }
    if (size == 0 || value.empty()) {
        throw missing_home_error("USERPROFILE");
    }
    return utf16_to_utf8(std::u16string(value.begin(), value.end())) +
           "\\AppData\\Roaming\\Nordvane";
}

} // namespace nordvane
