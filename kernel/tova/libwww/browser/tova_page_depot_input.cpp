// Page depot: the page's forms and the page inputs of their form controls.
#include "tova/libwww/browser/tova_page_depot_input.h"

#include <cstring>

#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_depot_event.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace {

// The form root with its first child, the group of the loose controls.
bool EnsureFormRoot(TPageDepot* depot)
{
    if (!depot->fFormRoot) {
        depot->fFormRoot = TTree_NewZeroItem(&depot->fTree, 1);
        if (!depot->fFormRoot)
            return false;
    }
    if (TTree_FirstChild(&depot->fTree, depot->fFormRoot))
        return true;
    const tova_pix loose = TTree_NewZeroItem(&depot->fTree, 1);
    if (loose)
        TTree_ChainChildAfter(&depot->fTree, depot->fFormRoot, tova_pix_nil, loose);
    return loose != tova_pix_nil;
}

// The child item that holds a control's recorded value, nil none.
tova_pix InitialValueItem(TPageDepot* depot, tova_pix input)
{
    return TTree_FirstChild(&depot->fTree, input);
}

}  // namespace

tova_pix TPageDepot_NewForm(TPageDepot* depot)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    if (!EnsureFormRoot(depot))
        return tova_pix_nil;
    const tova_pix form = TTree_NewZeroItem(&depot->fTree, 1);
    if (form)
        TTree_ChainChildAfter(&depot->fTree, depot->fFormRoot, TTree_LastChild(&depot->fTree, depot->fFormRoot), form);
    return form;
}

tova_pix TPageDepot_NewFormInput(TPageDepot* depot, tova_pix form, int32_t kind)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    if (!EnsureFormRoot(depot))
        return tova_pix_nil;
    const tova_pix owner = form ? form : TTree_FirstChild(&depot->fTree, depot->fFormRoot);
    const tova_pix input = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageInput)));
    if (!input)
        return tova_pix_nil;
    TPageInput record{};
    record.fInputKind = kind;
    record.fWidth = -1;
    record.fHeight = -1;
    record.fInitialLength = -1;
    record.fMaxLength = -1;
    TTree_WriteItem(&depot->fTree, input, record);
    TTree_ChainChildAfter(&depot->fTree, owner, TTree_LastChild(&depot->fTree, owner), input);
    return input;
}

tova_pix TPageDepot_NewInput(TPageDepot* depot, int32_t kind)
{
    return TPageDepot_NewFormInput(depot, tova_pix_nil, kind);
}

TPageInput TPageDepot_ReadInput(TPageDepot* depot, tova_pix input)
{
    return TTree_ReadItem<TPageInput>(&depot->fTree, input);
}

void TPageDepot_WriteInput(TPageDepot* depot, tova_pix input, const TPageInput& record)
{
    TTree_WriteItem(&depot->fTree, input, record);
}

tova_bool TPageDepot_SetInputInitialState(TPageDepot* depot, tova_pix input, const char* text, int32_t length,
                                          int32_t charset, tova_bool checked)
{
    if (!depot || !input || (length > 0 && !text))
        return tova_false;
    tova_pix value = tova_pix_nil;
    if (length >= 0) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        value = TTree_NewZeroItem(&depot->fTree, length + 1);
        if (!value)
            return tova_false;
        if (length > 0) {
            std::memcpy(TTree_LockItem(&depot->fTree, value), text, size_t(length));
            TTree_UnlockItem(&depot->fTree, value);
        }
    }
    if (const tova_pix old = InitialValueItem(depot, input))
        TTree_Remove(&depot->fTree, old);
    if (value)
        TTree_ChainChildAfter(&depot->fTree, input, tova_pix_nil, value);
    TPageInput record = TPageDepot_ReadInput(depot, input);
    record.fInitialLength = length < 0 ? -1 : length;
    record.fInitialCharset = charset;
    record.fInitialChecked = checked ? tova_true : tova_false;
    TPageDepot_WriteInput(depot, input, record);
    return tova_true;
}

int32_t TPageDepot_InputInitialValue(TPageDepot* depot, tova_pix input, char* buffer, int32_t size)
{
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    const tova_pix value = InitialValueItem(depot, input);
    if (record.fInitialLength < 0 || !value)
        return -1;
    if (buffer && size > 0) {
        const int32_t n = record.fInitialLength < size ? record.fInitialLength : size;
        std::memcpy(buffer, TTree_LockItem(&depot->fTree, value), size_t(n));
        TTree_UnlockItem(&depot->fTree, value);
    }
    return record.fInitialLength;
}

namespace {

void ResetControl(TPageDepot* depot, tova_pix input)
{
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    TBrowserPane* pane = depot->fPane;
    if (!record.fHostWidget || !pane)
        return;
    TPWSAttribute attribute{};
    switch (record.fInputKind) {
    case TOVA_PAGEINPUT_KIND_CHECKBOX:
    case TOVA_PAGEINPUT_KIND_RADIO:
        attribute.fCode = PWS_ATTR_CHECKED;
        attribute.fValue[0] = record.fInitialChecked ? 1 : 0;
        (void)TBrowserPane_SetWidgetProperty(pane, record.fHostWidget, &attribute);
        break;
    case TOVA_PAGEINPUT_KIND_TEXT:
    case TOVA_PAGEINPUT_KIND_PASSWORD:
    case TOVA_PAGEINPUT_KIND_FILE:
    case TOVA_PAGEINPUT_KIND_TEXTAREA: {
        // A control the page gave no value starts empty. The value is pinned
        // only for the call: the widget copies what it keeps.
        const tova_pix value = InitialValueItem(depot, input);
        const bool given = record.fInitialLength >= 0 && value;
        attribute.fCode = PWS_ATTR_VALUE;
        attribute.fValue[0] = given ? reinterpret_cast<intptr_t>(TTree_LockItem(&depot->fTree, value))
                                    : reinterpret_cast<intptr_t>("");
        attribute.fValue[1] = given ? record.fInitialLength : 0;
        attribute.fValue[2] = record.fInitialCharset;
        (void)TBrowserPane_SetWidgetProperty(pane, record.fHostWidget, &attribute);
        if (given)
            TTree_UnlockItem(&depot->fTree, value);
        break;
    }
    default: break;  // buttons, hidden and image inputs have no state a user changes
    }
}

}  // namespace

void TPageDepot_ResetForm(TPageDepot* depot, tova_pix form)
{
    if (!depot || !form)
        return;
    for (tova_pix input = TTree_FirstChild(&depot->fTree, form); input; input = TTree_Next(&depot->fTree, input))
        ResetControl(depot, input);
    // The controls hold their page's state again: nothing of them is edited.
    TPageFocusState* state = depot->fPane ? TPageDepot_KeptFocusState(depot->fPane) : nullptr;
    for (int32_t i = 0; state && i < state->fMadeCount; ++i) {
        TPageFocusTarget* target = &state->fMade[i];
        if (target->fPageInput && TTree_Parent(&depot->fTree, target->fPageInput) == form)
            TPageDepot_SaveInputState(depot->fPane, target);
    }
}
