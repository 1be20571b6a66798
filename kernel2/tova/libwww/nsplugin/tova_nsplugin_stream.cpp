// The plug-in stream state machine: NPP_NewStream once the type is known,
// NPP_WriteReady/NPP_Write while data arrives, the temporary file of the
// file stream types with NPP_StreamAsFile, NPP_DestroyStream with the reason.
#include "tova/libwww/nsplugin/tova_nsplugin_stream.h"

#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {

namespace {

// Write, create, fail when it exists.
constexpr int32_t kTmpFileMode = TOVA_FILE_MODE_WRITE | TOVA_FILE_MODE_CREATE | TOVA_FILE_MODE_EXCLUSIVE;

// The class record is read through the tree parent of the instance, not through fClassPix, so the
// instance must already hang under its class. Begin sees to that by starting an instance that has
// no class yet before it calls here.
TNSPlugin_Class ClassOf(TNSPlugin* registry, tova_pix instance)
{
    return TNSPlugin_ReadClass(registry, TTree_Parent(&registry->fTree, instance));
}

// ndata is pointed back at the owning block on every call, so each NPP handed to the plug-in leads
// back to its TNSPluginNPP even if the field was changed in between. The result points into that
// block and lives no longer than it.
NPP NPPOf(TNSPlugin* registry, tova_pix instance)
{
    TNSPluginNPP* block = TNSPlugin_ReadInstance(registry, instance).fNPP;
    block->fNPP.ndata = block;
    return &block->fNPP;
}

// Turns a content type index into its MIME name. Without a browser, a handler table or a type
// table, or with an index that is negative or past fCount, the generic unknown type is returned,
// so the result is never null for a missing table. The text belongs to the table and is not freed
// by the caller.
const char* TypeText(TNSPlugin* registry, int32_t type)
{
    const TContentHandlerTable* table = registry->fBrowser ? registry->fBrowser->fHandlerTable : nullptr;
    if (type >= 0 && table && table->fMIMETable && type < table->fMIMETable->fCount)
        return table->fMIMETable->fTypes[type];
    return "application/x-unknown-content-type";
}

// Undoes what Begin set up: the URL handle stays locked for as long as the NPStream exists,
// because np->url points into its block. Clearing fNPStream makes a second call do nothing, which
// matters since both the error step and TNSPlugin_TidyStream come here and the handle must be
// unlocked just once.
void FreeNPStream(TNSPluginStream* stream)
{
    if (!stream->fNPStream)
        return;
    if (stream->fURL)
        tova_std_handle_unlock(stream->fURL);
    tova_std_memory_free(stream->fNPStream);
    stream->fNPStream = nullptr;
}

// Asks the host for a temporary name, keeps that name for the plug-in and a converted copy for the
// kernel's file calls, then creates the file. A host without fTempFileName, or one that gives no
// name, counts as out of memory.
int32_t MakeTmpFile(TBrowserPane* pane, TNSPluginStream* stream)
{
    TOVA_ASSERT_MSG(!stream->fTmpFile, "in_incl->fTmpFile == tova_pix_nil");
    if (stream->fTmpFile)
        return TOVA_E_GENERIC;
    const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(pane);
    const char* host = procs && procs->fTempFileName ? procs->fTempFileName(pane) : nullptr;
    if (!host)
        return TOVA_E_NOMEM;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    const size_t length = std::strlen(host);
    auto* file = static_cast<TNSPluginTmpFile*>(tova_std_memory_zeroalloc(int32_t(sizeof(TNSPluginTmpFile))));
    char* name = file ? static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1))) : nullptr;
    // A failed record allocation leaves name null as well, so this one test covers both failures.
    // The host's name goes back to the host, because no record is left to remember it.
    if (!name) {
        if (file)
            tova_std_memory_free(file);
        if (procs->fFreeTempFileName)
            procs->fFreeTempFileName(pane, host);
        return TOVA_E_NOMEM;
    }
    // Runs up to and including length so that the terminator is copied too. A host name such as
    // C:\Temp\a.tmp becomes C|/Temp/a.tmp.
    for (size_t i = 0; i <= length; ++i)
        name[i] = host[i] == '\\' ? '/' : host[i] == ':' ? '|' : host[i];
    file->fName = name;
    file->fNPFilename = host;
    file->fFD = tovaFileOpenPeer(name, kTmpFileMode);
    // The record is attached even when the open failed, so that RemoveTmpFile can later release
    // the record and both names.
    stream->fTmpFile = file;
    return file->fFD == tova_file_nil ? TOVA_E_GENERIC : TOVA_E_OK;
}

