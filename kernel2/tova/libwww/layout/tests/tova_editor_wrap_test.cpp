// Line breaking and paragraph wrapping: where lines end, what they hold,
// how they move past floats, resume and align, and what a paragraph
// measures for tables. The stand-in depot gives every byte half its font's
// height: 8 pixels in the 16-pixel font used here, 16 for a two-byte letter.
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libtova/i18n/tova_i18n.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tova2;

namespace {

// One laid-out line in the form the tests compare, with x and width in pixels. The defaulted
// comparison lets whole vectors of lines be checked at once.
struct Line {
    std::string fText;  // the line's text bytes, "|" for a line break, "#" for an image
    int32_t fX;
    int32_t fWidth;
    bool operator==(const Line&) const = default;
};
// Lets the test library print the lines of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "{\"" << l.fText << "\", " << l.fX << ", " << l.fWidth << "}";
}

// Builds one closed paragraph in a block 24 pixels wide, three letters of the 16-pixel font. A
// test appends items with Text, Break or Image, calls Wrap and compares Lines with what it
// expects. The page text collects in fText and reaches the document only through StoreText.
class EditorWrapTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fPane = std::make_unique<TBrowserPane>();
        // Zeroed, so that setting bits a test does not choose through SetWindow read as off.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        TPageEditor_Setup(&fEditor, nullptr, fPane.get());
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        // Has to come before the first SetFont, which asks the depot for a font handle.
        fFonts.Start(fPane.get());
        fContext = TPageEditor_AppendContext(&fEditor, tova_pix_nil, 0, 0);
        fBase = TPageEditor_AppendFloatBase(&fEditor, fContext);
        fBlock = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x10);
        // Two inlines, one inside the other. Text goes into the root inline by default; fInline is
        // for the tests that open and close an inline within the paragraph.
        fRootInline = TPageEditor_NewChildInline(&fEditor, tova_pix_nil, tova_pix_nil);
        fInline = TPageEditor_NewChildInline(&fEditor, fRootInline, tova_pix_nil);
        ASSERT_NE(fInline, tova_pix_nil);
        SetFont(fRootInline, 16);
        SetFont(fInline, 16);
        // Ties the block to the inline whose font and line height its text uses by default.
        Edit<TEditorBlockItem>(fBlock, [&](TEditorBlockItem* r) { r->fInline = fRootInline; });
        fPara = TPageEditor_AppendParagraph(&fEditor, fBlock, tova_pix_nil);
        ASSERT_NE(fPara, tova_pix_nil);
        // Closed, so that the last line is made even under a time budget, and with -1 for no width
        // of its own. Tests of an open paragraph clear the flag again.
        Edit<TEditorParagraphItem>(fPara, [](TEditorParagraphItem* r) {
            r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
            r->fWidth = -1;
        });
        fEditor.fDocument = &fDocument;
        fDocument.fCharSet = tova2::TOVA_CHARSET_US_ASCII;
        SetWidth(24);
    }
    void TearDown() override
    {
        // The text handle was allocated by StoreText and belongs to the test, so it is freed here;
        // a test that never stored text has none.
        if (fDocument.fText)
            tova2::tova_std_vhandle_free(fDocument.fText);
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        fFonts.Stop();
        Tova2MemoryTest::TearDown();
    }

    // Gives a copy taken under the lock. A wrap may change or remove the item afterwards without
    // the copy showing it.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&fEditor.fTree, pix)));
        TTree_UnlockItem(&fEditor.fTree, pix);
    }
    // An inline refers to its style through a ref, so a change takes four steps: copy out, change,
    // store, and write the resulting ref back. Without the last step the inline would go on using
    // the ref it had before.
    template <typename Change>
    void EditInlineStyle(tova_pix inline_pix, Change change)
    {
        TEditorInlineStyle style;
        tova_pix ref = Read<TEditorInlineItem>(inline_pix).fStyle;
        TPageEditor_CopyStyleEx(&fEditor, ref, &style, TOVA_EDITOR_STYLEEX_INLINE);
        change(&style);
        TPageEditor_StoreStyleEx(&fEditor, &ref, &style);
        Edit<TEditorInlineItem>(inline_pix, [&](TEditorInlineItem* r) { r->fStyle = ref; });
    }
    // Takes the handle from the depot and sets the metrics by hand: four fifths of the size above
    // the baseline, rounded down, and the rest below. For 16 that is 12 and 4, for 30 it is 24 and
    // 6. The line height equals the size, so there is no leading unless a test adds some.
    void SetFont(tova_pix inline_pix, int32_t px)
    {
        TElementFontStyle request{};
        request.fFontSize = px;
        const uint32_t font = TPageDepot_GetFont(fEditor.fPageDepot, tova_handle_nil, &request, 0);
        EditInlineStyle(inline_pix, [&](TEditorInlineStyle* s) {
            s->fFontHandle = font;
            s->fLineHeight = px;
            s->fAscent = px * 4 / 5;
            s->fDescent = px - px * 4 / 5;
            s->fVerticalAlignEnum = TOVA_STYLE_ENUM_BASELINE;
        });
    }
    // The same copy, change, store and write back as EditInlineStyle, for the block's white-space,
    // alignment and indent.
    template <typename Change>
    void EditBlockBox(Change change)
    {
        TEditorBlockBoxStyle box;
        tova_pix ref = Read<TEditorBlockItem>(fBlock).fBoxStyle;
        TPageEditor_CopyStyleEx(&fEditor, ref, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        change(&box);
        TPageEditor_StoreStyleEx(&fEditor, &ref, &box);
        Edit<TEditorBlockItem>(fBlock, [&](TEditorBlockItem* r) { r->fBoxStyle = ref; });
    }
    void SetWidth(int32_t width)
    {
        Edit<TEditorBlockItem>(fBlock, [&](TEditorBlockItem* r) { r->fContentWidth = width; });
    }
    // Replaces the whole flag word: flags from an earlier call do not add up, and 0 clears them.
    void SetWindow(uint32_t flags) { fPane->fSettings.fFlagA = flags; }

    // Appends page text and a TEXT of it to the paragraph.
    tova_pix Text(const std::string& text, tova_pix inline_pix = tova_pix_nil, int32_t variant = 0)
    {
        // The item refers to its text by byte offset, so the offset is taken before the new bytes
        // are added. After clearing fText a test also has to remove the old items, whose offsets
        // would point into other text.
        const int32_t offset = int32_t(fText.size());
        fText += text;
        return TPageEditor_AppendText(&fEditor, fPara, tova_pix_nil, variant, inline_pix ? inline_pix : fRootInline, offset,
                                      int32_t(text.size()));
    }
    void Break() { TPageEditor_AppendLineBreak(&fEditor, fPara, tova_pix_nil, fRootInline, TOVA_STYLE_ENUM_NONE); }
    // An image takes its size from its inline, so each one gets an inline of its own. The height
    // of 10 stays below the 16-pixel font.
    tova_pix Image(int32_t width)
    {
        const tova_pix image_inline = TPageEditor_NewChildInline(&fEditor, fRootInline, tova_pix_nil);
        SetFont(image_inline, 16);
        EditInlineStyle(image_inline, [&](TEditorInlineStyle* s) {
            s->fWidth = width;
            s->fHeight = 10;
        });
        return TPageEditor_AppendImage(&fEditor, fPara, tova_pix_nil, image_inline, 0);
    }
    // Moves an item to the paragraph's end.
    void MoveToEnd(tova_pix pix)
    {
        // An item can hang in only one place, so it is taken out of the chain first. Chaining
        // before nil then puts it last.
        TTree_Unchain(&fEditor.fTree, pix);
        TTree_ChainChildBefore(&fEditor.fTree, fPara, tova_pix_nil, pix);
    }
    // Replaces the document's text by the whole of fText, with a closing zero byte. The copy goes
    // by length and not by the first zero, because the UTF-16 test has zero bytes inside its text.
    void StoreText()
    {
        if (fDocument.fText)
            tova2::tova_std_vhandle_free(fDocument.fText);
        fDocument.fText = tova2::tova_std_vhandle_alloc(int32_t(fText.size()) + 1);
        ASSERT_TRUE(fDocument.fText);
        std::memcpy(tova2::tova_std_vhandle_lock(fDocument.fText), fText.c_str(), fText.size() + 1);
        tova2::tova_std_vhandle_unlock(fDocument.fText);
    }
    // Stores the text and wraps from a new request. The budget of -1 means no limit, while 0 gives
    // one line per call. The request stays in fRequest, so a test can resume with it or read the
    // overflow and left edge it reports.
    int32_t Wrap(int32_t budget = -1)
    {
        StoreText();
        // Put back before each wrap, so that a second Wrap starts from the same paragraph width as
        // the first.
        Edit<TEditorParagraphItem>(fPara, [&](TEditorParagraphItem* r) { r->fWidth = fParaWidth; });
        TEditorFormatRequest request{};
        request.fTimeLeft = budget;
        fRequest = request;
        return TPageEditor_WrapParagraph(&fEditor, fPara, &fRequest);
    }

    // The lines hang below the paragraph's line root, apart from its items, and come out from top
    // to bottom.
    std::vector<tova_pix> LinePixes()
    {
        std::vector<tova_pix> out;
        const tova_pix root = Read<TEditorParagraphItem>(fPara).fLineRoot;
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, root); l; l = TTree_Next(&fEditor.fTree, l))
            out.push_back(l);
        return out;
    }
    std::string ItemText(tova_pix p)
    {
        switch (TPageEditor_ItemTypeID(&fEditor, p)) {
        case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
            // The fragment's offset counts from the start of the page text, which is the same text
            // as fText.
            const auto f = Read<TEditorFragmentItem>(p);
            return fText.substr(size_t(f.fOffset), size_t(f.fLength));
        }
        // A swallowed break ended no line of its own, so it leaves no trace in the text.
        case TOVA_EDITOR_TYPEID_LINEBREAK: return Read<TEditorLineBreakItem>(p).fSwallowed ? "" : "|";
        case TOVA_EDITOR_TYPEID_IMAGE: return "#";
        default: return "";
        }
    }
    // Turns the laid-out lines into comparable values by walking from the first item of each line
    // to its last. Marks, markers and other items without text add nothing, so they show only in x
    // and width.
    std::vector<Line> Lines()
    {
        std::vector<Line> out;
        for (const tova_pix l : LinePixes()) {
            const TEditorLine line = TPageEditor_ReadLine(&fEditor, l);
            std::string text;
            for (tova_pix p = line.fFirstItem; p; p = TPageEditor_NextLineItem(&fEditor, p)) {
                text += ItemText(p);
                // The line is bounded by its last item, so the walk has to stop there and not run
                // on into the items behind it.
                if (p == line.fLastItem)
                    break;
            }
            out.push_back({text, line.fRect[0], line.fRect[2]});
        }
        return out;
    }

    layout_depot_fonts::DepotFonts fFonts;
    std::unique_ptr<TBrowserPane> fPane;
    TPageEditor fEditor{};
    TEditorDocument fDocument{};
    TEditorFormatRequest fRequest{};
    // The page text collected by Text; fragment offsets index into it.
    std::string fText;
    // Written into the paragraph by Wrap. With -1 it has no width of its own; the alignment test
    // sets 301.
    int32_t fParaWidth = -1;
    tova_pix fContext = tova_pix_nil;
    tova_pix fBase = tova_pix_nil;
    tova_pix fBlock = tova_pix_nil;
    tova_pix fRootInline = tova_pix_nil;
    tova_pix fInline = tova_pix_nil;
    tova_pix fPara = tova_pix_nil;
};

