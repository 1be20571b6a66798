// The depot's forms: controls made with their values and host windows,
// reset, saved and compared; the form data set in every encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_random.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/browser/tova_page_depot.h"

#include "kernel/generation.h"

namespace tova2 {
namespace {

// The host's windows: what the user typed, checked and selected.
struct FakeWindow {
    int32_t type = 0;
    std::string text;
    bool checked = false;
    // One flag for each option, in the order they were added. The host is asked for an option by
    // its index, so deleting one shifts those after it.
    std::vector<bool> selected;
    std::string path;
};
struct FakeHost {
    std::map<intptr_t, FakeWindow> windows;
    // Identifiers start above zero because 0 is the answer of a host that makes no window.
    intptr_t next = 100;
    // Set by a test before it makes a control, to get one without a window.
    bool refuse = false;
    int pushes = 0;
    std::vector<intptr_t> deleted;
};
// The host procedures are plain function pointers and can capture nothing, so they reach the
// current test's host through this pointer.
FakeHost* gFake = nullptr;

// A nil handle reads as "<nil>" and so differs from an empty string. The text is copied before the
// handle is unlocked, and the handle stays the caller's to free.
std::string Text(TString string)
{
    if (!string)
        return "<nil>";
    const char* p = static_cast<const char*>(tova2::tova_std_vhandle_lock(string));
    std::string out(p);
    tova2::tova_std_vhandle_unlock(string);
    return out;
}

// The entries are matched to the procedures by position alone, so their order must follow the
// declaration of TPageInputHostProcs.
const TPageInputHostProcs kProcs = {
    [](const TAWSPageInputSpec* spec, int32_t* w, int32_t* h) -> intptr_t {
        if (gFake->refuse)
            return 0;
        const intptr_t id = gFake->next++;
        FakeWindow& window = gFake->windows[id];
        window.type = spec->fInputType;
        // The window keeps its own copy of the value and does not hold on to the string of the
        // specification.
        window.text = spec->fValue ? Text(spec->fValue) : "";
        window.checked = spec->fChecked;
        *w = 40;
        *h = 12;
        return id;
    },
    [](intptr_t id, const TPageInputValue* value) -> tova_bool {
        FakeWindow& window = gFake->windows[id];
        ++gFake->pushes;
        if (value->fValueType == TOVA_PAGEINPUT_VALUE_CHECKED || value->fValueType == TOVA_PAGEINPUT_VALUE_SELECTED) {
            EXPECT_TRUE(value->fWords[0] == 0 || value->fWords[0] == 1) << "states go to the host as 0 or 1";
        }
        // A selected state carries two words, the state and the index of the option. The at() call
        // throws on an index for which no option was added.
        if (value->fValueType == TOVA_PAGEINPUT_VALUE_TEXT)
            window.text = Text(TPageInputValue_String(value->fWords[0]));
        else if (value->fValueType == TOVA_PAGEINPUT_VALUE_CHECKED)
            window.checked = value->fWords[0] != 0;
        else if (value->fValueType == TOVA_PAGEINPUT_VALUE_SELECTED)
            window.selected.at(size_t(value->fWords[1])) = value->fWords[0] != 0;
        return 1;
    },
    [](intptr_t id, TPageInputValue* value) -> tova_bool {
        FakeWindow& window = gFake->windows[id];
        switch (value->fValueType) {
        case TOVA_PAGEINPUT_VALUE_TEXT:
            // The string is made new for the caller. When it cannot be allocated, the word is 0
            // and the procedure reports failure.
            value->fWords[0] = TPageInputValue_Word(String_NewCS(window.text.c_str()));
            return value->fWords[0] != 0;
        case TOVA_PAGEINPUT_VALUE_CHECKED:
            value->fWords[0] = window.checked;
            return 1;
        case TOVA_PAGEINPUT_VALUE_SELECTED:
            value->fWords[0] = window.selected.at(size_t(value->fWords[1]));
            return 1;
        case TOVA_PAGEINPUT_VALUE_FILE_FULLPATH:
            value->fWords[0] = TPageInputValue_Word(String_NewCS(window.path.c_str()));
            value->fWords[1] = 0;
            return 1;
        default:
            return 0;
        }
    },
    [](intptr_t, tova_bool) {},
    [](intptr_t id, const TAWSPageInputSpec* spec) -> tova_bool {
        // A new option goes to the end, so its index is the number of options before it.
        gFake->windows[id].selected.push_back(spec->fSelected != 0);
        return 1;
    },
    [](intptr_t, const TAWSPageInputSpec*, int32_t* group) -> tova_bool {
        *group = 7;
        // A fixed number that a test can find again in the record of the option group.
        return 1;
    },
    [](intptr_t id, int32_t index) -> tova_bool {
        auto& selected = gFake->windows[id].selected;
        selected.erase(selected.begin() + index);
        return 1;
    },
    nullptr,
    [](intptr_t id) { gFake->deleted.push_back(id); },
};

// Nothing is copied: the result points into the given text, which must outlive the call it is
// passed to. The length leaves out the terminator.
TPageInputText T(const char* text) { return {text, int32_t(std::strlen(text))}; }

// The depot is a bare one, without a pane or a full setup: just the tree, the root of the forms
// and the forms' own state. The host is installed first so that each control made later can get
// its window.
class DepotFormTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gFake = &fHost;
        TPageDepot_SetInputHost(&kProcs);
        ASSERT_TRUE(TTree_Init(&fDepot.fTree));
        fDepot.fFormRoot = TTree_AddZeroNode(&fDepot.fTree, 4);
        ASSERT_TRUE(TPageDepot_FormsInitialize(&fDepot));
    }
    void TearDown() override
    {
        // The forms go while the tree, the host and gFake are all still there, so a host call made
        // on the way finds its windows. The tree's memory follows, and the pointers are cleared
        // last.
        TPageDepot_TidyForms(&fDepot);
        TMemNode_Done(&fDepot.fTree.fBag.fNode);
        TPageDepot_SetInputHost(nullptr);
        gFake = nullptr;
        Tova2MemoryTest::TearDown();
    }
    tova_pix Form(int16_t method, int16_t enc, int32_t charset)
    {
        TPageForm form{};
        form.fMethod = method;
        form.fEncType = enc;
        form.fAcceptCharset = charset;
        return TPageForm_New(&fDepot, &form);
    }
    // A nil form puts the control into the implicit form. A null name or value leaves what the
    // initializer set, which is not the same as passing an empty text.
    tova_pix Input(tova_pix form, int32_t type, const char* name, const char* value = nullptr, int32_t charset = 30)
    {
        TPageInputInfo info;
        TPageInputInfo_Initialize(&info, tova_pix_nil, charset);
        info.fForm = form;
        info.fInputType = type;
        if (name)
            info.fName = T(name);
        if (value)
            info.fValue = T(value);
        return TPageInput_New(&fDepot, &info);
    }
    // Without a value the option is sent by its text. The group is optional; a nil one hangs the
    // option directly under the list.
    tova_pix Option(tova_pix select, const char* text, const char* value, bool selected, tova_pix group = {})
    {
        TPageInputInfo info;
        TPageInputInfo_Initialize(&info, tova_pix_nil, 30);
        info.fInputType = TOVA_PAGEINPUT_OPTION;
        info.fSelect = select;
        info.fOptGroup = group;
        info.fText = T(text);
        if (value)
            info.fValue = T(value);
        info.fSelected = selected;
        return TPageOption_New(&fDepot, &info);
    }
    // An option group "g" of the list.
    tova_pix Group(tova_pix select)
    {
        TPageInputInfo info;
        TPageInputInfo_Initialize(&info, tova_pix_nil, 30);
        info.fInputType = TOVA_PAGEINPUT_OPTGROUP;
        info.fSelect = select;
        info.fLabel = T("g");
        return TPageOptGroup_New(&fDepot, &info);
    }
    TPageInput Read(tova_pix input)
    {
        TPageInput rec;
        EXPECT_TRUE(TPageDepot_ReadPageInput(&fDepot, input, &rec));
        return rec;
    }
    // For controls that have a window only. A control without one has the number 0, and the map
    // would quietly make an empty window for it.
    FakeWindow& Window(tova_pix input) { return fHost.windows[Read(input).uCommon.fWindow]; }
    // The length starts at -1, so a data set that does not report its length fails the comparison.
    // The nil boundary makes a multipart set use the fixed delimiter, and the data is freed here.
    std::string Build(tova_pix form, tova_pix submitter, int32_t enc, bool click = false, int32_t x = 0,
                      int32_t y = 0)
    {
        int32_t length = -1;
        const TString data = TPageForm_BuildData(&fDepot, form, submitter, enc, tova_vhandle_nil, click, x, y, &length);
        if (!data)
            return "<nil>";
        std::string out = Text(data);
        EXPECT_EQ(int32_t(out.size()), length);
        tova2::tova_std_vhandle_free(data);
        return out;
    }

