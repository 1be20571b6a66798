// The HTML page maker's forms and controls (see the header).
#include "tova/libwww/layout/tova_pmaker_html_form.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_pmaker_form_neighbours.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {

namespace {

// Attribute ids of the HTML attribute table beyond the page maker's own.
enum : int32_t {
    kAttrAcceptCharset = 1, kAttrAccept = 2, kAttrAction = 4, kAttrChecked = 21, kAttrCols = 30, kAttrEnctype = 41,
    kAttrLabel = 55, kAttrMaxlength = 64, kAttrMethod = 66, kAttrMultiple = 67, kAttrReadonly = 96, kAttrRows = 100,
    kAttrSelected = 107, kAttrWrap = 131,
};

constexpr int16_t kMethodGet = 1;
constexpr int16_t kMethodPost = 3;
constexpr uint32_t kInsideControl = TOVA_PAGEMAKER_FLAG_NO_TEXT;      // 0x80
constexpr uint32_t kInsideSelect = TOVA_PAGEMAKER_FLAG_KEEP_NO_TEXT;  // 0x800
constexpr uint32_t kTargetDisabled = TOVA_EVENTTARGET_NO_EVENTS;      // 0x8000
constexpr uint32_t kTargetButton = 0x25;
constexpr uint32_t kTargetReadOnlyPage = 0x20000;
constexpr uint32_t kListenerMask = 0x60000;
constexpr uint32_t kButtonListenerMask = 0x60130;
constexpr uint32_t kSelectComplete = 0x2000;
constexpr uint32_t kDepotClassNoHistory = 0x2;
constexpr int32_t kDefaultTextSize = 20;
// Conversions of attribute texts into the page's set: an action, an alternative text.
constexpr int32_t kConvertAction = 7;
constexpr int32_t kConvertAlt = 5;

// The document tree's text stays where the info's texts point while a
// procedure makes its control.
class TextLock {
public:
    explicit TextLock(THTMLPageMaker* maker) : fOutline(maker->fOutline) { (void)TPageOutline_LockText(fOutline); }
    ~TextLock() { TPageOutline_UnlockText(fOutline); }
    TextLock(const TextLock&) = delete;
    TextLock& operator=(const TextLock&) = delete;

private:
    TPageOutline* fOutline;
};

bool IsElement(THTMLPageMaker* maker, tova_pix pix)
{
    return pix && TPageOutline_KindOf(maker->fOutline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT;
}

int32_t ElementId(THTMLPageMaker* maker, tova_pix element)
{
    return TOutlineItem_GetHTMLElementInfo(maker->fOutline, element)->fToken.fID;
}

int32_t PageCharset(THTMLPageMaker* maker) { return maker->fOutline->fCharSet; }

tova_pix ControlOf(THTMLPageMaker* maker, tova_pix element)
{
    return tova_pix(THTMLPageMaker_ElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL));
}

bool ReadNumber(const char* value, int32_t length, int32_t* out) { return THTMLAttr_LeadingNumber(value, length, out); }

TPageInputText Text(const char* value, int32_t length) { return TPageInputText{value, length}; }

// The attributes that inputs, text areas and selects read alike.
bool CommonAttribute(TPageInputInfo* info, int32_t id, const char* value, int32_t length)
{
    int32_t n = 0;
    switch (id) {
    case kAttrAccesskey: {
        const int32_t key = THTMLPageMaker_AccessKey(value, length);
        if (key >= 0) info->fAccessKey = key;
        return true;
    }
    case kAttrDisabled: info->fDisabled = tova_true; return true;
    case kAttrName: info->fName = Text(value, length); return true;
    case kAttrTabindex:
        if (ReadNumber(value, length, &n) && n > 0) info->fTabIndex = n;
        return true;
    default: return false;
    }
}

tova_pix Target(THTMLPageMaker* maker, tova_pix box)
{
    return box ? tova_pix(TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr)) : tova_pix_nil;
}

void AddTargetFlags(THTMLPageMaker* maker, tova_pix target, uint32_t flags)
{
    TDepotEventTarget record = TPageDepot_ReadEventTarget(maker->fDepot, target);
    record.fEventTargetFlag |= flags;
    TPageDepot_WriteEventTarget(maker->fDepot, target, &record);
}