// The descriptor may already be closed, since the data-done step closes it before the plug-in gets
// the file name. The delete needs fName and therefore comes before it is freed, and the host's
// name is returned through the same procs that made it.
void RemoveTmpFile(TBrowserPane* pane, TNSPluginStream* stream)
{
    TNSPluginTmpFile* file = stream->fTmpFile;
    if (!file)
        return;
    if (file->fFD != tova_file_nil)
        tovaFileClosePeer(file->fFD);
    tovaFileDeletePeer(file->fName);
    tova_std_memory_free(file->fName);
    if (const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(pane); procs && procs->fFreeTempFileName)
        procs->fFreeTempFileName(pane, file->fNPFilename);
    tova_std_memory_free(file);
    stream->fTmpFile = nullptr;
}

// 0 in state 0 while waiting, 1 with the stream made, -1 to end in error.
int32_t Begin(TNSPlugin* registry, TBrowserPane*, TNSPluginStream* stream)
{
    TContent* content = stream->fContent;
    const bool done = TContent_CheckDone(content);
    const bool type_known = (content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN) != 0;
    // Waits until an instance is attached and the type is known. Content that has finished without
    // a known type goes on to the next test instead of waiting forever.
    if (!stream->fNPInstancePix || (!type_known && !done))
        return 0;
    // The data ended and no type ever came: the stream ends without the plug-in hearing of it, as
    // no NPStream was made.
    if (!type_known) {
        stream->fState = TOVA_NPSTREAMINC_END;
        return 0;
    }
    const char* type = TypeText(registry, TContent_ContentType(content));
    const tova_pix instance = stream->fNPInstancePix;
    // An instance gets its class only when the type picks one. While that would block, the state
    // stays at waiting and nothing has been allocated, so the next step simply tries again.
    if (!TNSPlugin_ReadInstance(registry, instance).fClassPix) {
        const int32_t started = TNSPlugin_StartWithType(registry, instance, type);
        if (started == TOVA_E_WOULDBLOCK)
            return 0;
        if (started != TOVA_E_OK)
            return -1;
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    auto* np = static_cast<NPStream*>(tova_std_memory_zeroalloc(int32_t(sizeof(NPStream))));
    if (!np)
        return -1;
    stream->fNPStream = np;
    // Set before the plug-in is called, so that the stream counts as started during newstream. If
    // Begin then returns -1, TNSPlugin_StreamStep replaces it with the error state and the plug-in
    // gets no destroystream for a stream it refused.
    stream->fState = TOVA_NPSTREAMINC_NEW;
    np->ndata = np;
    // The lock is held until FreeNPStream, which skips the unlock when there is no URL, matching
    // the literal used here.
    np->url = stream->fURL ? static_cast<const TFixedStringBlock*>(tova_std_handle_lock(stream->fURL))->fText : "";
    const int32_t declared = content->fSpec->fCore->fExpectedLength;
    // In the plug-in API an end of 0 means the length is unknown, so a declared length of 0 or
    // less is passed as 0.
    np->end = uint32_t(declared > 0 ? declared : 0);
    np->notifyData = stream->fNotifyData;
    np->fStreamPix = instance;
    const TNSPlugin_Class cls = ClassOf(registry, instance);
    uint16_t stype = TOVA_NP_NORMAL;
    const NPError error = cls.fNPPFuncs.newstream
                              ? cls.fNPPFuncs.newstream(NPPOf(registry, instance), const_cast<char*>(type), np, 0, &stype)
                              : NPError(NPERR_GENERIC_ERROR);
    TOVA_ASSERT_MSG(stype == TOVA_NP_NORMAL || stype == TOVA_NP_ASFILE || stype == TOVA_NP_ASFILEONLY,
                    "stype == NP_NORMAL || stype == NP_ASFILE || stype == NP_ASFILEONLY");
    stream->fStreamType = stype;
    return error == NPERR_NO_ERROR ? 1 : -1;
}

// Hands on the bytes that arrived since fOffset. With 1000 bytes present, an offset of 400 and a
// plug-in ready for 256, 256 of the 600 waiting bytes are offered; if all are taken the offset
// becomes 656 and the next step offers the rest.
void Write(TNSPlugin* registry, TNSPluginStream* stream)
{
    TContent* content = stream->fContent;
    const int32_t avail = TContent_CurrentLength(content) - stream->fOffset;
    if (avail <= 0) {
        if (TContent_CheckDone(content))
            stream->fState = TOVA_NPSTREAMINC_DATA_DONE;
        return;
    }
    const tova_pix instance = stream->fNPInstancePix;
    const TNSPlugin_Class cls = ClassOf(registry, instance);
    const NPP npp = NPPOf(registry, instance);
    const uint16_t stype = stream->fStreamType;
    int32_t length = avail;
    // A plug-in that wants only the file is not asked how much it can take, so everything
    // available goes to the file at once. A plug-in that is ready for nothing leaves state and
    // offset alone and is asked again at the next step.
    if (stype != TOVA_NP_ASFILEONLY && cls.fNPPFuncs.writeready) {
        const int32_t ready = cls.fNPPFuncs.writeready(npp, stream->fNPStream);
        length = ready < length ? ready : length;
        if (length <= 0)
            return;
    }
    const tova_vhandle data = TContent_Content(content);
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(data)) + stream->fOffset;
    int32_t written = length;
    if (stype != TOVA_NP_ASFILEONLY)
        written = cls.fNPPFuncs.write ? cls.fNPPFuncs.write(npp, stream->fNPStream, stream->fOffset, length,
                                                            const_cast<char*>(bytes))
                                      : -1;
    // The file gets just the bytes the plug-in accepted, so both advance by the same amount and a
    // partly accepted block is not written twice. A short file write is treated like a refusal and
    // leads to destruction.
    if (written > 0 && stype != TOVA_NP_NORMAL && stream->fTmpFile) {
        const int32_t file_written = tovaFileWritePeer(stream->fTmpFile->fFD, bytes, written);
        TOVA_ASSERT_MSG(file_written < 0 || file_written == written, "read_len < 0 || read_len == avail_len");
        if (file_written != written)
            written = -1;
    }
    // bytes points into the locked data, so the unlock has to follow both the plug-in's write and
    // the file write.
    tova_std_vhandle_unlock(data);
    if (written < 0)
        stream->fState = TOVA_NPSTREAMINC_DESTROY;
    else
        stream->fOffset += written;
}

