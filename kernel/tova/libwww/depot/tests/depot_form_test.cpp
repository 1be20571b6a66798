// The page depot's forms and inputs: what a control's record takes from its
// description, how radio groups are formed, what a reset gives back, when a
// control counts as changed, and how the options of a select are counted.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libplate/pltypes.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

void* MakeAnyControl(void*, const TPWSControlDesc*, int32_t);

class DepotFormTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
    }
    void TearDown() override
    {
        if (fHostUsed) fBrowser.fAWSDisplay[0] = fKeptDisplay;
        DepotTest::TearDown();
    }
    // Controls are made from here on by a host whose property procedures are these (nil: none).
    void UseControlHost(int32_t (*set)(void*, TPWSAttribute*), int32_t (*get)(void*, TPWSAttribute*))
    {
        TAWSInterface_Init(&fControlHost);
        fControlHost.fWords[kAWSSlot_CreateControl] = reinterpret_cast<void*>(MakeAnyControl);
        fControlHost.fWords[kAWSSlot_SetControlProperty] = reinterpret_cast<void*>(set);
        fControlHost.fWords[kAWSSlot_GetControlProperty] = reinterpret_cast<void*>(get);
        if (!fHostUsed) fKeptDisplay = fBrowser.fAWSDisplay[0];
        fHostUsed = true;
        fBrowser.fAWSDisplay[0] = &fControlHost;
    }
    TPageInputInfo Info(int32_t type, tova_pix form = tova_pix_nil, int32_t charset = TOVA_CHARSET_ISO_8859_1)
    {
        TPageInputInfo info;
        TPageInputInfo_Initialize(&info, form, charset);
        info.fInputType = type;
        return info;
    }
    tova_pix Make(TPageInputInfo info, const char* name = nullptr, const char* value = nullptr)
    {
        info.fName = name;
        info.fNameLength = name ? int32_t(strlen(name)) : 0;
        info.fValue = value;
        info.fValueLength = value ? int32_t(strlen(value)) : -1;
        const tova_pix input = info.fInputType == TOVA_PAGEINPUT_OPTION ? TPageDepot_NewPageOption(&fDepot, &info)
                               : info.fInputType == TOVA_PAGEINPUT_OPTGROUP
                                   ? TPageDepot_NewPageOptGroup(&fDepot, &info)
                                   : TPageDepot_NewPageInput(&fDepot, &info);
        EXPECT_NE(input, tova_pix_nil);
        if (input) TPageDepot_ChainPageInput(&fDepot, input, &info, tova_false);
        return input;
    }
    tova_pix Form() { return TPageDepot_NewPageForm(&fDepot, &fEmptyForm); }
    TPageInput Read(tova_pix input) { return TPageDepot_ReadInput(&fDepot, input); }
    bool Checked(tova_pix input) { return Read(input).fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED; }
    bool Selected(tova_pix option) { return Read(option).fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED; }
    void SetValue(tova_pix input, const char* text)
    {
        ASSERT_EQ(TPageDepot_SetInputValueText(&fDepot, input, text, int32_t(strlen(text)), TOVA_INPUT_FLAG_VALUE), 0);
    }
    TPageForm fEmptyForm{};
    TAWSInterface fControlHost{};
    const TAWSInterface* fKeptDisplay = nullptr;
    bool fHostUsed = false;
};

