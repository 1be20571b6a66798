// Frames and inline frames in the layout: frame sets divide their panes at
// the rectangles their rows and columns give, frames load their documents
// into the panes, inline frames reserve their box and get a pane of their own.
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libwww/layout/tova_editor_frame.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_frame_neighbours.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace tova2;

namespace {

// Compared member by member; the stream operator lets a failed expectation print the rectangles.
struct Rect {
    int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.x << "," << r.y << "," << r.w << "," << r.h << ")";
}

// The host's frame windows: each parent's area is shared out as the core's
// frame-set sizing gives it, cells row by row, the border width between them.
std::map<uintptr_t, Rect> gRects;
// Handles are plain numbers cast to pointers and are not dereferenced here. The counter only goes
// up, so a pane of a later case cannot pick up a rectangle that an earlier case left in gRects.
uintptr_t gNextHandle = 5000;

// Fills out_panes row by row, so the cell in row j and column i lands at j * cols + i, and returns
// the number of cells. The parent must already have its rectangle in gRects; for an unknown parent
// the lookup would add one of zero size.
int32_t MakeFramePanes(void*, TDisplayHandle, CDisplayPane* parent, const TFrameSetSchema* schema,
                       CDisplayPane** out_panes)
{
    const Rect area = gRects[reinterpret_cast<uintptr_t>(parent)];
    // The sizing writes its results into the schema, and the caller's is const. The entries follow
    // the header in the same block, so the copy takes the full structure size and not sizeof.
    std::vector<char> copy(reinterpret_cast<const char*>(schema),
                           reinterpret_cast<const char*>(schema) + TFrameSetSchema_StructSize(schema));
    auto* sized = reinterpret_cast<TFrameSetSchema*>(copy.data());
    TFrameSetSchema_ToPixelSizeX(sized, area.w, area.h, area.w, area.h);
    const TFrameSetSchemaEntry* e = TFrameSetSchema_Entries(sized);
    const int32_t cols = sized->fHorizontalCount, rows = sized->fVerticalCount;
    int32_t y = area.y;
    for (int32_t j = 0; j < rows; ++j) {
        int32_t x = area.x;
        // The entries hold the columns first and then the rows, so row j is found at cols + j.
        const int32_t h = e[cols + j].fScreenSize;
        for (int32_t i = 0; i < cols; ++i) {
            const uintptr_t handle = ++gNextHandle;
            gRects[handle] = {x, y, e[i].fScreenSize, h};
            out_panes[j * cols + i] = reinterpret_cast<CDisplayPane*>(handle);
            // The spacing lies between cells: widths 100, 90 and 46 with a border of 2 start at 0,
            // 102 and 194 and end exactly at 240.
            x += e[i].fScreenSize + sized->fSpacing;
        }
        y += h + sized->fSpacing;
    }
    return cols * rows;
}

// The common host table with one slot replaced. It is a global because the window keeps its
// address.
const TAWSDisplayProcs kFrameHost = [] {
    TAWSDisplayProcs d = browser_pane_test::kHostDisplay;
    d.fSlots[kDisplay_CreateFramePanes] = reinterpret_cast<void*>(&MakeFramePanes);
    return d;
}();

// Sets an editor of its own on the root pane of PaneTest and answers the host's pane creation with
// MakeFramePanes. Here fRoot is a pane and not a tree item; the items of the page hang below
// fEditor.fTree.fRootPix.
class EditorFrameTest : public browser_pane_test::PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        TFrameNeighbours_StandInReset();
        gRects.clear();
        fWindow->fAWSDisplay = &kFrameHost;
        // All expected rectangles start from this 240 by 300 area. It has to be entered before any
        // frame set is set up, as the sub-panes are cut from it.
        gRects[fRoot->fPaneHandle] = {0, 0, 240, 300};
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        TPageEditor_Setup(&fEditor, nullptr, fRoot);
        fEditor.fElementStyles = &fStyles;
        fEditor.fNetDoc = &fNetDoc;
        fEditor.fDocument = &fDocument;
        // Relative sources are resolved against this address.
        fNetDoc.fBaseURL = FixedString_NewCS("http://host/dir/");
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        ASSERT_TRUE(TPageDepot_Setup(&fRoot->fPageDepot, tova_false));
        // A global, so TearDown puts it back to null for the tests that follow.
        gTova2DepotFonts = &layout_depot_fonts::kSizedFonts;
    }
    void TearDown() override
    {
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        TPageDepot_Tidy(&fRoot->fPageDepot, tova_false);
        gTova2DepotFonts = nullptr;
        // The references collected by Style() go back before the store they belong to is
        // finalized, and after the editor that used them is gone.
        for (tova_pix& ref : fRefs)
            TElementStyle_Release(&ref, &fStyles);
        TElementStyleStore_Finalize(&fStyles);
        if (fDocument.fText)
            tova2::tova_std_vhandle_free(fDocument.fText);
        TFixedString_Delete(fNetDoc.fBaseURL);
        PaneTest::TearDown();
    }
    // The page and the pane as they were before the frames were set up.
    void Fresh(bool editor_made = true)
    {
        // Besides the panes this drops the stored lengths, the border entries and the queued
        // commands, so the next case counts only its own loads. The editor is left tidied: the
        // caller has to run TPageEditor_Init again before using it. Pass false when that call
        // failed and there is nothing to tidy.
        TBrowserPane_DeleteTree(fRoot, TOVA_PANE_RESET_RELAYOUT);
        TFrameSetLengths_Reset(&fRoot->fFrameSet, tova_false);
        if (fRoot->fFrameAttributes)
            tova2::tova_std_handle_free(fRoot->fFrameAttributes);
        // Cleared after the free, so a second call does not free the handle again.
        fRoot->fFrameAttributes = tova_handle_nil;
        fRoot->fPaneFlag &= ~TOVA_PANE_FRAMESETS;
        const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
        TBrowser_CancelCommands(&fBrowser, &all);
        if (editor_made)
            TPageEditor_Tidy(&fEditor);
        TFrameNeighbours_StandInReset();
        fEditor.fEditorFlag = 0;
    }
    // The text goes into the page text; its offset and length.
    struct Span {
        int32_t fOffset = 0, fLength = 0;
    };
    // Appends to the page text and replaces the document's handle with one holding the whole text.
    // Earlier text keeps its place, so spans given out before stay right. On an empty page "30%,*"
    // gives offset 0 and length 5, and an empty text after it gives offset 5 and length 0.
    Span Text(const std::string& text)
    {
        const Span span{int32_t(fText.size()), int32_t(text.size())};
        fText += text;
        if (fDocument.fText)
            tova2::tova_std_vhandle_free(fDocument.fText);
        fDocument.fText = tova2::tova_std_vhandle_alloc(int32_t(fText.size()));
        std::memcpy(tova2::tova_std_vhandle_lock(fDocument.fText), fText.data(), fText.size());
        tova2::tova_std_vhandle_unlock(fDocument.fText);
        return span;
    }
    // The set is not bound to a pane; TopSet() does that for the outermost one, and nested sets
    // are passed on as they are.
    TEditorFrameSetItem Set(const std::string& rows, const std::string& cols, int32_t border)
    {
        TEditorFrameSetItem set{};
        const Span r = Text(rows), c = Text(cols);
        set.fRowsOffset = r.fOffset, set.fRowsLength = r.fLength;
        set.fColsOffset = c.fOffset, set.fColsLength = c.fLength;
        set.fBorderColor = TOVA_EDITOR_FRAME_BORDER_COLOR;
        set.fFrameBorder = 1;
        set.fBorderWidth = border;
        return set;
    }
    TEditorFrameItem Frame(const std::string& name, const std::string& src, uint32_t color = 0xC0C0C0,
                           int32_t noresize = 0)
    {
        TEditorFrameItem frame{};
        const Span n = Text(name), s = Text(src);
        frame.fFrame.fNameOffset = n.fOffset, frame.fFrame.fNameLength = n.fLength;
        frame.fFrame.fSrcOffset = s.fOffset, frame.fFrame.fSrcLength = s.fLength;
        frame.fFrame.fMarginWidth = frame.fFrame.fMarginHeight = -1;
        frame.fBorderColor = color;
        frame.fFrameBorder = 1;
        frame.fNoResize = noresize;
        return frame;
    }
    // The page's top frame set, bound to the page's pane.
    tova_pix TopSet(TEditorFrameSetItem set)
    {
        set.fBrowserPane = fRoot;
        const tova_pix element = TPageEditor_AppendFrameSetElement(&fEditor, fEditor.fTree.fRootPix, tova_pix_nil, &set);
        EXPECT_NE(element, tova_pix_nil);
        return element;
    }
    // The way from an element to its layout item; the editor's top item is the box of the top set,
    // not its element.
    tova_pix Box(tova_pix element) { return Read<TEditorElementItem>(element).fBox; }
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record r;
        std::memcpy(&r, TTree_LockItem(&fEditor.fTree, pix), sizeof r);
        TTree_UnlockItem(&fEditor.fTree, pix);
        return r;
    }
    // The leaf panes below the pane, in order, with their rectangles.
    void Leaves(TBrowserPane* pane, std::vector<Rect>* out)
    {
        if (!pane->fFirstChild) {
            out->push_back(gRects[pane->fPaneHandle]);
            return;
        }
        for (TBrowserPane* sub = pane->fFirstChild; sub; sub = sub->fNext)
            Leaves(sub, out);
    }
    // Three words for each column and then for each row; a set of two by two gives 12. The counts
    // and the handle exist only after the frames were set up.
    std::vector<int32_t> Attributes(TBrowserPane* pane)
    {
        const int32_t n = 3 * (pane->fFrameSet.fColCount + pane->fFrameSet.fRowCount);
        const auto* words = static_cast<const int32_t*>(tova2::tova_std_handle_lock(pane->fFrameAttributes));
        std::vector<int32_t> out(words, words + n);
        tova2::tova_std_handle_unlock(pane->fFrameAttributes);
        return out;
    }
    // Reads by the stored length and not up to a terminator. A nil handle becomes a text of its
    // own, so a missing name shows up as a plain mismatch.
    static std::string Str(TFixedString s)
    {
        if (!s)
            return "(nil)";
        const auto* b = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(s));
        std::string text(b->fText, size_t(b->fLength));
        tova2::tova_std_handle_unlock(s);
        return text;
    }

    TElementStyleStore fStyles{};
    TPageEditor fEditor{};
    TNetDoc fNetDoc{};
    TEditorDocument fDocument{};
    std::string fText;
    // Holds the style references made by the inline-frame tests until TearDown.
    std::vector<tova_pix> fRefs;
};

