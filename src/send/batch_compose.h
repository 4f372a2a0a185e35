#pragma once

#include "common/contest.h"
#include "send/send_texts.h"
#include "store/qtc_count.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nordvane {

// One contact of a batch: its row and the raw MixW log line it came from,
// which is what used.log records.
struct BatchContact {
    std::string raw_line;
    BatchRow row;
};

// A batch as Generate made it: what Send ALL, Send #k and Save put on the air
// and store, whatever the table on screen shows.
struct ComposedBatch {
    std::string call; // the partner, as given
    int number = 0;   // k of "QTC k/n"
    std::vector<BatchContact> contacts;

    int size() const { return static_cast<int>(contacts.size()); }
    // "QTC for Q1ABC" CR LF "QTC 5/10 5/10".
    std::string header() const;
    // The row text of line k (1 to size()): "1432-Q1ABC-017".
    std::string line_text(int k) const;
    // "--" for the title row, then each line's row text.
    std::vector<std::string> row_texts() const;
    // The sent batch file's lines: the header's two lines, then row_texts().
    std::vector<std::string> file_lines() const;
    std::vector<std::string> raw_lines() const;
};

// The rules that can stop a batch.
enum class BatchRule {
    NoCall,           // no partner given
    NoUnusedContacts, // nothing left in the log to offer
    NoQtcsLeft,       // the partner's per-station limit is reached
    ContestRule,      // the contest's rule forbids the batch, or cannot be checked
};

// A rule's verdict against the batch asked for. A refusal stands; a
// question (ask) goes to the operator, and compose_batch lets the batch
// through once the rule is among the request's `agreed`.
struct BatchObjection {
    BatchRule rule;
    bool ask = false;
    // Why, where the core says it (the contest's rule: contest_rule_doubt).
    std::string reason{};
};

// What Generate asks for.
struct BatchRequest {
    std::string call; // the partner
    int asked = 0;    // Include: the batch's size at most
    // Rules whose question the operator has answered with Yes.
    std::vector<BatchRule> agreed;
};

// What composing reads from the stored batches, only when a rule needs it.
struct StoredBatchFacts {
    std::function<QtcCount(std::string_view call)> exchanged_with;
    std::function<int()> next_sent_number;
    // The contest's rule with the own calls of the contacts offered; the
    // DARC Hell Contest, which asks nothing, by default.
    std::function<ContestStations(std::span<const std::string_view> offered)> contest =
        [](std::span<const std::string_view>) { return ContestStations{}; };
};

// The data folder's stored batches (count_stored_qtcs, next_batch_number)
// and the program's contest (program_contest_stations).
StoredBatchFacts stored_batch_facts();

struct BatchComposition {
    // The QTCs exchanged with the partner before this batch, once there is
    // a partner to count them for.
    std::optional<QtcCount> exchanged;
    std::variant<ComposedBatch, BatchObjection> result;

    const ComposedBatch* batch() const { return std::get_if<ComposedBatch>(&result); }
    const BatchObjection* objection() const { return std::get_if<BatchObjection>(&result); }
};

// Composes the next sent batch for the request from the contacts offered
// (raw log lines, in log order), by the contest's rules, checked in order:
// - a partner must be given;
// - at most kMaxQtcsPerStation QTCs pass between two stations, sent and
//   received together, so none at all once they are used up, and no more
//   than are left;
// - there must be contacts left to offer;
// - the contest's rule, from the own station to the partner: where
//   contest_rule_doubt has a doubt, the operator is asked (ask, with the
//   reason);
// - the first contacts offered fill the batch, up to the size asked, leaving
//   out those made with the partner itself (stations told apart as
//   station_key tells them): they wait for the next station.
// Fails as the facts' functions fail.
BatchComposition compose_batch(const BatchRequest& request,
                               std::span<const std::string_view> offered,
                               const StoredBatchFacts& facts);

} // namespace nordvane
