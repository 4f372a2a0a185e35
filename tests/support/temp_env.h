#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace nordvane::test {

// A private home for one test: XDG_CONFIG_HOME and XDG_DATA_HOME point into a
// fresh temporary folder (and USERPROFILE too, for the Windows build), which is
// removed afterwards. The clock's year is pinned to 2025. On Windows the
// process's HKEY_CURRENT_USER is meanwhile a fresh registry key of its own, so
// the settings key starts missing; one TempEnv at a time.
class TempEnv {
  public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data() const; // the data folder
    std::filesystem::path settings_file() const;

    // Writes the five settings as the Settings dialog would.
    void configure(const std::string& mixw_log, const std::string& start = "2025-01-01 00:00",
                   const std::string& end = "2025-12-31 23:59", int qso_count = 10,
                   const std::string& title = "MixW");

  private:
    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The message of the program's failure that f raises, or "(no failure)".
std::string failure_of(const std::function<void()>& f);

// The system's reason, as failures name it, for opening path for reading
// (a missing file: "No such file or directory" on Linux).
std::string open_failure_reason(const std::filesystem::path& path);

// Whole-file helpers for fixtures.
std::string slurp(const std::filesystem::path& path);
void spit(const std::filesystem::path& path, const std::string& content);

} // namespace nordvane::test
