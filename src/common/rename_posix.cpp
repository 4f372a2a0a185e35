#include "common/text_file.h"

#include <unistd.h>

namespace nordvane {

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // link() fails when the target exists, which is the test we need; the
    // source is then removed.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace nordvane
