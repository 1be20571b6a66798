// The form page maker on served pages: a select's options made at their
// ends and its option groups at their starts, in the select's order; a
// button's content laid out in its own box; the document's base target for
// forms without one; a field's input format and whether it must be filled.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

std::string Text(TString text) { return StringText(text, "(none)"); }

class FormMakerTest : public ServedPageTest {
protected:
    TPageEditor* Editor()
    {
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        return layout ? &layout->fEditor : nullptr;
    }
    // The layout element made for the document element, nil when there is none.
    tova_pix LayoutElementOf(tova_pix doc_node)
    {
        TPageEditor* e = Editor();
        tova_pix found = tova_pix_nil;
        (void)TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
            if (TPageEditor_CopyOf<TEditorElement>(e, pix).fDocNode != doc_node) return 0;
            found = pix;
            return 1;
        });
        return found;
    }
    // The select's page inputs under it, depth first: "label" for a group, the text for an option, "[" and "]"
    // round a group's own.
    std::string Options(tova_pix under)
    {
        TPageDepot* depot = Depot();
        std::string out;
        for (tova_pix at = TTree_FirstChild(&depot->fTree, under); at; at = TTree_Next(&depot->fTree, at)) {
            const TPageInput r = TPageDepot_ReadInput(depot, at);
            if (!out.empty()) out += ",";
            if (r.fInputType == TOVA_PAGEINPUT_OPTGROUP)
                out += Text(r.fLabel) + "[" + Options(at) + "]";
            else
                out += Text(r.fOptionText);
        }
        return out;
    }
};

// Options are made at their ends, with their trimmed text, under the option
// group they stand in, in document order; the select counts them all, and
// each option and option group element shares the select's box.
TEST_F(FormMakerTest, OptionsAndGroupsAreMadeInTheirSelectsOrderAndShareItsBox)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/s",
        "<html><body><form><select name=s><option value=a>  A </option><optgroup label=G><option> B\n b </option>"
        "<option selected>C</option></optgroup><option>D</option></select></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/s"));
    TPageDepot* depot = Depot();
    const tova_pix select = FirstFormInput();
    ASSERT_NE(select, tova_pix_nil);
    EXPECT_EQ(Options(select), "A,G[B b,C],D");
    EXPECT_EQ(TPageDepot_ReadInput(depot, select).fOptionCount, 4);
    EXPECT_TRUE(TPageDepot_ReadInput(depot, select).fInputFlag & TOVA_PAGEINPUT_FLAG_SELECT_COMPLETE);
    const tova_pix third = TPageDepot_NthOption(depot, select, tova_pix_nil, 2);
    ASSERT_NE(third, tova_pix_nil);
    EXPECT_EQ(Text(TPageDepot_ReadInput(depot, third).fOptionText), "C");
    EXPECT_EQ(TPageDepot_OptionIndex(depot, TPageDepot_NthOption(depot, select, tova_pix_nil, 3)), 3);

    const tova_pix select_element = LayoutElementOf(TPageDepot_ReadInput(depot, select).fElement);
    ASSERT_NE(select_element, tova_pix_nil);
    const tova_pix box = TPageEditor_CopyOf<TEditorElement>(Editor(), select_element).fBox;
    ASSERT_NE(box, tova_pix_nil);
    const tova_pix group = TTree_Next(&depot->fTree, TTree_FirstChild(&depot->fTree, select));
    const struct {
        tova_pix input;
        int32_t bind;
    } rows[] = {{TTree_FirstChild(&depot->fTree, select), TOVA_EDITOR_BIND_INCONTROL},
                {group, TOVA_EDITOR_BIND_INCONTROL2},
                {third, TOVA_EDITOR_BIND_INCONTROL}};
    for (const auto& row : rows) {
        ASSERT_NE(row.input, tova_pix_nil);
        const tova_pix element = LayoutElementOf(TPageDepot_ReadInput(depot, row.input).fElement);
        ASSERT_NE(element, tova_pix_nil);
        const TEditorElement el = TPageEditor_CopyOf<TEditorElement>(Editor(), element);
        EXPECT_EQ(el.fBindType, row.bind);
        EXPECT_EQ(el.fBox, box);
    }
}

