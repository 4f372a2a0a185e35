#pragma once

#include <stdexcept>
#include <string>

namespace nordvane {

// Every failure of the program's logic: the message is what the operator reads.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string quoted(const std::string& text); // "text"

} // namespace nordvane
