// HTML page maker: forms and their controls. A form element becomes the
// page depot's form; each input, button, select, option, option group and
// text area its page input, bound to the layout tree's form-control item.
#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace htmlitems;

namespace {

bool IsControlToken(int32_t token)
{
    return token == TOVA_HTML_TAG_INPUT || token == TOVA_HTML_TAG_SELECT || token == TOVA_HTML_TAG_TEXTAREA ||
           token == TOVA_HTML_TAG_BUTTON;
}

// The outline item before `at` in document order (an element before its
// content, so that walking back passes an element's start after its
// content); nil at the root.
tova_pix PreviousInDocument(TTree* tree, tova_pix at)
{
    if (tova_pix prev = TTree_Prev(tree, at)) {
        while (tova_pix last = TTree_LastChild(tree, prev)) prev = last;
        return prev;
    }
    return TTree_Parent(tree, at);
}

// The page form a control belongs to and where its page input goes among
// the inputs. Walking back from the control, the first control met that
// belongs to a form, or the start of a form, gives the form; an end-form
// marker leaves it to none. Its page input then follows the nearest
// earlier control of the same form, or of the form-less holder, so that a
// control laid out again, or written in later, keeps its document order.
FormPlace FindFormOf(THTMLPageMaker* self, tova_pix item, tova_pix own)
{
    TTree* tree = Tree(self);
    TPageOutline* outline = Outline(self);
    TPageDepot* depot = Depot(self);
    FormPlace place;
    tova_pix previous = tova_pix_nil, formless = tova_pix_nil;
    bool closed = false;  // the form is decided: only a form-less control to follow is looked for
    for (tova_pix at = PreviousInDocument(tree, item); at; at = PreviousInDocument(tree, at)) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t token = Token(self, at);
        if (!closed && token == TOVA_HTML_TAG_END_FORM) {
            closed = true;
        } else if (!closed && token == TOVA_HTML_TAG_FORM) {
            place.fForm = tova_pix(THTMLPageMaker_ElementWord(self, at, TOVA_HTML_WORD(uFormElement.fPageForm)));
            if (place.fForm) break;
            closed = true;
        } else if (IsControlToken(token) && depot) {
            const tova_pix input =
                tova_pix(THTMLPageMaker_ElementWord(self, at, TOVA_HTML_WORD(uControlElement.fPageInput)));
            if (!input || input == own) continue;
            const tova_pix form = TPageDepot_ReadInput(depot, input).fForm;
            if (!closed && !previous) previous = input;
            if (form && !closed) {
                place.fForm = form;
                break;
            }
            if (!form) {
                formless = input;
                break;
            }
        }
    }
    if (!depot) return place;
    const tova_pix parent = place.fForm ? place.fForm : TPageDepot_DefaultForm(depot);
    const tova_pix after = place.fForm ? previous : formless;
    if (!parent) return place;
    if (after && TTree_Parent(&depot->fTree, after) == parent)
        place.fBefore = TTree_Next(&depot->fTree, after);
    else if (!after && !previous)
        place.fBefore = TTree_FirstChild(&depot->fTree, parent);
    if (place.fBefore && place.fBefore == own) place.fBefore = TTree_Next(&depot->fTree, own);
    return place;
}

// Attribute values stay in the outline as the page sent them, while its
// text is kept in the internal set: a value the form shows or sends (a
// caption, a hidden value, a label) is converted to the internal set as the
// text beside it is. Its references are left to the depot, which decodes
// each text by what it is for.
struct AttrValue {
    const AttrText fRaw;
    const char* fText = nullptr;  // nil without the attribute
    int32_t fLength = 0;
    bool fPresent = false;
    char* fBlock = nullptr;
    AttrValue(THTMLPageMaker* self, tova_pix item, const char* name) : fRaw(self, item, name)
    {
        fPresent = fRaw.fPresent;
        if (!fPresent) return;
        fText = fRaw.fText ? fRaw.fText : "";
        fLength = fRaw.fLength;
        TPageDepot* depot = Depot(self);
        const int32_t internal = depot ? TPageDepot_DocumentCharset(depot, 1) : -1;
        // The set the page's values were read in.
        const int32_t received = depot ? CharSet_ReadAs(TPageDepot_DocumentCharset(depot, 0)) : -1;
        // Printable ASCII is the same in both sets; a stateful set's escapes are not printable.
        bool printable = true;
        for (int32_t i = 0; i < fLength && printable; ++i)
            printable = uint8_t(fText[i]) >= 0x20 && uint8_t(fText[i]) < 0x7F;
        if (printable || internal == received || !CharSet_HasRoute(internal, received)) return;
        TTextSlice measure{fText, fLength};
        const int32_t bound = CharSet_ConvertSS(nullptr, &measure, internal, received);
        // Without memory the value is taken as it came.
        fBlock = bound >= 0 ? static_cast<char*>(tova_std_memory_alloc(bound + 1)) : nullptr;
        if (!fBlock) return;
        TTextSlice span{fText, fLength};
        const int32_t written = CharSet_ConvertSS(fBlock, &span, internal, received);
        if (written < 0 || written > bound) {
            tova_std_memory_free(fBlock);
            fBlock = nullptr;
            return;
        }
        fBlock[written] = 0;
        fText = fBlock;
        fLength = written;
    }
    AttrValue(const AttrValue&) = delete;
    AttrValue& operator=(const AttrValue&) = delete;
    ~AttrValue()
    {
        if (fBlock) tova_std_memory_free(fBlock);
    }
};

// A text of the attribute as a new string of the internal set; nil without
// the attribute. False without memory.
bool AttrString(THTMLPageMaker* self, tova_pix item, const char* name, TString* out)
{
    *out = tova_vhandle_nil;
    const AttrValue text(self, item, name);
    if (!text.fPresent) return true;
    *out = String_NewSS(text.fText, text.fLength);
    return *out != tova_vhandle_nil;
}

