// HTML page maker: what each element becomes in the layout tree (body and the
// canvas style, lists and their numbering, the text suppression of head,
// title and script), the style walk's per-element work and the late defaults.
#include <climits>
#include <cstring>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

THTMLPageMakerState* State(THTMLPageMaker* self) { return self->fCurrentState; }
bool Has(THTMLPageMaker* self, uint32_t bit) { return (State(self)->fStateFlag & bit) != 0; }
void Set(THTMLPageMaker* self, uint32_t bit) { State(self)->fStateFlag |= bit; }
void Clear(THTMLPageMaker* self, uint32_t bit) { State(self)->fStateFlag &= ~bit; }

TPageOutline* Outline(THTMLPageMaker* self) { return THTMLPageMaker_Outline(self); }
TTree* Tree(THTMLPageMaker* self) { return &Outline(self)->fTree; }
int32_t Token(THTMLPageMaker* self, tova_pix item) { return TPageOutline_HTMLToken(Outline(self), item); }

const THTMLLayoutOps* Ops(THTMLPageMaker* self) { return self->fLayout; }

void SetLayoutItem(THTMLPageMaker* self, tova_pix element, tova_pix layout)
{
    if (TPageOutline_ItemTypeID(Outline(self), element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return;
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(Tree(self), element));
    data->uElement.fEditorElement = layout;
    TTree_UnlockItem(Tree(self), element);
}

TElementStyleRef StyleOf(THTMLPageMaker* self, tova_pix layout)
{
    const THTMLLayoutOps* ops = Ops(self);
    return layout != tova_pix_nil && ops && ops->fStyleOf ? ops->fStyleOf(ops->fUser, layout) : 0;
}

// The element's style, built on the style of the layout item it goes under.
struct BuiltStyle {
    THTMLPageMaker* fMaker;
    TElementStyleRef fRef = 0;
    explicit BuiltStyle(THTMLPageMaker* maker) : fMaker(maker) {}
    BuiltStyle(const BuiltStyle&) = delete;
    BuiltStyle& operator=(const BuiltStyle&) = delete;
    ~BuiltStyle()
    {
        if (fRef && fMaker->fStore)
            TElementStyleRef_Release(&fRef, fMaker->fStore);
    }
    bool Build(tova_pix element, tova_pix parent_layout)
    {
        return fMaker->fStore == nullptr ||
               TPageMaker_BuildElementStyle(fMaker, element, StyleOf(fMaker, parent_layout), &fRef);
    }
};

bool AppendBox(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    const THTMLLayoutOps* ops = Ops(self);
    if (ops == nullptr || ops->fAppendElementBox == nullptr)
        return true;
    tova_pix layout = tova_pix_nil;
    if (!ops->fAppendElementBox(ops->fUser, parent_layout, element, style, &layout))
        return false;
    SetLayoutItem(self, element, layout);
    return true;
}

bool CloseBox(THTMLPageMaker* self, tova_pix element)
{
    const THTMLLayoutOps* ops = Ops(self);
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    return layout == tova_pix_nil || ops == nullptr || ops->fCloseElement == nullptr ||
           ops->fCloseElement(ops->fUser, layout);
}

// An attribute's unsigned decimal value; false when no digit was read.
bool UnsignedAttr(THTMLPageMaker* self, tova_pix element, const char* name, int32_t* out_value)
{
    TPageOutline* outline = Outline(self);
    int32_t offset = 0, length = 0;
    if (!TPageOutline_GetAttribute(outline, element, name, int32_t(strlen(name)), -1, &offset, &length) || offset < 0)
        return false;
    const char* base = TPageOutline_LockContent(outline);
    const char* p = base + offset;
    const char* end = p + length;
    while (p < end && uint8_t(*p) <= 0x20)
        ++p;
    if (p < end && *p == '+')
        ++p;
    int64_t value = 0;
    bool digits = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        digits = true;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    TPageOutline_UnlockContent(outline);
    if (digits)
        *out_value = int32_t(value);
    return digits;
}

bool IsList(int32_t token)
{
    return token == TOVA_HTML_TAG_UL || token == TOVA_HTML_TAG_OL || token == TOVA_HTML_TAG_DIR ||
           token == TOVA_HTML_TAG_MENU;
}

tova_pix EnclosingList(THTMLPageMaker* self, tova_pix item)
{
    for (tova_pix at = TTree_Parent(Tree(self), item); at != tova_pix_nil; at = TTree_Parent(Tree(self), at))
        if (IsList(Token(self, at)))
            return at;
    return tova_pix_nil;
}

bool AppendList(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    int32_t first = 1;
    if (Token(self, element) == TOVA_HTML_TAG_OL)
        (void)UnsignedAttr(self, element, "start", &first);
    THTMLPageMaker_SetElementWord(self, element, 1, uintptr_t(uint32_t(first)));
    return AppendBox(self, element, parent_layout, style);
}

bool AppendListItem(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style)
{
    const tova_pix list = EnclosingList(self, element);
    const THTMLLayoutOps* ops = Ops(self);
    if (list == tova_pix_nil || ops == nullptr || ops->fAppendListItem == nullptr)
        return AppendBox(self, element, parent_layout, style);
    int32_t number = 0;
    if (!UnsignedAttr(self, element, "value", &number))
        number = int32_t(uint32_t(THTMLPageMaker_ElementWord(self, list, 1)));
    if (number < 1)
        number = 0;
    tova_pix layout = tova_pix_nil;
    if (!ops->fAppendListItem(ops->fUser, parent_layout, element, style, number, &layout))
        return false;
    SetLayoutItem(self, element, layout);
    const int32_t next = number < INT32_MAX ? number + 1 : 0;
    THTMLPageMaker_SetElementWord(self, list, 1, uintptr_t(uint32_t(next > 0 ? next : 0)));
    return true;
}

bool AppendBody(THTMLPageMaker* self, tova_pix body, tova_pix parent_layout, TElementStyleRef body_style)
{
    const THTMLLayoutOps* ops = Ops(self);
    const tova_pix html = TTree_Parent(Tree(self), body);
    BuiltStyle html_style(self);
    if (!html_style.Build(html, tova_pix_nil))
        return false;
    TElementStyleRef canvas = 0;
    uint32_t flags = 0;
    if (self->fStore && !THTMLPageMaker_MergeRootStyles(self, html_style.fRef, body_style, &canvas, &flags))
        return false;
    bool ok = true;
    tova_pix layout = tova_pix_nil;
    if (ops && ops->fAppendBody)
        ok = ops->fAppendBody(ops->fUser, body, canvas, body_style, &layout);
    else
        ok = AppendBox(self, body, parent_layout, body_style);
    if (canvas)
        TElementStyleRef_Release(&canvas, self->fStore);
    if (!ok)
        return false;
    if (layout != tova_pix_nil) {
        SetLayoutItem(self, body, layout);
        if (ops->fSetBodyBoxFlags)
            ops->fSetBodyBoxFlags(ops->fUser, layout, flags);
    }
    Clear(self, TOVA_HTMLSTATE_NO_TEXT);
    return true;
}

bool Meta(THTMLPageMaker* self, tova_pix element)
{
    return TPageMaker_HandleRobotsMeta(&self->fBase, element) && TPageMaker_HandleHTTPEquiv(&self->fBase, element);
}

bool IsUnder(THTMLPageMaker* self, tova_pix item, int32_t token)
{
    return Token(self, TTree_Parent(Tree(self), item)) == token;
}

}  // namespace