// What a control's record holds from the page: values without the line
// feeds a field cannot show, "on" for a mark without value, no value at
// all for a file, the captions of buttons without one, and the state bits.
TEST_F(DepotFormTest, ARecordTakesItsValueAndStateFromItsDescription)
{
    const struct {
        const char* name;
        int32_t type;
        const char* value;  // nullptr: none given
        std::string expected;  // "-": none
    } rows[] = {
        {"a text keeps no line feed", TOVA_PAGEINPUT_TEXT, "a\nb", "ab"},
        {"a password neither", TOVA_PAGEINPUT_PASSWORD, "x\ny", "xy"},
        {"nor one the page refers to", TOVA_PAGEINPUT_TEXT, "a&#10;b&#x0A;c&#13;d", "abcd"},
        {"a tab stays a blank", TOVA_PAGEINPUT_PASSWORD, "a&#9;b\tc", "a b c"},
        {"a caption shows a line end as a blank", TOVA_PAGEINPUT_SUBMIT, "x\ny", "x y"},
        {"a hidden value keeps it", TOVA_PAGEINPUT_HIDDEN, "x\ny", "x\ny"},
        {"a text area keeps its lines", TOVA_PAGEINPUT_TEXTAREA, "a\nb", "a\nb"},
        {"character references are decoded", TOVA_PAGEINPUT_TEXT, "A&amp;B", "A&B"},
        {"a check box without value", TOVA_PAGEINPUT_CHECKBOX, nullptr, "on"},
        {"a radio button without value", TOVA_PAGEINPUT_RADIO, nullptr, "on"},
        {"a file never takes the page's value", TOVA_PAGEINPUT_FILE, "/etc/passwd", "-"},
        {"a submit button's caption", TOVA_PAGEINPUT_SUBMIT, nullptr, "Submit"},
        {"a reset button's caption", TOVA_PAGEINPUT_RESET, nullptr, "Reset"},
        {"a push button has none", TOVA_PAGEINPUT_BUTTON, nullptr, "-"},
        {"a text without value has none", TOVA_PAGEINPUT_TEXT, nullptr, "-"},
        // The page goes on past a reference to no character, kept as written;
        // one beyond the last is U+FFFD, which Latin-1 has no form for.
        {"a reference to no character", TOVA_PAGEINPUT_HIDDEN, "a&#0;b", "a&#0;b"},
        {"one past the last character", TOVA_PAGEINPUT_TEXT, "a&#x110000;b", "ab"},
        {"beside references to characters", TOVA_PAGEINPUT_TEXT, "&#65;&#0;&amp;", "A&#0;&"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tova_pix input = Make(Info(row.type), "n", row.value);
        EXPECT_EQ(StringText(Read(input).fValue), row.expected);
        EXPECT_EQ(StringText(Read(input).fDefaultValue), row.expected);
        EXPECT_EQ(StringText(Read(input).fName), "n");
    }
    EXPECT_EQ(StringText(Read(Make(Info(TOVA_PAGEINPUT_HIDDEN), "n&#0;", "v")).fName), "n&#0;");
    TPageInputInfo info = Info(TOVA_PAGEINPUT_CHECKBOX);
    info.fChecked = info.fReadOnly = tova_true;
    EXPECT_EQ(Read(Make(info)).fInputFlag, TOVA_PAGEINPUT_FLAG_CHECKED | TOVA_PAGEINPUT_FLAG_DEFAULT_CHECKED |
                                               TOVA_PAGEINPUT_FLAG_READONLY);
    // A page shown without focus offers nothing to edit.
    fDepot.fFlag |= TOVA_DEPOT_NO_FOCUS;
    EXPECT_EQ(Read(Make(Info(TOVA_PAGEINPUT_TEXT))).fInputFlag,
              TOVA_PAGEINPUT_FLAG_READONLY | TOVA_PAGEINPUT_FLAG_DISABLED);
    fDepot.fFlag &= ~uint32_t(TOVA_DEPOT_NO_FOCUS);
    // A text area's line ends, however the page wrote them, are one line feed each.
    const char area[] = "a\r\nb\rc";
    TString converted = TPageDepot_ConvertInputText(&fDepot, TOVA_PAGEINPUT_TEXTAREA, area, int32_t(strlen(area)),
                                                    TOVA_CHARSET_ISO_8859_1, TOVA_CHARSET_ISO_8859_1);
    EXPECT_EQ(StringText(converted), "a\nb\nc");
    tova_std_vhandle_free(converted);
}

TEST_F(DepotFormTest, AJapanesePagesButtonsAreCaptionedInJapanese)
{
    ASSERT_TRUE(CharSetLib_Initialize());
    const struct {
        int32_t type;
        std::string expected;  // Shift_JIS
    } rows[] = {
        {TOVA_PAGEINPUT_SUBMIT, "\x91\x97\x90\x4D"},
        {TOVA_PAGEINPUT_RESET, "\x83\x8A\x83\x5A\x83\x62\x83\x67"},
    };
    for (const auto& row : rows) {
        const TString caption = TPageDepot_DefaultButtonCaption(&fDepot, row.type, TOVA_CHARSET_SHIFT_JIS);
        EXPECT_EQ(StringText(caption), row.expected);
        if (caption) tova_std_vhandle_free(caption);
    }
    CharSetLib_Finalize();
}

// Radio buttons of one form whose names differ only in the case of ASCII
// letters are one group; the same name in another form, or outside any
// form, is another; a radio button without a name is a group of its own.
TEST_F(DepotFormTest, CheckingARadioButtonUnchecksOnlyTheOthersOfItsGroup)
{
    const tova_pix a = Form(), b = Form();
    TPageInputInfo checked = Info(TOVA_PAGEINPUT_RADIO, a);
    checked.fChecked = tova_true;
    std::vector<tova_pix> radios = {
        Make(Info(TOVA_PAGEINPUT_RADIO, a), "size"),      Make(checked, "SIZE"),
        Make(Info(TOVA_PAGEINPUT_RADIO, a), "colour"),    Make(Info(TOVA_PAGEINPUT_RADIO, b), "size"),
        Make(Info(TOVA_PAGEINPUT_RADIO), "size"),          Make(Info(TOVA_PAGEINPUT_RADIO), "size"),
        Make(Info(TOVA_PAGEINPUT_RADIO, a)),
    };
    for (tova_pix r : {radios[2], radios[3], radios[4], radios[6]}) TPageDepot_CheckRadio(&fDepot, r);
    const struct {
        const char* name;
        size_t checked;
        std::string marks;
    } rows[] = {
        {"the group across the case of its name", 0, "x.xxx.x"},
        {"the loose buttons are a group of their own", 5, "x.xx.xx"},
        {"a button without name leaves the others", 6, "x.xx.xx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TPageDepot_CheckRadio(&fDepot, radios[row.checked]);
        std::string marks;
        for (tova_pix r : radios) marks += Checked(r) ? "x" : ".";
        EXPECT_EQ(marks, row.marks);
    }
}

// A reset gives every control of the form what the page gave it: a text its
// value, a mark its first state, a file nothing, a single-choice list its
// first option when the page chose none; a list of several choices keeps none.
TEST_F(DepotFormTest, AResetGivesEveryControlOfTheFormItsFirstState)
{
    const tova_pix form = Form();
    const tova_pix text = Make(Info(TOVA_PAGEINPUT_TEXT, form), "t", "Ann");
    TPageInputInfo box = Info(TOVA_PAGEINPUT_CHECKBOX, form);
    box.fChecked = tova_true;
    const tova_pix check = Make(box);
    const tova_pix file = Make(Info(TOVA_PAGEINPUT_FILE, form));
    const tova_pix single = Make(Info(TOVA_PAGEINPUT_SELECT, form));
    TPageInputInfo many = Info(TOVA_PAGEINPUT_SELECT, form);
    many.fMultiple = tova_true;
    const tova_pix multiple = Make(many);
    std::vector<tova_pix> options;
    for (tova_pix select : {single, single, multiple, multiple}) {
        TPageInputInfo option = Info(TOVA_PAGEINPUT_OPTION, form);
        option.fSelect = select;
        options.push_back(Make(option));
    }
    const tova_pix outside = Make(Info(TOVA_PAGEINPUT_TEXT), "o", "z");

    SetValue(text, "Bob");
    ASSERT_EQ(TPageDepot_SetInputChecked(&fDepot, check, tova_false, TOVA_INPUT_FLAG_VALUE), 0);
    ASSERT_EQ(TPageDepot_SetInputValueText(&fDepot, file, "/f", 2, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_FILE), 0);
    ASSERT_EQ(TPageDepot_SetOptionSelected(&fDepot, options[1], tova_true, TOVA_INPUT_FLAG_VALUE), 0);
    ASSERT_EQ(TPageDepot_SetOptionSelected(&fDepot, options[3], tova_true, TOVA_INPUT_FLAG_VALUE), 0);
    SetValue(outside, "y");
    TPageDepot_ResetForm(&fDepot, form);
    EXPECT_EQ(StringText(Read(text).fValue), "Ann");
    EXPECT_TRUE(Checked(check));
    EXPECT_EQ(StringText(Read(file).fValue), "");
    EXPECT_EQ((std::vector<bool>{Selected(options[0]), Selected(options[1]), Selected(options[2]),
                                 Selected(options[3])}),
              (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(StringText(Read(outside).fValue), "y") << "a control outside the form";
    TPageDepot_ResetForm(&fDepot, tova_pix_nil);
}

// A text counts as changed when what it holds differs from what was
// recorded, an empty text against no record not; a mark when it turned; a
// change marks the page's forms changed.
TEST_F(DepotFormTest, AControlIsChangedWhenItsStateDiffersFromTheRecordedOne)
{
    const tova_pix text = Make(Info(TOVA_PAGEINPUT_TEXT));
    const tova_pix box = Make(Info(TOVA_PAGEINPUT_CHECKBOX));
    SetValue(text, "");
    EXPECT_FALSE(TPageDepot_IsInputChanged(&fDepot, text)) << "empty against no record";
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_FORMS_MODIFIED);
    SetValue(text, "a");
    TPageDepot_SaveInputState(&fDepot, text);
    SetValue(text, "");
    EXPECT_TRUE(TPageDepot_IsInputChanged(&fDepot, text)) << "empty against one letter";
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_FORMS_MODIFIED);
    TPageDepot_SaveInputState(&fDepot, box);
    EXPECT_FALSE(TPageDepot_IsInputChanged(&fDepot, box));
    TPageDepot_ToggleCheckBox(&fDepot, box);
    EXPECT_TRUE(Checked(box));
    EXPECT_TRUE(TPageDepot_IsInputChanged(&fDepot, box));
}

// Options are counted through their groups in document order.
TEST_F(DepotFormTest, OptionsInGroupsCountAmongTheirSelectsOptions)
{
    const tova_pix select = Make(Info(TOVA_PAGEINPUT_SELECT));
    TPageInputInfo group = Info(TOVA_PAGEINPUT_OPTGROUP);
    group.fSelect = select;
    const tova_pix optgroup = Make(group);
    TPageInputInfo option = Info(TOVA_PAGEINPUT_OPTION);
    option.fSelect = select;
    option.fOptGroup = optgroup;
    const tova_pix first = Make(option), second = Make(option);
    option.fOptGroup = tova_pix_nil;
    const tova_pix third = Make(option);
    EXPECT_EQ(Read(select).fOptionCount, 3);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, third), 2);
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 2), third);
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, tova_pix_nil, first, 2), third);
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, tova_pix_nil, third, -1), second);
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 3), tova_pix_nil);
    TPageDepot_UnchainPageInput(&fDepot, second);
    EXPECT_EQ(Read(select).fOptionCount, 2);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, third), 1);
}

