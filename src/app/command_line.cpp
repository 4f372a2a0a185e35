#include "app/command_line.h"

#include "common/strings.h"

namespace nordvane {

std::string normalise_argument(std::string_view argument) {
    const std::string dashes = replace_all(argument, "/", "-");
    return lower_ascii(replace_all(dashes, "--", "-"));
}

StartRequest parse_command_line(const std::vector<std::string>& arguments) {
    StartRequest request;
    if (arguments.empty()) {
        return request;
    }
    request.argument = arguments[0];
    request.call = arguments.size() > 1 ? arguments[1] : std::string();
    const std::string first = normalise_argument(arguments[0]);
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
    } else {
        request.mode = StartMode::Unknown;
    }
    return request;
}

std::string unknown_argument_text(const std::string& argument) {
    return "Unknown argument \"" + argument +
           "\".\n\nStart Nordvane with -send [CALL] or -receive [CALL], with -export OUTPUT "
           "[HEADER_FILE] for the Cabrillo log, with -check for a check of the stored QTCs, "
           "with -series for the stored QTCs on screen (\"/\" may stand for \"-\"), or without "
           "arguments for the settings.";
}

} // namespace nordvane