int32_t THTMLPageMaker_LayoutElementStart(THTMLPageMaker* self, tova_pix item)
{
    const tova_pix parent = TTree_Parent(Tree(self), item);
    if (parent == tova_pix_nil)
        return TOVA_E_GENERIC;
    const int32_t token = Token(self, item);
    if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && token != TOVA_HTML_TAG_FRAME && token != TOVA_HTML_TAG_FRAMESET)
        return 0;
    if (!Has(self, TOVA_HTMLSTATE_IN_BODY)) {
        if (token == TOVA_HTML_TAG_META)
            return Meta(self, item) ? 0 : TOVA_E_NOMEM;
        if (token == TOVA_HTML_TAG_BODY && IsUnder(self, item, TOVA_HTML_TAG_HTML)) {
            Set(self, TOVA_HTMLSTATE_IN_BODY);
        } else if (token == TOVA_HTML_TAG_FRAMESET && IsUnder(self, item, TOVA_HTML_TAG_HTML) &&
                   (Outline(self)->fFlag & TOVA_OUTLINE_FRAMESET)) {
            Set(self, TOVA_HTMLSTATE_IN_BODY);
            self->fFlag |= TOVA_HTMLPMAKER_FRAMESET;
        } else {
            return 0;
        }
    }
    const tova_pix parent_layout = THTMLPageMaker_AncestorBox(self, item);
    BuiltStyle style(self);
    if (!style.Build(item, parent_layout))
        return TOVA_E_NOMEM;
    bool ok = true;
    switch (token) {
    case TOVA_HTML_TAG_BODY:
        ok = AppendBody(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_UL:
    case TOVA_HTML_TAG_OL:
    case TOVA_HTML_TAG_DIR:
    case TOVA_HTML_TAG_MENU:
        ok = AppendList(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_LI:
        ok = AppendListItem(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_TITLE:
    case TOVA_HTML_TAG_SCRIPT:
        Set(self, TOVA_HTMLSTATE_NO_TEXT);
        ok = AppendBox(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_META:
        ok = Meta(self, item) && AppendBox(self, item, parent_layout, style.fRef);
        break;
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_END_FORM:
        break;
    default:
        ok = AppendBox(self, item, parent_layout, style.fRef);
        break;
    }
    return ok ? 0 : TOVA_E_NOMEM;
}

int32_t THTMLPageMaker_LayoutElementEnd(THTMLPageMaker* self, tova_pix item)
{
    const int32_t token = Token(self, item);
    if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && token != TOVA_HTML_TAG_FRAME && token != TOVA_HTML_TAG_FRAMESET)
        return 0;
    if (!Has(self, TOVA_HTMLSTATE_IN_BODY)) {
        if (token == TOVA_HTML_TAG_TITLE) {
            Clear(self, TOVA_HTMLSTATE_NO_TEXT);
            return CloseBox(self, item) ? 0 : TOVA_E_NOMEM;
        }
        return 0;
    }
    switch (token) {
    case TOVA_HTML_TAG_BODY:
        if (!CloseBox(self, item))
            return TOVA_E_NOMEM;
        if (IsUnder(self, item, TOVA_HTML_TAG_HTML)) {
            // Nothing after the body is laid out.
            Clear(self, TOVA_HTMLSTATE_IN_BODY);
            Set(self, TOVA_HTMLSTATE_NO_TEXT);
        }
        return 0;
    case TOVA_HTML_TAG_SCRIPT:
        if (!Has(self, TOVA_HTMLSTATE_KEEP_NO_TEXT))
            Clear(self, TOVA_HTMLSTATE_NO_TEXT);
        return CloseBox(self, item) ? 0 : TOVA_E_NOMEM;
    case TOVA_HTML_TAG_TITLE:
        Clear(self, TOVA_HTMLSTATE_NO_TEXT);
        return CloseBox(self, item) ? 0 : TOVA_E_NOMEM;
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_END_FORM:
        return 0;
    default:
        return CloseBox(self, item) ? 0 : TOVA_E_NOMEM;
    }
}

int32_t THTMLPageMaker_LayoutText(THTMLPageMaker* self, tova_pix item)
{
    if (Has(self, TOVA_HTMLSTATE_NO_TEXT))
        return 0;
    const THTMLLayoutOps* ops = Ops(self);
    if (ops == nullptr || ops->fAppendText == nullptr)
        return 0;
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(Outline(self), item, &offset, &length))
        return 0;
    const uint32_t variant =
        TPageOutline_ItemVariant(Outline(self), item) & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY);
    tova_pix text = tova_pix_nil;
    if (!ops->fAppendText(ops->fUser, THTMLPageMaker_AncestorBox(self, item), variant, offset, length, &text))
        return TOVA_E_NOMEM;
    return 0;
}

