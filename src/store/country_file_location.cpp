#include "store/country_file_location.h"

#include "common/text_file.h"
#include "store/data_store.h"

#include <exception>
#include <filesystem>
#include <optional>

namespace nordvane {

std::string country_file_path() {
    const std::string own = data_file_path(kCountryFileName);
    std::error_code ec;
    // Whatever lies there under that name is the operator's choice: a folder
    // or an unreadable file is reported, never passed over.
    if (std::filesystem::exists(to_path(own), ec)) {
        return own;
    }
    return packaged_country_file_path();
}

LoadedCountryFile load_country_file() {
    LoadedCountryFile loaded;
    try {
        loaded.path = country_file_path();
        loaded.file = std::make_shared<const CountryFile>(CountryFile::load(loaded.path));
    } catch (const std::exception& e) {
        loaded.file.reset();
        loaded.error = e.what();
    }
    return loaded;
}

const LoadedCountryFile& program_country_file() {
    static std::optional<LoadedCountryFile> kept;
    std::string path;
    try {
        path = country_file_path();
    } catch (const std::exception&) {
        // load_country_file names the failure.
    }
    if (!kept || path.empty() || kept->path != path) {
        kept = load_country_file();
    }
    return *kept;
}

} // namespace nordvane
