// Helper applications: consumers of contents the browser does not show
// itself. Each registered entry is an item under the table's root in the
// browser's item tree; the streams running for an entry are its children,
// oldest first. A stream reads its content through a stream content and
// tells the entry when the type is known and when the content is complete.
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TContent;
struct TStreamContent;
struct TTree;
struct THelperApp;
struct THelperEntry;

// A type not settled yet; as an entry's type, none.
inline constexpr int32_t TOVA_MIME_UNCERTAIN = -2;

// Stream procedures get the entry (its copy in the tree, locked for the call),
// the table and the stream's item.
using THelperStreamProc = int32_t (*)(THelperEntry* entry, THelperApp* app, tova_pix stream);
using THelperTidyProc = void (*)(THelperEntry* entry, THelperApp* app);

// Copied into the tree at registration, fSize bytes: callers may append
// fields of their own after these six, up to THELPERENTRY_MAX_SIZE in all.
// Procedures get a copy of the entry, not the tree's.
inline constexpr uint32_t THELPERENTRY_MAX_SIZE = 256;
struct THelperEntry {
    uint32_t fSize;
    int32_t fMIMEType;                  // TOVA_MIME_UNCERTAIN (-2): takes no type
    tova_vhandle fHostSuffixes;         // domain suffixes of the URLs taken; empty: every URL, nil: none
    THelperStreamProc fTypeAvailProc;   // once the type is known; nonzero ends the stream
    THelperStreamProc fExecuteProc;     // once the content is complete
    THelperTidyProc fTidyProc;          // when the table is finalised
};

enum : int32_t {
    THELPERSTREAM_WAITTYPE = 1,
    THELPERSTREAM_RECEIVING = 2,
    THELPERSTREAM_EXECUTED = 3,
    THELPERSTREAM_TODELETE = 4,
    THELPERSTREAM_DELETED = 5,
};

struct THelperStream {
    int32_t fState;
    TStreamContent* fStreamContent;
    int32_t fLengthSeen;  // the current length already reported to the host
    int32_t fMIMEType;
    tova_vhandle fHostSuffixes;  // the entry's handle, not a copy of its own
    // The content the host's network side writes into (THelperApp_NewStream
    // by type and URL); nil for a content a load handed over.
    TContent* fWriter;
};

struct THelperApp {
    TBrowser* fBrowser;
    uint32_t fFlags;  // 0x1: arriving data of streams is reported to the host
    TTree* fTree;
    tova_pix fRoot;
};

enum : uint32_t { THELPERAPP_FLAG_REPORT_PROGRESS = 0x1 };

tova_bool THelperApp_Initialize(THelperApp* app, TBrowser* browser);
void THelperApp_Finalize(THelperApp* app);
tova_bool THelperApp_Register(THelperApp* app, const THelperEntry* entry);
// The item of the entry registered last, nil before any.
tova_pix THelperApp_LastEntry(THelperApp* app);
// The first entry taking the content: by its type first, then by its URL's host.
tova_pix THelperApp_FindEntry(THelperApp* app, TContent* content);
// Opens a stream over the content under the entry (nil when it cannot be made).
tova_pix THelperApp_NewStream(THelperApp* app, tova_pix entry, TContent* content);
// 0; -5 when no entry takes the content; -6 when the stream cannot be made.
int32_t THelperApp_StartStream(THelperApp* app, TContent* content);
int32_t THelperApp_Progress(THelperApp* app);
void THelperApp_DeleteStream(THelperApp* app, tova_pix stream);
TStreamContent* THelperApp_StreamContent(THelperApp* app, tova_pix stream);
int32_t THelperApp_StreamNum(THelperApp* app);
// The stream's state, 0 for none.
int32_t THelperApp_StreamState(THelperApp* app, tova_pix stream);
enum : int32_t {
    THELPERAPP_KEY_URL = 0,
    THELPERAPP_KEY_CONTENT = 1,
    THELPERAPP_KEY_STREAMCONTENT = 2,
};
// The key of kind 0 points to a URL string, of kind 1 is a content, of kind 2 a stream content.
tova_pix THelperApp_FindStream(THelperApp* app, const void* key, int32_t kind);
// The domain-suffix rule of host suffixes: an empty list takes every URL, nil none.
tova_bool THelperApp_SuffixesTake(tova_vhandle suffixes, const char* url, int32_t length);


// The browser's table: its number of streams, and the sum of its streams'
// steps (INT32_MAX when none wants one).
int32_t TBrowser_HelperAppStreamNum(TBrowser* browser);
int32_t TBrowser_HelperAppProgress(TBrowser* browser);

// The host's network side of a stream, by stream id (its item): opened for a
// written content of the type and URL (0 when no entry takes it or memory
// runs out), fed with bytes of the announced total, and marked finished.
// False when the stream is unknown, finished or memory runs out.
int32_t THelperApp_NewStream(TBrowser* browser, int32_t type, const char* url, int32_t total);
tova_bool THelperApp_StreamReceive(TBrowser* browser, int32_t stream, const void* data, int32_t length);
void THelperApp_StreamFinish(TBrowser* browser, int32_t stream);
// The content of a stream, none for an unknown or deleted one.
TStreamContent* THelperApp_StreamContent(TBrowser* browser, int32_t stream);
void THelperApp_DeleteStream(TBrowser* browser, int32_t stream);