// The form's description from its attributes: method, encoding, texts (in
// the document's internal set); it sends in the set the document came in
// unless its accept-charset names one the engine knows.
bool ReadFormDescription(THTMLPageMaker* self, tova_pix item, int32_t charset, int32_t received, TPageForm* form)
{
    *form = TPageForm{};
    form->fCharset = received;
    form->fMethod = TOVA_FORM_METHOD_GET;
    form->fEncoding = TOVA_FORM_ENCODING_URL;
    form->fElement = item;
    if (const AttrText method(self, item, "method"); method.fFound && method.fLength == 4 &&
                                                     tova_strnicmp(method.fText, "post", 4) == 0)
        form->fMethod = TOVA_FORM_METHOD_POST;
    constexpr struct {
        const char* fName;
        int16_t fEncoding;
    } kEncodings[] = {{"application/x-www-form-urlencoded", TOVA_FORM_ENCODING_URL},
                      {"text/plain", TOVA_FORM_ENCODING_TEXT},
                      {"multipart/form-data", TOVA_FORM_ENCODING_MULTIPART}};
    if (const AttrText type(self, item, "enctype"); type.fFound)
        for (const auto& e : kEncodings)
            if (int32_t(strlen(e.fName)) == type.fLength && tova_strnicmp(type.fText, e.fName, type.fLength) == 0)
                form->fEncoding = e.fEncoding;
    form->fCharset = THTMLPageMaker_FormCharset(self, item, received);
    // A form sent by GET carries its values in the URL whatever it asks.
    if (form->fMethod == TOVA_FORM_METHOD_GET) form->fEncoding = TOVA_FORM_ENCODING_URL;
    if (!AttrString(self, item, "name", &form->fName) || !AttrString(self, item, "id", &form->fId) ||
        !AttrString(self, item, "accept", &form->fAccept))
        return false;
    const AttrText action(self, item, "action");
    form->fAction = action.fLength > 0 ? WWWUtil_DecodeToFixedString(action.fText, action.fLength, nullptr, charset,
                                                                     received, 2)
                                       : FixedString_NewSS("", 0);
    if (!form->fAction) return false;
    // Without a target of its own the form goes where the document's base element says.
    if (const AttrText target(self, item, "target"); target.fFound && target.fLength > 0) {
        form->fTarget = FixedString_NewSS(target.fText, target.fLength);
        if (!form->fTarget) return false;
    } else if (const TNetDoc* doc = THTMLPageMaker_NetDoc(self); doc && doc->fBaseTarget) {
        form->fTarget = FixedString_NewFS(doc->fBaseTarget);
        if (!form->fTarget) return false;
    }
    return true;
}

void FreeFormDescription(TPageForm* form)
{
    if (form->fAction) TFixedString_AddRefCount(form->fAction, -1);
    if (form->fTarget) TFixedString_AddRefCount(form->fTarget, -1);
    TString* texts[] = {&form->fName, &form->fId, &form->fAccept};
    for (TString* t : texts)
        if (*t) tova_std_vhandle_free(*t);
    *form = TPageForm{};
}

bool AppendFormBox(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style)
{
    if (!AppendBox(self, item, parent_layout, style)) return false;
    TPageDepot* depot = Depot(self);
    if (!depot || THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uFormElement.fPageForm)))
        return true;
    TPageForm description;
    const bool read = ReadFormDescription(self, item, TPageDepot_DocumentCharset(depot, 1),
                                          TPageDepot_DocumentCharset(depot, 0), &description);
    description.fLayoutElement = THTMLPageMaker_LayoutItemOf(self, item);
    const tova_pix form = read ? TPageDepot_NewPageForm(depot, &description) : tova_pix_nil;
    FreeFormDescription(&description);
    if (!form) return false;
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uFormElement.fPageForm), uintptr_t(form));
    return true;
}

constexpr int32_t kDefaultTextSize = 20;
// A text area's size where the page gives none: the browser's setting, else
// what the settings start with.
int32_t ControlType(THTMLPageMaker* self, tova_pix item, int32_t token)
{
    const AttrText type(self, item, "type");
    switch (token) {
    case TOVA_HTML_TAG_TEXTAREA: return TOVA_PAGEINPUT_TEXTAREA;
    case TOVA_HTML_TAG_SELECT: return 11;
    case TOVA_HTML_TAG_BUTTON: {
        const int32_t id = type.fFound ? WWWUtil_InputTypeID(type.fText, type.fLength) : 4;
        return id == 9 || id == 5 ? id : 4;
    }
    default: return type.fFound ? WWWUtil_InputTypeID(type.fText, type.fLength) : TOVA_PAGEINPUT_TEXT;
    }
}

bool Flag(THTMLPageMaker* self, tova_pix item, const char* name) { return AttrText(self, item, name).fPresent; }

// A text area's wrap attribute: 1 off, 2 soft or virtual, 3 hard or physical, 0 none of them.
int32_t WrapMode(THTMLPageMaker* self, tova_pix item)
{
    constexpr struct {
        const char* fName;
        int32_t fMode;
    } kModes[] = {{"off", 1}, {"soft", 2}, {"virtual", 2}, {"hard", 3}, {"physical", 3}};
    const AttrText wrap(self, item, "wrap");
    for (const auto& m : kModes)
        if (wrap.fFound && int32_t(strlen(m.fName)) == wrap.fLength && tova_strnicmp(wrap.fText, m.fName, wrap.fLength) == 0)
            return m.fMode;
    return 0;
}

// The input format a control's description carries, freed with it.
struct InputFormat {
    char* fText = nullptr;
    tova_bool fRequired = tova_false;
    InputFormat(THTMLPageMaker* self, TElementStyleRef style) { fText = THTMLPageMaker_InputFormat(self, style, &fRequired); }
    InputFormat(const InputFormat&) = delete;
    InputFormat& operator=(const InputFormat&) = delete;
    ~InputFormat()
    {
        if (fText) tova_std_memory_free(fText);
    }
};

