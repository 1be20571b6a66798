// The mail agent: its set-up, the job queue run by the host's timer, the
// jobs' procedures, the package's progress codes as events, and the answers.
#include "brek_mail_agent.h"

#include <climits>

#include "generation.h"
#include "package/brek/package/mail/tova_brek_mail.h"
#include "package/brek/package/mail/tova_brek_session.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

const char* const kAttachParams[9] = {
    "ATT=NO", "ATT=ALL", "ATT=GIF&ATT=JPEG&ATT=SWF", "ATT=MIDI&ATT=QTO", "ATT=MP4", "ATT=CLP", "ATT=PDF",
    "ATT=VCARD&ATT=VCALENDAR&ATT=VBOOKMARK", "ATT=ETC",
};
constexpr int32_t kRunBudget = 100;

constexpr int32_t kCodeSent = BREK_MAIL_PROGRESS_SENT, kCodeSendAborted = BREK_MAIL_PROGRESS_SEND_ABORTED,
                  kCodeSendFailed = BREK_MAIL_PROGRESS_SEND_FAILED, kCodeBatch = BREK_MAIL_PROGRESS_BATCH,
                  kCodeReceived = BREK_MAIL_PROGRESS_RECEIVED, kCodeReceiveAborted = BREK_MAIL_PROGRESS_RECEIVE_ABORTED,
                  kCodeReceiveFailed = BREK_MAIL_PROGRESS_RECEIVE_FAILED, kCodeFetchWaiting = 19;

void ReleaseFixed(TFixedString* text) { MailUtil_ReleaseFixed(text); }

void FreeText(int32_t id)
{
    if (id) tova_std_vhandle_free(tova_vhandle{uint32_t(id)});
}

int32_t Arm(TBREKMailAgent* self, int32_t delay)
{
    if (!self->fCurrent && !self->fQueue) return -1;
    TBREKMailTimerServices* timer = self->fTimerServices;
    if (!timer) return -1;
    if (self->fTimer) timer->fCancelTimer(timer, self->fTimer);
    self->fTimer = timer->fSetTimer(timer, delay, TBREKMailAgent_Timer, self);
    return self->fTimer ? 0 : -1;
}

void Deliver(TBREKMailAgent* self, TBREKMailJob* job, int32_t code, const int32_t* data)
{
    if (data) tova_memcpy(self->fEvent.fData, data, int32_t(sizeof self->fEvent.fData));
    self->fEvent.fCode = code;
    self->fEvent.fAnswer = job ? job->fAnswer : nullptr;
    self->fFetchEvent = 0;
    self->fEventPending = 1;
    TBREKMailEventHandler handler = job && job->fEventHandler ? job->fEventHandler : self->fEventHandler;
    if (handler) handler(self, job, &self->fEvent);
}

void Unlink(TBREKMailAgent* self, TBREKMailJob* job)
{
    for (TBREKMailJob** link = &self->fQueue; *link; link = &(*link)->fNext) {
        if (*link == job) {
            *link = job->fNext;
            job->fNext = nullptr;
            return;
        }
    }
}

// Text A up to and with the first CR LF of the first empty line, text B after it.
void SplitAnswerText(TString text, int32_t* out_a, int32_t* out_b)
{
    *out_a = *out_b = 0;
    if (!text) return;
    TovaLocked<const char, tova_vhandle> locked(text);
    const char* bytes = locked.get();
    const int32_t length = TString_Length(text);
    int32_t blank = -1;
    for (int32_t i = 0; i + 4 <= length && blank < 0; ++i)
        if (tova_memcmp(bytes + i, "\r\n\r\n", 4) == 0) blank = i;
    const TString a = String_NewSS(bytes, blank < 0 ? length : blank + 2);
    const TString b = blank < 0 ? tova_vhandle_nil : String_NewSS(bytes + blank + 4, length - blank - 4);
    *out_a = int32_t(a.fId);
    *out_b = int32_t(b.fId);
}

// The event 2 words for the session's error: result, 0, detail, text A, text
// B. A failed connection ends the package's exchange unless the session
// goes on after the host's answer (the older handsets' fetches).
void MapError(TBREKMailAgent* self, const TMailError& error, int32_t* words, bool session_goes_on = false)
{
    tova_memset(words, 0, 6 * int32_t(sizeof(int32_t)));
    if (error.fKind == TOVA_MAIL_ERROR_PROTOCOL) {
        words[0] = BREK_MAIL_AGENT_REFUSED;
        words[2] = error.fCode;
        const TString text = TBREKMailPackage_ResultText(&self->fPackage);
        SplitAnswerText(text, &words[3], &words[4]);
        if (text) tova_std_vhandle_free(text);
    } else if (error.fKind == TOVA_MAIL_ERROR_NETSTREAM) {
        words[0] = TBREKMailAgent_MapNetStreamCode(error.fCode);
        if (!session_goes_on) TBREKMailPackage_Close(&self->fPackage);
    } else {
        words[0] = BREK_MAIL_AGENT_OTHER;
    }
}

void DeliverError(TBREKMailAgent* self, TBREKMailJob* job)
{
    TMailError error{};
    int32_t words[6] = {};
    if (TBREKMailPackage_GetError(&self->fPackage, &error) == TOVA_E_OK)
        MapError(self, error, words);
    else
        words[0] = BREK_MAIL_AGENT_OTHER;
    Deliver(self, job, BREK_MAIL_EVENT_FAILED, words);
}

// ---- The older handsets' receive glue -------------------------------------------

bool Older() { return Kernel_Generation().fMailOlderSession; }

TMailSession SessionOf(TBREKMailAgent* self) { return self->fPackage.fSession; }

int32_t Reply(TBREKMailAgent* self, int32_t type) { return TBREKMailSession_Reply(SessionOf(self), type); }

