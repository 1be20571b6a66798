// Session history: the saved values of a page's form inputs.
#include "tova/libwww/browser/tova_browser_formvalues.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

constexpr int32_t kErrorTextBudget = 8;
// Loads that make the page anew whatever the cache holds: a reload, a
// multi-content's root and a load not to be shared.
constexpr uint32_t kNotFetchedBy = 0x130000;

template <typename T>
T* NewRecord()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    return static_cast<T*>(tova_std_memory_zeroalloc(sizeof(T)));
}

bool IsTextKind(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE ||
           type == TOVA_PAGEINPUT_TEXTAREA;
}

void FreeOptions(TBrowserHistoryOption* option)
{
    while (option) {
        TBrowserHistoryOption* next = option->fNext;
        tova_std_memory_free(option);
        option = next;
    }
}

// The saved input made ready for a type: what it held for another type goes.
void iTBrowserHistory_SetInputType(TBrowserHistoryInput* saved, int32_t type)
{
    TOVA_ASSERT_MSG(type >= 0 && type < TOVA_PAGEINPUT_TYPES, "0 <= in_new_type && in_new_type < TOVA_PAGEINPUT_TYPES");
    if (saved->fInputType == type) return;
    if (saved->fText) tova_std_memory_free(saved->fText);
    FreeOptions(saved->fOption);
    TBrowserHistoryInput* next = saved->fNext;
    *saved = TBrowserHistoryInput{};
    saved->fNext = next;
    saved->fInputType = type;
}

// The n-th record of a list, appended (zeroed) when the list is shorter; nil without memory.
template <typename T>
T* NthRecord(T** first, int32_t n)
{
    T** link = first;
    for (int32_t i = 0;; ++i) {
        if (!*link) {
            *link = NewRecord<T>();
            if (!*link) return nullptr;
        }
        if (i == n) return *link;
        link = &(*link)->fNext;
    }
}

template <typename T>
T* FindRecord(T* first, int32_t n)
{
    for (; first && n > 0; --n) first = first->fNext;
    return first;
}

struct CaptureState {
    TBrowserHistory* fHistory;
    TPageDepot* fDepot;
    int32_t fTextTotal;
    bool fTold;
};

void CaptureText(CaptureState* state, TBrowserHistoryInput* saved, const TPageInputValue& value)
{
    const int32_t length = value.fText ? TString_Length(value.fText) : 0;
    const int32_t budget = state->fHistory->fClass ? state->fHistory->fClass->fTextBudget : -1;
    if (saved->fText) tova_std_memory_free(saved->fText);
    saved->fText = nullptr;
    saved->fTextLength = 0;
    if (budget > 0 && state->fTextTotal + length > budget) {
        if (!state->fTold && state->fHistory->fWindow)
            (void)TBrowser_PostErrorNotice(state->fHistory->fBrowser, 1, &state->fHistory->fWindow->fRootPane,
                                           kErrorTextBudget, 0, 0);
        state->fTold = true;
        return;
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy) return;
    if (length > 0) std::memcpy(copy, tova_std_vhandle_lock(value.fText), size_t(length));
    if (length > 0) tova_std_vhandle_unlock(value.fText);
    copy[length] = 0;
    state->fTextTotal += length;
    saved->fText = copy;
    saved->fTextLength = length;
    saved->fTextCharset = value.fSecond;
}

// The selected state of each option of the select, in order (those in groups included).
bool iTBrowserHistory_CaptureOption(CaptureState* state, tova_pix select, TBrowserHistoryInput* saved)
{
    for (int32_t n = 0;; ++n) {
        const tova_pix at = TPageDepot_NthOption(state->fDepot, select, tova_pix_nil, n);
        if (!at) return true;
        TBrowserHistoryOption* kept = NthRecord(&saved->fOption, n);
        if (!kept) return false;
        TPageInputValue value{};
        const bool got = TPageDepot_GetInputValue(state->fDepot, at, &value, tova_false) != 0;
        TOVA_ASSERT_MSG(!got || value.fValueType == TOVA_PAGEINPUT_VALUE_SELECTED, "an option without its selection");
        kept->fSelected = got && value.fNumber ? 1 : 0;
        TPageInputValue_Reset(&value, tova_false);
    }
}

// Where a pane's form values are kept in a step: the root's in the entry,
// a frame's in its node.
// The frame's node is pinned while the slot lives (the entry is pinned by
// whoever gave it).
class FormSlot {
public:
    FormSlot(TBrowserHistoryEntry* entry, TBrowserHistory* history, const TBrowserPane* pane)
        : fNode(history, Frame(entry, history, pane))
    {
        if (fNode) {
            fForms = &fNode->fForms;
            fFlags = &fNode->fNodeFlags;
        } else if (entry && history && history->fWindow && pane == &history->fWindow->fRootPane) {
            fForms = &entry->fForms;
            fFlags = &entry->fNodeFlags;
        }
    }
    FormSlot(const FormSlot&) = delete;
    FormSlot& operator=(const FormSlot&) = delete;