// The control becomes the control of the nearest label around it that
// names none (no `for`) and has none yet.
void BindLabelOf(THTMLPageMaker* self, TPageDepot* depot, TPageEditor* e, tova_pix control)
{
    (void)self;
    for (tova_pix at = TTree_Parent(&e->fTree, control); at; at = TTree_Parent(&e->fTree, at)) {
        if (TPageEditor_ItemTypeID(e, at) != TOVA_EDITOR_TYPEID_ELEMENT) continue;
        const tova_pix target = TPageEditor_Read(e, at, &TEditorElement::fEventTarget);
        const tova_pix label =
            target ? TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL) : tova_pix_nil;
        if (!label) continue;
        TPageListener l = TPageDepot_ReadListener(depot, label);
        if (l.fValue || l.fValue2) return;
        l.fValue2 = uintptr_t(control);
        TTree_WriteItem(&depot->fTree, label, l);
        return;
    }
}

// A button element's target is focusable with its box (its content is what
// the user sees), unless the page is shown without focus; 0x20 marks it as
// a button's. A disabled button's listeners do not run. A positive tab
// index counts once, when the button is first made.
void MarkButtonTarget(TPageDepot* depot, tova_pix target, tova_pix input, int32_t tab_index, bool made)
{
    constexpr uint32_t kButtonTarget = TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BUTTON;
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    t.fFlag |= kButtonTarget;
    if (depot->fFlag & TOVA_DEPOT_NO_FOCUS) t.fFlag |= TOVA_EVENTTARGET_NOTFOCUSABLE;
    if (TPageDepot_ReadInput(depot, input).fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) t.fFlag |= TOVA_EVENTTARGET_SILENT;
    if (tab_index > 0) t.fTabIndex = tab_index;
    if (tab_index > 0 && made) ++depot->fPositiveTabIndexes;
    TPageDepot_WriteEventTarget(depot, target, t);
}

// An image input shows the picture its scan asked for, as an image does
// (with its alternative text, map and ismap link); its page input has no
// host control.
bool AppendImageInput(THTMLPageMaker* self, TPageDepot* depot, tova_pix item, tova_pix parent_layout,
                      TElementStyleRef style, const TPageInputInfo* info, tova_pix input)
{
    const tova_pix use = ImageUse(self, item, TOVA_HTML_WORD(uInputElement.fPageImage));
    TPageEditor* e = Editor(self);
    if (use == tova_pix_nil) return Place(self, item, parent_layout, style, Box::kForm);
    // The picture knows the button it stands for.
    TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, use);
    TOVA_ASSERT_MSG(image.fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT,
                    "page_imageinput->fBase.fBase.fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT");
    image.fPageInput = input;
    TTree_WriteItem(&depot->fTree, use, image);
    if (!SetAltText(self, depot, item, use)) return false;
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, item);
    TPageEditorInsertRef place;
    if (!TPageEditor_AppendImageInput(e, EditorParent(Appending(e), parent_layout), InsertRef(self, &place), item,
                                      &style, use, info, &layout))
        return false;
    TPageMaker_RecordElementInfo(self, item, layout);
    if (Has(self, TOVA_HTMLSTATE_IN_LABEL) && layout) {
        Clear(self, TOVA_HTMLSTATE_IN_LABEL);
        BindLabelOf(self, depot, e, layout);
    }
    if (layout != tova_pix_nil)
        (void)TPageDepot_AddPageImage(depot, TTree_Parent(&depot->fTree, use), uintptr_t(layout), uintptr_t(item),
                                      tova_true);
    if (BoxOf(self, item) == tova_pix_nil) return true;
    return THTMLPageMaker_BindImageMap(self, item, layout) && THTMLPageMaker_BindIsmapLink(self, item);
}

}  // namespace

void THTMLPageMaker_ChainClickScriptLast(TPageDepot* depot, tova_pix target)
{
    const tova_pix script =
        TPageDepot_FindListenerByValue(depot, target, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT, TOVA_PAGEEVENT_TYPEID_CLICK);
    if (!script || TTree_LastChild(&depot->fTree, target) == script) return;
    TTree_Unchain(&depot->fTree, script);
    TTree_ChainChildAfter(&depot->fTree, target, TTree_LastChild(&depot->fTree, target), script);
}

