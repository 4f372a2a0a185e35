#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// "/" becomes "-", then "--" becomes "-" in one pass from the left, then the
// ASCII letters are lower-cased: "//Send" -> "-send", "---send" -> "--send".
std::string normalise_argument(std::string_view argument);

enum class StartMode { Settings, Send, Receive, Export, Check, Series, Help, Version, Unknown };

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

// What -h, --help and -help print: every way to start the program with a
// line of what it does.
std::string usage_text();

// What --version prints: "Nordvane 0.1".
std::string version_text();

// Where a window mode cannot open its window: the one line the program
// prints instead of starting (Qt itself would abort). env reads an
// environment variable (nullptr when unset). Linux and the other X11/Wayland
// systems need DISPLAY or WAYLAND_DISPLAY, unless QT_QPA_PLATFORM names a
// platform of its own; nullopt when a display can be had.
std::optional<std::string> missing_display_text(const std::function<const char*(const char*)>& env);

} // namespace nordvane
