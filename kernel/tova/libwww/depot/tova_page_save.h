// Page save: what the host layer's content capture and page-source queries
// use of a window: its progress state, page-save records that copy one
// window's page into another, the display height and the pane source.
//
// A saved page is the page's type, scroll position and URL in a small
// record, not the saved-page archive; the display height is the window's
// and the source the host sets is the pane's, so both go with their record.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// ---- Progress ------------------------------------------------------------------------
void TBrowser_WindowProgressInfo(TBrowser* browser, TBrowserWindow* window, TBrowserProgress* info);

// The height the window lays its page out for (the largest 32-bit value:
// no limit).
void TBrowser_WindowSetDisplayHeight(TBrowser* browser, TBrowserWindow* window, int32_t height);
int32_t TBrowser_WindowDisplayHeight(const TBrowserWindow* window);

// The height of the view a pane shows its page in: the one its layout
// formatted for, else the host pane's size; 0 when neither is known.
int32_t TBrowserPane_ViewHeight(TBrowser* browser, const TBrowserPane* pane);

// ---- Page save -----------------------------------------------------------------------
// A saved page in serialized form; the bytes are fixed memory of the tank.
struct TBrowserPageSaveInfo {
    uint8_t* fData;
    int32_t fLength;
    int32_t fCapacity;
    int32_t fReadOffset;
};
inline constexpr int32_t kPageSave_Part = 0x10000;

void TBrowser_InitializePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* record);
void TBrowser_FinalizePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* record);
// Writes the page of a root pane into the record: 0, or a negative error
// (-8 no page, -6 no memory).
int32_t TBrowser_WritePageSaveInfo(TBrowser* browser, TBrowserPane* root, TBrowserPageSaveInfo* record,
                                   int32_t reserved);
// The next piece of at most `size` bytes of the serialized page: its length,
// 0 at the end, negative on error.
int32_t TBrowserPageSaveInfo_Serialize(TBrowserPageSaveInfo* record, int32_t part, void* buffer, int32_t size);
// Appends a piece: its length, negative on error (-6 no memory).
int32_t TBrowserPageSaveInfo_Deserialize(TBrowserPageSaveInfo* record, int32_t part, const void* buffer,
                                         int32_t length);
// Lets a window show the saved page: 0, or a negative error for a record
// that does not hold one.
int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* record);

// ---- Page source ---------------------------------------------------------------------
// The source of the pane's page: its whole length (the text copied into
// `buffer` when given, cut to its `size` and ended), negative when the pane
// has no page.
int32_t TBrowser_WindowGetPaneSource(TBrowser* browser, TBrowserPane* pane, TBrowserWindow* window, char* buffer,
                                     int32_t size);
// The source text of a pane's page, told instead of its content's text until
// the pane goes (nil forgets it). False without memory.
tova_bool TBrowserPane_SetSource(TBrowserPane* pane, const char* text);
