// Image buttons, option groups, options and control texts in the layout:
// their items, their boxes and what the depot makes of them.
#include "tova/libwww/layout/tova_editor_form.h"

#include "tova/libwww/layout/tests/tova_editor_table_fixture.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_private.h"

using namespace tova2;

namespace {

class EditorFormTest : public table_testing::EditorTableTest {
protected:
    void SetUp() override
    {
        // The record behind TFormNeighbours_StandIn() lives outside the fixture, so flags and
        // access keys left by an earlier test are cleared before each one.
        TFormNeighbours_StandInReset();
        table_testing::EditorTableTest::SetUp();
    }
    // Initialises the whole record before setting the type, so a test only has to fill in the
    // fields it is about.
    static TPageInputInfo Info(int32_t type)
    {
        TPageInputInfo info{};
        TPageInputInfo_Initialize(&info, tova_pix_nil, 0);
        info.fInputType = type;
        return info;
    }
    TPageInput Control(tova_pix input)
    {
        TPageInput record{};
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // reported and the caller goes on with a zeroed record.
        EXPECT_TRUE(TPageDepot_ReadPageInput(fEditor.fPageDepot, input, &record));
        return record;
    }
    // Takes the font out of the style view inside the callback and returns it by value, so nothing
    // of the view is kept.
    uint32_t FontOf(tova_pix element)
    {
        return ReadComputedStyle(&fEditor, element, [](const TElementStyleView* view) { return view->fFont; });
    }
    // Passing 0 for the float side or the position leaves that property unset instead of setting a
    // value.
    tova_pix Colored(int32_t display, int32_t float_side, uint32_t color, int32_t position = 0)
    {
        return Style([&](TElementStyleEdit* e) {
            TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, display);
            if (float_side)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FLOAT, 0, float_side);
            if (position)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_POSITION, 0, position);
            TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, color);
        });
    }
};

TEST_F(EditorFormTest, AnImageButtonIsAnImageOfItsOwnKindBoundToItsControl)
{
    // want_bind is the element's fBindType: 8 for a plain inline button, 11 for a block, 9 for a
    // float and 10 for an absolutely positioned one. want_closed tells whether the paragraph
    // around the image is closed, which holds for all but the plain inline one.
    struct Case {
        int32_t display, float_side;
        int32_t want_bind;  // 0: nothing made
        bool want_closed;
        int32_t position = 0;
    } cases[] = {
        {TOVA_STYLE_ENUM_INLINE, 0, 8, false},
        {TOVA_STYLE_ENUM_BLOCK, 0, 11, true},
        {TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_LEFT, 9, true},
        {TOVA_STYLE_ENUM_INLINE, 0, 10, true, TOVA_STYLE_ENUM_ABSOLUTE},
        {TOVA_STYLE_ENUM_NONE, 0, 0, false},
    };
    uint32_t image = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want_bind);
        TPageInputInfo info = Info(TOVA_PAGEINPUT_IMAGE);
        info.fAccessKey = 'i';
        // The control starts at 99, so the nil expected for the hidden button must have been
        // written by the call.
        tova_pix element = tova_pix_nil, input = 99;
        // Appending succeeds even with display none: the element is made, but without a box and
        // without a control. The image number is raised for each row, from 61 on, so no row can
        // match the image of another.
        ASSERT_NE(TPageEditor_AppendImageInputElement(&fEditor, fBody,
                                                      Colored(c.display, c.float_side, 0x345678, c.position),
                                                      &element, ++image, &info, &input),
                  tova_pix_nil);
        const auto el = Read<TEditorElementItem>(element);
        if (c.want_bind == 0) {
            EXPECT_EQ(el.fBox, tova_pix_nil);
            EXPECT_EQ(input, tova_pix_nil) << "a hidden image button is no control";
            continue;
        }
        EXPECT_EQ(el.fBindType, c.want_bind);
        // The way to the picture is element, inline, image item. The control does not point back
        // to the image but to the element, as checked below.
        const tova_pix item = Read<TEditorInlineItem>(el.fBox).fParaItem;
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, item), uint32_t(TOVA_EDITOR_TYPEID_IMAGE));
        const auto img = Read<TEditorImageItem>(item);
        EXPECT_EQ(img.fPageImage, image);
        ASSERT_NE(input, tova_pix_nil);
        EXPECT_EQ(tova_pix(img.fWord2), input) << "the image holds its control";
        EXPECT_EQ(Control(input).uCommon.fEditorItem, element);
        // Only the low 24 bits are compared; the top byte of the stored colour is left open.
        EXPECT_EQ(Control(input).uControl.fTextColor & 0xFFFFFF, 0x345678u);
        const tova_pix para_pix = TTree_Parent(&fEditor.fTree, item);
        const auto para = Read<TEditorParagraphItem>(para_pix);
        EXPECT_EQ((para.fParaFlag & TOVA_EDITOR_PARA_CLOSED) != 0, c.want_closed);
        if (c.position) {
            // A positioned box of its own lies on a float base of its own.
            tova_pix up = TTree_Parent(&fEditor.fTree, para_pix);
            // Climbs from the paragraph to the nearest float base, or to nil at the root, which
            // the assert after the loop catches.
            while (up && TPageEditor_ItemTypeID(&fEditor, up) != TOVA_EDITOR_TYPEID_FLOATBASE)
                up = TTree_Parent(&fEditor.fTree, up);
            ASSERT_NE(up, tova_pix_nil);
            EXPECT_NE(Read<TEditorFloatBaseItem>(up).fFlag, uint32_t(TOVA_EDITOR_FLOATBASE_ISNORMALFLOW));
        }
        EXPECT_EQ(TFormNeighbours_StandIn()->fTargetFlags, 0x18u);
        EXPECT_EQ(TFormNeighbours_StandIn()->fAccessKey, 'i');
    }
}

