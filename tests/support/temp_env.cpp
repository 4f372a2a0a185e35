#include "support/temp_env.h"

#include "common/text_file.h"
#include "common/timestamp.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace nordvane::test {
namespace fs = std::filesystem;

namespace {

void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

std::string get_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v != nullptr ? v : "";
}

const char* const kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "USERPROFILE"};

} // namespace

TempEnv::TempEnv() {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("nordvane-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "profile");
    for (const char* var : kVars) {
        saved_.emplace_back(var, get_env(var));
    }
    set_env("XDG_CONFIG_HOME", from_path(root_ / "config"));
    set_env("XDG_DATA_HOME", from_path(root_ / "data"));
    set_env("USERPROFILE", from_path(root_ / "profile"));
    set_current_year_for_testing(2025);
}

TempEnv::~TempEnv() {
    for (const auto& [name, value] : saved_) {
        set_env(name, value);
    }
    set_current_year_for_testing(std::nullopt);
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TempEnv::data() const {
    return to_path(data_path());
}

fs::path TempEnv::settings_file() const {
    return root_ / "config" / "Kavrel" / "Nordvane.reg";
}

void TempEnv::configure(const std::string& mixw_log, const std::string& start,
                        const std::string& end, int qso_count, const std::string& title) {
    write_default_settings();
    write_reg_int(kQSOCount, qso_count);
    write_reg_string(kContestStart, start);
    write_reg_string(kContestEnd, end);
    write_reg_string(kMixWlog, mixw_log);
    write_reg_string(kMixWWindowTitle, title);
}

std::string slurp(const fs::path& path) {
    return read_file(from_path(path));
}

void spit(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace nordvane::test