namespace {

// An input, button, select or text area: its page input (kept when the
// element is laid out again), its control item and host control; a button
// instead gets a box its content is laid out in. The content of a select
// or text area is not laid out: it becomes the control's options or text.
bool AppendFormControl(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style,
                       int32_t token)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    const int32_t type = ControlType(self, item, token);
    if (!depot || !e) return Place(self, item, parent_layout, style, Box::kForm);
    const int32_t charset = TPageDepot_DocumentCharset(depot, 1);
    tova_pix input = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uControlElement.fPageInput)));
    const FormPlace found = FindFormOf(self, item, input);
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, found.fForm, charset);
    info.fBefore = found.fBefore;
    info.fElement = item;
    info.fInputType = type;
    info.fChecked = Flag(self, item, "checked");
    info.fDisabled = Flag(self, item, "disabled");
    info.fReadOnly = Flag(self, item, "readonly");
    info.fMultiple = token == TOVA_HTML_TAG_SELECT && Flag(self, item, "multiple");
    int32_t number = 0;
    if (UnsignedAttr(self, item, "maxlength", &number)) info.fMaxLength = number;
    // The handsets' input style: 1 hiragana, 2 katakana, 3 letters, 4 digits.
    if (UnsignedAttr(self, item, "nxstyle", &number) && number >= 1 && number <= 4) info.fInputMode = number;
    if (DecimalAttr(self, item, "tabindex", true, &number) && number > 0) info.fTabIndex = number;
    if (token == TOVA_HTML_TAG_TEXTAREA) {
        info.fRows = UnsignedAttr(self, item, "rows", &number) && number > 0
                         ? number
                         : THTMLPageMaker_TextAreaDefault(depot, tova_false);
        info.fColumns = UnsignedAttr(self, item, "cols", &number) && number > 0
                            ? number
                            : THTMLPageMaker_TextAreaDefault(depot, tova_true);
    } else if (UnsignedAttr(self, item, "size", &number)) {
        info.fSize = number;
    }
    const bool sized = type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD ||
                       type == TOVA_PAGEINPUT_FILE || type == 11;
    if (!sized) info.fSize = 0;
    if (info.fSize == 0 && sized && type != 11) info.fSize = kDefaultTextSize;
    if (token == TOVA_HTML_TAG_TEXTAREA) info.fSize = WrapMode(self, item);
    // The format mask the element's style gives, zero-ended for the host.
    const InputFormat format(self, style);
    info.fFormat = format.fText;
    info.fRequired = format.fRequired;

    const AttrValue name(self, item, "name");
    info.fName = name.fText;
    info.fNameLength = name.fLength;
    // A hidden input always sends a value; the others without one have none (or their own default).
    const AttrValue value(self, item, "value");
    info.fValue = value.fPresent ? value.fText : type == TOVA_PAGEINPUT_HIDDEN ? "" : nullptr;
    info.fValueLength = info.fValue ? value.fLength : -1;
    const AttrText accept(self, item, "accept");
    info.fAccept = accept.fText;
    info.fAcceptLength = accept.fLength;

    const bool made = !input;
    // A file input without its own accept list takes its form's.
    const TString form_accept =
        made && info.fForm && !accept.fPresent ? TPageDepot_ReadForm(depot, info.fForm).fAccept : tova_vhandle_nil;
    if (form_accept) {
        info.fAccept = static_cast<const char*>(tova_std_vhandle_lock(form_accept));
        info.fAcceptLength = TString_Length(form_accept);
    }
    input = THTMLPageMaker_BindPageInput(self, item, &info);
    if (form_accept) tova_std_vhandle_unlock(form_accept);
    info.fAccept = nullptr;
    if (!input) return false;
    // The radio checked once the history had its say (the user's choice, else
    // the page's) is its group's only check.
    if (made && type == TOVA_PAGEINPUT_RADIO &&
        (TPageDepot_ReadInput(depot, input).fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED))
        TPageDepot_CheckRadio(depot, input);
    if (type == TOVA_PAGEINPUT_IMAGE) return AppendImageInput(self, depot, item, parent_layout, style, &info, input);
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, item);
    const tova_pix parent = EditorParent(Appending(e), parent_layout);
    TPageEditorInsertRef place;
    const TPageEditorInsertRef* at = InsertRef(self, &place);
    if (type == TOVA_PAGEINPUT_HIDDEN) {
        if (!TPageEditor_AppendElementOnly(e, parent, at, item, &style, &layout)) return false;
    } else if (token == TOVA_HTML_TAG_BUTTON) {
        // What a button holds is laid out inside it; no host control stands for it.
        if (!TPageEditor_AppendButton(e, parent, at, item, &style, &layout)) return false;
    } else if (!TPageEditor_AppendInput(e, parent, at, item, &style, &info, input, &layout)) {
        return false;
    }
    TPageMaker_RecordElementInfo(self, item, layout);
    if (Has(self, TOVA_HTMLSTATE_IN_LABEL) && layout) {
        Clear(self, TOVA_HTMLSTATE_IN_LABEL);
        BindLabelOf(self, depot, e, layout);
    }
    // The control's target takes its access key and the pointer's press and release.
    if (const tova_pix target = type != TOVA_PAGEINPUT_HIDDEN ? TargetOf(self, item) : tova_pix_nil) {
        SetAccessKey(self, item, style, target);
        if (token == TOVA_HTML_TAG_BUTTON) MarkButtonTarget(depot, target, input, info.fTabIndex, made);
        TPageDepot_AddAcceptEvents(depot, target, token == TOVA_HTML_TAG_BUTTON ? 0x3E00u : 0x600u, 0);
        if (type == TOVA_PAGEINPUT_CHECKBOX || type == TOVA_PAGEINPUT_RADIO)
            THTMLPageMaker_ChainClickScriptLast(depot, target);
    }
    if (token != TOVA_HTML_TAG_INPUT && token != TOVA_HTML_TAG_BUTTON) {
        Set(self, TOVA_HTMLSTATE_SKIP_CONTENT);
        State(self)->fSkipRoot = item;
    }
    return true;
}

// The element's own text, white space collapsed and trimmed when asked; a
// zero-ended block of the tank (nil without text or memory: see out_failed).
char* ControlText(THTMLPageMaker* self, tova_pix element, bool collapse, int32_t* out_length, bool* out_failed)
{
    *out_length = 0;
    *out_failed = false;
    TString text = tova_vhandle_nil;
    const int32_t got = TPageOutline_GetText(Outline(self), element, &text, 0);
    if (got != 0) {
        *out_failed = got == TOVA_E_NOMEM;
        return nullptr;
    }
    const int32_t length = TString_Length(text);
    auto* out = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!out) {
        tova_std_vhandle_free(text);
        *out_failed = true;
        return nullptr;
    }
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    int32_t n = 0;
    bool space = false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (!collapse) {
            out[n++] = c;
        } else if (blank) {
            space = n > 0;
        } else {
            if (space) out[n++] = ' ';
            space = false;
            out[n++] = c;
        }
    }
    out[n] = 0;
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    *out_length = n;
    return out;
}

