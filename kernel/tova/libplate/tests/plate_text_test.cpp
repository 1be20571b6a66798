// Tests of the text component: value limits, editing, keys and pointer, the line table, scroll bars, geometry and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/plgraph.h"
#include "tova/libtova/string/tova_string.h"

namespace {

using Picture = std::vector<std::string>;
// Both numbers go into a field's fCharset, and kSJIS also into gRecorder.fWideCharset. The bytes
// 82 A0 are one character under kSJIS and two under kLatin1, which the cutting tests rely on to
// tell which set was used.
constexpr int32_t kSJIS = 1;
constexpr int32_t kLatin1 = 4;
// A made-up non-null address: the tests only hand it on as the font and compare it when it is read
// back.
void* Font() { return reinterpret_cast<void*>(uintptr_t{0x90010}); }
void* DC() { return reinterpret_cast<void*>(uintptr_t{0xDC}); }

// What the edit hooks were asked and what they shall answer. It lives in a global because the
// hooks are plain functions and the tests register them with a null data pointer.
struct Hooks {
    int32_t fBegins = 0, fEnds = 0;
    int32_t fBeginAnswer = 1, fEndAnswer = 1;
    std::vector<TPLPlate> fActive;
};
Hooks gHooks;
// The comma operator counts the call before it answers, so a refused question counts as well. A
// test that refuses once and then agrees sees a count of 2.
int32_t BeginEdit(TPLPlate, void*) { return ++gHooks.fBegins, gHooks.fBeginAnswer; }
int32_t EndEdit(TPLPlate, void*) { return ++gHooks.fEnds, gHooks.fEndAnswer; }
// Keeps the order of changes. Leaving the field shows up as a kPLPlate_Nil entry after the field's
// own.
void ActiveChange(TPLPlate, TPLPlate component, void*) { gHooks.fActive.push_back(component); }

// Builds on the recording host: a test makes a field, changes it through the public calls or
// directly through Edit, then compares a fresh copy of its record (Rec) or the host calls of one
// drawing (Drawn).
class TextTest : public PlateTest {
protected:
    void SetUp() override
    {
        // The base comes first, since it builds the toolkit and root pane that Make needs. The
        // hooks then go back to agreeing, with counts of 0, so that nothing carries over from an
        // earlier test.
        PlateTest::SetUp();
        gHooks = Hooks{};
    }
    // A field made through the control interface: kind 0 text, 1 password, 10 multi-line.
    TPLPlate Make(int32_t kind, const TRect& bounds, const char* value = nullptr, int32_t cols = 0, int32_t rows = 0,
                  int32_t charset = kSJIS)
    {
        // Zeroing the description first leaves what is not set below, such as the read-only mark
        // and the maximum length, at 0.
        TPWSControlDesc desc{};
        desc.fKind = kind;
        desc.fOwnerPane = fRoot;
        desc.fPix = 0x400;
        desc.fFont = Font();
        desc.fCharset = charset;
        desc.fValue = value;
        // A length of -1 takes the value up to its terminator; 0 would mean an empty text.
        desc.fValueLength = -1;
        desc.fColumns = cols;
        desc.fRows = rows;
        desc.fSize = 10;
        // Colour 0 is black, so "the page gave no colour" needs this value of its own; with it the
        // field takes its state colours.
        desc.fForeColor = kPL_NoColor;
        desc.fBackColor = kPL_NoColor;
        return PlaceControl(desc, bounds);
    }
    // A multi-line field at (10, 20) of 100 × 60 whose bars are 8 and 6 wide.
    TPLPlate MakeBarredArea()
    {
        // The bar widths are set after the field was placed. Callers therefore resize it to the
        // same 100 × 60 before they read any geometry, so that the layout takes in the 8 and the
        // 6.
        const TPLPlate area = Make(10, {10, 20, 100, 60}, "abc", 5, 2);
        TPLScrollBar_SetBarWidth(TPLText_GetScrollBar(area, tova_true), 8);
        TPLScrollBar_SetBarWidth(TPLText_GetScrollBar(area, tova_false), 6);
        return area;
    }
    // Returns a copy of the field's record. It goes stale with the next call that changes the
    // field, and writing to it changes nothing in the field; use Edit for that.
    static TPLText Rec(TPLPlate text) { return TPLPlate_ReadExtension<TPLText>(text); }
    template <typename F>
    static void Edit(TPLPlate text, F f)
    {
        // The record stays locked until `t` leaves scope. Writes made here bypass the setters, so
        // nothing is wrapped, laid out or redrawn because of them; several tests use that to set
        // up a state directly.
        TPLLockedExtension<TPLText> t(text);
        ASSERT_TRUE(t);
        f(*t.get());
    }
    static std::string Value(TPLPlate text)
    {
        // The copy belongs to the caller and is freed here. A missing copy also reads as "", so a
        // test that must tell an empty value from none has to check TPLText_GetValue itself.
        char* copy = PLCompo_CopyText(TPLText_GetValue(text));
        std::string s = copy ? copy : "";
        tova_std_memory_free(copy);
        return s;
    }
    static std::vector<std::pair<int32_t, int32_t>> Lines(TPLPlate text)
    {
        // Pairs of start and length, both in bytes: "ab" and a two-byte character wrapped before
        // that character gives {0,2} and then {2,2}. The loop ends at the first index
        // TPLText_GetLine refuses, and the table must have been built before.
        std::vector<std::pair<int32_t, int32_t>> out;
        TPLTextLine l{};
        for (int32_t i = 0; TPLText_GetLine(text, i, &l); ++i)
            out.emplace_back(l.fStart, l.fLen);
        return out;
    }
    static tova_bool Key(TPLPlate text, int32_t code)
    {
        // Hides the base fixture's Key. It calls the class's key procedure directly instead of
        // dispatching, so the result is the field's own answer whether it took the key.
        TPLEvent e{};
        e.fKind = PLATE_EVENT_KEYPRESS;
        e.fTarget = text;
        e.fWords[0] = code;
        return TPLPlate_GetClass(text)->fProcs.fEventProc[PLATE_EVENT_KEYPRESS](text, &e);
    }
    static void Range(TPLPlate bar, intptr_t out[3])
    {
        // The three values are the position, the visible amount and the total. They come back
        // through an array because ASSERT_TRUE can only be used in a function returning void.
        TPWSAttribute a{PWS_ATTR_SCROLL_RANGE, {}};
        ASSERT_TRUE(TPLPlate_GetProperty(bar, &a));
        for (int32_t i = 0; i < 3; ++i)
            out[i] = a.fValue[i];
    }
    static int32_t PageEvents()
    {
        // Counts since the last Clear; the comparison adds 1 for each "input" call and 0 for any
        // other.
        int32_t n = 0;
        for (const CoreCall& c : gRecorder.fCore)
            n += c.fWhat == "input";
        return n;
    }
    std::vector<HostCall> Drawn(TPLPlate text)
    {
        // Clearing first limits the result to this one drawing. The calls are returned as copies,
        // so they outlive the next Drawn, while gRecorder keeps the fills and borders for Painted
        // until then. Drawing also wraps a multi-line field whose line table is out of date.
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), text);
        return gRecorder.Copies(kAWSSlot_DrawText);
    }
};