// Widths are bytes times 8. In "collapsed" the line's text keeps its three inner spaces but only
// one is measured: 5 times 8 is 40. In "closing" three letters would fill the 24 pixels, but the
// full stop may not begin a line, so the c goes down with it.
TEST_F(EditorWrapTest, TextBreaksWhereTheHandsetBreaksIt)
{
    struct Case {
        const char* fName;
        std::string fText;
        int32_t fWidth;
        uint32_t fWindow;
        int32_t fWhiteSpace;
        std::vector<Line> fLines;
        // Latin text unless a case names another character set; the Japanese rules show up only in
        // the Shift-JIS cases.
        int32_t fCharSet = tova2::TOVA_CHARSET_US_ASCII;
    };
    const int32_t sjis = tova2::TOVA_CHARSET_SHIFT_JIS;
    const uint32_t fit = TOVA_SETTINGS_FIT;
    const int32_t normal = TOVA_STYLE_ENUM_NORMAL;
    const std::vector<Case> cases = {
        // The space where the line ends is dropped and not counted.
        {"at a space", "ab cd", 24, 0, normal, {{"ab", 0, 16}, {"cd", 0, 16}}},
        // Leading spaces and runs of spaces take no room.
        {"collapsed", "  ab   cd", 100, 0, normal, {{"ab   cd", 0, 40}}},
        {"exactly full", "ab cd", 40, 0, normal, {{"ab cd", 0, 40}}},
        {"long word", "abcdefgh", 24, 0, normal, {{"abcdefgh", 0, 64}}},
        {"long word, emergency", "abcdefgh", 24, fit, normal, {{"abc", 0, 24}, {"def", 0, 24}, {"gh", 0, 16}}},
        {"no word wrap", "abcdef", 24, TOVA_SETTINGS_NO_WRAP, normal, {{"abc", 0, 24}, {"def", 0, 24}}},
        // Outside a window that fits pages into the pane a line feed ends its
        // line where it stands.
        {"line feed", "ab cdefgh\nx", 40, 0, normal, {{"ab cdefgh", 0, 72}, {"x", 0, 8}}},
        {"pre keeps spaces", "a  b\n cd", 100, 0, TOVA_STYLE_ENUM_PRE, {{"a  b", 0, 32}, {" cd", 0, 24}}},
        {"pre, fit", "abcdef", 24, fit, TOVA_STYLE_ENUM_PRE, {{"abc", 0, 24}, {"def", 0, 24}}},
        {"nowrap", "ab cd ef", 24, 0, TOVA_STYLE_ENUM_NOWRAP, {{"ab cd ef", 0, 64}}},
        {"nowrap, fit", "ab cd ef", 24, fit, TOVA_STYLE_ENUM_NOWRAP, {{"ab", 0, 16}, {"cd", 0, 16}, {"ef", 0, 16}}},
        // Under the Japanese rules an opening parenthesis goes along with
        // what follows it; a space after it makes no break.
        {"opening", "ab (cd", 40, 0, normal, {{"ab", 0, 16}, {"(cd", 0, 24}}, sjis},
        {"space after opening", "a ( b", 24, 0, normal, {{"a", 0, 8}, {"( b", 0, 24}}, sjis},
        {"closing", "abc.", 24, TOVA_SETTINGS_NO_WRAP, normal, {{"ab", 0, 16}, {"c.", 0, 16}}, sjis},
        {"closing, latin", "abc.", 24, TOVA_SETTINGS_NO_WRAP, normal, {{"abc", 0, 24}, {".", 0, 8}}},
        // A three-byte letter of UTF-8 is wide: it stands alone between words.
        {"utf-8", "ab\xE3\x81\x82" "cd", 40, 0, normal, {{"ab\xE3\x81\x82", 0, 40}, {"cd", 0, 16}},
         tova2::TOVA_CHARSET_UTF_8},
        {"utf-8, two bytes", "ab\xC3\xA9" "cd", 40, 0, normal, {{"ab\xC3\xA9" "cd", 0, 48}}, tova2::TOVA_CHARSET_UTF_8},
    };
    for (const Case& c : cases) {
        // The lines are taken down first, because they refer to the items that are removed next.
        TPageEditor_UnwrapParagraph(&fEditor, fPara, nullptr);
        // Takes the first child again each round, because after the removal there is no item left
        // to step on from.
        for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fPara); p; p = TTree_FirstChild(&fEditor.fTree, fPara))
            TTree_Remove(&fEditor.fTree, p);
        fText.clear();
        Text(c.fText);
        SetWidth(c.fWidth);
        SetWindow(c.fWindow);
        EditBlockBox([&](TEditorBlockBoxStyle* b) { b->fWhiteSpace = c.fWhiteSpace; });
        fDocument.fCharSet = c.fCharSet;
        // The wrap reports success as 1 and failure as 0. On failure the lines mean nothing, so
        // the test stops here.
        ASSERT_EQ(Wrap(), 1) << c.fName;
        EXPECT_EQ(Lines(), c.fLines) << c.fName;
    }
}