void Destroy(TNSPlugin* registry, TNSPluginStream* stream)
{
    // The state moves on before the plug-in runs, so a step made from inside destroystream finds
    // nothing to do and cannot send it a second time.
    stream->fState = TOVA_NPSTREAMINC_DESTROYED;
    TContent* content = stream->fContent;
    NPError reason = TOVA_NPRES_DONE;
    // An abort is tested first and wins over a failed type. Content still loading at this point,
    // for example after a refused write, is aborted here and reported as a network error.
    if (TContent_IsAbort(content))
        reason = TOVA_NPRES_USER_BREAK;
    else if (TContent_ContentType(content) == TOVA_CONTENT_TYPE_FAILED)
        reason = TOVA_NPRES_NETWORK_ERR;
    else if (!TContent_CheckDone(content)) {
        TContent_Abort(content);
        reason = TOVA_NPRES_NETWORK_ERR;
    }
    const TNSPlugin_Class cls = ClassOf(registry, stream->fNPInstancePix);
    if (cls.fNPPFuncs.destroystream)
        cls.fNPPFuncs.destroystream(NPPOf(registry, stream->fNPInstancePix), stream->fNPStream, reason);
}

}  // namespace

// The whole record is overwritten, including the pointers to the NPStream and the temporary file,
// so it must not hold either when this is called. The instance is cleared too: set it afterwards,
// as Begin waits until there is one.
void TNSPlugin_InitStream(TNSPluginStream* stream, tova_bool has_element)
{
    TContent* content = stream->fContent;
    const TFixedString url = stream->fURL;
    *stream = TNSPluginStream{};
    stream->fContent = content;
    stream->fURL = url;
    stream->fHasElement = has_element;
    stream->fState = TOVA_NPSTREAMINC_WAIT;
    stream->fStreamType = TOVA_NP_NORMAL;
}