TEST_F(EditorFormTest, ControlTargetsCarryTheReadOnlyPageAndTheControlsFlags)
{
    // The plain text field gives 0x8 and the checked box adds 0x1. The read-only page gives 0x1 as
    // well, without any check, and 0x20000 on top: together 0x20009.
    struct Case {
        bool read_only_page, checked;
        int32_t type;
        uint32_t want;
    } cases[] = {
        {false, false, TOVA_PAGEINPUT_TEXT, 0x8},
        {false, true, TOVA_PAGEINPUT_CHECKBOX, 0x9},  // the control's flags word is set
        {true, false, TOVA_PAGEINPUT_TEXT, 0x20009},  // read-only and disabled by the page
    };
    for (const Case& c : cases) {
        // The rows share one depot, so the flag is set or cleared for each of them and does not
        // leak from one row into the next.
        if (c.read_only_page)
            fEditor.fPageDepot->fFlag |= TOVA_DEPOT_READONLY;
        else
            fEditor.fPageDepot->fFlag &= ~TOVA_DEPOT_READONLY;
        TPageInputInfo info = Info(c.type);
        info.fChecked = c.checked;
        tova_pix element = tova_pix_nil, input = tova_pix_nil;
        ASSERT_NE(TPageEditor_AppendInputElement(&fEditor, fBody, Colored(TOVA_STYLE_ENUM_INLINE, 0, 0), &element,
                                                 &info, &input),
                  tova_pix_nil);
        EXPECT_EQ(TFormNeighbours_StandIn()->fTargetFlags, c.want);
    }
}

TEST_F(EditorFormTest, OptionGroupsAndOptionsTakeTheirColoursAndFontsFromTheirElements)
{
    // The order matters: the group needs the select's control, and the option needs both, so each
    // is made before the record that names it.
    TPageInputInfo select_info = Info(TOVA_PAGEINPUT_SELECT);
    tova_pix select_element = tova_pix_nil, select = tova_pix_nil;
    ASSERT_NE(TPageEditor_AppendInputElement(&fEditor, fBody, Colored(TOVA_STYLE_ENUM_INLINE, 0, 0x111111),
                                             &select_element, &select_info, &select),
              tova_pix_nil);
    ASSERT_NE(select, tova_pix_nil);
    TPageInputInfo group_info = Info(TOVA_PAGEINPUT_OPTGROUP);
    group_info.fSelect = select;
    tova_pix group_element = tova_pix_nil, group = tova_pix_nil;
    ASSERT_NE(TPageEditor_AppendOptGroupElement(&fEditor, select_element, Colored(TOVA_STYLE_ENUM_BLOCK, 0, 0x222222),
                                                &group_element, &group_info, select_element, &group),
              tova_pix_nil);
    ASSERT_NE(group, tova_pix_nil);
    EXPECT_EQ(Read<TEditorElementItem>(group_element).fBox, tova_pix_nil) << "a group has no box of its own";
    // The info record is also an output: the call fills the colours and the font into the caller's
    // copy before the control is made from it.
    EXPECT_EQ(group_info.fTextColor & 0xFFFFFF, 0x222222u) << "colours from the group's element";
    EXPECT_EQ(group_info.fFont, FontOf(select_element)) << "the font from the select's";
    EXPECT_EQ(Control(group).uCommon.fEditorItem, group_element);

    TPageInputInfo option_info = Info(TOVA_PAGEINPUT_OPTION);
    option_info.fSelect = select;
    option_info.fOptGroup = group;
    tova_pix option = tova_pix_nil;
    // An option gets no element of its own here. The select's element and the group's element are
    // handed in instead, and the colour comes from the second.
    EXPECT_TRUE(TPageEditor_NewOption(&fEditor, &option_info, select_element, group_element, &option));
    EXPECT_NE(option, tova_pix_nil);
    EXPECT_EQ(option_info.fTextColor & 0xFFFFFF, 0x222222u);
    // The group was added to the select earlier, yet the option is number 0, so groups are not
    // counted among the options.
    EXPECT_EQ(TPageOption_Index(fEditor.fPageDepot, option), 0);
    // Without its select the depot makes no option.
    TovaExpectAsserts asserts;
    TPageInputInfo orphan = Info(TOVA_PAGEINPUT_OPTION);
    // The variable still holds the option made above, so the nil checked next shows that a failed
    // call overwrites it.
    EXPECT_FALSE(TPageEditor_NewOption(&fEditor, &orphan, select_element, select_element, &option));
    EXPECT_EQ(option, tova_pix_nil);
}

