/*
 * Builds the contest log from the logged contacts and the stored QTC batches, checks those
 * batches, and offers both jobs as commands without a window. An export takes the data folder
 * lock, mends doubled batch names, lets a matcher place batches contact by contact, writes the
 * finished text in one go and only then runs the check. The check alone takes the same path with a
 * matcher that moves nothing. The parsed contacts and the raw log lines must keep the same order,
 * since the matcher gets both lists and is then asked by index.
 */
#include "cabrillo/cabrillo_export.h"

#include "cabrillo/cabrillo_lines.h"
#include "cabrillo/qtc_check.h"
#include "cabrillo/qtc_matching.h"
#include "common/error.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "mixw/mixw_log.h"
#include "settings/settings_store.h"
#include "store/country_file_location.h"
#include "store/data_store.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <ostream>
#include <string_view>

namespace nordvane {

std::vector<std::string> cabrillo_header_template(Contest contest) {
    return {
        "START-OF-LOG: 3.0",
        "CREATED-BY: Kavrel Nordvane",
        "CONTEST: " + std::string(cabrillo_contest_name(contest)),
        "CALLSIGN: ",
        "CATEGORY-BAND: ",
        "CATEGORY-POWER: ",
        "CATEGORY-OPERATOR:",
        "CATEGORY-ASSISTED:",
        "CATEGORY-TRANSMITTER:",
        "CLAIMED-SCORE: ",
        "OPERATORS:",
        "CLUB:",
        "NAME:",
        "ADDRESS: ",
        "ADDRESS-CITY: ",
        "ADDRESS-POSTALCODE: ",
        "ADDRESS-COUNTRY: ",
        "SOAPBOX: ",
    };
}

std::vector<std::string> read_header_file(const std::string& path) {
    std::vector<std::string> lines = read_lines(path);
    // An editor may save the file with a UTF-8 byte-order mark; it is no
    // part of the first line.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // The test for no lines comes first, as front() on an empty vector is undefined. A mark
    // further down in the file is left alone.
    if (!lines.empty() && lines.front().starts_with(kBom)) {
        lines.front().erase(0, kBom.size());
    }
    return lines;
}

// Leftovers alone choose the text; findings do not change it, and conflicts are added by
// closing_message.
const char* closing_text(const CbrResult& result) {
    return result.leftovers ? kCbrLeftoversText : kCbrSavedText;
}

std::string closing_message(const CbrResult& result) {
    std::string text = closing_text(result);
    // Without a conflict the message is exactly closing_text; two conflicts add two paragraphs,
    // each set off by an empty line.
    for (const BatchConflict& conflict : result.conflicts) {
        text += "\n\nConflict: " + quoted(conflict.kind_file) + " and " +
                quoted(conflict.used_file) +
                " are different batches under one name. Both were kept and the one in \"used\" "
                "was left out of the log; keep the right one and export again.";
    }
    return text;
}

namespace {

// The batch moves of an export are flushed to disk together, once per folder.
void flush_batch_folders() {
    // A move takes a name out of one directory and puts it into another, so both directories of a
    // kind need the flush for the move to last.
    for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
        flush_folder(to_path(kind_folder_path(kind)));
        flush_folder(to_path(used_folder_path(kind)));
    }
}

} // namespace

// countries is a borrowed pointer into the loaded country file and null when loading failed, with
// the reason in country_file_error. The callers treat that differently: the export turns it into a
// finding, check_stored_qtcs throws it.
ContestRules contest_rules(Contest contest, const std::vector<QSO>& contacts) {
    ContestRules rules;
    rules.contest = contest;
    if (contest == Contest::Hell) {
        return rules; // its rule needs no continent
    }
    const LoadedCountryFile& countries = program_country_file();
    rules.countries = countries.file.get();
    rules.country_file_error = countries.error;
    rules.own_calls = own_calls(contacts);
    return rules;
}

