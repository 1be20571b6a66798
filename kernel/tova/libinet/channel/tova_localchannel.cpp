// The about: and file: channels: their open, progress, abort and close
// procedures and the file channel's open, read and close steps.
#include "tova/libinet/channel/tova_localchannel.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// ---- about: ---------------------------------------------------------------------------------
void* TAboutChannel_Open(TContentChannelClass* klass, TContentSpec*, uint32_t)
{
    // The zeroed memory leaves fState at 0, which is where the progress procedure starts.
    auto* channel = static_cast<TAboutChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(TAboutChannel))));
    if (channel)
        channel->fClass = reinterpret_cast<TAboutChannelClass*>(klass);
    return channel;
}

void TAboutChannel_Close(void* channel, TContentSpec*) { tova_std_memory_free(channel); }
void TAboutChannel_Abort(void*, TContentSpec*) {}

int32_t DefaultPage(TContentSpec* spec, int32_t* out_type)
{
    static constexpr char kPage[] = "<HTML></HTML>";
    // 13 characters; the terminating NUL is not written to the spec.
    constexpr int32_t kLength = int32_t(sizeof(kPage) - 1);
    *out_type = 10;
    int32_t room = 0;
    char* buffer = static_cast<char*>(TContentSpec_GetWriteBuffer(spec, kLength, &room));
    // The page goes out in one piece or not at all. The write buffer request is paired with a
    // commit, of 0 bytes, on this path too.
    if (buffer == nullptr || room < kLength) {
        TContentSpec_CommitWrite(spec, 0);
        return TOVA_E_NOMEM;
    }
    memcpy(buffer, kPage, size_t(kLength));
    TContentSpec_CommitWrite(spec, kLength);
    return TOVA_E_OK;
}

// Called between the BeginWrite of the progress procedure and the EndWrite below, which runs
// whether or not the page could be made. The content type is set only on success.
int32_t MakePage(TAboutChannel* channel, TContentSpec* spec)
{
    int32_t type = -1;
    int32_t result;
    {
        TURLStringText url(spec->fURL);
        if (!tova_ss_iprefix_cs(url.Text(), url.Length(), "about:")) {
            result = TOVA_E_INVAL;
        } else if (channel->fClass->fPageProc) {
            // The procedure gets the text after the six characters of "about:", so about:blank
            // arrives as "blank" with length 5.
            result = channel->fClass->fPageProc(channel, spec, url.Text() + 6, url.Length() - 6,
                                                channel->fClass->fBase.fReserved, &type);
        } else {
            result = DefaultPage(spec, &type);
        }
    }
    TContentSpec_EndWrite(spec);
    if (result == TOVA_E_OK) {
        TContentCoreSpec_SetContentType(spec->fCoreSpec, type);
        TContentSpec_SetFlag(spec, TOVA_CONTENTSPEC_FLAG_TYPE, tova_true);
    }
    return result;
}

// One call does the whole load: state 0 opens the write and falls through to make the page, and
// either result moves to state 2, so the page is never made twice.
int32_t TAboutChannel_Progress(void* instance, TContentSpec* spec, int32_t* out_sleep)
{
    auto* channel = static_cast<TAboutChannel*>(instance);
    *out_sleep = 0;
    switch (channel->fState) {
    case 0:
        TContentSpec_BeginWrite(spec, -1);
        channel->fState = 1;
        [[fallthrough]];
    case 1: {
        const int32_t result = MakePage(channel, spec);
        if (result != TOVA_E_OK) {
            TContentSpec_SetErrorCode(spec, result);
            channel->fState = 2;
            return TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR;
        }
        channel->fState = 2;
        return TOVA_CONTENT_SIGDONE;
    }
    case 2:
        return TOVA_CONTENT_SIGDONE;
    default:
        return TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR;
    }
}

