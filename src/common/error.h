#pragma once

#include <stdexcept>
#include <string>

namespace nordvane {

// Every failure of the program's logic: the message is what the operator reads.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "text", its control bytes written as \xNN (see printable in strings.h).
std::string quoted(const std::string& text);

// The failure when the environment variable that names the user's home
// folder (HOME, or USERPROFILE on Windows) is missing or empty: the program
// then has no place for its files and makes none elsewhere.
Error missing_home_error(const std::string& variable);

} // namespace nordvane