TEST_F(EditorWrapTest, TheFullStopStaysWithItsKanaUnderTheJapaneseRules)
{
    fDocument.fCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;
    const std::string a = "\x82\xA0";
    // Three letters of two bytes, 16 pixels each. Two of them fit into 32, but the full stop may
    // not begin a line, so the second letter moves down with it.
    Text(a + a + "\x81\x42");
    SetWidth(32);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{a, 0, 16}, {a + "\x81\x42", 0, 32}}));
    // With the rules switched off the line simply fills up, and the full stop starts the next one.
    SetWindow(TOVA_SETTINGS_NO_KINSOKU);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{a + a, 0, 32}, {"\x81\x42", 0, 16}}));
    // A window that fits pages into the pane cuts what the rules keep
    // together when it does not fit the line.
    SetWindow(TOVA_SETTINGS_FIT | TOVA_SETTINGS_NO_WRAP);
    // Now one letter fills the line. Keeping the full stop with its letter would need 32 pixels,
    // so each character gets its own line.
    SetWidth(16);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{a, 0, 16}, {a, 0, 16}, {"\x81\x42", 0, 16}}));
    SetWindow(0);
    // A line that ends where a second text begins ends with the first text.
    TTree_Remove(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, fPara));
    // Emptied together with the removal of the old item, so the two texts that follow start at
    // offsets 0 and 2.
    fText.clear();
    Text(a);
    Text(a);
    SetWidth(16);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{a, 0, 16}, {a, 0, 16}}));
}

TEST_F(EditorWrapTest, BytesThatAreNoCharacterEndTheLineButNotTheWrap)
{
    // UTF-16LE text cut inside its last character.
    fDocument.fCharSet = tova2::TOVA_CHARSET_UTF_16LE;
    // The length is given because the text contains zero bytes. Five bytes make two letters of 16
    // pixels and one byte without its other half, which ends up alone on a line, 8 pixels wide.
    Text(std::string("a\0b\0c", 5));
    SetWidth(100);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{std::string("a\0b\0", 4), 0, 32}, {"c", 0, 8}}));
}

TEST_F(EditorWrapTest, LinesMeasureWithTheFontsWidths)
{
    // A built-in font: ASCII 5 pixels, characters of lead 0x82 11, those of
    // lead 0x83 measured by the host (the font's size halved per byte).
    static int16_t widths[TOVA_FONT_WIDTHS];
    for (int32_t i = 0; i < TOVA_FONT_WIDTHS; ++i)
        widths[i] = int16_t(i < 0x80 ? 5 : i == 0x83 ? -1 : 11);
    // The widths are looked up by lead byte, and the -1 stored for 0x83 passes the measuring on to
    // the host. Static storage keeps the table alive for as long as the font may refer to it.
    static const TPageFontDef builtin = {0, nullptr, 0, 0, -1, 0, nullptr, 0, 16, {13, 3, 16, 8}, widths};
    static const TPageFontTable table = {{32, 32, 24, 18, 16, 13, 10, 9}, nullptr, 0, &builtin, 1};
    // Set only around the lookup in SetFont, so the built-in font is found here and the global
    // does not reach into other tests.
    gTova2FontTable = &table;
    SetFont(fRootInline, 17);
    gTova2FontTable = nullptr;
    fDocument.fCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;
    const std::string text = "a\x82\xA0\x83\x40" "b";
    Text(text);
    SetWidth(100);
    ASSERT_EQ(Wrap(), 1);
    // The a and the b take 5 pixels each, the 0x82 letter 11 from the table, and the 0x83 letter
    // 16 from the host: 17 halved is 8, for two bytes.
    EXPECT_EQ(Lines(), (std::vector<Line>{{text, 0, 5 + 11 + 16 + 5}}));
}