// An option's index, and the option at an index, stay right whatever order
// they are asked in and however the options move between the asking: they
// are remembered from one question to the next.
TEST_F(DepotFormTest, OptionIndexesFollowEveryChangeOfTheSelect)
{
    const tova_pix select = Make(Info(TOVA_PAGEINPUT_SELECT));
    TPageInputInfo group = Info(TOVA_PAGEINPUT_OPTGROUP);
    group.fSelect = select;
    TPageInputInfo option = Info(TOVA_PAGEINPUT_OPTION);
    option.fSelect = select;
    std::vector<tova_pix> options;
    for (int i = 0; i < 3; ++i) options.push_back(Make(option));
    const tova_pix optgroup = Make(group);
    option.fOptGroup = optgroup;
    for (int i = 0; i < 3; ++i) options.push_back(Make(option));
    option.fOptGroup = tova_pix_nil;
    options.push_back(Make(option));
    // The options in document order, counted apart from the depot's own walk.
    auto order = [&] {
        std::vector<tova_pix> out;
        TTree* tree = &fDepot.fTree;
        for (tova_pix at = TTree_FirstChild(tree, select); at; at = TTree_Next(tree, at)) {
            if (Read(at).fInputType == TOVA_PAGEINPUT_OPTION) out.push_back(at);
            for (tova_pix in = TTree_FirstChild(tree, at); in; in = TTree_Next(tree, in)) out.push_back(in);
        }
        return out;
    };
    auto check = [&](const char* step) {
        const std::vector<tova_pix> expected = order();
        const int32_t n = int32_t(expected.size());
        // Forward, backward, then by halves, so each question starts from another last answer.
        std::vector<int32_t> asked;
        for (int32_t i = 0; i < n; ++i) asked.push_back(i);
        for (int32_t i = n - 1; i >= 0; --i) asked.push_back(i);
        for (int32_t i = 0; i < n; ++i) asked.push_back(i % 2 ? n - 1 - i / 2 : i / 2);
        for (const int32_t i : asked) {
            EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, expected[size_t(i)]), i) << step << ": option " << i;
            EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, i), expected[size_t(i)]) << step << ": nth " << i;
            const int32_t j = asked[size_t(i)];
            EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, j), expected[size_t(j)]) << step << ": nth " << j;
        }
        EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, n), tova_pix_nil) << step;
    };
    check("made");
    // After each change the first question is one the last answer would
    // have answered wrongly had it been kept.
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[4]), 4);
    option.fBefore = options[1];
    const tova_pix early = Make(option);
    option.fBefore = tova_pix_nil;
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[5]), 6) << "one put in before";
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, early), 1);
    check("one put in before the second");
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[5]), 6);
    TPageDepot_UnchainPageInput(&fDepot, options[0]);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[6]), 6) << "the first taken out";
    check("the first taken out");
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[2]), 2);
    TPageDepot_ChainPageInput(&fDepot, options[2], &option, tova_false);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[2]), 6) << "the one asked moved to the end";
    check("the one asked moved to the end");
    // A new option in the group comes before options asked so far.
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[6]), 5);
    option.fOptGroup = optgroup;
    const tova_pix grouped = Make(option);
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 6), options[6]) << "one added to the group";
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, grouped), 5);
    check("one added to the group");
    option.fOptGroup = tova_pix_nil;
    const tova_pix last = Make(option);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, last), int32_t(order().size()) - 1);
    check("one added at the end");
    // One taken out before the option asked last, then one added at the end:
    // only the second leaves the places before it as they were.
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[6]), 6);
    option.fBefore = early;
    const tova_pix earliest = Make(option);
    option.fBefore = tova_pix_nil;
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[6]), 7);
    TPageDepot_UnchainPageInput(&fDepot, earliest);
    const tova_pix appended = Make(option);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, appended), int32_t(order().size()) - 1)
        << "one taken out before, then one at the end";
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[6]), 6);
    // Another select's options are counted in their own select only.
    const tova_pix other = Make(Info(TOVA_PAGEINPUT_SELECT));
    TPageInputInfo its = Info(TOVA_PAGEINPUT_OPTION);
    its.fSelect = other;
    const tova_pix own[] = {Make(its), Make(its)};
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, options[3]), 2);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, own[1]), 1) << "after an option of the first select";
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 4), order()[4]) << "after one of the other";
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, other, tova_pix_nil, 1), own[1]);
    EXPECT_EQ(TPageDepot_OptionIndex(&fDepot, own[0]), 0);
    // The option at an index, asked again after one before it went.
    const tova_pix fifth = TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 5);
    TPageDepot_UnchainPageInput(&fDepot, order()[0]);
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 5), order()[5]) << "one before it taken out";
    EXPECT_EQ(TPageDepot_NthOption(&fDepot, select, tova_pix_nil, 4), fifth);
    check("one added at the end");
}