// The attachment kind of a response's content type (its parameters left
// out); 18 when the type is not one of the table's.
int32_t AttachmentKind(const char* text, int32_t length)
{
    static constexpr struct {
        const char* fType;
        int32_t fKind;
    } kKinds[] = {
        {"text/plain", 0}, {"text/html", 1}, {"image/gif", 2}, {"image/jpeg", 3}, {"audio/midi", 4},
        {"audio/mid", 4}, {"video/3gpp", 5}, {"audio/3gpp", 6}, {"application/x-shockwave-flash", 10},
        {"text/x-vcard", 11}, {"text/x-vcalendar", 12}, {"application/octet-stream", 13},
        {"application/pdf", 14}, {"application/x-dd+ext", 15}, {"application/x-clipa", 16},
        {"application/x-zadad", 17}, {"multipart/mixed", 7}, {"multipart/related", 9},
        {"multipart/alternative", 8},
    };
    int32_t end = 0;
    while (end < length && text[end] != ';') ++end;
    int32_t start = 0;
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    for (const auto& k : kKinds) {
        const int32_t n = tova_strlen(k.fType);
        if (n == end - start && tova_strnicmp(text + start, k.fType, n) == 0) return k.fKind;
    }
    return 18;
}

// Event 10 for the current job: the check's result when negative (0 for a
// virus level), the subject and whether a log waits (TBREKMailAgent_NoticeLog).
void DeliverNotice(TBREKMailAgent* self, int32_t result, int32_t subject)
{
    const int32_t words[6] = {result < 0 ? result : 0, subject, self->fCheck.fNoticeLog ? 1 : 0, 0, 0, 0};
    Deliver(self, self->fCurrent, BREK_MAIL_EVENT_NOTICE, words);
}

void NoticeFromCallback(void* host, TBREKMailClientCheck*, const TBREKMailNotice* notice)
{
    auto* self = static_cast<TBREKMailAgent*>(host);
    DeliverNotice(self, int32_t(notice->fWord[2]), int32_t(notice->fWord[3]));
}

int32_t OnMail(TMailDeserialize, void* user, int32_t event, const char* value, int32_t length)
{
    return TBREKMailClient_OnMail(&static_cast<TBREKMailAgent*>(user)->fCheck, event, value, length);
}

TVirusCheckerFactory* NewFactory(void*)
{
    const TKernelVirusCheck* check = Kernel_Generation().fVirusCheck;
    return check ? static_cast<TVirusCheckerFactory*>(const_cast<void*>(check->fCreate())) : nullptr;
}

void DeleteFactory(void*, TVirusCheckerFactory* factory)
{
    if (const TKernelVirusCheck* check = Kernel_Generation().fVirusCheck) check->fDestroy(factory);
}

void FailFetch(TBREKMailAgent* self, TBREKMailJob* job, int32_t result, int32_t from_image)
{
    const int32_t words[6] = {result, from_image, 0, 0, 0, 0};
    Deliver(self, job, BREK_MAIL_EVENT_FAILED, words);
}

// Status 17 (an image) or 21 (a fetched address): the item handed to the
// host with its address, data, progress, kind and the protocol's text.
void DeliverFetched(TBREKMailAgent* self, TBREKMailJob* job, bool image)
{
    const auto get = image ? TBREKMailSession_GetImage : TBREKMailSession_GetFetched;
    const int32_t failed_from = image ? 1 : 0;
    int32_t size = 0, header_size = 0;
    if (get(SessionOf(self), nullptr, &size, nullptr, &header_size, nullptr, nullptr) != TOVA_E_OK) {
        FailFetch(self, job, BREK_MAIL_AGENT_NO_DATA, failed_from);
        return;
    }
    char* address = static_cast<char*>(tova_std_memory_alloc(size > 0 ? size : 1));
    char* header = static_cast<char*>(tova_std_memory_alloc(header_size > 0 ? header_size : 1));
    if (!address || !header) {
        if (address) tova_std_memory_free(address);
        if (header) tova_std_memory_free(header);
        FailFetch(self, job, BREK_MAIL_AGENT_NO_MEMORY, failed_from);
        return;
    }
    int32_t done = 0, total = 0;
    TBREKMailPackage_Progress(&self->fPackage, &done, &total);
    tova_vhandle data = tova_vhandle_nil;
    int32_t length = 0;
    const int32_t got = get(SessionOf(self), address, &size, header, &header_size, &data, &length);
    const TFixedString url = got == TOVA_E_OK && size > 0 ? FixedString_NewSS(address, size) : tova_handle_nil;
    const int32_t kind = got == TOVA_E_OK ? AttachmentKind(header, header_size) : 18;
    tova_std_memory_free(address);
    tova_std_memory_free(header);
    if (got != TOVA_E_OK || (size > 0 && !url)) {
        if (data) tova_std_vhandle_free(data);
        ReleaseFixed(const_cast<TFixedString*>(&url));
        FailFetch(self, job, got != TOVA_E_OK ? BREK_MAIL_AGENT_NO_DATA : BREK_MAIL_AGENT_NO_MEMORY, failed_from);
        return;
    }
    const TString message = TBREKMailPackage_ResultText(&self->fPackage);
    if (!image) ReleaseFixed(&job->fURL);
    const int32_t words[6] = {int32_t(url.fId), int32_t(data.fId), length, total, kind, int32_t(message.fId)};
    Deliver(self, job, image ? BREK_MAIL_EVENT_IMAGE : BREK_MAIL_EVENT_FETCHED, words);
    self->fFetchEvent = image ? BREK_MAIL_EVENT_IMAGE : BREK_MAIL_EVENT_FETCHED;
}

