// Viewer windows: their class and words, showing a viewer content with its
// origin, fragment jumps inside the shown document and the text-item
// positions.
#include <cstring>
#include <string>

#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_viewer_window.h"
#include "tova/libwww/browser/tova_viewer_window_standin.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"

using namespace browser_pane_test;

namespace {

// Puts one viewer window over the browser of PaneTest. The jump tests give its root pane a content
// through Show. The position tests instead build an outline with BuildDocument and tie its
// sections to layout boxes with Bind, so that a y position can be looked up from section to
// element item to box. The outline belongs to the fixture and the pane only points to it, which
// fixes the order in TearDown.
class ViewerWindowTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // The three host values must all be non-null or non-zero; the fixture's address serves as
        // the first.
        fViewer = TBrowser_NewViewerWindow(&fBrowser, this, 1, 2);
        ASSERT_NE(fViewer, nullptr);
    }
    void TearDown() override
    {
        // The pane has to let go of the outline before it is torn down, and before the base clears
        // up the window. Only tests that called BuildDocument have an outline to tear down.
        TBrowserPane_StoreDocumentOutline(fViewer->fRootPane, nullptr);
        if (fOutlineMade)
            TPageOutline_Teardown(&fOutline);
        PaneTest::TearDown();
    }
    // The cast holds because the viewer class allocates its windows with the size of
    // TBrowserViewerWindow; it would be wrong for a window of another class.
    TBrowserViewerWindow* Words() { return reinterpret_cast<TBrowserViewerWindow*>(fViewer); }
    // The viewer's root pane shows a document of the URL.
    void Show(const char* url)
    {
        const TFixedString fixed = FixedString_NewCS(url);
        TContent* content = TBrowserContent_NewForURL(nullptr, fixed, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        (void)TFixedString_Delete(fixed);
        ASSERT_NE(content, nullptr);
        // The content is put in place directly, without passing through fNextContent, so the
        // document counts as shown without any load.
        fViewer->fRootPane->fContent = content;
    }
    // Makes an element under the given parent, with a VwrContentIdx attribute only when an index
    // is passed. Without one the attribute list stays nil. Both names are tidied once the calls
    // that use them are done.
    tova_pix Element(const char* name, tova_pix parent, const char* index = nullptr)
    {
        // The viewer-content parser's own entries beside the HTML tables.
        static const tova2::TToken kSystem = {"ViewerSystem", 0, TOVA_TOKEN_CHAIN_END, 109, 12};
        static const tova2::TToken kUser = {"ViewerUser", 0, TOVA_TOKEN_CHAIN_END, 110, 10};
        static const tova2::TToken kIndex = {"VwrContentIdx", 0, TOVA_TOKEN_CHAIN_END, 140, 13};
        const std::string text = name;
        const tova2::TToken* entry = text == "ViewerSystem" ? &kSystem
                              : text == "ViewerUser" ? &kUser
                                                     : HTMLElement_LookupName(name, int32_t(text.size()));
        TAttrName n{};
        EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, entry));
        tova_pix list = tova_pix_nil;
        if (index) {
            list = TAttrList_New(&fOutline, 1);
            TAttrName attr{};
            EXPECT_TRUE(TAttrName_InitKnown(&attr, cTova_LangHTML, &kIndex));
            EXPECT_TRUE(TAttrList_SetAt(list, &fOutline, &attr, index, int32_t(std::strlen(index)), tova_false, -1));
            TAttrName_Tidy(&attr);
        }
        const tova_pix item = TPageOutline_MakeElement(&fOutline, &n, list, -1);
        TAttrName_Tidy(&n);
        EXPECT_NE(item, tova_pix_nil);
        TTree_ChainChildBefore(&fOutline.fTree, parent, tova_pix_nil, item);
        return item;
    }
    // html > head, body > sections as the viewer-content parser leaves them.
    tova_pix BuildDocument()
    {
        EXPECT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        fOutlineMade = true;
        const tova_pix root = TPageOutline_MakeRoot(&fOutline);
        const tova_pix html = Element("html", root);
        Element("head", html);
        const tova_pix body = Element("body", html);
        // These siblings are decoys for the search: a P with the index of the wanted section, and
        // further down a ViewerUser without any index. Only the last ViewerUser matches in both
        // kind and index, and it is the one returned.
        Element("p", body, "1");
        Element("ViewerSystem", body, "0");
        Element("ViewerUser", body);
        const tova_pix user = Element("ViewerUser", body, "1");
        TBrowserPane_StoreDocumentOutline(fViewer->fRootPane, &fOutline);
        return user;
    }

    // The section's element item in the root pane's layout, bound to a box
    // at (x, y) of that size under a page offset of (1, 2); the box.
    tova_pix Bind(tova_pix section, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        TBrowserPane* root = fViewer->fRootPane;
        TPageEditor* editor = &root->fPageLayout.fEditor;
        // The context and the float base are made once per test, and later calls add their boxes
        // to the same base.
        if (!fLayoutStarted) {
            EXPECT_TRUE(TPageLayout_Start(&root->fPageLayout));
            editor->fPageDepot = nullptr;
            fContext = TPageEditor_AppendContext(editor, tova_pix_nil, 0, 0);
            editor->fTopItem = fContext;
            // The context's offset of (1, 2) is what turns a box's own y into a page y: 300
            // becomes 302 and 30 becomes 32.
            Edit<TEditorContextItem>(fContext, [](TEditorContextItem* r) {
                r->fX = 1;
                r->fY = 2;
            });
            fBase = TPageEditor_AppendFloatBase(editor, fContext);
            fLayoutStarted = true;
        }
        // Every call appends a new box, so binding a section a second time points it to the new
        // box and leaves the old one unused in the tree.
        const tova_pix box = TPageEditor_AppendBlock(editor, fBase, tova_pix_nil, 0x10);
        Edit<TEditorBlockItem>(box, [&](TEditorBlockItem* r) {
            r->fX = x;
            r->fY = y;
            r->fWidth = width;
            r->fHeight = height;
        });
        const tova_pix item = TTree_AddZeroNode(&editor->fTree, int32_t(sizeof(TEditorElementItem)));
        // The way from section to box has two steps: the outline element names this item in
        // fEditorElement, and this item names the box in fBox. The two ends lie in different
        // trees.
        Edit<TEditorElementItem>(item, [&](TEditorElementItem* r) { r->fBox = box; });
        TTree_ChainChildBefore(&editor->fTree, box, tova_pix_nil, item);
        auto* element = static_cast<TOutlineElement*>(TTree_LockItem(&fOutline.fTree, section));
        tova_pix bound = item;
        std::memcpy(&element->fEditorElement, &bound, sizeof bound);
        TTree_UnlockItem(&fOutline.fTree, section);
        return box;
    }
    // Copies the record out, lets the caller change it and copies it back, all under one lock. The
    // Record type has to match what the item holds, since its size decides how many bytes are
    // copied. It reaches only the root pane's layout tree, so outline elements are changed
    // separately.
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        TTree* tree = &fViewer->fRootPane->fPageLayout.fEditor.fTree;
        Record record;
        void* bytes = TTree_LockItem(tree, pix);
        std::memcpy(&record, bytes, sizeof record);
        edit(&record);
        std::memcpy(bytes, &record, sizeof record);
        TTree_UnlockItem(tree, pix);
    }

    TBrowserWindow* fViewer = nullptr;
    bool fLayoutStarted = false;
    tova_pix fContext = tova_pix_nil;
    tova_pix fBase = tova_pix_nil;
    TPageOutline fOutline{};
    bool fOutlineMade = false;
};

