// What the saved-page tests share: archive words and windows over a root pane.
#pragma once

#include <string>

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "tova/libwww/browser/tova_page_save.h"

namespace tova2 {

// A little-endian archive word.
inline std::string PageSaveWord(int32_t value)
{
    uint8_t at[4];
    tova_put_le32(at, uint32_t(value));
    return std::string(reinterpret_cast<char*>(at), 4);
}

inline TBrowserWindow PageSaveWindow(TBrowserPane* root, tova_bool viewer, uint32_t settings_a, uint32_t settings_b)
{
    TBrowserWindow window{};
    window.fRootPane = root;
    window.fViewer = viewer;
    window.fSettingsA = settings_a;
    window.fSettingsB = settings_b;
    return window;
}

}  // namespace tova2
