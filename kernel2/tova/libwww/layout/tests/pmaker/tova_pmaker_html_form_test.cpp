// Forms and controls made by the page maker: what reaches the depot's forms
// and controls, the layout's items and the controls' event targets.
#include "tova/libwww/layout/tova_pmaker_html_form.h"

#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_pmaker_form_neighbours.h"

namespace tova2 {
namespace {

// Follows an element from the parser to what the page maker left for it. Control() and Form() go
// through the words the page maker keeps for an element to the depot's records, while TargetOf()
// and Listener() go through the element's item in the editor's tree to its event target. Str() and
// Fixed() turn the depot's strings into text that can be compared.
class PageMakerFormTest : public PageMakerTest {
protected:
    // Returns the depot's control of the n-th element of that name, counted from 0. A missing
    // element is reported here and gives nil, as ASSERT cannot be used in a function that returns
    // a value.
    tova_pix Control(const char* name, int32_t n = 0)
    {
        const tova_pix element = fPage.Element(name, n);
        EXPECT_NE(element, tova_pix_nil) << name << n;
        return element ? tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, element, TOVA_PMAKER_WORD_CONTROL))
                       : tova_pix_nil;
    }
    // The record starts zeroed, so after a failed read the checks compare zeros and not leftover
    // memory. Its strings are still the depot's handles; Str() reads them and nothing here
    // releases them.
    TPageInput Record(tova_pix input)
    {
        TPageInput record{};
        EXPECT_TRUE(TPageDepot_ReadPageInput(fPage.fEditor.fPageDepot, input, &record));
        return record;
    }
    TPageForm Form(int32_t n = 0)
    {
        const tova_pix element = fPage.Element("form", n);
        TPageForm form{};
        // The page maker keeps form and control under different words of the same element, so this
        // reads the form's word where Control() reads the control's.
        EXPECT_TRUE(TPageDepot_ReadForm(fPage.fEditor.fPageDepot,
                                        tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, element,
                                                                            TOVA_PMAKER_WORD_FORM)),
                                        &form));
        return form;
    }
    // A missing string and an empty one must stay apart, because the page maker treats them
    // differently: a password field without a value gives <nil>, a hidden one gives an empty text.
    // The bytes are copied by length before the lock is given up.
    static std::string Str(TString s)
    {
        if (!s) return "<nil>";
        const auto* bytes = static_cast<const char*>(tova2::tova_std_vhandle_lock(s));
        std::string out(bytes, size_t(TString_Length(s)));
        tova2::tova_std_vhandle_unlock(s);
        return out;
    }
    static std::string Fixed(TFixedString s)
    {
        if (!s) return "<nil>";
        // The first call has no buffer and just returns the length, the second one writes into the
        // string sized by it. The count covers the characters alone, or the comparisons with plain
        // literals would fail.
        std::string out(size_t(tova_format_fixed_string(nullptr, s)), '\0');
        (void)tova_format_fixed_string(out.data(), s);
        return out;
    }
    // The item is copied out under the lock, then its event target is read from the depot. A
    // missing target is reported, and the read goes on with nil.
    TDepotEventTarget TargetOf(tova_pix element)
    {
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, element);
        TEditorElementItem item{};
        std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, box), sizeof item);
        TTree_UnlockItem(&fPage.fEditor.fTree, box);
        EXPECT_NE(item.fEventTarget, 0);
        return TPageDepot_ReadEventTarget(fPage.fEditor.fPageDepot, tova_pix(item.fEventTarget));
    }
    // Passing nil as the listener to go on from starts the search at the target's first one. The
    // answer is nil when the target has no listener of the type, which tests use to show that an
    // attribute made none.
    tova_pix Listener(tova_pix element, uint16_t type)
    {
        const tova_pix box = THTMLPageMaker_ElementBox(&fPage.fMaker, element);
        TEditorElementItem item{};
        std::memcpy(&item, TTree_LockItem(&fPage.fEditor.fTree, box), sizeof item);
        TTree_UnlockItem(&fPage.fEditor.fTree, box);
        return TPageDepot_FirstListenerOfType(fPage.fEditor.fPageDepot, tova_pix(item.fEventTarget), tova_pix_nil,
                                              type);
    }
};