TEST_F(ViewerWindowTest, AViewerWindowNeedsAllThreeHostValuesAndStartsWithItsWords)
{
    // Each call leaves out one of the three host values, and each is refused.
    EXPECT_EQ(TBrowser_NewViewerWindow(&fBrowser, nullptr, 1, 2), nullptr);
    EXPECT_EQ(TBrowser_NewViewerWindow(&fBrowser, this, 0, 2), nullptr);
    EXPECT_EQ(TBrowser_NewViewerWindow(&fBrowser, this, 1, 0), nullptr);
    // The window from SetUp is still the first in the list, so the refused calls put nothing in
    // front of it.
    EXPECT_EQ(fBrowser.fViewerWindows.fFirst, fViewer);
    EXPECT_EQ(fViewer->fClass, &fBrowser.fViewerClass);
    EXPECT_EQ(fBrowser.fViewerClass.fRecordSize, int32_t(sizeof(TBrowserViewerWindow)));
    EXPECT_TRUE(fViewer->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER);
    // -1 is the starting position, which keeps it distinct from a real position 0.
    EXPECT_EQ(Words()->fViewerPosition, -1);
    EXPECT_EQ(Words()->fViewerDisplayFlags, 0u);
    EXPECT_NE(fViewer->fRootPane, nullptr);
}

