/*
 * Converts the configuration values between C++ types and typed registry data, on top of the four
 * operations a backend supplies. The free functions make a new platform store for each call, so
 * they share no state. A failed write throws, and as set_value refuses when the key is missing,
 * write_default_settings has to create the key before a first write.
 */
#include "settings/settings_store.h"

#include "common/error.h"
#include "common/timestamp.h"

#include <exception>

namespace nordvane {

// The key alone is not enough: QSOCount must be there too, whatever its type or data.
bool SettingsStore::settings_exist() {
    return key_exists() && query_value(kQSOCount).has_value();
}

void SettingsStore::write_default_settings() {
    // Must come first, since each write below throws while there is no key.
    create_key();
    const std::string year = std::to_string(current_local_year());
    write_reg_string(kContestStart, year + "-01-01 00:00");
    write_reg_string(kContestEnd, year + "-12-31 23:59");
    write_reg_int(kQSOCount, 10);
    write_reg_string(kMixWWindowTitle, "MixW");
    write_reg_string(kMixWlog, "");
    write_reg_string(kContest, std::string(cabrillo_contest_name(Contest::Hell)));
}

std::string SettingsStore::read_reg_string(const std::string& name) {
    const std::optional<RegValue> value = query_value(name);
    // This comes before the type check, so empty data reads as empty text even if the value has
    // another type.
    if (!value || value->data.empty()) {
        return {};
    }
    if (value->type != kRegSz && value->type != kRegExpandSz) {
        throw Error("Invalid registry data type: " + quoted(name));
    }
    return value->data;
}

std::int32_t SettingsStore::read_reg_int(const std::string& name) {
    const std::optional<RegValue> value = query_value(name);
    // Fewer than four bytes are accepted and taken as the low ones; no bytes at all give 0.
    if (!value || value->data.size() > 4) {
        throw Error("Failed to get data for value " + quoted(name));
    }
    if (value->type != kRegDword) {
        throw Error("Invalid registry data type: " + quoted(name));
    }
    // The lowest byte comes first: 0A 00 00 00 gives 10. The cast to unsigned char keeps bytes
    // from 80 up from being sign-extended over the higher bits.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < value->data.size(); ++i) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(value->data[i])) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

void SettingsStore::write_reg_string(const std::string& name, const std::string& text) {
    if (!set_value(name, RegValue{kRegSz, text})) {
        throw Error("Failed to set data for value " + quoted(name));
    }
}

void SettingsStore::write_reg_int(const std::string& name, std::int32_t value) {
    // Shifting the unsigned bits keeps negative numbers intact: -1 is stored as FF FF FF FF and
    // read_reg_int returns -1 again.
    const auto bits = static_cast<std::uint32_t>(value);
    std::string data(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    if (!set_value(name, RegValue{kRegDword, data})) {
        throw Error("Failed to set data for value " + quoted(name));
    }
}

bool settings_exist() {
    return make_platform_settings_store()->settings_exist();
}
void write_default_settings() {
    make_platform_settings_store()->write_default_settings();
}
std::string read_reg_string(const std::string& name) {
    return make_platform_settings_store()->read_reg_string(name);
}
std::int32_t read_reg_int(const std::string& name) {
    return make_platform_settings_store()->read_reg_int(name);
}
void write_reg_string(const std::string& name, const std::string& text) {
    make_platform_settings_store()->write_reg_string(name, text);
}
void write_reg_int(const std::string& name, std::int32_t value) {
    make_platform_settings_store()->write_reg_int(name, value);
}

Contest read_contest_setting() {
    try {
        return contest_or_hell(read_reg_string(kContest));
    } catch (const std::exception&) {
        // A value of another type names no contest either.
        return Contest::Hell;
    }
}

} // namespace nordvane
