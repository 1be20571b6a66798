// The older handsets' mail client glue: virus check of received mails.
#include "package/brek/package/mail/tova_brek_mailclient.h"

namespace {

// Runs the virus checker over the text parts and image addresses of a mail and turns a finding
// into a notice for the host. The switch works on two factory pointers, one in use and one wanted;
// they differ only while a change waits for the running request to end. A finding stores its log,
// marks the notice as waiting and calls the host, whose answer may come during that call or later.
// Until then the mail callback returns TOVA_E_IOSLEEP, and the next call after the answer returns
// it without checking again.
constexpr int32_t kKindPlainText = 12, kKindHTML = 10;
constexpr int32_t kCharsetOfMail = 1;

void DropLog(TBREKMailClientCheck* glue)
{
    if (glue->fNoticeLog) TVirusCheckLog_Delete(glue->fNoticeLog);
    glue->fNoticeLog = nullptr;
}

// Accepts a nil factory, so callers may pass either pointer unchecked.
void Destroy(TBREKMailClientCheck* glue, TVirusCheckerFactory* factory)
{
    if (factory && glue->fDeleteFactory) glue->fDeleteFactory(glue->fHost, factory);
}

// The verdict on a part or address, and the log when something was found.
int32_t Check(const TVirusCheckerFactory* factory, int32_t event, const char* value, int32_t length,
              TVirusCheckLog** out_log)
{
    *out_log = nullptr;
    const int32_t kind = event == BREK_MAIL_ON_IMAGE ? TOVA_VIRUSCHECKER_URL : TOVA_VIRUSCHECKER_DATA;
    TVirusChecker* checker = nullptr;
    const int32_t made = TVirusCheckerFactory_NewChecker(factory, kind, &checker);
    // A checker that can't be made gives a nonzero result like a finding does, so the part does
    // not pass unchecked; no log exists then.
    if (made != 0 || !checker) return made != 0 ? made : TOVA_E_NOMEM;
    int32_t result = 0;
    if (kind == TOVA_VIRUSCHECKER_URL) {
        result = TVirusChecker_CheckURL(checker, value, length, 0);
    } else {
        TVirusChecker_SetType(checker, event == BREK_MAIL_ON_TEXT ? kKindPlainText : kKindHTML);
        // The checker's length word carries the data's character set.
        TVirusChecker_SetLength(checker, kCharsetOfMail);
        int32_t information = 0;
        result = TVirusChecker_Check(checker, value, length, tova_true, &information);
    }
    // The log is taken from the checker and so must be made before the checker is deleted. It can
    // stay nil although something was found.
    if (result != 0 && TVirusChecker_MakeLog(checker, out_log) != 0) *out_log = nullptr;
    TVirusChecker_Delete(checker);
    return result;
}

}  // namespace

void TBREKMailClient_InitializeCheck(TBREKMailClientCheck* glue, void* host, TBREKMailNoticeProc event_proc,
                                     TBREKMailFactoryNewProc new_factory, TBREKMailFactoryDeleteProc delete_factory)
{
    *glue = TBREKMailClientCheck{};
    glue->fHost = host;
    glue->fEventProc = event_proc;
    glue->fNewFactory = new_factory;
    glue->fDeleteFactory = delete_factory;
}

void TBREKMailClient_FinalizeCheck(TBREKMailClientCheck* glue)
{
    // With no request running, the switch-off below takes effect at once instead of waiting.
    glue->fRequest = 0;
    TBREKMailClient_SetVirusCheck(glue, 0);
    // A change that was still waiting goes with the glue.
    if (glue->fWantedVirusFactory != glue->fVirusFactory) Destroy(glue, glue->fWantedVirusFactory);
    glue->fWantedVirusFactory = glue->fVirusFactory;
    DropLog(glue);
}

int32_t TBREKMailClient_SetVirusCheck(TBREKMailClientCheck* glue, int32_t enable)
{
    const bool on = enable != 0;
    // When the two pointers differ, one of them is nil: a change either makes a factory where none
    // was in use or drops the one in use.
    if (glue->fWantedVirusFactory == glue->fVirusFactory) {
        if (on != (glue->fVirusFactory != nullptr)) {
            if (on) {
                TVirusCheckerFactory* made = glue->fNewFactory ? glue->fNewFactory(glue->fHost) : nullptr;
                // Returns before the wanted pointer is touched, so a failed switch-on leaves the
                // check off and no change waiting.
                if (!made) return TOVA_E_NOMEM;
                glue->fWantedVirusFactory = made;
            } else {
                glue->fWantedVirusFactory = nullptr;
            }
        }
    } else if (on != (glue->fWantedVirusFactory != nullptr)) {
        // Takes back a waiting change. With F in use and a switch-off waiting, switching on again
        // destroys nothing and wants F again; with a new factory waiting, switching off destroys
        // that one.
        Destroy(glue, glue->fWantedVirusFactory);
        glue->fWantedVirusFactory = glue->fVirusFactory;
    }
    if (glue->fRequest != 0) return TOVA_E_OK;
    TBREKMailClient_ApplyVirusCheck(glue);
    return TOVA_E_OK;
}