TEST_F(EditorFrameTest, FrameSetsLayTheirPanesOutAtTheRectanglesTheirLengthsGive)
{
    struct Child {
        bool set;
        std::string rows, cols;  // of a nested set, whose frames are two
    };
    struct Case {
        const char* what;
        std::string rows, cols;
        int32_t border;
        std::vector<Child> children;
        std::vector<Rect> want;
    } cases[] = {
        // 294 = 300 - 6: 30% is 88, the star the other 206.
        {"a percentage and a star, no cols", "30%,*", "", 6, {{false}, {false}},
         {{0, 0, 240, 88}, {0, 94, 240, 206}}},
        // 236 = 240 - 2 * 2: 100, then 136 in three shares (90, 45 and the pixel left over).
        {"pixels and stars", "", "100,2*,*", 2, {{false}, {false}, {false}},
         {{0, 0, 100, 300}, {102, 0, 90, 300}, {194, 0, 46, 300}}},
        // Pixels alone are stretched over the whole pane.
        {"pixels only", "100,100", "", 0, {{false}, {false}}, {{0, 0, 240, 150}, {0, 150, 240, 150}}},
        // 117 each side of the border; the nested set splits 294 into 147 and 147.
        {"nested", "", "50%,*", 6, {{true, "*,*", ""}, {false}},
         {{0, 0, 117, 147}, {0, 153, 117, 147}, {123, 0, 117, 300}}},
        // A lone star is a share of one; two rows of two.
        {"rows and columns", "*,3*", "*,*", 0, {{false}, {false}, {false}, {false}},
         {{0, 0, 120, 75}, {120, 0, 120, 75}, {0, 75, 120, 225}, {120, 75, 120, 225}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already made an editor, so even the first case tidies it here and makes a new
        // one.
        Fresh();
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        const tova_pix top = TopSet(Set(c.rows, c.cols, c.border));
        // Counts on through nested sets, so each frame of a case has its own name.
        int32_t n = 0;
        for (const Child& child : c.children) {
            if (!child.set) {
                const TEditorFrameItem f = Frame("f" + std::to_string(n++), "http://host/a.html");
                ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
                continue;
            }
            // The temporary set lives until the end of the full expression, which covers the whole
            // call.
            const tova_pix nested = TPageEditor_AppendFrameSetElement(&fEditor, top, tova_pix_nil,
                                                                      &static_cast<const TEditorFrameSetItem&>(
                                                                          Set(child.rows, child.cols, c.border)));
            ASSERT_NE(nested, tova_pix_nil);
            for (int32_t k = 0; k < 2; ++k) {
                const TEditorFrameItem f = Frame("f" + std::to_string(n++), "http://host/a.html");
                ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, nested, tova_pix_nil, &f), tova_pix_nil);
            }
        }
        // A nested set must not take over as top item, although it was appended later.
        EXPECT_EQ(fEditor.fTopItem, Box(top));
        // One call on the top item sets up the nested sets as well.
        ASSERT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
        std::vector<Rect> got;
        Leaves(fRoot, &got);
        // In the nested case the two halves of the left column come first, at 0 and 153 (147 + 6),
        // and then the right column at 123 (117 + 6).
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(fRoot->fFrameSpacing, c.border);
        EXPECT_TRUE(fRoot->fPaneFlag & TOVA_PANE_FRAMESET);
        EXPECT_EQ(Queued(TOVA_BROWSER_CMD_LOAD).size(), got.size()) << "every frame asks for its document";
    }
}