// A button element gets no host control: what it holds is laid out in an
// inline block of its own, and pressed through its focus target it sends
// its form with its own name and value.
TEST_F(FormMakerTest, AButtonsContentIsLaidOutInItsBoxAndPressingItSendsItsValue)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/b", "<html><body><form action=/sent><input type=hidden name=h value=1>"
               "<button name=go value=v>Go <b>now</b></button></form></body></html>"},
        {"/sent?h=1&go=v", "<html><body>sent</body></html>"}});
    ASSERT_TRUE(Show(server, "/b"));
    TPageDepot* depot = Depot();
    const tova_pix button = TTree_Next(&depot->fTree, FirstFormInput());
    ASSERT_NE(button, tova_pix_nil);
    const TPageInput record = TPageDepot_ReadInput(depot, button);
    EXPECT_EQ(record.fInputType, TOVA_PAGEINPUT_SUBMIT);
    EXPECT_EQ(record.fHostWidget, nullptr);
    TPageEditor* e = Editor();
    const tova_pix element = LayoutElementOf(record.fElement);
    ASSERT_NE(element, tova_pix_nil);
    const TEditorElement el = TPageEditor_CopyOf<TEditorElement>(e, element);
    EXPECT_EQ(el.fBindType, TOVA_EDITOR_BIND_INLINEBLOCK);
    ASSERT_NE(el.fBox, tova_pix_nil);
    int32_t texts = 0;
    (void)TPageEditor_WalkDown(e, el.fBox, [&](tova_pix pix) {
        texts += TPageEditor_ItemTypeID(e, pix) == TOVA_EDITOR_TYPEID_TEXT ? 1 : 0;
        return 0;
    });
    EXPECT_EQ(texts, 2) << "its two texts stand in its box";

    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    const TPageFocusTarget* pressed = nullptr;
    for (int32_t i = 0; i < state->fMadeCount; ++i)
        if (state->fMade[i].fPageInput == button) pressed = &state->fMade[i];
    ASSERT_NE(pressed, nullptr) << "the button's focus target names its input";
    TPageDepot_ClickInput(depot, pressed->fPageInput);
    RunUntilRequests(server, 2);
    EXPECT_TRUE(Asked(server, "/sent?h=1&go=v")) << server.Requests().back();
}

// A button held down looks pressed: the next style it is given has inset
// borders instead of raised ones.
TEST_F(FormMakerTest, AButtonHeldDownGetsInsetBorders)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/b", "<html><body><form><button>Go</button></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/b"));
    TPageDepot* depot = Depot();
    auto* maker = reinterpret_cast<THTMLPageMaker*>(fRoot->fPageMaker);
    ASSERT_NE(maker, nullptr);
    const tova_pix input = FirstFormInput();
    ASSERT_NE(input, tova_pix_nil);
    const tova_pix doc_element = TPageDepot_ReadInput(depot, input).fElement;
    const tova_pix element = LayoutElementOf(doc_element);
    ASSERT_NE(element, tova_pix_nil);
    const tova_pix target = TPageEditor_CopyOf<TEditorElement>(Editor(), element).fEventTarget;
    ASSERT_NE(target, tova_pix_nil);
    const auto border_style = [&] {
        TElementStyleRef ref = 0;
        EXPECT_TRUE(TPageMaker_BuildElementStyle(maker, doc_element, 0, &ref));
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, maker->fStore);
        int32_t style = -1, value = 0, unit = 0;
        (void)TStyleReader_GetValue(&reader, TOVA_STYLE_NAME_BORDER_TOP_STYLE, &style, &value, &unit);
        TStyleReader_Close(&reader);
        TElementStyleRef_Release(&ref, maker->fStore);
        return style;
    };
    EXPECT_NE(border_style(), TOVA_STYLE_ENUM_INSET);
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    t.fFlag |= TOVA_EVENTTARGET_PRESSED;
    TPageDepot_WriteEventTarget(depot, target, t);
    EXPECT_EQ(border_style(), TOVA_STYLE_ENUM_INSET);
}

