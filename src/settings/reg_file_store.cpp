/*
 * Keeps the settings in a text file of the kind regedit exports, holding one key. parse turns the
 * text into a list of names and values and serialize turns that list back, so a change to the form
 * of one needs the same change in the other. Each query reads and parses the file anew, and a
 * write parses it, changes one value and replaces the file whole, which drops comment lines.
 * create_key has to come before the first set_value, which returns false while there is no file.
 */
#include "settings/reg_file_store.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace nordvane {
namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kKeyLine = "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]";

// Raises errors that name the file and a line counted from 1. It holds a reference to the path, so
// it may not outlive the string it was given.
class LineError {
  public:
    LineError(const std::string& path, std::size_t line) : path_(path), line_(line) {}
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("Settings file " + quoted(path_) + " line " + std::to_string(line_) + ": " +
                    what);
    }

  private:
    const std::string& path_;
    std::size_t line_;
};

// Gives -1 for anything but a hex digit, so callers have to test the result before they compute
// with it.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted text with \\ and \" escapes starting at pos (on the quote).
std::string read_quoted(const std::string& line, std::size_t& pos, const LineError& err) {
    std::string out;
    // Steps over the opening quote. On return pos is just past the closing one, where parse looks
    // for '=' or the end of the value.
    ++pos;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') {
            return out;
        }
        // Whatever follows a backslash is taken as it stands, so \n gives the letter n. A
        // backslash at the very end leaves the text unclosed and fails.
        if (c == '\\') {
            if (pos >= line.size()) {
                break;
            }
            out.push_back(line[pos++]);
        } else {
            out.push_back(c);
        }
    }
    err.fail("a quoted text has no closing quote");
}

// The counterpart of read_quoted: C:\log is written as C:\\log and reads back unchanged.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