bool ChainListener(THTMLPageMaker* maker, tova_pix target, tova_pix listener)
{
    if (!listener) return false;
    TPageDepot_ChainEventTarget(maker->fDepot, target, listener);
    return true;
}

// A disabled control's target takes no events; every control's target
// restyles the element on focus and blur.
bool ControlTarget(THTMLPageMaker* maker, tova_pix box, const TPageInputInfo* info)
{
    const tova_pix target = Target(maker, box);
    if (!target) return false;
    if (info->fDisabled) AddTargetFlags(maker, target, kTargetDisabled);
    return ChainListener(maker, target, TPageDepot_NewObserveStateListener(maker->fDepot, kListenerMask, 0));
}

// The control's format from its style, locked into the info until released.
class FormatText {
public:
    FormatText(THTMLPageMaker* maker, tova_pix style, TPageInputInfo* info)
    {
        fString = THTMLPageMaker_InputStyle(maker, style, &info->fRequired);
        if (!fString) return;
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fString));
        info->fFormat = Text(block->fText, block->fLength);
    }
    ~FormatText()
    {
        if (fString) tova_std_handle_unlock(fString);
    }
    FormatText(const FormatText&) = delete;
    FormatText& operator=(const FormatText&) = delete;

private:
    TFixedString fString{};
};

void InputMode(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info)
{
    if (maker->fClass && maker->fClass->fInputModeProc)
        info->fInputMode = maker->fClass->fInputModeProc(maker, element, info);
}

// The element's text content, normalised, into *out (nil when it has none);
// false without memory.
bool ContentText(THTMLPageMaker* maker, tova_pix element, int32_t flags, TString* out)
{
    *out = tova_vhandle_nil;
    const int32_t rc = TPageOutline_CollectText(maker->fOutline, element, out, flags);
    return rc != TOVA_E_NOMEM;
}

bool Fits(const char* value, int32_t length, const char* word)
{
    return tova_ss_iequal_ss(value, length, word, int32_t(tova_strlen(word))) != 0;
}

// The accept-charset list's set: the page's own when the list names it,
// else the first the list names that is known, else none (-1).
int32_t AcceptCharset(const char* list, int32_t length, int32_t page)
{
    int32_t first_known = -1;
    for (int32_t at = 0; at < length;) {
        while (at < length && (list[at] == ' ' || list[at] == ',' || list[at] == '\t')) ++at;
        int32_t end = at;
        while (end < length && list[end] != ' ' && list[end] != ',' && list[end] != '\t') ++end;
        const TCharSetInfo* info = end > at ? CharSetInfo_Lookup(list + at, end - at) : nullptr;
        if (info && info->fBase.fID == page) return page;
        if (info && first_known < 0) first_known = info->fBase.fID;
        at = end;
    }
    return first_known;
}

}  // namespace

// ---- Readers ------------------------------------------------------------------------------

int32_t THTMLPageMaker_AccessKey(const char* text, int32_t length)
{
    return text && length == 1 ? int32_t(uint8_t(text[0])) : -1;
}

void THTMLPageMaker_ReadInputAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info)
{
    TPageInputInfo_Initialize(info, element, PageCharset(maker));
    info->fForm = THTMLPageMaker_FindForm(maker, element);
    info->fSelect = tova_pix_nil;
    info->fInputType = TOVA_PAGEINPUT_TEXT;
    info->fSize = 0;
    info->fTabIndex = 0;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        if (CommonAttribute(info, id, value, length)) return true;
        int32_t n = 0;
        switch (id) {
        case kAttrAccept: info->fAccept = Text(value, length); break;
        case kAttrAlt: info->fAlt = Text(value, length); break;
        case kAttrChecked: info->fChecked = tova_true; break;
        case kAttrMaxlength: {
            const char* rest = nullptr;
            int32_t rest_length = 0;
            const uint16_t max = tova_ss_parse_ushort(value, length, &rest, &rest_length);
            if (rest != value) info->fMaxLength = max > 32767 ? 32767 : int32_t(max);
            break;
        }
        case kAttrReadonly: info->fReadOnly = tova_true; break;
        case kAttrSize:
            if (ReadNumber(value, length, &n)) info->fSize = n;
            break;
        case kAttrSrc: info->fSrc = Text(value, length); break;
        case kAttrType: info->fInputType = WWWUtil_InputTypeFromName(value, length); break;
        case kAttrValue: info->fValue = Text(value, length); break;
        default: break;
        }
        return true;
    });
    switch (info->fInputType) {
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_PASSWORD: break;
    case TOVA_PAGEINPUT_FILE: info->fValue = TPageInputText{}; break;
    default: info->fSize = 0; break;
    }
}