TEST_F(ViewerWindowTest, AShownViewerContentIsThePendingContentWithTheViewerOrigin)
{
    // No viewer content is built here: the fixture's address only serves as a non-null pointer, so
    // the test relies on showing it without reading through it.
    auto* viewer = reinterpret_cast<TViewerContent*>(this);
    EXPECT_FALSE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, nullptr));
    EXPECT_FALSE(TBrowser_ShowViewerWindow(&fBrowser, nullptr, viewer));
    ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, viewer));
    TContent* pending = fViewer->fRootPane->fNextContent;
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(TContent_ByFlags(pending) & TOVA_VIEWERWINDOW_ORIGIN_MASK, TOVA_VIEWERWINDOW_ORIGIN);

    TBrowser_StoreContentOrigin(&fBrowser, 0x2400);
    // With this display flag the content takes the browser's stored origin, 0x2400, in place of
    // the viewer's own. The flag is read at each showing, so the same window gives a different
    // result the second time.
    Words()->fViewerDisplayFlags = TOVA_VIEWERWINDOW_BROWSER_ORIGIN;
    ASSERT_TRUE(TBrowser_ShowViewerWindow(&fBrowser, fViewer, viewer));
    EXPECT_EQ(TContent_ByFlags(fViewer->fRootPane->fNextContent) & TOVA_VIEWERWINDOW_ORIGIN_MASK, 0x2400u);
    TBrowser_StoreContentOrigin(&fBrowser, 0x1800);
}

TEST_F(ViewerWindowTest, AFragmentJumpToTheShownDocumentStoresOnlyTheFragment)
{
    // The two answers differ on purpose: a URL without a fragment, or with a bare "#", names the
    // shown document but gives nothing to jump to.
    struct Case {
        const char* url;
        bool same;
        bool jumps;
    } const cases[] = {
        {"http://v/doc#a", true, true},
        {"http://v/doc#part", true, true},
        {"http://v/doc", true, false},
        {"http://v/doc#", true, false},
        {"http://v/other#part", false, false},
    };
    const TURLString none = FixedString_NewCS("http://v/doc#part");
    EXPECT_FALSE(TViewerWindow_IsFragmentJump(fViewer, none)) << "nothing shown yet";
    EXPECT_FALSE(TViewerWindow_DoI18NFragmentJump(fViewer, none));
    TFixedString_Delete(none);
    Show("http://v/doc");
    // The order matters: "#part" has to replace "#a", and the three cases after it must leave the
    // stored fragment alone, since "#part" is what is read back below.
    for (const Case& c : cases) {
        const TURLString url = FixedString_NewCS(c.url);
        EXPECT_EQ(TViewerWindow_IsFragmentJump(fViewer, url), c.same) << c.url;
        EXPECT_EQ(TViewerWindow_DoI18NFragmentJump(fViewer, url), c.jumps) << c.url;
        TFixedString_Delete(url);
    }
    TBrowserPane* root = fViewer->fRootPane;
    EXPECT_EQ(root->fNextContent, nullptr) << "nothing is loaded";
    // The stored text includes the "#". It is a handle, so it is locked for reading and unlocked
    // afterwards.
    const TString fragment = TContent_FragmentText(root->fContent);
    ASSERT_NE(fragment, tova_vhandle_nil);
    EXPECT_STREQ(static_cast<const char*>(tova2::tova_std_vhandle_lock(fragment)), "#part");
    tova2::tova_std_vhandle_unlock(fragment);
    EXPECT_EQ(TContent_FragmentCharSetID(root->fContent), -1) << "the fragment keeps the URL's escapes";
    const auto notices = Queued(TOVA_BROWSER_CMD_PANE_DOC_STATE);
    // Two of the five cases jump, and each jump queues one notice; the others queue none.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].fPaneState.fState, 1);
}

