// The operator mail session: the one session of the mail package. It owns
// the three byte streams between the protocol, the net stream and the
// processors, sends one mail, receives mail with its images and follow-up
// address, and tells the host each change as one status code (0 to 28).
#pragma once

#include "package/brek2/package/mail/tova_brek_proc.h"
#include "package/brek2/package/mail/tova_session.h"

namespace tova2 {

using TBREKMailStatusProc = void (*)(void* data, int32_t code);

// What a session reads of its package: the mail class its received mails are made of.
struct TBREKMailSessionPackage {
    TMailClass* fMailClass;
};

// The sub-states a paused receive goes on with (the host's choice).
enum : int32_t {
    TOVA_BREKSESSION_NEXT_IMAGE = 4,
    TOVA_BREKSESSION_COUNTERS = 8,
    TOVA_BREKSESSION_END_MARKER = 11,
    TOVA_BREKSESSION_FETCH = 15,
    TOVA_BREKSESSION_FOLLOW_UP = 18,
};
// The state of a paused receive and the answer of a query without counts.
inline constexpr int32_t TOVA_BREKSESSION_PAUSED = 520;
inline constexpr int32_t TOVA_BREKSESSION_NO_COUNT = 0x1000000;

struct TBREKMailSessionRecord {
    TSessionRecord fBase;
    TMailSerialize fSerializer;      // owned, for the running send
    TMailDeserialize fDeserializer;  // owned, kept from the first receive on
    tova_vhandle fReceived;          // what a fetch delivered, owned
    TString fResponse;               // a copy of the protocol's response text, owned
    int32_t fReceivedLength;
    int32_t fImageIndex;
    TBREKMailStatusProc fStatusProc;
    void* fStatusData;
    int32_t fLastStatus;
    TFixedString fFetchAddress;  // owned
    TFixedString fFollowUp;      // owned, from "X-QVR"
    TBREKMailPartProc fPartProc;
    void* fPartData;
};

// Stores the session procedures in the class and sets it up; the class's
// package is a TBREKMailSessionPackage. 1, or 0 with nothing kept.
tova_bool TBREKMailSessionClass_Initialize(TSessionClass* cls);
void TBREKMailSessionClass_Finalize(TSessionClass* cls);

tova_bool TBREKMailSession_Init(TSession session);
void TBREKMailSession_Fini(TSession session);
void TBREKMailSession_OnChange(void* data, int32_t value);
void TBREKMailSession_SetStatusProc(TSession session, TBREKMailStatusProc proc, void* data);
int32_t TBREKMailSession_SetPartProc(TSession session, TBREKMailPartProc proc, void* data);
// The status code of the state and sub-state, -1 for a pair without one.
int32_t TBREKMailSession_StatusCode(TSession session);
// 0 with the byte counts; TOVA_BREKSESSION_NO_COUNT; -1 without a net stream.
int32_t TBREKMailSession_Status(TSession session, int32_t* out_done, int32_t* out_total);

int32_t brek_SendOne(TSession session, int32_t* out_wait);
int32_t brek_Recv(TSession session, int32_t* out_wait);
int32_t TBREKMailSession_SendEnd(TSession session, int32_t* out_wait);
int32_t TBREKMailSession_RecvEnd(TSession session, int32_t* out_wait);

// Requests: a send of the mail (not owned), a receive, and the clean-up of
// the operation that ran. 0, or TOVA_MAIL_E_BUSY while another one runs.
int32_t TBREKMailSession_RequestSend(TSession session, tova_handle mail);
int32_t TBREKMailSession_RequestReceive(TSession session);
int32_t TBREKMailSession_RequestEnd(TSession session);
// Moves a paused receive on at one of the TOVA_BREKSESSION_* sub-states:
// 0, or TOVA_E_INVAL when the receive is not paused or the sub-state is none of them.
int32_t TBREKMailSession_Resume(TSession session, int32_t sub_state);
// The address the next TOVA_BREKSESSION_FETCH fetches (nil: none); 1, 0 without memory.
tova_bool TBREKMailSession_SetFetchAddress(TSession session, const char* address, int32_t length);
// What the last fetch delivered (valid until the session changes it).
const char* TBREKMailSession_LockReceived(TSession session, int32_t* out_length);
void TBREKMailSession_UnlockReceived(TSession session);
TFixedString TBREKMailSession_FollowUp(TSession session);

}  // namespace tova2
