// The form-control windows made in a headless pane and driven through their messages.
#include "application/win32/hostlayer_FormControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/keys.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "kernel/application/win32/sk3atx/controls/sk3atx_FormControlFace.h"

using namespace tova2;
namespace ui = plat::ui;
namespace vk = plat::vk;

namespace {

// The test's side of the host. The callbacks append what they are told to `events` as short
// strings in call order, so one comparison checks content and order together. The other members
// are answers handed back to the controls; they are read at the time of each call, so a test may
// change them after the host is installed.
struct Recorder {
    std::vector<std::string> events;
    int32_t progressing = 0;
    plat::WindowHandle hostWindow = plat::kNoWindow;
    plat::WindowHandle mainWindow = plat::kNoWindow;
    const plat::gfx::Surface* face = nullptr;
};

// The callbacks capture nothing, so the recorder travels through the host's user pointer and is
// recovered here.
Recorder& R(void* user) { return *static_cast<Recorder*>(user); }

// Fills a host whose callbacks all lead to `r`. The struct is zeroed first, so any member not
// assigned below stays null. `r` is kept by address and must outlive the host's use.
TFormControlHost HostOf(Recorder* r)
{
    TFormControlHost h{};
    h.fUser = r;
    // Recorded as kind, input id and whether a pane came with the event: kind 4106 from input 77
    // with a pane reads "action 4106 77 pane".
    h.fNotifyActionEvent = [](void* u, const TBrowserActionEvent* a) {
        R(u).events.push_back("action " + std::to_string(a->fKind) + " " + std::to_string(a->fInputId) +
                              (a->fPane ? " pane" : " none"));
    };
    h.fPaneScrollBy = [](void* u, void*, int32_t dx, int32_t dy) {
        R(u).events.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    };
    h.fProgressingWindows = [](void* u) { return R(u).progressing; };
    h.fFeedbackKey = [](void* u, int32_t key, int32_t down) {
        R(u).events.push_back("key " + std::to_string(key) + "," + std::to_string(down));
    };
    h.fNxStyleState = [](void* u, int32_t state) { R(u).events.push_back("style " + std::to_string(state)); };
    // The handle's value differs from run to run, so only its presence is recorded.
    h.fFocusedControl = [](void* u, plat::WindowHandle w) {
        R(u).events.push_back(w ? "focused" : "focused none");
    };
    h.fHostWindow = [](void* u) { return R(u).hostWindow; };
    h.fMainWindow = [](void* u) { return R(u).mainWindow; };
    h.fButtonFace = [](void* u) { return R(u).face; };
    return h;
}

// Makes a visible top-level window with default behaviour. It runs several times in a test and
// registers the same class each time, so the registration result is dropped. The caller destroys
// the window.
plat::WindowHandle PlainWindow(int32_t width, int32_t height)
{
    (void)plat::WindowClassAdd("FormControlsTestPane", plat::WindowDefaultProcedure);
    plat::CreateInfo info;
    info.className = "FormControlsTestPane";
    info.rect = {0, 0, width, height};
    info.visible = true;
    return plat::WindowCreate(info);
}

using Strings = std::vector<std::string>;

// Gives each test a pane of 240 by 100, a host window and a main window, and a recording host.
// Controls made through Make and strings made through Str are noted and released in TearDown, so a
// test that stops at a failed assertion still gives them back.
class FormControlsTest : public Tova2MemoryTest {
protected:
    // The base class is set up first and torn down last, around everything made here. The recorder
    // gets its windows before the host built on it is installed.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fPane.fWindow = PlainWindow(240, 100);
        fPane.fCorePane = &fPane;
        fRec.hostWindow = PlainWindow(320, 240);
        fRec.mainWindow = PlainWindow(320, 240);
        fHost = HostOf(&fRec);
        FormControls_SetHost(&fHost);
        // Expected sizes are computed from the measured line height, not written as pixels, so the
        // tests hold for any font the platform picks. The half rounds up: a height of 15 gives 8,
        // and so does 16.
        TDisplayFontMetrics m{};
        Display_FontMetrics(nullptr, nullptr, &m);
        fH = m.fHeight;
        fHalf = (fH + 1) / 2;
    }
    // Releases in dependency order: controls while their host, strings and parent pane still
    // exist, then the strings, then the host, then the windows. A control that reports something
    // while it is being destroyed therefore still finds the recorder.
    void TearDown() override
    {
        for (CPageInputWnd* c : fMade)
            FormControl_DestroyInput(c);
        for (TString s : fStrings)
            tova2::tova_std_vhandle_free(s);
        FormControls_SetHost(nullptr);
        (void)plat::WindowDestroy(fPane.fWindow);
        (void)plat::WindowDestroy(fRec.hostWindow);
        (void)plat::WindowDestroy(fRec.mainWindow);
        Tova2MemoryTest::TearDown();
    }
    // Makes a string that the fixture owns until TearDown. Callers pass the handle on and do not
    // free it; freeing it elsewhere would release it twice.
    TString Str(const char* text)
    {
        const TString s = String_NewCS(text);
        fStrings.push_back(s);
        return s;
    }
    // A description that creates a working control for the common types, which tests then alter
    // field by field. A maximum length of -1 means no limit. The id 77 comes back as window user
    // data and in action events, and the mode 2 is what a text field keeps and a password field
    // replaces. A null `value` leaves the string handle zeroed.
    TPageInputCreateInfo Info(int32_t type, const char* value = nullptr, int32_t size = 10)
    {
        TPageInputCreateInfo r{};
        r.fInputType = type;
        r.fValue = value ? Str(value) : TString{};
        r.fParent = &fPane;
        r.fSize = size;
        r.fMaxLength = -1;
        r.fColumns = 10;
        r.fRows = 2;
        r.fInputId = 77;
        r.fInputMode = 2;
        return r;
    }
    // Creates a control and notes it for TearDown. A refused creation returns null and is not
    // noted. The sizes start at -1, so an output the creation leaves unwritten cannot pass for a
    // real size.
    CPageInputWnd* Make(const TPageInputCreateInfo& r, int32_t* width = nullptr, int32_t* height = nullptr)
    {
        int32_t w = -1, h = -1;
        CPageInputWnd* c = FormControl_CreateInput(&r, &w, &h);
        if (c)
            fMade.push_back(c);
        if (width)
            *width = w;
        if (height)
            *height = h;
        return c;
    }
    CPageInputWnd* Make(int32_t type, const char* value = nullptr, int32_t size = 10)
    {
        return Make(Info(type, value, size));
    }
    // For tests that destroy a control themselves: it is taken off the list first, or TearDown
    // would destroy it a second time.
    void Destroy(CPageInputWnd* c)
    {
        std::erase(fMade, c);
        FormControl_DestroyInput(c);
    }
    // Sends one property and returns whether the control handled it, 1 or 0. Up to four values are
    // copied and the rest stay 0. For a selection they are index and flag, so {1, 0} deselects the
    // second option.
    tova_bool Set(CPageInputWnd* c, int32_t kind, std::vector<int32_t> values, const char* text = nullptr)
    {
        TPageInputProperty q{};
        q.fKind = kind;
        for (size_t i = 0; i < values.size() && i < 4; ++i)
            q.fValue[i] = values[i];
        q.fText = text ? Str(text) : TString{};
        return FormControl_SetInputProperty(c, &q);
    }
    // A text property read back; "<false>" when the request is not handled.
    std::string GetText(CPageInputWnd* c, int32_t kind, int32_t index = 0)
    {
        TPageInputProperty q{};
        q.fKind = kind;
        q.fValue[0] = index;
        if (!FormControl_GetInputProperty(c, &q))
            return "<false>";
        // A text given back belongs to the caller. It is copied by its counted length while the
        // handle is locked, then unlocked and freed; this happens on the handled path alone, since
        // an unhandled request leaves no text to free.
        const auto* bytes = static_cast<const char*>(tova2::tova_std_vhandle_lock(q.fText));
        std::string text(bytes, size_t(TString_Length(q.fText)));
        tova2::tova_std_vhandle_unlock(q.fText);
        tova2::tova_std_vhandle_free(q.fText);
        return text;
    }
    // Returns the four values, or an empty vector when the control does not handle the request.
    // Tests of refusal check for empty; those that index the result straight away rely on the
    // property being handled.
    std::vector<int32_t> Get(CPageInputWnd* c, int32_t kind, int32_t index = 0)
    {
        TPageInputProperty q{};
        q.fKind = kind;
        q.fValue[0] = index;
        if (!FormControl_GetInputProperty(c, &q))
            return {};
        return {q.fValue[0], q.fValue[1], q.fValue[2], q.fValue[3]};
    }
    // Each option carries the data value 5, which the drop-down test reads back from the window. A
    // null text leaves the handle zeroed.
    void AddOption(CPageInputWnd* c, const char* text, tova_bool selected = 0)
    {
        const TPageInputOption option{text ? Str(text) : TString{}, 5, selected};
        EXPECT_EQ(FormControl_AddOption(c, &option), 1);
    }
    // Takes the recorded events and leaves the list empty, so every check covers just what
    // happened since the previous one. Called with the result dropped, it discards the noise of
    // preparing a test.
    Strings Events()
    {
        Strings out;
        out.swap(fRec.events);
        return out;
    }

