// Contents: one user's handle on a loaded or loading resource, standing on a
// spec it shares with the other users of the same load, with what belongs to
// this user alone (request flags, referer, URL charset, fragment, requested
// type and charset, abort mark, multi-content, completion override); and the
// contents whose body the program writes itself.
#pragma once

#include "tova/libinet/content/tova_content_answer.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"

struct TMultiContent;
struct TContentSniffer;

enum : uint32_t {
    TOVA_CONTENT_FLAG_DOCREADING = 0x1,
    TOVA_CONTENT_FLAG_ABORTED = 0x2,
    // Set by whoever made a content for writing (the pane's generated pages).
    TOVA_CONTENT_FLAG_PROGRAM_WRITTEN = 0x100000,
};

// Completion bits of TContent_CheckDone as the markup code reads them.
enum : uint32_t { TOVA_CONTENT_DONE = 0x1, TOVA_CONTENT_FAILED = 0x2 };

struct TContent {
    TContentSpec* fContentSpec;
    uint32_t fRequestFlag;
    TURLString fReferer;
    int32_t fURLCharSet;
    int32_t fRequestedType;
    TString fFragment;
    int32_t fFragmentCharSet;
    int32_t fCharSet;
    uint32_t fFlag;
    TMultiContent* fMultiContent;
    int32_t fDoneLength;
    int32_t fDoneFlag;
    TContentAnswer* fAnswer;      // the handler's answer, nil until asked
    TContentArgument* fArgument;  // the argument it was asked with
};

TContent* Content_New(TContentClass* klass, const TContentRequest* request);
void TContent_SetContentSpec(TContent* self, TContentSpec* spec);
TContent* TContent_Clone(TContent* self);
void TContent_Delete(TContent* self);
void TContent_Abort(TContent* self);
int32_t Content_NewForWriting(TContentClass* klass, TURLString url, int32_t type, int32_t charset, uint32_t flags,
                              TContent** out_content);
tova_bool TContent_WriteData(TContent* self, const void* bytes, int32_t count);
void TContent_EndWrite(TContent* self);

tova_bool TContent_SetReferer(TContent* self, TURLString url);
tova_bool TContent_SetFragment(TContent* self, TString fragment, int32_t charset);
tova_bool TContent_SetFragmentSS(TContent* self, const char* text, int32_t length, int32_t charset);
// `only` true: the type is this content's own; false: the spec's, now settled.
void TContent_SetContentType(TContent* self, int32_t type, tova_bool only);
// The type read from the data's signature becomes the content's own:
// TOVA_E_WOULDBLOCK while too little has come to tell, TOVA_E_OK once
// guessed, TOVA_E_GENERIC when the data names no type.
int32_t TContent_GuessTypeFromData(TContent* self);
void TContent_SetCacheMode(TContent* self, uint32_t flag_word);
void TContent_SetMultiContent(TContent* self, TMultiContent* multi);
void TContent_ChangeFlag(TContent* self, uint32_t bits, tova_bool clear);
// Raises the readable length (a negative one lifts it) and, once given true,
// marks the content done for its readers.
void TContent_SetCheckDone(TContent* self, int32_t length, tova_bool done);

inline TContentSpec* TContent_ContentSpec(const TContent* self) { return self->fContentSpec; }
inline uint32_t TContent_By(const TContent* self) { return self->fRequestFlag & TOVA_CONTENT_BY_MASK; }
TURLString TContent_URL(const TContent* self);
inline int32_t TContent_URLCharSet(const TContent* self) { return self->fURLCharSet; }
inline TString TContent_Fragment(const TContent* self) { return self->fFragment; }
inline int32_t TContent_FragmentCharSet(const TContent* self) { return self->fFragmentCharSet; }
inline TMultiContent* TContent_MultiContent(const TContent* self) { return self->fMultiContent; }
TURLString TContent_Referer(TContent* self);
uint32_t TContent_CheckDone(const TContent* self);
tova_bool TContent_IsComplete(const TContent* self);
tova_bool TContent_IsError(const TContent* self);
tova_bool TContent_IsAbort(const TContent* self);
int32_t TContent_ErrorCode(const TContent* self);
int32_t TContent_StatusCode(const TContent* self);
void TContent_Time(const TContent* self, TTime* out_time);
TString TContent_HTTPHeader(const TContent* self);
int32_t TContent_HeaderCharSet(const TContent* self);
tova_bool TContent_IsHTTPS(const TContent* self);
TCertList* TContent_CertList(const TContent* self);
inline tova_bool TContent_IsSecure(const TContent* self) { return TContent_CertList(self) ? tova_true : tova_false; }
int32_t TContent_MakeDispositionFileName(const TContent* self, TString* out_string);
int32_t TContent_MakeFileName(const TContent* self, TString* out_string);
int32_t TContent_ContentType(const TContent* self);
int32_t TContent_ContentLength(const TContent* self);
int32_t TContent_CurrentLength(const TContent* self);
int32_t TContent_EntityLength(const TContent* self);
tova_vhandle TContent_Content(const TContent* self);
// The readable bytes at the start of the body block: a stream's reader takes
// what it consumed out of the front, so fewer may be held than were received.
int32_t TContent_HeldLength(const TContent* self);
// The bytes the body holds, locked while the view lives; a content without
// a body reads as no bytes of length 0.
class TContentBody {
public:
    explicit TContentBody(const TContent* content)
        : fBody(TContent_Content(content)),
          fBytes(fBody ? static_cast<const char*>(tova_std_vhandle_lock(fBody)) : nullptr),
          fLength(fBytes ? TContent_HeldLength(content) : 0)
    {
    }
    ~TContentBody()
    {
        if (fBytes)
            tova_std_vhandle_unlock(fBody);
    }
    TContentBody(const TContentBody&) = delete;
    TContentBody& operator=(const TContentBody&) = delete;
    const char* Bytes() const { return fBytes; }
    int32_t Length() const { return fLength; }

private:
    tova_vhandle fBody;
    const char* fBytes;
    int32_t fLength;
};
void TContent_DoNotCache(TContent* self);
tova_bool TContent_IsMultiContentType(const TContent* self, int32_t kind);
int32_t TContent_Progress(TContent* self, int32_t* out_sleep);

TString TContent_MakeTextString(TContent* self, TCharSetState* charset_state, TContentSniffer* sniffer);
TURLString TContent_URLWithFragment(const TContent* self);
TURLString TContent_MakeUnescapedURL(const TContent* self, int32_t* out_fragment_charset);
TString TContent_UnescapedFragment(const TContent* self);
int32_t TContent_MakeDisplayString(const TContent* self, int32_t target_charset, tova_bool idn, TString* out_string);
void TContent_Dump(const TContent* self, tova_bool full);
// The class's scratch content through which the sniffer looks at a spec:
// emptied and pointed at the spec without taking a reference (nil: at none).
void TContent_ResetForSniffing(TContent* self, TContentSpec* spec);

// The names the markup code reads the same things by.
inline TContentSpec* TContent_Spec(const TContent* self) { return self->fContentSpec; }
inline int32_t TContentSpec_NameType(const TContent* self)
{
    return TContentSpec_FileNameContentType(self->fContentSpec);
}
// Whether the data of a content without a declared type is read as text: a
// local file's is not (its name already told nothing), any other source's is.
tova_bool TContent_SourceSuggestsText(const TContent* self);