// Checks an address about to be fetched; a finding asks the host (event 10).
bool NoticeOnURL(TBREKMailAgent* self, TFixedString url, int32_t subject, bool levels_only)
{
    if (!url) return false;
    int32_t result = 0;
    {
        HTTPFixedText text(url);
        result = TBREKMailClient_CheckURLText(&self->fCheck, text.text(), text.length());
    }
    if (levels_only ? result <= 0 : result == 0) {
        TBREKMailClient_EndNotice(&self->fCheck);
        return false;
    }
    DeliverNotice(self, result, subject);
    return true;
}

void OlderReceiveEvent(TBREKMailAgent* self, TBREKMailJob* job, int32_t code)
{
    switch (code) {
    case 18: case 22: case 25: {
        TMailError error{};
        int32_t words[6] = {};
        if (TBREKMailPackage_GetError(&self->fPackage, &error) == TOVA_E_OK)
            MapError(self, error, words, true);
        else
            words[0] = BREK_MAIL_AGENT_OTHER;
        words[1] = code == 22 ? 0 : 1;
        Deliver(self, job, BREK_MAIL_EVENT_FAILED, words);
        return;
    }
    case 17: DeliverFetched(self, job, true); return;
    case 21: DeliverFetched(self, job, false); return;
    case 19:
        if (job->fType == BREK_MAIL_JOB_FETCH && job->fURL) {
            TBREKMailSession_SetFetchURL(SessionOf(self), job->fURL);
            if (!NoticeOnURL(self, job->fURL, BREK_MAIL_VIRUS_FETCH, false)) Reply(self, 0);
        } else {
            Reply(self, 3);
        }
        return;
    case 24: Deliver(self, job, BREK_MAIL_EVENT_FOLLOWED, nullptr); return;
    case 26: case 27: case 28: {
        TFixedString a = tova_handle_nil, b = tova_handle_nil;
        const int32_t subject = BREK_MAIL_VIRUS_IMAGE + (code - 26);
        if (TBREKMailSession_GetRedirect(SessionOf(self), &a, &b) == 0 && NoticeOnURL(self, b, subject, false)) return;
        Reply(self, 1);
        return;
    }
    default:
        return;
    }
}

void DropQueueAndAbort(TBREKMailAgent* self)
{
    TBREKMailPackage_Abort(&self->fPackage);
    TBREKMailAgent_ClearQueue(self);
}

// Answer 0 to a fetched address: its follow-up is checked before it is fetched.
void FollowUp(TBREKMailAgent* self)
{
    int32_t size = 0;
    TBREKMailSession_GetFollowURL(SessionOf(self), nullptr, &size);
    TFixedString url = tova_handle_nil;
    if (size > 0) {
        char* buffer = static_cast<char*>(tova_std_memory_alloc(size));
        if (buffer) {
            TBREKMailSession_GetFollowURL(SessionOf(self), buffer, &size);
            url = FixedString_NewSS(buffer, size);
            tova_std_memory_free(buffer);
        }
    }
    const bool asked = NoticeOnURL(self, url, BREK_MAIL_VIRUS_FOLLOW, true);
    ReleaseFixed(&url);
    if (!asked) Reply(self, 0);
}

int32_t OlderReceiveAnswer(TBREKMailAgent* self, TBREKMailJob* job, int32_t choice, TBREKMailEvent* event)
{
    const int32_t status = TBREKMailPackage_ProgressCode(&self->fPackage);
    const int32_t fetch_event = self->fFetchEvent;
    self->fFetchEvent = 0;
    if (choice < 0 || choice > 3) choice = -1;
    if (event->fCode == BREK_MAIL_EVENT_FAILED) {
        FreeText(event->fData[3]);
        FreeText(event->fData[4]);
        event->fData[3] = event->fData[4] = 0;
        if (choice < 0) return 0;
        self->fEventPending = 0;
        if (status == 18) {
            static constexpr int32_t kReplies[4] = {0, -1, 3, 1};
            if (choice == 1) {
                job->fState = 4;
                TBREKMailAgent_ClearQueue(self);
            } else {
                Reply(self, kReplies[choice]);
            }
        } else {
            job->fState = status == 10 || status == 17 || status == 21 ? 8 : 4;
            if (choice == 1) TBREKMailAgent_ClearQueue(self);
        }
        return Arm(self, 0);
    }
    if (event->fCode == BREK_MAIL_EVENT_RECEIVED) {
        const TMail mail{uint32_t(event->fData[0])};
        if (mail) TBREKMail_Delete(mail);
        ReleaseFixed(reinterpret_cast<TFixedString*>(&event->fData[1]));
        event->fData[0] = event->fData[1] = 0;
        self->fEventPending = 0;
        if (event->fData[3] == 554 && (choice == 0 || choice == 3)) {
            job->fState = 9;
            TBREKMailPackage_Abort(&self->fPackage);
        } else if (choice == 0) {
            Reply(self, event->fData[2] > 0 ? 0 : 1);
        } else if (choice == 1) {
            DropQueueAndAbort(self);
        } else if (choice == 2) {
            Reply(self, 3);
        } else if (choice == 3) {
            Reply(self, 1);
        }
        return Arm(self, 0);
    }
    if (fetch_event != 0 && event->fCode == fetch_event) {
        ReleaseFixed(reinterpret_cast<TFixedString*>(&event->fData[0]));
        FreeText(event->fData[1]);
        FreeText(event->fData[5]);
        event->fData[0] = event->fData[1] = event->fData[5] = 0;
        self->fEventPending = 0;
        const bool image = fetch_event == BREK_MAIL_EVENT_IMAGE;
        if (choice == 1) {
            DropQueueAndAbort(self);
        } else if (choice == 0) {
            if (image) Reply(self, 0);
            else FollowUp(self);
        } else if (choice >= 2) {
            Reply(self, image && choice == 3 ? 1 : 3);
        }
        return Arm(self, 0);
    }
    if (event->fCode == BREK_MAIL_EVENT_FOLLOWED) {
        self->fEventPending = 0;
        Reply(self, 3);
        job->fState = 4;
        return Arm(self, 0);
    }
    if (event->fCode == BREK_MAIL_EVENT_NOTICE) {
        self->fEventPending = 0;
        int32_t subject = event->fData[1];
        if (subject == BREK_MAIL_VIRUS_IMAGE && status == 26) subject = BREK_MAIL_VIRUS_FETCH;
        const bool from_callback = subject <= BREK_MAIL_VIRUS_IMAGE;
        if (choice == 1) {
            DropQueueAndAbort(self);
        } else if (choice == 2) {
            TBREKMailPackage_Abort(&self->fPackage);
        } else if (choice == 0 || choice == 3) {
            if (from_callback) TBREKMailClient_AnswerNotice(&self->fCheck, choice);
            else Reply(self, choice);
        }
        TBREKMailClient_EndNotice(&self->fCheck);
        return Arm(self, 0);
    }
    return -2;  // the master's answer
}


