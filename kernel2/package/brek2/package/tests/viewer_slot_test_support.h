// What the operator viewers' tests share: a viewer slot over the hub
// fixture's content parts, and the texts, flags and URLs of a viewer
// content's items.
#pragma once

#include <string>

#include "content_hub_test_support.h"
#include "package/brek2/package/tova_viewer_slot.h"

namespace viewer_slot_test {

using namespace content_test;

class ViewerSlotTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        ContentHubTest::SetUp();
        TMultiContentChannel_Init(&fChannel, 0, 0);
        fSlot = TViewerSlotWindow{nullptr, nullptr, &fHub, &fTree, &fChannel, tova_handle_nil, &fSchemes, nullptr};
    }
    // The item's bytes, "(none)" without item.
    static std::string Bytes(TViewerContent* viewer, int32_t index)
    {
        int32_t length = 0;
        const char* bytes =
            TViewerContent_LockUnlockDataByIndex(viewer, index, nullptr, nullptr, nullptr, tova_true, &length);
        if (!bytes)
            return "(none)";
        std::string text(bytes, size_t(length));
        TViewerContent_LockUnlockDataByIndex(viewer, index, nullptr, nullptr, nullptr, tova_false);
        return text;
    }
    static uint32_t Flags(TViewerContent* viewer, int32_t index)
    {
        return TViewerContent_SetGetClearFlag(viewer, index, 0, TOVA_VIEWERCONTENT_FLAG_READ);
    }
    static std::string URLOf(TViewerContent* viewer, int32_t index)
    {
        const TURLString url = TViewerContent_GetURL(viewer, index);
        const std::string text = Text(url);
        if (url)
            TFixedString_Delete(url);
        return text;
    }
    // The texts of the text items, in order, joined by "|".
    static std::string Shown(TViewerContent* viewer)
    {
        std::string shown;
        for (int32_t n = 0; n < TViewerContent_TextDataItems(viewer); ++n)
            shown += (n ? "|" : "") + Bytes(viewer, TViewerContent_TextItemDataIndex(viewer, n));
        return shown;
    }

    TMultiContentChannel fChannel;
    TViewerSlotWindow fSlot{};
};

}  // namespace viewer_slot_test