void THTMLPageMaker_ReadTextAreaAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info)
{
    TPageInputInfo_Initialize(info, element, PageCharset(maker));
    info->fInputType = TOVA_PAGEINPUT_TEXTAREA;
    info->fSize = 0;
    info->fMaxLength = 0;
    info->fTabIndex = 0;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        if (CommonAttribute(info, id, value, length)) return true;
        int32_t n = 0;
        switch (id) {
        case kAttrReadonly: info->fReadOnly = tova_true; break;
        case kAttrCols:
            if (ReadNumber(value, length, &n)) info->fCols = n;
            break;
        case kAttrRows:
            if (ReadNumber(value, length, &n)) info->fRows = n;
            break;
        case kAttrWrap:
            if (Fits(value, length, "off"))
                info->fSize = 1;
            else if (Fits(value, length, "soft") || Fits(value, length, "virtual"))
                info->fSize = 2;
            else if (Fits(value, length, "hard") || Fits(value, length, "physical"))
                info->fSize = 3;
            break;
        default: break;
        }
        return true;
    });
}

void THTMLPageMaker_ReadSelectAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info)
{
    TPageInputInfo_Initialize(info, element, PageCharset(maker));
    info->fInputType = TOVA_PAGEINPUT_SELECT;
    info->fTabIndex = 0;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        if (CommonAttribute(info, id, value, length)) return true;
        int32_t n = 0;
        if (id == kAttrSize && ReadNumber(value, length, &n)) info->fSize = n;
        if (id == kAttrMultiple) info->fMultiple = tova_true;
        return true;
    });
}

void THTMLPageMaker_ReadOptGroupAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info)
{
    TPageInputInfo_Initialize(info, element, PageCharset(maker));
    info->fInputType = TOVA_PAGEINPUT_SELECT;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        if (id == kAttrDisabled) info->fDisabled = tova_true;
        if (id == kAttrLabel) info->fLabel = Text(value, length);
        return true;
    });
}

void THTMLPageMaker_ReadOptionAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info)
{
    TPageInputInfo_Initialize(info, element, PageCharset(maker));
    info->fInputType = TOVA_PAGEINPUT_SELECT;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        switch (id) {
        case kAttrDisabled: info->fDisabled = tova_true; break;
        case kAttrLabel: info->fLabel = Text(value, length); break;
        case kAttrSelected: info->fSelected = tova_true; break;
        // A value without text is an empty one.
        case kAttrValue: info->fValue = Text(value ? value : "", length); break;
        default: break;
        }
        return true;
    });
}

// ---- Forms, labels, selects -----------------------------------------------------------------

tova_pix THTMLPageMaker_FindForm(THTMLPageMaker* maker, tova_pix element)
{
    TTree* tree = &maker->fOutline->fTree;
    tova_pix pix = element;
    for (;;) {
        // One step back in document order: the deepest last item of the
        // previous sibling, else the parent, whose start is entered.
        if (const tova_pix previous = TTree_Prev(tree, pix)) {
            pix = previous;
            while (const tova_pix last = TTree_LastChild(tree, pix)) pix = last;
        } else {
            pix = TTree_Parent(tree, pix);
        }
        if (!pix) return tova_pix_nil;
        const int32_t kind = TPageOutline_KindOf(maker->fOutline, pix);
        if (kind == TOVA_OUTLINE_TYPEID_TEXT) continue;
        if (kind != TOVA_OUTLINE_TYPEID_ELEMENT) return tova_pix_nil;
        switch (ElementId(maker, pix)) {
        case TOVA_TOKEN_HTEL_form: return tova_pix(THTMLPageMaker_ElementWord(maker, pix, TOVA_PMAKER_WORD_FORM));
        case TOVA_TOKEN_HTEL_end_form: return tova_pix_nil;
        case TOVA_TOKEN_HTEL_input:
        case TOVA_TOKEN_HTEL_select:
        case TOVA_TOKEN_HTEL_textarea:
            if (const tova_pix control = ControlOf(maker, pix)) {
                TPageInput record;
                if (TPageDepot_ReadPageInput(maker->fDepot, control, &record)) return record.uCommon.fForm;
            }
            break;
        default: break;
        }
    }
}