void Aborted(TBREKMailAgent* self, TBREKMailJob* job)
{
    job->fState = job->fState == 9 ? 10 : 7;
    Arm(self, 0);
}

void TBREKMailAgent_SendEvent(TBREKMailAgent* self, TBREKMailJob* job, int32_t code)
{
    if (code == kCodeSent) {
        job->fState = 4;
        Deliver(self, job, BREK_MAIL_EVENT_SENT, nullptr);
    } else if (code == kCodeSendAborted) {
        Aborted(self, job);
    } else if (code == kCodeSendFailed) {
        DeliverError(self, job);
    }
}

void TBREKMailAgent_ReceiveEvent(TBREKMailAgent* self, TBREKMailJob* job, int32_t code)
{
    if (Older() && code >= 17) {
        OlderReceiveEvent(self, job, code);
        return;
    }
    if (code == kCodeBatch) {
        TMail mail = tova_handle_nil;
        int32_t r1 = 0, r2 = 0;
        if (TBREKMailPackage_TakeMail(&self->fPackage, &mail, &r1, &r2) != TOVA_E_OK) {
            const int32_t words[6] = {BREK_MAIL_AGENT_OTHER, 0, 0, 0, 0, 0};
            Deliver(self, job, BREK_MAIL_EVENT_FAILED, words);
            return;
        }
        int32_t result = 0;
        TBREKMailPackage_ResultCode(&self->fPackage, &result);
        int32_t words[6] = {int32_t(mail.fId), 0, 0, result, 0, 0};
        if (Older()) {
            // The older handsets tell where the mail came from and how many
            // inline images it has.
            TMailDeserialize des = tova_handle_nil;
            {
                TovaLocked<TBREKMailSessionRecord, tova_handle> session(SessionOf(self));
                if (session.get()) des = session->fDeserializer;
            }
            if (des) {
                words[1] = int32_t(TBREKMailDeserialize_Base(des).fId);
                words[2] = TBREKMailDeserialize_ImageCount(des);
            }
        }
        Deliver(self, job, BREK_MAIL_EVENT_RECEIVED, words);
    } else if (code == kCodeFetchWaiting) {
        // The older handsets' kind 5 is a URL fetch waiting for an address,
        // and no job here carries one: the session is told to end.
        TBREKMailPackage_Continue(&self->fPackage, BREK_MAIL_CONTINUE_END);
    } else if (code == kCodeReceived) {
        job->fState = 4;
        Arm(self, 0);
    } else if (code == kCodeReceiveAborted) {
        Aborted(self, job);
    } else if (code == kCodeReceiveFailed) {
        TMailError error{};
        if (TBREKMailPackage_GetError(&self->fPackage, &error) == TOVA_E_OK &&
            error.fKind == TOVA_MAIL_ERROR_PROTOCOL && (error.fCode == 255 || error.fCode == 251)) {
            // An empty or closed mail box: the job ends as a plain finish
            // with the gateway's answer.
            tova_memset(job->fResult, 0, int32_t(sizeof job->fResult));
            job->fResult[0] = error.fCode;
            const TString text = TBREKMailPackage_ResultText(&self->fPackage);
            SplitAnswerText(text, &job->fResult[1], &job->fResult[2]);
            if (text) tova_std_vhandle_free(text);
            job->fState = 4;
            Arm(self, 0);
            return;
        }
        DeliverError(self, job);
    }
}

void TBREKMailAgent_Notify(void* argument, int32_t code)
{
    auto* self = static_cast<TBREKMailAgent*>(argument);
    if (self->fCurrent && self->fCurrent->fEventHook) self->fCurrent->fEventHook(self, self->fCurrent, code);
}


int32_t SendAnswer(TBREKMailAgent* self, TBREKMailJob* job, int32_t, TBREKMailEvent* event)
{
    self->fEventPending = 0;
    if (event->fCode == BREK_MAIL_EVENT_FAILED) {
        FreeText(event->fData[3]);
        FreeText(event->fData[4]);
        event->fData[3] = event->fData[4] = 0;
        job->fState = 4;
        TBREKMailAgent_ClearQueue(self);
    }
    return Arm(self, 0);
}