TEST_F(EditorFormTest, AnInputsTextBecomesItsValueAndItsDefault)
{
    TPageInputInfo info = Info(TOVA_PAGEINPUT_TEXTAREA);
    tova_pix element = tova_pix_nil, input = tova_pix_nil;
    ASSERT_NE(TPageEditor_AppendInputElement(&fEditor, fBody, Colored(TOVA_STYLE_ENUM_INLINE, 0, 0), &element, &info,
                                             &input),
              tova_pix_nil);
    // The length is given apart from the text: three letters, the line break and five letters make
    // 9.
    ASSERT_TRUE(TPageEditor_AddInputText(&fEditor, "two\nlines", 9, input));
    const TPageInput record = Control(input);
    // The value and the default are both checked, since a single call has to set the two of them.
    for (const TString text : {record.uCommon.fValue, record.uCommon.fDefaultValue}) {
        ASSERT_TRUE(text);
        // The bytes are copied into the string while the handle is locked, and the lock is given
        // back once the comparison is done.
        EXPECT_EQ(std::string(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), 9), "two\nlines");
        tova2::tova_std_vhandle_unlock(text);
    }
}

TEST_F(EditorFormTest, ControlsThatRunOutOfMemoryLeaveNothingBehind)
{
    // The editor made by SetUp is put away first, because each run below initialises and tidies
    // this same object itself.
    TPageEditor_Tidy(&fEditor);
    // The styles are made outside the runs, so their allocations are not among those made to fail.
    const tova_pix block = Colored(TOVA_STYLE_ENUM_BLOCK, 0, 0);
    const tova_pix plain = Colored(TOVA_STYLE_ENUM_INLINE, 0, 0);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      bool ok = TPageEditor_Init(&fEditor);
                      // A failed Init returns at once without a Tidy, so it has to clean up after
                      // itself.
                      if (!ok)
                          return false;
                      const tova_pix body = TPageEditor_AppendBody(&fEditor, tova_pix_nil, block);
                      // The infos are made anew in each run, since an append may write into them
                      // and a run must not start from what a failed one left.
                      TPageInputInfo a = Info(TOVA_PAGEINPUT_IMAGE), b = Info(TOVA_PAGEINPUT_TEXTAREA);
                      TPageInputInfo c = Info(TOVA_PAGEINPUT_IMAGE);
                      tova_pix element = tova_pix_nil, image_input = tova_pix_nil, text_input = tova_pix_nil;
                      // The chain stops at the first append that fails. The two image buttons
                      // cover a block and an inline one, which take different ways through the
                      // layout.
                      ok = body != tova_pix_nil &&
                           TPageEditor_AppendImageInputElement(&fEditor, body, block, &element, 5, &a, &image_input) &&
                           TPageEditor_AppendImageInputElement(&fEditor, body, plain, &element, 6, &c, &image_input) &&
                           TPageEditor_AppendInputElement(&fEditor, body, plain, &element, &b, &text_input);
                      TPageDepot_TidyForms(fEditor.fPageDepot);
                      // The forms are initialised before ok is looked at, so this happens after a
                      // failed append too. Both form calls need the depot and therefore come
                      // before the editor is tidied.
                      ok = TPageDepot_FormsInitialize(fEditor.fPageDepot) && ok;
                      TPageEditor_Tidy(&fEditor);
                      return ok;
                  },
                  [] {}),
              5);
    // Leaves a live editor for the fixture's own TearDown.
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

TEST_F(EditorFormTest, AnInputsTextThatRunsOutOfMemoryLeavesNothingBehind)
{
    TPageInputInfo info = Info(TOVA_PAGEINPUT_TEXTAREA);
    tova_pix element = tova_pix_nil, input = tova_pix_nil;
    // The control is made before the failing runs, so only the allocations for the text are put to
    // the test, each time on the same control.
    ASSERT_TRUE(TPageEditor_AppendInputElement(&fEditor, fBody, tova_pix_nil, &element, &info, &input));
    EXPECT_GT(Tova2FailEachAllocation([&] { return TPageEditor_AddInputText(&fEditor, "text", 4, input); }, [] {}), 1);
}

}  // namespace
