#include "store/country_file_location.h"

#include "common/text_file.h"
#include "store/data_store.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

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

namespace {

// What tells one country file from another: its path, size and time of its
// last change (nothing of them for a path that cannot be looked at).
struct FileIdentity {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const std::string& path) {
    FileIdentity identity{path};
    std::error_code ec;
    const std::filesystem::path file = to_path(path);
    identity.size = std::filesystem::file_size(file, ec);
    if (ec) {
        identity.size = 0;
    }
    identity.changed = std::filesystem::last_write_time(file, ec);
    if (ec) {
        identity.changed = {};
    }
    return identity;
}

} // namespace

const LoadedCountryFile& program_country_file() {
    static std::optional<std::pair<FileIdentity, LoadedCountryFile>> kept;
    std::optional<FileIdentity> identity;
    try {
        identity = identity_of(country_file_path());
    } catch (const std::exception&) {
        // load_country_file names the failure.
    }
    if (!kept || !identity || kept->first != *identity) {
        kept.emplace(identity.value_or(FileIdentity{}), load_country_file());
    }
    return kept->second;
}

} // namespace nordvane
