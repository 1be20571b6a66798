// Saved-page multi-contents: the items of a saved-page archive served as
// contents of the page shown from it.
#pragma once

#include "tova/libinet/content/tova_pagesavecontent.h"
#include "tova/libwww/depot/tova_pagesave_archive.h"

struct TBrowser;
struct TBrowserWindow;

// Sets up the browser's saved-page class over the user contents' items.
void PageSaveMultiContentClass_Initialize(TPageSaveMultiContentClass* klass, TContentClass* content_class, TTree* tree,
                                          TContentChannelClass* channel_class);
void PageSaveMultiContentClass_Finalize(TPageSaveMultiContentClass* klass);
// Whether a request for an item the ended archive lacks is refused (the
// caller looks elsewhere) rather than answered with a failed content.
tova_bool PageSaveMultiContentClass_Refuse(const TPageSaveMultiContentClass* klass, const TContentRequest* request);

// A multi-content for the caller's info (mode 2: the items complete now are
// taken at once, the info is not kept) or for a data id of the class's source
// (mode 4: it owns an info the source fills as it is progressed). One
// reference; none without memory, without a source for mode 4, or for another mode.
TPageSaveMultiContent* PageSaveMultiContent_New(TPageSaveMultiContentClass* klass, uint32_t mode,
                                                TBrowserPageSaveInfo* info, int32_t dataID);
// Takes in what the archive has read since the last call: the source is read
// once more (mode 4), new items are served and the contents waiting for them
// completed. 0, or the source's or memory's failure.
int32_t TPageSaveMultiContent_Pump(TPageSaveMultiContent* self);

// The multi-content of the content when it is a saved page's, none otherwise.
TPageSaveMultiContent* TPageSaveMultiContent_Of(const TContent* content);

// Makes the multi-content's page the window's root content (the reference
// given is taken) and a step of its history; false when it cannot be opened.
tova_bool TBrowser_WindowShowSavedPage(TBrowser* browser, TBrowserWindow* window, TPageSaveMultiContent* multi);
// Shows the source's saved page of the data id in the window (its root
// pane's content); false for a viewer window, without a source, when the
// source says it has none, or when the page cannot be opened.
tova_bool TBrowser_WindowReadSavedPageByID(TBrowser* browser, TBrowserWindow* window, int32_t dataID);
// The data id of the saved page the window shows from the source, 0 for any other page.
int32_t TBrowser_WindowSavedPageDataID(TBrowser* browser, TBrowserWindow* window);
// The window's history forgets the steps that show the saved page of the data id.
void TBrowser_WindowHistoryClearBySavedPageDataID(TBrowser* browser, TBrowserWindow* window, int32_t dataID);
