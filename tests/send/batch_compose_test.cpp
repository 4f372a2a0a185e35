/*
 * Checks how a batch of QTCs is composed from the contacts on offer. compose_batch gets a request
 * (call, size wanted, rules the operator agreed to), views of the contact lines, and callbacks for
 * the stored facts: the QTCs exchanged with the partner, the next batch number and, where set, the
 * contest's stations. It returns either a batch, which gives itself as rows, header and file
 * lines, or an objection, which refuses outright or asks. The tests build log lines of known time
 * and number, so the expected rows can be worked out from a contact's index.
 */
#include "common/strings.h"
#include "send/batch_compose.h"
#include "send/contest_stations.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nordvane {
namespace {

// A contact line of MixW's log: call, 18:mm:30 on 2025-06-14, number nr.
std::string contact(const std::string& call, int mm, const std::string& nr) {
    // Adding 100 and dropping the first digit pads the minute to two places: 5 becomes "105" and
    // then "05".
    return "Q9ME;" + call + ";2025061418" + std::to_string(100 + mm).substr(1) +
           "30;x;x;x;14025000;x;x;x;599;599;001;" + nr + ";tail";
}

// Contacts given as "CALL" words; contact i is at 18:i with number 00i.
std::vector<std::string> log_of(const std::vector<std::string>& calls) {
    // The index serves as minute and number both, so contact 3 reads 18:03 and 003, and the table
    // below can rebuild a row from the index alone. Past index 9 the number grows to four digits.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        lines.push_back(contact(calls[i], static_cast<int>(i), "00" + std::to_string(i)));
    }
    return lines;
}