    TBrowserHistoryForm** fForms = nullptr;
    uint32_t* fFlags = nullptr;

private:
    // Values recorded for another page than the frame shows now are not its.
    static tova_pix Frame(TBrowserHistoryEntry* entry, TBrowserHistory* history, const TBrowserPane* pane)
    {
        if (!entry || !history || !history->fWindow || !pane || pane == &history->fWindow->fRootPane)
            return tova_pix_nil;
        return iTBrowserHistory_ShownPaneNode(history, entry, pane);
    }
    const THistoryNodePin fNode;
};

// The current step's slot of the pane, its entry pinned with it.
class CurrentSlot {
public:
    CurrentSlot(TBrowserHistory* history, const TBrowserPane* pane)
        : fEntry(history, history ? history->fCurrentEntry : tova_pix_nil), fSlot(fEntry.Get(), history, pane),
          fForms(fSlot.fForms), fFlags(fSlot.fFlags)
    {
    }

private:
    const THistoryEntryPin fEntry;
    const FormSlot fSlot;

public:
    TBrowserHistoryForm** const fForms;
    uint32_t* const fFlags;
};

void WipeForms(TBrowserHistoryForm* forms, uint32_t* flags)
{
    *flags &= ~kBrowserHistoryNode_Passwords;
    for (TBrowserHistoryForm* form = forms; form; form = form->fNext)
        for (TBrowserHistoryInput* input = form->fInput; input; input = input->fNext)
            if (input->fInputType == TOVA_PAGEINPUT_PASSWORD && input->fText) {
                // The text keeps its block; only what it says goes.
                std::memset(input->fText, 0, size_t(input->fTextLength));
                input->fTextLength = 0;
            }
}

void WipeNodes(TBrowserHistory* history, tova_pix pix)
{
    while (pix) {
        const THistoryNodePin node{history, pix};
        WipeForms(node->fForms, &node->fNodeFlags);
        WipeNodes(history, node->fFirstSubPane);
        pix = node->fNextSibling;
    }
}

}  // namespace

void iTBrowserHistory_CaptureFormValues(TBrowserHistory* history, TBrowserPane* pane, TBrowserHistoryEntry* entry)
{
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    const FormSlot slot{entry, history, pane};
    if (!slot.fForms || !depot || !depot->fFormRoot) return;
    // With form keeping off no input is given its value back, so none is kept.
    if (depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_NO_INPUT_RECALL)) return;
    CaptureState state{history, depot, 0, false};
    TTree* tree = &depot->fTree;
    int32_t form_number = 0;
    for (tova_pix form = TTree_FirstChild(tree, depot->fFormRoot); form; form = TTree_Next(tree, form)) {
        TBrowserHistoryForm* saved_form = NthRecord(slot.fForms, form_number++);
        if (!saved_form) return;
        int32_t input_number = 0;
        for (tova_pix input = TTree_FirstChild(tree, form); input; input = TTree_Next(tree, input)) {
            TBrowserHistoryInput* saved = NthRecord(&saved_form->fInput, input_number++);
            if (!saved) return;
            const TPageInput record = TPageDepot_ReadInput(depot, input);
            iTBrowserHistory_SetInputType(saved, record.fInputType);
            TPageInputValue value{};
            if (IsTextKind(record.fInputType)) {
                if (TPageDepot_GetInputValue(depot, input, &value, tova_false)) CaptureText(&state, saved, value);
            } else if (record.fInputType == TOVA_PAGEINPUT_CHECKBOX || record.fInputType == TOVA_PAGEINPUT_RADIO) {
                const bool got = TPageDepot_GetInputValue(depot, input, &value, tova_false) != 0;
                TOVA_ASSERT_MSG(!got || value.fValueType == TOVA_PAGEINPUT_VALUE_CHECKED, "a mark without its state");
                saved->fChecked = got && value.fNumber ? 1 : 0;
            } else if (record.fInputType == TOVA_PAGEINPUT_SELECT) {
                if (!iTBrowserHistory_CaptureOption(&state, input, saved)) return;
            }
            TPageInputValue_Reset(&value, tova_false);
        }
    }
    *slot.fFlags |= kBrowserHistoryNode_Passwords;
}

void iTBrowserHistory_WipePasswords(TBrowserHistory* history, TBrowserHistoryEntry* entry)
{
    if (!entry) return;
    iTBrowserHistory_WipeRootPasswords(entry);
    WipeNodes(history, entry->fRootNode);
}