TFixedString THTMLPageMaker_InputStyle(THTMLPageMaker* maker, tova_pix style, tova_bool* out_required)
{
    TElementStyleView view;
    TElementStyle_OpenView(&view, &style, maker->fEditor->fElementStyles);
    *out_required = TElementStyle_InputRequired(&view);
    const TFixedString format{TElementStyle_InputFormat(&view)};
    TElementStyle_CloseView(&view);
    return format;
}

void THTMLPageMaker_BindLabel(THTMLPageMaker* maker, tova_pix item)
{
    if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_LABEL_WITHOUT_FOR)) return;
    maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_LABEL_WITHOUT_FOR;
    TPageEditor* editor = maker->fEditor;
    TTree* tree = &editor->fTree;
    for (tova_pix p = item; p && p != tree->fRootPix; p = TTree_Parent(tree, p)) {
        if (TPageEditor_ItemTypeID(editor, p) != TOVA_EDITOR_TYPEID_ELEMENT) continue;
        TEditorElementItem record;
        std::memcpy(&record, TTree_LockItem(tree, p), sizeof record);
        TTree_UnlockItem(tree, p);
        if (!record.fEventTarget) continue;
        const tova_pix label = TPageDepot_FirstListenerOfType(maker->fDepot, tova_pix(record.fEventTarget),
                                                              tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL);
        if (!label) continue;
        TDepotListener listener = TPageDepot_ReadListener(maker->fDepot, label);
        if (!listener.fValue1 && !listener.fValue2) {
            listener.fValue2 = intptr_t(item);
            DepotItem_Write(maker->fDepot, label, &listener);
        }
        return;
    }
}

tova_pix THTMLPageMaker_FindSelect(THTMLPageMaker* maker, tova_pix element, tova_pix* out_group)
{
    *out_group = tova_pix_nil;
    TTree* tree = &maker->fOutline->fTree;
    for (tova_pix p = TTree_Parent(tree, element); IsElement(maker, p); p = TTree_Parent(tree, p)) {
        const int32_t id = ElementId(maker, p);
        if (id == TOVA_TOKEN_HTEL_select) return p;
        if (id == TOVA_TOKEN_HTEL_optgroup && !*out_group) *out_group = p;
    }
    return tova_pix_nil;
}

tova_bool THTMLPageMaker_StartForm(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const TextLock lock(maker);
    const int32_t page = PageCharset(maker);
    TPageForm form{};
    form.fAcceptCharset = page;
    form.fMethod = kMethodGet;
    form.fEncType = TOVA_PAGEFORM_ENC_URLENCODED;
    form.fElement = element;
    const char* action = nullptr;
    int32_t action_length = -1;
    const char* accept = nullptr;
    int32_t accept_length = 0;
    const char* target = nullptr;
    int32_t target_length = -1;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        switch (id) {
        case kAttrAcceptCharset: {
            const int32_t set = AcceptCharset(value, length, page);
            if (set >= 0) form.fAcceptCharset = set;
            break;
        }
        case kAttrAccept: accept = value, accept_length = length; break;
        case kAttrAction: action = value, action_length = length; break;
        case kAttrEnctype:
            if (Fits(value, length, "application/x-www-form-urlencoded"))
                form.fEncType = TOVA_PAGEFORM_ENC_URLENCODED;
            else if (Fits(value, length, "text/plain"))
                form.fEncType = TOVA_PAGEFORM_ENC_TEXTPLAIN;
            else if (Fits(value, length, "multipart/form-data"))
                form.fEncType = TOVA_PAGEFORM_ENC_MULTIPART;
            break;
        case kAttrMethod: form.fMethod = Fits(value, length, "post") ? kMethodPost : kMethodGet; break;
        case kAttrTarget: target = value, target_length = length; break;
        default: break;
        }
        return true;
    });
    if (form.fMethod == kMethodGet) form.fEncType = TOVA_PAGEFORM_ENC_URLENCODED;

    bool ok = true;
    if (target_length >= 0)
        ok = (form.fTarget = FixedString_NewSS(target, target_length)) != tova_handle_nil;
    else if (maker->fNetDoc && maker->fNetDoc->fBaseTarget)
        form.fTarget = FixedString_NewFS(maker->fNetDoc->fBaseTarget);
    if (ok && action_length < 0) {
        ok = (form.fAction = FixedString_NewSS("", 0)) != tova_handle_nil;
    } else if (ok) {
        const TString decoded = WWWUtil_DecodeAttrTS(action, action_length, maker->fPagePane, page, page, kConvertAction);
        form.fAction = decoded ? FixedString_NewTS(decoded) : FixedString_NewSS(action, action_length);
        if (decoded) tova_std_vhandle_free(decoded);
        ok = form.fAction != tova_handle_nil;
    }
    if (ok && accept_length > 0) ok = (form.fAccept = String_NewSS(accept, accept_length)) != tova_vhandle_nil;
    if (ok) ok = THTMLPageMaker_GenericBox(maker, element, parent_box, style) != 0;
    if (ok) {
        form.fEditorElement = THTMLPageMaker_ElementBox(maker, element);
        const tova_pix made = TPageForm_New(maker->fDepot, &form);
        THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_FORM, int32_t(made));
        ok = made != tova_pix_nil;
    }
    // The depot holds its own references.
    if (form.fTarget) TFixedString_Delete(form.fTarget);
    if (form.fAction) TFixedString_Delete(form.fAction);
    if (form.fAccept) tova_std_vhandle_free(form.fAccept);
    return ok ? tova_true : tova_false;
}