// The text of variant 2 adds neither width nor text to the line, so "de" starts at 0 as if nothing
// stood before it.
TEST_F(EditorWrapTest, TextOfTheThirdVariantTakesNoWidth)
{
    Text("abc", tova_pix_nil, 2);
    Text("de");
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"de", 0, 16}}));
    // Each of its characters still has to fit on its own.
    TTree_Remove(&fEditor.fTree, TTree_LastChild(&fEditor.fTree, fPara));
    // Narrower than one letter of 8 pixels. Each letter is then too wide on its own and makes a
    // line, and the line does report the letter's 8 pixels.
    SetWidth(4);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"a", 0, 8}, {"b", 0, 8}, {"c", 0, 8}}));
}

// The float needs 40 + 10 = 50 of the 100 pixels. After "aa" there is room, as 16 + 50 is 66, so
// it sits at the top and the whole line shifts to 50. After 72 pixels of text there is none, so it
// moves down to y 16 and only "cc" stands beside it.
TEST_F(EditorWrapTest, AFloatThatDoesNotFitBesideTheLineStartsTheNext)
{
    const tova_pix context = TPageEditor_AppendContext(&fEditor, fContext, 0, 1);
    const tova_pix base = TPageEditor_AppendFloatBase(&fEditor, context);
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, base, tova_pix_nil, 0x10);
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) {
        // The float's sizes are written by hand, since its block is not formatted in this test.
        r->fWidth = 40;
        r->fMarginRight = 10;
        r->fHeight = 20;
    });
    SetWidth(100);
    struct Case {
        const char* fName;
        std::string fBefore;
        std::vector<Line> fLines;
        int32_t fFloatY;
    };
    const std::vector<Case> cases = {
        {"beside", "aa", {{"aacc", 50, 32}}, 0},
        {"below", "aaaa bbbb", {{"aaaa bbbb", 0, 72}, {"cc", 50, 16}}, 16},
    };
    for (const Case& c : cases) {
        for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fPara); p; p = TTree_FirstChild(&fEditor.fTree, fPara))
            TTree_Remove(&fEditor.fTree, p);
        // The page's float bands start over as one band without floats.
        const tova_pix root = Read<TEditorFloatBaseItem>(fBase).fFloatRoot;
        for (tova_pix b = TTree_FirstChild(&fEditor.fTree, root); b; b = TTree_FirstChild(&fEditor.fTree, root))
            TTree_Remove(&fEditor.fTree, b);
        // A base without any band would not be a valid start, so one empty band takes the place of
        // those removed. Otherwise the float of the first case would still push the second case's
        // lines.
        TTree_ChainChildBefore(&fEditor.fTree, root, tova_pix_nil, TPageEditor_CreateFloatBandItem(&fEditor));
        fText.clear();
        Text(c.fBefore);
        const tova_pix mark = TPageEditor_AppendFloatMark(&fEditor, fPara, tova_pix_nil, 2);
        // The mark only shows where in the text the float occurs; the wrap reaches the box to
        // place through this link.
        Edit<TEditorFloatMarkItem>(mark, [&](TEditorFloatMarkItem* r) { r->fFloatBase = base; });
        Text("cc");
        ASSERT_EQ(Wrap(), 1) << c.fName;
        EXPECT_EQ(Lines(), c.fLines) << c.fName;
        EXPECT_EQ(Read<TEditorFloatBaseItem>(base).fY, c.fFloatY) << c.fName;
        // The lowest bit of the mark's flag is set once the wrap has placed the float, beside the
        // line or below it.
        EXPECT_EQ(Read<TEditorFloatMarkItem>(mark).fMarkFlag & 1, 1u) << c.fName;
    }
}

// The mark stands behind "ab", so the static x is the width of the text before it, two letters of
// 8 pixels. The block hangs under the float base and is reached only through the mark.
TEST_F(EditorWrapTest, APositionedBoxTakesItsStaticPlaceFromTheLine)
{
    Text("ab");
    const tova_pix mark = TPageEditor_AppendAbsoluteMark(&fEditor, fPara, tova_pix_nil);
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x10);
    Edit<TEditorAbsoluteMarkItem>(mark, [&](TEditorAbsoluteMarkItem* r) { r->fBlock = block; });
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Read<TEditorBlockItem>(block).fX, 16);
    // A value no wrap would give here, so that a write by the measuring pass would show.
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fX = 99; });
    ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Read<TEditorBlockItem>(block).fX, 99) << "measuring places nothing";
}

// A break directly after the place where the width ended a line adds no empty line. In "abc " the
// line ends at the space and the break is swallowed. In "abc def" the break ends the second line
// as usual, and a second break after a swallowed one makes a line of its own.
TEST_F(EditorWrapTest, ABreakRightAfterAWidthBreakMakesNoEmptyLine)
{
    struct Case {
        const char* fName;
        std::string fText;
        int32_t fBreaks;
        std::vector<std::string> fLines;
        int32_t fFragments;  // of the first text: a cut after its last byte leaves no empty one
    };
    const std::vector<Case> cases = {
        {"ended by width", "abc def", 1, {"abc", "def|", "x"}, 2},
        {"break swallowed", "abc ", 1, {"abc", "x"}, 1},
        {"second break kept", "abc ", 2, {"abc", "|", "x"}, 1},
    };
    for (const Case& c : cases) {
        for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fPara); p; p = TTree_FirstChild(&fEditor.fTree, fPara))
            TTree_Remove(&fEditor.fTree, p);
        fText.clear();
        Text(c.fText);
        for (int32_t i = 0; i < c.fBreaks; ++i)
            Break();
        Text("x");
        ASSERT_EQ(Wrap(), 1) << c.fName;
        std::vector<std::string> texts;
        for (const Line& l : Lines())
            texts.push_back(l.fText);
        EXPECT_EQ(texts, c.fLines) << c.fName;
        // Counts the pieces the first text was cut into, one for each line it reaches: "abc def"
        // gives two. A cut behind the last byte must not leave an empty piece.
        int32_t fragments = 0;
        for (tova_pix f = TTree_FirstChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, fPara)); f;
             f = TTree_Next(&fEditor.fTree, f))
            ++fragments;
        EXPECT_EQ(fragments, c.fFragments) << c.fName;
        // A wrap from scratch undoes the swallowing.
        ASSERT_EQ(Wrap(), 1);
        EXPECT_EQ(Lines().size(), c.fLines.size()) << c.fName;
    }
}