    CDisplayPane fPane;
    Recorder fRec;
    // Installed by address and pointing at `fRec`, so both must stay in place until TearDown
    // removes the host.
    TFormControlHost fHost{};
    // The display font's line height and its half rounded up, the units of the expected sizes.
    int32_t fH = 0, fHalf = 0;
    // Controls still to be destroyed by TearDown; Destroy removes an entry when a test does it
    // early.
    std::vector<CPageInputWnd*> fMade;
    std::vector<TString> fStrings;
};

// Checks which window class each input type and size leads to, and the state every control starts
// in. For a select, sizes 0 and 1 give a drop-down and 3 gives a list, unless multiple selection
// is asked for.
TEST_F(FormControlsTest, EachKindMakesItsWindowHiddenInThePaneWithTheInputIdAsUserData)
{
    struct Case {
        int32_t type;
        int32_t size;
        tova_bool multiple;
        PageInputClass made;
    } cases[] = {
        {TOVA_PAGEINPUT_TEXT, 10, 0, PageInputClass::Text},     {TOVA_PAGEINPUT_PASSWORD, 10, 0, PageInputClass::Text},
        {TOVA_PAGEINPUT_TEXTAREA, 10, 0, PageInputClass::Text}, {TOVA_PAGEINPUT_CHECKBOX, 0, 0, PageInputClass::Button},
        {TOVA_PAGEINPUT_RADIO, 0, 0, PageInputClass::Button},   {TOVA_PAGEINPUT_SUBMIT, 0, 0, PageInputClass::Button},
        {TOVA_PAGEINPUT_RESET, 0, 0, PageInputClass::Button},   {TOVA_PAGEINPUT_BUTTON, 40, 0, PageInputClass::Button},
        {TOVA_PAGEINPUT_FILE, 10, 0, PageInputClass::File},     {TOVA_PAGEINPUT_SELECT, 1, 0, PageInputClass::Combo},
        {TOVA_PAGEINPUT_SELECT, 0, 0, PageInputClass::Combo},   {TOVA_PAGEINPUT_SELECT, 3, 0, PageInputClass::List},
        // Size 1 and multiple: a one-row multi-select list, not a drop-down.
        {TOVA_PAGEINPUT_SELECT, 1, 1, PageInputClass::List},
    };
    for (const Case& k : cases) {
        TPageInputCreateInfo r = Info(k.type, "x", k.size);
        r.fMultiple = k.multiple;
        CPageInputWnd* c = Make(r);
        ASSERT_NE(c, nullptr) << k.type;
        EXPECT_EQ(c->fClass, k.made) << k.type;
        EXPECT_EQ(plat::WindowParent(c->fWindow), fPane.fWindow);
        // Creation leaves the window hidden; tests that need mouse or focus behaviour call
        // FormControl_ShowInput first.
        EXPECT_FALSE(plat::WindowIsVisible(c->fWindow));
        EXPECT_EQ(plat::WindowGetUserData(c->fWindow), 77u);
        // The window leads back to its control, which is how a bare window handle can be turned
        // into the object behind it.
        EXPECT_EQ(FormControl_FromWindow(c->fWindow), c);
    }
    // Types that have no window are refused with null, and so are numbers outside the known types.
    for (int32_t none : {int32_t(TOVA_PAGEINPUT_HIDDEN), 8, 12, -1})
        EXPECT_EQ(Make(none, "x"), nullptr) << none;
    TPageInputCreateInfo orphan = Info(TOVA_PAGEINPUT_TEXT);
    orphan.fParent = nullptr;
    EXPECT_EQ(Make(orphan), nullptr);
    // A pane whose window is gone gets no control of any kind.
    CDisplayPane gone;
    // The handle stays set after the window is destroyed, so this differs from the null parent
    // above: creation has to cope with a parent whose handle no longer names a window.
    gone.fWindow = PlainWindow(10, 10);
    (void)plat::WindowDestroy(gone.fWindow);
    for (const Case& k : cases) {
        TPageInputCreateInfo r = Info(k.type, "x", k.size);
        r.fMultiple = k.multiple;
        r.fParent = &gone;
        EXPECT_EQ(Make(r), nullptr) << k.type;
    }
}

// Checks the size each creation reports. With a line height of 16 and so a half of 8, "Send" gives
// (4 + 2) * 8 + 8 = 56 by 25, the reset button without a caption 32 / 3 = 10 by 24, and the file
// selector of size 6 gives 144 by 24. A button with an explicit size of 40 is 40 wide whatever its
// caption.
TEST_F(FormControlsTest, ReportedSizesFollowTheLineHeight)
{
    struct Case {
        int32_t type;
        const char* value;
        int32_t size;
        int32_t width, height;
    } cases[] = {
        {TOVA_PAGEINPUT_CHECKBOX, nullptr, 0, fH, fH},
        {TOVA_PAGEINPUT_RADIO, nullptr, 0, fH, fH},
        {TOVA_PAGEINPUT_SUBMIT, "Send", 0, (4 + 2) * fHalf + 8, fH + 9},
        {TOVA_PAGEINPUT_RESET, nullptr, 0, 2 * fH / 3, fH + 8},
        {TOVA_PAGEINPUT_BUTTON, "long caption", 40, 40, fH + 4},
        {TOVA_PAGEINPUT_FILE, nullptr, 6, fHalf * 18, fH + 8},
    };
    for (const Case& k : cases) {
        int32_t w = 0, h = 0;
        ASSERT_NE(Make(Info(k.type, k.value, k.size), &w, &h), nullptr) << k.type;
        EXPECT_EQ(w, k.width) << k.type;
        EXPECT_EQ(h, k.height) << k.type;
    }
    // A list of three rows, and its height cut to the pane's.
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_SELECT, nullptr, 3);
    int32_t w = 0, h = 0;
    ASSERT_NE(Make(r, &w, &h), nullptr);
    // With no options yet the width comes from ten half heights plus 30: 110 at a line height of
    // 16, and three rows give 3 * 16 + 7 = 55.
    EXPECT_EQ(w, fHalf * 10 + 30);
    EXPECT_EQ(h, 3 * fH + 7);
    // A thousand rows would be far taller than the pane, so the height reported is the pane's 100.
    r.fSize = 1000;
    ASSERT_NE(Make(r, &w, &h), nullptr);
    EXPECT_EQ(h, 100);
    // The drop-down spans the pane's width, and its list may too.
    CPageInputWnd* combo = Make(Info(TOVA_PAGEINPUT_SELECT, nullptr, 1), &w, &h);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(w, 240);
    EXPECT_GT(h, fH);
    EXPECT_LT(h, 2 * fH) << "the selection field's height, not the pane's";
    EXPECT_EQ(plat::MessageSend(combo->fWindow, ui::msg::CbGetDroppedWidth, 0, 0), 240);
}

