// Page depot: the host controls of the page's form inputs.
#include "tova/libwww/depot/tova_page_depot_form.h"

#include <cstring>

#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

constexpr uint32_t kNoColor = 0xFF000000u;
constexpr int32_t kDefaultFontHeight = 16;
constexpr int32_t kJapaneseLangSet = 1;
constexpr int32_t kUTF16BE = 33;

bool HasControlKind(int32_t type)
{
    return type != TOVA_PAGEINPUT_HIDDEN && type != TOVA_PAGEINPUT_IMAGE && type != TOVA_PAGEINPUT_OPTION &&
           type != TOVA_PAGEINPUT_OPTGROUP;
}

void* FontOf(TPageDepot* depot, const TPageInputInfo* info, const TPageInput& record)
{
    if (info && info->fFont) return info->fFont;
    if (!info && record.fFont) return record.fFont;
    return reinterpret_cast<void*>(depot->fDefaultFontMetrics);
}

int32_t FontHeight(TPageDepot* depot, void* font)
{
    int32_t metrics[5] = {0, 0, 0, 0, 0};
    if (font && depot->fPane) TBrowserPane_AWSFontMetrics(depot->fPane, font, metrics);
    const int32_t height = metrics[0] + metrics[1];
    return height > 0 ? height : kDefaultFontHeight;
}

// Measures the control in its font; false when the host gives no size.
bool Measure(TPageDepot* depot, void* control, const TPWSControlDesc* desc, int32_t* out_width, int32_t* out_height)
{
    TPWSAttribute size{};
    size.fCode = PWS_ATTR_MEASURE;
    size.fValue[0] = reinterpret_cast<intptr_t>(desc);
    if (!TBrowserPane_AWSGetControlValue(depot->fPane, control, &size)) return false;
    *out_width = size.fValue[1] > 0 ? int32_t(size.fValue[1]) : 0;
    *out_height = size.fValue[2] > 0 ? int32_t(size.fValue[2]) : 0;
    return true;
}

// The control information with the current value pinned in it (Unpin after use).
TString PinnedInfo(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, TPWSControlDesc* desc)
{
    TPageDepot_FillControlInfo(depot, input, info, desc);
    const TString value = TPageDepot_ReadInput(depot, input).fValue;
    if (!value) return value;
    desc->fValue = static_cast<const char*>(tova_std_vhandle_lock(value));
    desc->fValueLength = TString_Length(value);
    return value;
}

void Unpin(TString pinned)
{
    if (pinned) tova_std_vhandle_unlock(pinned);
}

}  // namespace

void TPageInputInfo_Initialize(TPageInputInfo* info, tova_pix form, int32_t charset)
{
    *info = TPageInputInfo{};
    info->fForm = form;
    info->fCharset = charset;
    info->fValueLength = -1;
    info->fMaxLength = -1;
    info->fInputMode = -1;
    info->fBackColor = kNoColor;
}

TString TPageDepot_DefaultButtonCaption(TPageDepot* depot, int32_t type, int32_t charset)
{
    (void)depot;
    if (type != TOVA_PAGEINPUT_SUBMIT && type != TOVA_PAGEINPUT_RESET) return tova_vhandle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // A Japanese page names its buttons in Japanese: "send" and the katakana "reset", in UTF-16BE.
    constexpr char kSend[] = {char(0x90), char(0x01), char(0x4F), char(0xE1)};
    constexpr char kReset[] = {char(0x30), char(0xEA), char(0x30), char(0xBB), char(0x30), char(0xC3), char(0x30), char(0xC8)};
    if (CharSetInfo_GetLangSet(charset < 0 ? 0 : charset) == kJapaneseLangSet) {
        TString text = String_NewSS("", 0);
        if (!text) return text;
        TStringCookie cookie;
        TStringCookie_Open(text, &cookie);
        const bool send = type == TOVA_PAGEINPUT_SUBMIT;
        const bool made = TStringCookie_AppendConvertedSS(text, &cookie, send ? kSend : kReset,
                                                          send ? int32_t(sizeof kSend) : int32_t(sizeof kReset),
                                                          charset, kUTF16BE, nullptr);
        (void)TStringCookie_Close(text, &cookie);
        if (made && TString_Length(text) > 0) return text;
        tova_std_vhandle_free(text);
    }
    return String_NewCS(type == TOVA_PAGEINPUT_SUBMIT ? "Submit" : "Reset");
}

