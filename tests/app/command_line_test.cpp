#include "app/command_line.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

TEST(NormaliseArgument, table) {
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
    EXPECT_EQ(send.call, "q1abc");
    const StartRequest receive = parse_command_line(V{"/RECEIVE"});
    EXPECT_EQ(receive.mode, StartMode::Receive);
    EXPECT_EQ(receive.call, "");
    EXPECT_EQ(parse_command_line(V{"---send", "X"}).mode, StartMode::Unknown);
    EXPECT_EQ(parse_command_line(V{"send"}).mode, StartMode::Unknown);
    EXPECT_EQ(parse_command_line(V{"/EXPORT", "out.cbr"}).mode, StartMode::Export);
    EXPECT_EQ(parse_command_line(V{"/Series"}).mode, StartMode::Series);
    EXPECT_EQ(parse_command_line(V{"--Check"}).mode, StartMode::Check);
    EXPECT_EQ(parse_command_line(V{"-checks"}).mode, StartMode::Unknown);
}

TEST(UnknownArgumentText, namesTheArgumentAndEveryWayToStart) {
    EXPECT_EQ(unknown_argument_text("---send"),
              "Unknown argument \"---send\".\n\nStart Nordvane with -send [CALL] or -receive "
              "[CALL], with -export OUTPUT [HEADER_FILE] for the Cabrillo log, with -check for a "
              "check of the stored QTCs, with -series for the stored QTCs on screen (\"/\" may "
              "stand for \"-\"), or without arguments for the settings.");
}

} // namespace
} // namespace nordvane