TEST_F(EditorFrameTest, AFrameSetWithoutColsHasOneColumnOfStar)
{
    fBrowser.fPref.fValue[102] = 1;  // the pane-display notices are on
    const tova_pix top = TopSet(Set("40%,*", "", 6));
    for (int32_t k = 0; k < 2; ++k) {
        const TEditorFrameItem f = Frame("", "http://host/a.html");
        ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
    }
    ASSERT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
    EXPECT_EQ(fRoot->fFrameSet.fColCount, 1);
    EXPECT_EQ(fRoot->fFrameSet.fRowCount, 2);
    // An empty list is replaced by a single star, so a set has at least one row and one column.
    // The rows are kept as written, in percent and stars; pixel sizes exist only in the host's
    // copy.
    EXPECT_EQ(Str(fRoot->fFrameSet.fCols), "*");
    EXPECT_EQ(Str(fRoot->fFrameSet.fRows), "40%,*");
    // A pane without content hears that it starts showing sub-panes.
    std::vector<int32_t> states;
    for (const TBrowserCommand& cmd : Queued(TOVA_BROWSER_CMD_PANE_DISPLAY))
        states.push_back(cmd.fPaneDisplay.fState);
    EXPECT_EQ(states, (std::vector<int32_t>{0, 3}));
}