int32_t ReceiveAnswer(TBREKMailAgent* self, TBREKMailJob* job, int32_t choice, TBREKMailEvent* event)
{
    if (Older()) {
        const int32_t answered = OlderReceiveAnswer(self, job, choice, event);
        if (answered != -2) return answered;
    }
    self->fEventPending = 0;
    switch (event->fCode) {
    case BREK_MAIL_EVENT_FAILED:
        FreeText(event->fData[3]);
        FreeText(event->fData[4]);
        event->fData[3] = event->fData[4] = 0;
        if (choice > 3) return 0;
        job->fState = TBREKMailPackage_ProgressCode(&self->fPackage) == kCodeBatch ? 8 : 4;
        if (choice == 1) TBREKMailAgent_ClearQueue(self);
        break;
    case BREK_MAIL_EVENT_FINISHED:
        // The texts are the job's result block's: they go once, here.
        FreeText(event->fData[1]);
        FreeText(event->fData[2]);
        event->fData[1] = event->fData[2] = 0;
        job->fResult[1] = job->fResult[2] = 0;
        break;
    case BREK_MAIL_EVENT_RECEIVED: {
        const TMail mail{uint32_t(event->fData[0])};
        if (mail) TBREKMail_Delete(mail);
        event->fData[0] = 0;
        if (event->fData[3] == 554 && (choice == 0 || choice == 3)) {
            job->fState = 9;
            TBREKMailPackage_Abort(&self->fPackage);
        } else if (choice == 0 || choice == 3) {
            TBREKMailPackage_Continue(&self->fPackage, BREK_MAIL_CONTINUE_NEXT_TOO);
        } else if (choice == 2) {
            TBREKMailPackage_Continue(&self->fPackage, BREK_MAIL_CONTINUE_END);
        } else if (choice == 1) {
            TBREKMailPackage_Abort(&self->fPackage);
            TBREKMailAgent_ClearQueue(self);
        }
        break;
    }
    default:
        break;
    }
    return Arm(self, 0);
}

// "http://" and a trailing slash off the job's server, which becomes the package's.
int32_t HandOnSettings(TBREKMailAgent* self, TBREKMailJob* job)
{
    TBREKMailPackage_Close(&self->fPackage);
    if (job->fServer) {
        HTTPFixedText server(job->fServer);
        const char* text = server.text();
        int32_t length = server.length();
        if (length >= 7 && tova_ss_istreq_ss(text, 7, "http://", 7)) {
            text += 7;
            length -= 7;
        }
        if (job->fType != 6 && length > 0 && text[length - 1] == '/') --length;
        if (length > 0) {
            const int32_t set = TBREKMailPackage_SetServer(&self->fPackage, text, length);
            if (set != TOVA_E_OK) return set;
        }
    }
    if (job->fUserAgent) {
        HTTPFixedText agent(job->fUserAgent);
        if (agent.length() > 0) TBREKMailPackage_SetUserAgent(&self->fPackage, agent.text(), agent.length());
    }
    if (self->fVersion) {
        HTTPFixedText version(self->fVersion);
        if (version.length() > 0) TBREKMailPackage_SetVersion(&self->fPackage, version.text(), version.length());
    }
    return TOVA_E_OK;
}

int32_t TBREKMailAgent_StartSend(TBREKMailAgent* self, TBREKMailJob* job)
{
    const int32_t set = HandOnSettings(self, job);
    if (set != TOVA_E_OK) return set;
    return job->fMail ? TBREKMailPackage_Send(&self->fPackage, job->fMail) : -1;
}

int32_t TBREKMailAgent_StartReceive(TBREKMailAgent* self, TBREKMailJob* job)
{
    const int32_t set = HandOnSettings(self, job);
    if (set != TOVA_E_OK) return set;
    int32_t flags = BREK_MAIL_ATTACH_ALL, req = 0, kind = 0;
    switch (job->fType) {
    case 1:
        flags = job->fFlags & BREK_MAIL_ATTACH_ALL;
        req = job->fFlags & 1;
        kind = 0;
        break;
    case 2: kind = 1; break;
    case 3: kind = 2; break;
    case 4: req = job->fFlags & 2; kind = 3; break;
    case 5: req = job->fFlags & 2; kind = 4; break;
    case 7: flags = 0; kind = 5; break;
    case BREK_MAIL_JOB_FETCH:
        if (!Older()) return -1;
        return TBREKMailSession_StartFetch(SessionOf(self));
    default:
        return -1;
    }
    const int32_t options = TBREKMailPackage_SetOptions(&self->fPackage, flags, req);
    if (options < 0) return options;
    return TBREKMailPackage_Receive(&self->fPackage, kind);
}

void ReportProgress(TBREKMailAgent* self, TBREKMailJob* job)
{
    if (!job->fProgressHandler) return;
    int32_t done = 0, total = 0;
    if (TBREKMailPackage_Progress(&self->fPackage, &done, &total) != TOVA_E_OK) {
        total = -1;
        done = 0;
    }
    if (total < job->fLastTotal) return;
    if (total != job->fLastTotal || done != job->fLastDone) job->fProgressHandler(self, job, total, done);
    job->fLastTotal = total;
    job->fLastDone = done;
}

int32_t TBREKMailAgent_Run(TBREKMailAgent* self, TBREKMailJob*, int32_t* out_wait)
{
    return TBREKMailPackage_Run(&self->fPackage, kRunBudget, out_wait);
}

int32_t TBREKMailAgent_RunWithProgress(TBREKMailAgent* self, TBREKMailJob* job, int32_t* out_wait)
{
    ReportProgress(self, job);
    const int32_t result = TBREKMailAgent_Run(self, job, out_wait);
    ReportProgress(self, job);
    return result;
}

int32_t TBREKMailAgent_CloseJob(TBREKMailAgent* self, TBREKMailJob*)
{
    TBREKMailPackage_Close(&self->fPackage);
    TBREKMailPackage_CloseConnections(&self->fPackage);
    return 0;
}

int32_t TBREKMailAgent_AbortJob(TBREKMailAgent* self, TBREKMailJob*)
{
    return self->fPackage.fSession ? (TBREKMailPackage_Abort(&self->fPackage), 0) : -1;
}

