// A glue handle over a document the test makes, opened whole from the
// content cache and laid out, for tests of what runs over the glue.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../tova_docjoin.h"
#include "tova_docjoin_test_support.h"

namespace tova2 {

class GlueTestDocument {
public:
    GlueTestDocument() = default;
    GlueTestDocument(const GlueTestDocument&) = delete;
    GlueTestDocument& operator=(const GlueTestDocument&) = delete;
    ~GlueTestDocument() { Close(); }

    // Opens the pages (MakeDocument's entries) at 100 percent on a device
    // of the size, with the gutter; true when the document is open.
    bool Open(const std::vector<std::string>& pages, int32_t device_width, int32_t device_height, int32_t gutter,
              const std::vector<std::string>& extras = {})
    {
        Close();
        if (DocJoin_Initialize() != 1) return false;
        fStarted = true;
        fBytes = MakeDocument(pages, 5000, extras);
        fHandle = DocJoin_New();
        fCache = TScatterContent_New(nullptr, nullptr);
        if (!fHandle || !fCache) return false;
        TScatterContent_SetContentLength(fCache, int32_t(fBytes.size()));
        for (size_t at = 0; at < fBytes.size(); at += 4096) {
            const size_t n = std::min<size_t>(4096, fBytes.size() - at);
            if (!TScatterContent_AddBlock(fCache, int32_t(at), int32_t(n), fBytes.data() + at, tova_false)) return false;
        }
        if (TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false) != 0) return false;
        if (TDocJoin_BuildPageTable(fHandle, 0) != 0) return false;
        for (int32_t p = 0; p < TDocJoin_NumPages(fHandle); ++p) {
            tova_bool unchanged = tova_false;
            if (TDocJoin_CheckPageGeometry(fHandle, p, &unchanged) != 0) return false;
        }
        fHandle->fGutter = gutter;
        TDocJoin_SetDeviceSize(fHandle, device_width, device_height);
        TDocJoin_SetScale(fHandle, 100);
        return true;
    }
    bool OpenContinuous(const std::vector<std::string>& pages, int32_t device_width, int32_t device_height,
                        int32_t gutter, const std::vector<std::string>& extras = {})
    {
        return Open(pages, device_width, device_height, gutter, extras) && TDocJoin_LayoutContinuous(fHandle) == 0;
    }
    void Close()
    {
        if (fHandle) TDocJoin_Delete(fHandle);
        if (fCache) TScatterContent_Delete(fCache);
        if (fStarted) DocJoin_Finalize();
        fStarted = false;
        fHandle = nullptr;
        fCache = nullptr;
    }

    TDocJoin* fHandle = nullptr;
    TScatterContent* fCache = nullptr;
    std::string fBytes;
    bool fStarted = false;
};

}  // namespace tova2