// A select's options or a text area's text: the control is given them and
// measured again.
bool CloseFormControl(THTMLPageMaker* self, tova_pix element, int32_t token)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* e = Editor(self);
    const tova_pix input =
        tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)));
    if (!depot || !e || !input) return true;
    if (token == TOVA_HTML_TAG_SELECT) {
        // The list is as wide as its widest option.
        if (TPageDepot_UpdateControlSize(depot, input, nullptr))
            (void)TPageEditor_RelayoutInput(e, THTMLPageMaker_LayoutItemOf(self, element));
        TPageInput record = TPageDepot_ReadInput(depot, input);
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_SELECT_COMPLETE;
        TPageDepot_WriteInput(depot, input, record);
        TPageDepot_SaveInputState(depot, input);
        return true;
    }
    int32_t length = 0;
    bool failed = false;
    char* text = ControlText(self, element, false, &length, &failed);
    if (failed) return false;
    // A text area whose text went holds none.
    const char* given = text ? text : "";
    // A text the history gave back stays in a text area, unless the browser
    // recalls nothing: then the page's text is the value again.
    const bool recalled = TPageDepot_ReadInput(depot, input).fInputFlag & TOVA_PAGEINPUT_FLAG_RECALLED;
    const bool recall_off = depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_NO_INPUT_RECALL);
    // Made again (a change elsewhere in the page), it keeps what was typed.
    const bool edited = TPageDepot_IsInputEdited(depot, input);
    const tova_bool replace = (recall_off || !recalled) && !edited ? tova_true : tova_false;
    tova_bool resized = tova_false;
    const tova_bool stored = TPageEditor_SetInputText(e, given, length, input, replace, &resized);
    if (text) tova_std_memory_free(text);
    if (!stored) return false;
    // What the page gave is what later edits are told against.
    if (replace) TPageDepot_SaveInputState(depot, input);
    if (resized) (void)TPageEditor_RelayoutInput(e, THTMLPageMaker_LayoutItemOf(self, element));
    return true;
}

// Where an option or option group goes among its parent's page inputs:
// after the nearest one before it in the select (or first, when that one
// is its parent or there is none); nil at the end.
tova_pix OptionPlace(TPageDepot* depot, tova_pix parent, tova_pix previous)
{
    TTree* tree = &depot->fTree;
    if (!previous || previous == parent) return TTree_FirstChild(tree, parent);
    while (previous && TTree_Parent(tree, previous) != parent) previous = TTree_Parent(tree, previous);
    return previous ? TTree_Next(tree, previous) : tova_pix_nil;
}

// The description of an option or option group in a select, its place
// among the select's page inputs found; false when the element is in none.
bool OptionDescription(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, int32_t type, tova_pix* out_select,
                       TPageInputInfo* info)
{
    tova_pix group_element = tova_pix_nil;
    *out_select = THTMLPageMaker_EnclosingSelect(self, element, &group_element);
    const tova_pix select =
        *out_select
            ? tova_pix(THTMLPageMaker_ElementWord(self, *out_select, TOVA_HTML_WORD(uControlElement.fPageInput)))
            : tova_pix_nil;
    if (!select) return false;
    const TPageInput owner = TPageDepot_ReadInput(depot, select);
    TPageInputInfo_Initialize(info, owner.fForm, owner.fCharset);
    info->fElement = element;
    info->fSelect = select;
    info->fOptGroup =
        group_element
            ? tova_pix(THTMLPageMaker_ElementWord(self, group_element, TOVA_HTML_WORD(uControlElement.fPageInput)))
            : tova_pix_nil;
    info->fInputType = type;
    info->fDisabled = Flag(self, element, "disabled");
    info->fSelected = type == TOVA_PAGEINPUT_OPTION && Flag(self, element, "selected");
    const tova_pix parent = info->fOptGroup ? info->fOptGroup : select;
    info->fBefore = OptionPlace(depot, parent, THTMLPageMaker_PrecedingOption(self, element, *out_select));
    return true;
}

// The description of an option or option group that gets its page input
// now: the page has a depot and a layout tree, the element is in a select
// and has none yet (else fMake is false).
struct OptionToMake {
    TPageInputInfo fInfo;
    tova_pix fSelectElement = tova_pix_nil;
    bool fMake = false;
    const AttrValue fLabel;
    OptionToMake(THTMLPageMaker* self, tova_pix element, int32_t type) : fLabel(self, element, "label")
    {
        TPageDepot* depot = Depot(self);
        if (!depot || Ops(self) || !Editor(self) ||
            THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)))
            return;
        fMake = OptionDescription(self, depot, element, type, &fSelectElement, &fInfo);
        fInfo.fLabel = fLabel.fText;
        fInfo.fLabelLength = fLabel.fLength;
    }
};

// An option or option group taken out of its select (its record kept)
// joins the select it now lies in; false when it had none to join.
bool RejoinOption(THTMLPageMaker* self, tova_pix element, int32_t type)
{
    TPageDepot* depot = Depot(self);
    const tova_pix record =
        depot && !Ops(self) && Editor(self)
            ? tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)))
            : tova_pix_nil;
    if (!record || TPageDepot_ReadInput(depot, record).fSelect) return false;
    tova_pix select_element = tova_pix_nil;
    TPageInputInfo info;
    if (!OptionDescription(self, depot, element, type, &select_element, &info)) return false;
    TPageDepot_UpdateInputInfo(depot, record, &info);
    TPageEditor_BindOption(Editor(self), &info, THTMLPageMaker_LayoutItemOf(self, select_element),
                           THTMLPageMaker_LayoutItemOf(self, element), record, tova_false);
    return true;
}