void iTBrowserHistory_WipeRootPasswords(TBrowserHistoryEntry* entry)
{
    if (entry) WipeForms(entry->fForms, &entry->fNodeFlags);
}

void iTBrowserHistory_WipeNodePasswords(THistoryPaneNode* node)
{
    if (node) WipeForms(node->fForms, &node->fNodeFlags);
}

void iTBrowserHistory_DeleteFormValues(TBrowserHistoryForm* first)
{
    while (first) {
        TBrowserHistoryForm* next_form = first->fNext;
        for (TBrowserHistoryInput* input = first->fInput; input;) {
            TBrowserHistoryInput* next = input->fNext;
            if (input->fText) tova_std_memory_free(input->fText);
            FreeOptions(input->fOption);
            tova_std_memory_free(input);
            input = next;
        }
        tova_std_memory_free(first);
        first = next_form;
    }
}

tova_bool TBrowserHistory_RestoreInputValue(TBrowserHistory* history, TBrowserPane* pane, tova_pix input,
                                            int32_t form_number, int32_t input_number, int32_t option_number)
{
    const CurrentSlot slot{history, pane};
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!slot.fForms || !depot) return tova_false;
    const TBrowserHistoryForm* form = FindRecord(*slot.fForms, form_number);
    const TBrowserHistoryInput* saved = form ? FindRecord(form->fInput, input_number) : nullptr;
    if (!saved) return tova_false;
    TPageInput record = TPageDepot_ReadInput(depot, input);
    // An option takes its select's saved selection; what another kind of
    // input saved at that place (the page has changed since) is not its.
    const int32_t wanted = record.fInputType == TOVA_PAGEINPUT_OPTION ? int32_t(TOVA_PAGEINPUT_SELECT) : record.fInputType;
    if (saved->fInputType != wanted) return tova_false;
    switch (saved->fInputType) {
    case TOVA_PAGEINPUT_PASSWORD:
        if (!(*slot.fFlags & kBrowserHistoryNode_Passwords)) return tova_false;
        [[fallthrough]];
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_FILE:
    case TOVA_PAGEINPUT_TEXTAREA: {
        TString text;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
            text = String_NewSS(saved->fText ? saved->fText : "", saved->fText ? saved->fTextLength : 0);
        }
        // Without memory for the copy the input keeps the page's value.
        if (text) {
            if (record.fValue) tova_std_vhandle_free(record.fValue);
            record.fValue = text;
            if (saved->fText) record.fCharset = saved->fTextCharset;
            TPageDepot_WriteInput(depot, input, record);
        }
        return tova_true;
    }
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO:
        record.fInputFlag = saved->fChecked ? record.fInputFlag | TOVA_PAGEINPUT_FLAG_CHECKED
                                            : record.fInputFlag & ~uint32_t(TOVA_PAGEINPUT_FLAG_CHECKED);
        TPageDepot_WriteInput(depot, input, record);
        return tova_true;
    case TOVA_PAGEINPUT_SELECT: {
        const TBrowserHistoryOption* option = FindRecord(saved->fOption, option_number);
        if (!option || record.fInputType != TOVA_PAGEINPUT_OPTION) return tova_false;
        record.fInputFlag = option->fSelected ? record.fInputFlag | TOVA_PAGEINPUT_FLAG_SELECTED
                                              : record.fInputFlag & ~uint32_t(TOVA_PAGEINPUT_FLAG_SELECTED);
        TPageDepot_WriteInput(depot, input, record);
        return tova_true;
    }
    default:
        TOVA_ASSERT_MSG(saved->fInputType <= TOVA_PAGEINPUT_SELECT, "tova_false");
        return tova_false;
    }
}

void TBrowserHistory_DropFreshFormValues(TBrowserHistory* history, TBrowserPane* pane)
{
    const CurrentSlot slot{history, pane};
    TContent* content = pane ? pane->fPageContent : nullptr;
    // A page that is a new step has no entry yet: the current one is the page left's.
    if (content && pane->fHistoryStepContent == content) return;
    if (!slot.fForms || !*slot.fForms || !content) return;
    const TContentSpec* spec = TContent_Spec(content);
    const TURLString url = TContent_URL(content);
    // Only a page the cache gives back is the one the user typed into: the
    // handset drops the values of a page fetched again, on a step back to
    // a page the cache no longer holds too.
    const bool fetched = spec && spec->fCacheType == 0 && url && (TURLString_IsHTTP(url) || TURLString_IsHTTPS(url));
    if (!(TContent_By(content) & kNotFetchedBy) && !fetched) return;
    iTBrowserHistory_DeleteFormValues(*slot.fForms);
    *slot.fForms = nullptr;
}