// Each control of a form reaches the depot with what its attributes say.
TEST_F(PageMakerFormTest, EachControlReachesTheDepotAsItsAttributesSay)
{
    ASSERT_EQ(fPage.Make("<body><form action=go><input name=t value=v maxlength=99999 tabindex=3>"
                         "<input type=password name=p size=7 tabindex=0><input type=checkbox name=c size=5 checked>"
                         "<input type=radio name=r value=1><input type=radio name=r value=2 checked>"
                         "<input type=hidden name=h><input type=file name=f value=x accept=image/png>"
                         "<input type=submit><input type=reset disabled><textarea name=a rows=2 wrap=HARD>"
                         "line</textarea></form></body>"),
              TOVA_PAGEMAKER_DONE);
    struct Case {
        const char* fElement;
        int32_t fN;
        int32_t fType;
        const char* fName;
        const char* fValue;
        // Minus one means that the row does not check the size. For a text area the same field
        // holds the wrapping mode, so wrap=HARD gives 3 there.
        int32_t fSize;
        // Compared under a mask of the checked and disabled bits, so other flags that the page
        // maker sets do not disturb the row.
        uint32_t fFlags;
    } cases[] = {
        {"input", 0, TOVA_PAGEINPUT_TEXT, "t", "v", 20, 0},
        {"input", 1, TOVA_PAGEINPUT_PASSWORD, "p", "<nil>", 7, 0},
        {"input", 2, TOVA_PAGEINPUT_CHECKBOX, "c", "on", -1, TOVA_PAGEINPUT_FLAG_CHECKED},
        {"input", 3, TOVA_PAGEINPUT_RADIO, "r", "1", -1, 0},
        {"input", 4, TOVA_PAGEINPUT_RADIO, "r", "2", -1, TOVA_PAGEINPUT_FLAG_CHECKED},
        {"input", 5, TOVA_PAGEINPUT_HIDDEN, "h", "", 0, 0},
        {"input", 6, TOVA_PAGEINPUT_FILE, "f", "<nil>", 20, 0},
        {"input", 7, TOVA_PAGEINPUT_SUBMIT, "<nil>", "Submit", -1, 0},
        {"input", 8, TOVA_PAGEINPUT_RESET, "<nil>", "Reset", -1, TOVA_PAGEINPUT_FLAG_DISABLED},
        {"textarea", 0, TOVA_PAGEINPUT_TEXTAREA, "a", "line", 3, 0},
    };
    // The expected owner of the controls in the table, the hidden one included.
    const tova_pix form = tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("form"), TOVA_PMAKER_WORD_FORM));
    ASSERT_NE(form, tova_pix_nil);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fElement) + std::to_string(c.fN));
        const TPageInput r = Record(Control(c.fElement, c.fN));
        EXPECT_EQ(r.uCommon.fInputType, c.fType);
        EXPECT_EQ(r.uCommon.fForm, form);
        EXPECT_EQ(Str(r.uCommon.fName), c.fName);
        // Where the markup gives no value the type decides: a checkbox gets on, a submit or reset
        // button gets its caption, and a text or password field gets none. The file field has
        // value=x in the markup and still comes out without one.
        EXPECT_EQ(Str(r.uCommon.fValue), c.fValue);
        EXPECT_EQ(r.uCommon.fFlag & (TOVA_PAGEINPUT_FLAG_CHECKED | TOVA_PAGEINPUT_FLAG_DISABLED), c.fFlags);
        if (c.fSize >= 0) {
            EXPECT_EQ(r.uControl.uText.fSize, c.fSize);
        }
    }
    const TPageInput text = Record(Control("input"));
    // The markup asks for 99999; the length is held to 32767, the largest signed 16-bit number.
    EXPECT_EQ(text.uControl.uText.fMaxLength, 32767);
    EXPECT_EQ(Str(Record(Control("input", 6)).uControl.uText.fAccept), "image/png");
    // An explicit tabindex of 0 arrives as 0.
    EXPECT_EQ(TargetOf(fPage.Element("input", 1)).fTabIndex, 0);
    const TPageInput area = Record(Control("textarea"));
    EXPECT_EQ(area.uControl.uText.fRows, 2);
    EXPECT_EQ(area.uControl.uText.fCols, 20);  // the browser's default
    // The text area's content is stored twice, as the current value and as the saved one.
    EXPECT_EQ(Str(area.uControl.uText.fSavedValue), "line");
    EXPECT_EQ(TargetOf(fPage.Element("input")).fTabIndex, 3);
    // The disabled reset button keeps its target, but the target is marked to take no events.
    EXPECT_NE(TargetOf(fPage.Element("input", 8)).fEventTargetFlag & TOVA_EVENTTARGET_NO_EVENTS, 0u);
    EXPECT_NE(Listener(fPage.Element("input", 2), TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX), tova_pix_nil);
    EXPECT_NE(Listener(fPage.Element("input", 3), TOVA_PAGEEVENT_LISTENER_TYPE_RADIO), tova_pix_nil);
    EXPECT_NE(Listener(fPage.Element("input"), TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE), tova_pix_nil);
    // Controls are the layout's INPUT items; the hidden one has no item.
    EXPECT_NE(fPage.Layout().find("INPUT"), std::string::npos);
}

