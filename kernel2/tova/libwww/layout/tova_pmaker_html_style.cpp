// Element styles of a to button, the shared setters many element styles
// call, and the body's colour rules.
#include "tova/libwww/layout/tova_pmaker_html_style.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"

#include <climits>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/css/tova_cssdict.h"

namespace tova2 {

namespace {

constexpr int32_t kAnon = TOVA_STYLE_ENUM_ANON;

void SetPx(TElementStyleEdit* edit, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(edit, id, TOVA_STYLE_UNIT_PX, kAnon, value);
}

}  // namespace

// ---- Shared operations ------------------------------------------------------------------

void THTMLPageMaker_SetDisplayBlock(THTMLPageMaker*, TElementStyleEdit* edit)
{
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
}

void THTMLPageMaker_SetMargins(TElementStyleEdit* edit, int32_t top, int32_t right, int32_t bottom, int32_t left)
{
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_TOP, top);
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, right);
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, bottom);
    SetPx(edit, TOVA_STYLE_NAME_MARGIN_LEFT, left);
}

void THTMLPageMaker_SetBoxBorder(TElementStyleEdit* edit, int32_t style, int32_t top, int32_t right, int32_t bottom,
                                 int32_t left)
{
    const int32_t widths[4] = {top, right, bottom, left};
    for (int32_t side = 0; side < 4; ++side) {
        SetPx(edit, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, widths[side]);
        TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, 0, style);
        TElementStyle_SetColor(edit, TOVA_STYLE_NAME_BORDER_TOP_COLOR + side, 0, kAnon, 0xC0C0C0);
    }
}

uint32_t THTMLPageMaker_SystemColor(THTMLPageMaker* maker, const char* name, int32_t length)
{
    const TCSSColorKeyword* syscol = TCSSSystemColor_Find(name, length);
    TOVA_ASSERT_MSG(syscol != nullptr, "syscol_id");
    if (!syscol) return TOVA_STYLE_NO_COLOR;
    return maker->fSystemColors ? maker->fSystemColors[syscol->fToken.fID] : syscol->fColor;
}

int32_t THTMLPageMaker_LinkStyle(THTMLPageMaker* maker, const THTMLElementData*, const THTMLElementMake* make,
                                 TElementStyleEdit* edit, tova_bool fallback)
{
    bool link = fallback != 0;
    if (make && make->fHasLayoutItem)
        link = make->fHasTarget &&
               (make->fEventTargetFlag & (TOVA_MAKE_TARGET_LINK | TOVA_MAKE_TARGET_VISITED_LINK)) != 0;
    if (link) THTMLPageMaker_ApplyLinkStyle(maker, edit);
    return 1;
}

// ---- Default styles ---------------------------------------------------------------------

int32_t THTMLPageMaker_AnchorStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                   TElementStyleEdit* edit)
{
    return THTMLPageMaker_LinkStyle(maker, data, make, edit, tova_false);
}

int32_t THTMLPageMaker_AddressStyle(THTMLPageMaker* maker, const THTMLElementData*, const THTMLElementMake*,
                                    TElementStyleEdit* edit)
{
    THTMLPageMaker_SetDisplayBlock(maker, edit);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_FONT_STYLE, 0, TOVA_STYLE_ENUM_ITALIC);
    return 1;
}

int32_t THTMLPageMaker_BoldStyle(THTMLPageMaker*, const THTMLElementData*, const THTMLElementMake*,
                                 TElementStyleEdit* edit)
{
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_BOLD);
    return 1;
}

int32_t THTMLPageMaker_BigStyle(THTMLPageMaker*, const THTMLElementData*, const THTMLElementMake*,
                                TElementStyleEdit* edit)
{
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, TOVA_STYLE_ENUM_LARGER, 0);
    return 1;
}