    FakeHost fHost;
    TPageDepot fDepot{};
};

TEST_F(DepotFormTest, ControlsAreMadeWithTheirValuesAndWindows)
{
    // A one-line field drops the line break from its value, while a text area keeps it. The window
    // gets the cleaned text too.
    const tova_pix text = Input(tova_pix_nil, TOVA_PAGEINPUT_TEXT, "t", "a\nb");
    const tova_pix area = Input(tova_pix_nil, TOVA_PAGEINPUT_TEXTAREA, "ta", "a\nb");
    const tova_pix check = Input(tova_pix_nil, TOVA_PAGEINPUT_CHECKBOX, "c");
    const tova_pix submit = Input(tova_pix_nil, TOVA_PAGEINPUT_SUBMIT, "s");
    const tova_pix hidden = Input(tova_pix_nil, TOVA_PAGEINPUT_HIDDEN, "h", "");
    EXPECT_EQ(Text(Read(text).uCommon.fValue), "ab");
    EXPECT_EQ(Text(Read(area).uCommon.fValue), "a\nb");
    // Controls made without a value get one: "on" for a check box and the label for a submit
    // button, where it is also the default a reset returns to.
    EXPECT_EQ(Text(Read(check).uCommon.fValue), "on");
    EXPECT_EQ(Text(Read(submit).uCommon.fValue), "Submit");
    EXPECT_EQ(Text(Read(submit).uCommon.fDefaultValue), "Submit");
    EXPECT_EQ(Window(text).text, "ab");
    EXPECT_EQ(Read(text).uControl.fWidth, 40);
    EXPECT_EQ(Read(text).uControl.fHostHeight, 12);
    // A hidden control asks the host for no window and takes no room.
    EXPECT_EQ(Read(hidden).uCommon.fWindow, 0);
    EXPECT_EQ(Read(hidden).uControl.fWidth, 0);
    // Outside every form: the implicit form holds them.
    EXPECT_EQ(TTree_Parent(&fDepot.fTree, text), TPageDepot_ImplicitForm(&fDepot));
    // A refusal by the host does not stop the control from being made. It exists without a window
    // and with no size.
    fHost.refuse = true;
    const tova_pix refused = Input(tova_pix_nil, TOVA_PAGEINPUT_TEXT, "r");
    ASSERT_TRUE(refused);
    EXPECT_EQ(Read(refused).uCommon.fWindow, 0);
    EXPECT_EQ(Read(refused).uControl.fHeight, 0);
    TovaExpectAsserts asserts;
    // Options are not made by this function but by TPageOption_New, which needs their list. The
    // attempt raises an assertion and gives nil.
    EXPECT_FALSE(Input(tova_pix_nil, TOVA_PAGEINPUT_OPTION, "o"));
}