// ---- Inputs and buttons -----------------------------------------------------------------------

namespace {

bool HasAttr(THTMLPageMaker* maker, tova_pix element, int32_t id)
{
    const THTMLElementData data{maker->fOutline, element};
    return HasAttribute(&data, id);
}

// The form's accept text, locked while the info points at it.
class FormAccept {
public:
    FormAccept(THTMLPageMaker* maker, TPageInputInfo* info)
    {
        TPageForm form{};
        if (info->fAccept.fText || !info->fForm || !TPageDepot_ReadForm(maker->fDepot, info->fForm, &form) ||
            !form.fAccept)
            return;
        fString = form.fAccept;
        info->fAccept = Text(static_cast<const char*>(tova_std_vhandle_lock(fString)), TString_Length(fString));
    }
    ~FormAccept()
    {
        if (fString) tova_std_vhandle_unlock(fString);
    }
    FormAccept(const FormAccept&) = delete;
    FormAccept& operator=(const FormAccept&) = delete;

private:
    TString fString{};
};

bool GiveAltText(THTMLPageMaker* maker, const TPageInputInfo* info, tova_pix inclusion, tova_pix box, tova_pix input)
{
    return THTMLPageMaker_GiveAltText(maker, info->fAlt.fText, info->fAlt.fLength, inclusion, box, intptr_t(input)) != 0;
}

}  // namespace