// The form record: method, encoding, character set, action and target.
TEST_F(PageMakerFormTest, TheFormRecordTakesWhatItsAttributesSay)
{
    // The numbers pair up across the rows: method 1 is get and 3 is post, and the encodings are 1
    // for the default, 2 for text/plain and 4 for multipart. Multipart counts just with post, so
    // the get row that asks for it stays at 1. Unknown character sets are passed over: 'bogus,
    // EUC-JP' gives EUC-JP and 'bogus' alone falls back to ISO-8859-1, which also wins when it
    // stands second in the list.
    struct Case {
        const char* fForm;
        int16_t fMethod;
        int16_t fEncType;
        int32_t fCharset;
        const char* fAction;
        const char* fTarget;
    } cases[] = {
        {"<form>", 1, 1, TOVA_CHARSET_ISO_8859_1, "", "<nil>"},
        {"<form method=POST enctype=Multipart/Form-Data action='a&amp;b' target=w>", 3, 4,
         TOVA_CHARSET_ISO_8859_1, "a&b", "w"},
        {"<form method=get enctype=multipart/form-data>", 1, 1, TOVA_CHARSET_ISO_8859_1, "", "<nil>"},
        {"<form method=post enctype=text/plain>", 3, 2, TOVA_CHARSET_ISO_8859_1, "", "<nil>"},
        {"<form accept-charset='bogus, EUC-JP'>", 1, 1, TOVA_CHARSET_EUC_JP, "", "<nil>"},
        {"<form accept-charset='EUC-JP ISO-8859-1'>", 1, 1, TOVA_CHARSET_ISO_8859_1, "", "<nil>"},
        {"<form accept-charset='bogus'>", 1, 1, TOVA_CHARSET_ISO_8859_1, "", "<nil>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fForm);
        // Form() looks up the first form of the page, so each row needs a page of its own.
        ASSERT_TRUE(Fresh());
        ASSERT_EQ(fPage.Make(std::string("<body>") + c.fForm + "<input></form>"), TOVA_PAGEMAKER_DONE);
        const TPageForm form = Form();
        EXPECT_EQ(form.fMethod, c.fMethod);
        EXPECT_EQ(form.fEncType, c.fEncType);
        EXPECT_EQ(form.fAcceptCharset, c.fCharset);
        // A form without an action has an empty text, while one without a target has no string at
        // all. The entity in 'a&amp;b' is resolved before it reaches the record.
        EXPECT_EQ(Fixed(form.fAction), c.fAction);
        EXPECT_EQ(Fixed(form.fTarget), c.fTarget);
        // The record points back both to the parser's element and to the item in the editor's
        // tree, which are different numbers in different trees.
        EXPECT_EQ(form.fElement, fPage.Element("form"));
        EXPECT_EQ(form.fEditorElement, THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("form")));
    }
}