// The radio buttons of a group start with only the last one the page
// checks; a text area's text is what later edits are told against, so that
// it starts unchanged.
TEST_F(FormMakerTest, ARadioGroupKeepsOneCheckAndATextAreaStartsUnchanged)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/g",
        "<html><body><form><input type=radio name=r value=a><input type=radio name=r value=b checked>"
        "<input type=radio name=r value=c><input type=radio name=q value=x checked><input type=radio name=q value=y "
        "checked><textarea name=t>Hi</textarea></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/g"));
    TPageDepot* depot = Depot();
    std::string checks;
    tova_pix area = tova_pix_nil;
    for (tova_pix at = FirstFormInput(); at; at = TTree_Next(&depot->fTree, at)) {
        const TPageInput r = TPageDepot_ReadInput(depot, at);
        if (r.fInputType == TOVA_PAGEINPUT_TEXTAREA) area = at;
        else checks += (r.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) ? "1" : "0";
    }
    EXPECT_EQ(checks, "01001");
    ASSERT_NE(area, tova_pix_nil);
    EXPECT_EQ(Text(TPageDepot_ReadInput(depot, area).fValue), "Hi");
    EXPECT_FALSE(TPageDepot_IsInputChanged(depot, area));
}

// The window's history keeps a page's values when it leaves the page,
// unless the browser keeps no form values: then none is kept, as none would
// be given back.
TEST_F(FormMakerTest, TheHistoryKeepsNoValuesWhenFormKeepingIsOff)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/k", "<html><body><form><input type=checkbox name=c checked></form></body></html>"}});
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "off" : "on");
        TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
        depots->fFlag = off ? (depots->fFlag | TOVA_DEPOTCLASS_NO_INPUT_RECALL)
                            : (depots->fFlag & ~uint32_t(TOVA_DEPOTCLASS_NO_INPUT_RECALL));
        ASSERT_TRUE(Show(server, "/k", 0, off ? "#again" : ""));
        TBrowserHistory* history = &fWindow->fHistory;
        ASSERT_NE(history->fCurrentEntry, tova_pix_nil);
        iTBrowserHistory_DeleteFormValues(Entry(*history, history->fCurrentEntry)->fForms);
        Entry(*history, history->fCurrentEntry)->fForms = nullptr;
        TBrowserHistory_RecordCurrent(history);
        const TBrowserHistoryForm* forms = Entry(*history, history->fCurrentEntry)->fForms;
        if (off) {
            EXPECT_EQ(forms, nullptr);
            continue;
        }
        // The form-less holder first, then the page's form with its check box.
        ASSERT_NE(forms, nullptr);
        ASSERT_NE(forms->fNext, nullptr);
        ASSERT_NE(forms->fNext->fInput, nullptr);
        EXPECT_EQ(forms->fNext->fInput->fInputType, TOVA_PAGEINPUT_CHECKBOX);
        EXPECT_EQ(forms->fNext->fInput->fChecked, 1);
    }
}

// A form without a target of its own goes where the document's base
// element says; one with its own keeps it; without a base target it has none (empty).
TEST_F(FormMakerTest, AFormWithoutATargetTakesTheDocumentsBaseTarget)
{
    const struct {
        const char* head;
        const char* first;
        const char* second;
    } rows[] = {{"<base target=side>", "side", "own"}, {"", "", "own"}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.head);
        const std::string path = "/t" + std::to_string(n++);
        TovaTestPageServer server(TovaTestPageServer::Pages{{path, std::string("<html><head>") + row.head +
            "</head><body><form action=a><input name=x></form><form target=own><input name=y></form></body></html>"}});
        ASSERT_TRUE(Show(server, path));
        TPageDepot* depot = Depot();
        const tova_pix first = PageForm();
        ASSERT_NE(first, tova_pix_nil);
        EXPECT_EQ(Text(TPageDepot_ReadForm(depot, first).fTarget), row.first);
        const tova_pix second = TTree_Next(&depot->fTree, first);
        ASSERT_NE(second, tova_pix_nil);
        EXPECT_EQ(Text(TPageDepot_ReadForm(depot, second).fTarget), row.second);
    }
}

