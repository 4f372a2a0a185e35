/*
 * Turns the program's arguments into a StartRequest and supplies the texts for help, version, an
 * unknown argument and a missing display. parse_command_line passes the first argument through
 * normalise_argument and compares the result with the known modes. The functions share no state
 * and print nothing themselves: they return values and leave acting on them to the caller. The
 * accepted words stand in the comparison chain and again in the two texts, so a new mode has to be
 * added in all three places.
 */
#include "app/command_line.h"

#include "common/strings.h"
#include "common/version.h"

namespace nordvane {

std::string normalise_argument(std::string_view argument) {
    // Slashes go first so that mixed forms collapse too: "/-check" becomes "--check" and then
    // "-check".
    const std::string dashes = replace_all(argument, "/", "-");
    return lower_ascii(replace_all(dashes, "--", "-"));
}

StartRequest parse_command_line(const std::vector<std::string>& arguments) {
    StartRequest request;
    // No arguments leaves the default mode, Settings. An empty string as the first argument is not
    // the same: it matches no mode and ends as Unknown.
    if (arguments.empty()) {
        return request;
    }
    request.argument = arguments[0];
    // Filled whatever the mode is, so after -export it holds the output path. Further arguments
    // are not looked at here.
    request.call = arguments.size() > 1 ? arguments[1] : std::string();
    const std::string first = normalise_argument(arguments[0]);
    // The words are compared with a single dash and in lower case, since "--Send" arrives as
    // "-send". Three dashes still leave two, which match nothing.
    if (first == "-send") {
        request.mode = StartMode::Send;
    } else if (first == "-receive") {
        request.mode = StartMode::Receive;
    } else if (first == "-series") {
        request.mode = StartMode::Series;
    } else if (first == "-export") {
        request.mode = StartMode::Export;
    } else if (first == "-check") {
        request.mode = StartMode::Check;
    } else if (first == "-h" || first == "-help") {
        request.mode = StartMode::Help;
    } else if (first == "-version") {
        request.mode = StartMode::Version;
    } else {
        request.mode = StartMode::Unknown;
    }
    return request;
}

std::string unknown_argument_text(const std::string& argument) {
    // Callers should pass the argument as typed, which StartRequest keeps beside the mode, so that
    // users recognise their own spelling.
    return "Unknown argument \"" + argument +
           "\".\n\nStart Nordvane with -send [CALL] or -receive [CALL], with -export OUTPUT "
           "[HEADER_FILE] for the Cabrillo log, with -check for a check of the stored QTCs, "
           "with -series for the stored QTCs on screen (\"/\" may stand for \"-\"), or without "
           "arguments for the settings.";
}

std::string usage_text() {
    return "Usage: nordvane [MODE]\n"
           "\n"
           "  (no argument)                the Settings dialog: contest window, MixW log,\n"
           "                               MixW window title, batch size, stored QTCs,\n"
           "                               Reset for a new contest, Cabrillo export\n"
           "  -send [CALL]                 build, transmit and store an outgoing QTC batch\n"
           "  -receive [CALL]              record an incoming QTC batch, send AGN/CFM requests\n"
           "  -series                      the stored QTCs on screen: look up, correct,\n"
           "                               send again\n"
           "  -export OUTPUT [HEADER_FILE] write the Cabrillo log to OUTPUT without a window\n"
           "  -check                       check the stored QTCs without a window\n"
           "                               (status 0 nothing found, 1 findings, 2 failure)\n"
           "  -h, --help, -help            print this text\n"
           "  --version                    print the program's name and version\n"
           "\n"
           "\"/\" may stand for \"-\", and letter case does not matter.\n";
}

std::string version_text() {
    return std::string(kProgramName) + " " + kVersion;
}

std::optional<std::string>
missing_display_text(const std::function<const char*(const char*)>& env) {
    const auto set = [&env](const char* name) {
        const char* value = env(name);
        // A variable set to an empty string counts as unset, so DISPLAY="" alone still gives the
        // message.
        return value != nullptr && value[0] != '\0';
    };
    // One of the three is enough. No connection is tried, so nullopt means that a display is
    // named, not that it will open.
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) {
        return std::nullopt;
    }
    return "Nordvane cannot open its window: no display is set (DISPLAY or WAYLAND_DISPLAY).";
}

} // namespace nordvane
