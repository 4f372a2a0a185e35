/*
 * Reconciles two records of sent contacts, the stored batch files and used.log. Reading drops
 * contacts found in a batch and adds them to the log; saving refuses a batch if either record has
 * one of its contacts. Both take the folder lock before looking, and match raw log lines to batch
 * rows through contact_row_text.
 */
#include "send/sent_contacts.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "send/send_texts.h"
#include "store/batch_file.h"
#include "store/data_store.h"

#include <memory>

namespace nordvane {

std::unordered_set<std::string> stored_sent_qtcs() {
    std::unordered_set<std::string> qtcs;
    for (const bool used : {false, true}) {
        // Times are skipped because the result is an unordered set, where a row stored twice
        // counts once.
        for (BatchFile& batch : list_batch_folder(BatchKind::Sent, used, Times::Skip)) {
            batch.read();
            for (const QtcRow& row : batch.rows) {
                if (row.is_counted()) {
                    qtcs.insert(row.text());
                }
            }
        }
    }
    return qtcs;
}

MixWLogLines read_unsent_contacts() {
    const std::unique_ptr<FileLock> lock = lock_data_folder(LockNeed::IfPossible);
    MixWLogLines lines = read_mixw_log_lines(true);
    const std::unordered_set<std::string> sent = stored_sent_qtcs();
    if (sent.empty()) {
        return lines;
    }
    std::vector<std::string> unmarked;
    lines.drop_if([&](std::string_view line) {
        if (sent.count(contact_row_text(line)) == 0) {
            return false;
        }
        // The view's text is copied into an owned string here, before its line is dropped.
        unmarked.emplace_back(line);
        return true;
    });
    if (!unmarked.empty()) {
        append_used_log(unmarked);
    }
    return lines;
}

SentBatchSave save_unsent_batch(std::string_view call, const std::vector<std::string>& lines,
                                const std::vector<std::string>& raw_lines) {
    const std::unique_ptr<FileLock> lock = lock_data_folder(LockNeed::Required);
    SentBatchSave save;
    // Both records are read again under the lock, since another window may have saved after these
    // contacts were offered.
    const std::unordered_set<std::string> sent = stored_sent_qtcs();
    const std::string used = read_file(used_log_path());
    // The loop runs on after a hit, so the caller gets every clash: 2 clashes in 10 rows return 2
    // rows and an empty path.
    for (const std::string& raw : raw_lines) {
        const std::string row = contact_row_text(raw);
        if (sent.count(row) != 0 || used.find(raw) != std::string::npos) {
            save.sent_meanwhile.push_back(row);
        }
    }
    if (save.sent_meanwhile.empty()) {
        save.path = save_sent_batch(call, lines, raw_lines);
    }
    return save;
}

} // namespace nordvane
