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
// Saved-page keys: revivers of the class that stand for the source's saved
// page of a data id, so that a window's history finds (or makes again) the
// multi-content of that page. A key of another kind than 4 (the source's
// pages) is refused (-8); -6 without memory.
enum : int32_t { TOVA_PAGESAVEMC_KEY_SOURCE = 4 };
int32_t PageSaveMultiContentKey_New(TPageSaveMultiContentClass* klass, int32_t kind, int32_t dataID,
                                    TPageSaveSource* source, TMultiContentReviver** out_key);
// The key of a mode-4 multi-content; -8 for one that reads a caller's info.
int32_t PageSaveMultiContentKey_FromMultiContent(TMultiContentReviverClass* klass, TMultiContent* multi,
                                                 TMultiContentReviver** out_key);
// Both keys name the same data id of the same source.
tova_bool PageSaveMultiContentKey_Equal(const TMultiContentReviver* a, const TMultiContentReviver* b);
// A new mode-4 multi-content for the key's page (one reference); -6 without memory.
int32_t PageSaveMultiContentKey_NewMultiContent(TMultiContentReviver* key, TMultiContent** out_multi);
// The key of the browser's source's saved page of the data id, none when
// there is no source or no memory.
TMultiContentReviver* PageSaveReviver_New(TBrowser* browser, int32_t dataID);

// The same with the source given (a key's, not the class's).
TPageSaveMultiContent* iPageSaveMultiContent_New(TPageSaveMultiContentClass* klass, uint32_t mode,
                                                 TBrowserPageSaveInfo* info, int32_t dataID, TPageSaveSource* source);
// Takes in what the archive has read since the last call: the source is read
// once more (mode 4), new items are served and the contents waiting for them
// completed. 0, or the source's or memory's failure.
int32_t TPageSaveMultiContent_Pump(TPageSaveMultiContent* self);
// The item as a complete content record of the saved-page cache kind: its URL,
// body, lengths, response head (and status), time, flags, expiry and server
// chain. With `take` the record takes the body and head over (the item keeps
// none); otherwise it copies them. Nil, with -6 or -1 in `out_err`, when it
// cannot be made.
TContentSpec* TBrowserPageSaveItem_MakeContentSpec(TContentClass* klass, TBrowserPageSaveItem* item, tova_bool take,
                                                   int32_t* out_err);
int32_t TBrowserPageSaveItem_FillContentSpec(TBrowserPageSaveItem* item, TContentSpec* spec, tova_bool take);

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
