// Multipart-MIME multi-contents: the parts of a multipart or message content,
// cut out while the content arrives and each served as a content of its own.
//
// The source content is read through the internet-message tokenizer only
// when someone asks (opening a part, the multi-content channel's poll,
// TMIMEMPContent_Progress); items hold offsets into the source's bytes and
// never copy them. A part asked for before it is there gets a pending load record
// that the multi-content channel completes as the part's bytes come in,
// decoded from Base64 or quoted-printable on their way into the load record.
#pragma once

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/reader/tova_inetmsg.h"

// Option bits of the class (0 in this system).
enum : uint32_t {
    // Serve requests whose by-flags are exactly TOVA_CONTENT_BY_LOCATION.
    TOVA_MIMEMPCONT_OPTION_SERVE_LOCATION = 0x1,
    // Mark the load records given up with TOVA_CONTENTSPEC_ATTR_REDIRECT, so that the
    // content class opens them again the ordinary way.
    TOVA_MIMEMPCONT_OPTION_REDIRECT_UNFOUND = 0x2,
};

// fFlag of the multi-content.
enum : uint32_t {
    TOVA_MIMEMPCONT_STATE_MASK = 0x3,  // 0 not parsed yet, 2 waiting, 1 finished, 3 failed
    TOVA_MIMEMPCONT_FLAG_BOUNDARY = 0x4,
    TOVA_MIMEMPCONT_FLAG_NOMSGHEADER = 0x8,
};
enum : int32_t {
    TOVA_MIMEMPCONT_STATE_FINISHED = 1,
    TOVA_MIMEMPCONT_STATE_WAITING = 2,
    TOVA_MIMEMPCONT_STATE_FAILED = 3,
};

// fFlag of an item.
enum : uint32_t {
    TOVA_MIMEMPCONTITEM_ENCODING_MASK = 0x7,  // 0 none, 3 Base64, 4 quoted-printable
    TOVA_MIMEMPCONTITEM_FLAG_HEADER_DONE = 0x08,
    TOVA_MIMEMPCONTITEM_FLAG_BODY = 0x10,
    TOVA_MIMEMPCONTITEM_FLAG_COMPLETE = 0x20,
};
enum : uint32_t {
    TOVA_MIMEMPCONTITEM_ENCODING_NONE = 0,
    TOVA_MIMEMPCONTITEM_ENCODING_BASE64 = 3,
    TOVA_MIMEMPCONTITEM_ENCODING_QP = 4,
};

// The MIME type of an item whose Content-Type has not been read.
inline constexpr int32_t TOVA_MIMEMPCONTITEM_TYPE_UNREAD = -2;

struct TMIMEMPContentClass {
    TMultiContentClass fBase;
    uint32_t fOptions;
    int32_t fTimeSlice;  // of the reader, in ms
    TInetMsgTokenizerClass fTokenizerClass;
    TReaderHandlerClass fHandlerClass;
    TMultiContentReviverClass fReviverClass;
};

// A range of source bytes; -1 until known.
struct TMIMEMPRange {
    int32_t off;
    int32_t len;
};

struct TMIMEMPContent {
    TMultiContent fBase;
    uint32_t fFlag;
    tova_pix fContainerPix;  // the earliest part still open around a nested multipart
    TContent* fSrcContent;   // a clone of the multipart content; owned
    TReaderInput fInput;     // over the source's bytes received so far
    TInetMsgTokenizer fTokenizer;
    TReaderHandler fHandler;
    TReader fReader;
};

// Item data: read and written through copies, since tree items lie on 4-byte
// boundaries only.
struct TMIMEMPContentItem {
    TContentSpec* fContentSpec;
    TFixedString fLocation;   // absolute URL, or nil
    TFixedString fContentID;  // as written, angle brackets included, or nil
    int32_t fLevel;           // nesting level of the boundary that opened the part
    int32_t fMIMEType;        // TOVA_MIMEMPCONTITEM_TYPE_UNREAD until known
    TMIMEMPRange fHeader;
    TMIMEMPRange fBody;
    uint32_t fFlag;
    int32_t fDelivered;  // body bytes already given to the load record
    // For a complete part: an earlier item with only complete parts between
    // (nil: the one before it), so that the walk back to the innermost open
    // container passes each closed part about once.
    tova_pix fOpenBefore;
};

struct TMIMEMPPendingItem {
    TContentSpec* fContentSpec;
    int32_t fIndex;     // of the part asked for, -1 none
    int32_t fMIMEType;  // -1 none
    TFixedString fURL;  // a location or a "cid:" URL, or nil
    tova_pix fAnchor;   // the item after which a type or URL is sought; nil: from the start
};

enum : int32_t {
    TOVA_MIMEMP_FIARG_BY_URL = 0,
    TOVA_MIMEMP_FIARG_BY_CID = 1,
    TOVA_MIMEMP_FIARG_BY_TYPE = 2,
};

struct TMIMEMPFindItemArg {
    int32_t fType;
    const char* fText;  // the URL, or the Content-ID after "cid:"
    int32_t fLength;
    TURLString fURL;
    const URLSchemeInfo* fRegistry;
    int32_t fMIMEType;
    int32_t fLevel;  // sought by type
    int32_t fAnchorLevel;
    tova_bool fEnded;  // a type walk met the end of the anchor's sub-parts
};

struct TMIMEMPReviver {
    TMultiContentReviver fBase;
    TContentRequest fRequest;  // for the source document
};

void MIMEMPContentClass_Initialize(TMIMEMPContentClass* klass, TContentClass* content_class, TTree* tree,
                                   TContentChannelClass* channel_class);
void MIMEMPContentClass_Finalize(TMIMEMPContentClass* klass);

// The multi-content of a content: its own one (one more reference) when it
// already lies in a multipart multi-content, else a new one over a clone of
// it; nil when memory is short.
[[nodiscard]] TMultiContent* MIMEMPContent_New(TMIMEMPContentClass* klass, TContent* content);
// Parses what has arrived: TOVA_MIMEMPCONT_STATE_FINISHED, _WAITING or _FAILED.
int32_t TMIMEMPContent_Progress(TMultiContent* multi);
// A part as a content within the multi-content: by index (0 or more; from a
// part's content, counted after that part), else by URL (a location or
// "cid:"), else by MIME type among the given content's direct sub-parts.
// TOVA_E_INVAL for none or all three of them; the part's load record may still be
// pending.
int32_t TMIMEMPContent_OpenPart(TMultiContent* multi, TContent* content, int32_t index, int32_t type,
                                TFixedString url, TContent** out_content);

inline TMIMEMPContent* TMIMEMPContent_Of(TMultiContent* multi) { return reinterpret_cast<TMIMEMPContent*>(multi); }
inline TContent* TMIMEMPContent_SourceContent(TMultiContent* multi) { return TMIMEMPContent_Of(multi)->fSrcContent; }
// The part whose location is the URL (for a "cid:" URL: whose Content-ID),
// among what has been parsed; nil none.
tova_pix TMIMEMPContent_FindPart(TMultiContent* multi, TURLString url);
// A copy of an item's data.
TMIMEMPContentItem TMIMEMPContent_ReadItem(TMultiContent* multi, tova_pix item);
