// Page save: what the host layer's content capture and page-source queries
// use of a window: its progress state, page-save records that copy one
// window's page into another, the display height and the pane source.
//
// The display height is the window's and the source the host sets is the
// pane's, so both go with their record.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_pagesave_archive.h"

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
// The saved-page archive is its own module; here a window's page becomes its
// items and an archive read back becomes the window's page.
void TBrowser_InitializePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info);
void TBrowser_FinalizePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info);
// Make flags: 0x100000 each response header whole; 0x400000 a header keeps
// its status line, ETag and Last-Modified beside its Content-Type; 0x800000
// no images, 0x1000000 no style sheets, 0x2000000 no scripts, 0x4000000 no
// plug-in streams, 0x8000000 no objects; 0x10000000 the pane's sub-panes too.
enum : uint32_t {
    TOVA_PAGESAVE_MAKE_WHOLE_HEADERS = 0x100000,
    TOVA_PAGESAVE_MAKE_CERTIFICATES = 0x200000,
    TOVA_PAGESAVE_MAKE_VALIDATOR_HEADERS = 0x400000,
    TOVA_PAGESAVE_MAKE_NO_IMAGES = 0x800000,
    TOVA_PAGESAVE_MAKE_NO_STYLES = 0x1000000,
    TOVA_PAGESAVE_MAKE_NO_SCRIPTS = 0x2000000,
    TOVA_PAGESAVE_MAKE_NO_NPSTREAMS = 0x4000000,
    TOVA_PAGESAVE_MAKE_NO_OBJECTS = 0x8000000,
    TOVA_PAGESAVE_MAKE_SUBPANES = 0x10000000,
};
// Fills the info with the pane's document and its loaded inclusions (the
// document first; with the sub-panes, every pane's document depth first,
// then every pane's inclusions), through the make procedure when the
// info's record has one: 0, -1 for a pane that is not started or has no
// content or lies in a viewer window, -5 when nothing is saved, -6 without
// memory. The items borrow the contents' URLs, bodies and whole headers:
// the page must stay loaded until the archive is written.
int32_t TBrowser_PaneMakePageSaveInfo(TBrowser* browser, TBrowserPane* pane, TBrowserPageSaveInfo* info, int32_t flags);
// The window's root pane with all its sub-panes; -1 for no window.
int32_t TBrowser_WindowMakePageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info,
                                        int32_t flags);
// The make without the record's procedure (what that procedure builds on).
int32_t TBrowserPageSaveInfo_StandardMake(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserPane* pane,
                                          int32_t flags);
// Shows the items read so far in the window, without the network: its root
// pane opens the first item, and the page's own requests are answered from
// the others. 0, -1 for no window or no item, -6 without memory. The info
// may go afterwards: the window keeps copies.
int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info);
// The info's items as the window's page: -1 without items or for a page that
// is a deck of cards, -6 without memory, else 0.
int32_t TBrowserPageSaveInfo_ReadIntoWindow(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserWindow* window);
// The standard filter: a sub-resource from a "data:" URL, or one whose URL
// an item has already (the same shared string), is not saved again.
tova_bool TBrowserPageSaveInfo_StandardFilter(TBrowserPageSaveInfo* info, TContent* content, int32_t flags,
                                              tova_bool top);

// 0 when the window's root pane shows no saved page; 1 for a saved page
// shown again from the history, 2 for one read into the window.
int32_t TBrowser_WindowSavedPageType(TBrowser* browser, TBrowserWindow* window);

// ---- Page source ---------------------------------------------------------------------
// The source of the pane's page: its whole length (the text copied into
// `buffer` when given, cut to its `size` and ended), negative when the pane
// has no page.
int32_t TBrowser_WindowGetPaneSource(TBrowser* browser, TBrowserPane* pane, TBrowserWindow* window, char* buffer,
                                     int32_t size);
// The source text of a pane's page, told instead of its content's text until
// the pane goes (nil forgets it). False without memory.
tova_bool TBrowserPane_SetSource(TBrowserPane* pane, const char* text);
