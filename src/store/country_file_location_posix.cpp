#include "store/country_file_location.h"

namespace nordvane {

std::string packaged_country_file_path() {
    // Debian's hamradio-files, a dependency of the package.
    return "/usr/share/hamradio-files/cty.dat";
}

} // namespace nordvane
