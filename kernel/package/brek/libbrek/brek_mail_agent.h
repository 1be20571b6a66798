// The mail agent: what a host program holds to exchange operator mail with
// the gateway. It holds the mail package, makes and deletes mails, and runs a
// queue of mail jobs one after the other on a timer the host supplies,
// telling the host of each job's course by events and waiting for the host's
// answer to each before it goes on.
#pragma once

#include "package/brek/package/mail/tova_brek_mailclient.h"
#include "package/brek/package/mail/tova_libbrek.h"

struct TBREKMailAgent;
struct TBREKMailJob;

// Set-timer gives a timer id (0: failure).
struct TBREKMailTimerServices {
    int32_t (*fSetTimer)(TBREKMailTimerServices* services, int32_t delay, void (*procedure)(void*), void* argument);
    void (*fCancelTimer)(TBREKMailTimerServices* services, int32_t id);
};

enum : int32_t {
    BREK_MAIL_EVENT_FAILED = 2,
    BREK_MAIL_EVENT_START = 3,
    BREK_MAIL_EVENT_FINISHED = 4,
    BREK_MAIL_EVENT_SENT = 5,
    BREK_MAIL_EVENT_RECEIVED = 6,
    BREK_MAIL_EVENT_ABORTING = 7,
    BREK_MAIL_EVENT_ABORTED = 8,
    // The older handsets' fetches and virus notices; 7 and 8 share their
    // numbers with the abort's, told apart by the agent's fFetchEvent.
    BREK_MAIL_EVENT_IMAGE = 7,
    BREK_MAIL_EVENT_FETCHED = 8,
    BREK_MAIL_EVENT_FOLLOWED = 9,
    BREK_MAIL_EVENT_NOTICE = 10,
};
// Results of event 2 of the older handsets' fetched items.
enum : int32_t { BREK_MAIL_AGENT_NO_DATA = -988, BREK_MAIL_AGENT_NO_MEMORY = -989 };
// Results of event 2.
enum : int32_t { BREK_MAIL_AGENT_REFUSED = -1000, BREK_MAIL_AGENT_OTHER = -988 };

struct TBREKMailEvent;
using TBREKMailAnswerProc = int32_t (*)(TBREKMailAgent* agent, TBREKMailJob* job, int32_t choice,
                                        TBREKMailEvent* event);
using TBREKMailEventHandler = void (*)(TBREKMailAgent* agent, TBREKMailJob* job, TBREKMailEvent* event);
using TBREKMailProgressHandler = void (*)(TBREKMailAgent* agent, TBREKMailJob* job, int32_t total, int32_t done);

// Data words: event 2 result code, 0, detail, text A, text B (texts are
// strings the answer frees); event 4 gateway code, text A, text B; event 6
// the mail (the agent's, deleted at the answer), 0, 0, the batch's code.
struct TBREKMailEvent {
    int32_t fCode;
    TBREKMailAnswerProc fAnswer;
    int32_t fData[6];
};

enum : int32_t { BREK_MAIL_JOB_SEND = 0, BREK_MAIL_JOB_FETCH = 6 };

struct TBREKMailJob {
    TBREKMailJob* fNext;
    int32_t fType;
    int32_t fFlags;
    TFixedString fUserAgent;
    TMail fMail;
    TFixedString fServer;
    int32_t fState;
    int32_t fResult[8];
    int32_t (*fStart)(TBREKMailAgent* agent, TBREKMailJob* job);
    int32_t (*fRunWithProgress)(TBREKMailAgent* agent, TBREKMailJob* job, int32_t* out_wait);
    int32_t (*fClose)(TBREKMailAgent* agent, TBREKMailJob* job);
    int32_t (*fAbort)(TBREKMailAgent* agent, TBREKMailJob* job);
    int32_t (*fRun)(TBREKMailAgent* agent, TBREKMailJob* job, int32_t* out_wait);
    void (*fEventHook)(TBREKMailAgent* agent, TBREKMailJob* job, int32_t code);
    TBREKMailAnswerProc fAnswer;
    TBREKMailEventHandler fEventHandler;
    TBREKMailProgressHandler fProgressHandler;
    int32_t fLastDone;
    int32_t fLastTotal;
    intptr_t fUserWord;
    TFixedString fURL;  // the older handsets' URL fetch: the address to fetch
};