// Hidden and image inputs never get a control, and their sizes stay unknown;
// a maximum length means nothing to a check box.
TEST_F(DepotFormTest, ControlsWithoutAHostControlOrAMaximumLengthKeepTheirWords)
{
    for (int32_t type : {TOVA_PAGEINPUT_HIDDEN, TOVA_PAGEINPUT_IMAGE}) {
        const tova_pix input = Make(Info(type));
        EXPECT_FALSE(TPageDepot_CreateInputControl(&fDepot, input, nullptr));
        EXPECT_EQ(Read(input).fWidth, -1);
        EXPECT_EQ(Read(input).fHeight, -1);
    }
    const tova_pix box = Make(Info(TOVA_PAGEINPUT_CHECKBOX));
    TPageInputValue length;
    TPageInputValue_Reset(&length, tova_true);
    length.fValueType = TOVA_PAGEINPUT_VALUE_MAXLENGTH;
    length.fNumber = 4;
    TPageDepot_SetInputProperty(&fDepot, box, &length);
    EXPECT_EQ(Read(box).fMaxLength, -1);
    const tova_pix text = Make(Info(TOVA_PAGEINPUT_TEXT));
    TPageDepot_SetInputProperty(&fDepot, text, &length);
    EXPECT_EQ(Read(text).fMaxLength, 4);
}

