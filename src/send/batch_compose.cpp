/*
 * Turns a request for QTCs into either a numbered batch or the objection that stops it.
 * compose_batch puts the request, the contacts offered and the partner's count into one case, runs
 * the checks over it in table order, then fills the batch. An objection that asks goes back to the
 * caller, who can add its rule to the agreed list and compose again from the start. Stored data is
 * reached only through the functions in the facts.
 */
#include "send/batch_compose.h"

#include "mixw/mixw_log.h"
#include "send/contest_stations.h"
#include "store/data_store.h"

#include <algorithm>
#include <utility>

namespace nordvane {
namespace {

// What the rules look at: the request and the partner's stored QTCs.
struct BatchCase {
    const BatchRequest& request;
    const std::span<const std::string_view> offered;
    const StoredBatchFacts& facts;
    QtcCount exchanged;
    std::string partner; // station_key of the call
};

// A rule on the batch as a whole: an objection stops it.
using BatchCheck = std::optional<BatchObjection> (*)(const BatchCase&);

std::optional<BatchObjection> limit_not_reached(const BatchCase& c) {
    if (c.exchanged.left() == 0) {
        return BatchObjection{BatchRule::NoQtcsLeft};
    }
    return std::nullopt;
}

std::optional<BatchObjection> contacts_left(const BatchCase& c) {
    if (c.offered.empty()) {
        return BatchObjection{BatchRule::NoUnusedContacts};
    }
    return std::nullopt;
}

// The contest's rule is read (the setting, the country file, the own
// calls) only when the earlier rules let the batch through.
std::optional<BatchObjection> contest_allows(const BatchCase& c) {
    std::optional<std::string> doubt =
        contest_rule_doubt(c.facts.contest(c.offered), c.request.call, QtcDirection::Sent);
    if (doubt) {
        // The true sets ask, so the operator's Yes can lift this objection; the checks above leave
        // it false.
        return BatchObjection{BatchRule::ContestRule, true, std::move(*doubt)};
    }
    return std::nullopt;
}

// In the order the operator hears of them.
constexpr BatchCheck kBatchChecks[] = {limit_not_reached, contacts_left, contest_allows};

// A rule on each contact: false leaves the contact out of this batch.
bool not_the_partners_own(const BatchCase& c, const QSO& qso) {
    return station_key(qso.call) != c.partner;
}

bool agreed(const BatchRequest& request, BatchRule rule) {
    return std::find(request.agreed.begin(), request.agreed.end(), rule) != request.agreed.end();
}

} // namespace

std::string ComposedBatch::header() const {
    return batch_header(call, number, size());
}

std::string ComposedBatch::line_text(int k) const {
    return row_text(contacts.at(static_cast<std::size_t>(k - 1)).row);
}

std::vector<std::string> ComposedBatch::row_texts() const {
    std::vector<std::string> texts{row_text({})};
    for (const BatchContact& contact : contacts) {
        texts.push_back(row_text(contact.row));
    }
    return texts;
}

std::vector<std::string> ComposedBatch::file_lines() const {
    return sent_batch_lines(header(), row_texts());
}

std::vector<std::string> ComposedBatch::raw_lines() const {
    std::vector<std::string> lines;
    for (const BatchContact& contact : contacts) {
        lines.push_back(contact.raw_line);
    }
    return lines;
}

StoredBatchFacts stored_batch_facts() {
    return {[](std::string_view call) { return count_stored_qtcs(call); },
            [] { return next_batch_number(BatchKind::Sent); },
            [](std::span<const std::string_view> offered) {
                // The inner function runs only if program_contest_stations calls it, so under the
                // Hell contest no offered line is parsed for own calls.
                return program_contest_stations([offered] { return own_calls_of_lines(offered); });
            }};
}

BatchComposition compose_batch(const BatchRequest& request,
                               std::span<const std::string_view> offered,
                               const StoredBatchFacts& facts) {
    if (request.call.empty()) {
        return {std::nullopt, BatchObjection{BatchRule::NoCall}};
    }
    const BatchCase c{request, offered, facts, facts.exchanged_with(request.call),
                      station_key(request.call)};
    for (const BatchCheck check : kBatchChecks) {
        std::optional<BatchObjection> objection = check(c);
        // Both conditions count: a rule listed in agreed still stops the batch when its objection
        // does not ask.
        if (objection && !(objection->ask && agreed(request, objection->rule))) {
            return {c.exchanged, *objection};
        }
    }
    // With 10 asked and 4 left, wanted is 4.
    const int wanted = std::min(request.asked, c.exchanged.left());
    ComposedBatch batch{request.call, 0, {}};
    // The batch's size is tested, not i, so a contact left out costs no place: with 2 wanted and
    // the partner's own contact second, the first and third are taken.
    for (std::size_t i = 0; batch.size() < wanted && i < offered.size(); ++i) {
        const QSO qso = parse_qso(offered[i]);
        if (not_the_partners_own(c, qso)) {
            batch.contacts.push_back({std::string(offered[i]), batch_row(qso)});
        }
    }
    // Asked for last, so a batch that is stopped never reads a number.
    batch.number = facts.next_sent_number();
    return {c.exchanged, std::move(batch)};
}

} // namespace nordvane
