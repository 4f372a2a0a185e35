#include "store/qtc_reset.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "store/data_store.h"

#include <filesystem>
#include <vector>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

bool is_batch_file_name(const fs::path& path) {
    const std::string name = lower_ascii(from_path(path.filename()));
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
}

void delete_batch_files(const std::string& folder) {
    // Collected first so the listing is not changed while it is walked.
    std::vector<fs::path> doomed;
    std::error_code ec;
    fs::recursive_directory_iterator it(to_path(folder),
                                        fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_directory(type_ec) && is_batch_file_name(it->path())) {
            doomed.push_back(it->path());
        }
    }
    for (const fs::path& path : doomed) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

} // namespace

void reset_qtc_data() {
    delete_batch_files(kind_folder_path(BatchKind::Received));
    delete_batch_files(kind_folder_path(BatchKind::Sent));
    save_data_file(used_log_path(), {});
}

} // namespace nordvane