int32_t THTMLPageMaker_StyleElementStart(THTMLPageMaker* self, tova_pix item)
{
    const THTMLStyleOps* ops = self->fStyles;
    uint32_t match = 0;
    if (ops && ops->fMatch && !ops->fMatch(ops->fUser, item, &match))
        return TOVA_E_NOMEM;
    THTMLPageMaker_SetElementWord(self, item, 0, match);
    switch (Token(self, item)) {
    case TOVA_HTML_TAG_BODY:
        // The body waits for the page's sheets unless they are to come later.
        if (ops && ops->fSheetsReady && !ops->fStylesPending && ops->fSheetsReady(ops->fUser) == TOVA_E_WOULDBLOCK)
            return TOVA_E_WOULDBLOCK;
        return 0;
    case TOVA_HTML_TAG_HEAD:
        Set(self, TOVA_HTMLSTATE_IN_HEAD);
        return 0;
    default:
        return 0;
    }
}

int32_t THTMLPageMaker_StyleElementEnd(THTMLPageMaker* self, tova_pix item)
{
    if (Token(self, item) == TOVA_HTML_TAG_HEAD)
        Clear(self, TOVA_HTMLSTATE_IN_HEAD);
    return 0;
}

// ---- Canvas style ---------------------------------------------------------------------------------

