#pragma once

#include <string>

namespace nordvane {

// The program's documentation, the README installed with it: beside the
// program (Windows) or in ../share/doc/nordvane (the install tree on Linux).
// Empty when neither exists.
std::string documentation_file(const std::string& program_folder);

} // namespace nordvane