// ---- Value limits -------------------------------------------------------------------------------------------

TEST_F(TextTest, AValueIsCutToItsByteAndCharacterLimitsAtACharacterBoundary)
{
    struct Row {
        const char* fName;
        // -1 stands for no limit. fMaxLength counts bytes, fMaxChars is the field's limit and
        // fDefaultMaxChars the configuration's; the last two count characters unless fConvert
        // makes the field's count bytes.
        int32_t fConvert, fMaxLength, fMaxChars, fDefaultMaxChars;
        const char* fIn;
        const char* fKept;
    };
    // A character is kept whole or dropped whole. With a limit of 3 bytes, "ab" plus a two-byte
    // character would end at byte 4, so 2 bytes remain. With limits of 5 and 3 characters the
    // smaller wins and 3 × 2 = 6 bytes remain. Literals are split after \xa0 because a hex escape
    // would otherwise swallow a following "c" or "d".
    const Row rows[] = {
        {"no limits", 0, -1, -1, -1, "ab\x82\xa0""cd", "ab\x82\xa0""cd"},
        {"a lead byte whose trail lies past the byte limit", 0, 3, -1, -1, "ab\x82\xa0", "ab"},
        {"a byte limit after a whole character", 0, 4, -1, -1, "ab\x82\xa0""c", "ab\x82\xa0"},
        {"field limit 0: the configuration's none", 0, -1, 0, -1, "abcdef", "abcdef"},
        {"the smaller of both", 0, -1, 5, 3, "\x82\xa0\x82\xa1\x82\xa2\x82\xa3", "\x82\xa0\x82\xa1\x82\xa2"},
        {"the field's when the configuration has none", 0, -1, 2, 0, "abc", "ab"},
        {"a configuration limit of 0 keeps nothing", 0, -1, 0, 0, "abc", ""},
        {"converted: the field limit counts bytes", 1, -1, 3, -1, "\x82\xa0\x82\xa1", "\x82\xa0"},
        {"converted: the configuration counts characters", 1, -1, -1, 1, "\x82\xa0\x82\xa1", "\x82\xa0"},
        {"converted: the byte limit under the field limit", 1, 2, 6, -1, "a\x82\xa0", "a"},
    };
    const TPLPlate text = Make(0, {0, 0, 100, 20});
    for (const Row& r : rows) {
        // One field serves all rows, so each row writes all four limits; one left out would carry
        // over from the row before.
        Edit(text, [&](TPLText& t) {
            t.fConvert = r.fConvert;
            t.fMaxLength = r.fMaxLength;
            t.fMaxChars = r.fMaxChars;
            t.fDefaultMaxChars = r.fDefaultMaxChars;
        });
        ASSERT_TRUE(TPLText_SetValue(text, r.fIn)) << r.fName;
        EXPECT_EQ(Value(text), r.fKept) << r.fName;
    }
    // In the operator's first browser mode new fields count in Shift_JIS.
    fBrowser.fModeWord = 1;
    // The mode is taken when a field is made, hence a new field for each mode word.
    EXPECT_EQ(Rec(Make(0, {0, 30, 100, 20})).fConvert, 1);
    fBrowser.fModeWord = 2;
    EXPECT_EQ(Rec(Make(0, {0, 60, 100, 20})).fConvert, 0) << "only bit 0 is the mode";
    fBrowser.fModeWord = 0;

    // The field still has the last row's limits, 2 bytes and 6 for the field. The lengths 2 and 0
    // given here stay within them.
    ASSERT_TRUE(TPLText_SetValue(text, "abc", 2));
    EXPECT_EQ(Value(text), "ab");
    ASSERT_TRUE(TPLText_SetValue(text, "abc", 0));
    EXPECT_EQ(Value(text), "") << "a length of 0 is an empty text";
    ASSERT_TRUE(TPLText_SetValue(text, nullptr));
    EXPECT_EQ(Value(text), "");
    // Value() cannot show this, as it turns a missing value into "" too.
    EXPECT_TRUE(TPLText_GetValue(text)) << "no text gives an empty value";
}

TEST_F(TextTest, TheValueAttributeCutsUnderThePreviousCharacterSetAndReadsBackACopy)
{
    const TPLPlate text = Make(0, {0, 0, 100, 20}, nullptr, 0, 0, kLatin1);
    // With room for a single character, the result shows which character set did the counting: one
    // byte under Latin-1, two under Shift_JIS.
    Edit(text, [](TPLText& t) { t.fMaxChars = 1; });
    // The three words are the text, its new character set and the changed mark. The text must be
    // cut before the new set is stored, yet reading back below gives the new set.
    TPWSAttribute set{PWS_ATTR_VALUE, {reinterpret_cast<intptr_t>("\x82\xa0"), kSJIS, 1}};
    gRecorder.Clear();
    ASSERT_EQ(TPLPlate_SetProperty(text, &set), 1);
    EXPECT_EQ(Value(text), "\x82") << "one Latin-1 character, not one Shift_JIS one";
    EXPECT_FALSE(gRecorder.Slot(kAWSSlot_InvalidateRect).empty());
    TPWSAttribute get{PWS_ATTR_VALUE, {}};
    ASSERT_EQ(TPLPlate_GetProperty(text, &get), 1);
    // Reading the attribute hands out a copy the reader has to free, unlike the attributes read
    // back into a description, which carry no address.
    auto* copy = reinterpret_cast<char*>(get.fValue[0]);
    EXPECT_STREQ(copy, "\x82");
    EXPECT_EQ(get.fValue[1], kSJIS);
    EXPECT_EQ(get.fValue[2], 1) << "the changed mark";
    tova_std_memory_free(copy);

    // Attribute 12 sets the limit without cutting again; the file select's field has none.
    TPWSAttribute limit{12, {4}};
    ASSERT_EQ(TPLPlate_SetProperty(text, &limit), 1);
    EXPECT_EQ(TPLText_GetMaxChars(text), 4);
    EXPECT_EQ(Value(text), "\x82");
    // An attribute the field does not handle is answered with 0 in both directions.
    TPWSAttribute unknown{PWS_ATTR_OPTION_TEXT, {}};
    EXPECT_EQ(TPLPlate_SetProperty(text, &unknown), 0);
    EXPECT_EQ(TPLPlate_GetProperty(text, &unknown), 0);
}

