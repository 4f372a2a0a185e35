#include "common/error.h"
#include "common/strings.h"
#include "store/country_file_location.h"

#include <filesystem>
#include <string>
#include <windows.h>

namespace nordvane {

std::string packaged_country_file_path() {
    // The installer and the zip put cty.dat beside nordvane.exe. The
    // program's path is read as a wide string of whatever length it has.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD written =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (written == 0) {
            throw Error("The country file cannot be found: the program's own folder is unknown.");
        }
        if (written < path.size()) {
            path.resize(written);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::filesystem::path beside =
        std::filesystem::path(path).parent_path() / kCountryFileName;
    const std::wstring text = beside.wstring();
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

} // namespace nordvane