TEST_F(DepotFormTest, DefaultLabelsFollowThePageLanguage)
{
    // The label comes in the page's own character set, so its bytes can be compared directly. Of
    // the sets tried here, Shift_JIS gets a Japanese label and the others an English one.
    const struct {
        int32_t type;
        int32_t charset;
        std::string label;
    } cases[] = {
        {TOVA_PAGEINPUT_SUBMIT, TOVA_CHARSET_SHIFT_JIS, "\x91\x97\x90\x4D"},
        {TOVA_PAGEINPUT_SUBMIT, TOVA_CHARSET_UTF_8, "Submit"},
        {TOVA_PAGEINPUT_RESET, TOVA_CHARSET_ISO_8859_1, "Reset"},
        {TOVA_PAGEINPUT_RESET, TOVA_CHARSET_SHIFT_JIS, "\x83\x8A\x83\x5A\x83\x62\x83\x67"},
    };
    for (const auto& c : cases) {
        const TString label = TPageInput_DefaultLabel(&fDepot, c.type, c.charset);
        EXPECT_EQ(Text(label), c.label) << c.type << " " << c.charset;
        // The label is a new string that belongs to the caller.
        tova2::tova_std_vhandle_free(label);
    }
}

TEST_F(DepotFormTest, ReadOnlyDepotMakesDisabledReadOnlyControls)
{
    // The flag is raised before the control is made, because the new record takes both of its
    // flags from the depot at that moment.
    fDepot.fFlag |= TOVA_DEPOT_READONLY;
    const uint32_t flag = Read(Input(tova_pix_nil, TOVA_PAGEINPUT_TEXT, "t")).uCommon.fFlag;
    EXPECT_TRUE(flag & TOVA_PAGEINPUT_FLAG_DISABLED);
    EXPECT_TRUE(flag & TOVA_PAGEINPUT_FLAG_READONLY);
}