TEST_F(EditorFrameTest, TheBorderEntriesComeFromTheChildrenRowByRow)
{
    struct Case {
        const char* what;
        std::string rows, cols;
        int32_t frames;
        int32_t noresize_at;  // -1 none
        // In the first case column 0 holds children 1 and 3 and ends with colour 3, so the later
        // child wins. The empty fourth cell puts the default colour on row 1 but leaves column 1
        // at colour 2.
        std::vector<int32_t> want;  // per column, then per row: colour, no-resize, frameborder
    } cases[] = {
        // Colour k + 1 for the k-th child; the second row is partly filled and takes the default.
        {"a partly filled second row", "*,*", "*,*", 3, -1, {3, 0, 1, 2, 0, 1, 2, 0, 1, 0xC0C0C0, 0, 1}},
        {"noresize marks its column and its row", "*,*", "*,*", 4, 1, {3, 0, 1, 4, 1, 1, 2, 1, 1, 4, 0, 1}},
        // Fewer than a row: the rest of the first row's columns default, the other rows stay zero.
        {"less than a row", "*,*", "*,*,*", 1, -1, {1, 0, 1, 0xC0C0C0, 0, 1, 0xC0C0C0, 0, 1, 1, 0, 1, 0, 0, 0}},
        // More children than cells: only the first columns x rows count.
        {"more children than cells", "*", "*,*", 4, 3, {1, 0, 1, 2, 0, 1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        const tova_pix top = TopSet(Set(c.rows, c.cols, 0));
        for (int32_t k = 0; k < c.frames; ++k) {
            // The no-resize mark adds up where the colour is overwritten. With child 2 marked,
            // column 1 keeps the mark although child 4 below it has none, while its colour becomes
            // 4. In the last case the marked child is past the two cells and has no effect.
            const TEditorFrameItem f = Frame("", "http://host/a.html", uint32_t(k + 1), k == c.noresize_at);
            ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
        }
        ASSERT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
        EXPECT_EQ(Attributes(fRoot), c.want);
    }
}

TEST_F(EditorFrameTest, FramesAreNamedAndLoadTheirDocumentsOrAnEmptyPage)
{
    const tova_pix top = TopSet(Set("*,*,*", "", 0));
    const TEditorFrameItem frames[] = {
        Frame("menu", "menu.html"),  // against the document's base
        Frame("", ""),               // no src: an empty page
        Frame("main", "http://other/m.html"),
    };
    for (const TEditorFrameItem& f : frames)
        ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
    ASSERT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
    TBrowserPane* menu = fRoot->fFirstChild;
    // The tests below follow the chain of siblings, so a missing pane has to stop the test here.
    ASSERT_TRUE(menu && menu->fNext && menu->fNext->fNext);
    TBrowserPane* empty = menu->fNext;
    TBrowserPane* main = empty->fNext;
    EXPECT_EQ(Str(menu->fNameStr), "menu");
    EXPECT_EQ(empty->fNameStr, tova_handle_nil);
    EXPECT_EQ(Str(main->fNameStr), "main");
    const auto loads = Queued(TOVA_BROWSER_CMD_LOAD);
    // Three frames but two loads: the one without a source gets its empty page without a request
    // to the queue.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].fLoad.fPane, menu);
    EXPECT_EQ(Str(loads[0].fLoad.fContentRequest.fURL), "http://host/dir/menu.html");
    // The parent pane is named as the one that asks, not the frame itself.
    EXPECT_EQ(loads[0].fLoad.fRequestingPane, fRoot);
    EXPECT_EQ(loads[1].fLoad.fPane, main);
    EXPECT_EQ(Str(loads[1].fLoad.fContentRequest.fURL), "http://other/m.html");
    EXPECT_TRUE(empty->fPaneFlag & 0x1000u) << "the frame without src shows an empty page";
    EXPECT_FALSE(menu->fPaneFlag & 0x1000u);
    // The frame items hold their panes.
    std::vector<TBrowserPane*> bound;
    // Setting up writes each new pane back into its frame item. The panes come in the order of the
    // items, so walking both lists side by side must match.
    for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fEditor.fTopItem); p; p = TTree_Next(&fEditor.fTree, p))
        bound.push_back(Read<TEditorFrameItem>(p).fFrame.fPane);
    EXPECT_EQ(bound, (std::vector<TBrowserPane*>{menu, empty, main}));
}

