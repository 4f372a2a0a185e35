#pragma once

#include "settings/settings_store.h"

#include <string>
#include <utility>
#include <vector>

namespace nordvane {

// The configuration key kept as one text file in Windows .reg syntax, for
// systems without a registry. No file means no key. Every operation reads
// the file afresh; every write replaces it whole.
class RegFileSettingsStore : public SettingsStore {
  public:
    explicit RegFileSettingsStore(std::string path);

    const std::string& path() const { return path_; }

    using Values = std::vector<std::pair<std::string, RegValue>>;
    // Parses a whole file; fails naming the file and the line.
    static Values parse(const std::string& content, const std::string& path_for_messages);
    static std::string serialize(const Values& values);

  protected:
    bool key_exists() override;
    void create_key() override;
    std::optional<RegValue> query_value(const std::string& name) override;
    bool set_value(const std::string& name, const RegValue& value) override;

  private:
    std::string path_;
};

// $XDG_CONFIG_HOME/Kavrel/Nordvane.reg, or ~/.config/Kavrel/Nordvane.reg.
std::string default_settings_file_path();

} // namespace nordvane
