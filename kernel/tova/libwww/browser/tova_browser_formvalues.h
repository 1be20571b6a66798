// Session history: what the user typed, ticked and chose in a page's forms,
// kept with the page's entry when the window leaves it and given back to the
// inputs when the page is made again from the history. Values are matched by
// place: the form's among the page's forms, the input's within its form, the
// option's within its select.
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowserHistory;
struct TBrowserHistoryEntry;
struct THistoryPaneNode;
struct TBrowserPane;
struct TPageDepot;

struct TBrowserHistoryOption {
    TBrowserHistoryOption* fNext;
    int32_t fSelected;
};

struct TBrowserHistoryInput {
    TBrowserHistoryInput* fNext;
    int32_t fInputType;  // the page depot's input type
    char* fText;         // text kinds: the text (none: nothing kept)
    int32_t fTextLength;
    int32_t fTextCharset;
    int32_t fChecked;                // check box and radio button
    TBrowserHistoryOption* fOption;  // select: its options' states in order
};

struct TBrowserHistoryForm {
    TBrowserHistoryForm* fNext;
    TBrowserHistoryInput* fInput;
};

// Node flag: the entry's password texts are kept (only while it is current).
inline constexpr uint32_t kBrowserHistoryNode_Passwords = 0x20;

// The values of the pane's page into the entry, reusing its records in order.
void iTBrowserHistory_CaptureFormValues(TBrowserHistory* history, TBrowserPane* pane, TBrowserHistoryEntry* entry);
// The entry is no longer current: its password texts are emptied.
void iTBrowserHistory_WipePasswords(TBrowserHistory* history, TBrowserHistoryEntry* entry);
// The same for the root pane's page only, and for one pane node's page.
void iTBrowserHistory_WipeRootPasswords(TBrowserHistoryEntry* entry);
void iTBrowserHistory_WipeNodePasswords(THistoryPaneNode* node);
// Frees every saved form of the list.
void iTBrowserHistory_DeleteFormValues(TBrowserHistoryForm* first);
// Gives the input the value kept for its place in the current entry; true
// when it took one (the depot then marks it restored).
tova_bool TBrowserHistory_RestoreInputValue(TBrowserHistory* history, TBrowserPane* pane, tova_pix input,
                                            int32_t form_number, int32_t input_number, int32_t option_number);
// A page fetched anew from the network keeps no values of an earlier visit.
void TBrowserHistory_DropFreshFormValues(TBrowserHistory* history, TBrowserPane* pane);