void TBREKMailClient_ApplyVirusCheck(TBREKMailClientCheck* glue)
{
    if (glue->fWantedVirusFactory == glue->fVirusFactory) return;
    // The old factory is destroyed only here or in a taken-back change, so a check in the running
    // request never loses the one it uses.
    Destroy(glue, glue->fVirusFactory);
    glue->fVirusFactory = glue->fWantedVirusFactory;
}

int32_t TBREKMailClient_OnMail(TBREKMailClientCheck* glue, int32_t event, const char* value, int32_t length)
{
    if (!glue->fVirusFactory) return 0;
    if (event == BREK_MAIL_ON_COMPLETE) {
        // The end of the mail clears both flags, so that an answer left over can't be taken for
        // one about the next mail.
        glue->fNotifyAnswerReady = 0;
        glue->fNoticeWaiting = 0;
        return 0;
    }
    if (event < BREK_MAIL_ON_TEXT || event > BREK_MAIL_ON_IMAGE) return 0;
    // An answer is used up by one call. It stands for the part or address asked about before,
    // which is why the check is not repeated.
    if (glue->fNotifyAnswerReady) {
        glue->fNotifyAnswerReady = 0;
        return glue->fNotifyAnswer;
    }
    // Asked again before the host has answered: the same notice still waits.
    if (glue->fNoticeWaiting) return TOVA_E_IOSLEEP;
    if (!value) return 0;
    TVirusCheckLog* log = nullptr;
    const int32_t result = Check(glue->fVirusFactory, event, value, length, &log);
    if (result == 0) return 0;
    TBREKMailNotice notice{};
    notice.fWord[0] = BREK_MAIL_EVENT_VIRUS;
    notice.fWord[1] = glue->fRequest;
    // A negative result is an error code and is passed on; for a finding the host gets 0 here and
    // reads the log in word 4.
    notice.fWord[2] = result < 0 ? result : 0;
    notice.fWord[3] = event - BREK_MAIL_ON_TEXT;  // text 0, HTML 1, image address 2
    notice.fWord[4] = reinterpret_cast<intptr_t>(log);
    // The log lives until the host answers, which may be later.
    DropLog(glue);
    glue->fNoticeLog = log;
    // Set before the host is called, because an answer given inside that call clears the flag
    // again through TBREKMailClient_EndNotice.
    glue->fNoticeWaiting = 1;
    if (glue->fEventProc) glue->fEventProc(glue->fHost, glue, &notice);
    if (glue->fNotifyAnswerReady) {
        glue->fNotifyAnswerReady = 0;
        glue->fNoticeWaiting = 0;
        return glue->fNotifyAnswer;
    }
    return TOVA_E_IOSLEEP;
}

// Answer 0 becomes 0 and answer 3 becomes -1; other values are ignored and leave the notice
// waiting.
void TBREKMailClient_AnswerNotice(TBREKMailClientCheck* glue, int32_t answer)
{
    if (answer != 0 && answer != 3) return;
    glue->fNotifyAnswer = answer == 0 ? 0 : -1;
    glue->fNotifyAnswerReady = 1;
    TBREKMailClient_EndNotice(glue);
}

void TBREKMailClient_EndNotice(TBREKMailClientCheck* glue)
{
    glue->fNoticeWaiting = 0;
    DropLog(glue);
}

// Checks the address as an image address is checked, but raises no notice and sets no waiting
// flag: the caller gets the result and the log stays in fNoticeLog until the next one replaces it
// or the notice ends.
int32_t TBREKMailClient_CheckURLText(TBREKMailClientCheck* glue, const char* url, int32_t length)
{
    if (!glue->fVirusFactory || !url) return 0;
    TVirusCheckLog* log = nullptr;
    const int32_t result = Check(glue->fVirusFactory, BREK_MAIL_ON_IMAGE, url, length, &log);
    if (result == 0) return 0;
    DropLog(glue);
    glue->fNoticeLog = log;
    return result;
}