struct TBREKMailAgent {
    TBREKMailPackage fPackage;
    HTTPStreamClass* fHTTP;
    int32_t fOwnsClass;
    TBREKMailTimerServices* fTimerServices;
    TFixedString fVersion;
    int32_t fEventPending;
    TBREKMailEvent fEvent;
    int32_t fTimer;
    TBREKMailJob* fCurrent;
    TBREKMailJob* fQueue;
    TBREKMailEventHandler fEventHandler;
    intptr_t fUserWord;
    // The older handsets' virus check of received mails and fetched addresses.
    TBREKMailClientCheck fCheck;
    int32_t fFetchEvent;  // the pending event 7 or 8 is a fetched item's (0: none)
};

struct TBREKMailNetworkSettings {
    int32_t fDNSPort;
    TInetAddress fPrimaryDNS;
    TInetAddress fSecondaryDNS;
    int32_t fProxyPort;
    const char* fProxyHost;  // nil: no proxy
    const char* fNoProxy;
    int32_t fTimeouts[3];
};

int32_t TBREKMailAgent_Initialize(TBREKMailAgent* self, HTTPStreamClass* klass, TBREKMailTimerServices* timer);
void TBREKMailAgent_Finalize(TBREKMailAgent* self);
int32_t TBREKMailAgent_SetNetworkSettings(TBREKMailAgent* self, const TBREKMailNetworkSettings* settings);
void TBREKMailAgent_SetEventHandler(TBREKMailAgent* self, TBREKMailEventHandler handler);
intptr_t TBREKMailAgent_UserWord(TBREKMailAgent* self);
void TBREKMailAgent_SetUserWord(TBREKMailAgent* self, intptr_t word);
int32_t TBREKMailAgent_SetVersion(TBREKMailAgent* self, const char* text, int32_t length);
int32_t TBREKMailAgent_NewMail(TBREKMailAgent* self, TMail* out_mail);
int32_t TBREKMailAgent_DeleteMail(TBREKMailAgent* self, TMail mail);

[[nodiscard]] TBREKMailJob* TBREKMailAgent_NewJob(TBREKMailAgent* self, int32_t type, int32_t flags);
int32_t TBREKMailJob_SetUserAgent(TBREKMailJob* job, const char* text, int32_t length);
int32_t TBREKMailJob_SetServer(TBREKMailJob* job, const char* text, int32_t length);
// The job takes the mail over.
int32_t TBREKMailJob_SetMail(TBREKMailJob* job, TMail mail);
// The address an older handset's URL fetch (job 6) fetches.
int32_t TBREKMailJob_SetURL(TBREKMailJob* job, const char* text, int32_t length);
void TBREKMailJob_SetEventHandler(TBREKMailJob* job, TBREKMailEventHandler handler);
void TBREKMailJob_SetProgressHandler(TBREKMailJob* job, TBREKMailProgressHandler handler);
int32_t TBREKMailJob_Type(const TBREKMailJob* job);
intptr_t TBREKMailJob_UserWord(const TBREKMailJob* job);

int32_t TBREKMailAgent_AddJob(TBREKMailAgent* self, TBREKMailJob* job);
int32_t TBREKMailAgent_Start(TBREKMailAgent* self);
int32_t TBREKMailAgent_Cancel(TBREKMailAgent* self);
int32_t TBREKMailAgent_Answer(TBREKMailAgent* self, TBREKMailJob* job, int32_t choice, TBREKMailEvent* event);
int32_t TBREKMailAgent_RemoveJob(TBREKMailAgent* self, TBREKMailJob* job);
void TBREKMailAgent_DeleteJob(TBREKMailAgent* self, TBREKMailJob* job);
void TBREKMailAgent_ClearQueue(TBREKMailAgent* self);

// The timer's procedure, also entered when the HTTP streams can go on.
void TBREKMailAgent_Timer(void* agent);
int32_t TBREKMailAgent_Schedule(TBREKMailAgent* self);
// A net stream's error code as the host sees it in event 2.
int32_t TBREKMailAgent_MapNetStreamCode(int32_t code);

// The older handsets' virus-check switch: 0, or -6 when no checker factory
// can be had. A change made while a job runs waits until the queue drains.
int32_t TBREKMailAgent_SetVirusCheck(TBREKMailAgent* self, int32_t enable);
// The log of the virus notice (event 10) the host has not answered yet, or nil.
TVirusCheckLog* TBREKMailAgent_NoticeLog(TBREKMailAgent* self);