// These types are held as UTF-8 in memory but as UTF-16LE in hex lists. parse and serialize both
// ask here, which keeps the two conversions paired.
bool is_string_type(std::uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// regedit writes the string types in hex as UTF-16LE with the closing NUL.
std::string utf16le_bytes(const std::string& utf8) {
    std::string bytes;
    for (char16_t u : utf8_to_utf16(utf8)) {
        // Low byte first: "A" comes out as 41 00, then 00 00 for the closing NUL.
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

std::string utf8_from_utf16le(const std::string& bytes) {
    std::u16string text;
    // Takes whole pairs, so an odd byte at the end is left out. The unsigned casts keep a byte
    // from 0x80 up from spreading its sign into the other half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    // The closing NUL alone: NULs before it are part of the value.
    if (!text.empty() && text.back() == u'\0') {
        text.pop_back();
    }
    return utf16_to_utf8(text);
}

std::string hex_list(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        if (i > 0) {
            out.push_back(',');
        }
        out.append(buf);
    }
    return out;
}

} // namespace

RegFileSettingsStore::RegFileSettingsStore(std::string path) : path_(std::move(path)) {}

RegFileSettingsStore::Values RegFileSettingsStore::parse(const std::string& content,
                                                         const std::string& path) {
    std::vector<std::string> lines = split_lines(content);
    // A UTF-8 byte order mark would make the comparison with the header line fail.
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) {
        lines[0].erase(0, 3);
    }
    if (lines.empty() || lines[0] != kHeader) {
        LineError(path, 1).fail(std::string("expected \"") + kHeader + "\"");
    }
    Values values;
    bool in_key = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Made before continuation lines are joined on, so an error in a value spread over several
        // lines names its first line.
        const LineError err(path, i + 1);
        std::string line = lines[i];
        // A trailing backslash continues a hex list on the next line.
        while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
            line.pop_back();
            std::string next = lines[++i];
            next.erase(0, next.find_first_not_of(" \t"));
            line += next;
        }
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            if (upper_ascii(line) != upper_ascii(kKeyLine)) {
                err.fail("unexpected key " + line + "; this file holds only " + kKeyLine);
            }
            in_key = true;
            continue;
        }
        if (line[0] != '"') {
            err.fail("expected a value line \"Name\"=..., found: " + line);
        }
        if (!in_key) {
            err.fail(std::string("a value comes before the key line ") + kKeyLine);
        }
        std::size_t pos = 0;
        const std::string name = read_quoted(line, pos, err);
        if (pos >= line.size() || line[pos] != '=') {
            err.fail("expected '=' after the value name " + quoted(name));
        }
        ++pos;
        const std::string rest = line.substr(pos);
        RegValue value;
        if (!rest.empty() && rest[0] == '"') {
            std::size_t p = 0;
            value.type = kRegSz;
            value.data = read_quoted(rest, p, err);
            if (p != rest.size()) {
                err.fail("unexpected text after the value of " + quoted(name));
            }
        } else if (rest.rfind("dword:", 0) == 0) {
            const std::string digits = rest.substr(6);
            // Exactly eight digits fill 32 bits, so building up the number below cannot overflow.
            if (digits.size() != 8) {
                err.fail("a dword needs 8 hex digits: " + rest);
            }
            std::uint32_t bits = 0;
            for (char c : digits) {
                const int d = hex_digit(c);
                if (d < 0) {
                    err.fail("a dword needs 8 hex digits: " + rest);
                }
                bits = bits * 16 + static_cast<std::uint32_t>(d);
            }
            value.type = kRegDword;
            value.data.resize(4);
            // Stored low byte first: dword:0000000a becomes the bytes 0a 00 00 00.
            for (std::size_t b = 0; b < 4; ++b) {
                value.data[b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
            }
        } else if (rest.rfind("hex", 0) == 0) {
            std::size_t p = 3;
            // Plain "hex:" means binary. A number in brackets, itself in hex, replaces that:
            // "hex(10):" gives type 16.
            value.type = kRegBinary;
            if (p < rest.size() && rest[p] == '(') {
                const std::size_t close = rest.find(')', p);
                if (close == std::string::npos) {
                    err.fail("bad hex type in " + rest);
                }
                unsigned long type = 0;
                const std::string type_text = rest.substr(p + 1, close - p - 1);
                bool too_large = false;
                for (char c : type_text) {
                    const int d = hex_digit(c);
                    if (d < 0) {
                        err.fail("bad hex type in " + rest);
                    }
                    type = type * 16 + static_cast<unsigned long>(d);
                    too_large = too_large || type > 0xFFFFFFFFUL; // checked before it can wrap
                }
                if (type_text.empty() || too_large) {
                    err.fail("bad hex type in " + rest);
                }
                value.type = static_cast<std::uint32_t>(type);
                p = close + 1;
            }
            if (p >= rest.size() || rest[p] != ':') {
                err.fail("expected ':' in " + rest);
            }
            const std::string list = rest.substr(p + 1);
            std::string bytes;
            // Nothing after the colon is a valid empty value, which serialize writes for binary
            // data without bytes.
            if (!list.empty()) {
                for (const std::string& item : split(list, ',')) {
                    if (item.size() != 2 || hex_digit(item[0]) < 0 || hex_digit(item[1]) < 0) {
                        err.fail("bad hex byte " + quoted(item) + " in the value of " +
                                 quoted(name));
                    }
                    bytes.push_back(
                        static_cast<char>(hex_digit(item[0]) * 16 + hex_digit(item[1])));
                }
            }
            value.data = is_string_type(value.type) ? utf8_from_utf16le(bytes) : bytes;
        } else {
            err.fail("unknown value form for " + quoted(name) + ": " + rest);
        }
        // Names differing just in letter case are one value. The later line's data wins, but the
        // first spelling and place in the list are kept.
        bool replaced = false;
        for (auto& [existing, v] : values) {
            if (upper_ascii(existing) == upper_ascii(name)) {
                v = value;
                replaced = true;
            }
        }
        if (!replaced) {
            values.emplace_back(name, value);
        }
    }
    if (!in_key) {
        LineError(path, lines.size()).fail(std::string("the key line ") + kKeyLine + " is missing");
    }
    return values;
}