TEST_F(DepotFormTest, ResetRestoresDefaultsAndSelectsTheFirstOption)
{
    const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
    const tova_pix text = Input(form, TOVA_PAGEINPUT_TEXT, "t", "start");
    const tova_pix select = Input(form, TOVA_PAGEINPUT_SELECT, "s");
    const tova_pix group = Group(select);
    ASSERT_TRUE(group);
    // The number the host gave for the group is kept in its record.
    EXPECT_EQ(Read(group).uOptGroup.fHostGroup, 7);
    const tova_pix first = Option(select, "one", nullptr, false, group);
    const tova_pix second = Option(select, "two", "2", false);
    // The count takes in options inside groups and leaves out the group itself.
    EXPECT_EQ(Read(select).uControl.uSelect.fOptionCount, 2);
    // An index runs through the groups as well: 0 is the grouped option and 1 the one after it.
    // With an option instead of a list, the number is a step from that option, so -1 from the
    // second leads back into the group.
    EXPECT_EQ(TPageInput_SelectOption(&fDepot, select, tova_pix_nil, 1), second);
    EXPECT_EQ(TPageInput_SelectOption(&fDepot, tova_pix_nil, second, -1), first);
    // The changes are made in the windows only, as a user would make them; the records still hold
    // the old state.
    Window(text).text = "typed";
    Window(select).selected = {false, true};
    // A null value without flags is accepted and reported as done.
    EXPECT_TRUE(TPageInput_SetValue(&fDepot, second, nullptr, 0));
    TPageForm_Reset(&fDepot, form);
    EXPECT_EQ(Window(text).text, "start");
    // No option was selected by default, so the reset takes the first one. It counts as first
    // although it lies in a group.
    EXPECT_EQ(Window(select).selected, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Read(first).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED);
}