TEST_F(ViewerWindowTest, ATextItemsSectionIsFoundByItsIndexAmongTheBodysSections)
{
    // A value other than 0, so that the check below shows y is set to 0 on failure and not just
    // left alone.
    int32_t y = 7;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 1, &y)) << "no document";
    EXPECT_EQ(y, 0);
    EXPECT_EQ(TViewerWindow_FindItemElement(fViewer, 1), tova_pix_nil) << "no document";
    const tova_pix user = BuildDocument();
    EXPECT_EQ(TViewerWindow_FindItemElement(fViewer, 1), user) << "the P of the same index is no section";
    // The other kind of section, ViewerSystem, is found by its index as well.
    const tova_pix system = TViewerWindow_FindItemElement(fViewer, 0);
    EXPECT_NE(system, tova_pix_nil);
    EXPECT_NE(system, user);
    // No section carries index 2, so the search ends with nil.
    EXPECT_EQ(TViewerWindow_FindItemElement(fViewer, 2), tova_pix_nil);

    // Made, but the section has no box: no position.
    fViewer->fRootPane->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    y = 7;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 1, &y));
    EXPECT_EQ(y, 0);
}

TEST_F(ViewerWindowTest, ATextItemsPositionIsItsSectionBoxsPageY)
{
    const tova_pix user = BuildDocument();
    const tova_pix system = TViewerWindow_FindItemElement(fViewer, 0);
    Bind(user, 5, 300, 100, 40);
    Bind(system, 5, 30, 100, 0);
    // The box is already bound, so the missing flag alone is what makes the first lookup fail.
    fViewer->fRootPane->fPaneFlag &= ~TOVA_PANE_PAGEMAKER_DONE;
    int32_t y = 7;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 1, &y)) << "the page is not made yet";
    EXPECT_EQ(y, 0);
    fViewer->fRootPane->fPaneFlag |= TOVA_PANE_PAGEMAKER_DONE;
    EXPECT_TRUE(TViewerWindow_GetViewerContentY(fViewer, 1, &y));
    // The box's y of 300 plus the context's offset of 2.
    EXPECT_EQ(y, 302);
    y = 7;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 0, &y)) << "a box without height";
    EXPECT_EQ(y, 0);
    // Rebinds the section to a box of one by one, the smallest that has a position: 30 + 2 = 32.
    // Taking its width away then makes the lookup fail even though the height is still 1.
    const tova_pix box = Bind(system, 5, 30, 1, 1);
    EXPECT_TRUE(TViewerWindow_GetViewerContentY(fViewer, 0, &y));
    EXPECT_EQ(y, 32);
    Edit<TEditorBlockItem>(box, [](TEditorBlockItem* r) { r->fWidth = 0; });
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 0, &y)) << "a box without width";

    // A section bound to anything but a block box is reported and has no position.
    TOutlineElement element;
    // The element is copied under the lock just to learn which layout item it is bound to.
    std::memcpy(&element, TTree_LockItem(&fOutline.fTree, user), sizeof element);
    TTree_UnlockItem(&fOutline.fTree, user);
    // fBase is the float base and not a block, so the lookup follows a valid link to an item of
    // the wrong type.
    Edit<TEditorElementItem>(element.fEditorElement, [&](TEditorElementItem* r) { r->fBox = fBase; });
    // Has to exist before the lookup, so that it catches the assert that the lookup raises; the
    // text compared below is the failed condition itself.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TViewerWindow_GetViewerContentY(fViewer, 1, &y));
    EXPECT_TRUE(asserts.Saw("item->uObject.fType->fID == TOVA_EDITOR_TYPEID_BLOCK"));
}

}  // namespace