int32_t THTMLPageMaker_BlinkStyle(THTMLPageMaker*, const THTMLElementData*, const THTMLElementMake*,
                                  TElementStyleEdit* edit)
{
    TElementStyle_SetBitflag(edit, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, tova_true);
    return 1;
}

int32_t THTMLPageMaker_BlockquoteStyle(THTMLPageMaker* maker, const THTMLElementData*, const THTMLElementMake*,
                                       TElementStyleEdit* edit)
{
    THTMLPageMaker_SetDisplayBlock(maker, edit);
    if (maker->fClass) {
        const int32_t w = TOVA_PAGEMAKER_WORD_BLOCKQUOTE;
        THTMLPageMaker_SetMargins(edit, THTMLPageMaker_LayoutValue(maker, w), THTMLPageMaker_LayoutValue(maker, w + 1),
                                  THTMLPageMaker_LayoutValue(maker, w + 2), THTMLPageMaker_LayoutValue(maker, w + 3));
    }
    return 1;
}

int32_t THTMLPageMaker_BodyStyle(THTMLPageMaker* maker, const THTMLElementData*, const THTMLElementMake*,
                                 TElementStyleEdit* edit)
{
    const int32_t height = maker->fFrameMarginHeight == -1 ? maker->fDefaultMarginHeight : maker->fFrameMarginHeight;
    const int32_t width = maker->fFrameMarginWidth == -1 ? maker->fDefaultMarginWidth : maker->fFrameMarginWidth;
    THTMLPageMaker_SetMargins(edit, height, width, height, width);
    return 1;
}

int32_t THTMLPageMaker_BreakStyle(THTMLPageMaker*, const THTMLElementData*, const THTMLElementMake*,
                                  TElementStyleEdit*)
{
    return 1;
}

int32_t THTMLPageMaker_ButtonStyle(THTMLPageMaker* maker, const THTMLElementData*, const THTMLElementMake* make,
                                   TElementStyleEdit* edit)
{
    int32_t border = TOVA_STYLE_ENUM_OUTSET;
    if (make && make->fHasTarget) {
        TOVA_ASSERT_MSG(make->fEventTargetFlag & TOVA_MAKE_TARGET_BUTTON,
                        "evt->fEventTargetFlag & TOVA_PAGEEVENT_TARGET_BUTTON");
        if (make->fEventTargetFlag & TOVA_MAKE_TARGET_PRESSED) border = TOVA_STYLE_ENUM_INSET;
    }
    THTMLPageMaker_SetBoxBorder(edit, border, 2, 2, 2, 2);
    TElementStyle_SetColor(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, kAnon,
                           THTMLPageMaker_SystemColor(maker, "ButtonFace", 10));
    SetPx(edit, TOVA_STYLE_NAME_PADDING_TOP, 2);
    SetPx(edit, TOVA_STYLE_NAME_PADDING_RIGHT, 16);
    SetPx(edit, TOVA_STYLE_NAME_PADDING_BOTTOM, 2);
    SetPx(edit, TOVA_STYLE_NAME_PADDING_LEFT, 16);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, 0, TOVA_STYLE_ENUM_CENTER);
    TElementStyle_SetInteger(edit, TOVA_STYLE_NAME_FONT_SIZE, 0, kAnon, -6);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_FONT_STYLE, 0, TOVA_STYLE_ENUM_NORMAL);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_FONT_WEIGHT, 0, TOVA_STYLE_ENUM_400);
    TElementStyle_SetString(edit, TOVA_STYLE_NAME_FONT_FAMILY, 0, kAnon, 0);
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_OVERFLOW, 0, TOVA_STYLE_ENUM_HIDDEN);
    return 1;
}

// ---- Attribute styles -------------------------------------------------------------------