int32_t TNSPlugin_StreamStep(TNSPlugin* registry, TBrowserPane* pane, TNSPluginStream* stream)
{
    if (!stream->fContent)
        return TOVA_NSPLUGIN_WAIT_IDLE;
    switch (stream->fState) {
    case TOVA_NPSTREAMINC_WAIT: {
        const int32_t begun = Begin(registry, pane, stream);
        if (begun < 0) {
            stream->fState = TOVA_NPSTREAMINC_ERROR;
            break;
        }
        if (begun == 0)
            return TOVA_NSPLUGIN_WAIT_IDLE;
        [[fallthrough]];
    }
    // Reached in the same step as a successful Begin. When the temporary file cannot be made, the
    // stream goes to destroy and not to error, because the plug-in has accepted it and is owed a
    // destroystream.
    case TOVA_NPSTREAMINC_NEW:
        stream->fState = TOVA_NPSTREAMINC_WRITE;
        if (stream->fStreamType != TOVA_NP_NORMAL && MakeTmpFile(pane, stream) != TOVA_E_OK)
            stream->fState = TOVA_NPSTREAMINC_DESTROY;
        break;
    case TOVA_NPSTREAMINC_WRITE:
        Write(registry, stream);
        break;
    case TOVA_NPSTREAMINC_DATA_DONE:
        stream->fState = TOVA_NPSTREAMINC_DESTROY;
        if (stream->fStreamType != TOVA_NP_NORMAL && stream->fTmpFile) {
            TNSPluginTmpFile* file = stream->fTmpFile;
            TOVA_ASSERT_MSG(file->fFD != -1, "tmpfile->fFD != -1");
            TOVA_ASSERT_MSG(file->fNPFilename, "tmpfile->fNPFilename != tova_nil");
            // The file is closed before the plug-in learns its name, so its contents are complete
            // when it opens it. Setting fFD to nil keeps RemoveTmpFile from closing it again.
            tovaFileClosePeer(file->fFD);
            file->fFD = tova_file_nil;
            const TNSPlugin_Class cls = ClassOf(registry, stream->fNPInstancePix);
            if (cls.fNPPFuncs.asfile)
                cls.fNPPFuncs.asfile(NPPOf(registry, stream->fNPInstancePix), stream->fNPStream, file->fNPFilename);
        }
        break;
    case TOVA_NPSTREAMINC_DESTROY:
        Destroy(registry, stream);
        return TOVA_NSPLUGIN_WAIT_IDLE;
    case TOVA_NPSTREAMINC_ERROR:
        stream->fState = TOVA_NPSTREAMINC_END;
        FreeNPStream(stream);
        if (!TContent_CheckDone(stream->fContent))
            TContent_Abort(stream->fContent);
        return TOVA_NSPLUGIN_WAIT_IDLE;
    default:
        return TOVA_NSPLUGIN_WAIT_IDLE;
    }
    return 0;
}

// Runs the remaining steps at once. From writing the state goes 2, 4, 5, 6, 7; from waiting it
// goes 0, 6, 7 and the plug-in is not called. The steps do nothing for a stream without content,
// so fContent must still be set. The temporary file stays until TNSPlugin_TidyStream.
void TNSPlugin_AbortStream(TNSPlugin* registry, TBrowserPane* pane, TNSPluginStream* stream)
{
    if (stream->fState >= TOVA_NPSTREAMINC_NEW && stream->fState <= TOVA_NPSTREAMINC_DESTROY) {
        stream->fState = TOVA_NPSTREAMINC_DESTROY;
        TNSPlugin_StreamStep(registry, pane, stream);
    }
    if (stream->fState != TOVA_NPSTREAMINC_END) {
        stream->fState = TOVA_NPSTREAMINC_ERROR;
        TNSPlugin_StreamStep(registry, pane, stream);
    }
    TOVA_ASSERT_MSG(stream->fState == TOVA_NPSTREAMINC_END, "npsincl->fState == TOVA_NPSTREAMINC_END");
}

void TNSPlugin_EndStreamInclusion(TNSPlugin* registry, TBrowserPane* pane, tova_pix inclusion)
{
    TPageDepot* depot = &pane->fPageDepot;
    TPageInclusion incl{};
    if (!inclusion || !TPageDepot_ReadInclusion(depot, inclusion, &incl) ||
        incl.fInclusionType != TOVA_PAGEINCL_TYPE_NSP_STREAM)
        return;
    TPageStreamFields fields{};
    // fields is a local copy, but fPluginStream points to the stream itself, so the abort changes
    // the live state.
    if (DepotItem_ReadFields(depot, inclusion, &fields) && fields.fPluginStream)
        TNSPlugin_AbortStream(registry, pane, fields.fPluginStream);
}

// Calls nothing in the plug-in, so a stream it still holds has to go through TNSPlugin_AbortStream
// first. Both parts accept a record that is already empty.
void TNSPlugin_TidyStream(TBrowserPane* pane, TNSPluginStream* stream)
{
    RemoveTmpFile(pane, stream);
    FreeNPStream(stream);
}

// For a started stream only the state changes. The NPStream stays allocated, because the plug-in
// may call this from inside one of its own stream functions; the error step frees it later. A
// stream already in error or ended is left as it is.
NPError TNPNFunc_CloseStream(TNSPluginStream* stream)
{
    if (stream->fState >= TOVA_NPSTREAMINC_NEW && stream->fState <= TOVA_NPSTREAMINC_DESTROYED) {
        stream->fState = TOVA_NPSTREAMINC_ERROR;
    } else if (stream->fState == TOVA_NPSTREAMINC_WAIT) {
        stream->fState = TOVA_NPSTREAMINC_END;
        TOVA_ASSERT_MSG(false, "tova_false");
    }
    return NPERR_NO_ERROR;
}

}  // namespace tova2