tova_bool THTMLPageMaker_MergeRootStyles(THTMLPageMaker* self, TElementStyleRef html, TElementStyleRef body,
                                         TElementStyleRef* out_canvas, uint32_t* out_body_flags)
{
    *out_body_flags = 0;
    TElementStyleStore* store = self->fStore;
    TStyleReader html_read, body_read;
    TStyleReader_Open(&html_read, &html, store);
    TStyleReader_Open(&body_read, &body, store);
    const bool html_background = TStyleReader_FindTuple(&html_read, TOVA_STYLE_NAME_BACKGROUND_COLOR) != nullptr ||
                                 TStyleReader_FindTuple(&html_read, TOVA_STYLE_NAME_BACKGROUND_IMAGE) != nullptr;
    int32_t html_overflow = TOVA_STYLE_ENUM_VISIBLE;
    (void)TStyleReader_FindEnum(&html_read, TOVA_STYLE_NAME_OVERFLOW, &html_overflow);
    TStyleWriter writer;
    const TElementStyleRef none = 0;
    bool ok = TStyleWriter_Begin(&writer, store, out_canvas, &none, TOVA_STYLE_ORIGIN_CODE);
    if (ok) {
        TStyleWriter_MergeStyle(&writer, &html);
        auto take = [&](int32_t name) {
            const TStyleTuple* tuple = TStyleReader_FindTuple(&body_read, name);
            if (tuple == nullptr || TStyleReader_IsInherit(&body_read, name))
                return false;
            TStyleWriter_TakeFrom(&writer, name, &body_read);
            return true;
        };
        if (!html_background) {
            bool taken = false;
            constexpr int32_t kBackground[] = {TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_NAME_BACKGROUND_IMAGE,
                                               TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, TOVA_STYLE_NAME_BACKGROUND_REPEAT,
                                               TOVA_STYLE_NAME_BACKGROUND_POSITION};
            for (const int32_t name : kBackground)
                taken = take(name) || taken;
            if (taken)
                *out_body_flags |= TOVA_BODYBOX_BACKGROUND_FROM_BODY;
        }
        if (html_overflow == TOVA_STYLE_ENUM_VISIBLE && take(TOVA_STYLE_NAME_OVERFLOW))
            *out_body_flags |= TOVA_BODYBOX_OVERFLOW_FROM_BODY;
        ok = TStyleWriter_End(&writer);
    }
    TStyleReader_Close(&body_read);
    TStyleReader_Close(&html_read);
    return ok ? tova_true : tova_false;
}

// ---- Late defaults --------------------------------------------------------------------------------