int32_t THTMLPageMaker_AppletAttributes(THTMLPageMaker*, const THTMLElementData* data, const THTMLElementMake*,
                                        TElementStyleEdit* edit)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        if (id != kAttrHeight && id != kAttrWidth) return true;
        int32_t n = 0;
        int32_t end = 0;
        if (!THTMLAttr_LeadingNumber(value, length, &n, &end)) return true;
        const int32_t unit = end < length && value[end] == '%' ? TOVA_STYLE_UNIT_PERCENT : TOVA_STYLE_UNIT_PX;
        TElementStyle_SetInteger(edit, id == kAttrHeight ? TOVA_STYLE_NAME_HEIGHT : TOVA_STYLE_NAME_WIDTH, unit, kAnon,
                                 n);
        return true;
    });
    return 1;
}

int32_t THTMLPageMaker_BasefontAttributes(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake*,
                                          TElementStyleEdit*)
{
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        if (id == kAttrSize && THTMLAttr_LeadingNumber(value, length, &n)) maker->fBaseFontSize = n < 1 ? 1 : n > 7 ? 7 : n;
        return true;
    });
    return 1;
}

int32_t THTMLPageMaker_BodyAttributes(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake*,
                                      TElementStyleEdit* edit)
{
    bool out_of_memory = false;
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        switch (id) {
        case kAttrBackground: {
            if (length <= 0) break;
            const TURLString base = maker->fBaseURL ? maker->fBaseURL : maker->fContentURL;
            const URLSchemeInfo* schemes =
                maker->fParser && maker->fParser->fOwner ? maker->fParser->fOwner->fSchemes : nullptr;
            TURLString url{};
            int32_t charset = 0;
            // A tree whose set is not known yet reads as the default set.
            const int32_t own = data->fTree->fCharSet < 0 ? 0 : data->fTree->fCharSet;
            const int32_t rc = WWWUtil_ResolveURL(base, value, length, own, schemes, nullptr, &url, &charset);
            if (rc == TOVA_E_NOMEM) {
                out_of_memory = true;
                return false;
            }
            if (rc != TOVA_E_OK || !url) break;
            // The page's style sheets keep the URL as long as the page's styles live.
            if (!maker->fParser) {
                (void)TFixedString_Delete(url);
                break;
            }
            if (!TCSSDict_RegisterResource(&maker->fParser->fDict, url.fId, TOVA_CSS_RESOURCE_URL)) {
                out_of_memory = true;
                return false;
            }
            TElementStyle_SetURL(edit, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, kAnon, url.fId);
            break;
        }
        case kAttrBgproperties:
            if (tova_ss_iequal_ss(value, length, "fixed", 5))
                TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, 0, TOVA_STYLE_ENUM_FIXED);
            break;
        case kAttrBottommargin:
            if (THTMLAttr_LeadingNumber(value, length, &n)) SetPx(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, n);
            break;
        case kAttrLeftmargin:
            if (THTMLAttr_LeadingNumber(value, length, &n)) SetPx(edit, TOVA_STYLE_NAME_MARGIN_LEFT, n);
            break;
        case kAttrRightmargin:
            if (THTMLAttr_LeadingNumber(value, length, &n)) SetPx(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, n);
            break;
        case kAttrTopmargin:
            if (THTMLAttr_LeadingNumber(value, length, &n)) SetPx(edit, TOVA_STYLE_NAME_MARGIN_TOP, n);
            break;
        default: break;
        }
        return true;
    });
    if (out_of_memory) return 0;
    // The frame margins come second so that they win over the single ones.
    EachAttribute(data, [&](int32_t id, const char* value, int32_t length) {
        int32_t n = 0;
        if (id == kAttrMarginheight && THTMLAttr_LeadingNumber(value, length, &n)) {
            SetPx(edit, TOVA_STYLE_NAME_MARGIN_TOP, n);
            SetPx(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, n);
        } else if (id == kAttrMarginwidth && THTMLAttr_LeadingNumber(value, length, &n)) {
            SetPx(edit, TOVA_STYLE_NAME_MARGIN_LEFT, n);
            SetPx(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, n);
        }
        return true;
    });
    return 1;
}