TEST_F(TextTest, ApplyingTheInfoSetsKindLimitsAndFlagsAndReadsThemBack)
{
    // The password kind is a one-line field: its flag comes without the multi-line flag. It also
    // serves below as the field without a line table to wrap.
    const TPLPlate password = Make(1, {0, 0, 100, 20}, "secret");
    EXPECT_TRUE(Rec(password).fTextFlags & PLTEXT_FLAG_PASSWORD);
    EXPECT_FALSE(Rec(password).fTextFlags & PLTEXT_FLAG_MULTILINE);
    EXPECT_EQ(TPLPlate_GetClass(password)->fProcs.fCursorProc(password, 0, 0), 12);

    TPWSControlDesc desc{};
    desc.fKind = 10;
    desc.fOwnerPane = fRoot;
    desc.fFont = Font();
    desc.fCharset = kSJIS;
    desc.fValue = "abc";
    desc.fValueLength = 2;
    desc.fReadOnly = 1;
    desc.fMaxLength = 7;
    desc.fInfoWord = 0x55;
    desc.fInfoString = "hint";
    desc.fCreateFlag = 1;
    desc.fSize = 3;
    desc.fColumns = 20;
    desc.fRows = 4;
    desc.fLayoutFlags = PLATE_LAYOUT_MIRRORED;
    // Made bare rather than through Make, so that TPLPlate_SetAttributes alone is responsible for
    // everything checked below. It has to be entered in fMade by hand for TearDown to delete it.
    const TPLPlate area = TPLPlate_New(fPL, PLATE_CLASSID_TEXT);
    ASSERT_TRUE(area);
    fMade.push_back(area);
    ASSERT_EQ(TPLPlate_SetAttributes(area, &desc), 1);
    const TPLText t = Rec(area);
    // The mask includes PLTEXT_FLAG_LINES_VALID but the expected value does not: after the info is
    // applied the new text still has to be wrapped.
    EXPECT_EQ(t.fTextFlags & (PLTEXT_FLAG_MULTILINE | PLTEXT_FLAG_READONLY | PLTEXT_FLAG_CREATEFLAG |
                              PLTEXT_FLAG_LINES_VALID),
              PLTEXT_FLAG_MULTILINE | PLTEXT_FLAG_READONLY | PLTEXT_FLAG_CREATEFLAG);
    EXPECT_EQ(t.fAlign, 116) << "right to left";
    EXPECT_EQ(t.fCols, 20);
    EXPECT_EQ(t.fRows, 4);
    // The recording host's figures: 12 is the height it states for a font, 6 the width of one byte
    // of text.
    EXPECT_EQ(t.fLineHeight, 12);
    EXPECT_EQ(t.fCharWidth, 6);
    // The bars are children of the owner pane, siblings of the field. Their bounds are therefore
    // in the pane's coordinates, not the field's.
    EXPECT_EQ(TPLPlate_GetParent(TPLText_GetScrollBar(area, tova_true)), fRoot);
    EXPECT_TRUE(TPLPlate_IsMirrored(TPLText_GetScrollBar(area, tova_false)));
    // The value length of 2 cuts "abc", even though the maximum length of 7 would have let it
    // through.
    EXPECT_EQ(Value(area), "ab");
    char* hint = PLCompo_CopyText(t.fInfoString);
    EXPECT_STREQ(hint, "hint");
    tova_std_memory_free(hint);

    // A new size or font wraps a multi-line field again; a one-line field has no table to wrap.
    TPLPlate_Resize(area, 100, 40);
    // Building sets the valid mark, so that the size attribute below has something to clear.
    ASSERT_TRUE(TPLText_BuildLines(area));
    TPWSAttribute size{PWS_ATTR_SIZE, {120, 40}};
    ASSERT_EQ(TPLPlate_SetProperty(area, &size), 1);
    EXPECT_FALSE(Rec(area).fTextFlags & PLTEXT_FLAG_LINES_VALID);
    ASSERT_EQ(TPLPlate_SetProperty(password, &size), 1);
    EXPECT_TRUE(Rec(password).fTextFlags & PLTEXT_FLAG_LINES_VALID);

    TPWSControlDesc back{};
    TPLPlate_GetAttributes(area, &back);
    EXPECT_EQ(back.fKind, 10);
    EXPECT_EQ(back.fReadOnly, 1);
    EXPECT_EQ(back.fMaxLength, 7);
    EXPECT_EQ(back.fInfoWord, 0x55);
    EXPECT_EQ(back.fCreateFlag, 1);
    EXPECT_EQ(back.fCharset, kSJIS);
    EXPECT_EQ(back.fFont, Font());
    EXPECT_EQ(back.fSize, 3);
    EXPECT_EQ(back.fValueLength, 2);
    EXPECT_EQ(back.fValue, nullptr) << "no address into a moving block";
}

TEST_F(TextTest, AValueOrInfoTextThatRunsOutOfMemoryKeepsTheOldState)
{
    const TPLPlate text = Make(0, {0, 0, 100, 20}, "old");
    // Makes the first allocation of the call fail. The old text may only be given up once the new
    // one exists, otherwise this would leave the field empty.
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TPLText_SetValue(text, "new"));
    // Turned off before Value runs, because Value allocates a copy itself.
    TovaFailAllocationAt(0);
    EXPECT_EQ(Value(text), "old");

    // Counted in Shift_JIS: a text that cannot be converted there (here no
    // character-set services are registered) is not stored either.
    Edit(text, [](TPLText& t) {
        // Conversion is only needed when the field's set is not already Shift_JIS, hence the
        // switch to Latin-1 along with it.
        t.fConvert = 1;
        t.fCharset = kLatin1;
    });
    EXPECT_FALSE(TPLText_SetValue(text, "new"));
    EXPECT_EQ(Value(text), "old");
    Edit(text, [](TPLText& t) { t.fConvert = 0; });

    // Whichever of the bars, the table or the plate fails, nothing is left behind.
    for (int n = 1; n <= 8; ++n) {
        // Fails the n-th allocation of one creation, for n from 1 to 8. If creation makes fewer
        // than n, no failure is delivered and the plate has to come out whole.
        TovaFailAllocationAt(n);
        const TPLPlate made = TPLPlate_New(fPL, PLATE_CLASSID_TEXT);
        const bool failed = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        // Checks both ways: a delivered failure must give no plate, and a missing plate must have
        // a delivered failure behind it.
        EXPECT_EQ(!made, failed) << n;
        if (made)
            TPLPlate_Delete(made);
    }
}

// ---- Editing, keys and pointer ------------------------------------------------------------------------------