// Every description asks for mode 2, and a password field turns it into 4. A password given a
// format keeps one fixed format in its place, while a plain text field keeps the one it was given.
// Without a format neither kind gets one.
TEST_F(FormControlsTest, APasswordFieldTakesModeFourAndItsOwnFormat)
{
    struct Case {
        int32_t type;
        const char* format;
        int32_t mode;
        const char* kept;  // nil: none
    } cases[] = {
        {TOVA_PAGEINPUT_PASSWORD, "*N", 4, "*<ja:n>"},
        {TOVA_PAGEINPUT_PASSWORD, "", 4, "*<ja:n>"},
        {TOVA_PAGEINPUT_PASSWORD, nullptr, 4, nullptr},
        {TOVA_PAGEINPUT_TEXT, "*N", 2, "*N"},
        {TOVA_PAGEINPUT_TEXTAREA, nullptr, 2, nullptr},
    };
    for (const Case& k : cases) {
        TPageInputCreateInfo r = Info(k.type);
        r.fInputFormat = k.format ? Str(k.format) : TString{};
        CPageInputWnd* c = Make(r);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->fInputMode, k.mode);
        EXPECT_EQ(c->fHasFormat, k.kept != nullptr);
        EXPECT_EQ(c->fFormat, k.kept ? k.kept : "");
    }
}

// Covers where the length limit applies. A text field is cut both at creation and when set later;
// a text area takes its first value whole and is cut only by a later set.
TEST_F(FormControlsTest, AFieldsValueIsCutToItsLimitAndATextAreasIsNot)
{
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_TEXT, "abcdef");
    r.fMaxLength = 3;
    CPageInputWnd* field = Make(r);
    EXPECT_EQ(plat::WindowGetText(field->fWindow), "abc");
    // A double-byte character is never cut in half.
    EXPECT_EQ(Set(field, TOVA_PAGEINPUT_VALUE_TEXT, {}, "a\x82\xA0z"), 1);
    // The limit counts bytes: one for the letter and two for the double-byte character fill the 3,
    // and the last letter is dropped.
    EXPECT_EQ(GetText(field, TOVA_PAGEINPUT_VALUE_TEXT), "a\x82\xA0");
    r.fMaxLength = -1;
    // No limit at creation shows as 32767 here, while setting the property to -1 later gives
    // 0x7FFFFFFF, as the test of field properties expects.
    EXPECT_EQ(plat::MessageSend(Make(r)->fWindow, ui::msg::EmGetLimitText, 0, 0), 32767);

    r = Info(TOVA_PAGEINPUT_TEXTAREA, "ab\ncdef");
    r.fMaxLength = 3;
    CPageInputWnd* area = Make(r);
    // The window holds CR LF line ends and the page sees plain LF, so the text is converted in
    // both directions. The eight characters also show that the limit of 3 did not touch the first
    // value.
    EXPECT_EQ(plat::WindowGetText(area->fWindow), "ab\r\ncdef");
    EXPECT_EQ(GetText(area, TOVA_PAGEINPUT_VALUE_TEXT), "ab\ncdef");
    // Setting it later cuts after the line ends are made CR LF.
    Set(area, TOVA_PAGEINPUT_VALUE_TEXT, {}, "a\nbc");
    // The converted text is a, CR, LF, b, c. Three characters keep the letter and the whole line
    // end. Counting before the conversion would have kept the b as well.
    EXPECT_EQ(plat::WindowGetText(area->fWindow), "a\r\n");
    Set(area, TOVA_PAGEINPUT_VALUE_TEXT, {}, nullptr);
    EXPECT_EQ(plat::WindowGetText(area->fWindow), "");
}

// A page may clear the chosen file name but cannot supply one.
TEST_F(FormControlsTest, AFileSelectorsFieldCanOnlyBeEmptied)
{
    CPageInputWnd* file = Make(TOVA_PAGEINPUT_FILE);
    // Written straight into the inner field, as a choice made by the user would be, because the
    // property itself does not accept a name.
    ui::ControlSetText(file->fField, "C:\\chosen.gif");
    // A request without text is reported as handled and yet leaves the name alone. One with text
    // empties the field and discards the text. Both return 1, so the result does not tell them
    // apart.
    EXPECT_EQ(Set(file, TOVA_PAGEINPUT_VALUE_TEXT, {}, nullptr), 1);
    EXPECT_EQ(GetText(file, TOVA_PAGEINPUT_VALUE_TEXT), "C:\\chosen.gif");
    EXPECT_EQ(Set(file, TOVA_PAGEINPUT_VALUE_TEXT, {}, "C:\\secret.txt"), 1);
    EXPECT_EQ(GetText(file, TOVA_PAGEINPUT_VALUE_TEXT), "");
    EXPECT_EQ(plat::WindowGetText(file->fButton), "select");
    // Disabling reaches the container, its button and its field; read-only and the limit the field.
    Set(file, TOVA_PAGEINPUT_VALUE_DISABLED, {1});
    for (plat::WindowHandle w : {file->fWindow, file->fButton, file->fField})
        EXPECT_FALSE(ui::WindowIsEnabled(w));
    Set(file, TOVA_PAGEINPUT_VALUE_DISABLED, {0});
    EXPECT_TRUE(ui::WindowIsEnabled(file->fField));
    Set(file, TOVA_PAGEINPUT_VALUE_READONLY, {1});
    // The file control is a container with two children, so the editing state has to be looked for
    // on the field and not on `fWindow`.
    EXPECT_NE(ui::WindowStyle(file->fField) & ui::es::ReadOnly, 0u);
    Set(file, TOVA_PAGEINPUT_VALUE_MAXLENGTH, {5});
    EXPECT_EQ(plat::MessageSend(file->fField, ui::msg::EmGetLimitText, 0, 0), 5);
}