int32_t THTMLPageMaker_ButtonAttributes(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake*,
                                        TElementStyleEdit* edit)
{
    const bool disabled = HasAttribute(data, kAttrDisabled);
    TElementStyle_SetColor(edit, TOVA_STYLE_NAME_COLOR, 0, kAnon,
                           disabled ? THTMLPageMaker_SystemColor(maker, "GrayText", 8)
                                    : THTMLPageMaker_SystemColor(maker, "ButtonText", 10));
    return 1;
}

// ---- The body's colour rules -----------------------------------------------------------

namespace {

// One author rule of a colour property for the element id (pseudo state -1: none).
bool AddColorRule(TCSSParser* parser, int32_t element_id, int32_t pseudo, int32_t property, uint32_t rgb,
                  uint32_t specificity)
{
    TStyleTuple value{};
    value.fType = TOVA_STYLE_TUPLE_COLOR;
    value.fEnum = kAnon;
    value.uObject.fColor = rgb;
    TCSSSimpleSelector simple{};
    simple.fType = TOVA_CSS_SIMPLE_PSEUDO;
    simple.fFirst.fOffset = uint32_t(pseudo);
    return TCSSParser_AddRule(parser, element_id, pseudo >= 0 ? &simple : nullptr, property, &value,
                              int32_t(specificity)) != 0;
}

int32_t ColorProperty() { return TCSSTables_Lookup(TOVA_CSS_LEX_PROPERTY, "color", 5)->fID; }

}  // namespace

