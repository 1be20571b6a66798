// Page depot: the host controls of the page's form inputs.
#include "tova/libwww/browser/tova_page_depot_form.h"

#include <cstring>

#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_event.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_input.h"

namespace {

constexpr uint32_t kNoColor = 0xFF000000u;
constexpr int32_t kMeasure = 16;
constexpr int32_t kDefaultFontHeight = 16;

bool HasControlKind(int32_t type) { return type != TOVA_PAGEINPUT_KIND_HIDDEN && type != TOVA_PAGEINPUT_KIND_IMAGE; }

bool IsTextKind(int32_t type)
{
    return type == TOVA_PAGEINPUT_KIND_TEXT || type == TOVA_PAGEINPUT_KIND_PASSWORD ||
           type == TOVA_PAGEINPUT_KIND_FILE || type == TOVA_PAGEINPUT_KIND_TEXTAREA;
}

void* FontOf(TPageDepot* depot, const TPageInputInfo* info)
{
    if (info && info->fFont) return info->fFont;
    return reinterpret_cast<void*>(depot->fDefaultFontMetrics);
}

int32_t FontHeight(TPageDepot* depot, void* font)
{
    int32_t metrics[5] = {0, 0, 0, 0, 0};
    if (font && depot->fPane) TBrowserPane_AWSFontMetrics(depot->fPane, font, metrics);
    const int32_t height = metrics[0] + metrics[1];
    return height > 0 ? height : kDefaultFontHeight;
}

// The recorded value's bytes, pinned until Unpin; nil without a value.
const char* PinValue(TPageDepot* depot, tova_pix input, int32_t* out_length)
{
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    const tova_pix value = TTree_FirstChild(&depot->fTree, input);
    *out_length = 0;
    if (record.fInitialLength < 0 || !value) return nullptr;
    *out_length = record.fInitialLength;
    return static_cast<const char*>(TTree_LockItem(&depot->fTree, value));
}

void Unpin(TPageDepot* depot, tova_pix input, const char* pinned)
{
    if (pinned) TTree_UnlockItem(&depot->fTree, TTree_FirstChild(&depot->fTree, input));
}

// Measures the control in its font; false when the host gives no size.
bool Measure(TPageDepot* depot, void* control, const TPageInputControlSpec* spec, int32_t* out_width,
             int32_t* out_height)
{
    TBrowserControlValue size{};
    size.fProperty = kMeasure;
    size.fRecord = spec;
    size.fFont = spec->fFont;
    if (!TBrowserPane_AWSGetControlValue(depot->fPane, control, &size)) return false;
    *out_width = size.fIndex > 0 ? size.fIndex : 0;
    *out_height = size.fSecondIndex > 0 ? size.fSecondIndex : 0;
    return true;
}

// The creation record with the recorded value pinned in it (Unpin after use).
const char* PinnedSpec(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, TPageInputControlSpec* spec)
{
    TPageDepot_FillControlSpec(depot, input, info, spec);
    int32_t length = 0;
    const char* pinned = PinValue(depot, input, &length);
    spec->fValue = pinned;
    spec->fValueLength = length;
    return pinned;
}

}  // namespace

void TPageInputInfo_Initialize(TPageInputInfo* info, tova_pix form, int32_t charset)
{
    *info = TPageInputInfo{};
    info->fForm = form;
    info->fCharset = charset;
    info->fValueLength = -1;
    info->fMaxLength = -1;
    info->fBackColor = kNoColor;
}

const char* TPageDepot_DefaultButtonCaption(int32_t type)
{
    if (type == 4) return "Submit";
    if (type == 5) return "Reset";
    return nullptr;
}

void TPageDepot_FillControlSpec(TPageDepot* depot, tova_pix input, const TPageInputInfo* info,
                                TPageInputControlSpec* spec)
{
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    *spec = TPageInputControlSpec{};
    spec->fInputType = record.fInputKind;
    spec->fCharset = record.fInitialCharset;
    spec->fMaxLength = -1;
    spec->fChecked = record.fInitialChecked;
    spec->fInput = input;
    spec->fForm = TTree_Parent(&depot->fTree, input);
    spec->fTextColor = record.fColors[0];
    spec->fBackColor = record.fColors[1];
    spec->fSize = record.fSize;
    spec->fMaxLength = record.fMaxLength;
    spec->fRows = record.fRows;
    spec->fColumns = record.fColumns;
    spec->fMultiple = record.fMultiple;
    spec->fDisabled = record.fDisabled;
    spec->fReadOnly = record.fReadOnly;
    TBrowserPane* pane = depot->fPane;
    spec->fHostWindow = pane && pane->fWindow ? pane->fWindow->fHostWindowObject : nullptr;
    spec->fFont = FontOf(depot, info);
    if (!info) return;
    spec->fSelected = info->fSelected;
    spec->fRequired = info->fRequired;
    spec->fFormat = info->fFormat;
    spec->fTextColor = info->fTextColor;
    spec->fBackColor = info->fBackColor;
}