TEST_F(EditorFrameTest, ARestoredFrameLoadsNothingAndAFailedRestoreShowsAnEmptyPage)
{
    // An answer of 0 means the frame was restored. With -1 the frame falls back to an empty page
    // and the setup still succeeds. Only running out of memory makes the whole setup fail.
    struct Case {
        int32_t answer;
        bool want_ok, want_empty;
    } cases[] = {{0, true, false}, {-1, true, true}, {TOVA_E_NOMEM, false, false}};
    for (const Case& c : cases) {
        Fresh();
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        TFrameNeighbours_StandIn()->fAnswers = tova_true;
        TFrameNeighbours_StandIn()->fRestoreAnswer = c.answer;
        const tova_pix top = TopSet(Set("*", "", 0));
        const TEditorFrameItem f = Frame("", "http://host/a.html");
        ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
        EXPECT_EQ(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem), c.want_ok);
        // Even after a failed restore the frame's own source is not loaded in its place.
        EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_LOAD).empty());
        // The pane is there in all three cases, including the one that reports failure, so it is
        // left to Fresh() to delete it.
        ASSERT_NE(fRoot->fFirstChild, nullptr);
        EXPECT_EQ((fRoot->fFirstChild->fPaneFlag & 0x1000u) != 0, c.want_empty);
    }
}

TEST_F(EditorFrameTest, TextsOutsideThePageTextCountAsMissing)
{
    TEditorFrameSetItem set = Set("*,*", "", 0);
    // The length is still the 3 of "*,*", but the offset is far outside. Both lists count as
    // missing and become one star each, which leaves one cell instead of two.
    set.fRowsOffset = 1 << 30;  // past the end
    set.fColsOffset = -4, set.fColsLength = 2;
    const tova_pix top = TopSet(set);
    TEditorFrameItem f = Frame("x", "http://host/a.html");
    // The name starts inside the text and runs past its end. It is dropped as a whole, not cut to
    // what is there.
    f.fFrame.fNameLength = 1000;
    f.fFrame.fSrcOffset = 1 << 30;
    ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
    ASSERT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
    EXPECT_EQ(Str(fRoot->fFrameSet.fRows), "*");
    EXPECT_EQ(Str(fRoot->fFrameSet.fCols), "*");
    ASSERT_NE(fRoot->fFirstChild, nullptr);
    EXPECT_EQ(fRoot->fFirstChild->fNameStr, tova_handle_nil);
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_LOAD).empty());
    EXPECT_TRUE(fRoot->fFirstChild->fPaneFlag & 0x1000u) << "an empty page in place of an unusable src";
}

TEST_F(EditorFrameTest, AFrameSetPastThePaneLimitsMakesNoPanesAndPostsTheLoadError)
{
    // Two by two needs four panes where two are allowed. The number comes from the lengths and not
    // from the children, of which there is only one.
    fWindow->fMaxPanes = 2;
    const tova_pix top = TopSet(Set("*,*", "*,*", 0));
    const TEditorFrameItem f = Frame("", "http://host/a.html");
    ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
    // Being over the limit is reported through the queue and not by the result, which is false
    // only for real failures such as lack of memory.
    EXPECT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    const auto errors = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fErrorNotice.fReason, 3);
    // The number of panes the set asked for; an inline frame over the limit reports 1 in the same
    // field.
    EXPECT_EQ(errors[0].fErrorNotice.fValue, 4);
    EXPECT_FALSE(fRoot->fPaneFlag & TOVA_PANE_FRAMESETS);
}

TEST_F(EditorFrameTest, HeldFramesAreSetUpOnlyOnceReleased)
{
    const tova_pix top = TopSet(Set("*", "", 0));
    const TEditorFrameItem f = Frame("", "http://host/a.html");
    ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
    fEditor.fEditorFlag |= TOVA_EDITOR_FLAG_FRAMES_HELD;
    // A held page answers true without doing anything, so the result does not tell whether the
    // panes exist. Nothing is queued for later either: the caller has to call again once the flag
    // is cleared.
    EXPECT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    fEditor.fEditorFlag &= ~TOVA_EDITOR_FLAG_FRAMES_HELD;
    EXPECT_TRUE(TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem));
    EXPECT_NE(fRoot->fFirstChild, nullptr);
    EXPECT_TRUE(fEditor.fEditorFlag & TOVA_EDITOR_FLAG_FRAMEPANE);
}