// ---- file: ----------------------------------------------------------------------------------
int32_t OpenStep(TFilepChannel* channel, TContentSpec* spec)
{
    TFilepChannelClass* klass = channel->fClass;
    if (klass->fOpens >= TOVA_FILEP_MAX_OPEN)
        return 0;
    TString name = String_NewSS("", 0);
    bool whole = true;
    if (name) {
        TURLStringText url(spec->fURL);
        TURLStringParts parts;
        URLString_Parse(url.Text(), url.Length(), &parts);
        const TURLRange path = parts.fPart[TOVA_URLPART_PATH];
        TStringCookie cookie;
        TStringCookie_Open(name, &cookie);
        // Only the path part of the URL names the file, with its escapes resolved, so %20 becomes
        // a space.
        const bool ok = TStringCookie_AppendUnescapedSS(name, &cookie, path.fText, path.fLength);
        // An escaped NUL would end the name the peer opens early: another
        // file than the one the URL names, and is typed by, would open.
        whole = !ok || cookie.fOffset <= 0 || memchr(cookie.fText, 0, size_t(cookie.fOffset)) == nullptr;
        // The cookie is closed before the name may be freed just below.
        TStringCookie_Close(name, &cookie);
        if (!ok) {
            tova_std_vhandle_free(name);
            name = tova_vhandle_nil;
        }
    }
    if (!name) {
        TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
        return 3;
    }
    if (!whole) {
        tova_std_vhandle_free(name);
        TContentSpec_SetErrorCode(spec, TOVA_FILEP_E_OPEN);
        return 3;
    }
    // A type of -1 sets no header, and the open goes on without one.
    const int32_t type = TContentSpec_FileNameContentType(spec);
    if (type != -1) {
        const TString header = FilepChannel_MakeHeader(klass->fBase.fMIMEInfo, type);
        if (!header) {
            tova_std_vhandle_free(name);
            TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
            return 3;
        }
        TContentCoreSpec_SetHeader(spec->fCoreSpec, header);
    }
    // The block ends the lock on the name before the name is freed. Freeing it ahead of the nil
    // test covers both outcomes.
    tova_file file;
    {
        TovaLocked<const char, TString> path(name);
        file = klass->fFileOpen(path.get(), TOVA_FILE_MODE_READ);
    }
    tova_std_vhandle_free(name);
    if (file == tova_file_nil) {
        TContentSpec_SetErrorCode(spec, TOVA_FILEP_E_OPEN);
        return 3;
    }
    channel->fFile = file;
    // Counted only after a successful open, so the failing returns above need not undo it;
    // CloseStep takes it back.
    ++klass->fOpens;
    TContentSpec_BeginWrite(spec, -1);
    TContentSpec_SetProgressStage(spec, 8);
    return 1;
}

// Moves one piece per call and returns 0 to go on, 1 at the end of the file, 3 on an error. Each
// buffer request is answered by one commit, even of 0 bytes, and each nonzero return has ended the
// write.
int32_t ReadStep(TFilepChannel* channel, TContentSpec* spec)
{
    int32_t room = 0;
    void* buffer = TContentSpec_GetWriteBuffer(spec, channel->fClass->fReadSize, &room);
    if (buffer == nullptr) {
        // What arrived stays; the load ends here, as after a read error.
        TContentSpec_CommitWrite(spec, 0);
        TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
        TContentSpec_EndWrite(spec);
        return 3;
    }
    // No room now is not an error: the channel stays in the reading state and asks again on its
    // next call.
    if (room <= 0) {
        TContentSpec_CommitWrite(spec, 0);
        return 0;
    }
    // The read may fill all the room the spec gave, not just fReadSize bytes.
    const int32_t n = channel->fClass->fFileRead(channel->fFile, buffer, room);
    if (n > 0) {
        TContentSpec_CommitWrite(spec, n);
        return 0;
    }
    TContentSpec_CommitWrite(spec, 0);
    if (n == 0) {
        TContentSpec_EndWrite(spec);
        return 1;
    }
    TContentSpec_SetErrorCode(spec, TOVA_FILEP_E_READ);
    TContentSpec_EndWrite(spec);
    return 3;
}

void CloseStep(TFilepChannel* channel, TContentSpec* spec)
{
    // The close step can run more than once for a channel, for instance from progress and again
    // from TFilepChannel_Close. The nil file makes later runs return here, so fOpens drops once
    // per opened file.
    if (channel->fFile == tova_file_nil)
        return;
    channel->fClass->fFileClose(channel->fFile);
    channel->fFile = tova_file_nil;
    if (channel->fClass->fOpens > 0)
        --channel->fClass->fOpens;
    // Comes after the count is lowered, so that a channel parked at the limit finds a free place
    // when it tries again.
    if (spec && spec->fClass)
        TContentClass_WakeParked(spec->fClass, &channel->fClass->fBase);
}

// Progress, abort and close all come through here, so a replacement close step must also accept
// repeated calls and a channel whose file was never opened.
void RunClose(TFilepChannel* channel, TContentSpec* spec)
{
    TFilepChannelClass* klass = channel->fClass;
    (klass->fCloseStep ? klass->fCloseStep : CloseStep)(channel, spec);
}

void* TFilepChannel_Open(TContentChannelClass* base, TContentSpec*, uint32_t)
{
    auto* klass = reinterpret_cast<TFilepChannelClass*>(base);
    TovaMemoryFromScope from(TOVA_MEMFROM_TFILEPCHANNEL);
    // The size comes from the class, so a class can use a larger channel that begins with
    // TFilepChannel; it must not be smaller than that.
    auto* channel = static_cast<TFilepChannel*>(tova_std_memory_zeroalloc(klass->fChannelSize));
    if (channel) {
        channel->fClass = klass;
        // CloseStep tests for this value, so a channel closed before its file was opened closes
        // nothing and leaves the count alone.
        channel->fFile = tova_file_nil;
    }
    return channel;
}

void TFilepChannel_Close(void* instance, TContentSpec* spec)
{
    auto* channel = static_cast<TFilepChannel*>(instance);
    RunClose(channel, spec);
    tova_std_memory_free(channel);
}