tova_bool THTMLPageMaker_GiveAltText(THTMLPageMaker* maker, const char* text, int32_t length, tova_pix inclusion,
                                     tova_pix box, intptr_t owner)
{
    TPageInclusion record;
    // Only a bound image inclusion keeps uses of its image; the inclusion
    // itself holds no text.
    if (!inclusion || !text || !maker->fDepot ||
        !TPageDepot_ReadInclusion(maker->fDepot, inclusion, &record) ||
        record.fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE)
        return tova_true;
    const tova_pix image = TPageDepot_NewPageImage(maker->fDepot, inclusion, box, owner);
    if (!image) return tova_false;
    const int32_t page = PageCharset(maker);
    char* alt = WWWUtil_DecodeAttrCS(text, length, maker->fPagePane, page, page, kConvertAlt);
    const bool ok = alt ? TPageImage_SetAltText(maker->fDepot, image, alt, int32_t(tova_strlen(alt))) != 0
                        : TPageImage_SetAltText(maker->fDepot, image, text, length) != 0;
    if (alt) tova_std_memory_free(alt);
    return ok ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_MakeInput(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style,
                                   TPageInputInfo* info)
{
    TOVA_ASSERT_MSG(info->fInputType != TOVA_PAGEINPUT_TEXTAREA, "in_info->fInputType != TOVA_PAGEINPUT_TEXTAREA");
    TOVA_ASSERT_MSG(info->fInputType != TOVA_PAGEINPUT_SELECT, "in_info->fInputType != TOVA_PAGEINPUT_SELECT");
    const int32_t type = info->fInputType;
    if (type == TOVA_PAGEINPUT_HIDDEN && !info->fValue.fText) info->fValue = Text("", 0);
    if ((type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE) &&
        info->fSize == 0)
        info->fSize = kDefaultTextSize;
    const FormatText format(maker, style, info);
    const FormAccept accept(maker, info);
    InputMode(maker, element, info);

    TPageEditor* editor = maker->fEditor;
    TPageDepot* depot = maker->fDepot;
    tova_pix box = tova_pix_nil;
    tova_pix input = tova_pix_nil;
    bool image_map = false;
    if (type == TOVA_PAGEINPUT_HIDDEN) {
        box = TPageEditor_AppendPlainElement(editor, parent_box, style, nullptr);
        input = box ? TPageInput_New(depot, info) : tova_pix_nil;
        if (!input) return tova_false;
    } else if (type == TOVA_PAGEINPUT_IMAGE) {
        image_map = HasAttr(maker, element, kAttrUsemap) || HasAttr(maker, element, kAttrIsmap);
        const auto image = uint32_t(THTMLPageMaker_ElementWord(maker, element, TOVA_PMAKER_WORD_OBJECT));
        box = TPageEditor_AppendImageInputElement(editor, parent_box, style, nullptr, image, info, &input);
        if (!box || !input || !GiveAltText(maker, info, image, box, input)) return tova_false;
    } else {
        box = TPageEditor_AppendInputElement(editor, parent_box, style, nullptr, info, &input);
    }
    if (!box || !input) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL, int32_t(input));
    THTMLPageMaker_ElementLabel(maker, element);
    THTMLPageMaker_BindLabel(maker, box);

    const tova_pix target = Target(maker, box);
    if (!target) return tova_false;
    if (info->fDisabled) AddTargetFlags(maker, target, kTargetDisabled);
    if (type == TOVA_PAGEINPUT_CHECKBOX && !ChainListener(maker, target, TPageDepot_NewCheckboxListener(depot, input)))
        return tova_false;
    if (type == TOVA_PAGEINPUT_RADIO) {
        if (!ChainListener(maker, target, TPageDepot_NewRadioListener(depot, input))) return tova_false;
        if (info->fChecked) TPageInput_CheckRadio(depot, input);
    }
    if (!ChainListener(maker, target, TPageDepot_NewObserveStateListener(depot, kListenerMask, 0))) return tova_false;
    if (!THTMLPageMaker_RegisterEvents(maker, element, box, 0)) return tova_false;
    return !image_map || THTMLPageMaker_BindImageMap(maker, element, box) ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_StartInput(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const TextLock lock(maker);
    TPageInputInfo info;
    THTMLPageMaker_ReadInputAttributes(maker, element, &info);
    return THTMLPageMaker_MakeInput(maker, element, parent_box, style, &info);
}

tova_bool THTMLPageMaker_StartButton(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const TextLock lock(maker);
    TPageDepot* depot = maker->fDepot;
    if (!THTMLPageMaker_GenericBox(maker, element, parent_box, style)) return tova_false;
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    THTMLPageMaker_BindLabel(maker, box);
    const tova_pix target = Target(maker, box);
    if (!target) return tova_false;
    TPageInputInfo info;
    THTMLPageMaker_ReadInputAttributes(maker, element, &info);
    if (info.fInputType != TOVA_PAGEINPUT_BUTTON && info.fInputType != TOVA_PAGEINPUT_RESET)
        info.fInputType = TOVA_PAGEINPUT_SUBMIT;
    TDepotEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    record.fEventTargetFlag |= kTargetButton | ((depot->fFlag & TOVA_DEPOT_READONLY) ? kTargetReadOnlyPage : 0);
    if (info.fTabIndex > 0) {
        record.fTabIndex = info.fTabIndex;
        TPageDepot_CountTabIndex(depot);
    }
    if (info.fDisabled) record.fEventTargetFlag |= kTargetDisabled;
    TPageDepot_WriteEventTarget(depot, target, &record);
    TPageDepot_SetTargetFocus(depot, target, info.fAccessKey, record.fTabIndex, record.fEventTargetFlag);
    {
        TElementStyleView view;
        tova_pix ref = style;
        TElementStyle_OpenView(&view, &ref, maker->fEditor->fElementStyles);
        info.fFont = view.fFont;
        TElementStyle_CloseView(&view);
    }
    if (!ChainListener(maker, target, TPageDepot_NewObserveStateListener(depot, kButtonListenerMask, 0)))
        return tova_false;
    const tova_pix input = TPageInput_New(depot, &info);
    if (!input) return tova_false;
    TPageInput control;
    if (TPageDepot_ReadPageInput(depot, input, &control)) {
        control.uCommon.fEditorItem = box;
        TPageDepot_WritePageInput(depot, input, &control);
    }
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL, int32_t(input));
    return tova_true;
}