// A file field without an accept text of its own takes its form's; an
// empty accept text is none.
TEST_F(PageMakerFormTest, AFileFieldTakesItsFormsAcceptText)
{
    ASSERT_EQ(fPage.Make("<body><form accept=text/plain><input type=file name=f></form>"
                         "<form accept=''><input type=file name=g></form>"),
              TOVA_PAGEMAKER_DONE);
    // The form holds the accept text and the file field gets the same text in its own record, so
    // the field can be read without going back to the form.
    EXPECT_EQ(Str(Form().fAccept), "text/plain");
    EXPECT_EQ(Str(Record(Control("input")).uControl.uText.fAccept), "text/plain");
    EXPECT_EQ(Str(Form(1).fAccept), "<nil>");
    EXPECT_EQ(Str(Record(Control("input", 1)).uControl.uText.fAccept), "<nil>");
}

// Without a target of its own a form takes the document's base target.
TEST_F(PageMakerFormTest, AFormWithoutTargetTakesTheBaseTarget)
{
    // Has to be set before Make(), as the forms take the base target while they are being made.
    fPage.fNetDoc.fBaseTarget = FixedString_NewCS("main");
    ASSERT_NE(fPage.fNetDoc.fBaseTarget, tova_handle_nil);
    ASSERT_EQ(fPage.Make("<body><form><input></form><form target=own><input></form>"), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(Fixed(Form().fTarget), "main");
    EXPECT_EQ(Fixed(Form(1).fTarget), "own");
    // The string was made by the test and is released by it. The member is set to nil afterwards,
    // so that the page is not closed with a handle that is no longer valid.
    TFixedString_Delete(fPage.fNetDoc.fBaseTarget);
    fPage.fNetDoc.fBaseTarget = tova_handle_nil;
}

// A control belongs to the form before it, unless the form ended there; a
// control after another control of a form belongs to that form.
TEST_F(PageMakerFormTest, AControlFindsItsFormBackwardsInTheDocument)
{
    // The form starts inside the div and the div ends before it, so the second input lies outside
    // the form in the tree and can find it just by looking back through the document. The third
    // input comes after the form's end. The select sits deeper than its form, inside a paragraph.
    ASSERT_EQ(fPage.Make("<body><div><form><input name=a></div><input name=b></form><input name=c>"
                         "<form><p><select name=s><option>o</select></p></form></body>"),
              TOVA_PAGEMAKER_DONE);
    const tova_pix first = tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("form"), TOVA_PMAKER_WORD_FORM));
    const tova_pix second =
        tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("form", 1), TOVA_PMAKER_WORD_FORM));
    EXPECT_EQ(Record(Control("input")).uCommon.fForm, first);
    EXPECT_EQ(Record(Control("input", 1)).uCommon.fForm, first);
    // The end tag cuts the search off: without it the third input would be given to the first
    // form.
    EXPECT_EQ(Record(Control("input", 2)).uCommon.fForm, tova_pix_nil);
    EXPECT_EQ(Record(Control("select")).uCommon.fForm, second);
}

// A form inside a form is no form of its own: its controls belong to the
// outer one until that ends.
TEST_F(PageMakerFormTest, AFormInAFormAddsNoForm)
{
    ASSERT_EQ(fPage.Make("<body><form action=a><form action=b><input name=x></form><input name=y>"),
              TOVA_PAGEMAKER_DONE);
    const tova_pix outer = tova_pix(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("form"), TOVA_PMAKER_WORD_FORM));
    EXPECT_EQ(Fixed(Form().fAction), "a");
    // The parser gives no element for the inner form, so the page maker never meets a second one.
    EXPECT_EQ(fPage.Element("form", 1), tova_pix_nil);
    EXPECT_EQ(Record(Control("input")).uCommon.fForm, outer);
    // The one end tag, written for the inner form, ends the outer one. The input after it
    // therefore has no form.
    EXPECT_EQ(Record(Control("input", 1)).uCommon.fForm, tova_pix_nil);
}

