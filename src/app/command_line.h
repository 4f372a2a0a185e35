#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// "/" becomes "-", then "--" becomes "-" in one pass from the left, then the
// ASCII letters are lower-cased: "//Send" -> "-send", "---send" -> "--send".
std::string normalise_argument(std::string_view argument);

enum class StartMode { Settings, Send, Receive, Export, Check, Series, Unknown };

struct StartRequest {
    StartMode mode = StartMode::Settings;
    std::string call;     // second argument as typed, empty when absent
    std::string argument; // the first argument as given
};

// Chooses the working path from the program's arguments (argv without the
// program name).
StartRequest parse_command_line(const std::vector<std::string>& arguments);

// What the program says to a first argument it does not know: the argument,
// then every way to start it.
std::string unknown_argument_text(const std::string& argument);

} // namespace nordvane