// The control information a control is made from: the input's kind, handle,
// sizes, limit and state, its input mode and format as the field's info word
// and string, a select's option count as its rows, and the page's colours.
TEST_F(DepotFormTest, TheControlInformationCarriesTheInputsWords)
{
    TPageInputInfo text = Info(TOVA_PAGEINPUT_TEXT);
    text.fSize = 12;
    text.fMaxLength = 8;
    text.fInputMode = 4;
    text.fFormat = "*N";
    text.fReadOnly = tova_true;
    text.fTextColor = 0x112233;
    const tova_pix field = Make(text, "n", "12");
    TPageInputInfo rows = Info(TOVA_PAGEINPUT_TEXTAREA);
    rows.fRows = 3;
    rows.fColumns = 20;
    const tova_pix area = Make(rows);
    TPageInputInfo box = Info(TOVA_PAGEINPUT_CHECKBOX);
    box.fChecked = tova_true;
    box.fDisabled = tova_true;
    const tova_pix mark = Make(box);
    const tova_pix select = Make(Info(TOVA_PAGEINPUT_SELECT));
    TPageInputInfo option = Info(TOVA_PAGEINPUT_OPTION);
    option.fSelect = select;
    for (int i = 0; i < 3; ++i) (void)Make(option);

    TPWSControlDesc desc;
    TPageDepot_FillControlInfo(&fDepot, field, &text, &desc);
    EXPECT_EQ(desc.fKind, TOVA_PAGEINPUT_TEXT);
    EXPECT_EQ(desc.fPix, field);
    EXPECT_EQ(desc.fSize, 12);
    EXPECT_EQ(desc.fMaxLength, 8);
    EXPECT_EQ(desc.fInfoWord, 4);
    EXPECT_STREQ(desc.fInfoString, "*N");
    EXPECT_TRUE(desc.fReadOnly);
    EXPECT_FALSE(desc.fDisabled);
    EXPECT_EQ(desc.fForeColor, 0x112233u);
    EXPECT_EQ(desc.fBackColor, 0xFF000000u) << "no background";
    EXPECT_EQ(desc.fValue, nullptr) << "the value is pinned by the caller";
    EXPECT_EQ(desc.fCreateFlag, 0);

    TPageDepot_FillControlInfo(&fDepot, area, nullptr, &desc);
    EXPECT_EQ(desc.fRows, 3);
    EXPECT_EQ(desc.fColumns, 20);
    EXPECT_EQ(desc.fInfoString, nullptr);
    EXPECT_EQ(desc.fMaxLength, -1);
    TPageDepot_FillControlInfo(&fDepot, mark, nullptr, &desc);
    EXPECT_TRUE(desc.fChecked);
    EXPECT_TRUE(desc.fDisabled);
    TPageDepot_FillControlInfo(&fDepot, select, nullptr, &desc);
    EXPECT_EQ(desc.fKind, TOVA_PAGEINPUT_SELECT);
    EXPECT_EQ(desc.fSize, 1) << "a select without a size shows one row";
    EXPECT_EQ(desc.fRows, 3);
}

