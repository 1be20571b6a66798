// Widget toolkit: the list of options behind a select element, shared by the list box and the choice's drop-down list.
//
// A list keeps its entries (options and group labels) in a list of records
// in fixed memory, because the plate itself may move at any allocating call;
// each entry's text and line table are relocatable blocks, locked only while
// they are read. Positions count every entry from 0; option indexes, which
// the page uses, skip the group labels.
#pragma once

#include "tova/libplate/plplate.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/string/tova_string.h"

inline constexpr uint32_t PLLIST_FLAG_EDITING = 0x01;
inline constexpr uint32_t PLLIST_FLAG_MULTIPLE = 0x02;
inline constexpr uint32_t PLLIST_FLAG_DROPDOWN = 0x04;
inline constexpr uint32_t PLLIST_FLAG_CLOSE_REQUEST = 0x08;

inline constexpr uint32_t PLLIST_ITEMFLAG_NONE = 0;
inline constexpr uint32_t PLLIST_ITEMFLAG_NORMAL = 0x01;
inline constexpr uint32_t PLLIST_ITEMFLAG_OPTGROUP_LABEL = 0x02;
inline constexpr uint32_t PLLIST_ITEMFLAG_OPTGROUP_ITEM = 0x04;
inline constexpr uint32_t PLLIST_ITEMFLAG_SELECTED = 0x10;
inline constexpr uint32_t PLLIST_ITEMFLAG_DISABLED = 0x20;

inline constexpr int32_t kPLList_EmptyItemWidth = 30;
inline constexpr int32_t kPLList_EmptyItemHeight = 17;
inline constexpr int32_t kPLList_ItemMargin = 2;
inline constexpr int32_t kPLList_GroupIndent = 10;
// A browser pane flag: the pane repaints its invalid area by its own update,
// so a drop-down list reaching out of the pane is drawn again from the root.
inline constexpr uint32_t kPLBrowserPane_DeferredPaint = 0x10;

// An entry; the list's handle of an entry (its pix) also names a group.
struct TPLListItem {
    tova_vhandle fText;  // a TString, never nil once stored
    uint32_t fFlags;
    void* fFont;
    int32_t fWidth;
    int32_t fLineHeight;
    tova_pix fPageInputPix;
    tova_pix fGroup;  // a label's own handle; nil for options
    int32_t fLineNum;
    int32_t fLineCap;       // in blocks of 5 lines
    tova_vhandle fLineInfo;  // per line: start byte, byte length
};

struct TPLList {
    int32_t fCharset;  // -1 until applied
    void* fFont;
    int32_t fSize;
    int32_t fItemWidth;
    int32_t fItemHeight;
    int32_t fItemNum;
    uint32_t fFlags;
    tova_pix fSelected;
    tova_pix fCaret;
    int32_t fCaretPos;
    tova_pix fTop;
    int32_t fTopPos;
    int32_t fTopLine;
    TPLPlate fScrollBar;
    TPLPlate fOwnerChoice;
    TSpecList* fEntries;  // fixed memory, owned
    int32_t fAlign;
    const uint32_t* fColorBlock;  // the owner's list block, kept for it
    // The entry of the option last found by its index, nil once an entry
    // comes or goes: the page asks the options' states in turn, and each
    // search from the top cost options squared.
    tova_pix fFoundItem;
    int32_t fFoundIndex;
    int32_t fFoundPosition;
    // The lines of all entries, kept as entries come, go and wrap: the
    // scroll bar asks for it at every entry added, and a sum over the
    // entries each time cost a long list its square.
    int32_t fLineTotal;
};

// The list block of a list style (and of the choice style, for its drop-down).
struct TPLListColors {
    uint32_t fBarWidth;
    uint32_t fKnobMinSize;
    uint32_t fBack[7];  // disabled, selected, caret, caret+selected, disabled+caret, disabled+selected, all three
    uint32_t fFore[7];
};
inline constexpr int32_t kPLListColors_Words = 16;
void TPLListColors_SetDefault(uint32_t* block);

// Words of the list class style: colours, box groups, border colours, then the list block.
inline constexpr int32_t kPLListStyle_Fore = 0;
inline constexpr int32_t kPLListStyle_Back = 1;
inline constexpr int32_t kPLListStyle_Margin = 2;
inline constexpr int32_t kPLListStyle_BorderWidth = 6;
inline constexpr int32_t kPLListStyle_Padding = 10;
inline constexpr int32_t kPLListStyle_BorderStyle = 14;
inline constexpr int32_t kPLListStyle_BorderColor = 18;
inline constexpr int32_t kPLListStyle_Block = 22;

