/*
 * Pins the exact wording of the request texts, the row error and the question about rows that name
 * the sender.
 */
#include "receive/receive_texts.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

TEST(ReceiveTexts, requestTexts) {
    EXPECT_EQ(agn_text(3), "AGN #3??? AGN #3???");
    EXPECT_EQ(agn_text(10), "AGN #10??? AGN #10???");
    EXPECT_EQ(cfm_text(1), "CFM #1 *** CFM #1");
    EXPECT_EQ(cfm_text(3), "CFM #3 *** CFM #3");
    EXPECT_EQ(row_error_text(10), "Check QTC #10");
}

// Verb and joining follow the count: one row "names", two are joined by "and", three take a comma
// first. The call appears in capitals.
TEST(ReceiveTexts, namesSenderText) {
    EXPECT_EQ(names_sender_text("q2xyz", {3}),
              "QTC #3 names the sending station Q2XYZ itself. Save anyway?");
    EXPECT_EQ(names_sender_text("Q2XYZ", {3, 5}),
              "QTCs #3 and #5 name the sending station Q2XYZ itself. Save anyway?");
    EXPECT_EQ(names_sender_text("Q2XYZ", {1, 3, 5}),
              "QTCs #1, #3 and #5 name the sending station Q2XYZ itself. Save anyway?");
}

} // namespace
} // namespace nordvane