// Options name their select and the group around them; the select keeps
// what they say and is complete once it ends.
TEST_F(PageMakerFormTest, OptionsNameTheirSelectAndTheirGroup)
{
    // The first option stands outside a group, the next two inside a disabled one. The second
    // select has a group that is not disabled, which shows that the flag does not carry over.
    ASSERT_EQ(fPage.Make("<body><form><select name=s multiple size=3><option value=1>  one\n two </option>"
                         "<optgroup label=g disabled><option selected label=L>three<option value>four</optgroup>"
                         "</select><select><optgroup label=h><option>five</optgroup></select></form></body>"),
              TOVA_PAGEMAKER_DONE);
    const tova_pix select = Control("select");
    const tova_pix group = Control("optgroup");
    const TPageInput s = Record(select);
    EXPECT_EQ(s.uCommon.fInputType, TOVA_PAGEINPUT_SELECT);
    EXPECT_NE(s.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_MULTIPLE, 0u);
    EXPECT_NE(s.uCommon.fFlag & 0x2000u, 0u);
    EXPECT_EQ(s.uControl.uSelect.fSize, 3);
    const TPageInput g = Record(group);
    EXPECT_EQ(g.uCommon.fInputType, TOVA_PAGEINPUT_OPTGROUP);
    // A group is a control too and belongs to the same form as its select. The next check makes
    // sure that the two are not equal merely because both are nil.
    EXPECT_EQ(g.uCommon.fForm, s.uCommon.fForm);
    EXPECT_NE(s.uCommon.fForm, tova_pix_nil);
    EXPECT_NE(g.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DISABLED, 0u);
    EXPECT_EQ(Record(Control("optgroup", 1)).uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DISABLED, 0u);
    EXPECT_EQ(Str(g.uOptGroup.fLabel), "g");
    // The rows follow the options in document order. Runs of white space in the text become one
    // blank and the ends are trimmed, so '  one\n two ' is read as 'one two'. The option with
    // label=L still keeps its own text, three. An option without a value attribute has no value,
    // while a bare value attribute gives an empty one.
    struct Case {
        const char* fText;
        const char* fValue;
        tova_pix fGroup;
        bool fSelected;
    } cases[] = {{"one two", "1", tova_pix_nil, false}, {"three", "<nil>", group, true}, {"four", "", group, false}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TPageInput o = Record(Control("option", i));
        EXPECT_EQ(o.uCommon.fInputType, TOVA_PAGEINPUT_OPTION);
        // An option points to its select even when a group lies between them, so the two links are
        // independent of each other.
        EXPECT_EQ(o.uOption.fSelect, select);
        EXPECT_EQ(o.uOption.fOptGroup, cases[i].fGroup);
        EXPECT_EQ(Str(o.uOption.fText), cases[i].fText);
        EXPECT_EQ(Str(o.uCommon.fValue), cases[i].fValue);
        EXPECT_EQ((o.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0, cases[i].fSelected);
    }
    // The options' text is the control's, not the page's.
    EXPECT_EQ(fPage.Layout().find("'three'"), std::string::npos);
}

// A button is a control of its own type, submit unless it says button or
// reset, with the button target flags.
TEST_F(PageMakerFormTest, AButtonWithoutTypeSubmits)
{
    // The last button says type=text, which is a type for inputs and not for buttons, so it falls
    // back to submit like the first one, which says nothing.
    ASSERT_EQ(fPage.Make("<body><form><button name=b value=v>go</button><button type=reset>r</button>"
                         "<button type=button tabindex=2 disabled>n</button><button type=text accesskey=k>t</button></form>"),
              TOVA_PAGEMAKER_DONE);
    const int32_t types[] = {TOVA_PAGEINPUT_SUBMIT, TOVA_PAGEINPUT_RESET, TOVA_PAGEINPUT_BUTTON, TOVA_PAGEINPUT_SUBMIT};
    for (int32_t i = 0; i < 4; ++i) {
        const TPageInput b = Record(Control("button", i));
        EXPECT_EQ(b.uCommon.fInputType, types[i]) << i;
        EXPECT_EQ(b.uCommon.fEditorItem, THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("button", i)));
        // Comparing with the whole mask asks for all the bits in it; a test for a result that is
        // not zero would pass with just one of them.
        EXPECT_EQ(TargetOf(fPage.Element("button", i)).fEventTargetFlag & 0x25u, 0x25u);
    }
    EXPECT_EQ(Str(Record(Control("button")).uCommon.fValue), "v");
    EXPECT_EQ(TFormNeighbours_StandIn()->fAccessKey, 'k');
    const TDepotEventTarget third = TargetOf(fPage.Element("button", 2));
    EXPECT_EQ(third.fTabIndex, 2);
    EXPECT_NE(third.fEventTargetFlag & TOVA_EVENTTARGET_NO_EVENTS, 0u);
    // What stands inside a button is laid out with the page, unlike the text of an option, which
    // goes into the control's record alone.
    EXPECT_NE(fPage.Layout().find("'go'"), std::string::npos);
}