// The oldest handsets reset a single-choice list's own children only: an
// option inside a group is neither reset nor taken as the list's first.
TEST_F(DepotFormTest, TheOldestResetLeavesTheOptionsOfAGroupAlone)
{
    TKernelGeneration oldest{};
    oldest.fDepotOldest = true;
    for (const bool as_oldest : {false, true}) {
        SCOPED_TRACE(as_oldest ? "oldest" : "master");
        const TKernelGeneration master{};
        // The generation holds while this object lives, so it is made anew in each turn and covers
        // both the making of the form and its reset.
        TKernelGenerationStandIn generation(as_oldest ? oldest : master);
        const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
        const tova_pix select = Input(form, TOVA_PAGEINPUT_SELECT, "s");
        const tova_pix group = Group(select);
        ASSERT_TRUE(group);
        const tova_pix grouped = Option(select, "one", nullptr, false, group);
        const tova_pix direct = Option(select, "two", "2", false);
        TPageInputValue on{};
        on.fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
        on.fWords[0] = 1;
        // The direct option is selected beforehand, so that the reset has a state to take back in
        // both turns.
        ASSERT_TRUE(TPageInput_SetValue(&fDepot, direct, &on, TOVA_INPUT_FLAG_VALUE));
        TPageForm_Reset(&fDepot, form);
        EXPECT_FALSE(Read(direct).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED) << "reset to its default";
        // Ordinarily the grouped option is the first of the list and gets selected. Under the
        // oldest rules neither option is selected after the reset: the group is passed over and
        // the direct option only returns to its default.
        EXPECT_EQ((Read(grouped).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0, !as_oldest);
    }
}

// A flat single-choice list: without a default its first child is chosen,
// with one the default stands.
TEST_F(DepotFormTest, TheOldestResetChoosesTheFirstChildOnlyWithoutADefault)
{
    TKernelGeneration oldest{};
    oldest.fDepotOldest = true;
    TKernelGenerationStandIn as_oldest(oldest);
    for (const bool with_default : {false, true}) {
        SCOPED_TRACE(with_default ? "a default" : "no default");
        const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
        const tova_pix select = Input(form, TOVA_PAGEINPUT_SELECT, "s");
        const tova_pix first = Option(select, "one", nullptr, false);
        const tova_pix second = Option(select, "two", nullptr, with_default);
        // The words stay 0, so this switches the second option off. With a default the reset has
        // to bring it back, and without one the first child is chosen.
        TPageInputValue off{};
        off.fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
        ASSERT_TRUE(TPageInput_SetValue(&fDepot, second, &off, TOVA_INPUT_FLAG_VALUE));
        TPageForm_Reset(&fDepot, form);
        EXPECT_EQ((Read(first).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0, !with_default);
        EXPECT_EQ((Read(second).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0, with_default);
    }
}

TEST_F(DepotFormTest, RadioGroupsAndCheckBoxesFollowClicks)
{
    const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
    // One description serves all three buttons, and only the name and the checked state change
    // between them. The state given here is also the default for the reset.
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, tova_pix_nil, 30);
    info.fForm = form;
    info.fInputType = TOVA_PAGEINPUT_RADIO;
    info.fName = T("r");
    info.fChecked = 1;
    const tova_pix a = TPageInput_New(&fDepot, &info);
    info.fChecked = 0;
    const tova_pix b = TPageInput_New(&fDepot, &info);
    // Another name makes another group, so this button must stay checked when one of the group "r"
    // is chosen.
    info.fName = T("other");
    info.fChecked = 1;
    const tova_pix c = TPageInput_New(&fDepot, &info);
    // Choosing b unchecks a, which has the same name in the same form, and both changes reach the
    // windows.
    TPageInput_CheckRadio(&fDepot, b);
    EXPECT_FALSE(Window(a).checked);
    EXPECT_TRUE(Window(b).checked);
    EXPECT_TRUE(Window(c).checked);
    // The reset returns to the states the buttons were made with: a checked, b not.
    TPageForm_Reset(&fDepot, form);
    EXPECT_TRUE(Window(a).checked);
    EXPECT_FALSE(Window(b).checked);
    const tova_pix box = Input(form, TOVA_PAGEINPUT_CHECKBOX, "x");
    TPageInput_ToggleCheck(&fDepot, box);
    EXPECT_TRUE(Window(box).checked);
    EXPECT_TRUE(Read(box).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_CHECKED);
}

TEST_F(DepotFormTest, SavedStateAndChanges)
{
    const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
    const tova_pix text = Input(form, TOVA_PAGEINPUT_TEXT, "t", "v");
    const tova_pix box = Input(form, TOVA_PAGEINPUT_CHECKBOX, "c");
    const tova_pix select = Input(form, TOVA_PAGEINPUT_SELECT, "s");
    Option(select, "one", nullptr, true);
    // The saved state is what later comparisons are made against, so it is taken before anything
    // changes.
    for (tova_pix pix : {text, box, select})
        TPageInput_SaveState(&fDepot, pix);
    for (tova_pix pix : {text, box, select})
        EXPECT_FALSE(TPageInput_IsChanged(&fDepot, pix));
    // Comparing controls that have not changed leaves the depot's flag down.
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_FORMS_CHANGED);
    // Typing changes nothing but the window, so the comparison has to fetch the text from the host
    // to see it.
    Window(text).text = "w";
    // A check box's state is the depot's: a click changes it.
    Window(box).checked = true;
    EXPECT_FALSE(TPageInput_IsChanged(&fDepot, box));
    TPageInput_ToggleCheck(&fDepot, box);
    EXPECT_TRUE(TPageInput_IsChanged(&fDepot, text));
    EXPECT_TRUE(TPageInput_IsChanged(&fDepot, box));
    // The comparison does more than answer: on finding a change it raises a flag for the whole
    // depot.
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_FORMS_CHANGED);
    // A select is compared only when it takes part in the test.
    Window(select).selected = {false};
    EXPECT_FALSE(TPageInput_IsChanged(&fDepot, select));
}

TEST_F(DepotFormTest, ScriptsCannotSetAFilePath)
{
    const tova_pix file = Input(tova_pix_nil, TOVA_PAGEINPUT_FILE, "f");
    const TString path = String_NewCS("/etc/passwd");
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
    value.fWords[0] = TPageInputValue_Word(path);
    // Without the user flag the call reports success but changes neither the record nor the
    // window, so a script gets no error to act on.
    EXPECT_TRUE(TPageInput_SetValue(&fDepot, file, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_NOTIFY));
    EXPECT_EQ(Text(Read(file).uCommon.fValue), "<nil>");
    EXPECT_EQ(Window(file).text, "");
    // The same value is taken when it is marked as the user's choice.
    EXPECT_TRUE(TPageInput_SetValue(&fDepot, file, &value, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_USER));
    EXPECT_EQ(Text(Read(file).uCommon.fValue), "/etc/passwd");
    // The string is still the test's own after both calls and is freed here.
    tova2::tova_std_vhandle_free(path);
}

