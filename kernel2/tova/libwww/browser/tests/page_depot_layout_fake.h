// A layout tree as the page depot sees it, for the depot's event and focus
// tests: items with parents, each element's event target, boxes and their
// visibility, image sizes, and what the depot asks of the layout.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/browser/tova_page_depot_items.h"

namespace page_depot_fake {

using namespace tova2;

inline constexpr tova_pix kRoot = 5000;      // the layout root: no type, no parent
inline constexpr tova_pix kDocument = 5001;  // its first child

struct Item {
    tova_pix parent = tova_pix_nil;
    tova_pix target = tova_pix_nil;  // the element's event target
    uint32_t type = 19;              // an inline box
    int32_t visibility = 138;
    TDepotFocusBoxInfo box{};
    int32_t shown[2] = {0, 0};
    int32_t own[2] = {0, 0};
    TRect image{};  // an image item's rectangle; empty: no image box
};

struct FakeLayout {
    std::map<tova_pix, Item> items;
    int32_t default_actions = 0;
    int32_t default_result = 1;
    int32_t box_result = 0;  // what the focus box asks answer
    std::vector<TRect> scrolled_to;
    std::vector<tova_pix> redrawn;
};
inline FakeLayout gFake;

inline const TDepotLayoutProcs kFakeLayout{
    .fMarqueeBox = nullptr,
    .fMoveContent = nullptr,
    .fMarqueeInset = nullptr,
    .fItemTypeID = [](TBrowserPane*, tova_pix item) -> uint32_t { return gFake.items[item].type; },
    .fElementBoxPix = [](TBrowserPane*, tova_pix item) -> tova_pix { return item; },
    .fParagraphOf = nullptr,
    .fFindAncestorByType = nullptr,
    .fBoxElement = nullptr,
    .fBlinkRect = nullptr,
    .fSetBlinkState = nullptr,
    .fParent = [](TBrowserPane*, tova_pix item) -> tova_pix {
        return item == kRoot ? tova_pix_nil : gFake.items[item].parent;
    },
    .fRootChild = [](TBrowserPane*) -> tova_pix { return kDocument; },
    .fEventTargetOf = [](TBrowserPane*, tova_pix item) -> tova_pix { return gFake.items[item].target; },
    .fDefaultAction = [](TBrowserPane*, const TPageDepotEvent*) -> int32_t {
        ++gFake.default_actions;
        return gFake.default_result;
    },
    .fImageSizes =
        [](TBrowserPane*, tova_pix item, int32_t shown[2], int32_t own[2]) {
            const Item& i = gFake.items[item];
            shown[0] = i.shown[0];
            shown[1] = i.shown[1];
            own[0] = i.own[0];
            own[1] = i.own[1];
        },
    .fFocusBoxInfo = [](TBrowserPane*, tova_pix item, tova_bool, TDepotFocusBoxInfo* out) -> int32_t {
        *out = gFake.items[item].box;
        return gFake.box_result;
    },
    // A scrolling box lies where its item's box is, moved by 100 for the whole box tree.
    .fItemBoxRect = [](TBrowserPane*, tova_pix item, tova_bool whole, TRect* out) -> tova_bool {
        *out = gFake.items[item].box.fBox;
        if (whole)
            out->fX += 100;
        return tova_true;
    },
    .fFrameRect = [](TBrowserPane*, tova_pix item, TRect* out) -> tova_bool {
        *out = gFake.items[item].box.fBox;
        TRect_Inset(out, -5, -5);  // the layout's frame of a link lies around its box
        return tova_true;
    },
    .fImageBox = [](TBrowserPane*, tova_pix item, TRect* out) -> tova_pix {
        const Item& i = gFake.items[item];
        if (TRect_IsEmpty(&i.image))
            return tova_pix_nil;
        if (out)
            *out = i.image;
        return item;
    },
    .fImageFrameRect = nullptr,
    .fVisibility = [](TBrowserPane*, tova_pix box) -> int32_t { return gFake.items[box].visibility; },
    .fScrollToRect = [](TBrowserPane*, const TRect* rect) { gFake.scrolled_to.push_back(*rect); },
    .fEntryItem = nullptr,
    .fFocusEntryRect = [](TBrowserPane*, tova_pix item, TRect* out) -> tova_bool {
        *out = gFake.items[item].box.fBox;
        return !TRect_IsEmpty(out);
    },
    .fRedrawItem = [](TBrowserPane*, tova_pix item) { gFake.redrawn.push_back(item); },
};

// A document that is only its text (gFakePageText), for the script listeners' sources.
inline const char* gFakePageText = "";
inline const TDepotDocumentProcs kFakeTextDocument{
    .fPosition = nullptr,
    .fFollowing = nullptr,
    .fPreceding = nullptr,
    .fCompleteCount = nullptr,
    .fText = [](TBrowserPane*, int32_t* out_length) -> const char* {
        *out_length = int32_t(std::char_traits<char>::length(gFakePageText));
        return gFakePageText;
    },
    .fOutline = nullptr,
};

class DepotPageTest : public browser_pane_test::PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        gFake = FakeLayout{};
        gFake.items[kDocument].parent = kRoot;
        gTova2DepotLayout = &kFakeLayout;
        fDepot = &fRoot->fPageDepot;
        fRoot->fDisplay.fVisibleWidth = 200;
        fRoot->fDisplay.fVisibleHeight = 100;
        TPageLayout_UpdateMetrics(&fRoot->fPageLayout);
        fRoot->fPageLayout.fDocWidth = 200;
        fRoot->fPageLayout.fDocHeight = 1000;
        Show(fRoot);
        const TFixedString page = FixedString_NewCS("http://p.example/dir/page.html");
        TContentSpec_StoreURL(fRoot->fContent->fSpec, page);
        TFixedString_Delete(page);
    }
    void TearDown() override
    {
        TPageDepot_Tidy(fDepot, tova_false);
        gTova2DepotLayout = nullptr;
        gTova2DepotSettings = nullptr;
        PaneTest::TearDown();
    }
    // A layout item under the parent, with an event target of the flags when asked.
    tova_pix Element(tova_pix item, tova_pix parent, bool with_target = true, uint32_t flags = 0)
    {
        gFake.items[item].parent = parent;
        if (with_target)
            gFake.items[item].target = TPageDepot_NewEventTarget(fDepot, item, item, flags);
        return gFake.items[item].target;
    }
    void Place(tova_pix target, int32_t x, int32_t y, int32_t w = 20, int32_t h = 10)
    {
        TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, target);
        TRect_SetXYWH(&t.fBoundRect, x, y, w, h);
        t.fFocusX = x;
        t.fFocusY = y + h;
        TPageDepot_WriteEventTarget(fDepot, target, &t);
        TRect_SetXYWH(&gFake.items[t.fLayoutItem].box.fBox, x, y, w, h);
        gFake.items[t.fLayoutItem].box.fFocusX = x;
        gFake.items[t.fLayoutItem].box.fFocusY = y + h;
    }
    uint32_t Flags(tova_pix target) { return TPageDepot_ReadEventTarget(fDepot, target).fEventTargetFlag; }
    static std::string Text(TFixedString string)
    {
        const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(string));
        std::string text(block->fText);
        tova2::tova_std_handle_unlock(string);
        return text;
    }
    // The URLs of the loads the page posted, in order.
    std::vector<std::string> Loads()
    {
        std::vector<std::string> urls;
        for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_LOAD))
            urls.push_back(Text(c.fLoad.fContentRequest.fURL));
        return urls;
    }
    TPageDepot* fDepot = nullptr;
};

}  // namespace page_depot_fake