TEST_F(EditorWrapTest, AZeroBudgetMakesOneLinePerCallAndTheSameLines)
{
    // A paragraph of no width of its own is centred in its lines' own widths.
    EditBlockBox([](TEditorBlockBoxStyle* b) { b->fTextAlign = TOVA_STYLE_ENUM_CENTER; });
    Text("aa bb cc dd");
    ASSERT_EQ(Wrap(), 1);
    const std::vector<Line> whole = Lines();
    ASSERT_EQ(whole.size(), 4u);
    // Makes the first line only. The place to go on from is kept in the editor, in
    // fNextPixInParagraph, and is nil once the paragraph is done.
    ASSERT_EQ(Wrap(0), 1);
    int32_t calls = 1;
    while (fEditor.fNextPixInParagraph != tova_pix_nil) {
        EXPECT_EQ(int32_t(Lines().size()), calls);
        // Calls the function directly with the kept request. Wrap would store the text again and
        // reset the paragraph's width and request in the middle of the work.
        ASSERT_EQ(TPageEditor_WrapParagraph(&fEditor, fPara, &fRequest), 1);
        ++calls;
    }
    EXPECT_EQ(Lines(), whole);
    // Four lines of 16 pixels: the height adds up over the calls just as in a single wrap.
    EXPECT_EQ(Read<TEditorParagraphItem>(fPara).fHeight, 64);
}

TEST_F(EditorWrapTest, AWrapWithoutBudgetStartsOverDespiteAPendingResume)
{
    Text("aa");
    Break();
    Text("bb");
    // Stops after the first line and leaves a resume pending, which the next wrap must not pick
    // up.
    ASSERT_EQ(Wrap(0), 1);
    ASSERT_NE(fEditor.fNextPixInParagraph, tova_pix_nil);
    // Without a budget the wrap begins at the first item again. Had it gone on from the pending
    // place, "aa" would be missing or doubled.
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"aa|", 0, 16}, {"bb", 0, 16}}));
    EXPECT_EQ(fEditor.fNextPixInParagraph, tova_pix_nil);
}

TEST_F(EditorWrapTest, MeasuringAParagraphDropsItsPendingResume)
{
    Text("aa bb cc");
    ASSERT_EQ(Wrap(0), 1);
    ASSERT_NE(fEditor.fNextPixInParagraph, tova_pix_nil);
    // Measuring runs over the same paragraph, so it clears the pending resume. The next wrap call
    // then has to begin at the first line.
    ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(fEditor.fNextPixInParagraph, tova_pix_nil);
    // The request still has a budget of 0, so three words need three calls. The line made before
    // the measuring must not turn up twice.
    for (int32_t calls = 0; calls < 3; ++calls)
        ASSERT_EQ(TPageEditor_WrapParagraph(&fEditor, fPara, &fRequest), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"aa", 0, 16}, {"bb", 0, 16}, {"cc", 0, 16}}));
}

// More text may still arrive for an open paragraph, so under a budget its last line is held back:
// "bb" could grow into a longer word. Closing the paragraph or reaching the end of the document
// releases it.
TEST_F(EditorWrapTest, TheLastLineOfAnOpenParagraphWaitsForItsEnd)
{
    Edit<TEditorParagraphItem>(fPara, [](TEditorParagraphItem* r) { r->fParaFlag &= ~TOVA_EDITOR_PARA_CLOSED; });
    Text("aa bb");
    // The budget is large enough for both lines, so the wrap stops because the paragraph is open
    // and not because time runs out.
    ASSERT_EQ(Wrap(1000), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"aa", 0, 16}}));
    EXPECT_NE(fEditor.fNextPixInParagraph, tova_pix_nil);
    // Without a budget the paragraph is wrapped whole.
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"aa", 0, 16}, {"bb", 0, 16}}));
    // The end of the document counts like a closed paragraph, although the paragraph's own flag is
    // still clear.
    fEditor.fEditorFlag |= TOVA_EDITOR_FLAG_DOCUMENT_END;
    ASSERT_EQ(Wrap(1000), 1);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(fEditor.fNextPixInParagraph, tova_pix_nil);
}

// The only line is also the last one, so the first call makes no line at all. The resumed call
// must still treat it as the first line and add the indent: 16 + 5 times 8 is 56, where a lost
// indent would give 40.
TEST_F(EditorWrapTest, AFirstLineResumedLaterKeepsItsIndent)
{
    EditBlockBox([](TEditorBlockBoxStyle* b) { b->fTextIndent = 16; });
    SetWidth(100);
    Edit<TEditorParagraphItem>(fPara, [](TEditorParagraphItem* r) { r->fParaFlag &= ~TOVA_EDITOR_PARA_CLOSED; });
    Text("ab cd");
    ASSERT_EQ(Wrap(1000), 1);
    ASSERT_TRUE(Lines().empty());
    // Closes the paragraph in place, without a new Wrap, so the next call resumes at the held-back
    // line.
    Edit<TEditorParagraphItem>(fPara, [](TEditorParagraphItem* r) { r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    ASSERT_EQ(TPageEditor_WrapParagraph(&fEditor, fPara, &fRequest), 1);
    // Kept before the wrap from scratch, which replaces these lines, so that both results can be
    // compared.
    const std::vector<Line> resumed = Lines();
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"ab cd", 0, 56}}));
    EXPECT_EQ(resumed, Lines());
}

TEST_F(EditorWrapTest, AWordTooWideBesideARightFloatMovesBelowIt)
{
    SetWidth(150);
    // Takes a strip 50 wide and 40 high at x 100, on the right side. It leaves 100 pixels, while
    // 13 letters need 104 and fit only into the full 150 below it.
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 100, 0, 50, 40, 3));
    Text("abcdefghijklm");
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(TPageEditor_ReadLine(&fEditor, LinePixes().at(0)).fRect[1], 40);
}

TEST_F(EditorWrapTest, AWordTooWideBesideAFloatMovesBelowIt)
{
    SetWidth(150);
    // The left side is taken up to x 100 for 40 pixels of height, leaving 50. Ten letters need 80,
    // so the line moves to y 40, where it starts at 0 again.
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 0, 100, 40, 2));
    Text("abcdefghij");
    ASSERT_EQ(Wrap(), 1);
    const std::vector<tova_pix> lines = LinePixes();
    ASSERT_EQ(lines.size(), 1u);
    const TEditorLine line = TPageEditor_ReadLine(&fEditor, lines[0]);
    EXPECT_EQ(line.fRect[0], 0);
    EXPECT_EQ(line.fRect[1], 40);
    // A short word fits beside the float.
    fText.clear();
    TTree_Remove(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, fPara));
    // The occupied strip stays in the float base between wraps. Three letters need 24 of the 50
    // free pixels, so the line stands at the top, right of the float.
    Text("abc");
    ASSERT_EQ(Wrap(), 1);
    const TEditorLine beside = TPageEditor_ReadLine(&fEditor, LinePixes().at(0));
    EXPECT_EQ(beside.fRect[0], 100);
    EXPECT_EQ(beside.fRect[1], 0);
}