TEST_F(DepotFormTest, OptionsAreDeletedFromTheirSelect)
{
    const tova_pix select = Input(tova_pix_nil, TOVA_PAGEINPUT_SELECT, "s");
    Option(select, "one", nullptr, false);
    const tova_pix two = Option(select, "two", nullptr, true);
    // After the first option is deleted the list counts one, the window's flags move up by one,
    // and index 0 finds the second option.
    TPageOption_Delete(&fDepot, TPageInput_SelectOption(&fDepot, select, tova_pix_nil, 0), nullptr);
    EXPECT_EQ(Read(select).uControl.uSelect.fOptionCount, 1);
    EXPECT_EQ(Window(select).selected, (std::vector<bool>{true}));
    EXPECT_EQ(TPageInput_SelectOption(&fDepot, select, tova_pix_nil, 0), two);
}

// The data set of one form by encoding and character sets.
TEST_F(DepotFormTest, DataSetsByEncoding)
{
    // The expected texts keep the order in which the controls are made. In the URL encoding a
    // space becomes "+", and a lone line feed is sent as a full line end, %0D%0A. The plain
    // encoding escapes nothing and ends each pair with a line end.
    const struct {
        int16_t enc;
        int32_t page;
        int32_t accept;
        const char* value;
        bool click;
        const char* image_name;
        std::string expected;
    } cases[] = {
        {TOVA_PAGEFORM_ENC_URLENCODED, 30, 30, "a b\r\nc", false, nullptr, "t=a+b%0D%0Ac&h=x*-._%26&s=go"},
        {TOVA_PAGEFORM_ENC_URLENCODED, 30, 30, "\n", true, "go", "t=%0D%0A&h=x*-._%26&s=go&go.x=3&go.y=7"},
        {TOVA_PAGEFORM_ENC_URLENCODED, 30, 30, "", true, nullptr, "t=&h=x*-._%26&s=go&x=3&y=7"},
        {TOVA_PAGEFORM_ENC_TEXTPLAIN, 30, 30, "a b", false, nullptr, "t=a b\r\nh=x*-._&\r\ns=go\r\n"},
        {TOVA_PAGEFORM_ENC_MULTIPART, 30, 30, "v", false, nullptr,
         std::string("--") + kTova_FormDelimiter + "Content-Disposition: form-data; name=\"t\"\r\n\r\nv\r\n--" +
             kTova_FormDelimiter + "Content-Disposition: form-data; name=\"h\"\r\n\r\nx*-._&\r\n--" +
             kTova_FormDelimiter + "Content-Disposition: form-data; name=\"s\"\r\n\r\ngo\r\n--" +
             kTova_FormCloseDelimiter},
        // U+3042 from a UTF-8 page into a Shift_JIS form and back.
        {TOVA_PAGEFORM_ENC_URLENCODED, 30, TOVA_CHARSET_SHIFT_JIS, "\xE3\x81\x82", false, nullptr,
         "t=%82%A0&h=x*-._%26&s=go"},
        {TOVA_PAGEFORM_ENC_URLENCODED, TOVA_CHARSET_SHIFT_JIS, 30, "\x82\xA0", false, nullptr,
         "t=%E3%81%82&h=x*-._%26&s=go"},
        // A no-break space of a Japanese page goes as the Latin one into a universal set.
        {TOVA_PAGEFORM_ENC_URLENCODED, TOVA_CHARSET_SHIFT_JIS, 30, "\x82\xA0\xA0", false, nullptr,
         "t=%E3%81%82%C2%A0&h=x*-._%26&s=go"},
    };
    for (const auto& c : cases) {
        const tova_pix form = Form(TOVA_CONTENT_METHOD_POST, c.enc, c.accept);
        // The text field is made without a value and filled through its window below, so the data
        // set can only have the value from the host.
        const tova_pix text = Input(form, TOVA_PAGEINPUT_TEXT, "t", nullptr, c.page);
        // None of these controls may appear in the data: one without a name, a reset button, a
        // plain button, a disabled field and a submit button that was not the one pressed.
        Input(form, TOVA_PAGEINPUT_TEXT, "", "unnamed", c.page);
        Input(form, TOVA_PAGEINPUT_HIDDEN, "h", "x*-._&", c.page);
        Input(form, TOVA_PAGEINPUT_RESET, "r", nullptr, c.page);
        Input(form, TOVA_PAGEINPUT_BUTTON, "b", "b", c.page);
        const tova_pix disabled = Input(form, TOVA_PAGEINPUT_HIDDEN, "d", "d", c.page);
        TPageInputValue off{};
        off.fValueType = TOVA_PAGEINPUT_VALUE_DISABLED;
        off.fWords[0] = 1;
        // The field is disabled after it was made, so the state has to be looked up when the data
        // is built.
        TPageInput_SetProperty(&fDepot, disabled, &off);
        const tova_pix submit = Input(form, TOVA_PAGEINPUT_SUBMIT, "s", "go", c.page);
        Input(form, TOVA_PAGEINPUT_SUBMIT, "other", "no", c.page);
        // A click on an image sends its position, as go.x and go.y under the name "go" and as
        // plain x and y without a name.
        const tova_pix image = Input(form, TOVA_PAGEINPUT_IMAGE, c.image_name, nullptr, c.page);
        Window(text).text = c.value;
        // On a click the image is the submitter and the submit button is not sent, so the five
        // characters "&s=go" are cut from the expected text. "t=&h=x*-._%26&s=go&x=3&y=7" thus
        // becomes "t=&h=x*-._%26&x=3&y=7".
        EXPECT_EQ(Build(form, c.click ? image : submit, c.enc, c.click, 3, 7),
                  c.click ? c.expected.substr(0, c.expected.find("&s=go")) +
                                c.expected.substr(c.expected.find("&s=go") + 5)
                          : c.expected)
            << c.value;
    }
}