void TPageDepot_FillControlInfo(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, TPWSControlDesc* desc)
{
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    const uint32_t flags = record.fInputFlag;
    *desc = TPWSControlDesc{};
    desc->fKind = record.fInputType;
    desc->fPix = input;
    desc->fCharset = record.fCharset;
    desc->fChecked = (flags & TOVA_PAGEINPUT_FLAG_CHECKED) ? tova_true : tova_false;
    desc->fMultiple = (flags & TOVA_PAGEINPUT_FLAG_MULTIPLE) ? tova_true : tova_false;
    desc->fSelected = (flags & TOVA_PAGEINPUT_FLAG_SELECTED) ? tova_true : tova_false;
    desc->fDisabled = (flags & TOVA_PAGEINPUT_FLAG_DISABLED) ? tova_true : tova_false;
    desc->fReadOnly = (flags & TOVA_PAGEINPUT_FLAG_READONLY) ? tova_true : tova_false;
    desc->fForeColor = record.fColors[0];
    desc->fBackColor = record.fColors[1];
    // A select shows one row at least, when the page asks for none.
    const bool select = record.fInputType == TOVA_PAGEINPUT_SELECT;
    desc->fSize = select && record.fSize < 1 ? 1 : record.fSize;
    desc->fMaxLength = record.fMaxLength;
    desc->fInfoWord = record.fInputMode;
    desc->fRows = select ? record.fOptionCount : record.fRows;
    desc->fColumns = record.fColumns;
    // The depot keeps no direction of its own: every control runs left to right.
    desc->fRightToLeft = 0;
    desc->fCreateFlag = 0;
    TBrowserPane* pane = depot->fPane;
    desc->fWindow = pane ? pane->fWindow : nullptr;
    desc->fOwnerPane = pane ? TPLPlate{pane->fPlate} : kPLPlate_Nil;
    desc->fFont = FontOf(depot, info, record);
    if (!info) return;
    desc->fInfoString = info->fFormat;
    desc->fForeColor = info->fTextColor;
    desc->fBackColor = info->fBackColor;
}

tova_bool TPageDepot_CreateInputControl(TPageDepot* depot, tova_pix input, const TPageInputInfo* info)
{
    if (!depot || !input) return tova_false;
    TPageInput record = TPageDepot_ReadInput(depot, input);
    record.fInputFlag |= TOVA_PAGEINPUT_FLAG_CREATED;
    TPageDepot_WriteInput(depot, input, record);
    if (!HasControlKind(record.fInputType) || !depot->fPane) return tova_false;
    TPWSControlDesc desc;
    const TString pinned = PinnedInfo(depot, input, info, &desc);
    void* control = TBrowserPane_AWSCreateControl(depot->fPane, &desc, FontHeight(depot, desc.fFont));
    int32_t width = 0, height = 0;
    if (control && !Measure(depot, control, &desc, &width, &height)) width = height = 0;
    Unpin(pinned);
    if (!control) (void)TBrowser_PostErrorNotice(TBrowserPane_Browser(depot->fPane), 2, depot->fPane, 2, 0, 0);
    record = TPageDepot_ReadInput(depot, input);
    record.fHostWidget = control;
    record.fFont = desc.fFont;
    record.fReportedWidth = record.fWidth = width;
    record.fReportedHeight = record.fHeight = height;
    record.fColors[0] = desc.fForeColor;
    record.fColors[1] = desc.fBackColor;
    TPageDepot_WriteInput(depot, input, record);
    TPageDepot_SetTargetsControl(depot->fPane, input, control);
    return control ? tova_true : tova_false;
}

tova_bool TPageDepot_UpdateControlSize(TPageDepot* depot, tova_pix input, const TPageInputInfo* info)
{
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (!record.fHostWidget || !depot->fPane) return tova_false;
    TPWSControlDesc desc;
    const TString pinned = PinnedInfo(depot, input, info, &desc);
    int32_t width = 0, height = 0;
    const bool measured = Measure(depot, record.fHostWidget, &desc, &width, &height);
    Unpin(pinned);
    if (!measured) return tova_false;
    const bool changed = width != record.fWidth || height != record.fHeight;
    record.fFont = desc.fFont;
    record.fReportedWidth = record.fWidth = width;
    record.fReportedHeight = record.fHeight = height;
    TPageDepot_WriteInput(depot, input, record);
    return changed ? tova_true : tova_false;
}

tova_bool TPageDepot_RestyleInputControl(TPageDepot* depot, tova_pix input)
{
    return TPageDepot_UpdateControlSize(depot, input, nullptr);
}

