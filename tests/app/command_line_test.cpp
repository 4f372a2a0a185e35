#include "app/command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nordvane {
namespace {

TEST(NormaliseArgument, table) {
    // A leading '/' counts as '-', and each pair of dashes shrinks to one in a single pass:
    // "---send" keeps two and "----receive" also keeps two. Only ASCII letters are expected to
    // change case, so the é comes through as it is, and a word without a dash gains none.
    const std::pair<const char*, const char*> cases[] = {
        {"/send", "-send"},
        {"-SEND", "-send"},
        {"--send", "-send"},
        {"//Send", "-send"},
        {"-/send", "-send"},
        {"/RECEIVE", "-receive"},
        {"---send", "--send"},
        {"send", "send"},
        {"-Sénd", "-sénd"},
        {"----receive", "--receive"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(normalise_argument(in), out) << in;
    }
}

TEST(ParseCommandLine, choosesThePathAndPassesTheCallAsTyped) {
    using V = std::vector<std::string>;
    EXPECT_EQ(parse_command_line(V{}).mode, StartMode::Settings);
    const StartRequest send = parse_command_line(V{"//Send", "q1abc", "extra", "more"});
    EXPECT_EQ(send.mode, StartMode::Send);
    // The call keeps its lower case here although the mode word ignores case; the arguments after
    // it do not change the result.
    EXPECT_EQ(send.call, "q1abc");
    const StartRequest receive = parse_command_line(V{"/RECEIVE"});
    EXPECT_EQ(receive.mode, StartMode::Receive);
    EXPECT_EQ(receive.call, "");
    // Three dashes normalise to "--send", which is no mode, while "--Check" below shrinks to
    // "-check" and is accepted.
    EXPECT_EQ(parse_command_line(V{"---send", "X"}).mode, StartMode::Unknown);
    EXPECT_EQ(parse_command_line(V{"send"}).mode, StartMode::Unknown);
    EXPECT_EQ(parse_command_line(V{"/EXPORT", "out.cbr"}).mode, StartMode::Export);
    EXPECT_EQ(parse_command_line(V{"/Series"}).mode, StartMode::Series);
    EXPECT_EQ(parse_command_line(V{"--Check"}).mode, StartMode::Check);
    EXPECT_EQ(parse_command_line(V{"-checks"}).mode, StartMode::Unknown);
    // "/?" is in the list as the exception: it must be Unknown, while the other four spellings
    // give Help.
    for (const char* help : {"-h", "--help", "-help", "/H", "/?"}) {
        EXPECT_EQ(parse_command_line(V{help}).mode,
                  std::string_view(help) == "/?" ? StartMode::Unknown : StartMode::Help)
            << help;
    }
    EXPECT_EQ(parse_command_line(V{"--version"}).mode, StartMode::Version);
    EXPECT_EQ(parse_command_line(V{"-v"}).mode, StartMode::Unknown);
}

TEST(UsageText, namesEveryModeWithWhatItDoes) {
    const std::string usage = usage_text();
    for (const char* mode :
         {"(no argument)", "-send [CALL]", "-receive [CALL]", "-series",
          "-export OUTPUT [HEADER_FILE]", "-check", "-h, --help, -help", "--version"}) {
        // The line break, two spaces and the trailing space tie the match to the start of a usage
        // line, so a mode mentioned inside another description does not satisfy it.
        const std::size_t at = usage.find(std::string("\n  ") + mode + " ");
        ASSERT_NE(at, std::string::npos) << mode;
        // A description follows on the same line.
        const std::size_t end = usage.find('\n', at + 1);
        // The span holds the line break, two spaces and the mode, which is size + 3. Exceeding
        // size + 10 therefore requires at least 8 more characters, the separating space included.
        EXPECT_GT(end - at, std::string(mode).size() + 10) << mode;
    }
    EXPECT_EQ(version_text(), "Nordvane 0.1");
}

TEST(MissingDisplayText, onlyWithoutAnyWayToADisplay) {
    using Env = std::vector<std::pair<const char*, const char*>>;
    // An empty variable counts as unset, any one of the three display variables is enough, and an
    // unrelated one such as HOME does not help.
    const std::pair<Env, bool> cases[] = {
        {{}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{{"HOME", "/home/op"}}, true},
    };
    for (const auto& [env, missing] : cases) {
        // Stands in for getenv, with nullptr for a variable that is not set, so the result does
        // not depend on the machine running the test.
        const auto text = missing_display_text([&env](const char* name) -> const char* {
            for (const auto& [key, value] : env) {
                if (std::string_view(key) == name) {
                    return value;
                }
            }
            return nullptr;
        });
        ASSERT_EQ(text.has_value(), missing) << env.size();
        if (text) {
            // The message must fit on one line and name DISPLAY, so the user can see what to set.
            EXPECT_EQ(text->find('\n'), std::string::npos) << *text;
            EXPECT_NE(text->find("DISPLAY"), std::string::npos) << *text;
        }
    }
}

TEST(UnknownArgumentText, namesTheArgumentAndEveryWayToStart) {
    // The whole text is compared, so a new mode or a changed wording must be entered here as well.
    EXPECT_EQ(unknown_argument_text("---send"),
              "Unknown argument \"---send\".\n\nStart Nordvane with -send [CALL] or -receive "
              "[CALL], with -export OUTPUT [HEADER_FILE] for the Cabrillo log, with -check for a "
              "check of the stored QTCs, with -series for the stored QTCs on screen (\"/\" may "
              "stand for \"-\"), or without arguments for the settings.");
}

} // namespace
} // namespace nordvane