// One step of the current job; 0 once it is finished.
int32_t TBREKMailAgent_StepJob(TBREKMailAgent* self, TBREKMailJob* job, int32_t* out_wait)
{
    *out_wait = INT_MAX;
    int32_t result = TOVA_E_OK;
    switch (job->fState) {
    case 0:
    case 1:
        job->fState = 2;
        Deliver(self, job, BREK_MAIL_EVENT_START, nullptr);
        return TOVA_E_WOULDBLOCK;
    case 2:
        result = job->fStart ? job->fStart(self, job) : -1;
        if (result != TOVA_E_OK) return result;
        job->fState = 3;
        break;
    case 3:
        result = job->fRunWithProgress(self, job, out_wait);
        if (result != TOVA_E_OK) return result;
        *out_wait = 0;
        // A progress code may have moved the job on already.
        if (job->fState == 3) job->fState = 4;
        return TOVA_E_WOULDBLOCK;
    case 4:
        job->fClose(self, job);
        job->fState = 11;
        break;
    case 5:
    case 8: {
        const int32_t aborted = job->fAbort(self, job);
        const tova_bool first = job->fState == 5;
        job->fState = first ? (aborted == -1 ? 7 : 6) : (aborted == -1 ? 10 : 9);
        if (first) {
            Deliver(self, job, BREK_MAIL_EVENT_ABORTING, nullptr);
            return TOVA_E_WOULDBLOCK;
        }
        break;
    }
    case 6:
    case 9:
        result = job->fRun(self, job, out_wait);
        if (result != TOVA_E_OK) return result;
        if (job->fState == 6) job->fState = 7;
        else if (job->fState == 9) job->fState = 10;
        break;
    case 7:
        job->fState = 4;
        Deliver(self, job, BREK_MAIL_EVENT_ABORTED, nullptr);
        return TOVA_E_WOULDBLOCK;
    case 10:
        job->fState = 4;
        break;
    case 11:
        // The job ends once the host has answered its last event.
        job->fState = 12;
        Deliver(self, job, BREK_MAIL_EVENT_FINISHED, job->fResult);
        return TOVA_E_WOULDBLOCK;
    case 12:
        return TOVA_E_OK;
    default:
        return -1;
    }
    *out_wait = 0;
    return TOVA_E_WOULDBLOCK;
}

int32_t WakeUp(void* agent) { return TBREKMailAgent_Schedule(static_cast<TBREKMailAgent*>(agent)); }

}  // namespace

int32_t TBREKMailAgent_MapNetStreamCode(int32_t code)
{
    // -200 to -193 count up from -999; the two time-outs follow.
    if (code >= -200 && code <= -193) return -999 + (code + 200);
    if (code == -188) return -991;
    if (code == -187) return -990;
    return BREK_MAIL_AGENT_OTHER;
}

int32_t TBREKMailAgent_Initialize(TBREKMailAgent* self, HTTPStreamClass* klass, TBREKMailTimerServices* timer)
{
    self->fUserWord = 0;
    self->fVersion = tova_handle_nil;
    if (klass) {
        self->fHTTP = klass;
        self->fOwnsClass = 0;
    } else {
        self->fHTTP = static_cast<HTTPStreamClass*>(tova_std_memory_zeroalloc(int32_t(sizeof(HTTPStreamClass))));
        if (!self->fHTTP) return TOVA_E_NOMEM;
        self->fOwnsClass = 1;
        const int32_t set = TBREKMailPackage_InitHTTPStreamClass(nullptr, self->fHTTP);
        if (set != TOVA_E_OK) {
            tova_std_memory_free(self->fHTTP);
            self->fHTTP = nullptr;
            return set;
        }
        HTTPStream_SetWakeUpCallback(self->fHTTP, WakeUp, self);
    }
    if (!TBREKMailPackage_Initialize(&self->fPackage)) {
        if (self->fOwnsClass) {
            HTTPStream_Finalize(self->fHTTP);
            tova_std_memory_free(self->fHTTP);
        }
        self->fHTTP = nullptr;
        return -1;
    }
    TBREKMailPackage_SetHTTPStreamClass(&self->fPackage, self->fHTTP);
    TBREKMailPackage_SetNotify(&self->fPackage, TBREKMailAgent_Notify, self);
    TBREKMailPackage_SetCharset(&self->fPackage, "Shift_JIS", 9);
    TBREKMailPackage_SetParams(&self->fPackage, 9, kAttachParams);
    self->fCurrent = self->fQueue = nullptr;
    self->fEventPending = 0;
    self->fEventHandler = nullptr;
    self->fTimerServices = timer;
    self->fTimer = 0;
    self->fFetchEvent = 0;
    TBREKMailClient_InitializeCheck(&self->fCheck, self, NoticeFromCallback, NewFactory, DeleteFactory);
    if (Older()) TBREKMailSession_SetMailNotify(SessionOf(self), OnMail, self);
    return 0;
}

