#include "app/font_warmup.h"

#ifdef NORDVANE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace nordvane {

FontWarmUp::FontWarmUp() {
#ifdef NORDVANE_FONTCONFIG
    // fontconfig keeps one configuration for the process and loads it safely
    // from any thread; Qt then finds it loaded.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace nordvane
