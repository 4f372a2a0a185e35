#pragma once

#include "common/country_file.h"

#include <memory>
#include <string>

namespace nordvane {

// The file name of Country Files' country file.
inline constexpr const char* kCountryFileName = "cty.dat";

// The country file installed with the program: Debian's hamradio-files
// (/usr/share/hamradio-files/cty.dat) on Linux, cty.dat beside nordvane.exe
// on Windows (fails when the program's own path cannot be had).
std::string packaged_country_file_path();

// The country file the program reads: a cty.dat in the data folder, where
// the operator puts a newer one, wins over the packaged one. Nothing else
// steers the path. Fails as data_path does.
std::string country_file_path();

// A country file as the program has it: loaded, or why not.
struct LoadedCountryFile {
    std::string path;
    std::shared_ptr<const CountryFile> file; // null when it could not be loaded
    // Why it could not be loaded, naming the file and the reason (as
    // CountryFile::load fails); empty when loaded.
    std::string error;
};

// Loads the file country_file_path names; never throws.
LoadedCountryFile load_country_file();

// The program's country file, read once per start: the first call loads it
// (see load_country_file) and later calls give the same result, unless
// country_file_path names another file by then, or the file has changed.
const LoadedCountryFile& program_country_file();

} // namespace nordvane