void TBREKMailAgent_Finalize(TBREKMailAgent* self)
{
    // Off first, even while a job runs: nothing checks after the agent.
    TBREKMailClient_FinalizeCheck(&self->fCheck);
    if (self->fTimer && self->fTimerServices) self->fTimerServices->fCancelTimer(self->fTimerServices, self->fTimer);
    self->fTimer = 0;
    ReleaseFixed(&self->fVersion);
    // What an unanswered event holds for its answer goes with the agent.
    if (self->fEventPending && self->fEvent.fCode == BREK_MAIL_EVENT_RECEIVED && self->fEvent.fData[0])
        TBREKMail_Delete(TMail{uint32_t(self->fEvent.fData[0])});
    if (self->fEventPending && self->fFetchEvent != 0 && self->fEvent.fCode == self->fFetchEvent) {
        ReleaseFixed(reinterpret_cast<TFixedString*>(&self->fEvent.fData[0]));
        FreeText(self->fEvent.fData[1]);
        FreeText(self->fEvent.fData[5]);
    } else if (self->fEventPending && Older() && self->fEvent.fCode == BREK_MAIL_EVENT_RECEIVED) {
        ReleaseFixed(reinterpret_cast<TFixedString*>(&self->fEvent.fData[1]));
    }
    if (self->fEventPending && self->fEvent.fCode == BREK_MAIL_EVENT_FAILED) {
        FreeText(self->fEvent.fData[3]);
        FreeText(self->fEvent.fData[4]);
    }
    self->fEventPending = 0;
    TBREKMailJob* current = self->fCurrent;
    self->fCurrent = nullptr;
    while (self->fQueue) {
        TBREKMailJob* job = self->fQueue;
        self->fQueue = job->fNext;
        if (job == current) current = nullptr;
        TBREKMailAgent_DeleteJob(self, job);
    }
    if (current) TBREKMailAgent_DeleteJob(self, current);
    TBREKMailPackage_Finalize(&self->fPackage);
    if (self->fOwnsClass && self->fHTTP) {
        HTTPStream_Finalize(self->fHTTP);
        tova_std_memory_free(self->fHTTP);
    }
    self->fHTTP = nullptr;
    self->fOwnsClass = 0;
}

int32_t TBREKMailAgent_SetNetworkSettings(TBREKMailAgent* self, const TBREKMailNetworkSettings* settings)
{
    HTTPStreamClass* http = self->fHTTP;
    HTTPStream_SetDNSPort(http, settings->fDNSPort);
    HTTPStream_SetDNSServer(http, &settings->fPrimaryDNS, &settings->fSecondaryDNS);
    if (settings->fProxyHost) {
        http->fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
        const TFixedString host = FixedString_NewCS(settings->fProxyHost);
        const TString none = settings->fNoProxy ? String_NewCS(settings->fNoProxy) : tova_vhandle_nil;
        HTTPStream_SetProxy(http, host, settings->fProxyPort, settings->fProxyPort, none);
        if (host) TFixedString_Delete(host);
        if (none) tova_std_vhandle_free(none);
    } else {
        http->fFlags &= ~TOVA_HTTP_CLASS_USE_PROXY;
    }
    for (int32_t i = 0; i < 3; ++i)
        http->fTimeout[i] = settings->fTimeouts[i];
    return 0;
}

void TBREKMailAgent_SetEventHandler(TBREKMailAgent* self, TBREKMailEventHandler handler) { self->fEventHandler = handler; }
intptr_t TBREKMailAgent_UserWord(TBREKMailAgent* self) { return self->fUserWord; }
void TBREKMailAgent_SetUserWord(TBREKMailAgent* self, intptr_t word) { self->fUserWord = word; }

int32_t TBREKMailAgent_SetVersion(TBREKMailAgent* self, const char* text, int32_t length)
{
    ReleaseFixed(&self->fVersion);
    self->fVersion = FixedString_NewSS(text, length);
    return self->fVersion ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TBREKMailAgent_NewMail(TBREKMailAgent* self, TMail* out_mail)
{
    *out_mail = TBREKMailPackage_NewMail(&self->fPackage.fMailClass);
    return *out_mail ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TBREKMailAgent_DeleteMail(TBREKMailAgent*, TMail mail)
{
    if (!mail) return -1;
    TBREKMail_Delete(mail);
    return 0;
}

TBREKMailJob* TBREKMailAgent_NewJob(TBREKMailAgent*, int32_t type, int32_t flags)
{
    auto* job = static_cast<TBREKMailJob*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBREKMailJob))));
    if (!job) return nullptr;
    job->fType = type;
    job->fFlags = flags;
    if (type == BREK_MAIL_JOB_SEND) {
        job->fStart = TBREKMailAgent_StartSend;
        job->fEventHook = TBREKMailAgent_SendEvent;
        job->fAnswer = SendAnswer;
    } else if (type >= 1 && type <= 7 && (type != BREK_MAIL_JOB_FETCH || Older())) {
        job->fStart = TBREKMailAgent_StartReceive;
        job->fEventHook = TBREKMailAgent_ReceiveEvent;
        job->fAnswer = ReceiveAnswer;
    } else {
        return job;
    }
    job->fRunWithProgress = TBREKMailAgent_RunWithProgress;
    job->fClose = TBREKMailAgent_CloseJob;
    job->fAbort = TBREKMailAgent_AbortJob;
    job->fRun = TBREKMailAgent_Run;
    return job;
}