// ---- Text areas -------------------------------------------------------------------------------

tova_bool THTMLPageMaker_MakeTextArea(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style,
                                      TPageInputInfo* info)
{
    info->fForm = THTMLPageMaker_FindForm(maker, element);
    info->fSelect = tova_pix_nil;
    if (info->fRows == 0) info->fRows = TBrowser_TextAreaDefaultRows(maker->fPagePane);
    if (info->fCols == 0) info->fCols = TBrowser_TextAreaDefaultCols(maker->fPagePane);
    const FormatText format(maker, style, info);
    InputMode(maker, element, info);
    tova_pix input = tova_pix_nil;
    const tova_pix box = TPageEditor_AppendInputElement(maker->fEditor, parent_box, style, nullptr, info, &input);
    if (!box || !input) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL, int32_t(input));
    THTMLPageMaker_ElementLabel(maker, element);
    THTMLPageMaker_BindLabel(maker, box);
    return ControlTarget(maker, box, info) ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_StartTextArea(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const TextLock lock(maker);
    // The text inside is the control's value, not the page's.
    maker->fFlags |= kInsideControl;
    TPageInputInfo info;
    THTMLPageMaker_ReadTextAreaAttributes(maker, element, &info);
    return THTMLPageMaker_MakeTextArea(maker, element, parent_box, style, &info);
}

tova_bool THTMLPageMaker_EndTextArea(THTMLPageMaker* maker, tova_pix element)
{
    maker->fFlags &= ~kInsideControl;
    TPageDepot* depot = maker->fDepot;
    const tova_pix input = ControlOf(maker, element);
    TPageInput record;
    if (!input || !TPageDepot_ReadPageInput(depot, input, &record)) return tova_true;
    const bool no_history = depot->fClass && (depot->fClass->fFlag & kDepotClassNoHistory);
    if ((record.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_RESTORED) && !no_history) return tova_true;
    TString text = tova_vhandle_nil;
    if (!ContentText(maker, element, 0, &text)) return tova_false;
    if (!text) return tova_true;
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const tova_bool ok = TPageEditor_AddInputText(maker->fEditor, bytes, TString_Length(text), input);
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    if (ok) TPageInput_SaveState(depot, input);
    return ok;
}

// ---- Selects, groups and options --------------------------------------------------------------

tova_bool THTMLPageMaker_StartSelect(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const TextLock lock(maker);
    TPageInputInfo info;
    THTMLPageMaker_ReadSelectAttributes(maker, element, &info);
    info.fForm = THTMLPageMaker_FindForm(maker, element);
    info.fSelect = tova_pix_nil;
    info.fRows = info.fCols = 0;
    tova_pix input = tova_pix_nil;
    const tova_pix box = TPageEditor_AppendInputElement(maker->fEditor, parent_box, style, nullptr, &info, &input);
    if (!box || !input) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL, int32_t(input));
    THTMLPageMaker_ElementLabel(maker, element);
    THTMLPageMaker_BindLabel(maker, box);
    if (!ControlTarget(maker, box, &info)) return tova_false;
    maker->fFlags |= kInsideControl | kInsideSelect;
    return tova_true;
}

tova_bool THTMLPageMaker_EndSelect(THTMLPageMaker* maker, tova_pix element)
{
    maker->fFlags &= ~(kInsideControl | kInsideSelect);
    TPageDepot* depot = maker->fDepot;
    const tova_pix input = ControlOf(maker, element);
    if (!input) return tova_true;
    if (TPageInput_Restyle(depot, input)) TPageInput_InvalidateBox(depot, input);
    TPageInput record;
    if (TPageDepot_ReadPageInput(depot, input, &record)) {
        record.uCommon.fFlag |= kSelectComplete;
        TPageDepot_WritePageInput(depot, input, &record);
    }
    TPageInput_SaveState(depot, input);
    return tova_true;
}

