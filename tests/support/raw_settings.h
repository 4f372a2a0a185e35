#pragma once

#include "settings/settings_store.h"

#include <string>
#include <vector>

namespace nordvane::test {

// Direct access to the settings key, below the store, for fixtures that the
// program itself never writes: any value type, any data size. On Windows this
// is the registry key (inside TempEnv's private HKEY_CURRENT_USER); elsewhere
// the settings file.

bool settings_key_exists();
void remove_settings_key();
// The names of the values in the key, in the key's order.
std::vector<std::string> setting_names();
// Everything the key holds, to compare before and after: the settings file's
// bytes, or on Windows each value's name, type and data.
std::string settings_snapshot();
// Creates the key when it is missing and stores the value as given: text as
// UTF-8 for the string types (stored with its terminating NUL in the
// registry), the raw bytes for every other type.
void put_raw_setting(const std::string& name, const RegValue& value);

} // namespace nordvane::test
