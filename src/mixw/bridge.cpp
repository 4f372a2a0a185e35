#include "mixw/bridge.h"

#include "store/data_store.h"

#include <utility>

namespace nordvane {
namespace {
std::function<void()> g_pump;
}

void set_event_pump(std::function<void()> pump) {
    g_pump = std::move(pump);
}

void send_to_mixw(const std::string& text) {
    save_data_file(data_file_path("message.txt"), {text});
}

} // namespace nordvane