TEST_F(DepotFormTest, ChoicesAreSentAsTheHostShowsThem)
{
    const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
    const tova_pix box = Input(form, TOVA_PAGEINPUT_CHECKBOX, "c");
    const tova_pix radio = Input(form, TOVA_PAGEINPUT_RADIO, "r", "v");
    const tova_pix select = Input(form, TOVA_PAGEINPUT_SELECT, "s");
    Option(select, "one", nullptr, false);
    Option(select, "two", "2", false);
    // The states are set in the windows only. Unlike the test for changes, building the data does
    // ask the host for the state of a check box.
    Window(box).checked = true;
    Window(radio).checked = false;
    Window(select).selected = {true, true};
    // Both options go out because the host shows both as selected. The first has no value and is
    // sent by its text, the second by its value "2". The unchecked radio button sends nothing.
    EXPECT_EQ(Build(form, tova_pix_nil, TOVA_PAGEFORM_ENC_URLENCODED), "c=on&s=one&s=2");
    // The state found in the window is written back into the record.
    EXPECT_TRUE(Read(box).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_CHECKED);
    // A list without a window adds nothing, even though its option was made selected, so the data
    // stays the same as before.
    fHost.refuse = true;
    const tova_pix lone = Input(form, TOVA_PAGEINPUT_SELECT, "lone");
    Option(lone, "x", nullptr, true);
    EXPECT_EQ(Build(form, tova_pix_nil, TOVA_PAGEFORM_ENC_URLENCODED), "c=on&s=one&s=2");
}

TEST_F(DepotFormTest, RequiredAndFormattedFieldsStopTheDataSet)
{
    const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, tova_pix_nil, 30);
    info.fForm = form;
    info.fName = T("t");
    // No text has been entered yet, and an empty required field stops the whole data set, not just
    // its own pair.
    info.fRequired = 1;
    const tova_pix text = TPageInput_New(&fDepot, &info);
    EXPECT_EQ(Build(form, tova_pix_nil, TOVA_PAGEFORM_ENC_URLENCODED), "<nil>");
    Window(text).text = "12";
    EXPECT_EQ(Build(form, tova_pix_nil, TOVA_PAGEFORM_ENC_URLENCODED), "t=12");
    // Building the data also stores the typed text in the record.
    EXPECT_EQ(Text(Read(text).uCommon.fValue), "12");
}