void TFilepChannel_Abort(void* instance, TContentSpec* spec)
{
    // The write may not have begun, or a read step may already have ended it. The channel itself
    // is freed later, by TFilepChannel_Close.
    if (TContentSpec_IsWriteOpen(spec))
        TContentSpec_EndWrite(spec);
    RunClose(static_cast<TFilepChannel*>(instance), spec);
}

int32_t TFilepChannel_Progress(void* instance, TContentSpec* spec, int32_t* out_sleep)
{
    auto* channel = static_cast<TFilepChannel*>(instance);
    TFilepChannelClass* klass = channel->fClass;
    *out_sleep = 0;
    switch (channel->fState) {
    case 0: {
        // With five files open the sixth channel parks in state 0 and begins its open afresh when
        // called again. The CloseStep of another channel wakes it.
        if (klass->fOpens >= TOVA_FILEP_MAX_OPEN)
            return TOVA_CONTENT_SIGPARK;
        const int32_t r = (klass->fOpenStep ? klass->fOpenStep : OpenStep)(channel, spec);
        if (r == 1)
            channel->fState = 1;
        else if (r != 0) {
            // A failed open skips the closing state, as there is no file to close, and the step's
            // result is passed on as the signal.
            channel->fState = 3;
            return r;
        }
        return 0;
    }
    case 1:
        // End of file and read error both lead to closing; the error code is already in the spec.
        // The file is closed on the next call, which then signals done.
        if ((klass->fReadStep ? klass->fReadStep : ReadStep)(channel, spec) != 0)
            channel->fState = 2;
        return 0;
    case 2:
        RunClose(channel, spec);
        channel->fState = 3;
        return TOVA_CONTENT_SIGDONE;
    default:
        return 0;
    }
}

}  // namespace

tova_bool AboutChannel_Initialize(TAboutChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    TContentChannelClass_Initialize(&klass->fBase, mime, schemes);
    klass->fBase.fOpen = TAboutChannel_Open;
    klass->fBase.fClose = TAboutChannel_Close;
    klass->fBase.fProgress = TAboutChannel_Progress;
    klass->fBase.fAbort = TAboutChannel_Abort;
    klass->fBase.fReserved = nullptr;
    // Without a procedure MakePage writes the default page.
    klass->fPageProc = nullptr;
    return tova_true;
}

void AboutChannel_Finalize(TAboutChannelClass* klass) { TContentChannelClass_Finalize(&klass->fBase); }

tova_bool AboutChannel_SetPageProc(TAboutChannelClass* klass, TAboutPageProc proc, void* user)
{
    // A null procedure is refused and leaves the present procedure and its user value as they
    // were.
    if (proc == nullptr)
        return tova_false;
    klass->fPageProc = proc;
    klass->fBase.fReserved = user;
    return tova_true;
}

tova_bool TURLString_IsAboutBlank(TURLString url)
{
    if (!url)
        return tova_false;
    TURLStringText text(url);
    // The first test must come first, as it ensures that six characters can be skipped. The
    // length, 6 + 5 = 11, rules out anything after "blank".
    return tova_ss_iprefix_cs(text.Text(), text.Length(), "about:") &&
           tova_ss_prefix_cs(text.Text() + 6, text.Length() - 6, "blank") && text.Length() == 11;
}

tova_bool FilepChannel_Initialize(TFilepChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    // Must precede the base initialisation, which it would otherwise wipe. It also leaves the
    // three step pointers null, which selects the built-in OpenStep, ReadStep and CloseStep.
    memset(klass, 0, sizeof(*klass));
    TContentChannelClass_Initialize(&klass->fBase, mime, schemes);
    klass->fBase.fOpen = TFilepChannel_Open;
    klass->fBase.fClose = TFilepChannel_Close;
    klass->fBase.fProgress = TFilepChannel_Progress;
    klass->fBase.fAbort = TFilepChannel_Abort;
    klass->fChannelSize = int32_t(sizeof(TFilepChannel));
    klass->fOpens = 0;
    klass->fReadSize = 32767;
    klass->fFileOpen = tovaFileOpenPeer;
    klass->fFileClose = tovaFileClosePeer;
    klass->fFileRead = tovaFileReadPeer;
    return tova_true;
}

void FilepChannel_Finalize(TFilepChannelClass* klass) { TContentChannelClass_Finalize(&klass->fBase); }

TString FilepChannel_MakeHeader(const TMIMEInfo* mime, int32_t type)
{
    TOVA_ASSERT(type >= 0);
    const TString header = String_NewSS("", 0);
    if (!header)
        return header;
    TStringCookie cookie;
    TStringCookie_Open(header, &cookie);
    // The chain stops at the first append that fails. The cookie is closed either way before the
    // string is freed or returned, and a partial header is never handed out.
    const bool ok = TStringCookie_AppendCS(header, &cookie, "Content-Type:") &&
                    TStringCookie_AppendCS(header, &cookie, MIMEInfo_IDToCS(mime, type)) &&
                    TStringCookie_AppendCS(header, &cookie, "\r\n\r\n");
    TStringCookie_Close(header, &cookie);
    if (!ok) {
        tova_std_vhandle_free(header);
        return tova_vhandle_nil;
    }
    return header;
}