// Checks which properties a text field handles and how odd values are treated.
TEST_F(FormControlsTest, PropertiesOfAField)
{
    CPageInputWnd* c = Make(TOVA_PAGEINPUT_TEXT, "hello");
    struct Limit {
        int32_t value;
        int64_t limit;
    } limits[] = {{7, 7}, {-5, 7}, {-1, 0x7FFFFFFF}, {9, 9}, {-2, 9}};
    // The rows depend on their order: -5 and -2 are accepted but change nothing, so each expects
    // the limit left by the row before it, 7 and then 9. Only -1 among the negative values lifts
    // the limit.
    for (const Limit& l : limits) {
        EXPECT_EQ(Set(c, TOVA_PAGEINPUT_VALUE_MAXLENGTH, {l.value}), 1);
        EXPECT_EQ(uint32_t(plat::MessageSend(c->fWindow, ui::msg::EmGetLimitText, 0, 0)), uint32_t(l.limit)) << l.value;
    }
    Set(c, TOVA_PAGEINPUT_VALUE_MAXLENGTH, {-1});
    Set(c, TOVA_PAGEINPUT_VALUE_SELECTALL, {});
    // The answer packs the start of the selection in the low 16 bits and the end in the high 16.
    // All of "hello" is 0 to 5, hence 5 shifted up by 16.
    EXPECT_EQ(uint32_t(plat::MessageSend(c->fWindow, ui::msg::EmGetSel, 0, 0)), 5u << 16);
    Set(c, TOVA_PAGEINPUT_VALUE_READONLY, {1});
    EXPECT_NE(ui::WindowStyle(c->fWindow) & ui::es::ReadOnly, 0u);
    Set(c, TOVA_PAGEINPUT_VALUE_READONLY, {0});
    EXPECT_EQ(ui::WindowStyle(c->fWindow) & ui::es::ReadOnly, 0u);
    // The rectangle is left, top, width and height, not two corners. The move below shows it: the
    // first two values change and 70 and 20 stay.
    EXPECT_EQ(Set(c, TOVA_PAGEINPUT_VALUE_RECT, {5, 6, 70, 20}), 1);
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_RECT), (std::vector<int32_t>{5, 6, 70, 20}));
    FormControl_MoveInput(c, 9, 3);
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_RECT), (std::vector<int32_t>{9, 3, 70, 20}));
    EXPECT_EQ(Set(c, TOVA_PAGEINPUT_VALUE_ACCEPTED, {1}), 1);
    // Kinds a text field cannot set return 0, so a caller can tell them from accepted ones. The
    // readable set is a different one, checked in the next loop.
    for (int32_t other : {5, 6, 9, 13, 15, 99})
        EXPECT_EQ(Set(c, other, {1}), 0) << other;
    for (int32_t other : {5, 7, 11, 15, 99})
        EXPECT_TRUE(Get(c, other).empty()) << other;
    EXPECT_EQ(GetText(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT), "<false>");
}

// Covers the checked state, how captions are prepared, and how mouse input on a label or a round
// button is routed.
TEST_F(FormControlsTest, CheckBoxesAndRadioButtons)
{
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_CHECKBOX);
    r.fOn = 1;
    CPageInputWnd* box = Make(r);
    EXPECT_EQ(Get(box, TOVA_PAGEINPUT_VALUE_CHECKED)[0], 1);
    // A control that has not been moved yet sits at 2, 2 in the pane.
    EXPECT_EQ(Get(box, TOVA_PAGEINPUT_VALUE_RECT), (std::vector<int32_t>{2, 2, fH, fH}));
    Set(box, TOVA_PAGEINPUT_VALUE_CHECKED, {0});
    EXPECT_EQ(Get(box, TOVA_PAGEINPUT_VALUE_CHECKED)[0], 0);
    // Any nonzero value means checked and is stored as 1, so 42 does not read back.
    Set(box, TOVA_PAGEINPUT_VALUE_CHECKED, {42});
    EXPECT_EQ(Get(box, TOVA_PAGEINPUT_VALUE_CHECKED)[0], 1);
    // The caption label sits right of the box; a push button's inside its edge.
    EXPECT_EQ(plat::WindowGetText(box->fLabel), "");
    EXPECT_EQ(plat::WindowGetRect(box->fLabel).left, 18);
    CPageInputWnd* push = Make(TOVA_PAGEINPUT_SUBMIT, "A&B\tC\nD");
    // An ampersand is doubled so that the label shows it instead of taking it as a shortcut mark,
    // and a tab or line feed becomes one space.
    EXPECT_EQ(plat::WindowGetText(push->fLabel), "A&&B C D");
    EXPECT_EQ(plat::WindowGetRect(push->fLabel).left, 3);
    EXPECT_EQ(plat::WindowGetRect(push->fLabel).top, 4);
    // A new value is captioned as the first was.
    EXPECT_EQ(Set(push, TOVA_PAGEINPUT_VALUE_TEXT, {}, "Q&A\n"), 1);
    EXPECT_EQ(plat::WindowGetText(push->fLabel), "Q&&A ");
    // The value is read from the caption, so it comes back in the prepared form with the ampersand
    // doubled, not as the page gave it. Option texts behave differently and come back unchanged.
    EXPECT_EQ(GetText(push, TOVA_PAGEINPUT_VALUE_TEXT), "Q&&A ");
    // What reaches the label reaches its button: a click on a push button's caption presses it.
    FormControl_ShowInput(push, 1);
    // Mouse positions pack y in the high 16 bits and x in the low ones; this is the point 5, 5
    // inside the label.
    plat::MessageSend(push->fLabel, plat::msg::LButtonDown, 0, plat::LParam(5 << 16 | 5));
    EXPECT_NE(plat::MessageSend(push->fWindow, ui::msg::BmGetState, 0, 0) & ui::kPushed, 0);
    plat::MessageSend(push->fLabel, plat::msg::LButtonUp, 0, plat::LParam(5 << 16 | 5));
    EXPECT_EQ(plat::MessageSend(push->fWindow, ui::msg::BmGetState, 0, 0) & ui::kPushed, 0);
    // A radio button is the ellipse over its square.
    CPageInputWnd* radio = Make(TOVA_PAGEINPUT_RADIO);
    EXPECT_EQ(Get(radio, TOVA_PAGEINPUT_VALUE_CHECKED)[0], 0);
    FormControl_ShowInput(radio, 1);
    // Position 0, 0 is the corner of the square, which lies outside the ellipse, so the press must
    // not count. The middle, fH / 2 both ways, does.
    plat::MessageSend(radio->fWindow, plat::msg::LButtonDown, 0, 0);
    EXPECT_EQ(plat::MessageSend(radio->fWindow, ui::msg::BmGetState, 0, 0) & ui::kPushed, 0) << "a corner";
    const int32_t mid = fH / 2;
    plat::MessageSend(radio->fWindow, plat::msg::LButtonDown, 0, plat::LParam(mid << 16 | mid));
    EXPECT_NE(plat::MessageSend(radio->fWindow, ui::msg::BmGetState, 0, 0) & ui::kPushed, 0);
    plat::MessageSend(radio->fWindow, plat::msg::LButtonUp, 0, plat::LParam(mid << 16 | mid));
}

