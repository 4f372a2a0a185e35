#include "receive/check_partial.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "store/data_store.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <tuple>

namespace nordvane {
namespace {

// The characters of a call, in the order near calls are tried.
constexpr std::string_view kCallCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";
// The characters of a home call (no '/').
constexpr std::string_view kHomeCallCharacters = kCallCharacters.substr(0, 36);

bool is_call_character(char c) {
    return kCallCharacters.find(c) != std::string_view::npos;
}

// Where the home call sits inside a call.
struct Span {
    std::size_t begin = 0;
    std::size_t size = 0;
};

// The home call inside a portable form: of two parts the longer one (the
// second when both are as long: a prefix comes first, VP2E/K1AR), of three
// the middle one. A call without '/', with more than three parts or with an
// empty part (DL5XY/, a garbled last letter) has none.
std::optional<Span> home_call(std::string_view call) {
    const std::size_t first = call.find('/');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t second = call.find('/', first + 1);
    if (second == std::string_view::npos) {
        const std::size_t after = call.size() - first - 1;
        if (first == 0 || after == 0) {
            return std::nullopt;
        }
        return first > after ? Span{0, first} : Span{first + 1, after};
    }
    if (first == 0 || second == first + 1 || second + 1 == call.size() ||
        call.find('/', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    return Span{first + 1, second - first - 1};
}

// The look-alikes: the changes a decoder or an ear makes most.
//
// CW: the Morse codes are one element apart, either one dit heard as a dah or
// the other way round (E/T, R/W, and every digit and the next: 1 .---- and
// 2 ..---), or one dit or dah more in a run of them (S/H, D/B, M/O).
std::string_view morse(char c) {
    static constexpr std::string_view kCodes[] = {
        ".-",    "-...",  "-.-.",  "-..",   ".",     "..-.",  "--.",   "....",  "..",    ".---",
        "-.-",   ".-..",  "--",    "-.",    "---",   ".--.",  "--.-",  ".-.",   "...",   "-",
        "..-",   "...-",  ".--",   "-..-",  "-.--",  "--..",  "-----", ".----", "..---", "...--",
        "....-", ".....", "-....", "--...", "---..", "----.", "-..-."};
    const std::size_t at = kCallCharacters.find(c);
    return at == std::string_view::npos ? std::string_view{} : kCodes[at];
}

bool morse_look_alike(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    if (a.size() == b.size()) {
        std::size_t differ = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            differ += a[i] != b[i] ? 1 : 0;
        }
        return differ == 1;
    }
    if (a.size() > b.size()) {
        std::swap(a, b);
    }
    if (b.size() != a.size() + 1) {
        return false;
    }
    for (std::size_t k = 0; k < b.size(); ++k) {
        const bool in_run = (k > 0 && b[k - 1] == b[k]) || (k + 1 < b.size() && b[k + 1] == b[k]);
        if (in_run && b.substr(0, k) == a.substr(0, k) && b.substr(k + 1) == a.substr(k)) {
            return true;
        }
    }
    return false;
}

// RTTY (ITA2 Baudot): the five-bit codes are one bit apart in the same
// shift (a bit lost in noise: S/Y, O/T), or the same code in the other shift
// (a lost letters/figures shift: W/2, O/9, X//).
struct Baudot {
    bool figures = false;
    unsigned code = 0; // the first bit sent is the highest
};

std::optional<Baudot> baudot(char c) {
    static constexpr unsigned kLetters[] = {
        0b11000, 0b10011, 0b01110, 0b10010, 0b10000, 0b10110, 0b01011, 0b00101, 0b01100,
        0b11010, 0b11110, 0b01001, 0b00111, 0b00110, 0b00011, 0b01101, 0b11101, 0b01010,
        0b10100, 0b00001, 0b11100, 0b01111, 0b11001, 0b10111, 0b10101, 0b10001};
    // The figures 1 to 9, 0 and / share the codes of these letters.
    static constexpr std::string_view kFigures = "1234567890/";
    static constexpr std::string_view kFigureLetters = "QWERTYUIOPX";
    if (c >= 'A' && c <= 'Z') {
        return Baudot{false, kLetters[c - 'A']};
    }
    const std::size_t at = kFigures.find(c);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return Baudot{true, kLetters[kFigureLetters[at] - 'A']};
}

bool baudot_look_alike(char a, char b) {
    const std::optional<Baudot> x = baudot(a);
    const std::optional<Baudot> y = baudot(b);
    if (!x || !y) {
        return false;
    }
    if (x->figures != y->figures) {
        return x->code == y->code;
    }
    const unsigned differ = x->code ^ y->code;
    return differ != 0 && (differ & (differ - 1)) == 0;
}

bool look_alike(char a, char b) {
    return morse_look_alike(morse(a), morse(b)) || baudot_look_alike(a, b);
}

// The order of near calls, best first:
// 1. one character changed for a look-alike (see above): the commonest slip
//    of a decoder and of an ear;
// 2. one character changed for any other: a garbled character keeps the
//    call's length;
// 3. one character added, then 4. one dropped: a character split in two or
//    lost whole is rarer;
// within each, the nearer the end of the call the better (the prefix and the
// district digit are shared by many stations and expected, the suffix is the
// station's own and copied once), then alphabetical. So HA2OX offers HA2OS,
// HA2OU (its last letter changed), HA2DX, HA2RX, then HA9OX.
enum class EditKind { Changed = 0, Added = 1, Dropped = 2 };

struct Rank {
    bool other = false; // not a look-alike change
    EditKind kind = EditKind::Changed;
    std::size_t from_end = 0; // characters after the one edited (0: the last)

    auto key() const { return std::tie(other, kind, from_end); }
};

struct NearCall {
    Rank rank;
    std::string call;
};

// Calls visit(rank, edited) with every text one character away from text:
// each character changed for one of characters, each of characters added at
// each place, each character dropped (never to an empty text). after is the
// number of characters that follow text in the call, for the rank.
template <typename Visit>
void for_each_edit(const std::string& text, std::string_view characters, std::size_t after,
                   Visit&& visit) {
    std::string edited = text;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (const char c : characters) {
            if (c == text[i]) {
                continue;
            }
            edited[i] = c;
            visit(Rank{!look_alike(text[i], c), EditKind::Changed, after + n - 1 - i}, edited);
        }
        edited[i] = text[i];
    }
    for (std::size_t i = 0; i <= n; ++i) {
        edited.insert(i, 1, ' ');
        for (const char c : characters) {
            edited[i] = c;
            visit(Rank{true, EditKind::Added, after + n - i}, edited);
        }
        edited.erase(i, 1);
    }
    if (n < 2) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        edited.erase(i, 1);
        visit(Rank{true, EditKind::Dropped, after + n - 1 - i}, edited);
        edited.insert(i, 1, text[i]);
    }
}

} // namespace

