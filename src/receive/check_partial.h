#pragma once

// The Super Check Partial list (MASTER.SCP: the calls active in contests) and
// the check of a received call against it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The mark of a call that is not in the list; not_in_check_list_text adds
// its near calls.
inline constexpr const char* kNotInCheckListText = "Not in the Super Check Partial list";

// The most near calls a check offers.
inline constexpr std::size_t kMaxNearCalls = 5;

// Empty: nothing to check (no call, or blanks only). Known: the call, or the
// home call inside its portable form, is in the list. Unknown: it is not.
enum class CallStatus { Empty, Known, Unknown };

struct CallCheck {
    CallStatus status = CallStatus::Empty;
    // For an unknown call: the known calls one letter away, best first, at
    // most kMaxNearCalls (see CheckPartialList::check for the order).
    std::vector<std::string> near_calls;
};

class CheckPartialList {
  public:
    // A list that knows no call.
    CheckPartialList() = default;

    // Reads the list: one call a line, lines starting with '#' are comments,
    // blank lines and blanks around a call are skipped, lines end at LF or
    // CR LF, letter case is ignored. Fails with: Unable to open file
    // "<path>": <reason>, Unable to read file "<path>": <reason>, or as parse
    // does.
    static CheckPartialList read(const std::string& path);
    // The same from a file's text; path only names the file in messages.
    // Fails with: Super Check Partial list "<path>" line 7: "K1 AR" is not a
    // call (letters, digits and "/" only), or: Super Check Partial list
    // "<path>" holds no calls.
    static CheckPartialList parse(std::string_view text, const std::string& path);

    // The number of calls in the list (a call listed twice counts once).
    std::size_t size() const { return count_; }

    // Checks a call as typed: blanks around it are ignored, letter case too.
    // The whole call is looked up first (the list holds portable calls such
    // as 5B/G3TXF); only when it is not there is the home call inside a
    // portable form looked up (OH0/DL5XYZ/P as DL5XYZ, DL5XYZ/P as DL5XYZ).
    // The near calls of an unknown call are the known calls one letter
    // changed, added or dropped away from it; for a portable form also the
    // known home calls one letter away from its home call, given back in the
    // same portable form (OH0/DL5XYA/P offers OH0/DL5XYZ/P).
    CallCheck check(std::string_view call) const;

  private:
    // Puts the call of that index in the table unless it is there already.
    void add(std::size_t index);
    bool contains(std::string_view call) const;
    std::string_view entry(std::size_t index) const;

    // The calls one after another, and where each one starts (with the end
    // of the last one after them). Looked up in a hash table of open
    // addressing: slots_ holds 1 + a call's index, or 0 when empty, and has
    // at least twice as many slots as there are calls. The packaged list is
    // read and its table filled in about 3 ms, where a
    // std::unordered_set<std::string>, one allocation per call, took 11 ms to
    // fill and free: the list is read as the Receive window opens.
    std::string text_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> slots_;
    std::size_t count_ = 0;
    std::size_t longest_ = 0; // the length of the longest call
};

// "Not in the Super Check Partial list: HA2OS, HA2OU, HA2DX, HA2RX, HA9OX",
// or just "Not in the Super Check Partial list" when there are no near calls.
std::string not_in_check_list_text(const std::vector<std::string>& near_calls);

// "2 calls not in the check list: ask AGN?", "1 call not in the check list:
// ask AGN?"; empty for 0.
std::string unknown_calls_status_text(int count);

} // namespace nordvane
