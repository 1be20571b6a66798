// Session history as packed data ("BrowserHistory" version 3): what the host
// keeps of a window's back and forward list and gives back later.
//
// Each entry is one unit of groups written or read whole: the entry, then for
// each pane node in pre-order its node group, its content group and its saved
// forms. The root node carries the page; the frames the entry recorded follow
// as its sub-nodes, each with its place among its parent's panes.
#pragma once

#include "tova/libtova/coll/tova_coll_packeddata.h"
#include "tova/libwww/browser/tova_browser_history.h"

inline constexpr int32_t TOVA_BRHISTORY_VERSION = 3;
// The minor number of blocks whose form bodies hold no passwords (the writer
// leaves them out). Readers of the version take any minor number; blocks
// written before carry 0.
inline constexpr int32_t TOVA_BRHISTORY_MINOR_NO_SECRETS = 1;
enum : uint32_t { TOVA_BRHISTORY_SERIALIZING = 0x8, TOVA_BRHISTORY_DESERIALIZING = 0x10 };

// Writing starts at the oldest entry; a history being written or read
// refuses another run (-1), an empty one writes no unit.
void TBrowserHistory_WriterProcs(TBrowserHistory* history, TSerializerSource* out_source);
// Reads into an empty history; the oldest entry read becomes the current one.
void TBrowserHistory_ReaderProcs(TBrowserHistory* history, TDeserializerSink* out_sink);
// Frees what a run left however it stopped.
void TBrowserHistory_EndSerialization(TBrowserHistory* history);

// The window's history as a new block (its current page is stored first): 0, or the failure.
int32_t TBrowser_WindowSerializeHistory(TBrowser* browser, TBrowserWindow* window, tova_vhandle* out_block,
                                        int32_t* out_length);
// Replaces the window's history by the block's and loads its first page. A
// block that is cut, damaged, of another version or busy is refused (-1) and
// the window keeps the history it had; -6 without memory.
int32_t TBrowser_WindowDeserializeHistory(TBrowser* browser, TBrowserWindow* window, const void* bytes,
                                          int32_t length);
// The same, put on the step `step` from the oldest (when the block holds it)
// before it is cut to the class's limit and its page loaded: a block kept
// under a higher limit keeps the page it was on, and loses its oldest steps.
int32_t TBrowser_WindowDeserializeHistoryAt(TBrowser* browser, TBrowserWindow* window, const void* bytes,
                                            int32_t length, int32_t step);