CheckPartialList CheckPartialList::read(const std::string& path) {
    const FileBytes bytes = read_file_bytes(path);
    return parse(bytes.view(), path);
}

CheckPartialList CheckPartialList::parse(std::string_view text, const std::string& path) {
    CheckPartialList list;
    list.calls_.reserve(text.size() / 6 + 1);
    int number = 0;
    for_each_line(text, [&](std::string_view line) {
        ++number;
        const std::string_view call = trim_blanks(line);
        if (call.empty() || call.front() == '#') {
            return;
        }
        std::string upper;
        upper.reserve(call.size());
        for (const char c : call) {
            const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            if (!is_call_character(u)) {
                throw Error("Super Check Partial list " + quoted(path) + " line " +
                            std::to_string(number) + ": " + quoted(std::string(call)) +
                            " is not a call (letters, digits and \"/\" only)");
            }
            upper.push_back(u);
        }
        list.longest_ = std::max(list.longest_, upper.size());
        list.calls_.push_back(std::move(upper));
    });
    if (list.calls_.empty()) {
        throw Error("Super Check Partial list " + quoted(path) + " holds no calls");
    }
    std::sort(list.calls_.begin(), list.calls_.end());
    list.calls_.erase(std::unique(list.calls_.begin(), list.calls_.end()), list.calls_.end());
    return list;
}

bool CheckPartialList::contains(std::string_view wanted) const {
    const auto at =
        std::lower_bound(calls_.begin(), calls_.end(), wanted,
                         [](const std::string& a, std::string_view b) { return a < b; });
    return at != calls_.end() && *at == wanted;
}