// An image may start a new line unless an opening parenthesis stands before it; then the two move
// together: 8 + 20 = 28. An image wider than the line stays where it is when nothing before it
// could end a line, so no empty line comes first.
TEST_F(EditorWrapTest, ImagesGoToTheNextLineOrStayGlued)
{
    struct Case {
        const char* fName;
        std::string fBefore;
        int32_t fImageWidth;
        std::vector<Line> fLines;
    };
    const std::vector<Case> cases = {
        // The space before the image stays on the line it ends.
        {"after a word", "ab ", 20, {{"ab ", 0, 24}, {"#", 0, 20}}},
        {"after an opening", "ab (", 20, {{"ab", 0, 16}, {"(#", 0, 28}}},
        {"too wide alone", "", 40, {{"#", 0, 40}}},
        {"too wide after an opening", "(", 40, {{"(#", 0, 48}}},
    };
    // Room for four letters, or for one letter and the narrow image, but not for "ab " and that
    // image: 24 + 20 is 44.
    SetWidth(34);
    for (const Case& c : cases) {
        for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fPara); p; p = TTree_FirstChild(&fEditor.fTree, fPara))
            TTree_Remove(&fEditor.fTree, p);
        fText.clear();
        if (!c.fBefore.empty())
            Text(c.fBefore);
        Image(c.fImageWidth);
        fDocument.fCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;  // for the opening parenthesis
        ASSERT_EQ(Wrap(), 1) << c.fName;
        EXPECT_EQ(Lines(), c.fLines) << c.fName;
    }
}

TEST_F(EditorWrapTest, CentreAndRightShiftTheLine)
{
    SetFont(fRootInline, 20);  // 10 pixels a byte
    SetFont(fInline, 20);
    const tova_pix open = TPageEditor_AppendOpenInline(&fEditor, fPara, tova_pix_nil, fInline);
    Text("abcdefghij", fInline);
    const tova_pix close = TPageEditor_AppendCloseInline(&fEditor, fPara, tova_pix_nil, fInline);
    // The width is set on both the paragraph and the block. The line has 100 of 301 pixels, so 201
    // are left: right alignment shifts by all of it, centring by 100, the half rounded down.
    fParaWidth = 301;
    SetWidth(301);
    for (const auto& [align, x] : std::vector<std::pair<int32_t, int32_t>>{
             {TOVA_STYLE_ENUM_CENTER, 100}, {TOVA_STYLE_ENUM_RIGHT, 201}, {TOVA_STYLE_ENUM_LEFT, 0}}) {
        EditBlockBox([&](TEditorBlockBoxStyle* b) { b->fTextAlign = align; });
        ASSERT_EQ(Wrap(), 1);
        EXPECT_EQ(Lines(), (std::vector<Line>{{"abcdefghij", x, 100}}));
        // The text is the item behind the open mark, and its first child is its fragment. The
        // fragment moves along with its line, so its x has to be the line's.
        const tova_pix frag = TTree_FirstChild(&fEditor.fTree, TTree_Next(&fEditor.fTree, open));
        EXPECT_EQ(Read<TEditorFragmentItem>(frag).fX, x);
        // The inline's box runs from its start to its end on the line.
        EXPECT_EQ(Read<TEditorOpenInlineItem>(open).fBoxEndX, x + 100);
        EXPECT_EQ(Read<TEditorCloseInlineItem>(close).fBoxStartX, x);
    }
}

// Each of the three words fills a line of 24 pixels, so the inline goes on over two line starts.
// There the wrap inserts marks, which let a line know which part of the inline's box it holds: one
// kind on the middle line, another on the line where the inline closes.
TEST_F(EditorWrapTest, AnInlineOverThreeLinesMarksTheLaterLineStarts)
{
    TPageEditor_AppendOpenInline(&fEditor, fPara, tova_pix_nil, fInline);
    Text("aaa bbb ccc", fInline);
    TPageEditor_AppendCloseInline(&fEditor, fPara, tova_pix_nil, fInline);
    ASSERT_EQ(Wrap(), 1);
    const std::vector<tova_pix> lines = LinePixes();
    ASSERT_EQ(lines.size(), 3u);
    std::vector<uint32_t> starts;
    for (const tova_pix l : lines)
        starts.push_back(TPageEditor_ItemTypeID(&fEditor, TPageEditor_ReadLine(&fEditor, l).fFirstItem));
    EXPECT_EQ(starts, (std::vector<uint32_t>{TOVA_EDITOR_TYPEID_OPENINLINE, TOVA_EDITOR_TYPEID_LINEBGMARK,
                                             TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK}));
    const tova_pix middle = TPageEditor_ReadLine(&fEditor, lines[1]).fFirstItem;
    // The mark names the line it opens, so the two can be found from each other.
    EXPECT_EQ(Read<TEditorLineBGMarkItem>(middle).fLine, lines[1]);
    // The open mark's box runs to the end of its line.
    const tova_pix open = TTree_FirstChild(&fEditor.fTree, fPara);
    // The inline is still open where the first line ends, so its box there reaches the line's full
    // width, three letters of 8.
    EXPECT_EQ(Read<TEditorOpenInlineItem>(open).fBoxEndX, 24);
    // A new wrap removes the marks again.
    ASSERT_EQ(Wrap(), 1);
    // Two later line starts make two marks. A count of 4 would mean that the second wrap had left
    // the marks of the first in place.
    int32_t marks = 0;
    for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fPara); p; p = NextInSubtree(&fEditor.fTree, p, fPara))
        marks += TPageEditor_ItemTypeID(&fEditor, p) == TOVA_EDITOR_TYPEID_LINEBGMARK ||
                 TPageEditor_ItemTypeID(&fEditor, p) == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK;
    EXPECT_EQ(marks, 2);
}

TEST_F(EditorWrapTest, LinesStandOnTheBaselineOfTheirTallestBox)
{
    // An inline block 30 by 20 whose baseline is its bottom, beside 16-pixel text.
    const tova_pix mark = TPageEditor_AppendInlineBlockMark(&fEditor, fPara, tova_pix_nil);
    const tova_pix mark_inline = TPageEditor_NewChildInline(&fEditor, fRootInline, tova_pix_nil);
    const tova_pix context = TPageEditor_AppendContext(&fEditor, fContext, 0, 1);
    const tova_pix base = TPageEditor_AppendFloatBase(&fEditor, context);
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, base, tova_pix_nil, 0xC0);
    // The formatter gets from the inline to the box through an element, so one is made to link the
    // mark's inline with the block.
    const tova_pix element = TPageEditor_CreateElementItem(&fEditor, tova_pix_nil, tova_pix_nil);
    Edit<TEditorElementItem>(element, [&](TEditorElementItem* r) { r->fBox = block; });
    Edit<TEditorInlineItem>(mark_inline, [&](TEditorInlineItem* r) { r->fElement = element; });
    Edit<TEditorFloatBaseItem>(base, [&](TEditorFloatBaseItem* r) { r->fFloatMark = mark; });
    Edit<TEditorInlineBlockMarkItem>(mark, [&](TEditorInlineBlockMarkItem* r) {
        // The mark keeps its inline and its float base as plain words, while the float base points
        // back at the mark through fFloatMark. Both directions are filled in by hand here.
        r->fWords[TOVA_EDITOR_MARK_INLINE_WORD] = int32_t(mark_inline);
        r->fWords[TOVA_EDITOR_MARK_FLOATBASE_WORD] = int32_t(base);
    });
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) {
        r->fWidth = 30;
        r->fHeight = 20;
    });
    EditInlineStyle(mark_inline, [](TEditorInlineStyle* s) { s->fVerticalAlignEnum = TOVA_STYLE_ENUM_BASELINE; });
    Text("ab");
    // The mark was appended first, so it is moved behind "ab" before "c" follows. The line then
    // holds two letters, the block and one letter: 16 + 30 + 8 = 54.
    MoveToEnd(mark);
    Text("c");
    SetWidth(100);
    ASSERT_EQ(Wrap(), 1);
    // The text's line box (12 up, 4 down) sits 8 below the block's top.
    EXPECT_EQ(Lines(), (std::vector<Line>{{"abc", 0, 54}}));
    const TEditorLine line = TPageEditor_ReadLine(&fEditor, LinePixes().at(0));
    // The block reaches 20 above the baseline and the text 4 below it. The text's ascent is 12, so
    // its top comes to lie at 20 - 12 = 8.
    EXPECT_EQ(line.fRect[3], 24);
    const auto placed = Read<TEditorBlockItem>(block);
    EXPECT_EQ(placed.fX, 16);
    EXPECT_EQ(placed.fY, 0);
    const tova_pix frag = TTree_FirstChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, fPara));
    EXPECT_EQ(Read<TEditorFragmentItem>(frag).fY, 8);
}