// The option's or option group's element item, which shares the select's box.
bool AppendOptionItem(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style,
                      int32_t token)
{
    TPageEditor* e = Ops(self) ? nullptr : Editor(self);
    if (!e) return AppendBox(self, item, parent_layout, style);
    tova_pix layout = THTMLPageMaker_LayoutItemOf(self, item);
    TPageEditorInsertRef place;
    const tova_pix parent = EditorParent(Appending(e), parent_layout);
    const tova_bool made = token == TOVA_HTML_TAG_OPTION
                               ? TPageEditor_AppendOptionElement(e, parent, InsertRef(self, &place), item, &style, &layout)
                               : TPageEditor_AppendOptGroupElement(e, parent, InsertRef(self, &place), item, &style,
                                                                   &layout);
    if (!made) return false;
    TPageMaker_RecordElementInfo(self, item, layout);
    return true;
}

}  // namespace

char* THTMLPageMaker_InputFormat(THTMLPageMaker* self, TElementStyleRef style, tova_bool* out_required)
{
    *out_required = tova_false;
    if (style == 0 || self->fStore == nullptr) return nullptr;
    TStyleReader reader;
    TStyleReader_Open(&reader, &style, self->fStore);
    const TFixedString mask = TStyleReader_InputFormat(&reader);
    const int32_t required = TStyleReader_InputRequired(&reader);
    TStyleReader_Close(&reader);
    const int32_t length = mask ? TFixedString_Length(mask) : 0;
    char* text = length > 0 ? static_cast<char*>(tova_std_memory_alloc(length + 1)) : nullptr;
    // Without memory the field takes any text.
    if (text) {
        std::memcpy(text, static_cast<const char*>(tova_std_handle_lock(mask)) + TOVA_FIXEDSTRING_TEXT, size_t(length));
        tova_std_handle_unlock(mask);
        text[length] = 0;
    }
    // Without a word of the page, a mask that asks for a character makes the field required.
    if (required == TOVA_STYLE_ENUM_TRUE)
        *out_required = tova_true;
    else if (required == TOVA_STYLE_ENUM_NONE && text && WWWUtil_InputFormatLength(text, length) > 0)
        *out_required = tova_true;
    return text;
}

tova_pix THTMLPageMaker_BindPageInput(THTMLPageMaker* self, tova_pix item, TPageInputInfo* info)
{
    TPageDepot* depot = Depot(self);
    if (!depot) return tova_pix_nil;
    tova_pix input = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uControlElement.fPageInput)));
    if (input) {
        // Met again (laid out anew): the record keeps its values, the history is not asked again.
        TPageDepot_UpdateInputInfo(depot, input, info);
        TPageDepot_ChainPageInput(depot, input, info, tova_false);
        return input;
    }
    input = TPageDepot_NewPageInput(depot, info);
    if (!input) return tova_pix_nil;
    TPageDepot_ChainPageInput(depot, input, info, tova_true);
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uControlElement.fPageInput), uintptr_t(input));
    return input;
}

tova_pix THTMLPageMaker_EnclosingSelect(THTMLPageMaker* self, tova_pix item, tova_pix* out_group)
{
    if (out_group) *out_group = tova_pix_nil;
    if (!TPageOutline_MayHoldHTML(Outline(self), {TOVA_HTML_TAG_SELECT})) return tova_pix_nil;
    TTree* tree = Tree(self);
    for (tova_pix at = item; at && TTree_Parent(tree, at); at = TTree_Parent(tree, at)) {
        if (TPageOutline_ItemTypeID(Outline(self), at) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t token = Token(self, at);
        if (token == TOVA_HTML_TAG_SELECT) return at;
        if (token == TOVA_HTML_TAG_OPTGROUP && out_group && !*out_group) *out_group = at;
    }
    if (out_group) *out_group = tova_pix_nil;
    return tova_pix_nil;
}

tova_pix THTMLPageMaker_PrecedingOption(THTMLPageMaker* self, tova_pix item, tova_pix select_element)
{
    TTree* tree = Tree(self);
    for (tova_pix at = PreviousInDocument(tree, item); at && at != select_element; at = PreviousInDocument(tree, at)) {
        if (TPageOutline_ItemTypeID(Outline(self), at) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t token = Token(self, at);
        if (token != TOVA_HTML_TAG_OPTION && token != TOVA_HTML_TAG_OPTGROUP) continue;
        if (const tova_pix input =
                tova_pix(THTMLPageMaker_ElementWord(self, at, TOVA_HTML_WORD(uControlElement.fPageInput))))
            return input;
    }
    return tova_pix_nil;
}

int32_t THTMLPageMaker_NodeCreated(TPageMaker* base, tova_pix element)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageDepot* depot = Depot(self);
    if (!depot || Ops(self) || element == tova_pix_nil || Token(self, element) != TOVA_HTML_TAG_TEXTAREA)
        return TOVA_E_NOTSUPPORTED;
    if (THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)))
        return TOVA_E_OK;
    // A script may set its value before it is put into the page: the value
    // needs its record, sized as the browser sizes a text area without rows and columns.
    TPageInputInfo info;
    TPageInputInfo_Initialize(&info, tova_pix_nil, TPageDepot_DocumentCharset(depot, 1));
    info.fElement = element;
    info.fInputType = TOVA_PAGEINPUT_TEXTAREA;
    info.fRows = THTMLPageMaker_TextAreaDefault(depot, tova_false);
    info.fColumns = THTMLPageMaker_TextAreaDefault(depot, tova_true);
    const tova_pix input = TPageDepot_NewPageInput(depot, &info);
    if (!input)
        return TOVA_E_NOMEM;
    TPageDepot_ChainPageInput(depot, input, &info, tova_false);
    THTMLPageMaker_SetElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput), uintptr_t(input));
    (void)TPageDepot_CreateInputControl(depot, input, &info);
    return TOVA_E_OK;
}