TEST_F(EditorFrameTest, TheFormattingPassSetsUpAFramePagesFrames)
{
    const tova_pix top = TopSet(Set("*,*", "", 0));
    for (int32_t k = 0; k < 2; ++k) {
        const TEditorFrameItem f = Frame("", "http://host/a.html");
        ASSERT_NE(TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f), tova_pix_nil);
    }
    TEditorFormatRequest request{};
    // For a page whose top item is a frame set, the full pass divides the pane instead of laying
    // out blocks. The test itself never calls TPageEditor_SetUpFrames.
    EXPECT_TRUE(TPageEditor_FormatAll(&fEditor, &request));
    std::vector<Rect> got;
    Leaves(fRoot, &got);
    EXPECT_EQ(got, (std::vector<Rect>{{0, 0, 240, 150}, {0, 150, 240, 150}}));
}

TEST_F(EditorFrameTest, AFrameOutsideAFrameSetIsRefused)
{
    // Created first, so that the assertion raised by the refused call is recorded.
    TovaExpectAsserts asserts;
    const TEditorFrameItem f = Frame("", "");
    EXPECT_EQ(TPageEditor_NewFrame(&fEditor, tova_pix_nil, tova_pix_nil, &f), tova_pix_nil);
    EXPECT_GE(asserts.Count(), 1);
}

TEST_F(EditorFrameTest, SettingUpFramesLeaksNothingWhenMemoryRunsOut)
{
    // The records and their texts are made before the failing attempts, so only allocations of the
    // editor and the frame setup are put to the test. One frame has a source and one has none,
    // which covers both the load and the empty page.
    TEditorFrameSetItem set = Set("*,*", "", 2);
    set.fBrowserPane = fRoot;
    const TEditorFrameItem frames[] = {Frame("a", "x.html"), Frame("b", "")};
    // Each attempt begins with its own TPageEditor_Init, so the editor from SetUp has to go first.
    TPageEditor_Tidy(&fEditor);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      const bool made = TPageEditor_Init(&fEditor);
                      bool ok = made;
                      if (ok) {
                          fEditor.fEditorFlag = 0;
                          // Calls the editor directly because TopSet() would record a test failure
                          // when an append runs out of memory, and here that is an expected
                          // outcome.
                          const tova_pix top =
                              TPageEditor_AppendFrameSetElement(&fEditor, fEditor.fTree.fRootPix, tova_pix_nil, &set);
                          ok = top != tova_pix_nil;
                          // The first failure skips all the steps after it, as the caller of a
                          // failed append would do.
                          for (const TEditorFrameItem& f : frames)
                              ok = ok && TPageEditor_AppendFrameElement(&fEditor, top, tova_pix_nil, &f) != tova_pix_nil;
                          ok = ok && TPageEditor_SetUpFrames(&fEditor, fEditor.fTopItem);
                      }
                      // Runs after success and failure alike, so each attempt starts from the same
                      // state. The editor is tidied only if it was made.
                      Fresh(made);
                      return ok;
                  },
                  [] {},
                  // A new pane's layout goes on without its optional item counters.
                  [] {}),
              5);
    // TearDown tidies the editor, so one has to exist again.
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

}  // namespace

namespace {

using Edit = std::function<void(TElementStyleEdit*)>;

// Inline frames on a page of a block body.
class EditorIFrameTest : public EditorFrameTest {
protected:
    void SetUp() override
    {
        EditorFrameTest::SetUp();
        TFrameNeighbours_StandIn()->fWindow = 77;
        fBody = TPageEditor_AppendBody(&fEditor, tova_pix_nil, Style([](TElementStyleEdit* e) {
                                           TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
                                       }));
        ASSERT_NE(fBody, tova_pix_nil);
    }
    // Makes a style in one edit and remembers its reference for TearDown. The edit holds the
    // address of ref, so the value is read only once the edit has ended.
    tova_pix Style(const Edit& body)
    {
        tova_pix ref = 0;
        TElementStyleEdit edit{};
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &ref, tova_pix_nil));
        body(&edit);
        EXPECT_TRUE(TElementStyle_EndEdit(&edit));
        fRefs.push_back(ref);
        return ref;
    }
    static void Size(TElementStyleEdit* e, int32_t w, int32_t h)
    {
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, w);
        TElementStyle_SetInteger(e, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, h);
    }
    // An inline frame uses the same inner record as a frame of a set, so Frame() builds it and
    // puts the texts into the page text.
    TEditorFrameInfo Info(const std::string& src)
    {
        TEditorFrameInfo info = Frame("inner", src).fFrame;
        return info;
    }
    tova_pix fBody = tova_pix_nil;
};