// A field must be filled when its style says so, or, when the style says
// nothing, when its input format asks for at least one character.
TEST_F(FormMakerTest, AFieldIsRequiredByItsStyleOrByAFormatThatAsksForACharacter)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/r",
        "<html><body><form>"
        "<input name=a style='-wap-input-required:true'>"
        "<input name=b style='-wap-input-format:\"NNN\"'>"
        "<input name=c style='-wap-input-format:\"*N\"'>"
        "<input name=d style='-wap-input-format:\"NNN\";-wap-input-required:false'>"
        "<input name=e style='-wap-input-format:\"*N\";-wap-input-required:true'>"
        "<input name=f></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/r"));
    TPageDepot* depot = Depot();
    std::string required, formats;
    for (tova_pix at = FirstFormInput(); at; at = TTree_Next(&depot->fTree, at)) {
        const TPageInput r = TPageDepot_ReadInput(depot, at);
        required += (r.fInputFlag & TOVA_PAGEINPUT_FLAG_REQUIRED) ? "1" : "0";
        formats += (formats.empty() ? "" : ",") + (r.fInputFormat ? Text(r.fInputFormat) : std::string("-"));
    }
    EXPECT_EQ(required, "110010");
    EXPECT_EQ(formats, "-,NNN,*N,NNN,*N,-");
}

// An entered text is checked against the field's format mask when the form
// goes: by characters, or over its bytes on the BREK08-2nd handsets, whose
// depot class says so (a digit code takes no space there).
TEST_F(FormMakerTest, TheDepotClassChoosesHowAFormatMaskIsChecked)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/m",
        "<html><body><form><input name=a style='-wap-input-format:\"3N\"'></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/m"));
    TPageDepot* depot = Depot();
    ASSERT_NE(depot->fClass, nullptr);
    const tova_pix at = FirstFormInput();
    ASSERT_NE(at, tova_pix_nil);
    const TPageInput record = TPageDepot_ReadInput(depot, at);
    TString entered = String_NewCS("1 2");
    ASSERT_TRUE(entered);
    EXPECT_EQ(TPageDepot_ValidateInputValue(depot, &record, entered), 1);
    depot->fClass->fInputFormatBytes = tova_true;
    EXPECT_EQ(TPageDepot_ValidateInputValue(depot, &record, entered), 0);
    depot->fClass->fInputFormatBytes = tova_false;
    tova_std_vhandle_free(entered);
}

// A control is an atomic inline, or the content of a floated, positioned
// or block box of its own, by its display, float and position.
TEST_F(FormMakerTest, AControlsBoxFollowsItsDisplayFloatAndPosition)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/b",
        "<html><body><form><input name=a><input name=b style='float:left'>"
        "<input name=c style='position:absolute;left:5px;top:5px'><input name=d style='display:block'>"
        "<input name=e style='position:relative;left:2px'></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/b"));
    TPageDepot* depot = Depot();
    std::string binds;
    for (tova_pix at = FirstFormInput(); at; at = TTree_Next(&depot->fTree, at)) {
        const tova_pix element = LayoutElementOf(TPageDepot_ReadInput(depot, at).fElement);
        binds += (binds.empty() ? "" : ",") +
                 (element ? std::to_string(TPageEditor_CopyOf<TEditorElement>(Editor(), element).fBindType) : "-");
    }
    EXPECT_EQ(binds, "25,26,27,28,25");
}

// A script in the page right after a form may run before the page maker
// has made the form: sending it then waits for the form, and the form is sent.
TEST_F(FormMakerTest, AScriptRightAfterAFormSendsIt)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/p", "<html><body><form action=/sent><input type=hidden name=h value=1></form>"
               "<script>document.forms[0].submit();</script></body></html>"},
        {"/sent?h=1", "<html><body>sent</body></html>"}});
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL("/p").c_str(), nullptr,
                                          TOVA_CONTENT_BY_LOCATION, -1),
              1);
    RunUntilRequests(server, 2);
    EXPECT_TRUE(Asked(server, "/sent?h=1")) << server.Requests().back();
}

