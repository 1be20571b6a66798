// The older handsets' mail client glue: the virus check of a received mail's
// text parts and inline-image addresses, switched on by the host, and the
// virus notice (event 10) that asks the host what to do.
#pragma once

#include <cstdint>

#include "package/brek/package/mail/tova_brek_proc.h"
#include "tova/libinet/content/tova_viruschecker.h"

// An event handed to the host: word 0 its kind, word 1 the answer procedure's
// request, words 2 to 7 its data.
struct TBREKMailNotice {
    intptr_t fWord[8];
};
inline constexpr intptr_t BREK_MAIL_EVENT_VIRUS = 10;
// Subjects of a virus notice (word 3).
enum : intptr_t {
    BREK_MAIL_VIRUS_TEXT = 0,
    BREK_MAIL_VIRUS_HTML = 1,
    BREK_MAIL_VIRUS_IMAGE = 2,
    BREK_MAIL_VIRUS_FETCH = 3,
    BREK_MAIL_VIRUS_FOLLOW = 4,
};

struct TBREKMailClientCheck;
using TBREKMailNoticeProc = void (*)(void* host, TBREKMailClientCheck* glue, const TBREKMailNotice* event);
// The checker factory the switch makes and destroys; nil when none can be had.
using TBREKMailFactoryNewProc = TVirusCheckerFactory* (*)(void* host);
using TBREKMailFactoryDeleteProc = void (*)(void* host, TVirusCheckerFactory* factory);

struct TBREKMailClientCheck {
    TVirusCheckerFactory* fVirusFactory;        // in use, nil: no check
    TVirusCheckerFactory* fWantedVirusFactory;  // wanted by the last switch; differs while a change waits
    int32_t fNotifyAnswerReady;  // the host has answered a notice the callback raised
    int32_t fNotifyAnswer;       // that answer: 0 accept, -1 refuse
    TVirusCheckLog* fNoticeLog;  // the log of the notice the host has not answered yet
    int32_t fNoticeWaiting;      // a notice the callback raised waits for the host's answer
    intptr_t fRequest;           // the current request (event word 1); 0: none runs
    void* fHost;
    TBREKMailNoticeProc fEventProc;
    TBREKMailFactoryNewProc fNewFactory;
    TBREKMailFactoryDeleteProc fDeleteFactory;
};

// Both factories none, no answer waiting.
void TBREKMailClient_InitializeCheck(TBREKMailClientCheck* glue, void* host, TBREKMailNoticeProc event_proc,
                                     TBREKMailFactoryNewProc new_factory, TBREKMailFactoryDeleteProc delete_factory);
// Switches the check off and destroys what is left.
void TBREKMailClient_FinalizeCheck(TBREKMailClientCheck* glue);
// 0, or -6 when a factory cannot be created (nothing in use changes). While a
// request runs the change waits for TBREKMailClient_ApplyVirusCheck.
int32_t TBREKMailClient_SetVirusCheck(TBREKMailClientCheck* glue, int32_t enable);
// The queue has drained: a waiting change takes effect.
void TBREKMailClient_ApplyVirusCheck(TBREKMailClientCheck* glue);
// The mail callback: `value` is the part's decoded body (events 1 and 2) or
// the image address (event 3). 0 go on, -1 refused by the host, -3 ask again
// once the host has answered the notice.
int32_t TBREKMailClient_OnMail(TBREKMailClientCheck* glue, int32_t event, const char* value, int32_t length);
// The host's answer to a notice raised by the callback (answers 0 and 3);
// the notice's log is deleted then.
void TBREKMailClient_AnswerNotice(TBREKMailClientCheck* glue, int32_t answer);
// An address the session is about to fetch: 0 with no factory in use or
// nothing found; otherwise the check's result, its log kept as the notice's.
int32_t TBREKMailClient_CheckURLText(TBREKMailClientCheck* glue, const char* url, int32_t length);
// A notice is answered in any way: its log goes, and the callback checks anew.
void TBREKMailClient_EndNotice(TBREKMailClientCheck* glue);