// With a face from the host, a push button takes the bitmap's size, 30 by 12, and neither the
// caption nor the line height plays a part.
TEST_F(FormControlsTest, AButtonFaceBitmapReplacesTheCaption)
{
    const auto face = plat::gfx::Surface::Create(30, 12, 32);
    // Must be set before the control is made, because the face decides the reported size and
    // whether a label window exists at all.
    fRec.face = face.get();
    int32_t w = 0, h = 0;
    CPageInputWnd* c = Make(Info(TOVA_PAGEINPUT_SUBMIT, "Send"), &w, &h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(c->fLabel, plat::kNoWindow);
    EXPECT_NE(ui::WindowStyle(c->fWindow) & ui::bs::Bitmap, 0u);
    // The window holds the surface's own address and not a copy, so the surface has to live for as
    // long as the control may draw it.
    EXPECT_EQ(plat::MessageSend(c->fWindow, ui::msg::BmGetImage, 0, 0), reinterpret_cast<plat::LResult>(face.get()));
    // Check boxes keep their own face.
    EXPECT_NE(Make(TOVA_PAGEINPUT_CHECKBOX)->fLabel, plat::kNoWindow);
}

// A drop-down has one selected option from the first one added. In the answers the first value is
// the index asked for and the second tells whether it is selected.
TEST_F(FormControlsTest, DropDownOptionsAndSelection)
{
    CPageInputWnd* c = Make(TOVA_PAGEINPUT_SELECT, nullptr, 1);
    AddOption(c, "one");
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_SELECTED, 0)[1], 1) << "the first option is selected";
    // Adding an option marked as selected moves the selection from "one" to it; the third,
    // unmarked, leaves it there.
    AddOption(c, "R&D", 1);
    AddOption(c, "three");
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_SELECTED, 1)[1], 1);
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_SELECTED, 0)[1], 0);
    EXPECT_EQ(plat::MessageSend(c->fWindow, ui::msg::CbGetItemData, 2, 0), 5);
    // The page's text reads back as it was given.
    EXPECT_EQ(GetText(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, 1), "R&D");
    // Three options have the indices 0 to 2, so 3 is refused instead of giving an empty text.
    EXPECT_EQ(GetText(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, 3), "<false>");
    // Deselecting a drop-down's option does nothing; replacing a text keeps the selection.
    Set(c, TOVA_PAGEINPUT_VALUE_SELECTED, {1, 0});
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_SELECTED, 1)[1], 1);
    Set(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, {1}, "two");
    EXPECT_EQ(GetText(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, 1), "two");
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_SELECTED, 1)[1], 1);
    Set(c, TOVA_PAGEINPUT_VALUE_SELECTED, {2, 1});
    EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_SELECTED, 2)[1], 1);
    // Removing the first shifts the rest down, so "two" moves from index 1 to 0. Indices held
    // across a removal are stale.
    FormControl_RemoveOption(c, 0);
    EXPECT_EQ(GetText(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, 0), "two");
}

// Lists differ from drop-downs when deselecting: a single-selection list falls back to the first
// option, and a multiple one really clears the option.
TEST_F(FormControlsTest, ListOptionsAndSelection)
{
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_SELECT, nullptr, 4);
    CPageInputWnd* single = Make(r);
    AddOption(single, "a");
    AddOption(single, "b", 1);
    AddOption(single, "c");
    EXPECT_EQ(plat::MessageSend(single->fWindow, ui::msg::LbGetCurSel, 0, 0), 1);
    Set(single, TOVA_PAGEINPUT_VALUE_SELECTED, {1, 0});
    EXPECT_EQ(plat::MessageSend(single->fWindow, ui::msg::LbGetCurSel, 0, 0), 0) << "deselecting goes to the first";
    Set(single, TOVA_PAGEINPUT_VALUE_SELECTED, {2, 1});
    // The selection must survive the new text. Replacing an item by deleting and inserting it
    // would lose the selection unless it is put back.
    Set(single, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, {2}, "C");
    EXPECT_EQ(plat::MessageSend(single->fWindow, ui::msg::LbGetCurSel, 0, 0), 2);

    r.fMultiple = 1;
    CPageInputWnd* multi = Make(r);
    AddOption(multi, "a");
    AddOption(multi, "b");
    AddOption(multi, "c", 1);
    AddOption(multi, "d", 1);
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 2)[1], 1);
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 3)[1], 1);
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 1)[1], 0);
    // Options 2 and 3 were both added as selected, and the anchor stays at the first of them
    // instead of following the last.
    EXPECT_EQ(plat::MessageSend(multi->fWindow, ui::msg::LbGetAnchorIndex, 0, 0), 2) << "at the first selected";
    Set(multi, TOVA_PAGEINPUT_VALUE_SELECTED, {3, 0});
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 3)[1], 0);
    Set(multi, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, {2}, "x");
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 2)[1], 1);
    EXPECT_EQ(GetText(multi, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, 2), "x");
}

// A drop-down's options wrap in its list and fill it on the selection colour;
// in the selection field an option stays on one centred line.
TEST_F(FormControlsTest, DropDownOptionsWrapInTheListOnly)
{
    CPageInputWnd* c = Make(TOVA_PAGEINPUT_SELECT, nullptr, 1);
    // Wide enough to need more than one line in a list as wide as the 240-pixel pane.
    const std::string longText(60, 'W');
    AddOption(c, longText.c_str());
    AddOption(c, "");
    // The control font's own text height, used for lines in the list. The selection field is
    // measured by `fH`, the display font's height.
    const int32_t lh = ui::TextHeight(ui::ControlFont(c->fWindow));
    ui::MeasureItemInfo measure{};
    measure.kind = ui::ItemKind::ComboBox;
    // The long option, the empty one, and -1 for the selection field. An empty text still takes a
    // full line, or its item would have no height to click on.
    for (int32_t item : {0, 1, -1}) {
        measure.item = item;
        // Reset on every pass, so a height left over from the item before cannot satisfy the
        // check.
        measure.height = 0;
        // Owner-draw requests normally arrive at the parent, which hands them back to the control
        // as reflected messages. Sending the reflected form directly exercises the control's own
        // handler.
        plat::MessageSend(c->fWindow, ui::msg::Reflect + ui::msg::MeasureItem, 0, plat::LParam(&measure));
        if (item == 0)
            EXPECT_GE(measure.height, 2 * lh) << "the long option wraps";
        else
            EXPECT_EQ(measure.height, item == 1 ? lh : fH) << item;
    }
    // Drawn three lines tall, selected: the first line is at the top in the
    // list, the one line in the middle in the selection field.
    const auto surface = plat::gfx::Surface::Create(120, 3 * lh, 32);
    plat::gfx::DrawContext dc(surface.get(), {0, 0}, {0, 0, 120, 3 * lh});
    // Tells whether rows from `top` up to but not including `bottom` hold a pixel that differs
    // from the one at 0, 0. That corner must be plain background for the answer to mean anything.
    const auto inkIn = [&](int32_t top, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < 120; ++x)
                if (surface->pixel(x, y) != surface->pixel(0, 0))
                    return true;
        return false;
    };
    // The same option is drawn first as a list item and then as the selection field. The second
    // drawing goes over the first, so it also has to fill the whole rectangle.
    for (const bool field : {false, true}) {
        ui::DrawItemInfo info{};
        info.kind = ui::ItemKind::ComboBox;
        info.item = 0;
        info.state = ui::ods::Selected | (field ? ui::ods::ComboBoxEdit : 0);
        info.window = c->fWindow;
        info.dc = &dc;
        info.rect = {0, 0, 120, 3 * lh};
        plat::MessageSend(c->fWindow, ui::msg::Reflect + ui::msg::DrawItem, 0, plat::LParam(&info));
        // Proves that the corner has the selection colour, which is also the background inkIn
        // compares with.
        EXPECT_EQ(surface->pixel(0, 0), 0x002064u);
        // In a box of three lines the centred single line covers the middle third, so the top half
        // line is blank in the field and inked in the list. The middle third is inked in both.
        EXPECT_EQ(inkIn(0, lh / 2), !field) << field;
        EXPECT_TRUE(inkIn(lh, 2 * lh)) << field;
    }
    // An option of two lines: the first ends where it wraps, the second takes the rest of the item.
    const plat::text::Font* font = ui::ControlFont(c->fWindow);
    const int32_t cw = ui::TextWidth(font, "W");
    // Up to 150 pixels of text for a width of 120: more than one line and less than two. With a
    // letter 12 wide that is 12 letters, ten on the first line and two on the second.
    const std::string twoLines(size_t(150 / cw), 'W');
    int32_t starts[4];
    // Confirms with the layout routine itself that the text breaks into two lines. If a font broke
    // it otherwise, the positions checked below would be wrong for a reason that has nothing to do
    // with drawing.
    ASSERT_EQ(NativeCombo_LayoutLines(twoLines.data(), int32_t(twoLines.size()), 120, true,
                                      [](void* f, const char* ch, int32_t n) {
                                          return ui::TextWidth(static_cast<const plat::text::Font*>(f),
                                                               std::string_view(ch, size_t(n)));
                                      },
                                      const_cast<plat::text::Font*>(font), starts, 4),
              2);
    AddOption(c, twoLines.c_str());
    ui::DrawItemInfo info{};
    info.kind = ui::ItemKind::ComboBox;
    // The new option comes after the two added at the start, so its index is 2.
    info.item = 2;
    info.state = ui::ods::Selected;
    info.window = c->fWindow;
    info.dc = &dc;
    info.rect = {0, 0, 120, 3 * lh};
    plat::MessageSend(c->fWindow, ui::msg::Reflect + ui::msg::DrawItem, 0, plat::LParam(&info));
    EXPECT_TRUE(inkIn(0, lh / 2)) << "the first line at the top";
    // The first line takes 0 to lh, and the second is centred in the two line heights left, from
    // 1.5 to 2.5. With lh = 16 rows 16 to 23 are blank and the second line falls within rows 24 to
    // 39.
    EXPECT_FALSE(inkIn(lh, lh + lh / 2)) << "the second line centred in the rest";
    EXPECT_TRUE(inkIn(2 * lh - lh / 2, 2 * lh + lh / 2));
}