// An image button is a control of its image, with its image map.
TEST_F(PageMakerFormTest, AnImageButtonTakesItsImageAndMap)
{
    ASSERT_EQ(fPage.Make("<body><form><input type=image name=i src=b.gif usemap=#m alt=Go>"
                         "<input type=image name=j src=c.gif></form>"),
              TOVA_PAGEMAKER_DONE);
    // The control is reached through the input element as for other types, although the layout
    // shows an image for it.
    const TPageInput button = Record(Control("input"));
    EXPECT_EQ(button.uCommon.fInputType, TOVA_PAGEINPUT_IMAGE);
    EXPECT_EQ(Str(button.uCommon.fName), "i");
    EXPECT_NE(fPage.Layout().find("IMAGE"), std::string::npos);
    EXPECT_NE(Listener(fPage.Element("input"), TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP), tova_pix_nil);
    // The second button has no usemap, which proves that the listener comes from the attribute and
    // not from the type of the control.
    EXPECT_EQ(Listener(fPage.Element("input", 1), TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP), tova_pix_nil);
    EXPECT_EQ(TargetOf(fPage.Element("input")).fEventTargetFlag & 0x18u, 0x18u);
}

// A label without for takes the next control as its own.
TEST_F(PageMakerFormTest, ALabelWithoutForTakesTheControlInside)
{
    // The second label names a control by for and is followed by an input, so a page maker that
    // took the next control for it as well would be caught here.
    ASSERT_EQ(fPage.Make("<body><label>name <input name=n></label><label for=x>other</label><input id=x>"),
              TOVA_PAGEMAKER_DONE);
    const tova_pix first = Listener(fPage.Element("label"), TOVA_PAGEEVENT_LISTENER_TYPE_LABEL);
    const tova_pix second = Listener(fPage.Element("label", 1), TOVA_PAGEEVENT_LISTENER_TYPE_LABEL);
    ASSERT_NE(first, tova_pix_nil);
    ASSERT_NE(second, tova_pix_nil);
    // fValue2 of a label's listener is the item of the control it stands for. It stays 0 when the
    // label has a for attribute.
    EXPECT_EQ(tova_pix(TPageDepot_ReadListener(fPage.fEditor.fPageDepot, first).fValue2),
              THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("input")));
    EXPECT_EQ(TPageDepot_ReadListener(fPage.fEditor.fPageDepot, second).fValue2, 0);
    // The flag marks a label still waiting for its control. If it stayed set, a later control in
    // the document would be taken for a label that has already ended.
    EXPECT_EQ(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_LABEL_WITHOUT_FOR, 0u);
}