TEST_F(DepotFormTest, BoundariesAreFortyTwoTableCharacters)
{
    const TString boundary = TPageForm_NewBoundary();
    const std::string text = Text(boundary);
    EXPECT_EQ(text.size(), 42u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
    const tova_pix form = Form(TOVA_CONTENT_METHOD_POST, TOVA_PAGEFORM_ENC_MULTIPART, 30);
    // A hidden field needs no window, so the set has exactly one part.
    Input(form, TOVA_PAGEINPUT_HIDDEN, "h", "v");
    int32_t length = 0;
    const TString data =
        TPageForm_BuildData(&fDepot, form, tova_pix_nil, TOVA_PAGEFORM_ENC_MULTIPART, boundary, 0, 0, 0, &length);
    // The boundary stands after two hyphens before the part and again at the end, where two more
    // hyphens close the set.
    EXPECT_EQ(Text(data), "--" + text + "\r\nContent-Disposition: form-data; name=\"h\"\r\n\r\nv\r\n--" + text +
                              "--\r\n");
    // The data set does not take over the boundary; both strings are freed separately.
    tova2::tova_std_vhandle_free(data);
    tova2::tova_std_vhandle_free(boundary);
}

// The older handsets draw from 75 characters and never end in a space.
TEST_F(DepotFormTest, OlderBoundariesAreFortyTwoOfSeventyFiveCharacters)
{
    const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'()+_,-./:=? ";
    // A fixed seed draws the same boundaries on every run, so the counts at the end do not depend
    // on chance.
    tova_random_seed(20070105);
    std::string seen, last_seen;
    // The rounds give 2000 * 42 = 84000 characters, over a thousand for each of the 75. The last
    // place is drawn only 2000 times, still about 27 for each of its 74, enough for every one to
    // turn up.
    for (int32_t i = 0; i < 2000; ++i) {
        const TString boundary = TPageForm_NewBoundaryOlder();
        const std::string text = Text(boundary);
        tova2::tova_std_vhandle_free(boundary);
        ASSERT_EQ(text.size(), 42u);
        EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos) << text;
        EXPECT_NE(text.back(), ' ') << text;
        for (const char c : text)
            if (seen.find(c) == std::string::npos) seen += c;
        if (last_seen.find(text.back()) == std::string::npos) last_seen += text.back();
    }
    EXPECT_EQ(seen.size(), alphabet.size()) << "every character is drawn: " << seen;
    // One less than the alphabet: the space may stand inside a boundary but not at its end.
    EXPECT_EQ(last_seen.size(), alphabet.size() - 1) << "the last one is any but the space: " << last_seen;
}

TEST_F(DepotFormTest, TheDepotsClassChoosesTheBoundary)
{
    const std::string newest = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    bool other = false;
    tova_random_seed(1);
    TPageDepotClass cls{};
    // The class put in below is a local variable, so the depot's own pointer must be restored
    // before the test ends and TearDown uses the depot again.
    TPageDepotClass* const saved = fDepot.fClass;
    fDepot.fClass = &cls;
    for (const bool older : {false, true}) {
        cls.fOlderRules = older ? tova_true : tova_false;
        for (int32_t i = 0; i < 50; ++i) {
            const TString boundary = TPageDepot_NewFormBoundary(&fDepot);
            const std::string text = Text(boundary);
            tova2::tova_std_vhandle_free(boundary);
            EXPECT_EQ(text.size(), 42u);
            const bool outside = text.find_first_not_of(newest) != std::string::npos;
            if (!older) {
                EXPECT_FALSE(outside) << text;
            }
            // One older boundary may happen to hold only letters and digits. The rounds are
            // therefore taken together, and a single character beyond them is enough.
            other = other || outside;
        }
    }
    fDepot.fClass = saved;
    EXPECT_TRUE(other) << "the older class draws beyond letters and digits";
}

TEST_F(DepotFormTest, AllocationFailuresLeaveNothingBehind)
{
    const tova_pix form = Form(TOVA_CONTENT_METHOD_GET, TOVA_PAGEFORM_ENC_URLENCODED, 30);
    const tova_pix text = Input(form, TOVA_PAGEINPUT_TEXT, "t", "v");
    // The blank in the typed text makes the encoding do some work, since it has to come out as
    // "+".
    Window(text).text = "a b";
    const tova_pix select = Input(form, TOVA_PAGEINPUT_SELECT, "s");
    Option(select, "one", nullptr, true);
    Window(select).selected = {true};
    Tova2FailEachAllocation(
        [&] {
            // The length may be left out by passing null. The click has no submitter here, so the
            // position goes out as plain x and y.
            const TString data = TPageForm_BuildData(&fDepot, form, tova_pix_nil, TOVA_PAGEFORM_ENC_URLENCODED,
                                                     tova_vhandle_nil, 1, 1, 2, nullptr);
            if (!data)
                return false;
            // A try counts as successful only if the text is complete. A data set that lost a part
            // to a failed allocation is treated as a failure, not accepted as a shorter text.
            const bool right = Text(data) == "t=a+b&s=one&x=1&y=2";
            tova2::tova_std_vhandle_free(data);
            return right;
        },
        [] {},
        // A text that cannot give back its slack is still whole.
        [] {});
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, tova_pix_nil, 30);
    // A file control with a name, a value, a format and a list of accepted types brings more texts
    // with it than a plain field, so there are more places where its making can break off.
    info.fInputType = TOVA_PAGEINPUT_FILE;
    info.fName = T("f");
    info.fValue = T("v");
    info.fFormat = T("*m");
    info.fAccept = T("image/*");
    Tova2FailEachAllocation([&] { return TPageInput_New(&fDepot, &info) != tova_pix_nil; }, [] {});
}

}  // namespace
}  // namespace tova2