tova_bool TPageDepot_SetInputSize(TPageDepot* depot, tova_pix input, int32_t size)
{
    TPageInput record = TPageDepot_ReadInput(depot, input);
    const int32_t type = record.fInputType;
    const bool text = type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE ||
                      type == TOVA_PAGEINPUT_TEXTAREA;
    if ((!text && type != TOVA_PAGEINPUT_SELECT) || record.fSize == size) return tova_false;
    record.fSize = size;
    TPageDepot_WriteInput(depot, input, record);
    return TPageDepot_RestyleInputControl(depot, input);
}

tova_bool TPageDepot_SetTextAreaSize(TPageDepot* depot, tova_pix input, int32_t which, int32_t value)
{
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (record.fInputType != TOVA_PAGEINPUT_TEXTAREA) return tova_false;
    int32_t& word = which ? record.fColumns : record.fRows;
    if (word == value) return tova_false;
    word = value;
    TPageDepot_WriteInput(depot, input, record);
    return TPageDepot_RestyleInputControl(depot, input);
}

void TPageDepot_HideInputWidget(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input) return;
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (!record.fHostWidget || !(record.fInputFlag & TOVA_PAGEINPUT_FLAG_SHOWN)) return;
    record.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_SHOWN);
    TPageDepot_WriteInput(depot, input, record);
    if (depot->fPane) (void)TBrowserPane_AWSShowControl(depot->fPane, nullptr, record.fHostWidget, tova_false);
}

void TPageDepot_HideControlsOutOfView(TPageDepot* depot)
{
    if (!depot || !depot->fPane || !depot->fFormRoot) return;
    TRect view{};
    TBrowserPane_PageView(depot->fPane, &view);
    const TPageEventTree* events = depot->fEventTree;
    TTree* records = &depot->fTree;
    for (tova_pix form = TTree_FirstChild(records, depot->fFormRoot); form; form = TTree_Next(records, form))
        for (tova_pix input = TTree_FirstChild(records, form); input; input = TTree_Next(records, input)) {
            const TPageInput record = TPageDepot_ReadInput(depot, input);
            if (!record.fHostWidget || !record.fElement || !(record.fInputFlag & TOVA_PAGEINPUT_FLAG_SHOWN)) continue;
            // The element's boxes as the layout has them now; a layout that
            // cannot tell yet leaves the control as it is.
            const tova_pix target = TPageDepot_InputEventTarget(depot, input);
            const uintptr_t element = target ? TPageDepot_ReadEventTarget(depot, target).fLayoutElement : 0;
            TRect bounds{}, meet{};
            int32_t start_x = 0, start_y = 0;
            uint32_t found = 0;
            const int32_t placed = element && events && events->fElementBounds
                                       ? events->fElementBounds(events->fUser, element, &bounds, &start_x, &start_y, &found)
                                       : 0;
            if (placed == -2) continue;
            if (placed != 1 || TRect_IsEmpty(&bounds) || !TRect_IntersectRect(&view, &bounds, &meet))
                TPageDepot_HideInputWidget(depot, input);
        }
}

void TPageDepot_DestroyInputControl(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input) return;
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (record.fHostWidget && depot->fPane)
        TBrowserPane_AWSDestroyControl(depot->fPane, record.fHostWidget, record.fInputType);
    record.fHostWidget = nullptr;
    record.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_SHOWN | TOVA_PAGEINPUT_FLAG_CREATED);
    // Its options held the same control.
    if (record.fInputType == TOVA_PAGEINPUT_SELECT)
        for (tova_pix at = TTree_FirstChild(&depot->fTree, input); at; at = TTree_Next(&depot->fTree, at)) {
            TPageInput option = TPageDepot_ReadInput(depot, at);
            option.fHostWidget = nullptr;
            TPageDepot_WriteInput(depot, at, option);
            for (tova_pix in = TTree_FirstChild(&depot->fTree, at); in; in = TTree_Next(&depot->fTree, in)) {
                TPageInput grouped = TPageDepot_ReadInput(depot, in);
                grouped.fHostWidget = nullptr;
                TPageDepot_WriteInput(depot, in, grouped);
            }
        }
    TPageDepot_WriteInput(depot, input, record);
    TPageDepot_SetTargetsControl(depot->fPane, input, nullptr);
}

void TPageDepot_TidyForms(TPageDepot* depot)
{
    if (!depot->fFormRoot) return;
    TTree* tree = &depot->fTree;
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form))
        for (tova_pix input = TTree_FirstChild(tree, form); input; input = TTree_Next(tree, input))
            if (TPageDepot_ReadInput(depot, input).fHostWidget) TPageDepot_DestroyInputControl(depot, input);
    TPageDepot_FreeFormTexts(depot);
}