tova_bool THTMLPageMaker_StartOptGroup(THTMLPageMaker* maker, tova_pix element, tova_pix, tova_pix style)
{
    const TextLock lock(maker);
    TPageInputInfo info;
    THTMLPageMaker_ReadOptGroupAttributes(maker, element, &info);
    tova_pix group = tova_pix_nil;
    const tova_pix select = THTMLPageMaker_FindSelect(maker, element, &group);
    TOVA_ASSERT_MSG(select != tova_pix_nil, "select_pix");
    const tova_pix control = select ? ControlOf(maker, select) : tova_pix_nil;
    const tova_pix select_box = select ? THTMLPageMaker_ElementBox(maker, select) : tova_pix_nil;
    if (!control || !select_box) return tova_true;
    TPageInput record;
    if (TPageDepot_ReadPageInput(maker->fDepot, control, &record)) info.fForm = record.uCommon.fForm;
    info.fSelect = control;
    info.fOptGroup = group ? ControlOf(maker, group) : tova_pix_nil;
    tova_pix made = tova_pix_nil;
    const tova_pix box =
        TPageEditor_AppendOptGroupElement(maker->fEditor, select_box, style, nullptr, &info, select_box, &made);
    if (!box) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL, int32_t(made));
    return tova_true;
}

tova_bool THTMLPageMaker_EndOptGroup(THTMLPageMaker* maker, tova_pix element)
{
    tova_pix group = tova_pix_nil;
    const tova_pix select = THTMLPageMaker_FindSelect(maker, element, &group);
    TOVA_ASSERT_MSG(select != tova_pix_nil, "select_box_pix");
    return tova_true;
}

tova_bool THTMLPageMaker_StartOption(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    const tova_pix box = TPageEditor_AppendPlainElement(maker->fEditor, parent_box, style, nullptr);
    if (!box) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    return tova_true;
}

tova_bool THTMLPageMaker_EndOption(THTMLPageMaker* maker, tova_pix element)
{
    TString text = tova_vhandle_nil;
    if (!ContentText(maker, element, TOVA_OUTLINE_COLLECT_TRIM | TOVA_OUTLINE_COLLECT_COLLAPSE, &text))
        return tova_false;
    const TextLock lock(maker);
    TPageInputInfo info;
    THTMLPageMaker_ReadOptionAttributes(maker, element, &info);
    tova_pix group = tova_pix_nil;
    const tova_pix select = THTMLPageMaker_FindSelect(maker, element, &group);
    TOVA_ASSERT_MSG(select != tova_pix_nil, "select_box_pix");
    const tova_pix control = select ? ControlOf(maker, select) : tova_pix_nil;
    const tova_pix option_box = THTMLPageMaker_ElementBox(maker, element);
    bool ok = true;
    if (control && option_box) {
        TPageInput record;
        if (TPageDepot_ReadPageInput(maker->fDepot, control, &record)) info.fForm = record.uCommon.fForm;
        info.fOptGroup = group ? ControlOf(maker, group) : tova_pix_nil;
        info.fSelect = control;
        info.fInputType = TOVA_PAGEINPUT_OPTION;
        if (text) info.fText = Text(static_cast<const char*>(tova_std_vhandle_lock(text)), TString_Length(text));
        tova_pix option = tova_pix_nil;
        ok = TPageEditor_NewOption(maker->fEditor, &info, THTMLPageMaker_ElementBox(maker, select), option_box,
                                   &option) != 0;
        if (text) tova_std_vhandle_unlock(text);
        TOVA_ASSERT_MSG(!ok || option != tova_pix_nil, "option_pix");
        if (ok && option) {
            TPageInput made;
            if (TPageDepot_ReadPageInput(maker->fDepot, option, &made)) {
                made.uCommon.fEditorItem = option_box;
                TPageDepot_WritePageInput(maker->fDepot, option, &made);
            }
            THTMLPageMaker_SetElementWord(maker, element, TOVA_PMAKER_WORD_CONTROL, int32_t(option));
            TPageInput_SaveState(maker->fDepot, option);
        }
    }
    if (text) tova_std_vhandle_free(text);
    return ok ? tova_true : tova_false;
}

}  // namespace tova2