void THTMLPageMaker_TakeOutControl(THTMLPageMaker* self, tova_pix element, tova_bool select_stays)
{
    TPageDepot* depot = Depot(self);
    if (!depot || Ops(self) || !element || TPageOutline_ItemTypeID(Outline(self), element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return;
    // Only a control's or an option's item is long enough to hold a page input.
    const int32_t token = Token(self, element);
    const bool option = token == TOVA_HTML_TAG_OPTION || token == TOVA_HTML_TAG_OPTGROUP;
    if (!IsControlToken(token) && !option) return;
    const tova_pix record =
        tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)));
    if (!record) return;
    // An option of a select that goes whole stays in it, to come back with it.
    if (option ? select_stays && TPageDepot_ReadInput(depot, record).fSelect : true)
        TPageDepot_UnchainPageInput(depot, record);
}

namespace {

// Children before their parents: an option finds its place in the select
// through its group, and a select leaves its form with its options.
void TakeOutRange(THTMLPageMaker* self, tova_pix first, tova_pix last, tova_bool select_stays)
{
    TTree* tree = Tree(self);
    for (tova_pix sibling = first; sibling; sibling = sibling == last ? tova_pix_nil : TTree_Next(tree, sibling)) {
        TTreeTraverse walk;
        TTreeTraverse_Initialize(&walk, sibling, TOVA_DOWN);
        for (;;) {
            tova_pix at = tova_pix_nil;
            int32_t direction = TOVA_DOWN;
            (void)TTreeTraverse_Next(&walk, tree, &at, &direction);
            if (!at) break;
            if (direction == TOVA_UP) THTMLPageMaker_TakeOutControl(self, at, select_stays);
            if (at == sibling && direction == TOVA_UP) break;
        }
    }
}

bool InTheDocument(THTMLPageMaker* self, tova_pix item)
{
    TPageOutline* outline = Outline(self);
    return TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), item) != 0;
}

}  // namespace

void THTMLPageMaker_TakeOutControls(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    if (!Depot(self) || Ops(self) || !first || !last || !InTheDocument(self, first))
        return;
    const tova_bool select_stays =
        THTMLPageMaker_EnclosingSelect(self, TTree_Parent(Tree(self), first), nullptr) != tova_pix_nil ? tova_true : tova_false;
    TakeOutRange(self, first, last, select_stays);
}

void THTMLPageMaker_TakeOutDetachedOptions(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    if (!Depot(self) || Ops(self) || !first || !last || InTheDocument(self, first) ||
        !THTMLPageMaker_EnclosingSelect(self, TTree_Parent(Tree(self), first), nullptr))
        return;
    TakeOutRange(self, first, last, tova_true);
}

namespace {

// The option's record shows the text the option holds now; false when out
// of memory.
bool ShowOptionText(THTMLPageMaker* self, tova_pix element, tova_pix record)
{
    int32_t length = 0;
    bool failed = false;
    char* text = ControlText(self, element, true, &length, &failed);
    if (failed) return false;
    const TString shown = String_NewSS(text ? text : "", text ? length : 0);
    if (text) tova_std_memory_free(text);
    if (!shown) return false;
    TPageDepot_SetOptionText(Depot(self), record, shown);
    return true;
}

}  // namespace

tova_bool THTMLPageMaker_SyncSelectAround(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* e = Editor(self);
    if (!depot || !e || Ops(self)) return tova_true;
    for (tova_pix at = item; at; at = TTree_Parent(Tree(self), at)) {
        if (TPageOutline_ItemTypeID(Outline(self), at) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
        const int32_t token = Token(self, at);
        if (token != TOVA_HTML_TAG_OPTION && token != TOVA_HTML_TAG_SELECT) continue;
        const tova_pix input = tova_pix(THTMLPageMaker_ElementWord(self, at, TOVA_HTML_WORD(uControlElement.fPageInput)));
        if (!input) continue;
        if (token == TOVA_HTML_TAG_OPTION) {
            if (!ShowOptionText(self, at, input)) return tova_false;
            continue;
        }
        // Measured as a select is when its options are all in: as wide as its widest.
        if (TPageDepot_UpdateControlSize(depot, input, nullptr))
            (void)TPageEditor_RelayoutInput(e, THTMLPageMaker_LayoutItemOf(self, at));
        return tova_true;
    }
    return tova_true;
}

int32_t THTMLPageMaker_AppendOption(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style)
{
    // The page option is made at the option's end, when its text is known.
    return AppendOptionItem(self, item, parent_layout, style, TOVA_HTML_TAG_OPTION) ? 1 : 0;
}

int32_t THTMLPageMaker_AppendOptionGroup(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout,
                                         TElementStyleRef style)
{
    if (!AppendOptionItem(self, item, parent_layout, style, TOVA_HTML_TAG_OPTGROUP)) return 0;
    OptionToMake made(self, item, TOVA_PAGEINPUT_OPTGROUP);
    if (!made.fMake) {
        (void)RejoinOption(self, item, TOVA_PAGEINPUT_OPTGROUP);
        return 1;
    }
    const tova_pix group = TPageDepot_NewPageOptGroup(Depot(self), &made.fInfo);
    if (!group) return 0;
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uControlElement.fPageInput), uintptr_t(group));
    TPageEditor_BindOptGroup(Editor(self), &made.fInfo, THTMLPageMaker_LayoutItemOf(self, made.fSelectElement),
                             THTMLPageMaker_LayoutItemOf(self, item), group);
    return 1;
}