namespace {

int32_t KeepCopy(TFixedString* slot, const char* text, int32_t length)
{
    ReleaseFixed(slot);
    *slot = FixedString_NewSS(text, length);
    return *slot ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Kinds that are queued once; the older handsets' URL fetches may queue up.
tova_bool IsReceive(int32_t type) { return (type >= 1 && type <= 5) || (type == 7 && !Older()); }

}  // namespace

int32_t TBREKMailJob_SetUserAgent(TBREKMailJob* job, const char* text, int32_t length)
{
    return KeepCopy(&job->fUserAgent, text, length);
}

int32_t TBREKMailJob_SetServer(TBREKMailJob* job, const char* text, int32_t length)
{
    return KeepCopy(&job->fServer, text, length);
}

int32_t TBREKMailJob_SetMail(TBREKMailJob* job, TMail mail)
{
    if (job->fType != BREK_MAIL_JOB_SEND) return -1;
    job->fMail = mail;
    return 0;
}

int32_t TBREKMailJob_SetURL(TBREKMailJob* job, const char* text, int32_t length)
{
    return KeepCopy(&job->fURL, text, length);
}

void TBREKMailJob_SetEventHandler(TBREKMailJob* job, TBREKMailEventHandler handler) { job->fEventHandler = handler; }
void TBREKMailJob_SetProgressHandler(TBREKMailJob* job, TBREKMailProgressHandler handler)
{
    job->fProgressHandler = handler;
}
int32_t TBREKMailJob_Type(const TBREKMailJob* job) { return job->fType; }
intptr_t TBREKMailJob_UserWord(const TBREKMailJob* job) { return job->fUserWord; }

int32_t TBREKMailAgent_AddJob(TBREKMailAgent* self, TBREKMailJob* job)
{
    TBREKMailJob** link = &self->fQueue;
    for (; *link; link = &(*link)->fNext) {
        if (IsReceive(job->fType) && (*link)->fType == job->fType) {
            TBREKMailAgent_DeleteJob(self, job);
            return 0;
        }
    }
    job->fNext = nullptr;
    *link = job;
    return 0;
}

int32_t TBREKMailAgent_Start(TBREKMailAgent* self)
{
    if (!self->fEventHandler) return -1;
    if (self->fCurrent) return 0;
    return self->fQueue ? TBREKMailAgent_Schedule(self) : -1;
}

int32_t TBREKMailAgent_Schedule(TBREKMailAgent* self) { return Arm(self, 0); }

void TBREKMailAgent_Timer(void* agent)
{
    auto* self = static_cast<TBREKMailAgent*>(agent);
    // A host's timer may fire again until it is cancelled, and the next one
    // armed would not replace it.
    if (self->fTimer && self->fTimerServices) self->fTimerServices->fCancelTimer(self->fTimerServices, self->fTimer);
    self->fTimer = 0;
    int32_t wait = INT_MAX;
    if (self->fEventPending) return;
    if (TBREKMailJob* job = self->fCurrent) {
        self->fCheck.fRequest = reinterpret_cast<intptr_t>(job);
        if (TBREKMailAgent_StepJob(self, job, &wait) == TOVA_E_OK) {
            self->fCurrent = nullptr;
            Unlink(self, job);
            TBREKMailAgent_DeleteJob(self, job);
            if (self->fQueue) {
                self->fCurrent = self->fQueue;
                wait = 0;
            } else {
                wait = INT_MAX;
                self->fCheck.fRequest = 0;
                Deliver(self, nullptr, BREK_MAIL_EVENT_FINISHED, nullptr);
                // A switch made while the queue ran takes effect now.
                TBREKMailClient_ApplyVirusCheck(&self->fCheck);
            }
        }
    } else if (self->fQueue) {
        self->fCurrent = self->fQueue;
        wait = INT_MAX;
        Deliver(self, nullptr, BREK_MAIL_EVENT_START, nullptr);
    }
    if (wait != INT_MAX && !self->fTimer) Arm(self, wait);
}

int32_t TBREKMailAgent_Cancel(TBREKMailAgent* self)
{
    TBREKMailJob* job = self->fCurrent;
    int32_t result = 0;
    if (job) {
        const int32_t armed = TBREKMailAgent_Schedule(self);
        if (armed != 0) return armed;
        switch (job->fState) {
        case 0: case 1: job->fState = 12; break;
        case 2: case 4: job->fState = 11; break;
        case 3: case 8: job->fState = 5; break;
        case 9: job->fState = 6; break;
        case 10: job->fState = 4; break;
        default: break;
        }
        const int32_t s = job->fState;
        if (s == 3 || (s >= 5 && s <= 9)) result = TOVA_E_WOULDBLOCK;
    }
    TBREKMailAgent_ClearQueue(self);
    return result;
}

int32_t TBREKMailAgent_Answer(TBREKMailAgent* self, TBREKMailJob* job, int32_t choice, TBREKMailEvent* event)
{
    if (!self->fEventPending) return -1;
    if (event->fAnswer) return event->fAnswer(self, job, choice, event);
    self->fEventPending = 0;
    if (event->fCode == BREK_MAIL_EVENT_FINISHED && !self->fCurrent && !self->fQueue) return 0;
    return TBREKMailAgent_Schedule(self);
}

int32_t TBREKMailAgent_RemoveJob(TBREKMailAgent* self, TBREKMailJob* job)
{
    if (job == self->fCurrent) return -1;
    for (TBREKMailJob* q = self->fQueue; q; q = q->fNext) {
        if (q == job) {
            Unlink(self, job);
            return 0;
        }
    }
    return -1;
}

void TBREKMailAgent_DeleteJob(TBREKMailAgent*, TBREKMailJob* job)
{
    if (!job) return;
    if (job->fMail) TBREKMail_Delete(job->fMail);
    ReleaseFixed(&job->fUserAgent);
    ReleaseFixed(&job->fServer);
    ReleaseFixed(&job->fURL);
    FreeText(job->fResult[1]);
    FreeText(job->fResult[2]);
    tova_std_memory_free(job);
}

void TBREKMailAgent_ClearQueue(TBREKMailAgent* self)
{
    TBREKMailJob** link = &self->fQueue;
    while (*link) {
        TBREKMailJob* job = *link;
        if (job == self->fCurrent) {
            link = &job->fNext;
            continue;
        }
        *link = job->fNext;
        TBREKMailAgent_DeleteJob(self, job);
    }
}

int32_t TBREKMailAgent_SetVirusCheck(TBREKMailAgent* self, int32_t enable)
{
    self->fCheck.fRequest = reinterpret_cast<intptr_t>(self->fCurrent);
    return TBREKMailClient_SetVirusCheck(&self->fCheck, enable);
}

TVirusCheckLog* TBREKMailAgent_NoticeLog(TBREKMailAgent* self) { return self->fCheck.fNoticeLog; }