// A form of a page in another set than the internal one is sent in the
// page's set, the page's own value and the button's converted.
TEST_F(FormMakerTest, AFormOfAPageInAnotherSetIsSentInIt)
{
    struct Row {
        const char* fSet;
        std::string fValue;  // "値" in the page's set
        const char* fQuery;  // and as the form sends it
    } const rows[] = {
        {"Shift_JIS", "\x92\x6C", "%92l"},
        {"UTF-8", "\xE5\x80\xA4", "%E5%80%A4"},
        {"EUC-JP", "\xC3\xCD", "%C3%CD"},
        {"ISO-2022-JP", "\x1B\x24\x42\x43\x4D\x1B\x28\x42", "%1B%24BCM%1B%28B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSet);
        const std::string sent = std::string("/sent?a=1&h=") + row.fQuery;
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/p", std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                       row.fSet + "\"></head><body><form action=\"/sent\"><input type=\"hidden\" name=\"a\" value=\"1\">"
                       "<input type=\"hidden\" name=\"h\" value=\"" + row.fValue + "\"></form></body></html>"},
            {sent, "<html><body>sent</body></html>"}});
        ASSERT_TRUE(Show(server, "/p"));
        TPageDepot_SubmitFormToPane(Depot(), PageForm(), tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
        RunUntilRequests(server, 2);
        EXPECT_TRUE(Asked(server, sent)) << server.Requests().back();
    }
}

// A reference to no character stays in the value as the page wrote it, and
// one beyond the last character is U+FFFD (in Shift_JIS its replacement);
// the value's other references are sent decoded all the same.
TEST_F(FormMakerTest, AReferenceToNoCharacterLeavesTheOthersOfItsValueDecoded)
{
    struct Row {
        const char* fValue;
        const char* fQuery;
    } const rows[] = {
        {"a&#65;b&#0;c&amp;d", "aAb%26%230%3Bc%26d"},
        {"&#99999999;&lt;&#x42;", "%81%40%3CB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fValue);
        const std::string sent = std::string("/sent?v=") + row.fQuery;
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/p", std::string("<html><body><form action=/sent><input type=hidden name=v value=\"") + row.fValue +
                       "\"></form></body></html>"},
            {sent, "<html><body>sent</body></html>"}});
        ASSERT_TRUE(Show(server, "/p"));
        TPageDepot_SubmitFormToPane(Depot(), PageForm(), tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
        RunUntilRequests(server, 2);
        EXPECT_TRUE(Asked(server, sent)) << server.Requests().back();
    }
}

// A control of a Japanese page holds the page's value in the internal set,
// whichever set the page came in and the parser kept its values in.
TEST_F(FormMakerTest, AJapanesePagesControlHoldsItsValueInTheInternalSet)
{
    struct Row {
        const char* fSet;
        const char* fA;  // the hiragana A in that set
    } const rows[] = {{"Shift_JIS", "\x82\xa0"}, {"EUC-JP", "\xa4\xa2"}, {"ISO-2022-JP", "\x1b$B$\"\x1b(B"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSet);
        // A page of its own each time: the same address again would keep its view.
        const std::string page = std::string("/") + row.fSet;
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {page, std::string("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=") + row.fSet +
                       "\r\n\r\n<html><body><form action=/sent><input type=hidden name=h value=\"" + row.fA +
                       "\"></form></body></html>"}});
        ASSERT_TRUE(Show(server, page));
        EXPECT_EQ(TPageDepot_DocumentCharset(Depot(), 0), CharSetInfo_LookupName(row.fSet, int32_t(strlen(row.fSet)))->fBase.fID);
        const tova_pix input = FirstFormInput();
        ASSERT_NE(input, tova_pix_nil);
        EXPECT_EQ(Text(TPageDepot_ReadInput(Depot(), input).fValue), "\x82\xa0");
    }
}

}  // namespace
