// Operator mail sessions: the send command that serialises one mail and posts
// it to the gateway, and the receive command that reads the gateway's
// batches into mails and pauses after each for the user's decision.
#pragma once

#include "package/brek/package/mail/tova_brek_proc.h"
#include "package/brek/package/mail/tova_session.h"

using TBREKMailNotifyProc = void (*)(void* argument, int32_t code);

struct TBREKMailSessionRecord {
    TMailSessionRecord fBase;
    TMailSerialize fSerializer;
    TMailDeserialize fDeserializer;
    int32_t fBatchWord;
    TBREKMailNotifyProc fNotify;
    void* fNotifyArgument;
    int32_t fLastProgressCode;
    // The older handsets' inline-image and URL fetches.
    int32_t fImageIndex;  // the next image of the deserializer's list
    tova_vhandle fData;   // what the current fetch received; nil: nothing
    int32_t fDataLength;
    TFixedString fFetchURL;   // the address the host set for the next URL fetch
    TFixedString fFollowURL;  // the follow-up address of the last fetch
    TFixedString fRedirectA;  // the address whose fetch was redirected
    TFixedString fRedirectB;  // its "Location" target
    // The mail callback each deserializer the session makes is handed.
    TBREKMailDeserializeNotify fMailNotify;
    void* fMailNotifyData;
};

// Progress codes of the session, as notified.
enum : int32_t {
    BREK_MAIL_PROGRESS_IDLE = 0,
    BREK_MAIL_PROGRESS_SENT = 3,
    BREK_MAIL_PROGRESS_SEND_ABORTED = 6,
    BREK_MAIL_PROGRESS_SEND_FAILED = 7,
    BREK_MAIL_PROGRESS_BATCH = 10,
    BREK_MAIL_PROGRESS_RECEIVED = 11,
    BREK_MAIL_PROGRESS_RECEIVE_ABORTED = 14,
    BREK_MAIL_PROGRESS_RECEIVE_FAILED = 15,
};

// The user's decisions after a batch.
enum : int32_t {
    BREK_MAIL_CONTINUE_NEXT = 0,
    BREK_MAIL_CONTINUE_NEXT_TOO = 1,
    BREK_MAIL_CONTINUE_RANGE = 2,
    BREK_MAIL_CONTINUE_END = 3,
};

int32_t TBREKMailSessionClass_Initialize(TMailSessionClass* klass);
void TBREKMailSessionClass_Finalize(TMailSessionClass* klass);

int32_t TBREKMailSession_Send(TMailSession self, TMail mail);
int32_t TBREKMailSession_Receive(TMailSession self, int32_t kind);
int32_t TBREKMailSession_SetOptions(TMailSession self, int32_t flags, int32_t req);
int32_t TBREKMailSession_SetLocation(TMailSession self, const char* location, int32_t location_length,
                                     const char* transaction, int32_t transaction_length);
void TBREKMailSession_SetNotify(TMailSession self, TBREKMailNotifyProc callback, void* argument);
int32_t TBREKMailSession_TakeMail(TMailSession self, TMail* out_mail, int32_t* out_reserved1, int32_t* out_reserved2,
                                  int32_t* out_result_code);
int32_t TBREKMailSession_Continue(TMailSession self, int32_t choice);
int32_t TBREKMailSession_ProgressCode(TMailSession self);

// The older handsets' receive session (its status codes: tova_mail_status.h): the host's reply
// (type 0 to 3, else -8), the image step and the follow-up rule of a URL fetch.
int32_t TBREKMailSession_Reply(TMailSession self, int32_t type);
int32_t TBREKMailSession_SetFetchURL(TMailSession self, TFixedString url);
// The mail callback of every deserializer the session makes from now on. 0.
int32_t TBREKMailSession_SetMailNotify(TMailSession self, TBREKMailDeserializeNotify callback, void* user);
// A URL-fetch receive (kind 5), its range left as it is.
int32_t TBREKMailSession_StartFetch(TMailSession self);
// While a redirect waits (sub-states 6, 17, 20): the address fetched and the
// target, both the session's; else -1.
int32_t TBREKMailSession_GetRedirect(TMailSession self, TFixedString* out_a, TFixedString* out_b);
int32_t TBREKMailSession_ImageLength(TMailSession self, int32_t* out_length);
int32_t TBREKMailSession_FetchLength(TMailSession self, int32_t* out_length);
// The image (or fetched address) waiting for the host's decision: its address
// and the answer's header 51, each cut to the size given and the size set to
// its full length (nil buffers: only the sizes), and, when out_data is given,
// the data, which the caller then owns. TOVA_MAIL_E_STATE in other sub-states.
int32_t TBREKMailSession_GetImage(TMailSession self, char* buffer, int32_t* inout_size, char* header,
                                  int32_t* inout_header_size, tova_vhandle* out_data, int32_t* out_length);
int32_t TBREKMailSession_GetFetched(TMailSession self, char* buffer, int32_t* inout_size, char* header,
                                    int32_t* inout_header_size, tova_vhandle* out_data, int32_t* out_length);
// The follow-up address of the fetched answer (or nothing), cut to the size
// given, the size set to its full length.
int32_t TBREKMailSession_GetFollowURL(TMailSession self, char* buffer, int32_t* inout_size);
// A response names its follow-up in "X-QVR" only with status 260 and an
// http address; the value trimmed, or nil.
[[nodiscard]] TFixedString TBREKMailSession_FollowURLOf(int32_t status, const char* value, int32_t length);