// Entering the editing state needs a host hook that agrees; leaving it without
// a hook is agreed, with one it is the hook's answer.
TEST_F(TextTest, TheEditingQuestionGoesToTheHostsHookOfTheWay)
{
    const TPLPlate text = Make(0, {0, 0, 100, 20}, "abc");
    // In the rows without hooks the prepared answer is the opposite of the expected one, so a hook
    // called by mistake would change the result.
    const struct {
        const char* fName;
        bool fHooks;
        int32_t fAnswer;
        tova_bool fEntering, fAgreed;
    } rows[] = {
        {"entering without a hook", false, 1, tova_true, tova_false},
        {"leaving without a hook", false, 0, tova_false, tova_true},
        {"entering, the host agrees", true, 1, tova_true, tova_true},
        {"entering, the host refuses", true, 0, tova_true, tova_false},
        {"leaving, the host agrees", true, 1, tova_false, tova_true},
        {"leaving, the host keeps its editor", true, 0, tova_false, tova_false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TPWSGlobalContext_SetBeginEditProc(&fGlobal, row.fHooks ? BeginEdit : nullptr, nullptr);
        TPWSGlobalContext_SetEndEditProc(&fGlobal, row.fHooks ? EndEdit : nullptr, nullptr);
        // Both hooks get the same answer; the last argument of PLCompo_AskEditing alone decides
        // which of them is asked.
        gHooks.fBeginAnswer = gHooks.fEndAnswer = row.fAnswer;
        EXPECT_EQ(PLCompo_AskEditing(text, kPLHook_BeginEdit, kPLHook_EndEdit, row.fEntering), row.fAgreed);
    }
}

TEST_F(TextTest, ActivationOpensTheHostEditorUnlessReadOnlyAndLeavingClosesIt)
{
    TPWSGlobalContext_SetBeginEditProc(&fGlobal, BeginEdit, nullptr);
    TPWSGlobalContext_SetEndEditProc(&fGlobal, EndEdit, nullptr);
    TPLToolkit_SetHook(fGlobal, kPLHook_ActiveChange, reinterpret_cast<void*>(ActiveChange), nullptr);
    const TPLPlate text = Make(0, {0, 0, 100, 20}, "abc");
    // The table belongs to the class, so the same procedures can be used further down on the
    // read-only field.
    const TPLClassProcs& procs = TPLPlate_GetClass(text)->fProcs;

    // A refused start must leave no trace: the list of active changes later holds a single entry,
    // from the second attempt.
    gHooks.fBeginAnswer = 0;
    procs.fActivateProc(text);
    EXPECT_FALSE(TPLText_IsEditing(text)) << "the host refused";
    gHooks.fBeginAnswer = 1;
    procs.fActivateProc(text);
    EXPECT_TRUE(TPLText_IsEditing(text));
    EXPECT_EQ(gHooks.fActive, std::vector<TPLPlate>{text});

    // The refused end counts as the first call of EndEdit and reports no active change. The blur
    // after it is the second call and reports kPLPlate_Nil.
    gHooks.fEndAnswer = 0;
    procs.fDeactivateProc(text);
    EXPECT_TRUE(TPLText_IsEditing(text)) << "the host kept its editor";
    gHooks.fEndAnswer = 1;
    EXPECT_EQ(procs.fBlurProc(text), 1);
    EXPECT_FALSE(TPLText_IsEditing(text));
    EXPECT_EQ(gHooks.fEnds, 2);
    EXPECT_EQ(gHooks.fActive, (std::vector<TPLPlate>{text, kPLPlate_Nil}));

    // Disabling drops the editing state without asking the host.
    procs.fActivateProc(text);
    ASSERT_TRUE(TPLText_IsEditing(text));
    TPWSAttribute off{PWS_ATTR_DISABLED, {1}};
    // The end count stays at 2 from here on. The field's scroll bars are disabled along with it.
    ASSERT_EQ(TPLPlate_SetProperty(text, &off), 1);
    EXPECT_FALSE(TPLText_IsEditing(text));
    EXPECT_EQ(gHooks.fEnds, 2);
    EXPECT_TRUE(TPLPlate_IsDisabled(TPLText_GetScrollBar(text, tova_true)));

    // Taken here because the activations above have already raised it. The read-only field must
    // ask neither hook, neither on entering nor on leaving.
    const int32_t begins = gHooks.fBegins;
    const TPLPlate readOnly = Make(0, {0, 30, 100, 20});
    TPWSAttribute ro{PWS_ATTR_READONLY, {1}};
    ASSERT_EQ(TPLPlate_SetProperty(readOnly, &ro), 1);
    procs.fActivateProc(readOnly);
    procs.fDeactivateProc(readOnly);
    EXPECT_FALSE(TPLText_IsEditing(readOnly));
    EXPECT_EQ(gHooks.fBegins, begins);
    EXPECT_EQ(gHooks.fEnds, 2);
}

TEST_F(TextTest, ScrollKeysMoveTheFirstLineWithinRangeAndOtherKeysAreNotTaken)
{
    // Seven lines with two visible rows make 7 - 2 = 5 the last possible first line.
    const TPLPlate area = Make(10, {0, 0, 40, 40}, "a\nb\nc\nd\ne\nf\ng", 5, 2);
    ASSERT_TRUE(TPLText_BuildLines(area));
    ASSERT_EQ(Rec(area).fLineNum, 7);
    ASSERT_EQ(Rec(area).fRows, 2);  // (40 - 8) / 12
    struct Step {
        int32_t fKey;
        tova_bool fTaken;
        int32_t fTop;
    };
    // 0x10028 and 0x10026 move by one line, 0x10022 and 0x10021 by the two visible rows: 0, 1, 3,
    // 5, then 5 again at the end, 4, 2, 0 and 0 again. A scroll key that can move no further is
    // still taken; the last two keys are not, and leave the line alone.
    const Step steps[] = {{0x10028, 1, 1}, {0x10022, 1, 3}, {0x10022, 1, 5}, {0x10022, 1, 5}, {0x10026, 1, 4},
                          {0x10021, 1, 2}, {0x10021, 1, 0}, {0x10021, 1, 0}, {0x10041, 0, 0}, {0x1000D, 0, 0}};
    gRecorder.Clear();
    for (const Step& s : steps) {
        EXPECT_EQ(Key(area, s.fKey), s.fTaken) << std::hex << s.fKey;
        EXPECT_EQ(Rec(area).fTopLine, s.fTop) << std::hex << s.fKey;
    }
    EXPECT_EQ(PageEvents(), 10) << "every key reaches the page first";
    intptr_t range[3];
    Range(TPLText_GetScrollBar(area, tova_true), range);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 2);
    EXPECT_EQ(range[2], 7);
    EXPECT_EQ(Key(area, 0x10027), 1);
    EXPECT_EQ(Rec(area).fHOffset, 0) << "nothing lies right of wrapped lines";

    // The bar's callback scrolls the same way.
    TPLText_SetTopLine(area, 99);
    // 99 is brought back to the last possible first line, 7 - 2.
    EXPECT_EQ(Rec(area).fTopLine, 5);

    // Here (80 - 8) / 12 = 6 rows show only two lines. The last first line would come out as 2 - 6
    // = -4, so it has to stop at 0.
    const TPLPlate fits = Make(10, {50, 0, 80, 80}, "a\nb", 5, 2);
    ASSERT_TRUE(TPLText_BuildLines(fits));
    EXPECT_EQ(Key(fits, 0x10022), 1);
    EXPECT_EQ(Rec(fits).fTopLine, 0) << "page down on lines that all fit";
}