// The widest option's width is cached and sets the preferred size. The test checks when that cache
// has to be measured again and when it can stay, for both the drop-down and the list.
TEST_F(FormControlsTest, RemovingTheWidestOptionMeasuresAllAgain)
{
    for (const bool combo : {true, false}) {
        CPageInputWnd* c = Make(TOVA_PAGEINPUT_SELECT, nullptr, combo ? 1 : 3);
        const plat::text::Font* font = ui::ControlFont(c->fWindow);
        AddOption(c, "ab");
        AddOption(c, "abcdefghij");
        AddOption(c, "abcd");
        const std::vector<int32_t> wide = Get(c, TOVA_PAGEINPUT_VALUE_PREFERREDSIZE);
        ASSERT_FALSE(wide.empty());
        // The preferred width is the widest text plus 30, the same addition as in the reported
        // creation size.
        EXPECT_EQ(wide[0], ui::TextWidth(font, "abcdefghij") + 30);
        EXPECT_EQ(wide[1], combo ? plat::WindowGetRect(c->fWindow).height() : 3 * fH + 7);
        // The widest option goes, so the width must fall to the next widest, "abcd". Keeping the
        // old maximum would leave the control too wide.
        FormControl_RemoveOption(c, 1);
        EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_PREFERREDSIZE)[0], ui::TextWidth(font, "abcd") + 30);
        // A narrower one removed leaves the cache.
        FormControl_RemoveOption(c, 0);
        // The member is read directly because asking for the preferred size could measure again
        // and hide a cache that had been dropped.
        EXPECT_EQ(c->fWidest, ui::TextWidth(font, "abcd"));
        // A replaced text is measured again.
        Set(c, TOVA_PAGEINPUT_VALUE_OPTIONTEXT, {0}, "a");
        // One option is left by now and its new text is narrower, so a cache that could only grow
        // would fail here.
        EXPECT_EQ(Get(c, TOVA_PAGEINPUT_VALUE_PREFERREDSIZE)[0], ui::TextWidth(font, "a") + 30);
    }
    // Options of a window that has none are accepted and change nothing.
    CPageInputWnd* field = Make(TOVA_PAGEINPUT_TEXT, "v");
    EXPECT_TRUE(Get(field, TOVA_PAGEINPUT_VALUE_PREFERREDSIZE).empty());
    const TPageInputOption option{Str("o"), 0, 1};
    // A text field answers 1 to both option calls, so a result of 1 does not mean that an option
    // was stored.
    EXPECT_EQ(FormControl_AddOption(field, &option), 1);
    EXPECT_EQ(FormControl_RemoveOption(field, 0), 1);
    EXPECT_EQ(plat::WindowGetText(field->fWindow), "v");
}

// Follows the order in which a text field reports keys, focus and Enter. Tests of this kind
// compare whole event lists, so an additional or reordered call fails as well.
TEST_F(FormControlsTest, KeysAndFocusOfATextFieldReachTheHostAndTheCore)
{
    CPageInputWnd* c = Make(TOVA_PAGEINPUT_TEXT, "abc");
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_PASSWORD);
    // An id of 0 stands for a field without an identifier, for which Enter sends no action.
    r.fInputId = 0;
    CPageInputWnd* other = Make(r);
    FormControl_ShowInput(c, 1);
    FormControl_ShowInput(other, 1);
    ui::FocusSet(c->fWindow);
    // The style told to the host is one below the field's mode: 1 for mode 2 here, and 3 for the
    // password's mode 4 further down.
    EXPECT_EQ(Events(), (Strings{"style 1", "focused"}));
    plat::MessageSend(c->fWindow, plat::msg::KeyDown, 'A', 0);
    plat::MessageSend(c->fWindow, plat::msg::KeyUp, 'A', 0);
    plat::MessageSend(c->fWindow, plat::msg::KeyDown, vk::Return, 0);
    // The key is reported before the action, and the release of a letter is reported as well as
    // its press.
    EXPECT_EQ(Events(), (Strings{"key 65,1", "key 65,0", "key 13,1", "action 4106 77 pane"}));
    EXPECT_EQ(plat::WindowGetText(c->fWindow), "abc") << "Enter is not typed";
    // To another field: no reset of the input mode; that field's own notices follow.
    ui::FocusSet(other->fWindow);
    // Leaving a field reports key -1 as released. No "style -1" appears because the next window is
    // a text field that sets its own style; leaving for the main window below does report it.
    EXPECT_EQ(Events(), (Strings{"key -1,0", "focused none", "style 3", "focused"}));
    // Enter in a field without an identifier tells the core nothing.
    plat::MessageSend(other->fWindow, plat::msg::KeyDown, vk::Return, 0);
    EXPECT_EQ(Events(), (Strings{"key 13,1"}));
    // Escape on release gives the focus to the main window; the field's mode ends.
    plat::MessageSend(other->fWindow, plat::msg::KeyUp, vk::Escape, 0);
    EXPECT_EQ(ui::FocusGet(), fRec.mainWindow);
    // The key release comes first and then the effects of losing the focus, since the focus moves
    // as part of handling the release.
    EXPECT_EQ(Events(), (Strings{"key 27,0", "key -1,0", "style -1", "focused none"}));
    // Reports "focused none" even when no control has the focus, so callers need not check first.
    FormControl_ClearFocusedControl();
    EXPECT_EQ(Events(), (Strings{"focused none"}));
}

