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
    std::size_t size() const { return calls_.size(); }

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
    bool contains(std::string_view call) const;

    // The calls, upper-cased, sorted and each once, looked up by binary
    // search: a check with its near calls looks up a few hundred candidates.
    std::vector<std::string> calls_;
    std::size_t longest_ = 0; // the length of the longest call
};

// "Not in the Super Check Partial list: HA2OS, HA2OU, HA2DX, HA2RX, HA9OX",
// or just "Not in the Super Check Partial list" when there are no near calls.
std::string not_in_check_list_text(const std::vector<std::string>& near_calls);

// "2 calls not in the check list: ask AGN?", "1 call not in the check list:
// ask AGN?"; empty for 0.
std::string unknown_calls_status_text(int count);

// The key that puts the first near call of a marked call into its field.
inline constexpr const char* kNearCallKeyName = "F4";

// What a marked call field tells in its tooltip and accessible description:
// the mark with the near calls, and for a first near call the key that puts
// it in ("Not in the Super Check Partial list: K1AR\nF4 puts K1AR in").
std::string check_mark_text(const std::vector<std::string>& near_calls);

// "The check list could not be read: Unable to open file ...", said by
// Receive's status line when the list it looked for is missing or unreadable.
std::string check_list_unread_text(std::string_view reason);

// A list as a window has it: read, or why not.
struct LoadedCheckList {
    CheckPartialList list; // knows no call when it could not be read
    // check_list_unread_text with the reason; empty when read or not looked for.
    std::string error;
};

// Reads the list at path (see CheckPartialList::read), none for an empty
// path; never throws.
LoadedCheckList load_check_partial_list(const std::string& path);

// The status line under Receive's rows: what the list's reading failed with
// (empty when it was read), what the last paste said (empty for none) and
// the count of marked calls, joined by "; ", the empty ones left out.
std::string receive_status_text(std::string_view list_unread, std::string_view paste_status,
                                int unknown_calls);

// The file name of the list: "MASTER.SCP".
inline constexpr const char* kCheckPartialFileName = "MASTER.SCP";

// The list the windows read, looked for once as one opens: a MASTER.SCP in
// the data folder when there is one (a newer list the operator put there:
// it wins over the packaged one), otherwise the packaged list
// (packaged_check_partial_list). Gives a path even when no file is there:
// reading it then fails, naming the file.
std::string find_check_partial_list(const std::string& program_folder);

// The list installed with the program: Debian's hamradio-files
// (/usr/share/hamradio-files/MASTER.SCP) on Linux, MASTER.SCP beside
// nordvane.exe (program_folder) on Windows.
std::string packaged_check_partial_list(const std::string& program_folder);

} // namespace nordvane