TEST_F(TextTest, APointerEventReachesThePageAndThenTheBarUnderIt)
{
    const TPLPlate area = Make(10, {10, 10, 60, 40}, "a\nb\nc\nd\ne\nf\ng", 5, 2);
    // The width is set before the resize, which lays the bar out with it. The lines are then built
    // before the bars are updated, since the number of lines decides whether the bar shows.
    TPLScrollBar_SetBarWidth(TPLText_GetScrollBar(area, tova_true), 10);
    TPLPlate_Resize(area, 60, 40);
    ASSERT_TRUE(TPLText_BuildLines(area));
    TPLText_UpdateScrollBars(area);
    const TPLPlate bar = TPLText_GetScrollBar(area, tova_true);
    ASSERT_TRUE(TPLPlate_IsShow(bar));
    gRecorder.Clear();
    TPLEvent down;
    // The point is relative to the field. In the pane it is (65, 47), inside the bar at (58, 12)
    // of 10 × 36, close to its lower end.
    TPLEvent_InitMouseDown(&down, area, 55, 37, 0, 0, 1, 0);  // the bar's lower arrow
    EXPECT_TRUE(TPLPlate_GetClass(area)->fProcs.fEventProc[PLATE_EVENT_MOUSEDOWN](area, &down));
    EXPECT_EQ(PageEvents(), 1);
    EXPECT_EQ(Rec(area).fTopLine, 1) << "the arrow scrolled by a line";
    // The routing mark may only stand while the event is being passed on to the bar.
    EXPECT_FALSE(Rec(area).fTextFlags & PLTEXT_FLAG_ROUTING);
    TPLEvent up;
    // There is no separate release initialiser in use here: a press is filled in and its kind
    // changed. It ends the press on the arrow before the next one is sent.
    TPLEvent_InitMouseDown(&up, area, 55, 37, 0, 0, 1, 0);
    up.fKind = PLATE_EVENT_MOUSEUP;
    (void)TPLPlate_GetClass(area)->fProcs.fEventProc[PLATE_EVENT_MOUSEUP](area, &up);

    // The client starts 4 in from the field's edge, so (5, 5) is text. The page still gets the
    // event, but no bar does and the first line stays.
    TPLEvent inText;
    TPLEvent_InitMouseDown(&inText, area, 5, 5, 0, 0, 1, 0);
    gRecorder.Clear();
    EXPECT_TRUE(TPLPlate_GetClass(area)->fProcs.fEventProc[PLATE_EVENT_MOUSEDOWN](area, &inText));
    EXPECT_EQ(PageEvents(), 1);
    EXPECT_EQ(Rec(area).fTopLine, 1);
}

// ---- Line table -----------------------------------------------------------------------------------------------

TEST_F(TextTest, LinesEndAtLineFeedsAndTheClientWidthWithoutSplittingACharacter)
{
    struct Row {
        const char* fName;
        int32_t fWidth;  // of the field; its client is 8 narrower
        const char* fValue;
        std::vector<std::pair<int32_t, int32_t>> fLines;
    };
    // At 6 a byte a client of 18 takes three bytes: "abcdefg" splits 3, 3, 1, and "ab" plus a
    // two-byte character would need 24, so that character starts the next line. The line feed
    // belongs to no line, hence the start at 4 after {0, 3}. A line takes at least one character
    // even where none fits; otherwise wrapping would never advance.
    const Row rows[] = {
        {"two lines", 200, "abc\ndef", {{0, 3}, {4, 3}}},
        {"a last line feed adds no line", 200, "abc\n", {{0, 3}}},
        {"two line feeds", 200, "\n\n", {{0, 0}, {1, 0}}},
        {"an empty value", 200, "", {}},
        {"wrapped at the width", 8 + 18, "abcdefg", {{0, 3}, {3, 3}, {6, 1}}},
        {"a two-byte character moves whole", 8 + 18, "ab\x82\xa0" "c", {{0, 2}, {2, 3}}},
        {"narrower than a character", 8 + 4, "a\x82\xa0", {{0, 1}, {1, 2}}},
    };
    for (const Row& r : rows) {
        const TPLPlate area = Make(10, {0, 0, r.fWidth, 40}, r.fValue, 5, 2);
        ASSERT_TRUE(TPLText_BuildLines(area)) << r.fName;
        EXPECT_EQ(Lines(area), r.fLines) << r.fName;
    }
    // More lines than a block holds.
    std::string many;
    for (int32_t i = 0; i < 45; ++i)
        many += "x\n";
    const TPLPlate area = Make(10, {0, 0, 200, 40}, many.c_str(), 5, 2);
    ASSERT_TRUE(TPLText_BuildLines(area));
    EXPECT_EQ(Rec(area).fLineNum, 45);
    // A block holds 20 lines, so 45 lines need 3 blocks, with room for 60.
    EXPECT_EQ(Rec(area).fLineBlocks, 3);
    // At least this size, as the handle may hold more than was asked for.
    EXPECT_GE(tova_std_vhandle_size(Rec(area).fLineTable), 3 * 20 * int32_t(sizeof(TPLTextLine)));
    // The line feeds count as characters: 45 × 2.
    EXPECT_EQ(TPLText_CountChars(area), 90);
}

// The host measures text in the field's character set (a Shift_JIS font's
// symbols differ from their single-byte reading): wrapping, the asterisks
// of a password and a centred run go by what it answers for that set.
TEST_F(TextTest, TextIsMeasuredInTheFieldsCharacterSet)
{
    // From here Shift_JIS text is 12 a byte and other text 6. Measured in any other set, the
    // client of 24 would take all four bytes on one line.
    gRecorder.fWideCharset = kSJIS;
    const TPLPlate area = Make(10, {0, 0, 8 + 24, 40}, "abcd", 5, 2);
    ASSERT_TRUE(TPLText_BuildLines(area));
    EXPECT_EQ(Lines(area), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 2}}));

    const TPLPlate password = Make(1, {0, 50, 8 + 36, 20}, "abcdef");
    EXPECT_EQ(Drawn(password).size(), 3u) << "three asterisks of 12 fit in 36";

    const TPLPlate centred = Make(0, {0, 80, 8 + 60, 20}, "ab");
    Edit(centred, [](TPLText& t) { t.fAlign = 25; });
    const std::vector<HostCall> runs = Drawn(centred);
    ASSERT_EQ(runs.size(), 1u);
    // Two bytes of 12 make a run of 24 in a client of 60, centred 18 from the client's left edge
    // at 4. Measured at 6 a byte it would stand at 4 + 24.
    EXPECT_EQ(runs[0].fRect.fX, 4 + (60 - 24) / 2);
}

TEST_F(TextTest, ANewValueWrapsAgainFromTheFirstLineAndAFailedGrowthRecovers)
{
    const TPLPlate area = Make(10, {0, 0, 40, 40}, "a\nb\nc\nd\ne\nf", 5, 2);
    (void)Drawn(area);
    TPLText_SetTopLine(area, 2);
    ASSERT_EQ(Rec(area).fTopLine, 2);
    ASSERT_TRUE(TPLText_SetValue(area, "x\ny\nz\nw"));
    (void)Drawn(area);
    EXPECT_EQ(Rec(area).fTopLine, 0);
    EXPECT_EQ(Rec(area).fLineNum, 4);

    std::string many;
    for (int32_t i = 0; i < 15; ++i)
        many += "x\n";
    ASSERT_TRUE(TPLText_SetValue(area, many.c_str()));
    // Where a failed growth leaves a field: no table.
    Edit(area, [](TPLText& t) {
        // Handle, block count and line count are reset together, so that they agree there is no
        // table. The text itself stays, and the next drawing can wrap it again.
        tova_std_vhandle_free(t.fLineTable);
        t.fLineTable = tova_vhandle_nil;
        t.fLineBlocks = 0;
        t.fLineNum = 0;
    });
    EXPECT_FALSE(TPLText_GetLine(area, 0, nullptr));
    EXPECT_EQ(Drawn(area).size(), 2u) << "the next drawing wraps into a fresh table";
    EXPECT_EQ(Rec(area).fLineNum, 15);
    // The 15 lines fit into one block of 20.
    EXPECT_EQ(Rec(area).fLineBlocks, 1);
}