TEST_F(EditorIFrameTest, AnInlineFrameReservesItsBoxAfterTheTextBeforeItAndShowsItsPane)
{
    // Gives the paragraph something in front of the frame; without it the frame would be first and
    // last child at once and its place in the line would prove nothing.
    const tova_pix text = TPageEditor_BuildText(&fEditor, fBody, 0, 0, 1);
    ASSERT_NE(text, tova_pix_nil);
    TEditorFrameInfo info = Info("in.html");
    tova_pix element = tova_pix_nil;
    ASSERT_NE(TPageEditor_AppendIFrameElement(&fEditor, fBody, Style([](TElementStyleEdit* e) { Size(e, 120, 80); }),
                                              &element, &info),
              tova_pix_nil);
    const auto el = Read<TEditorElementItem>(element);
    // The kind tells how the box takes part in the layout: 29 in the line, and in the test of
    // displays 30 for floated, 31 for absolute and 32 for block.
    EXPECT_EQ(el.fBindType, 29);
    // The frame item is reached in steps: the element's box is an inline item, and that one names
    // the item in the paragraph.
    const tova_pix iframe = Read<TEditorInlineItem>(el.fBox).fParaItem;
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, iframe), uint32_t(TOVA_EDITOR_TYPEID_IFRAME));
    const tova_pix para = TTree_Parent(&fEditor.fTree, iframe);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, para), uint32_t(TOVA_EDITOR_TYPEID_PARAGRAPH));
    EXPECT_EQ(TTree_LastChild(&fEditor.fTree, para), iframe) << "the frame comes after the text in its line";
    EXPECT_NE(TTree_FirstChild(&fEditor.fTree, para), iframe);
    // The depot's inclusion of the style's size, and a sub-pane in its window.
    EXPECT_EQ(TFrameNeighbours_StandIn()->fMade, 1);
    EXPECT_EQ(TFrameNeighbours_StandIn()->fWidth[0], 120);
    EXPECT_EQ(TFrameNeighbours_StandIn()->fHeight[0], 80);
    // The append writes the new pane into the caller's record, so info cannot be const and each
    // frame needs its own.
    TBrowserPane* sub = info.fPane;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub, fRoot->fFirstChild);
    EXPECT_EQ(sub->fWindowHandle, 77u);
    // The rectangle starts at 0, 0 with the size from the style; the pane does not wait for a
    // formatting pass to get it.
    EXPECT_EQ(std::vector<int32_t>(sub->fFrameRect, sub->fFrameRect + 4), (std::vector<int32_t>{0, 0, 120, 80}));
    EXPECT_TRUE(sub->fPaneFlag & TOVA_PANE_IFRAMEROOT);
    TBrowserPane* pane = nullptr;
    uint32_t inclusion = 0;
    // Reads the pane and the inclusion back from the item, which must agree with what the append
    // returned in info.
    TPageEditor_IFrameParts(&fEditor, iframe, &pane, &inclusion);
    EXPECT_EQ(pane, sub);
    EXPECT_EQ(inclusion, 1u);
    // Its document is asked for at once.
    EXPECT_EQ(Str(sub->fNameStr), "inner");
    const auto loads = Queued(TOVA_BROWSER_CMD_LOAD);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].fLoad.fPane, sub);
    EXPECT_EQ(Str(loads[0].fLoad.fContentRequest.fURL), "http://host/dir/in.html");
}

TEST_F(EditorIFrameTest, AnInlineFramesDisplayChoosesItsBox)
{
    // Floated, absolute and block frames get a paragraph to themselves, which is closed at once. A
    // relative one stays in the line like a plain inline frame, and its paragraph remains open for
    // what follows.
    struct Case {
        int32_t display, float_side, position;  // 0: none
        int32_t want_bind;                      // 0: no item
        bool want_closed;
    } cases[] = {
        {TOVA_STYLE_ENUM_BLOCK, 0, 0, 32, true},
        {TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_LEFT, 0, 30, true},
        {TOVA_STYLE_ENUM_INLINE, 0, TOVA_STYLE_ENUM_ABSOLUTE, 31, true},
        {TOVA_STYLE_ENUM_INLINE, 0, TOVA_STYLE_ENUM_RELATIVE, 29, false},
        {TOVA_STYLE_ENUM_NONE, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want_bind);
        // Clears the count of inclusions, so the check for 0 in the last case sees only that case.
        // It also clears the window, which is why that is set again. The page itself is kept, and
        // each case appends to the same body.
        TFrameNeighbours_StandInReset();
        TFrameNeighbours_StandIn()->fWindow = 77;
        const tova_pix style = Style([&](TElementStyleEdit* e) {
            TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, c.display);
            if (c.float_side)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FLOAT, 0, c.float_side);
            if (c.position)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_POSITION, 0, c.position);
            Size(e, 50, 40);
        });
        TEditorFrameInfo info = Info("x.html");
        tova_pix element = tova_pix_nil;
        ASSERT_NE(TPageEditor_AppendIFrameElement(&fEditor, fBody, style, &element, &info), tova_pix_nil);
        const auto el = Read<TEditorElementItem>(element);
        // With display none the append still succeeds and makes the element, but nothing is
        // created for it to show.
        if (c.want_bind == 0) {
            EXPECT_EQ(el.fBox, tova_pix_nil);
            EXPECT_EQ(TFrameNeighbours_StandIn()->fMade, 0) << "no inclusion";
            EXPECT_EQ(info.fPane, nullptr) << "no pane";
            continue;
        }
        EXPECT_EQ(el.fBindType, c.want_bind);
        const tova_pix iframe = Read<TEditorInlineItem>(el.fBox).fParaItem;
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, iframe), uint32_t(TOVA_EDITOR_TYPEID_IFRAME));
        const auto para = Read<TEditorParagraphItem>(TTree_Parent(&fEditor.fTree, iframe));
        EXPECT_EQ((para.fParaFlag & TOVA_EDITOR_PARA_CLOSED) != 0, c.want_closed);
        EXPECT_NE(info.fPane, nullptr);
    }
}