// A line height of 24 with a 16-pixel font leaves 8 pixels of leading, 4 above the text and 4
// below. The second line starts at 24, so its text stands at 28.
TEST_F(EditorWrapTest, LineHeightSplitsItsLeadingAboveAndBelow)
{
    EditInlineStyle(fRootInline, [](TEditorInlineStyle* s) { s->fLineHeight = 24; });
    Text("ab cd");
    ASSERT_EQ(Wrap(), 1);
    const std::vector<tova_pix> lines = LinePixes();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(TPageEditor_ReadLine(&fEditor, lines[1]).fRect[1], 24);
    // The one text is cut into a fragment for each line; the last belongs to the second line.
    const tova_pix second = TTree_LastChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, fPara));
    EXPECT_EQ(Read<TEditorFragmentItem>(second).fY, 28);
    EXPECT_EQ(Read<TEditorParagraphItem>(fPara).fHeight, 48);
}

// The inline is empty but still counts. Its left padding of 4 comes before the 16 pixels of "ab",
// and its 30-pixel font sets the height of the line.
TEST_F(EditorWrapTest, AnInlineEdgeTakesRoomAndRaisesTheLine)
{
    SetFont(fInline, 30);
    EditInlineStyle(fInline, [](TEditorInlineStyle* s) {
        s->fPadding[TOVA_STYLE_LEFT] = 4;
        s->fPadding[TOVA_STYLE_TOP] = 3;
        s->fBorderWidth[TOVA_STYLE_TOP] = 1;
    });
    TPageEditor_AppendOpenInline(&fEditor, fPara, tova_pix_nil, fInline);
    TPageEditor_AppendCloseInline(&fEditor, fPara, tova_pix_nil, fInline);
    Text("ab");
    SetWidth(100);
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines(), (std::vector<Line>{{"ab", 0, 20}}));
    EXPECT_EQ(TPageEditor_ReadLine(&fEditor, LinePixes().at(0)).fRect[3], 30);
    // Padding 3 and border 1 stick out above the line. They do not add to its height but are
    // reported in the request instead.
    EXPECT_EQ(fRequest.fOverflowTop, 4);
}

// The minimum is the widest word, "cdef" with 4 times 8. The maximum is the widest line without
// wrapping, ten bytes or 80 pixels. The total adds up both unwrapped lines, 80 + 16.
TEST_F(EditorWrapTest, AParagraphMeasuresItsWidestWordAndLine)
{
    Text("ab cdef gh");
    Break();
    Text("xy");
    int32_t min = -1, max = -1, total = -1;
    ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, &min, &max, &total), 0) << "no page text yet";
    StoreText();
    ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, &min, &max, &total), 1);
    EXPECT_EQ(min, 32);
    EXPECT_EQ(max, 80);
    EXPECT_EQ(total, 96);
    // Measuring leaves no lines behind, so the paragraph is still to be wrapped afterwards.
    EXPECT_TRUE(LinePixes().empty());
    // A nowrap cell reports its widest line as its minimum.
    EditBlockBox([](TEditorBlockBoxStyle* b) { b->fWhiteSpace = TOVA_STYLE_ENUM_NOWRAP; });
    // Results that are not wanted may be null.
    ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, &min, nullptr, nullptr), 1);
    EXPECT_EQ(min, 80);
}

// The marker needs its own 20 pixels and 4 more before the text. Outside, it hangs at -24 and the
// line counts only its letter. Inside, it is part of the line: 24 + 8 = 32, and the marker's 24
// become the widest unit that cannot be divided.
TEST_F(EditorWrapTest, AListMarkerOutsideHangsLeftOfItsLine)
{
    struct Case {
        int32_t fPosition;
        int32_t fMarkerX;
        Line fLine;
        int32_t fLeft;  // the leftmost x the request reports
        int32_t fMin;   // the measured minimum width
    };
    const std::vector<Case> cases = {
        {TOVA_STYLE_ENUM_OUTSIDE, -24, {"a", 0, 8}, -24, 8},
        {TOVA_STYLE_ENUM_INSIDE, 0, {"a", 0, 32}, 0, 24},
    };
    for (const Case& c : cases) {
        for (tova_pix p = TTree_FirstChild(&fEditor.fTree, fPara); p; p = TTree_FirstChild(&fEditor.fTree, fPara))
            TTree_Remove(&fEditor.fTree, p);
        fText.clear();
        const tova_pix marker =
            TPageEditor_AppendSymbolMarker(&fEditor, fPara, tova_pix_nil, fRootInline, 0, c.fPosition, 1);
        // The marker's width is written by hand after the append, so that the case does not depend
        // on the size of the symbol.
        Edit<TEditorSymbolMarkerItem>(marker, [](TEditorSymbolMarkerItem* r) { r->fRect[2] = 20; });
        Text("a");
        SetWidth(100);
        ASSERT_EQ(Wrap(), 1);
        EXPECT_EQ(Lines(), std::vector<Line>{c.fLine}) << c.fPosition;
        EXPECT_EQ(Read<TEditorSymbolMarkerItem>(marker).fRect[0], c.fMarkerX) << c.fPosition;
        // Reports how far anything reaches to the left of the block's content; a line that starts
        // at 0 with nothing hanging out gives 0.
        EXPECT_EQ(fRequest.fLeft, c.fLeft) << c.fPosition;
        int32_t min = -1;
        ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, &min, nullptr, nullptr), 1);
        EXPECT_EQ(min, c.fMin) << c.fPosition;
    }
}