tova_bool THTMLPageMaker_BodyColorRules(THTMLPageMaker* maker, TPageOutline* document, tova_pix element)
{
    TCSSParser* parser = maker->fParser;
    if (!parser) return tova_true;
    const int32_t color = ColorProperty();
    const int32_t background = TCSSTables_Lookup(TOVA_CSS_LEX_PROPERTY, "background-color", 16)->fID;
    const uint32_t s = TCSSSpecificity_Init(TOVA_CSS_ORIGIN_AUTHOR);
    bool ok = true;
    if (maker->fPresetTextColor != TOVA_STYLE_NO_COLOR)
        ok = AddColorRule(parser, TOVA_TOKEN_HTEL_body, -1, color, maker->fPresetTextColor, s) && ok;

    uint32_t bgcolor = TOVA_NO_COLOR, text = TOVA_NO_COLOR;
    const THTMLElementData data{document, element};
    EachAttribute(&data, [&](int32_t id, const char* value, int32_t length) {
        uint32_t* slot = id == kAttrBgcolor ? &bgcolor : id == kAttrText ? &text : nullptr;
        if (slot) {
            const uint32_t rgb = WWWUtil_ColorFromText(value, length);
            if (rgb != TOVA_NO_COLOR) *slot = rgb;
        }
        return true;
    });
    if (text != TOVA_NO_COLOR) ok = AddColorRule(parser, TOVA_TOKEN_HTEL_body, -1, color, text, s) && ok;
    if (bgcolor != TOVA_NO_COLOR) ok = AddColorRule(parser, TOVA_TOKEN_HTEL_body, -1, background, bgcolor, s) && ok;
    ok = THTMLPageMaker_LinkColorRules(maker, document, element) && ok;
    return ok ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_LinkColorRules(THTMLPageMaker* maker, TPageOutline* document, tova_pix element)
{
    TCSSParser* parser = maker->fParser;
    if (!parser) return tova_true;
    const int32_t color = ColorProperty();
    const uint32_t s = TCSSSpecificity_Init(TOVA_CSS_ORIGIN_AUTHOR);
    const uint32_t s1 = TCSSSpecificity_Add(s, 0, 1, 0);
    uint32_t alink = TOVA_NO_COLOR, link = TOVA_NO_COLOR, vlink = TOVA_NO_COLOR;
    const THTMLElementData data{document, element};
    EachAttribute(&data, [&](int32_t id, const char* value, int32_t length) {
        uint32_t* slot = id == kAttrAlink ? &alink : id == kAttrLink ? &link : id == kAttrVlink ? &vlink : nullptr;
        if (slot) {
            const uint32_t rgb = WWWUtil_ColorFromText(value, length);
            if (rgb != TOVA_NO_COLOR) *slot = rgb;
        }
        return true;
    });
    bool ok = true;
    if (link != TOVA_NO_COLOR) ok = AddColorRule(parser, TOVA_TOKEN_HTEL_a, TOVA_CSS_PSEUDO_LINK, color, link, s) && ok;
    if (vlink != TOVA_NO_COLOR)
        ok = AddColorRule(parser, TOVA_TOKEN_HTEL_a, TOVA_CSS_PSEUDO_VISITED, color, vlink, s) && ok;
    if (alink != TOVA_NO_COLOR) {
        ok = AddColorRule(parser, TOVA_TOKEN_HTEL_a, TOVA_CSS_PSEUDO_ACTIVE, color, alink, s1) && ok;
        ok = AddColorRule(parser, TOVA_TOKEN_HTEL_a, TOVA_CSS_PSEUDO_FOCUS, color, alink, s1) && ok;
    }
    return ok ? tova_true : tova_false;
}

// ---- The tables ---------------------------------------------------------------------------

namespace {

struct StyleTables {
    THTMLElementStyleProc fDefault[TOVA_HTML_ELEMENT_COUNT];
    THTMLElementStyleProc fAttributes[TOVA_HTML_ELEMENT_COUNT];
};

constexpr StyleTables LayOutStyleTables()
{
    StyleTables t{};
    t.fDefault[TOVA_TOKEN_HTEL_a] = THTMLPageMaker_AnchorStyle;
    t.fDefault[TOVA_TOKEN_HTEL_address] = THTMLPageMaker_AddressStyle;
    t.fDefault[TOVA_TOKEN_HTEL_b] = THTMLPageMaker_BoldStyle;
    t.fDefault[TOVA_TOKEN_HTEL_strong] = THTMLPageMaker_BoldStyle;
    t.fDefault[TOVA_TOKEN_HTEL_big] = THTMLPageMaker_BigStyle;
    t.fDefault[TOVA_TOKEN_HTEL_blink] = THTMLPageMaker_BlinkStyle;
    t.fDefault[TOVA_TOKEN_HTEL_blockquote] = THTMLPageMaker_BlockquoteStyle;
    t.fDefault[TOVA_TOKEN_HTEL_body] = THTMLPageMaker_BodyStyle;
    t.fDefault[TOVA_TOKEN_HTEL_br] = THTMLPageMaker_BreakStyle;
    t.fDefault[TOVA_TOKEN_HTEL_button] = THTMLPageMaker_ButtonStyle;
    t.fAttributes[TOVA_TOKEN_HTEL_applet] = THTMLPageMaker_AppletAttributes;
    t.fAttributes[TOVA_TOKEN_HTEL_basefont] = THTMLPageMaker_BasefontAttributes;
    t.fAttributes[TOVA_TOKEN_HTEL_body] = THTMLPageMaker_BodyAttributes;
    t.fAttributes[TOVA_TOKEN_HTEL_button] = THTMLPageMaker_ButtonAttributes;
    return t;
}
constexpr StyleTables kTables = LayOutStyleTables();

bool InTable(int32_t id) { return id >= 0 && id < TOVA_HTML_ELEMENT_COUNT; }

}  // namespace

THTMLElementStyleProc THTMLPageMaker_DefaultStyleProc(int32_t element_id)
{
    return InTable(element_id) ? kTables.fDefault[element_id] : nullptr;
}

THTMLElementStyleProc THTMLPageMaker_AttributeStyleProc(int32_t element_id)
{
    return InTable(element_id) ? kTables.fAttributes[element_id] : nullptr;
}

}  // namespace tova2