void* MakeAnyControl(void*, const TPWSControlDesc*, int32_t) { return reinterpret_cast<void*>(uintptr_t(1)); }
// A host that makes a control ten pixels a character, a row or a column.
int32_t MeasureBySize(void*, TPWSAttribute* value)
{
    if (value->fCode != PWS_ATTR_MEASURE || !value->fValue[0]) return 0;
    const auto* spec = reinterpret_cast<const TPWSControlDesc*>(value->fValue[0]);
    value->fValue[1] = 10 * (spec->fSize + spec->fColumns);
    value->fValue[2] = 10 * (1 + spec->fRows);
    return 1;
}

// What the host's control was told and asked, word by word.
struct ToldAttribute {
    int32_t fCode;
    std::string fText;
    intptr_t fWord1, fWord2;
    bool operator==(const ToldAttribute&) const = default;
};
std::vector<ToldAttribute> gTold;
bool IsText(int32_t code) { return code == PWS_ATTR_VALUE || code == PWS_ATTR_OPTION_TEXT || code == PWS_ATTR_PATH; }
int32_t TellHost(void*, TPWSAttribute* value)
{
    const char* text = IsText(value->fCode) ? TPWSAttribute_Text(value) : nullptr;
    gTold.push_back({value->fCode, text ? text : std::to_string(value->fValue[0]), value->fValue[1], value->fValue[2]});
    return 1;
}
int32_t AskHost(void*, TPWSAttribute* value)
{
    gTold.push_back({-value->fCode, "", value->fValue[1], value->fValue[2]});
    value->fValue[0] = value->fCode == PWS_ATTR_OPTION_SELECTED && value->fValue[1] == 1;
    return 1;
}

// The depot speaks to a control in the toolkit's attribute words: a text
// with its charset in word 1, an option's text with its charset and index,
// an option's state told and asked by its index in word 1, the answer in word 0.
TEST_F(DepotFormTest, AControlIsToldAndAskedInTheAttributesWords)
{
    UseControlHost(TellHost, AskHost);
    const tova_pix field = Make(Info(TOVA_PAGEINPUT_TEXT, tova_pix_nil, TOVA_CHARSET_SHIFT_JIS), "n", "ab");
    const tova_pix select = Make(Info(TOVA_PAGEINPUT_SELECT));
    TPageInputInfo option = Info(TOVA_PAGEINPUT_OPTION);
    option.fSelect = select;
    const tova_pix first = Make(option), second = Make(option);
    ASSERT_TRUE(TPageDepot_CreateInputControl(&fDepot, field, nullptr));
    for (tova_pix at : {first, second}) {
        TPageInput r = Read(at);
        r.fHostWidget = reinterpret_cast<void*>(uintptr_t(1));
        TPageDepot_WriteInput(&fDepot, at, r);
    }
    gTold.clear();
    TPageDepot_PushInputValue(&fDepot, field);
    TPageDepot_PushInputValue(&fDepot, second);
    TPageDepot_SetOptionText(&fDepot, second, String_NewCS("two"));
    tova_bool chosen[2] = {tova_true, tova_false};
    ASSERT_EQ(TPageDepot_GetOptionSelected(&fDepot, first, &chosen[0], 0), 0);
    ASSERT_EQ(TPageDepot_GetOptionSelected(&fDepot, second, &chosen[1], 0), 0);
    const std::vector<ToldAttribute> expected = {
        {PWS_ATTR_VALUE, "ab", TOVA_CHARSET_SHIFT_JIS, 0},
        {PWS_ATTR_OPTION_SELECTED, "0", 1, 0},
        {PWS_ATTR_OPTION_TEXT, "two", TPageDepot_DocumentCharset(&fDepot, 1), 1},
        {-PWS_ATTR_OPTION_SELECTED, "", 0, 0},
        {-PWS_ATTR_OPTION_SELECTED, "", 1, 0},
    };
    EXPECT_EQ(gTold, expected);
    EXPECT_FALSE(chosen[0]);
    EXPECT_TRUE(chosen[1]);
}