// No line may end between the parenthesis and the image, so the minimum is both together, 8 + 20 =
// 28. The z can go on a line of its own and counts only in the maximum, 36.
TEST_F(EditorWrapTest, AnImageAfterAnOpeningMeasuresAsOneUnitWithIt)
{
    fDocument.fCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;
    Text("(");
    Image(20);
    Text("z");
    StoreText();
    int32_t min = -1, max = -1;
    ASSERT_EQ(TPageEditor_MeasureParagraph(&fEditor, fPara, &min, &max, nullptr), 1);
    EXPECT_EQ(min, 28);
    EXPECT_EQ(max, 36);
}

// Offsets grow downwards, so a length of 5, which raises the child, comes out as -5. Equal fonts
// keep most keywords at 0; only sub, super and a length move the box.
TEST_F(EditorWrapTest, VerticalAlignPlacesTheChildLineBox)
{
    struct Case {
        int32_t fAlign;
        int32_t fLength;
        int32_t fOffset;
    };
    // Parent and child: ascent 12, descent 4, line height 16, parent offset 0.
    const std::vector<Case> cases = {
        {TOVA_STYLE_ENUM_BASELINE, 0, 0},    {TOVA_STYLE_ENUM_SUB, 0, 9},         {TOVA_STYLE_ENUM_SUPER, 0, -7},
        {TOVA_STYLE_ENUM_MIDDLE, 0, 0},      {TOVA_STYLE_ENUM_TEXT_TOP, 0, 0},    {TOVA_STYLE_ENUM_TEXT_BOTTOM, 0, 0},
        {TOVA_STYLE_ENUM_ANON, 5, -5},       {TOVA_STYLE_ENUM_TOP, 0, 0},
    };
    for (const Case& c : cases) {
        TEditorInlineStyle child;
        TPageEditor_CopyStyleEx(&fEditor, Read<TEditorInlineItem>(fInline).fStyle, &child, TOVA_EDITOR_STYLEEX_INLINE);
        child.fVerticalAlignEnum = c.fAlign;
        child.fVerticalAlign = c.fLength;
        // A value that no case expects. Without it, an offset of 0 that was never written could
        // pass unnoticed.
        child.fBaseline = 99;
        TPageEditor_ComputeVerticalOffset(&fEditor, &child, fRootInline);
        EXPECT_EQ(child.fBaseline, c.fOffset) << c.fAlign;
    }
    // A larger child in the middle: its line box centres a quarter of the parent's font above the baseline.
    TEditorInlineStyle big{};
    big.fAscent = 24;
    big.fDescent = 8;
    big.fLineHeight = 32;
    big.fVerticalAlignEnum = TOVA_STYLE_ENUM_MIDDLE;
    TPageEditor_ComputeVerticalOffset(&fEditor, &big, fRootInline);
    // From the parent's ascent of 12, up by a quarter of its 16-pixel font and by half of the
    // child's 32-pixel line height, which gives -8.
    EXPECT_EQ(big.fBaseline, 12 - 4 - 16);
}

TEST_F(EditorWrapTest, TypeViolationsAreReported)
{
    TEditorInlineStyle child;
    TPageEditor_CopyStyleEx(&fEditor, Read<TEditorInlineItem>(fInline).fStyle, &child, TOVA_EDITOR_STYLEEX_INLINE);
    // Left is no vertical alignment. The call has to report it and fall back to the parent's
    // offset, and the 99 proves that the field was written.
    child.fVerticalAlignEnum = TOVA_STYLE_ENUM_LEFT;
    child.fBaseline = 99;
    {
        // Lives in a block of its own, so it ends before the second collector further down is set
        // up.
        TovaExpectAsserts asserts;
        TPageEditor_ComputeVerticalOffset(&fEditor, &child, fRootInline);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    EXPECT_EQ(child.fBaseline, 0) << "the parent's offset";
    // A paragraph outside a block is not wrapped.
    const tova_pix stray = TPageEditor_CreateParagraphItem(&fEditor, TPageEditor_CreateLineRootItem(&fEditor));
    TTree_ChainChildBefore(&fEditor.fTree, fBase, tova_pix_nil, stray);
    fText = "ab";
    StoreText();
    const tova_pix text = TPageEditor_CreateTextItem(&fEditor, fRootInline, 0, 2);
    TTree_ChainChildBefore(&fEditor.fTree, stray, tova_pix_nil, text);
    // The text item needs a fragment over its two bytes, so that the paragraph is complete and
    // only its parent is wrong.
    TTree_ChainChildBefore(&fEditor.fTree, text, tova_pix_nil, TPageEditor_CreateFragmentItem(&fEditor, 0, 2));
    TovaExpectAsserts asserts;
    TEditorFormatRequest request{};
    request.fTimeLeft = -1;
    EXPECT_EQ(TPageEditor_WrapParagraph(&fEditor, stray, &request), 0);
    EXPECT_TRUE(asserts.Saw("TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK"));
}

// Fails the first allocation of a wrap, then the second, and so on until a wrap gets through
// without reaching the failing one. Each failed wrap must return 0 and leave the paragraph in a
// state from which the next can start.
TEST_F(EditorWrapTest, RunningOutOfMemoryStopsTheWrapWithoutLeaks)
{
    TPageEditor_AppendOpenInline(&fEditor, fPara, tova_pix_nil, fInline);
    std::string words;
    // A word and its space are 32 pixels, but the space is dropped where the line ends, so the
    // 24-pixel block gets one line for each of the 300 words.
    for (int i = 0; i < 300; ++i)
        words += "aaa ";
    Text(words, fInline);
    TPageEditor_AppendCloseInline(&fEditor, fPara, tova_pix_nil, fInline);
    // Stored once before the loop, so the failures hit only the wrap and not the copying of the
    // text.
    StoreText();
    // Enough lines that the item tree must grow while they are made.
    int failed = 0;
    for (int n = 1; n < 100000; ++n) {
        TovaFailAllocationAt(n);
        TEditorFormatRequest request{};
        request.fTimeLeft = -1;
        const int32_t result = TPageEditor_WrapParagraph(&fEditor, fPara, &request);
        // Read before the next call switches the failing off. If no failure was delivered, the
        // wrap needed fewer than n allocations, and the loop has covered them.
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (!delivered) {
            EXPECT_EQ(result, 1);
            break;
        }
        ++failed;
        EXPECT_EQ(result, 0) << n;
    }
    // Guards against a test that proves nothing, should the wrap stop needing any memory.
    EXPECT_GT(failed, 0);
    // After so many broken attempts the same paragraph still has to wrap completely, with no lines
    // lost or left over.
    ASSERT_EQ(Wrap(), 1);
    EXPECT_EQ(Lines().size(), 300u);
}

}  // namespace