// ---- Scroll bars and geometry -----------------------------------------------------------------------------------

TEST_F(TextTest, TheOverflowModeDecidesWhichBarsShow)
{
    const TPLPlate area = Make(10, {0, 0, 60, 40}, "a\nb", 5, 2);
    const TPLPlate v = TPLText_GetScrollBar(area, tova_true);
    const TPLPlate h = TPLText_GetScrollBar(area, tova_false);
    ASSERT_TRUE(TPLText_BuildLines(area));
    TPLText_UpdateScrollBars(area);
    EXPECT_FALSE(TPLPlate_IsShow(v)) << "auto: everything fits";
    EXPECT_FALSE(TPLPlate_IsShow(h));

    // Each mode is applied through the attribute alone: 122 shows both bars, 57 hides them and 14
    // lets the content decide.
    TPWSAttribute scroll{PWS_ATTR_OVERFLOW, {122}};
    ASSERT_EQ(TPLPlate_SetProperty(area, &scroll), 1);
    for (TPLPlate bar : {v, h}) {
        EXPECT_TRUE(TPLPlate_IsShow(bar));
        // Shown although there is nothing to scroll, so the bars are disabled and given the range
        // 0, 1, 1: the visible amount equals the total and no movement remains.
        EXPECT_TRUE(TPLPlate_IsDisabled(bar));
        intptr_t range[3];
        Range(bar, range);
        EXPECT_EQ(range[0], 0);
        EXPECT_EQ(range[1], 1);
        EXPECT_EQ(range[2], 1);
    }
    TPWSAttribute hidden{PWS_ATTR_OVERFLOW, {57}};
    ASSERT_EQ(TPLPlate_SetProperty(area, &hidden), 1);
    EXPECT_FALSE(TPLPlate_IsShow(v));
    EXPECT_FALSE(TPLPlate_IsVisible(v));

    TPWSAttribute autoMode{PWS_ATTR_OVERFLOW, {14}};
    ASSERT_EQ(TPLPlate_SetProperty(area, &autoMode), 1);
    // Five lines against (40 - 8) / 12 = 2 rows. They have to be built before the bars are
    // updated, because the update goes by the line count. The horizontal bar stays hidden, as
    // wrapped lines never run past the client.
    ASSERT_TRUE(TPLText_SetValue(area, "a\nb\nc\nd\ne"));
    ASSERT_TRUE(TPLText_BuildLines(area));
    TPLText_UpdateScrollBars(area);
    EXPECT_TRUE(TPLPlate_IsShow(v));
    EXPECT_FALSE(TPLPlate_IsDisabled(v));
    EXPECT_FALSE(TPLPlate_IsShow(h));

    // A one-line field never shows its bars.
    const TPLPlate line = Make(0, {0, 50, 60, 20}, "abc");
    TPLPlate_SetProperty(line, &scroll);
    EXPECT_FALSE(TPLPlate_IsShow(TPLText_GetScrollBar(line, tova_true)));
}

TEST_F(TextTest, TheScrollTargetOverAFieldIsTheShownBarUnderThePoint)
{
    const TPLPlate area = MakeBarredArea();
    const TPLPlate v = TPLText_GetScrollBar(area, tova_true);
    const TPLPlate h = TPLText_GetScrollBar(area, tova_false);
    TPWSAttribute scroll{PWS_ATTR_OVERFLOW, {122}};
    ASSERT_EQ(TPLPlate_SetProperty(area, &scroll), 1);
    // Lays the bars out with the widths MakeBarredArea set after placing the field.
    TPLPlate_Resize(area, 100, 60);
    // The vertical bar is (100, 22, 8, 56), the horizontal one (12, 72, 96, 6).
    EXPECT_EQ(TPL_FindScrollTarget(fPL, 104, 40), v);
    EXPECT_EQ(TPL_FindScrollTarget(fPL, 50, 75), h);
    EXPECT_EQ(TPL_FindScrollTarget(fPL, 50, 40), kPLPlate_Nil);  // the text itself
    // Hiding the bar leaves its bounds in place, so the search has to look at whether a bar is
    // shown, not only at the point.
    TPLPlate_Show(v, tova_false);
    EXPECT_EQ(TPL_FindScrollTarget(fPL, 104, 40), kPLPlate_Nil);
}

TEST_F(TextTest, BarsStandInsideTheBorderAndMirrorForRightToLeft)
{
    const TPLPlate area = MakeBarredArea();
    const TPLPlate v = TPLText_GetScrollBar(area, tova_true);
    const TPLPlate h = TPLText_GetScrollBar(area, tova_false);
    TPLPlate_Resize(area, 100, 60);
    TRect vb, hb, c;
    TPLPlate_GetBounds(v, &vb);
    TPLPlate_GetBounds(h, &hb);
    TPLPlate_GetContentRect(area, &c);
    // The field ends at x = 10 + 100, less a border of 2 and the bar's 8: 100. The height is 60 -
    // 2 × 2 = 56. The horizontal bar follows in the same way at y = 20 + 60 - 2 - 6 = 72.
    EXPECT_EQ((std::vector<int32_t>{vb.fX, vb.fY, vb.fWidth, vb.fHeight}), (std::vector<int32_t>{100, 22, 8, 56}));
    EXPECT_EQ((std::vector<int32_t>{hb.fX, hb.fY, hb.fWidth, hb.fHeight}), (std::vector<int32_t>{12, 72, 96, 6}));
    // Border and padding take 2 each on every side, the bars 8 and 6 more: 100 - 8 - 8 = 84 by 60
    // - 8 - 6 = 46. That gives 84 / 6 = 14 columns and 46 / 12 = 3 whole rows.
    EXPECT_EQ((std::vector<int32_t>{c.fX, c.fY, c.fWidth, c.fHeight}), (std::vector<int32_t>{14, 24, 84, 46}));
    EXPECT_EQ(Rec(area).fCols, 14);
    EXPECT_EQ(Rec(area).fRows, 3);

    TPLPlate_SetLayoutFlags(area, PLATE_LAYOUT_MIRRORED);
    // Moving and resizing each have to lay the bars out again. The left edge is 30 in both passes,
    // so the bar stays at 30 + 2 while the width grows to 120.
    for (bool move : {true, false}) {
        if (move)
            TPLPlate_Move(area, 30, 20);
        else
            TPLPlate_Resize(area, 120, 60);
        TPLPlate_GetBounds(v, &vb);
        TPLPlate_GetContentRect(area, &c);
        EXPECT_EQ(vb.fX, 32) << "at the left edge inside the border";
        EXPECT_EQ(c.fX, 32 + 2 + 8) << "the client starts right of it";
    }

    // Without a font the visible columns and rows stay as given.
    const TPLPlate bare = TPLPlate_New(fPL, PLATE_CLASSID_TEXT);
    ASSERT_TRUE(bare);
    fMade.push_back(bare);
    // With no font there is no character size to divide the new bounds by, so the resize must
    // leave these two numbers alone.
    Edit(bare, [](TPLText& t) { t.fRows = 4; t.fCols = 7; });
    TPLPlate_Resize(bare, 50, 50);
    EXPECT_EQ(Rec(bare).fRows, 4);
    EXPECT_EQ(Rec(bare).fCols, 7);

    // The bars' width and knob size come from the class style.
    int32_t* style = TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_TEXT));
    // The style array is shared by the whole class and read while a plate is made. It goes back to
    // 0 right after the creation, before an assertion could leave the test with it changed.
    style[22] = 9;
    style[23] = 4;
    const TPLPlate styled = TPLPlate_New(fPL, PLATE_CLASSID_TEXT);
    style[22] = style[23] = 0;
    ASSERT_TRUE(styled);
    fMade.push_back(styled);
    for (bool vertical : {true, false}) {
        const TPLScrollBar bar = TPLPlate_ReadExtension<TPLScrollBar>(TPLText_GetScrollBar(styled, vertical));
        EXPECT_EQ(bar.fBarWidth, 9);
        EXPECT_EQ(bar.fKnobMinSize, 4);
        EXPECT_EQ(bar.fLineStep, 1);
        EXPECT_TRUE(bar.fScrollFlags & PLSCROLL_FLAG_CORNER);
        EXPECT_EQ((bar.fScrollFlags & PLSCROLL_FLAG_VERTICAL) != 0, vertical);
    }

    // Too small for its insets: an empty client at the bounds' edge.
    TPLPlate_Resize(area, 6, 4);
    TPLPlate_GetContentRect(area, &c);
    EXPECT_EQ(c.fWidth, 0);
    EXPECT_EQ(c.fHeight, 0);
    EXPECT_EQ(c.fX, 30);
    EXPECT_EQ(c.fY, 20);
    TPLPlate_Resize(area, 3, 3);
    TPLPlate_GetBounds(v, &vb);
    TPLPlate_GetBounds(h, &hb);
    // The border alone takes 4 of the 3 available, so each bar's length would be -1 without the
    // stop at 0.
    EXPECT_EQ(vb.fHeight, 0) << "a bar with no room is empty, not of negative size";
    EXPECT_EQ(hb.fWidth, 0);
}