// A control's size words set again measure it again; only a change in what
// the host makes of them counts, and a type without such a word ignores it.
TEST_F(DepotFormTest, ANewSizeMeasuresTheControlAgain)
{
    UseControlHost(nullptr, MeasureBySize);
    TPageInputInfo text = Info(TOVA_PAGEINPUT_TEXT);
    text.fSize = 20;
    const tova_pix field = Make(text);
    TPageInputInfo rows = Info(TOVA_PAGEINPUT_TEXTAREA);
    rows.fRows = 2;
    rows.fColumns = 8;
    const tova_pix area = Make(rows);
    const tova_pix box = Make(Info(TOVA_PAGEINPUT_CHECKBOX));
    for (tova_pix input : {field, area, box}) ASSERT_TRUE(TPageDepot_CreateInputControl(&fDepot, input, nullptr));
    EXPECT_EQ(Read(field).fWidth, 200);
    EXPECT_TRUE(TPageDepot_SetInputSize(&fDepot, field, 30));
    EXPECT_EQ(Read(field).fWidth, 300);
    EXPECT_FALSE(TPageDepot_SetInputSize(&fDepot, field, 30)) << "the same size";
    EXPECT_FALSE(TPageDepot_SetInputSize(&fDepot, box, 30));
    EXPECT_EQ(Read(box).fSize, 0);
    EXPECT_TRUE(TPageDepot_SetTextAreaSize(&fDepot, area, 1, 9));
    EXPECT_TRUE(TPageDepot_SetTextAreaSize(&fDepot, area, 0, 4));
    EXPECT_EQ(Read(area).fWidth, 90);
    EXPECT_EQ(Read(area).fHeight, 50);
    EXPECT_FALSE(TPageDepot_SetTextAreaSize(&fDepot, field, 1, 9)) << "no text area";
}

// A host that makes a control as wide as the number its font stands for.
int32_t MeasureByFont(void*, TPWSAttribute* value)
{
    if (value->fCode != PWS_ATTR_MEASURE || !value->fValue[0]) return 0;
    const auto* spec = reinterpret_cast<const TPWSControlDesc*>(value->fValue[0]);
    value->fValue[1] = int32_t(reinterpret_cast<uintptr_t>(spec->fFont) % 1000);
    value->fValue[2] = 10;
    return 1;
}

// A text area's text, a new size or a restyle measure the control again in
// the font it draws with, not the page's default: a text area in a large
// font kept the default's rows and showed fewer lines than it asked for.
TEST_F(DepotFormTest, AControlMeasuredAgainKeepsTheFontItWasGiven)
{
    UseControlHost(nullptr, MeasureByFont);
    TPageInputInfo info = Info(TOVA_PAGEINPUT_TEXTAREA);
    info.fRows = 2;
    info.fColumns = 8;
    const tova_pix area = Make(info);
    info.fFont = reinterpret_cast<void*>(uintptr_t{24});
    ASSERT_TRUE(TPageDepot_CreateInputControl(&fDepot, area, &info));
    ASSERT_EQ(Read(area).fWidth, 24);
    (void)TPageDepot_UpdateControlSize(&fDepot, area, nullptr);
    EXPECT_EQ(Read(area).fWidth, 24) << "measured again for its text";
    (void)TPageDepot_SetTextAreaSize(&fDepot, area, 3, 9);
    EXPECT_EQ(Read(area).fWidth, 24) << "measured again for its size";
    info.fFont = reinterpret_cast<void*>(uintptr_t{36});
    EXPECT_TRUE(TPageDepot_UpdateControlSize(&fDepot, area, &info)) << "a new font";
    (void)TPageDepot_RestyleInputControl(&fDepot, area);
    EXPECT_EQ(Read(area).fWidth, 36);
    info.fFont = nullptr;
    (void)TPageDepot_UpdateControlSize(&fDepot, area, &info);
    EXPECT_EQ(Read(area).fWidth, int32_t(reinterpret_cast<uintptr_t>(fDepot.fDefaultFontMetrics) % 1000))
        << "a style of no font of its own gives the page's";
}