std::string RegFileSettingsStore::serialize(const Values& values) {
    std::vector<std::string> lines{kHeader, "", kKeyLine};
    for (const auto& [name, value] : values) {
        std::string line = "\"" + escape(name) + "\"=";
        // A quoted text holds every byte but a line end, so a value keeps
        // its bytes as they are (TAB, bytes that are not UTF-8, NULs); only
        // a value with a line end needs regedit's UTF-16 hex form.
        const bool plain_text =
            value.type == kRegSz && std::none_of(value.data.begin(), value.data.end(),
                                                 [](char c) { return c == '\r' || c == '\n'; });
        if (plain_text) {
            line += "\"" + escape(value.data) + "\"";
        } else if (value.type == kRegDword && value.data.size() == 4) {
            // Puts the bytes together as parse took them apart, low byte first. A dword of another
            // length goes to the hex form with a type number below, which keeps its bytes.
            std::uint32_t bits = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(value.data[b]))
                        << (8 * b);
            }
            char buf[16];
            std::snprintf(buf, sizeof buf, "dword:%08x", bits);
            line += buf;
        } else {
            const std::string bytes =
                is_string_type(value.type) ? utf16le_bytes(value.data) : value.data;
            // Binary is the type parse assumes without a number, so other types have to be written
            // out.
            if (value.type == kRegBinary) {
                line += "hex:";
            } else {
                char buf[24];
                std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(value.type));
                line += buf;
            }
            line += hex_list(bytes);
        }
        lines.push_back(line);
    }
    lines.emplace_back();
    return join_lines_crlf(lines);
}

bool RegFileSettingsStore::key_exists() {
    // An empty file is what a crash during the very first write can leave:
    // it holds no settings, and the next write replaces it.
    std::error_code ec;
    const std::filesystem::path path = to_path(path_);
    // file_size reports failure as the largest value, which would pass as more than 0; the test of
    // ec has to come last to catch that.
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 &&
           !ec;
}

void RegFileSettingsStore::create_key() {
    // An existing file is left alone: writing here would wipe its settings.
    if (key_exists()) {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(to_path(path_).parent_path(), ec);
    // Without values this gives just the header and the key line, which parse accepts as an empty
    // store.
    write_file_atomic(path_, serialize({}));
}

std::optional<RegValue> RegFileSettingsStore::query_value(const std::string& name) {
    // A missing file and a missing name look alike to the caller, but a file that parse rejects
    // throws.
    if (!key_exists()) {
        return std::nullopt;
    }
    for (auto& [existing, value] : parse(read_file(path_), path_)) {
        if (upper_ascii(existing) == upper_ascii(name)) {
            return value;
        }
    }
    return std::nullopt;
}

bool RegFileSettingsStore::set_value(const std::string& name, const RegValue& value) {
    if (!key_exists()) {
        return false;
    }
    // Outside the try below: a file that cannot be parsed throws instead of returning false, and
    // is not overwritten.
    Values values = parse(read_file(path_), path_);
    bool replaced = false;
    for (auto& [existing, v] : values) {
        if (upper_ascii(existing) == upper_ascii(name)) {
            v = value;
            replaced = true;
        }
    }
    if (!replaced) {
        values.emplace_back(name, value);
    }
    try {
        write_file_atomic(path_, serialize(values));
    } catch (const Error&) {
        return false;
    }
    return true;
}

std::string default_settings_file_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A variable set to an empty text counts as unset, here and for HOME; otherwise the path would
    // start at the root folder.
    if (config != nullptr && config[0] != '\0') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            throw missing_home_error("HOME");
        }
        base = std::string(home) + "/.config";
    }
    return base + "/Kavrel/Nordvane.reg";
}

// Opens no file yet, but throws when neither variable gives a folder.
std::unique_ptr<SettingsStore> make_platform_settings_store() {
    return std::make_unique<RegFileSettingsStore>(default_settings_file_path());
}

} // namespace nordvane
