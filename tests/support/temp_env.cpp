/*
 * Gives a test a private environment, plus small helpers for files and failure messages. The
 * TempEnv constructor makes a temporary folder tree, saves the variables it is about to change,
 * points them into the tree and pins the year; on Windows it then redirects HKEY_CURRENT_USER. The
 * destructor undoes this, starting with the registry and ending with the folder. Variables and
 * redirection belong to the whole process, so two live TempEnv objects would disturb each other.
 */
#include "support/temp_env.h"

#include "common/error.h"
#include "common/text_file.h"
#include "common/timestamp.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <cstdlib>
#include <fstream>
#include <random>

#ifdef _WIN32
#include "common/strings.h"

#include <windows.h>
#endif

namespace nordvane::test {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Environment values are UTF-8 here and wide in the process, so a profile
// path outside the ANSI code page comes through whole.
std::wstring wide(const std::string& utf8) {
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

void set_env(const std::string& name, const std::string& value) {
    // An empty value removes the variable, so one that was unset, and was therefore saved as "",
    // becomes unset again.
    _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

std::string get_env(const std::string& name) {
    const wchar_t* v = _wgetenv(wide(name).c_str());
    if (v == nullptr) {
        return "";
    }
    const std::wstring text(v);
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

const wchar_t* const kSandboxParent = L"Software\\Kavrel\\NordvaneTests";

// The process's HKEY_CURRENT_USER is redirected to a fresh key of its own, so
// each test starts with no settings key, tests may run side by side, and the
// user's own settings are never touched. The settings code still goes
// through the real registry functions.
void begin_registry_sandbox(const std::wstring& name) {
    HKEY sandbox = nullptr;
    const std::wstring path = std::wstring(kSandboxParent) + L"\\" + name;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &sandbox, nullptr) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_CURRENT_USER, sandbox) != ERROR_SUCCESS) {
        // Without the redirection the test would work on the user's own settings, so the process
        // ends here.
        std::abort();
    }
    // The redirection holds its own handle to the key, so this one can be closed.
    RegCloseKey(sandbox);
}

void end_registry_sandbox(const std::wstring& name) {
    // Must come first: the path below is relative to the real root, which the name
    // HKEY_CURRENT_USER reaches only once the redirection is lifted.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    const std::wstring path = std::wstring(kSandboxParent) + L"\\" + name;
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, kSandboxParent); // fails while others still run
}
#else
void set_env(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

std::string get_env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v != nullptr ? v : "";
}
#endif

// A variable the constructor sets must be listed here, or the destructor will not restore it.
const char* const kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "USERPROFILE"};

} // namespace

TempEnv::TempEnv() {
    std::random_device rd;
    // The last part of this path also names the registry sandbox, so the random numbers keep both
    // apart from those of other test processes.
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
#ifdef _WIN32
    begin_registry_sandbox(root_.filename().wstring());
#endif
}

TempEnv::~TempEnv() {
#ifdef _WIN32
    end_registry_sandbox(root_.filename().wstring());
#endif
    for (const auto& [name, value] : saved_) {
        set_env(name, value);
    }
    set_current_year_for_testing(std::nullopt);
    // With an error_code, remove_all reports a failure instead of throwing, which would end the
    // process from a destructor.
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
    // The defaults go first so that the five values written after them stand.
    write_default_settings();
    write_reg_int(kQSOCount, qso_count);
    write_reg_string(kContestStart, start);
    write_reg_string(kContestEnd, end);
    write_reg_string(kMixWlog, mixw_log);
    write_reg_string(kMixWWindowTitle, title);
}

std::string failure_of(const std::function<void()>& f) {
    try {
        // Only Error is turned into text; any other exception type passes on to the caller.
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no failure)";
}

std::string open_failure_reason(const fs::path& path) {
    const InputFile in(path);
    return in.reason();
}

std::string slurp(const fs::path& path) {
    return read_file(from_path(path));
}

void spit(const fs::path& path, const std::string& content) {
    // The constructor makes only the top folders, so a settings file written straight into a fresh
    // TempEnv needs its own folder created here.
    fs::create_directories(path.parent_path());
    // Binary mode keeps newlines as given on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace nordvane::test