TEST_F(DepotFormTest, OutOfMemoryMakesNoRecordAndLeavesNothing)
{
    TPageInputInfo info = Info(TOVA_PAGEINPUT_TEXT);
    info.fName = "name";
    info.fNameLength = 4;
    info.fValue = "value";
    info.fValueLength = 5;
    tova_pix made = tova_pix_nil;
    TovaFailEachAllocation([&] { return (made = TPageDepot_NewPageInput(&fDepot, &info)) != tova_pix_nil; },
                           [&] { EXPECT_EQ(made, tova_pix_nil); });
    ASSERT_NE(made, tova_pix_nil);
    TPageDepot_ChainPageInput(&fDepot, made, &info, tova_false);
    const tova_pix text = made;
    TovaFailEachAllocation([&] { return TPageDepot_SetInputValueText(&fDepot, text, "new", 3, TOVA_INPUT_FLAG_VALUE) == 0; },
                           [&] { EXPECT_EQ(StringText(Read(text).fValue), "value"); });
    EXPECT_EQ(StringText(Read(text).fValue), "new");
}

// A script's text is stored as it is: an ampersand in it names nothing,
// and only its line ends change (a one-line field drops them, a text area
// keeps each as one LF). A text of the page's markup has its references
// decoded.
TEST_F(DepotFormTest, AScriptsTextIsStoredAsItIsAndThePagesIsDecoded)
{
    const struct {
        const char* name;
        int32_t type;
        const char* text;
        int32_t flags;
        std::string value;
    } rows[] = {
        {"a script's text field", TOVA_PAGEINPUT_TEXT, "a&amp;b\r\nc&#65;", TOVA_INPUT_FLAG_LITERAL, "a&amp;bc&#65;"},
        {"a script's password", TOVA_PAGEINPUT_PASSWORD, "p\nw&lt;\r", TOVA_INPUT_FLAG_LITERAL, "pw&lt;"},
        {"a script's text area", TOVA_PAGEINPUT_TEXTAREA, "x&lt;\r\ny\rz\n", TOVA_INPUT_FLAG_LITERAL, "x&lt;\ny\nz\n"},
        {"a script's hidden value", TOVA_PAGEINPUT_HIDDEN, "h&amp;\nv", TOVA_INPUT_FLAG_LITERAL, "h&amp;\nv"},
        {"the page's hidden value", TOVA_PAGEINPUT_HIDDEN, "h&amp;v", 0, "h&v"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tova_pix input = Make(Info(row.type));
        ASSERT_EQ(TPageDepot_SetInputValueText(&fDepot, input, row.text, int32_t(strlen(row.text)),
                                               TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_DEFAULT | row.flags),
                  0);
        EXPECT_EQ(StringText(Read(input).fValue), row.value);
        EXPECT_EQ(StringText(Read(input).fDefaultValue), row.value);
    }
}

// A text area's own text in the page takes each line end (CR LF, CR or
// LF) as one LF; what the history gave back stays the value, the page's
// text becoming only the default.
TEST_F(DepotFormTest, ATextAreasPageTextTakesItsLineEndsAsLF)
{
    for (const bool recalled : {false, true}) {
        SCOPED_TRACE(recalled ? "given back" : "the page's");
        const tova_pix area = Make(Info(TOVA_PAGEINPUT_TEXTAREA));
        SetValue(area, "typed");
        if (recalled) {
            TPageInput r = Read(area);
            r.fInputFlag |= TOVA_PAGEINPUT_FLAG_RECALLED;
            TPageDepot_WriteInput(&fDepot, area, r);
        }
        const char text[] = "a\r\nb\rc\n";
        ASSERT_EQ(TPageDepot_SetInputDocumentText(&fDepot, area, text, int32_t(strlen(text))), 0);
        EXPECT_EQ(StringText(Read(area).fValue), recalled ? "typed" : "a\nb\nc\n");
        EXPECT_EQ(StringText(Read(area).fDefaultValue), "a\nb\nc\n");
    }
}

}  // namespace