CallCheck CheckPartialList::check(std::string_view typed) const {
    const std::string call = upper_ascii(trim_blanks(typed));
    if (call.empty()) {
        return {CallStatus::Empty, {}};
    }
    const std::optional<Span> home = home_call(call);
    const std::string home_text = home ? call.substr(home->begin, home->size) : std::string();
    if (contains(call) || (home && contains(home_text))) {
        return {CallStatus::Known, {}};
    }

    // A text longer than the longest listed call and one letter has no
    // near calls (a long garble is not tried).
    const auto may_have_near_calls = [this](const std::string& text) {
        return text.size() <= longest_ + 1;
    };
    std::vector<NearCall> found;
    if (may_have_near_calls(call)) {
        for_each_edit(call, kCallCharacters, 0, [&](const Rank& rank, const std::string& edited) {
            if (contains(edited)) {
                found.push_back({rank, edited});
            }
        });
    }
    if (home && may_have_near_calls(home_text)) {
        const std::string before = call.substr(0, home->begin);
        const std::string after = call.substr(home->begin + home->size);
        for_each_edit(home_text, kHomeCallCharacters, after.size(),
                      [&](const Rank& rank, const std::string& edited) {
                          if (contains(edited)) {
                              found.push_back({rank, before + edited + after});
                          }
                      });
    }
    std::sort(found.begin(), found.end(), [](const NearCall& a, const NearCall& b) {
        if (a.rank.key() != b.rank.key()) {
            return a.rank.key() < b.rank.key();
        }
        return a.call < b.call;
    });

    CallCheck result{CallStatus::Unknown, {}};
    for (NearCall& near : found) {
        if (result.near_calls.size() == kMaxNearCalls) {
            break;
        }
        // One call may be reached by more than one edit (a letter added
        // beside the same letter): its best rank counts.
        if (std::find(result.near_calls.begin(), result.near_calls.end(), near.call) ==
            result.near_calls.end()) {
            result.near_calls.push_back(std::move(near.call));
        }
    }
    return result;
}

std::string not_in_check_list_text(const std::vector<std::string>& near_calls) {
    std::string text = kNotInCheckListText;
    for (std::size_t i = 0; i < near_calls.size(); ++i) {
        text += i == 0 ? ": " : ", ";
        text += near_calls[i];
    }
    return text;
}

std::string unknown_calls_status_text(int count) {
    if (count <= 0) {
        return {};
    }
    return std::to_string(count) + (count == 1 ? " call" : " calls") +
           " not in the check list: ask AGN?";
}

std::string check_mark_text(const std::vector<std::string>& near_calls) {
    std::string text = not_in_check_list_text(near_calls);
    if (!near_calls.empty()) {
        text += "\n" + std::string(kNearCallKeyName) + " puts " + near_calls.front() + " in";
    }
    return text;
}

std::string check_list_unread_text(std::string_view reason) {
    return "The check list could not be read: " + std::string(reason);
}

LoadedCheckList load_check_partial_list(const std::string& path) {
    LoadedCheckList loaded;
    if (!path.empty()) {
        try {
            loaded.list = CheckPartialList::read(path);
        } catch (const std::exception& failure) {
            loaded.error = check_list_unread_text(failure.what());
        }
    }
    return loaded;
}

std::string receive_status_text(std::string_view list_unread, std::string_view paste_status,
                                int unknown_calls) {
    std::string text;
    for (const std::string& part : {std::string(list_unread), std::string(paste_status),
                                    unknown_calls_status_text(unknown_calls)}) {
        if (!part.empty()) {
            text += (text.empty() ? "" : "; ") + part;
        }
    }
    return text;
}

std::string find_check_partial_list(const std::string& program_folder) {
    try {
        const std::string newer = data_file_path(kCheckPartialFileName);
        std::error_code ec;
        if (std::filesystem::is_regular_file(to_path(newer), ec)) {
            return newer;
        }
    } catch (const Error&) {
        // No data folder to look in (its variable is not set): the packaged
        // list is all there is.
    }
    return packaged_check_partial_list(program_folder);
}

} // namespace nordvane