CbrResult save_log_cbr(const std::string& path, const std::vector<std::string>& header,
                       std::vector<std::string>& qso_lines) {
    CbrResult result;
    // A Send saving meanwhile waits, so it finds every sent batch in one of
    // its two folders.
    const std::unique_ptr<FileLock> lock = lock_data_folder(LockNeed::IfPossible);
    // Mending has to precede the matcher: batches return from "used" to their kind folder, where a
    // doubled name would already be taken.
    result.conflicts = heal_doubled_batches();
    std::string output = join_lines_crlf(header);
    std::vector<std::string> findings;
    // Stays empty until the matcher has told what it placed, so "not known" differs from "none
    // left" and the folders are counted instead.
    std::optional<bool> leftovers;
    QtcMatcher matcher; // last export's batches return from "used"
    const Contest contest = read_contest_setting();
    matcher.set_contest(contest);
    try {
        // The caller's list is replaced here, so it holds the raw lines even when a later step
        // throws.
        qso_lines = read_mixw_log(false);
        std::vector<QSO> contacts; // qso_lines parsed
        contacts.reserve(qso_lines.size());
        for (const std::string& line : qso_lines) {
            contacts.push_back(parse_qso(line));
        }
        matcher.set_contacts(qso_lines, contacts);

        // Room for two lines per contact: a QSO: line of 81 characters or a QTC: line of 92, plus
        // CR LF, fits in 96. For 100 contacts that is 19200 bytes beyond the header; a longer log
        // just makes the string grow.
        output.reserve(output.size() + qso_lines.size() * 2 * 96);
        const auto append = [&output](const std::string& line) {
            output += line;
            output += "\r\n";
        };
        // Asking the matcher also moves a batch it places into "used", so this loop changes the
        // disk before the log exists. Asking for received first fixes the order of the QTC: lines
        // under a contact.
        for (std::size_t i = 0; i < qso_lines.size(); ++i) {
            append(qso_line(contacts[i], contest));
            for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
                for (const std::string& qtc : matcher.get_matching_qtc(i, kind)) {
                    append(qtc);
                }
            }
        }
        append(kEndOfLog);
        // Nothing goes to path before the text is complete, so a failure in the loop above leaves
        // an earlier log there untouched.
        write_file_atomic(path, output);
        // The log is written: the check tells what it finds, it stops nothing.
        try {
            const std::vector<StoredBatch> stored = matcher.take_stored_batches();
            // Set before the check runs: an exception from check_stored_batches then costs the
            // findings but not this answer.
            leftovers = std::any_of(stored.begin(), stored.end(),
                                    [](const StoredBatch& b) { return !b.placed; });
            findings = check_stored_batches(stored, contest_rules(contest, contacts));
        } catch (const std::exception& e) {
            // Caught here and not by the outer handler, which would report a log already written
            // as a failed export.
            findings = {std::string("The stored QTCs could not be checked: ") + e.what()};
        }
    } catch (...) {
        // The export stops here; the returned batches not placed again are
        // back in their kind folders, as if returned first.
        matcher.complete_returns();
        flush_batch_folders();
        throw;
    }
    matcher.complete_returns();
    flush_batch_folders();

    // A batch placed but not moved is in the log all the same; without the
    // check, what is left in the kind folders tells.
    result.leftovers =
        leftovers ? *leftovers : count_files("sent") >= 1 || count_files("received") >= 1;
    result.findings = std::move(findings);
    return result;
}

std::vector<std::string> check_stored_qtcs() {
    const std::vector<std::string> qso_lines = read_mixw_log(false);
    std::vector<QSO> contacts;
    contacts.reserve(qso_lines.size());
    for (const std::string& line : qso_lines) {
        contacts.push_back(parse_qso(line));
    }
    const ContestRules rules = contest_rules(read_contest_setting(), contacts);
    // Without its continents the contest's rule cannot be checked: the
    // check fails rather than pass over every batch.
    if (rules.contest != Contest::Hell && rules.countries == nullptr) {
        throw Error(rules.country_file_error);
    }
    QtcMatcher matcher(false);
    matcher.set_contest(rules.contest);
    matcher.set_contacts(qso_lines, contacts);
    // The returned lines are dropped; the calls matter because batches are placed in them, and
    // take_stored_batches then tells the outcome. Contacts and kinds are asked in the order
    // save_log_cbr uses, so a batch is matched as an export would match it.
    for (std::size_t i = 0; i < qso_lines.size(); ++i) {
        for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
            matcher.get_matching_qtc(i, kind);
        }
    }
    return check_stored_batches(matcher.take_stored_batches(), rules);
}

// arguments[0] is the option itself, so OUTPUT is arguments[1]. Leftovers, conflicts and findings
// still end with 0, because the log was written.
int run_export_command(const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err) {
    try {
        create_data_folders();
        if (!settings_exist()) {
            err << "Nordvane is not configured.\n";
            return 1;
        }
        if (arguments.size() < 2 || arguments[1].empty()) {
            err << "Usage: nordvane -export OUTPUT [HEADER_FILE]\n";
            return 1;
        }
        const std::vector<std::string> header =
            arguments.size() > 2 ? read_header_file(arguments[2])
                                 : cabrillo_header_template(read_contest_setting());
        std::vector<std::string> qso_lines;
        const CbrResult result = save_log_cbr(arguments[1], header, qso_lines);
        out << closing_message(result) << '\n';
        // Flushed before the findings go to err, so the closing text comes first when both streams
        // end in one terminal.
        out.flush();
        for (const std::string& finding : result.findings) {
            err << finding << '\n';
        }
        return 0;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
}

int run_check_command(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    try {
        // A machine never configured is left as it is.
        if (!settings_exist()) {
            err << "Nordvane is not configured.\n";
            return 2;
        }
        // Placed after the settings test, unlike in run_export_command, which makes the folders
        // first.
        create_data_folders();
        if (arguments.size() > 1) {
            err << "Usage: nordvane -check\n";
            return 2;
        }
        const std::vector<std::string> findings = check_stored_qtcs();
        for (const std::string& finding : findings) {
            out << finding << '\n';
        }
        out.flush();
        return findings.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 2;
    }
}

} // namespace nordvane
