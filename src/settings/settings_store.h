#pragma once

#include "common/contest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {

// Names of the six configuration values.
inline constexpr const char* kQSOCount = "QSOCount";
inline constexpr const char* kContestStart = "ContestStart";
inline constexpr const char* kContestEnd = "ContestEnd";
inline constexpr const char* kMixWlog = "MixWlog";
inline constexpr const char* kMixWWindowTitle = "MixWWindowTitle";
// The contest, as the text of its Cabrillo CONTEST: line (common/contest.h).
inline constexpr const char* kContest = "Contest";

// Registry value types, with the Windows numbers.
enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

// One typed value. For the string types data holds the text as UTF-8,
// without a terminating NUL; for the others the raw bytes.
struct RegValue {
    std::uint32_t type = kRegNone;
    std::string data;
    bool operator==(const RegValue&) const = default;
};

// The six operations on the program's configuration key. Every call opens
// the key, does one thing and closes it; nothing is cached.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    bool settings_exist();
    void write_default_settings();
    std::string read_reg_string(const std::string& name);
    std::int32_t read_reg_int(const std::string& name);
    void write_reg_string(const std::string& name, const std::string& text);
    void write_reg_int(const std::string& name, std::int32_t value);

  protected:
    // What each backend provides: the key and its typed values.
    virtual bool key_exists() = 0;
    virtual void create_key() = 0;
    // nullopt when the key or the value is missing.
    virtual std::optional<RegValue> query_value(const std::string& name) = 0;
    // false when the key is missing or the value cannot be stored.
    virtual bool set_value(const std::string& name, const RegValue& value) = 0;
};

// The platform's store: the registry key HKEY_CURRENT_USER\Software\Kavrel\Nordvane
// on Windows; elsewhere the file $XDG_CONFIG_HOME/Kavrel/Nordvane.reg.
std::unique_ptr<SettingsStore> make_platform_settings_store();

// The free functions every part of the program uses; each goes to the
// platform's store afresh.
bool settings_exist();
void write_default_settings();
std::string read_reg_string(const std::string& name);
std::int32_t read_reg_int(const std::string& name);
void write_reg_string(const std::string& name, const std::string& text);
void write_reg_int(const std::string& name, std::int32_t value);

// The contest every part of the program works for: the stored Contest value;
// a store without it, or with a text (or a type) that names none of the
// contests, is the DARC Hell Contest. Never fails.
Contest read_contest_setting();

} // namespace nordvane