TEST_F(TextTest, ThePreferredSizeComesFromTheFontColumnsAndRows)
{
    const TPLPlate area = Make(10, {0, 0, 100, 60}, "", 5, 2);
    TPLScrollBar_SetBarWidth(TPLText_GetScrollBar(area, tova_true), 8);
    TPLScrollBar_SetBarWidth(TPLText_GetScrollBar(area, tova_false), 6);
    struct Row {
        int32_t fKind, fStated, fCols, fRows, fSize, fWidth, fHeight;
    };
    // Multi-line fields use columns and rows and add both bars; the others use fSize, a single row
    // and no bars. The product is halved last: 13 × 3 / 2 = 19, so the first row is 19 + 16 = 35
    // wide and 24 + 14 = 38 high. Without a stated height a row counts 12. In the last row 13 ×
    // 306783378 exceeds 32 bits although half of it fits, so the product needs 64 bits.
    const Row rows[] = {
        {10, 12, 3, 2, 0, 13 * 3 / 2 + 8 + 8, 12 * 2 + 6 + 8},
        {10, -1, 4, 1, 0, 13 * 4 / 2 + 8 + 8, 12 + 6 + 8},
        {10, 15, 1, 3, 0, 13 / 2 + 8 + 8, 45 + 6 + 8},
        {0, 12, 9, 9, 5, 13 * 5 / 2 + 8, 12 + 8},
        {1, 14, 0, 0, 3, 13 * 3 / 2 + 8, 14 + 8},
        // The page's numbers can be as large as it likes: the size stops at the largest length.
        {10, 12, INT32_MAX, INT32_MAX, 0, INT32_MAX, INT32_MAX},
        {0, 12, 0, 0, INT32_MAX, INT32_MAX, 12 + 8},
        {0, 12, 0, 0, INT32_MAX / 7, static_cast<int32_t>(13LL * (INT32_MAX / 7) / 2 + 8), 12 + 8},
    };
    for (const Row& r : rows) {
        // Each row sets the height the host will state for the font. The recorder is a global, so
        // the usual 12 is put back after the loop.
        gRecorder.fFontStatedHeight = r.fStated;
        TPWSControlDesc request{};
        request.fKind = r.fKind;
        request.fOwnerPane = fRoot;
        request.fFont = Font();
        request.fColumns = r.fCols;
        request.fRows = r.fRows;
        request.fSize = r.fSize;
        // The request goes in by address and the size comes back in the second and third value.
        // Kind, columns and rows are the request's, not those of `area`, which is why one
        // multi-line field can measure all kinds; only the bar widths are its own.
        TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
        ASSERT_EQ(TPLPlate_GetProperty(area, &measure), 1);
        EXPECT_EQ(measure.fValue[1], r.fWidth) << r.fKind << "/" << r.fCols;
        EXPECT_EQ(measure.fValue[2], r.fHeight) << r.fKind << "/" << r.fRows;
    }
    gRecorder.fFontStatedHeight = 12;
}

// ---- Drawing ------------------------------------------------------------------------------------------------------

// The handsets draw the operator's pictograms in their own colours in form
// fields as in the page's text; before, a field's pictogram took the text
// colour, black. Only Shift_JIS text has them.
TEST_F(TextTest, AFieldsShiftJISRunsAskForTheirPictogramsInTheirOwnColours)
{
    constexpr int32_t kUTF8 = 32;
    const struct {
        int32_t fKind;
        int32_t fCharset;
        const char* fValue;
        uint32_t fColor;
    } rows[] = {
        {0, kSJIS, "a\xF8\x9F", kAWSColor_Pictograms},
        {10, kSJIS, "a\xF8\x9F", kAWSColor_Pictograms},
        {0, kLatin1, "ab", 0},
        {10, kUTF8, "a\xEE\x98\xBE", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.fKind << ", set " << row.fCharset);
        const TPLPlate field = Make(row.fKind, {0, 0, 60, 40}, row.fValue, 4, 2, row.fCharset);
        const std::vector<HostCall> runs = Drawn(field);
        // The pictogram is not split off into a run of its own; the whole text goes out in one
        // call whose colour word carries the request.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].fColor, row.fColor);
    }
}