// A text area's value restored from the history stays when the element
// ends, unless the depot's class keeps the history out of its pages.
TEST_F(PageMakerFormTest, ATextAreaRestoredFromTheHistoryKeepsItsValue)
{
    ASSERT_EQ(fPage.Make("<body><textarea>page</textarea>"), TOVA_PAGEMAKER_DONE);
    TPageDepot* depot = fPage.fEditor.fPageDepot;
    const tova_pix area = Control("textarea");
    // Gives the text area another value and runs the end of the element once more by hand. The
    // flag is set or cleared explicitly each time, so the calls below do not depend on what the
    // one before left in the record.
    auto restore = [&](bool restored) {
        ASSERT_TRUE(TPageEditor_AddInputText(&fPage.fEditor, "kept", 4, area));
        TPageInput r = Record(area);
        r.uCommon.fFlag = restored ? (r.uCommon.fFlag | TOVA_PAGEINPUT_FLAG_RESTORED)
                                   : (r.uCommon.fFlag & ~TOVA_PAGEINPUT_FLAG_RESTORED);
        // The record read above is a copy, so the changed flag has to be written back before the
        // element's end looks at it.
        TPageDepot_WritePageInput(depot, area, &r);
        ASSERT_TRUE(THTMLPageMaker_EndTextArea(&fPage.fMaker, fPage.Element("textarea")));
    };
    restore(true);
    EXPECT_EQ(Str(Record(area).uCommon.fValue), "kept");
    // Without the flag the end of the element puts the text from the document back over 'kept'.
    restore(false);
    EXPECT_EQ(Str(Record(area).uCommon.fValue), "page");
    // This bit of the depot's class outweighs the flag in the control: the value is marked as
    // restored again and is replaced all the same.
    fPage.fDepotClass.fFlag |= 0x2;
    restore(true);
    EXPECT_EQ(Str(Record(area).uCommon.fValue), "page");
    // A text area holds back text from the page while it is open; the flag must be gone after its
    // end, or the text that follows would be lost from the layout.
    EXPECT_EQ(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_NO_TEXT, 0u);
}

// The readers are called directly here, without making the page. An access key has to be exactly
// one character, and anything else gives -1. The words for wrap are matched in full and without
// regard to case, so Physical gives 3 while offx gives 0, the same as an empty value.
TEST_F(PageMakerFormTest, AttributeReadersKeepTheirRules)
{
    EXPECT_EQ(THTMLPageMaker_AccessKey("a", 1), 'a');
    EXPECT_EQ(THTMLPageMaker_AccessKey("ab", 2), -1);
    EXPECT_EQ(THTMLPageMaker_AccessKey("", 0), -1);
    struct Case {
        const char* fWrap;
        int32_t fMode;
    } cases[] = {{"off", 1}, {"SOFT", 2}, {"virtual", 2}, {"hard", 3}, {"Physical", 3}, {"offx", 0}, {"", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Fresh());
        ASSERT_TRUE(fPage.Parse(std::string("<body><textarea wrap='") + c.fWrap + "' cols=9>x</textarea>"));
        // Parse() and Start() are enough for an attribute reader, which needs the parsed element
        // and a started page maker but no boxes.
        ASSERT_TRUE(fPage.Start());
        TPageInputInfo info;
        THTMLPageMaker_ReadTextAreaAttributes(&fPage.fMaker, fPage.Element("textarea"), &info);
        // The wrapping mode is handed on in fSize, the field that holds the width of a text field
        // for other types.
        EXPECT_EQ(info.fSize, c.fMode) << c.fWrap;
        EXPECT_EQ(info.fCols, 9);
        EXPECT_EQ(info.fInputType, TOVA_PAGEINPUT_TEXTAREA);
    }
}

TEST_F(PageMakerFormTest, OutOfMemoryWhileMakingAFormLeavesNothingBehind)
{
    // The count returned is checked below, so the test cannot pass by failing no allocation at
    // all.
    const int32_t failures = Tova2FailEachAllocation(
        [&] {
            // The page is made inside the callback, so that opening it and parsing are covered as
            // well and a failed run leaves nothing for the next one to trip over. The markup has a
            // control of several kinds, as each takes its own way through the page maker.
            Page page;
            const bool made =
                page.Open() && page.Make("<body><form action=x method=post accept=a><input name=a value=b>"
                                         "<input type=checkbox><input type=hidden><button>b</button>"
                                         "<select><optgroup label=g><option>o</optgroup></select>"
                                         "<textarea>t</textarea></form>") == TOVA_PAGEMAKER_DONE;
            // Runs after a failure too, even when Open() itself failed, so closing has to cope
            // with a page that is half made.
            page.Close();
            return made;
        },
        [] {}, [] {});
    EXPECT_GT(failures, 20);
}

}  // namespace
}  // namespace tova2
