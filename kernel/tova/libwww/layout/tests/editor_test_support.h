// Shared fixture of the layout editor tests: a layout class with its defaults,
// a pane, and an editor initialised on a page whose depot has a style store.
#pragma once

#include <pthread.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

class EditorTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TPageEditor_InitClass(&fClass);
        // The editor reads the pane's depot only for its element style store.
        ASSERT_TRUE(ElementStyle_InitializeStore(&fDepot.fElementStyle, nullptr, nullptr));
        fPane.fPage.fPageDepot = &fDepot;
        // A pane formats only what it shows.
        TBrowserPane_SetContentType(&fPane, 0);
        TPageEditor_Construct(&fEditor, &fClass, &fPane);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
    void TearDown() override
    {
        ReleaseElementStyles();
        for (TElementStyleRef& ref : fStyles) TElementStyleRef_Release(&ref, &fDepot.fElementStyle);
        TPageEditor_Finalize(&fEditor);
        TPageEditor_Destruct(&fEditor);
        ElementStyle_FinalizeStore(&fDepot.fElementStyle);
        TovaTankTest::TearDown();
    }

    template <typename Record>
    Record Get(tova_pix pix)
    {
        Record copy;
        auto* r = TPageEditor_LockAs<Record>(&fEditor, pix);
        memcpy(&copy, r, sizeof(copy));
        TPageEditor_Unlock(&fEditor, pix);
        return copy;
    }
    template <typename Record, typename Edit>
    void Change(tova_pix pix, Edit change)
    {
        auto* r = TPageEditor_LockAs<Record>(&fEditor, pix);
        change(r);
        TPageEditor_Unlock(&fEditor, pix);
    }

    // A stored style written by `write`, one reference kept for the teardown.
    template <typename Write>
    TElementStyleRef Written(Write write, int32_t origin = TOVA_STYLE_ORIGIN_AUTHOR)
    {
        TElementStyleRef ref = 0;
        const TElementStyleRef no_parent = 0;
        TStyleWriter w;
        EXPECT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &ref, &no_parent, origin));
        write(&w);
        EXPECT_TRUE(TStyleWriter_End(&w));
        fStyles.push_back(ref);
        return ref;
    }
    // The element's computed style becomes the stored style; the element holds
    // a reference of its own.
    void SetComputedStyle(tova_pix element, TElementStyleRef style)
    {
        Change<TEditorElement>(element, [&](TEditorElement* e) {
            TElementStyleRef_Assign(&e->fComputedStyle, &style, &fDepot.fElementStyle);
        });
    }
    // A stored style of enum values (name, enum pairs), one reference for the caller.
    TElementStyleRef Style(std::initializer_list<std::pair<int32_t, int32_t>> values)
    {
        return Written([&](TStyleWriter* w) {
            for (const auto& v : values) TStyleWriter_SetEnum(w, v.first, 0, v.second);
        });
    }
    // An element item under the parent, its computed style the given one.
    tova_pix Element(tova_pix parent, TElementStyleRef style = 0)
    {
        tova_pix element = tova_pix_nil;
        EXPECT_TRUE(TPageEditor_NewElementItem(&fEditor, parent, tova_pix_nil, &style, &style, &element));
        return element;
    }
    // An element whose box is a new block under `parent_box`, with its content inline.
    tova_pix BlockElement(tova_pix parent_element, tova_pix parent_box, tova_pix* out_block, int32_t type = 0x10)
    {
        const tova_pix element = Element(parent_element);
        const tova_pix block = TPageEditor_NewBlock(&fEditor, parent_box, tova_pix_nil, type);
        TPageEditor_BindElementBlock(&fEditor, element, TOVA_EDITOR_BIND_BLOCK, block, TEditorItem_NewInline(&fEditor));
        if (out_block) *out_block = block;
        return element;
    }
    // Releases the style references that element items hold.
    void ReleaseElementStyles()
    {
        TPageEditor_WalkDown(&fEditor, TTree_Root(&fEditor.fTree), [this](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
            Change<TEditorElement>(pix, [&](TEditorElement* e) {
                TElementStyleRef_Release(&e->fDeclaredStyle, &fDepot.fElementStyle);
                TElementStyleRef_Release(&e->fComputedStyle, &fDepot.fElementStyle);
            });
            return 0;
        });
    }

    TPageEditorClass fClass{};
    TPageDepot fDepot{};
    TBrowserPane fPane{};
    TPageEditor fEditor{};
    std::vector<TElementStyleRef> fStyles;
};

// What `op` answers when run with allocation attempt `n` failing, and whether
// that failure came; the failure is switched off again after the run.
template <typename Op>
auto RunFailingAt(int n, Op op, bool* out_delivered)
{
    TovaFailAllocationAt(n);
    const auto result = op();
    *out_delivered = TovaAllocationFailureDelivered();
    TovaFailAllocationAt(0);
    return result;
}

// The layout as the pane has it once the page is shown: started, at a host size.
inline void StartLayout(TPageLayout* layout, int32_t width = 240, int32_t height = 160)
{
    layout->fFlags |= TOVA_LAYOUT_STARTED;
    TPageLayout_SetHostSize(layout, width, height);
}

// The editor on a page with a layout; `MakePage` adds the root element with its
// box and a body block in it.
class EditorPageTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fPane.fPage.fPageLayout = &fLayout;
        fEditor.fPageLayout = &fLayout;
    }
    void MakePage()
    {
        fHtml = TPageEditor_AppendRootElement(&fEditor, nullptr);
        ASSERT_NE(fHtml, tova_pix_nil);
        fRootBlock = Get<TEditorElement>(fHtml).fBox;
        fBody = BlockElement(fHtml, fRootBlock, &fBodyBlock);
    }

    TPageLayout fLayout{};
    tova_pix fHtml = tova_pix_nil, fRootBlock = tova_pix_nil, fBody = tova_pix_nil, fBodyBlock = tova_pix_nil;
};

// Runs the work on a thread of a small stack, as a handset's, and waits for it.
template <typename Work>
void OnSmallStack(Work work, size_t stack_bytes = 256 * 1024)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_bytes), 0);
    pthread_t thread;
    const auto run = [](void* user) -> void* {
        (*static_cast<Work*>(user))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