TEST(ComposeBatch, rulesChooseTheContactsOrRefuse) {
    // An empty batch without a refusal is a valid result, as when 0 are asked for or the log holds
    // nothing but the partner's own contacts. The two counts in exchanged add up: {3, 4} makes 7
    // and leaves 3 of the 5 asked.
    struct Case {
        const char* what;
        std::string call;
        int asked;
        std::vector<std::string> calls; // the contacts offered, in log order
        QtcCount exchanged;             // with the partner, stored
        std::vector<int> batch;         // the contacts taken, by index
        std::optional<BatchRule> refused;
    } const cases[] = {
        {"the first contacts, as many as asked",
         "Q1ABC",
         3,
         {"Q2A", "Q2B", "Q2C", "Q2D"},
         {},
         {0, 1, 2},
         std::nullopt},
        {"the partner's own left out, any letter case",
         "q1abc",
         3,
         {"Q1ABC", "Q2A", "q1AbC", "Q2B", "Q2C"},
         {},
         {1, 3, 4},
         std::nullopt},
        {"a portable call is another station",
         "Q1ABC",
         3,
         {"Q1ABC/P", "Q1ABC", "Q2A"},
         {},
         {0, 2},
         std::nullopt},
        {"the portable partner's own left out",
         "Q1ABC/P",
         2,
         {"Q1ABC/P", "Q1ABC"},
         {},
         {1},
         std::nullopt},
        {"more asked than offered", "Q1ABC", 8, {"Q2A", "Q2B", "Q2C"}, {}, {0, 1, 2}, std::nullopt},
        {"nothing asked", "Q1ABC", 0, {"Q2A"}, {}, {}, std::nullopt},
        {"only the partner's own offered", "Q1ABC", 5, {"Q1ABC", "Q1ABC"}, {}, {}, std::nullopt},
        {"7 exchanged leave 3 of 5 asked",
         "Q1ABC",
         5,
         {"Q2A", "Q2B", "Q2C", "Q2D", "Q2E"},
         {3, 4},
         {0, 1, 2},
         std::nullopt},
        {"9 exchanged leave 1, after the partner's own",
         "Q1ABC",
         10,
         {"Q1ABC", "Q2A", "Q2B"},
         {9, 0},
         {1},
         std::nullopt},
        {"10 exchanged", "Q1ABC", 5, {"Q2A"}, {5, 5}, {}, BatchRule::NoQtcsLeft},
        {"13 exchanged", "Q1ABC", 0, {"Q2A"}, {0, 13}, {}, BatchRule::NoQtcsLeft},
        {"empty log", "Q1ABC", 5, {}, {}, {}, BatchRule::NoUnusedContacts},
        {"empty log and no QTCs left: the limit is told first",
         "Q1ABC",
         5,
         {},
         {10, 0},
         {},
         BatchRule::NoQtcsLeft},
        {"no call", "", 5, {"Q2A"}, {}, {}, BatchRule::NoCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = log_of(c.calls);
        // These are views into the strings of lines, so lines must stay alive and unchanged while
        // offered is in use.
        const std::vector<std::string_view> offered(lines.begin(), lines.end());
        std::vector<std::string> counted;
        int numbered = 0;
        // Both callbacks note their calls, which shows what was read on the way as well as the
        // answer: the count once a partner is known, the number once a batch is really made.
        const StoredBatchFacts facts{[&](std::string_view call) {
                                         counted.emplace_back(call);
                                         return c.exchanged;
                                     },
                                     [&] {
                                         ++numbered;
                                         return 7;
                                     }};
        const BatchComposition composed = compose_batch({c.call, c.asked, {}}, offered, facts);

        if (c.refused == BatchRule::NoCall) {
            // Nothing is read before there is a partner.
            EXPECT_TRUE(counted.empty());
            EXPECT_FALSE(composed.exchanged);
        } else {
            // The store is asked with the call as the request gives it, q1abc in one case, not put
            // in capitals first.
            EXPECT_EQ(counted, std::vector<std::string>{c.call});
            ASSERT_TRUE(composed.exchanged);
            EXPECT_EQ(composed.exchanged->exchanged(), c.exchanged.exchanged());
        }
        // A refusal does not ask, brings no batch and has not fetched a batch number. Since
        // batch() is null here, the comparisons further down must be skipped.
        if (c.refused) {
            ASSERT_NE(composed.objection(), nullptr);
            EXPECT_EQ(composed.objection()->rule, *c.refused);
            EXPECT_FALSE(composed.objection()->ask);
            EXPECT_EQ(composed.batch(), nullptr);
            EXPECT_EQ(numbered, 0);
            continue;
        }
        const ComposedBatch* batch = composed.batch();
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(numbered, 1);
        EXPECT_EQ(batch->call, c.call);
        EXPECT_EQ(batch->number, 7);
        std::vector<std::string> raw;
        // The title row "--" takes index 0, so QTC k is element k, the same number that line_text
        // takes.
        std::vector<std::string> rows{"--"};
        for (const int i : c.batch) {
            raw.push_back(lines[static_cast<std::size_t>(i)]);
            // Contact 1 with the call Q2A gives 1801-Q2A-001; the call keeps the letter case of
            // the log.
            rows.push_back("18" + std::to_string(100 + i).substr(1) + "-" +
                           c.calls[static_cast<std::size_t>(i)] + "-00" + std::to_string(i));
        }
        EXPECT_EQ(batch->size(), static_cast<int>(c.batch.size()));
        EXPECT_EQ(batch->raw_lines(), raw);
        EXPECT_EQ(batch->row_texts(), rows);
        for (int k = 1; k <= batch->size(); ++k) {
            EXPECT_EQ(batch->line_text(k), rows[static_cast<std::size_t>(k)]);
        }
        EXPECT_EQ(batch->header(), batch_header(c.call, 7, batch->size()));
        // The file gives the call in capitals even where the batch keeps it as typed, then number
        // and size twice: a batch of 3 reads "QTC 7/3 7/3". The rows follow, "--" included.
        std::vector<std::string> file = {"QTC for " + upper_ascii(c.call),
                                         "QTC 7/" + std::to_string(batch->size()) + " 7/" +
                                             std::to_string(batch->size())};
        file.insert(file.end(), rows.begin(), rows.end());
        EXPECT_EQ(batch->file_lines(), file);
        // Whatever was asked for, stored and new QTCs together stay within the limit: 9 exchanged
        // and 10 asked make a batch of 1.
        EXPECT_LE(c.exchanged.exchanged() + batch->size(), kMaxQtcsPerStation);
    }
}

// The batch keeps each contact's log line as it stands, whatever its row
// shows: a number with blanks, a lower-case call.
TEST(ComposeBatch, contactsKeepTheirRawLines) {
    const std::vector<std::string> lines = {contact("q2ab/p", 5, " 17"),
                                            contact("Q2CD", 6, "1017")};
    const std::vector<std::string_view> offered(lines.begin(), lines.end());
    const StoredBatchFacts facts{[](std::string_view) { return QtcCount{}; }, [] { return 1; }};
    const BatchComposition composed = compose_batch({"Q1ABC", 2, {}}, offered, facts);
    ASSERT_NE(composed.batch(), nullptr);
    EXPECT_EQ(composed.batch()->raw_lines(), lines);
    EXPECT_EQ(composed.batch()->line_text(1), "1805-q2ab/p- 17");
    EXPECT_EQ(composed.batch()->line_text(2), "1806-Q2CD-1017");
}

// The contest's rule asks, with the own calls of the contacts offered, only
// once the batch could be made otherwise; Yes lets the batch through.
TEST(ComposeBatch, theContestsRuleAsksWithTheOwnCallsOffered) {
    // The file knows DL but not Q9ME, the own call that contact() writes. The rule cannot be
    // decided for it, and that becomes a question, not a refusal.
    const CountryFile countries = CountryFile::parse(
        "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DL;\n", "cty.dat");
    const std::vector<std::string> lines = log_of({"Q2AB", "Q2CD"});
    const std::vector<std::string_view> offered(lines.begin(), lines.end());
    std::vector<std::string> seen; // the own calls the rule was given
    // The lambda below captures this by reference, so setting it to {10, 0} later changes what the
    // same facts report.
    QtcCount exchanged;
    StoredBatchFacts facts{[&](std::string_view) { return exchanged; }, [] { return 4; }};
    // The own calls are taken from the contact lines handed in. Both lines carry Q9ME, and it is
    // expected once.
    facts.contest = [&](std::span<const std::string_view> given) {
        seen = own_calls_of_lines(given);
        return ContestStations{Contest::WaeCw, &countries, {}, seen, {}};
    };
    BatchRequest request{"DL1ABC", 2, {}};
    const BatchComposition asked = compose_batch(request, offered, facts);
    ASSERT_NE(asked.objection(), nullptr);
    EXPECT_EQ(asked.objection()->rule, BatchRule::ContestRule);
    EXPECT_TRUE(asked.objection()->ask);
    EXPECT_EQ(asked.objection()->reason,
              "The country file gives no continent for the own call Q9ME (unknown to it, or /MM, "
              "/AM), so the WAE DX CW rule cannot be checked for this batch.");
    EXPECT_EQ(seen, std::vector<std::string>{"Q9ME"});
    // The Yes travels in the request: composing again with the rule in agreed gives the batch, and
    // nothing else differs between the two calls.
    request.agreed.push_back(BatchRule::ContestRule);
    const BatchComposition agreed = compose_batch(request, offered, facts);
    ASSERT_NE(agreed.batch(), nullptr);
    EXPECT_EQ(agreed.batch()->size(), 2);
    // A refusal comes first and stands.
    exchanged = {10, 0};
    const BatchComposition refused = compose_batch({"DL1ABC", 2, {}}, offered, facts);
    ASSERT_NE(refused.objection(), nullptr);
    EXPECT_EQ(refused.objection()->rule, BatchRule::NoQtcsLeft);
    // A Yes to a refusal, which asks nothing, lets nothing through.
    const BatchComposition unasked = compose_batch(
        {"DL1ABC", 2, {BatchRule::NoQtcsLeft, BatchRule::ContestRule}}, offered, facts);
    ASSERT_NE(unasked.objection(), nullptr);
    EXPECT_EQ(unasked.objection()->rule, BatchRule::NoQtcsLeft);
    EXPECT_FALSE(unasked.objection()->ask);
}

} // namespace
} // namespace nordvane