// Checks that the button of a file selector sends its own action, 4107, and sends none for an id
// of 0.
TEST_F(FormControlsTest, TheFileButtonTellsTheCore)
{
    CPageInputWnd* file = Make(TOVA_PAGEINPUT_FILE);
    plat::MessageSend(file->fButton, ui::msg::BmClick, 0, 0);
    EXPECT_EQ(Events(), (Strings{"action 4107 77 pane"}));
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_FILE);
    r.fInputId = 0;
    CPageInputWnd* anonymous = Make(r);
    plat::MessageSend(anonymous->fButton, ui::msg::BmClick, 0, 0);
    EXPECT_TRUE(Events().empty());
    // The owner's window class makes the container, whose messages stay the
    // selector's: the owner's procedure would read the input id as its own data.
    static int32_t ownerMessages = 0;
    (void)plat::WindowClassAdd("FormControlsTestOwner", [](plat::WindowHandle w, plat::MessageId m, plat::WParam wp,
                                                           plat::LParam lp) {
        // The window procedure can capture nothing, so the count is kept in a static variable.
        ++ownerMessages;
        return plat::WindowDefaultProcedure(w, m, wp, lp);
    });
    plat::CreateInfo ownerInfo;
    ownerInfo.className = "FormControlsTestOwner";
    ownerInfo.rect = {0, 0, 50, 50};
    r.fOwner = plat::WindowCreate(ownerInfo);
    // An id other than the first selector's 77, so the event can be told to come from this one.
    r.fInputId = 78;
    CPageInputWnd* owned = Make(r);
    EXPECT_EQ(plat::WindowClassOf(owned->fWindow), "FormControlsTestOwner");
    // Messages sent while the windows were being made may have passed through the owner's
    // procedure, so counting starts again here.
    ownerMessages = 0;
    plat::MessageSend(owned->fButton, ui::msg::BmClick, 0, 0);
    plat::MessageSend(owned->fWindow, plat::msg::Paint, 0, 0);
    EXPECT_EQ(ownerMessages, 0);
    EXPECT_EQ(Events(), (Strings{"action 4107 78 pane"}));
    (void)plat::WindowDestroy(r.fOwner);
}

// Checks which window gets the focus for each kind: a text field or a list takes it itself, a file
// selector passes it to its inner field, and a push button or a null control sends it to the host
// window.
TEST_F(FormControlsTest, FocusRequests)
{
    CPageInputWnd* field = Make(TOVA_PAGEINPUT_TEXT);
    CPageInputWnd* button = Make(TOVA_PAGEINPUT_SUBMIT, "Go");
    CPageInputWnd* file = Make(TOVA_PAGEINPUT_FILE);
    CPageInputWnd* list = Make(TOVA_PAGEINPUT_SELECT, nullptr, 3);
    for (CPageInputWnd* c : {field, button, file, list})
        FormControl_ShowInput(c, 1);
    struct Case {
        CPageInputWnd* input;
        plat::WindowHandle takes;
    } cases[] = {
        {field, field->fWindow}, {button, fRec.hostWindow}, {file, file->fField},
        {list, list->fWindow},   {nullptr, fRec.hostWindow},
    };
    for (const Case& k : cases) {
        // Starting from the main window in each round shows that the request moved the focus and
        // that it was not left there by the round before.
        ui::FocusSet(fRec.mainWindow);
        EXPECT_EQ(FormControl_FocusInput(k.input), 0);
        EXPECT_EQ(ui::FocusGet(), k.takes);
    }
    // While a page loads, the request is refused with the count of loading windows.
    ui::FocusSet(fRec.mainWindow);
    // The count is asked for at each request. A nonzero count is returned as the result and the
    // focus stays put, so 0 is the value that means success.
    fRec.progressing = 2;
    EXPECT_EQ(FormControl_FocusInput(field), 2);
    EXPECT_EQ(ui::FocusGet(), fRec.mainWindow);
}

// Covers the keys a list handles itself and the page scrolling that keeps its current item in
// view. Each list shows two rows and has six options, so moving down also scrolls inside the list.
TEST_F(FormControlsTest, ListKeys)
{
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_SELECT, nullptr, 2);
    r.fMultiple = 1;
    CPageInputWnd* multi = Make(r);
    r.fMultiple = 0;
    CPageInputWnd* single = Make(r);
    for (CPageInputWnd* c : {multi, single}) {
        for (const char* t : {"a", "b", "c", "d", "e", "f"})
            AddOption(c, t);
        FormControl_ShowInput(c, 1);
    }
    ui::FocusSet(multi->fWindow);
    // In a multiple list Enter toggles the current item, so the second press undoes the first.
    plat::MessageSend(multi->fWindow, plat::msg::KeyDown, vk::Return, 0);
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 0)[1], 1);
    plat::MessageSend(multi->fWindow, plat::msg::KeyDown, vk::Return, 0);
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 0)[1], 0);
    plat::MessageSend(multi->fWindow, plat::msg::KeyDown, vk::Space, 0);
    EXPECT_EQ(Get(multi, TOVA_PAGEINPUT_VALUE_SELECTED, 0)[1], 0) << "space is swallowed";
    // A list leaves on the press of Escape; a text field and a drop-down do so on its release.
    plat::MessageSend(multi->fWindow, plat::msg::KeyDown, vk::Escape, 0);
    EXPECT_EQ(ui::FocusGet(), fRec.mainWindow);
    // Down to an item below the pane's bottom scrolls the page by the rest and 6.
    ui::FocusSet(single->fWindow);
    // At 90 in a pane 100 high, a line taller than 10 pixels cannot fit even in the first visible
    // row, so the first move down already has to scroll the page.
    FormControl_MoveInput(single, 0, 90);
    Events();
    const int32_t item = int32_t(plat::MessageSend(single->fWindow, ui::msg::LbGetItemHeight, 0, 0));
    int32_t lineTop = 0;
    for (int32_t i = 0; i < 3; ++i) {
        plat::MessageSend(single->fWindow, plat::msg::KeyDown, vk::Down, 0);
        const int32_t anchor = int32_t(plat::MessageSend(single->fWindow, ui::msg::LbGetAnchorIndex, 0, 0));
        const int32_t top = int32_t(plat::MessageSend(single->fWindow, ui::msg::LbGetTopIndex, 0, 0));
        // The item's place in the pane counts from the first visible row, not from the first
        // option. The loop ends at the first item that sticks out below.
        lineTop = 90 + (anchor - top) * item;
        if (lineTop + fH > 100)
            break;
    }
    ASSERT_GT(lineTop + fH, 100);
    // With item and line both 16 high and the item in the second visible row, the line runs from
    // 106 to 122. That is 22 below the pane, and with the 6 added the scroll is 28.
    EXPECT_EQ(Events(), (Strings{"scroll 0," + std::to_string(lineTop + fH - 100 + 6)}));
}