int32_t THTMLPageMaker_CloseOption(THTMLPageMaker* self, tova_pix element)
{
    OptionToMake made(self, element, TOVA_PAGEINPUT_OPTION);
    if (!made.fMake) {
        (void)RejoinOption(self, element, TOVA_PAGEINPUT_OPTION);
        // An option made again keeps its record, but shows what it holds
        // now: a script may have changed its text since.
        const tova_pix record =
            Depot(self) && !Ops(self) && Editor(self)
                ? tova_pix(THTMLPageMaker_ElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput)))
                : tova_pix_nil;
        return !record || ShowOptionText(self, element, record) ? 1 : 0;
    }
    TPageInputInfo& info = made.fInfo;
    // A value present without text is an empty value; none at all leaves the text to stand for it.
    const AttrValue value(self, element, "value");
    info.fValue = value.fText;
    info.fValueLength = value.fPresent ? value.fLength : -1;
    int32_t length = 0;
    bool failed = false;
    char* text = ControlText(self, element, true, &length, &failed);
    if (failed) return 0;
    info.fOptionText = text;
    info.fOptionTextLength = length;
    TPageDepot* depot = Depot(self);
    const tova_pix option = TPageDepot_NewPageOption(depot, &info);
    if (text) tova_std_memory_free(text);
    if (!option) return 0;
    THTMLPageMaker_SetElementWord(self, element, TOVA_HTML_WORD(uControlElement.fPageInput), uintptr_t(option));
    TPageEditor_BindOption(Editor(self), &info, THTMLPageMaker_LayoutItemOf(self, made.fSelectElement),
                           THTMLPageMaker_LayoutItemOf(self, element), option, tova_true);
    TPageDepot_SaveInputState(depot, option);
    return 1;
}

FormPlace THTMLPageMaker_FindForm(THTMLPageMaker* self, tova_pix item, tova_pix own)
{
    return FindFormOf(self, item, own);
}

void THTMLPageMaker_RejoinControlsAfter(THTMLPageMaker* self, tova_pix from)
{
    TPageDepot* depot = Depot(self);
    TTree* tree = Tree(self);
    const tova_pix root = TPageOutline_Root(Outline(self));
    if (!depot || Ops(self) || !from || !TPageOutline_IsAncestorOf(Outline(self), root, from)) return;
    for (tova_pix at = from; at; at = THTMLPageMaker_NextInDocument(tree, at, root)) {
        if (TPageOutline_ItemTypeID(Outline(self), at) != TOVA_OUTLINE_TYPEID_ELEMENT || !IsControlToken(Token(self, at)))
            continue;
        const tova_pix input = tova_pix(THTMLPageMaker_ElementWord(self, at, TOVA_HTML_WORD(uControlElement.fPageInput)));
        if (!input) continue;
        const FormPlace found = FindFormOf(self, at, input);
        TPageInput record = TPageDepot_ReadInput(depot, input);
        if (record.fForm == found.fForm) continue;
        record.fForm = found.fForm;
        TPageDepot_WriteInput(depot, input, record);
        TPageInputInfo info;
        TPageInputInfo_Initialize(&info, found.fForm, TPageDepot_DocumentCharset(depot, 1));
        info.fBefore = found.fBefore;
        TPageDepot_ChainPageInput(depot, input, &info, tova_false);
    }
}

void THTMLPageMaker_BindLabel(THTMLPageMaker* self, tova_pix layout)
{
    TPageDepot* depot = Depot(self);
    TPageEditor* e = Editor(self);
    if (depot && e && layout) BindLabelOf(self, depot, e, layout);
}

int32_t THTMLPageMaker_AppendForm(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style)
{
    return AppendFormBox(self, item, parent_layout, style) ? 1 : 0;
}

int32_t THTMLPageMaker_AppendInput(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style)
{
    return AppendFormControl(self, item, parent_layout, style, TOVA_HTML_TAG_INPUT) ? 1 : 0;
}

int32_t THTMLPageMaker_AppendButton(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style)
{
    return AppendFormControl(self, item, parent_layout, style, TOVA_HTML_TAG_BUTTON) ? 1 : 0;
}

int32_t THTMLPageMaker_AppendSelect(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style)
{
    return AppendFormControl(self, item, parent_layout, style, TOVA_HTML_TAG_SELECT) ? 1 : 0;
}

int32_t THTMLPageMaker_AppendTextarea(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout,
                                      TElementStyleRef style)
{
    return AppendFormControl(self, item, parent_layout, style, TOVA_HTML_TAG_TEXTAREA) ? 1 : 0;
}

int32_t THTMLPageMaker_CloseSelect(THTMLPageMaker* self, tova_pix element)
{
    return CloseFormControl(self, element, TOVA_HTML_TAG_SELECT) ? 1 : 0;
}

int32_t THTMLPageMaker_CloseTextarea(THTMLPageMaker* self, tova_pix element)
{
    return CloseFormControl(self, element, TOVA_HTML_TAG_TEXTAREA) ? 1 : 0;
}

int32_t THTMLPageMaker_TextAreaDefault(TPageDepot* depot, tova_bool columns)
{
    TBrowser* browser = depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    const int32_t value =
        browser ? TBrowser_PrefInteger(browser, columns ? kBrowserPref_TextAreaDefaultCols : kBrowserPref_TextAreaDefaultRows)
                : 0;
    return value > 0 ? value : columns ? 20 : 4;
}

int32_t THTMLPageMaker_FormCharset(THTMLPageMaker* self, tova_pix form, int32_t received)
{
    // The page's own when the list names it, else the first one known.
    const AttrText list(self, form, "accept-charset");
    if (!list.fFound)
        return received;
    int32_t first_known = -1;
    for (int32_t at = 0; at < list.fLength;) {
        while (at < list.fLength && (list.fText[at] == ' ' || list.fText[at] == ','))
            ++at;
        int32_t end = at;
        while (end < list.fLength && list.fText[end] != ' ' && list.fText[end] != ',')
            ++end;
        const TCharSetInfo* info = end > at ? CharSetInfo_LookupName(list.fText + at, end - at) : nullptr;
        if (info && info->fBase.fID == received)
            return received;
        if (info && first_known < 0)
            first_known = info->fBase.fID;
        at = end;
    }
    return first_known >= 0 ? first_known : received;
}