namespace {

constexpr uint8_t kRepeatX = 113;  // repeat_x, after repeat in the store's list
static_assert(kRepeatX == TOVA_STYLE_ENUM_REPEAT + 1);

// Whether a tuple was set by something else than the element's defaults, the default sheet or the user sheet.
bool SetByPage(const TStyleTuple* tuple)
{
    const uint8_t origin = tuple->fFlag & TOVA_STYLE_ORIGINMASK;
    return origin != TOVA_STYLE_ORIGIN_DEFAULT && origin != TOVA_STYLE_ORIGIN_USER;
}

// A page's own non-repeating background image keeps the narrow screen's text clear
// of it: 2 em on the start side, or on the right when the image sits right of centre.
void BackgroundPadding(TStyleWriter* writer, bool rtl)
{
    const TStyleTuple* image = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_BACKGROUND_IMAGE);
    const TStyleTuple* repeat = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_BACKGROUND_REPEAT);
    if (image == nullptr || repeat == nullptr || !SetByPage(image) || !SetByPage(repeat) ||
        image->fEnum == TOVA_STYLE_ENUM_NONE || repeat->fEnum == TOVA_STYLE_ENUM_REPEAT ||
        repeat->fEnum == kRepeatX)
        return;
    bool right = rtl;
    if (const TStyleTuple* position = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_BACKGROUND_POSITION)) {
        const uint16_t flag = TStyleTuple_PairFlag(position, 0);
        if (position->fType == TOVA_STYLE_TUPLE_SCALARPAIR && (flag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT) {
            const int32_t x = TStyleTuple_Word(position, 1);
            right = x > ((flag & TOVA_STYLE_SCALARPAIR_FLOAT) ? 50000 : 50);
        }
    }
    TStyleWriter_SetFloat(writer, right ? TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT : TOVA_STYLE_NAME_X_MAX_PADDING_LEFT,
                          TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
}

void SetUnlessSet(TStyleWriter* writer, int32_t name, const int32_t* constant)
{
    if (TStyleWriter_FindTuple(writer, name) == nullptr)
        THTMLPageMaker_WriteLength(writer, name, constant);
}

// Pane page options the late defaults read.
enum : uint32_t {
    kNarrowScreen = 0x02,  // layout option: the narrow-screen paddings apply
    kNoNarrowPadding = 0x02,  // page flag: not for list items and backgrounds
};

}  // namespace

void THTMLPageMaker_LateDefaults(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    if (cls == nullptr)
        return;
    const bool rtl = self->fStore && self->fStore->fDefaults.fDirection == TOVA_STYLE_ENUM_RTL;
    const int32_t start_margin = rtl ? TOVA_STYLE_NAME_MARGIN_RIGHT : TOVA_STYLE_NAME_MARGIN_LEFT;
    const int32_t start_padding = rtl ? TOVA_STYLE_NAME_PADDING_RIGHT : TOVA_STYLE_NAME_PADDING_LEFT;
    const int32_t narrow_margin = rtl ? TOVA_STYLE_NAME_X_MAX_MARGIN_RIGHT : TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT;
    const int32_t narrow_padding = rtl ? TOVA_STYLE_NAME_X_MAX_PADDING_RIGHT : TOVA_STYLE_NAME_X_MAX_PADDING_LEFT;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    const bool narrow = pane && (pane->fPage.fLayoutOptions & kNarrowScreen);
    const bool narrow_padding_off = pane && (pane->fPage.fFlags & kNoNarrowPadding);
    auto indents = [&](int32_t first, int32_t second) {
        SetUnlessSet(writer, start_margin, &cls->fLengths1[first]);
        SetUnlessSet(writer, start_padding, &cls->fLengths1[first + 3]);
        if (narrow) {
            THTMLPageMaker_WriteLength(writer, narrow_margin, &cls->fLengths2[second]);
            THTMLPageMaker_WriteLength(writer, narrow_padding, &cls->fLengths2[second + 3]);
        }
    };
    switch (TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), element)) {
    case TOVA_HTML_TAG_DD:
        indents(0, 6);
        return;
    case TOVA_HTML_TAG_DIR:
    case TOVA_HTML_TAG_MENU:
    case TOVA_HTML_TAG_OL:
    case TOVA_HTML_TAG_UL:
        indents(6, 12);
        return;
    case TOVA_HTML_TAG_LI:
        if (narrow && !narrow_padding_off)
            TStyleWriter_SetFloat(writer, narrow_padding, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, 2000);
        return;
    case TOVA_HTML_TAG_TABLE:
        if (TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_TEXT_ALIGN) == nullptr)
            TStyleWriter_SetEnum(writer, TOVA_STYLE_NAME_TEXT_ALIGN, 0, rtl ? TOVA_STYLE_ENUM_RIGHT : TOVA_STYLE_ENUM_LEFT);
        return;
    default:
        if (narrow && !narrow_padding_off)
            BackgroundPadding(writer, rtl);
        return;
    }
}