TEST_F(TextTest, PlainDrawingFillsFramesAndDrawsTheRunsOfEachKind)
{
    const TPLPlate text = Make(0, {0, 0, 40, 20}, "abcdefgh");
    // Written directly: one column of 6 to the left. The run then starts at 4 - 6 = -2 and is 32 +
    // 6 wide, so its right end stays at the client's edge. All 8 bytes are handed over and the
    // rectangle does the cutting.
    Edit(text, [](TPLText& t) { t.fHOffset = 1; });
    std::vector<HostCall> runs = Drawn(text);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].fA, 8);
    EXPECT_EQ((std::vector<int32_t>{runs[0].fRect.fX, runs[0].fRect.fY, runs[0].fRect.fWidth, runs[0].fRect.fHeight}),
              (std::vector<int32_t>{4 - 6, 4, 32 + 6, 12}))
        << "shifted by the first column";
    EXPECT_EQ(runs[0].fColor, kAWSColor_Pictograms) << "black, and pictograms of Shift_JIS in their own colours";
    EXPECT_EQ(TPLPlate_ReadExtension<TPLScrollBar>(TPLText_GetScrollBar(text, tova_true)).fDrawTypeOverride,
              PWS_CONTROL_DRAWTYPE_PLAIN)
        << "the bars draw plain with the field";
    // Painted reads the fills and borders the last Drawn left in the recorder, so this must come
    // before the next drawing. The border is 2 thick: row 0 is all edge, row 2 has two edge pixels
    // and then the fill.
    const Picture frame = Painted({0, 0, 6, 6}, {{0xECE9D8, 'b'}, {0xAAAAAA, 'e'}});
    EXPECT_EQ(frame[0], "eeeeee");
    EXPECT_EQ(frame[2], "eebbbb");

    // Four bytes but three characters, so a count by bytes would show as a fourth asterisk.
    const TPLPlate password = Make(1, {0, 30, 40, 20}, "\x82\xa0xy");
    runs = Drawn(password);
    ASSERT_EQ(runs.size(), 3u) << "one asterisk per character";
    EXPECT_EQ(runs[1].fRect.fX, 4 + 6);
    EXPECT_EQ(runs[1].fRect.fWidth, 6);
    ASSERT_TRUE(TPLText_SetValue(password, "0123456789"));
    // 32 / 6 = 5 whole asterisks for ten characters; none is drawn in part.
    EXPECT_EQ(Drawn(password).size(), 5u) << "as many as fit";

    const TPLPlate area = Make(10, {50, 0, 60, 34}, "a\nbb\nccc\ndddd", 5, 2);
    EXPECT_EQ(Drawn(area).size(), 2u) << "two rows of 12 in a client of 26";
    // Forces a row beyond the two that fit. The third starts at 4 + 2 × 12 = 28 and the client
    // ends at 4 + 26 = 30, which leaves a height of 2.
    Edit(area, [](TPLText& t) { t.fRows = 3; });
    runs = Drawn(area);
    ASSERT_EQ(runs.size(), 3u) << "a third row is cut at the client's bottom";
    EXPECT_EQ(runs[1].fA, 2);
    EXPECT_EQ(runs[1].fRect.fY, 16);
    EXPECT_EQ(runs[2].fRect.fHeight, 2);
    TPLPlate_Resize(area, 60, 32);
    // Set again because the resize works the rows out anew. The client now ends at 28, exactly
    // where the third row would start.
    Edit(area, [](TPLText& t) { t.fRows = 3; });
    EXPECT_EQ(Drawn(area).size(), 2u) << "a row with nothing left of it is not drawn";

    // A font whose asterisk has no width: no asterisks.
    TPLText_SetFont(password, nullptr);
    // The line height is given back by hand, so that the missing width is the only thing that can
    // keep the asterisks from being drawn.
    Edit(password, [](TPLText& t) { t.fLineHeight = 12; });
    EXPECT_TRUE(Drawn(password).empty());

    // From 5 × 5 the frame, under it only the fill.
    const TPLPlate small = Make(0, {0, 70, 5, 5}, "abc");
    // Drawn returns only text calls; here the borders and fills count, so the drawing is done and
    // read directly.
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), small);
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_DrawBorder).size(), 1u);
    const TPLPlate tiny = Make(0, {0, 60, 4, 4}, "abc");
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), tiny);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_DrawBorder).empty());
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_FillRect).size(), 1u);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_DrawText).empty()) << "no client left";
}

TEST_F(TextTest, StateColoursFollowDisabledAndFocusAndTheBackgroundOverride)
{
    const TPLPlate text = Make(0, {0, 0, 40, 20}, "abc");
    struct Row {
        const char* fName;
        bool fDisabled, fFocused;
        uint32_t fFore, fBack;
        uint32_t fText, fFill;
    };
    const uint32_t none = kPL_NoColor;
    // Disabled wins over focus and over the page's text colour. Focus wins over the page's text
    // colour only in so far as the rows set none. With a background override the disabled and
    // focused text colours are derived from that background instead of being fixed.
    const Row rows[] = {
        {"normal", false, false, none, none, 0x000000, 0xECE9D8},
        {"text override", false, false, 0x123456, none, 0x123456, 0xECE9D8},
        {"disabled", true, true, 0x123456, none, 0xC4C1B0, 0xECE9D8},
        {"focused", false, true, none, none, 0xFFFFFF, 0xECE9D8},
        {"override", false, false, 0x123456, 0x808080, 0x123456, 0x808080},
        {"override, no text override", false, false, none, 0x808080, 0x000000, 0x808080},
        {"override disabled", true, false, none, 0x808080, PLPlate_DarkenColor(0x808080), 0x808080},
        {"override focused", false, true, none, 0x808080, PLPlate_SelectionTextColor(0x808080), 0x808080},
    };
    for (const Row& r : rows) {
        TPLPlate_SetDisabledFlag(text, r.fDisabled);
        // The focus is written straight into the toolkit, so no activation runs and no hook is
        // asked.
        fPL->fFocusedCompo = r.fFocused ? text : kPLPlate_Nil;
        TPLPlate_SetColorOverrides(text, r.fFore, r.fBack);
        EXPECT_EQ(TPLText_GetState(text), r.fDisabled  ? PWS_STATEFLAG_DISABLED
                                          : r.fFocused ? PWS_STATEFLAG_FOCUSED
                                                       : PWS_STATEFLAG_NORMAL)
            << r.fName;
        TPWSStateColors c{};
        TPLText_ResolveColors(text, &c, 1, 0, 0);
        EXPECT_EQ(c.fText, r.fText) << r.fName;
        EXPECT_EQ(c.fBack, r.fFill) << r.fName;
        // The edge colour is the same in every row, whatever the state or override.
        EXPECT_EQ(c.fEdge[3], 0xAAAAAAu) << r.fName;
    }
    // Takes the focus back from the field before TearDown deletes it.
    fPL->fFocusedCompo = kPLPlate_Nil;
}

TEST_F(TextTest, TheFileSelectsFieldShowsAWholePath)
{
    TPWSControlDesc desc{};
    desc.fKind = 6;
    desc.fOwnerPane = fRoot;
    desc.fPix = 0x400;
    desc.fFont = Font();
    // A maximum length of 3 is given to the file select on purpose: its inner field must not
    // inherit it, or both paths would be cut.
    desc.fMaxLength = 3;
    desc.fValue = "/a/long/path";
    desc.fValueLength = -1;
    desc.fForeColor = desc.fBackColor = kPL_NoColor;
    // Only made, not placed, as the test looks at values and draws nothing.
    const TPLPlate select = MadeControl(desc);
    ASSERT_TRUE(select);
    const TPLPlate field = TPLPlate_ReadExtension<TPLFileSelect>(select).fText;
    EXPECT_EQ(TPLText_GetMaxChars(field), -1);
    // Set on the inner field itself, the way any text field gets its value, to show that a later
    // value is not cut either.
    TPWSAttribute value{PWS_ATTR_VALUE, {reinterpret_cast<intptr_t>("/another/long/path"), 0, 0}};
    ASSERT_EQ(TPLPlate_SetProperty(field, &value), 1);
    EXPECT_EQ(Value(field), "/another/long/path");
}

}  // namespace