// ---- Life and geometry ----------------------------------------------------------------------------
tova_bool TPLList_Common_Create(TPLPlate list);
void TPLList_Common_Tidy(TPLPlate list);
void TPLList_Common_Move(TPLPlate list, int32_t x, int32_t y);
void TPLList_Common_Resize(TPLPlate list, int32_t width, int32_t height);
void TPLList_Common_Show(TPLPlate list, tova_bool shown);
void TPLList_Common_SetDisabled(TPLPlate list, tova_bool disabled);
void TPLList_Common_ResetScroll(TPLPlate list);
void TPLList_Common_UpdateClientRect(TPLPlate list);
void TPLList_Common_PlaceScrollBar(TPLPlate list);
int32_t TPLList_Common_ApplyInfo(TPLPlate list, const TPWSControlInfo* info);
void TPLList_Common_ReadInfo(TPLPlate list, TPWSControlInfo* info);
void TPLList_Common_GetPreferredSize(TPLPlate list, int32_t* outWidth, int32_t* outHeight);
void TPLList_Common_Draw(TPLPlate list, void* dc, TPLPlate pane);
void TPLList_Common_GetStateColors(TPLPlate list, TPWSStateColors* out, int32_t drawType, int32_t state,
                                   uint32_t skinColor);
// The row state of an entry: disabled, caret while editing, selected.
int32_t TPLList_Common_RowState(TPLPlate list, tova_pix item);
int32_t TPLList_Common_FrameState(TPLPlate list);

// ---- Entries ---------------------------------------------------------------------------------------
tova_bool TPLList_Common_AddOption(TPLPlate list, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                                   tova_bool* outSelect, int32_t* outPosition);
tova_bool TPLList_Common_AddOptGroup(TPLPlate list, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                                     tova_pix* outGroup);
tova_bool TPLList_Common_RemoveOption(TPLPlate list, tova_pix pageInput, int32_t position);
tova_bool TPLList_Common_RemoveOptGroup(TPLPlate list, tova_pix pageInput, tova_pix group);
tova_bool TPLList_Common_SetItemText(TPLPlate list, int32_t position, const char* text, int32_t length);
tova_bool TPLList_Common_SetFont(TPLPlate list, void* font);
int32_t TPLList_Common_GetItemNum(TPLPlate list);
tova_pix TPLList_Common_ItemAt(TPLPlate list, int32_t position);
tova_pix TPLList_Common_NextItem(TPLPlate list, tova_pix item);
uint32_t TPLList_Common_ItemFlagsAt(TPLPlate list, int32_t position);
uint32_t TPLList_Common_ItemFlags(TPLPlate list, tova_pix item);
int32_t TPLList_Common_ItemLineCount(TPLPlate list, tova_pix item);
int32_t TPLList_Common_ItemLineHeight(TPLPlate list, tova_pix item);
int32_t TPLList_Common_ItemHeight(TPLPlate list, tova_pix item);
// The entry's text, nil when out of range; the block belongs to the entry.
TString TPLList_Common_ItemTextAt(TPLPlate list, int32_t position);
void* TPLList_Common_GetItemFontAt(TPLPlate list, int32_t position);
int32_t TPLList_Common_GetLineNum(TPLPlate list);
void TPLList_Common_GetItemMargins(TPLPlate list, int32_t out[4]);
int32_t TPLList_Common_GetItemHeight(TPLPlate list);
tova_bool TPLList_Common_WrapAll(TPLPlate list, int32_t width);
tova_bool TPLList_Common_WrapItem(TPLPlate list, tova_pix item, int32_t width);
// An option index's entry position and entry; -1 and nil when none.
int32_t TPLList_Common_FindOption(TPLPlate list, int32_t optionIndex, tova_pix* outItem);
int32_t TPLList_Common_FindOptGroup(TPLPlate list, tova_pix group);
int32_t TPLList_Common_OptionIndexOf(TPLPlate list, int32_t position);
tova_pix TPLList_Common_ItemPageInput(TPLPlate list, tova_pix item);
// Copies of an entry line's bytes (start, length), false past the entry's lines.
tova_bool TPLList_Common_ItemLine(TPLPlate list, tova_pix item, int32_t line, int32_t* outStart, int32_t* outLength);

// ---- Selection, caret and modes ------------------------------------------------------------------
void TPLList_Common_SelectAt(TPLPlate list, int32_t position, tova_bool select, tova_bool notify);
void TPLList_Common_SelectItem(TPLPlate list, tova_pix item, tova_bool select, tova_bool notify);
void TPLList_Common_ToggleAt(TPLPlate list, int32_t position, tova_bool notify);
int32_t TPLList_Common_GetSelectedPos(TPLPlate list);
// The first entry the user may choose (neither a label nor disabled), -1 when none.
int32_t TPLList_Common_FirstSelectablePos(TPLPlate list);
tova_bool TPLList_Common_IsItemSelected(TPLPlate list, tova_pix item);
int32_t TPLList_Common_MoveCaret(TPLPlate list, int32_t position, tova_bool force, tova_bool scrollAtEnd,
                                 int32_t direction, tova_bool scroll);