tova_bool TPageDepot_CreateInputControl(TPageDepot* depot, tova_pix input, const TPageInputInfo* info)
{
    if (!depot || !input) return tova_false;
    TPageInput record = TPageDepot_ReadInput(depot, input);
    record.fInputFlag |= TOVA_PAGEINPUT_FLAG_CREATED;
    if (info) {
        record.fSize = info->fSize;
        record.fMaxLength = info->fMaxLength;
        record.fRows = info->fRows;
        record.fColumns = info->fColumns;
        record.fMultiple = info->fMultiple;
        record.fDisabled = info->fDisabled;
        record.fReadOnly = info->fReadOnly;
    }
    if (!HasControlKind(record.fInputKind) || !depot->fPane) {
        TPageDepot_WriteInput(depot, input, record);
        return tova_false;
    }
    TPageDepot_WriteInput(depot, input, record);
    TPageInputControlSpec spec;
    const char* pinned = PinnedSpec(depot, input, info, &spec);
    if (!pinned && (record.fInputKind == 4 || record.fInputKind == 5)) {
        spec.fValue = TPageDepot_DefaultButtonCaption(record.fInputKind);
        spec.fValueLength = int32_t(std::strlen(spec.fValue));
    }
    void* control = TBrowserPane_AWSCreateControl(depot->fPane, &spec, FontHeight(depot, spec.fFont));
    int32_t width = 0, height = 0;
    if (control && !Measure(depot, control, &spec, &width, &height)) width = height = 0;
    Unpin(depot, input, pinned);
    record.fHostWidget = control;
    record.fWidth = width;
    record.fHeight = height;
    record.fColors[0] = spec.fTextColor;
    record.fColors[1] = spec.fBackColor;
    TPageDepot_WriteInput(depot, input, record);
    TPageDepot_SetTargetsControl(depot->fPane, input, control);
    return control ? tova_true : tova_false;
}

tova_bool TPageDepot_UpdateControlSize(TPageDepot* depot, tova_pix input, const TPageInputInfo* info)
{
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (!record.fHostWidget || !depot->fPane) return tova_false;
    TPageInputControlSpec spec;
    const char* pinned = PinnedSpec(depot, input, info, &spec);
    int32_t width = 0, height = 0;
    const bool measured = Measure(depot, record.fHostWidget, &spec, &width, &height);
    Unpin(depot, input, pinned);
    if (!measured || (width == record.fWidth && height == record.fHeight)) return tova_false;
    record.fWidth = width;
    record.fHeight = height;
    TPageDepot_WriteInput(depot, input, record);
    return tova_true;
}

void TPageDepot_PushInputValue(TPageDepot* depot, tova_pix input)
{
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    if (!record.fHostWidget || !depot->fPane) return;
    TBrowserControlValue value{};
    if (record.fInputKind == TOVA_PAGEINPUT_KIND_CHECKBOX || record.fInputKind == TOVA_PAGEINPUT_KIND_RADIO) {
        value.fProperty = PWS_ATTR_CHECKED;
        value.fNumber = record.fInitialChecked ? 1 : 0;
        (void)TBrowserPane_AWSSetControlValue(depot->fPane, record.fHostWidget, &value);
        return;
    }
    // Buttons show their value as their caption.
    if (!IsTextKind(record.fInputKind) && record.fInputKind != 4 && record.fInputKind != 5 && record.fInputKind != 9)
        return;
    int32_t length = 0;
    const char* pinned = PinValue(depot, input, &length);
    value.fProperty = PWS_ATTR_VALUE;
    value.fText = const_cast<char*>(pinned ? pinned : "");
    value.fIndex = length;
    (void)TBrowserPane_AWSSetControlValue(depot->fPane, record.fHostWidget, &value);
    Unpin(depot, input, pinned);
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

void TPageDepot_DestroyInputControl(TPageDepot* depot, tova_pix input)
{
    if (!depot || !input) return;
    TPageInput record = TPageDepot_ReadInput(depot, input);
    if (record.fHostWidget && depot->fPane)
        TBrowserPane_AWSDestroyControl(depot->fPane, record.fHostWidget, record.fInputKind);
    record.fHostWidget = nullptr;
    record.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_SHOWN | TOVA_PAGEINPUT_FLAG_CREATED);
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
}