TEST_F(EditorIFrameTest, AnInlineFramePastThePaneLimitsHasNoPaneAndPostsTheLoadError)
{
    // With the limit at the present count there is no room for a single further pane.
    fWindow->fMaxPanes = fWindow->fPaneCount;
    TEditorFrameInfo info = Info("x.html");
    tova_pix element = tova_pix_nil;
    ASSERT_NE(TPageEditor_AppendIFrameElement(&fEditor, fBody, Style([](TElementStyleEdit* e) { Size(e, 10, 10); }),
                                              &element, &info),
              tova_pix_nil);
    EXPECT_EQ(info.fPane, nullptr);
    // The limit is checked before the depot is asked, so no inclusion is left over that would have
    // no pane.
    EXPECT_EQ(TFrameNeighbours_StandIn()->fMade, 0);
    const auto errors = Queued(TOVA_BROWSER_CMD_ERROR_NOTICE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fErrorNotice.fReason, 3);
    EXPECT_EQ(errors[0].fErrorNotice.fValue, 1);
    const tova_pix iframe = Read<TEditorInlineItem>(Read<TEditorElementItem>(element).fBox).fParaItem;
    // The layout keeps the place of the frame, so the page around it looks the same with or
    // without the pane.
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, iframe), uint32_t(TOVA_EDITOR_TYPEID_IFRAME)) << "its box stays";
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_LOAD).empty());
}

TEST_F(EditorIFrameTest, AnInlineFrameWhoseHostMadeNoWindowKeepsItsInclusionButHasNoPane)
{
    // Unlike the pane limit, this shows only after the inclusion has been made, so the inclusion
    // stays. The append succeeds all the same, and nothing is loaded as there is no pane to load
    // into.
    TFrameNeighbours_StandIn()->fWindow = 0;
    TEditorFrameInfo info = Info("x.html");
    tova_pix element = tova_pix_nil;
    ASSERT_NE(TPageEditor_AppendIFrameElement(&fEditor, fBody, Style([](TElementStyleEdit*) {}), &element, &info),
              tova_pix_nil);
    EXPECT_EQ(info.fPane, nullptr);
    EXPECT_EQ(TFrameNeighbours_StandIn()->fMade, 1);
    EXPECT_EQ(fRoot->fFirstChild, nullptr);
    EXPECT_TRUE(Queued(TOVA_BROWSER_CMD_LOAD).empty());
}

TEST_F(EditorIFrameTest, AnInlineFrameThatRunsOutOfMemoryLeavesNothingBehind)
{
    // Styles and infos are made before the attempts, because Style() checks its steps with EXPECT
    // and would report a failed allocation as a test failure.
    const tova_pix block = Style([](TElementStyleEdit* e) {
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
        Size(e, 30, 20);
    });
    const tova_pix plain = Style([](TElementStyleEdit* e) { Size(e, 30, 20); });
    const TEditorFrameInfo first = Info("a.html"), second = Info("b.html");
    // As in the test for frame sets, each attempt makes its own editor.
    TPageEditor_Tidy(&fEditor);
    const auto run = [&] {
                      const bool made = TPageEditor_Init(&fEditor);
                      bool ok = made;
                      if (ok) {
                          const tova_pix body = TPageEditor_AppendBody(&fEditor, tova_pix_nil, block);
                          // Fresh copies for each attempt, since the append writes the pane into
                          // them and Fresh() deletes that pane.
                          TEditorFrameInfo a = first, b = second;
                          tova_pix element = tova_pix_nil;
                          // One frame goes into a line and one is a block, so both ways of placing
                          // the box have to clean up after themselves.
                          ok = body != tova_pix_nil &&
                               TPageEditor_AppendIFrameElement(&fEditor, body, plain, &element, &a) != tova_pix_nil &&
                               TPageEditor_AppendIFrameElement(&fEditor, body, block, &element, &b) != tova_pix_nil;
                      }
                      Fresh(made);
                      TFrameNeighbours_StandIn()->fWindow = 77;
                      return ok;
    };
    // A first run leaves the style store's shared records made.
    ASSERT_TRUE(run());
    EXPECT_GT(Tova2FailEachAllocation(run, [] {}, [] {}), 5);
    // Leaves an editor for TearDown to tidy.
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

}  // namespace