int32_t TPLList_Common_SetCaret(TPLPlate list, int32_t position, int32_t direction);
int32_t TPLList_Common_GetCaretPos(TPLPlate list);
void TPLList_Common_ClearCaret(TPLPlate list);
void TPLList_Common_ScrollToCaret(TPLPlate list);
int32_t TPLList_Common_TopLineForBottom(TPLPlate list, int32_t position);
int32_t TPLList_Common_GetTopLine(TPLPlate list);
int32_t TPLList_Common_GetTopPos(TPLPlate list);
tova_bool TPLList_Common_IsEditing(TPLPlate list);
void TPLList_Common_SetEditing(TPLPlate list, tova_bool editing);
tova_bool TPLList_Common_IsDropDownList(TPLPlate list);
void TPLList_Common_SetDropDownList(TPLPlate list, tova_bool dropDown);
tova_bool TPLList_Common_IsMultiple(TPLPlate list);
void TPLList_Common_SetOwnerChoice(TPLPlate list, TPLPlate choice);
TPLPlate TPLList_Common_GetOwnerChoice(TPLPlate list);
void TPLList_Common_SetSize(TPLPlate list, int32_t rows);
void TPLList_Common_SetCloseRequest(TPLPlate list, tova_bool on);
tova_bool TPLList_Common_IsCloseRequested(TPLPlate list);
void TPLList_Common_SetColorBlock(TPLPlate list, const uint32_t* block);
TPLPlate TPLList_Common_GetScrollBar(TPLPlate list);
void TPLList_Common_UpdateScrollBar(TPLPlate list);
int32_t TPLList_Common_GetVisibleLineNum(TPLPlate list);
tova_bool TPLList_Common_OnScroll(TPLPlate bar, intptr_t list, int32_t line);
// Asks for the list to be drawn again: into its pane's root invalid area when
// the browser pane repaints that itself, else through the plate's invalidation.
void TPLList_Common_Repaint(TPLPlate list);

// ---- Events --------------------------------------------------------------------------------------------
tova_bool TPLList_Common_OnSelectKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnEscapeKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnPageUp(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnPageDown(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnHomeKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnEndKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnUpKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnDownKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnLeftKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnRightKey(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnKeyUp(TPLPlate list, TPLEvent* event);
// The key table of the list: the handler of a key code, nil for another key.
using TPLListKeyHandler = tova_bool (*)(TPLPlate list, TPLEvent* event);
TPLListKeyHandler TPLList_Common_KeyHandler(int32_t key);
tova_bool TPLList_Common_OnPointerDown(TPLPlate list, TPLEvent* event);
tova_bool TPLList_Common_OnHostKind7(TPLPlate list, TPLEvent* event);
void TPLList_Common_ForwardKeyEvent(TPLPlate list, TPLEvent* event);
// Forwards to the page; true when the shown, enabled scroll bar then took the event.
tova_bool TPLList_Common_PreparePointerEvent(TPLPlate list, TPLEvent* event);
int32_t TPLList_Common_GetNavigationMask(TPLPlate list);
int32_t TPLList_Common_ItemAtPoint(TPLPlate list, int32_t x, int32_t y);
int32_t TPLList_Common_PickAtPoint(TPLPlate list, int32_t x, int32_t y);
tova_bool TPLList_Common_SetAttribute(TPLPlate list, TPWSAttribute* attribute);
tova_bool TPLList_Common_GetAttribute(TPLPlate list, TPWSAttribute* attribute);

// ---- The list component ---------------------------------------------------------------------------
tova_bool TPLList_IsActive(TPLPlate list);
void TPLList_SetActive(TPLPlate list, tova_bool on);
tova_bool TPLList_AddOption(TPLPlate list, const TPWSControlInfo* info, const TPWSOptionPlace* place);
tova_bool TPLList_RemoveOption(TPLPlate list, tova_pix pageInput, int32_t position);
tova_bool TPLList_AddOptGroup(TPLPlate list, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                              tova_pix* outGroup);
tova_bool TPLList_RemoveOptGroup(TPLPlate list, tova_pix pageInput, tova_pix group);
void TPLList_SetCloseRequest(TPLPlate list, tova_bool on);
TPLPlate TPLList_GetOwnerChoice(TPLPlate list);