// Tab leaves on its press and Escape on its release. The release of Tab does nothing, so a Tab
// that has just brought the focus here does not send it away again.
TEST_F(FormControlsTest, ADropDownHandsTabAndEscapeToTheMainWindow)
{
    CPageInputWnd* c = Make(TOVA_PAGEINPUT_SELECT, nullptr, 1);
    FormControl_ShowInput(c, 1);
    struct Case {
        plat::MessageId message;
        uint32_t key;
        bool leaves;
    } cases[] = {
        {plat::msg::KeyDown, vk::Tab, true},
        {plat::msg::KeyUp, vk::Escape, true},
        {plat::msg::KeyUp, vk::Tab, false},
    };
    for (const Case& k : cases) {
        // Needed in each round, because the case before may have moved the focus to the main
        // window.
        ui::FocusSet(c->fWindow);
        plat::MessageSend(c->fWindow, k.message, k.key, 0);
        EXPECT_EQ(ui::FocusGet(), k.leaves ? fRec.mainWindow : c->fWindow) << k.key;
    }
}

// After a key the line with the caret has to be visible in the pane; if it is not, the host is
// asked to scroll the page by the missing distance.
TEST_F(FormControlsTest, ATextAreaKeepsTheCaretLineInThePane)
{
    TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_TEXTAREA, "1\n2\n3\n4\n5\n6");
    r.fRows = 8;
    CPageInputWnd* c = Make(r);
    FormControl_ShowInput(c, 1);
    ui::FocusSet(c->fWindow);
    // Puts the caret at the very start, so the Down key below lands on the second line and the Up
    // key returns to the first.
    plat::MessageSend(c->fWindow, ui::msg::EmSetSel, 0, 0);
    Events();
    // Inside the pane: nothing.
    plat::MessageSend(c->fWindow, plat::msg::KeyDown, vk::Down, 0);
    EXPECT_EQ(Events(), (Strings{"key 40,1"}));
    // Above the pane's top: up by the distance.
    FormControl_MoveInput(c, 0, -40);
    plat::MessageSend(c->fWindow, plat::msg::KeyDown, vk::Up, 0);
    const auto pos = uint32_t(plat::MessageSend(c->fWindow, ui::msg::EmPosFromChar, 0, 0));
    // The high 16 bits hold the line's y within the control and are read as signed. With a y of 1
    // the line is at -39 in the pane, so the page scrolls by -39. The key is reported before the
    // scroll.
    EXPECT_EQ(Events(), (Strings{"key 38,1", "scroll 0," + std::to_string(-40 + int16_t(pos >> 16))}));
}

// Reading a text allocates a string for the caller. If that fails, the request must report that it
// was not handled, not success with an unusable string.
TEST_F(FormControlsTest, ATextThatCannotBeAllocatedIsNotHandled)
{
    CPageInputWnd* field = Make(TOVA_PAGEINPUT_TEXT, "value");
    CPageInputWnd* list = Make(TOVA_PAGEINPUT_SELECT, nullptr, 3);
    AddOption(list, "option");
    for (const auto& [input, kind] : {std::pair{field, int32_t(TOVA_PAGEINPUT_VALUE_TEXT)},
                                      std::pair{list, int32_t(TOVA_PAGEINPUT_VALUE_OPTIONTEXT)}}) {
        // The bindings are captured again by name, since structured bindings cannot be captured by
        // a plain reference capture before C++20. The request returns false while an allocation
        // fails and frees the text once it succeeds.
        const int failures = Tova2FailEachAllocation(
            [&, input = input, kind = kind] {
                TPageInputProperty q{};
                q.fKind = kind;
                if (!FormControl_GetInputProperty(input, &q))
                    return false;
                tova2::tova_std_vhandle_free(q.fText);
                return true;
            },
            [] {});
        // Guards against a test that proves nothing: at least one allocation must really have
        // failed.
        EXPECT_GT(failures, 0);
    }
}

// Checks that showing and hiding can be repeated, that hiding has the pane repaint, and that
// destroying takes all of a control's windows.
TEST_F(FormControlsTest, ShowHideAndDestroy)
{
    CPageInputWnd* c = Make(TOVA_PAGEINPUT_TEXT, "x");
    FormControl_MoveInput(c, 10, 20);
    // Noted before hiding, as this is the area of the pane that the hidden control uncovers.
    const plat::Rect place = plat::WindowGetRect(c->fWindow);
    FormControl_ShowInput(c, 1);
    EXPECT_TRUE(plat::WindowIsVisible(c->fWindow));
    FormControl_ShowInput(c, 1);
    EXPECT_TRUE(plat::WindowIsVisible(c->fWindow));
    (void)plat::WindowValidate(fPane.fWindow);
    // The pane was validated just before, so any invalid area found next comes from this call.
    FormControl_ShowInput(c, 0);
    EXPECT_FALSE(plat::WindowIsVisible(c->fWindow));
    const std::vector<plat::Rect> invalid = plat::WindowInvalidRegion(fPane.fWindow);
    ASSERT_FALSE(invalid.empty());
    EXPECT_EQ(invalid[0].left, place.left);
    EXPECT_EQ(invalid[0].bottom, place.bottom);
    // Hiding a hidden one invalidates nothing.
    (void)plat::WindowValidate(fPane.fWindow);
    FormControl_ShowInput(c, 0);
    EXPECT_TRUE(plat::WindowInvalidRegion(fPane.fWindow).empty());
    // The control object is gone after Destroy, so the handle is copied out first to ask about the
    // window afterwards.
    const plat::WindowHandle window = c->fWindow;
    Destroy(c);
    EXPECT_FALSE(plat::WindowExists(window));
    EXPECT_EQ(FormControl_FromWindow(window), nullptr);
    // A file selector goes with its field and button, a button with its label.
    CPageInputWnd* file = Make(TOVA_PAGEINPUT_FILE);
    CPageInputWnd* push = Make(TOVA_PAGEINPUT_SUBMIT, "Go");
    const plat::WindowHandle parts[] = {file->fField, file->fButton, push->fLabel};
    Destroy(file);
    Destroy(push);
    for (plat::WindowHandle w : parts)
        EXPECT_FALSE(plat::WindowExists(w));
    // Destroying or showing a null control is accepted and does nothing, so callers need no check
    // of their own.
    FormControl_DestroyInput(nullptr);
    FormControl_ShowInput(nullptr, 1);
}

// Checks that the form functions can be reached through the display's table of procedures, by
// creating and destroying a control that way.
TEST_F(FormControlsTest, TheDisplayTableHoldsTheFormSlots)
{
    TDisplayHost host;
    TAWSDisplayProcs procs{};
    TAWSEmbedInterface embed{};
    Display_Initialize(&host, &procs, &embed);
    using Create = CPageInputWnd* (*)(const TPageInputCreateInfo*, int32_t*, int32_t*);
    // Slots hold untyped procedures, so the cast must name the function's exact signature. The
    // compiler cannot check it, and a call through a wrong type is undefined.
    const auto create = reinterpret_cast<Create>(procs.fSlots[kDisplay_CreateInput]);
    ASSERT_NE(create, nullptr);
    const TPageInputCreateInfo r = Info(TOVA_PAGEINPUT_CHECKBOX);
    int32_t w = 0, h = 0;
    // Made outside Make and so unknown to the fixture; the destroy slot called below has to
    // release it.
    CPageInputWnd* c = create(&r, &w, &h);
    ASSERT_NE(c, nullptr);
    reinterpret_cast<void (*)(CPageInputWnd*)>(procs.fSlots[kDisplay_DestroyInput])(c);
    for (int32_t slot : {34, 35, 36, 37, 40, 41, 48, 49})
        EXPECT_NE(procs.fSlots[slot], nullptr) << slot;
    Display_Finalize();
}

}  // namespace
