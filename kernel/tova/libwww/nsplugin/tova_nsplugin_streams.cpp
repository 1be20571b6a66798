// Plug-in host: the instances of a page's embeds and the plug-in streams
// (the page depot's plug-in inclusions) that feed them.
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

namespace {

constexpr uint32_t kPluginRequestFlags = 0x160;  // as every sub-resource of the page is asked for
constexpr uint32_t kEndUntold = 0x200;           // stream flag: ended before it had an instance to tell
constexpr uint32_t kPanePluginsOff = 0x10;        // option word 2 of the pane

TPageInclusion Base(TPageDepot* depot, tova_pix pix)
{
    TPageInclusion copy;
    std::memcpy(&copy, TTree_LockItem(&depot->fTree, pix), sizeof(copy));
    TTree_UnlockItem(&depot->fTree, pix);
    return copy;
}

// Only an item made as a plug-in inclusion has the stream words.
bool IsStream(TPageDepot* depot, tova_pix pix)
{
    if (!depot || !pix)
        return false;
    const TPageInclusion r = Base(depot, pix);
    return r.fAllocKind == TOVA_PAGEINCL_TYPE_NPSTREAM && r.fInclusionType == TOVA_PAGEINCL_TYPE_NPSTREAM;
}

uint32_t Word(TPageDepot* depot, tova_pix pix, int32_t which)
{
    const auto* r = static_cast<const TPageInclusion_NPStream*>(TTree_LockItem(&depot->fTree, pix));
    const uint32_t value = r->fWords[which];
    TTree_UnlockItem(&depot->fTree, pix);
    return value;
}

void SetWord(TPageDepot* depot, tova_pix pix, int32_t which, uint32_t value)
{
    auto* r = static_cast<TPageInclusion_NPStream*>(TTree_LockItem(&depot->fTree, pix));
    r->fWords[which] = value;
    TTree_UnlockItem(&depot->fTree, pix);
}

void SetHandle(TPageDepot* depot, tova_pix pix, uintptr_t stream)
{
    auto* r = static_cast<TPageInclusion_NPStream*>(TTree_LockItem(&depot->fTree, pix));
    r->fStream = stream;
    TTree_UnlockItem(&depot->fTree, pix);
}

// A live instance: made by a class that took it, not destroyed.
bool LiveInstance(TPageDepot* depot, tova_pix instance, TNSPluginInstance* out)
{
    if (!instance)
        return false;
    *out = TTree_ReadItem<TNSPluginInstance>(&depot->fTree, instance);
    return out->fClass && !(out->fFlags & TOVA_NSPLUGIN_DEAD);
}

// The instance a stream feeds: its own, else its embed's once that has one.
tova_pix StreamInstance(TPageDepot* depot, tova_pix pix)
{
    tova_pix instance = tova_pix(Word(depot, pix, TOVA_NPSTREAM_WORD_INSTANCE));
    if (!instance) {
        const tova_pix embed = tova_pix(Word(depot, pix, TOVA_NPSTREAM_WORD_EMBED));
        instance = embed ? TPageDepot_EmbedInstance(depot, embed) : tova_pix_nil;
        if (instance)
            SetWord(depot, pix, TOVA_NPSTREAM_WORD_INSTANCE, uint32_t(instance));
    }
    return instance;
}

// The stream's instance is told why it ended, once; a stream that ends
// before its embed has an instance tells it when it gets one.
void TellEnd(TPageDepot* depot, tova_pix pix)
{
    const uint32_t flags = Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS);
    const tova_pix instance = StreamInstance(depot, pix);
    TNSPluginInstance record;
    if (!LiveInstance(depot, instance, &record)) {
        SetWord(depot, pix, TOVA_NPSTREAM_WORD_FLAGS, flags | kEndUntold);
        return;
    }
    SetWord(depot, pix, TOVA_NPSTREAM_WORD_FLAGS, flags & ~kEndUntold);
    if (record.fClass->fEndStreamProc)
        record.fClass->fEndStreamProc(record.fClass, depot, instance, pix,
                                      int32_t(Word(depot, pix, TOVA_NPSTREAM_WORD_REASON)));
}

// A stream ends once.
void EndStream(TPageDepot* depot, tova_pix pix, int32_t reason)
{
    const uint32_t flags = Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS);
    if (flags & TOVA_NPSTREAM_ENDED)
        return;
    SetWord(depot, pix, TOVA_NPSTREAM_WORD_FLAGS, flags | TOVA_NPSTREAM_ENDED);
    SetWord(depot, pix, TOVA_NPSTREAM_WORD_REASON, uint32_t(reason));
    TellEnd(depot, pix);
}

void InitStream(TPageDepot* depot, tova_pix pix, tova_pix embed, uint32_t flags)
{
    auto* r = static_cast<TPageInclusion_NPStream*>(TTree_LockItem(&depot->fTree, pix));
    for (int32_t i = 0; i < int32_t(sizeof(r->fWords) / sizeof(r->fWords[0])); ++i)
        r->fWords[i] = 0;
    r->fWords[TOVA_NPSTREAM_WORD_FLAGS] = flags;
    r->fWords[TOVA_NPSTREAM_WORD_EMBED] = uint32_t(embed);
    r->fStream = r->fBase.fContent ? uintptr_t(pix) : 0;
    r->fFlags = flags & TOVA_NPSTREAM_SOURCE ? uint32_t(TOVA_NPSTREAMINC_SOURCE) : 0u;
    r->fState = TOVA_NPSTREAMINC_WAITING;
    r->fStreamType = NP_NORMAL;
    r->fNPInstancePix = tova_pix_nil;
    r->fNPStream = nullptr;
    r->fDelivered = 0;
    r->fNotifyData = nullptr;
    r->fTmpFile = tova_pix_nil;
    r->fStreamContent = nullptr;
    r->fPageEmbedPix = embed;
    TTree_UnlockItem(&depot->fTree, pix);
}

int32_t ReasonOf(const TContent* content, uint32_t done)
{
    if (TContent_IsAbort(content))
        return TOVA_NPSTREAM_BROKEN;
    return (done & TOVA_CONTENT_FAILED) || TContent_IsError(content) ? TOVA_NPSTREAM_FAILED : TOVA_NPSTREAM_DONE;
}

template <typename Visit>
void EachStream(TPageDepot* depot, Visit visit)
{
    if (!depot->fInclusionRoot)
        return;
    tova_pix next;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = next) {
        next = TTree_Next(&depot->fTree, pix);
        if (IsStream(depot, pix))
            visit(pix);
    }
}

TBrowser* BrowserOf(TPageDepot* depot) { return depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr; }

bool IsRegistered(TPageDepot* depot, const TNSPluginClass* cls)
{
    TBrowser* browser = cls ? BrowserOf(depot) : nullptr;
    return browser && TNSPlugin_HoldsClass(&browser->fPlugins, cls);
}

int32_t MIMETypeOfText(TPageDepot* depot, const char* text, int32_t length)
{
    TBrowser* browser = BrowserOf(depot);
    if (!browser || !text || length <= 0)
        return -1;
    return MIMEInfo_IDFindByX(&browser->fMIMEInfo, text, length, TOVA_MIMEFIND_NAME);
}

// The embed's own stream, nil when it has none.
tova_pix SourceStream(TPageDepot* depot, tova_pix embed)
{
    tova_pix found = tova_pix_nil;
    EachStream(depot, [&](tova_pix pix) {
        if (!found && tova_pix(Word(depot, pix, TOVA_NPSTREAM_WORD_EMBED)) == embed &&
            (Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS) & TOVA_NPSTREAM_SOURCE))
            found = pix;
    });
    return found;
}

TNSPluginClass* ClassForEmbed(TPageDepot* depot, tova_pix embed, const TPluginParams* params)
{
    TBrowser* browser = BrowserOf(depot);
    if (!browser)
        return nullptr;
    uintptr_t found = 0;
    if (params) {
        const int32_t type = MIMETypeOfText(depot, params->fType, params->fTypeLength);
        found = TNSPlugin_FindClass(browser, type, params->fClassID, params->fClassIDLength, params->fSource,
                                    params->fSource ? params->fSourceLength : 0);
    }
    if (!found) {
        const tova_pix source = SourceStream(depot, embed);
        const TContent* content = source ? Base(depot, source).fContent : nullptr;
        if (content)
            found = TNSPlugin_FindClass(browser, TContent_ContentType(content), nullptr, 0, nullptr, 0);
    }
    return reinterpret_cast<TNSPluginClass*>(found);
}

// A registry class of the plug-in API (not one of the kernel's own) for
// the embed's type, class identifier or source: nil when none.
tova_pix RegistryClassFor(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                          const char* url, int32_t urlLength, tova_pix* outEntry)
{
    const char* type = mimeTypeId >= 0 ? MIMEInfo_IDToCS(&browser->fMIMEInfo, mimeTypeId) : nullptr;
    const tova_pix cls =
        TNSPlugin_FindClass(&browser->fPlugins, type, -1, classId, classIdLength, url, urlLength, outEntry);
    return cls && !TNSPlugin_KernelClass(&browser->fPlugins, cls) ? cls : tova_pix_nil;
}

// The tank copy of an embed's parameters a registry instance keeps: the
// texts in one block, the names and values pointing into it.
bool CopyAttributes(const TPluginParams* params, TNSPlugin_EmbedDescription* out)
{
    out->fAttributeBuffer = nullptr;
    out->fAttributeNames = out->fAttributeValues = nullptr;
    out->fAttributeCount = 0;
    if (!params || params->fCount <= 0 || !params->fText || params->fCount > INT16_MAX)
        return true;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_BROWSER);
    const int32_t arrays = int32_t(sizeof(char*)) * params->fCount;
    char* text = static_cast<char*>(tova_std_memory_alloc(params->fTextBytes > 0 ? params->fTextBytes : 1));
    auto* names = static_cast<char**>(tova_std_memory_zeroalloc(arrays));
    auto* values = static_cast<char**>(tova_std_memory_zeroalloc(arrays));
    if (!text || !names || !values) {
        for (void* block : {static_cast<void*>(text), static_cast<void*>(names), static_cast<void*>(values)})
            if (block)
                tova_std_memory_free(block);
        return false;
    }
    std::memcpy(text, params->fText, size_t(params->fTextBytes > 0 ? params->fTextBytes : 0));
    auto rebase = [&](const char* p) -> char* {
        return p && p >= params->fText && p < params->fText + params->fTextBytes ? text + (p - params->fText)
                                                                                  : nullptr;
    };
    for (int32_t i = 0; i < params->fCount; ++i) {
        names[i] = rebase(params->fNames[i]);
        values[i] = rebase(params->fValues[i]);
    }
    out->fAttributeBuffer = text;
    out->fAttributeNames = names;
    out->fAttributeValues = values;
    out->fAttributeCount = int16_t(params->fCount);
    return true;
}

void FreeAttributes(TNSPlugin_EmbedDescription* description)
{
    for (void* block : {static_cast<void*>(description->fAttributeBuffer),
                        static_cast<void*>(description->fAttributeNames),
                        static_cast<void*>(description->fAttributeValues)})
        if (block)
            tova_std_memory_free(block);
}

// An embed that no kernel class shows gets a registry instance when the
// registry has a class for it, or when its own data may yet name one.
int32_t NewRegistryInstance(TPageDepot* depot, tova_pix embed, const TPluginParams* params)
{
    TBrowser* browser = BrowserOf(depot);
    if (!browser || !params)
        return TOVA_E_INVAL;
    const int32_t type = MIMETypeOfText(depot, params->fType, params->fTypeLength);
    if (!RegistryClassFor(browser, type, params->fClassID, params->fClassIDLength, params->fSource,
                          params->fSource ? params->fSourceLength : 0, nullptr) &&
        !TNSPlugin_FindSourceStream(depot, embed))
        return TOVA_E_INVAL;
    TNSPlugin_EmbedDescription description{};
    description.fURL = params->fSource;
    description.fURLLength = params->fSource ? params->fSourceLength : 0;
    description.fMIMEType = params->fType;
    description.fMIMETypeLength = params->fType ? params->fTypeLength : 0;
    description.fClassID = params->fClassID;
    description.fClassIDLength = params->fClassID ? params->fClassIDLength : 0;
    description.fHidden = params->fHidden;
    description.fWidth = params->fWidth;
    description.fHeight = params->fHeight;
    if (!CopyAttributes(params, &description))
        return TOVA_E_NOMEM;
    tova_pix instance = tova_pix_nil;
    const int32_t made = TNSPlugin_NewInstance(&browser->fPlugins, depot->fPane, embed, &description, &instance);
    FreeAttributes(&description);  // what the instance did not take
    if (made == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    return made == TOVA_E_OK && instance ? TOVA_E_OK : TOVA_E_INVAL;
}

}  // namespace

tova_pix TNSPlugin_FindSourceStream(TPageDepot* depot, tova_pix embed)
{
    return depot && embed ? SourceStream(depot, embed) : tova_pix_nil;
}

tova_bool TNSPlugin_IsStream(TPageDepot* depot, tova_pix pix) { return IsStream(depot, pix) ? tova_true : tova_false; }

uint32_t TNSPlugin_StreamWord(TPageDepot* depot, tova_pix pix, int32_t which)
{
    return IsStream(depot, pix) && which >= 0 && which < 6 ? Word(depot, pix, which) : 0;
}

uintptr_t TNSPlugin_StartStream(TPageDepot* depot, uint32_t inclusion, TContent* content)
{
    const tova_pix pix = tova_pix(inclusion);
    if (!content || !IsStream(depot, pix))
        return 0;
    // A content that comes again (a request made once more) is read from its start.
    SetWord(depot, pix, TOVA_NPSTREAM_WORD_DELIVERED, 0);
    SetWord(depot, pix, TOVA_NPSTREAM_WORD_FLAGS, Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS) & ~TOVA_NPSTREAM_ENDED);
    return uintptr_t(pix);
}

void TNSPlugin_InclusionAnswered(TPageDepot* depot, uint32_t inclusion, TContent* content, int32_t answer)
{
    const tova_pix pix = tova_pix(inclusion);
    if (!IsStream(depot, pix))
        return;
    if (!content && TNSPlugin_IsRegistryStream(depot, pix)) {
        TNSPlugin_StreamEnded(depot, pix, answer == 0 ? TOVA_NPREASON_BREAK : TOVA_NPREASON_NETWORK);
        return;
    }
    if (content) {
        SetHandle(depot, pix, TNSPlugin_StartStream(depot, inclusion, content));
        return;
    }
    EndStream(depot, pix, answer == 0 ? TOVA_NPSTREAM_BROKEN : TOVA_NPSTREAM_FAILED);
}

int32_t TNSPlugin_StreamStep(TPageDepot* depot, uint32_t inclusion)
{
    const tova_pix pix = tova_pix(inclusion);
    if (!IsStream(depot, pix))
        return INT32_MAX;
    if (TNSPlugin_IsRegistryStream(depot, pix))
        return TNSPlugin_RegistryStreamStep(depot, pix);
    const uint32_t flags = Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS);
    if (flags & (TOVA_NPSTREAM_ENDED | TOVA_NPSTREAM_ASKING))
        return INT32_MAX;
    const tova_pix instance = StreamInstance(depot, pix);
    TNSPluginInstance record;
    if (!LiveInstance(depot, instance, &record))
        return INT32_MAX;
    if (flags & TOVA_NPSTREAM_REFUSED) {
        EndStream(depot, pix, TOVA_NPSTREAM_BROKEN);
        return INT32_MAX;
    }
    TContent* content = Base(depot, pix).fContent;
    if (!content)
        return INT32_MAX;
    const uint32_t done = TContent_CheckDone(content);
    const int32_t available = TContent_CurrentLength(content);
    const int32_t delivered = int32_t(Word(depot, pix, TOVA_NPSTREAM_WORD_DELIVERED));
    if (available > delivered) {
        int32_t taken = available - delivered;
        if (record.fClass->fWriteProc) {
            const tova_vhandle body = TContent_Content(content);
            const char* data = body ? static_cast<const char*>(tova_std_vhandle_lock(body)) : nullptr;
            if (!data)
                return INT32_MAX;
            taken = record.fClass->fWriteProc(record.fClass, depot, instance, pix, data + delivered, taken);
            tova_std_vhandle_unlock(body);
        }
        if (taken < 0) {
            EndStream(depot, pix, TOVA_NPSTREAM_FAILED);
            return INT32_MAX;
        }
        if (taken > available - delivered)
            taken = available - delivered;
        SetWord(depot, pix, TOVA_NPSTREAM_WORD_DELIVERED, uint32_t(delivered + taken));
        return 0;
    }
    if (done & TOVA_CONTENT_DONE)
        EndStream(depot, pix, ReasonOf(content, done));
    return INT32_MAX;
}

tova_bool TNSPlugin_StreamFinished(TPageDepot* depot, uint32_t inclusion)
{
    const tova_pix pix = tova_pix(inclusion);
    if (TNSPlugin_IsRegistryStream(depot, pix))
        return TNSPlugin_RegistryStreamFinished(depot, pix);
    if (!IsStream(depot, pix) || (Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS) & TOVA_NPSTREAM_ENDED))
        return tova_true;
    // Nothing would ever read a stream that no live instance is fed by.
    TNSPluginInstance record;
    return LiveInstance(depot, StreamInstance(depot, pix), &record) ? tova_false : tova_true;
}

void TNSPlugin_DropStreams(TPageDepot* depot, int32_t keep)
{
    (void)keep;
    // A kept stream no longer knows its instance: the instances go with the page.
    EachStream(depot, [&](tova_pix pix) {
        if (TNSPlugin_IsRegistryStream(depot, pix)) {
            (void)TNSPlugin_EndStream(depot, pix);
            TNSPlugin_BindStream(depot, pix, tova_pix_nil);
            return;
        }
        EndStream(depot, pix, TOVA_NPSTREAM_BROKEN);
        SetWord(depot, pix, TOVA_NPSTREAM_WORD_INSTANCE, 0);
    });
}

void TNSPlugin_ReleasePageEmbeds(TPageDepot* depot, int32_t mode)
{
    (void)mode;
    // The registry's instances of the page go with it, their streams ended first.
    EachStream(depot, [&](tova_pix pix) {
        if (TNSPlugin_IsRegistryStream(depot, pix)) {
            (void)TNSPlugin_EndStream(depot, pix);
            TNSPlugin_BindStream(depot, pix, tova_pix_nil);
        }
    });
    if (TBrowser* browser = BrowserOf(depot))
        TNSPlugin_DestroyDepotInstances(&browser->fPlugins, depot);
    if (!depot->fEmbedRoot)
        return;
    for (tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot); embed;
         embed = TTree_Next(&depot->fTree, embed)) {
        TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
        if (!(record.fEmbedFlag & TOVA_PAGEEMBED_FLAG_INSTANCE))
            continue;
        if (record.fInstance) {
            const TNSPluginInstance instance = TTree_ReadItem<TNSPluginInstance>(&depot->fTree, record.fInstance);
            // A class unregistered since is gone with what it kept.
            if (IsRegistered(depot, instance.fClass) && instance.fClass->fDestroyProc)
                instance.fClass->fDestroyProc(instance.fClass, depot, record.fInstance);
            TTree_Remove(&depot->fTree, record.fInstance);
        }
        record.fEmbedFlag &= ~uint32_t(TOVA_PAGEEMBED_FLAG_INSTANCE);
        record.fInstance = tova_pix_nil;
        TPageDepot_WriteEmbed(depot, embed, record);
    }
    depot->fPlugins.fInstances = 0;
}

void TNSPlugin_DestroyAllInstances(TPageDepot* depot)
{
    if (!depot)
        return;
    TNSPlugin_DropStreams(depot, 0);
    TNSPlugin_ReleasePageEmbeds(depot, 0);
    if (TBrowser* browser = BrowserOf(depot))
        TNSPlugin_DestroyPaneInstances(&browser->fPlugins, depot->fPane);
}

int32_t TNSPlugin_LoadEmbedSource(TPageDepot* depot, uint32_t baseURL, const char* text, int32_t length,
                                  int32_t mimeTypeId, uint32_t embed, uint32_t* outInclusion)
{
    if (outInclusion)
        *outInclusion = 0;
    TBrowser* browser = depot ? BrowserOf(depot) : nullptr;
    if (depot)
        depot->fFlag |= TOVA_DEPOT_HAS_PLUGINS;
    if (browser && (depot->fPane->fOptionWords[2] & kPanePluginsOff))
        return TOVA_E_OK;
    if (!browser || !text ||
        (!TNSPlugin_FindClass(browser, mimeTypeId, nullptr, 0, text, length) &&
         !RegistryClassFor(browser, mimeTypeId, nullptr, 0, text, length, nullptr)))
        return TOVA_E_INVAL;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &request, TBrowser_ContentClass(browser), kPluginRequestFlags, TOVA_CONTENT_METHOD_GET,
        TURLString{TBrowserPane_DocURL(depot->fPane)}, TURLString{baseURL}, text, length,
        TPageDepot_RequestCharset(depot), TBrowser_PaneContent(browser, depot->fPane));
    if (made != TOVA_E_OK)
        return made == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    const uint32_t page = TBrowserPane_DocURL(depot->fPane);
    if (!(depot->fFlag & TOVA_DEPOT_FULLPAGE_PLUGIN) && page &&
        TURLString_CompareUU(TBrowser_URLSettings(browser), request.fURL, TURLString{page}, 127)) {
        TContentRequest_Tidy(&request);
        return TOVA_E_INVAL;
    }
    tova_pix pix = tova_pix_nil;
    const int32_t requested = TPageDepot_RequestInclusion(depot, &request, TOVA_PAGEINCL_TYPE_NPSTREAM, -1,
                                                          TOVA_DEPOT_REQINCL_SHARE_CONT, &pix);
    TContentRequest_Tidy(&request);
    if (requested == -1)
        return TOVA_E_NOMEM;
    if (requested < 0 || !pix)
        return TOVA_E_INVAL;
    (void)TPageDepot_SetInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_NPSTREAM);
    if (IsStream(depot, pix))
        InitStream(depot, pix, tova_pix(embed), TOVA_NPSTREAM_SOURCE);
    if (outInclusion)
        *outInclusion = uint32_t(pix);
    return TOVA_E_OK;
}

tova_pix TNSPlugin_NewStreamInclusion(TPageDepot* depot, uint32_t url, TContent* content, uint32_t embed)
{
    tova_pix pix = tova_pix_nil;
    if (!depot || TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_NPSTREAM,
                                          content ? TContent_ContentType(content) : -1, TFixedString{url}, content, 0,
                                          &pix) != TOVA_E_OK)
        return tova_pix_nil;
    (void)TPageDepot_SetInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_NPSTREAM);
    InitStream(depot, pix, tova_pix(embed), TOVA_NPSTREAM_SOURCE);
    // Handed in, it counts for the page's load as a requested one does.
    if (content && depot->fPane)
        TBrowserWindow_CountDocumentProgress(depot->fPane->fWindow, +1, depot->fPane, content,
                                             kCountProgress_Inclusion);
    return pix;
}

int32_t TNSPlugin_SetEmbedParams(TPageDepot* depot, uint32_t embed, const TPluginParams* params)
{
    const tova_pix page_embed = tova_pix(embed);
    if (!depot || !page_embed)
        return TOVA_E_INVAL;
    if (TPageDepot_EmbedInstance(depot, page_embed) || TPageDepot_ReadEmbed(depot, page_embed).fPluginPix)
        return TOVA_E_OK;  // handed over once, when the instance was made
    TNSPluginClass* cls = ClassForEmbed(depot, page_embed, params);
    if (!cls)
        return NewRegistryInstance(depot, page_embed, params);
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix instance = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TNSPluginInstance)));
    if (!instance)
        return TOVA_E_NOMEM;
    TNSPluginInstance record{};
    record.fClass = cls;
    record.fEmbed = page_embed;
    TTree_WriteItem(&depot->fTree, instance, record);
    TPageEmbed e = TPageDepot_ReadEmbed(depot, page_embed);
    e.fInstance = instance;
    e.fEmbedFlag |= TOVA_PAGEEMBED_FLAG_INSTANCE;
    TPageDepot_WriteEmbed(depot, page_embed, e);
    ++depot->fPlugins.fInstances;
    if (cls->fNewProc && !cls->fNewProc(cls, depot, instance, params)) {
        record = TTree_ReadItem<TNSPluginInstance>(&depot->fTree, instance);
        record.fFlags |= TOVA_NSPLUGIN_DEAD;
        TTree_WriteItem(&depot->fTree, instance, record);
        return TOVA_E_INVAL;
    }
    EachStream(depot, [&](tova_pix pix) {
        if (tova_pix(Word(depot, pix, TOVA_NPSTREAM_WORD_EMBED)) == page_embed &&
            (Word(depot, pix, TOVA_NPSTREAM_WORD_FLAGS) & kEndUntold))
            TellEnd(depot, pix);
    });
    return TOVA_E_OK;
}

int32_t TNSPlugin_RequestURL(TPageDepot* depot, tova_pix instance, const char* url, tova_pix* outStream)
{
    if (outStream)
        *outStream = tova_pix_nil;
    TNSPluginInstance record;
    TBrowser* browser = depot ? BrowserOf(depot) : nullptr;
    if (!browser || !url || !LiveInstance(depot, instance, &record))
        return TOVA_E_INVAL;
    TURLString absolute = tova_handle_nil;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        const int32_t resolved = URLString_MakeI18NAbsoluteURL(
            TURLString{TBrowserPane_DocURL(depot->fPane)}, url, int32_t(std::strlen(url)),
            TPageDepot_RequestCharset(depot), TPageDepot_RequestCharset(depot), TBrowser_URLSettings(browser),
            &absolute, nullptr);
        if (resolved != TOVA_E_OK)
            return resolved == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    }
    tova_pix pix = tova_pix_nil;
    const int32_t made = TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_NPSTREAM, -1, absolute, nullptr, 0, &pix);
    if (made != TOVA_E_OK) {
        TFixedString_AddRefCount(absolute, -1);
        return TOVA_E_NOMEM;
    }
    (void)TPageDepot_SetInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_NPSTREAM);
    InitStream(depot, pix, record.fEmbed, TOVA_NPSTREAM_ASKING);
    SetWord(depot, pix, TOVA_NPSTREAM_WORD_INSTANCE, uint32_t(instance));
    TURLStringText text(absolute);
    const int32_t posted = TBrowser_PostPluginRequest(browser, &depot->fPlugins, uintptr_t(instance), uintptr_t(pix),
                                                      depot->fPane, -2, text.Text(), tova_handle_nil, nullptr,
                                                      nullptr);
    TFixedString_AddRefCount(absolute, -1);
    if (!posted) {
        TPageDepot_TidyInclusionPix(depot, pix);
        TTree_Remove(&depot->fTree, pix);
        return TOVA_E_NOMEM;
    }
    if (outStream)
        *outStream = pix;
    return TOVA_E_OK;
}

void TNSPlugin_MarkStream(TNSPluginBag* bag, tova_pix stream, uint32_t bits)
{
    if (!bag || !IsStream(bag->fDepot, stream))
        return;
    TPageDepot* depot = bag->fDepot;
    SetWord(depot, stream, TOVA_NPSTREAM_WORD_FLAGS, Word(depot, stream, TOVA_NPSTREAM_WORD_FLAGS) | bits);
}

int32_t TNSPlugin_RunRequest(TNSPluginBag* bag, tova_pix instance, const char* url, tova_pix stream)
{
    TPageDepot* depot = bag ? bag->fDepot : nullptr;
    if (!depot || !IsStream(depot, stream) || tova_pix(Word(depot, stream, TOVA_NPSTREAM_WORD_INSTANCE)) != instance)
        return TOVA_E_INVAL;
    const uint32_t flags = Word(depot, stream, TOVA_NPSTREAM_WORD_FLAGS);
    if (flags & TOVA_NPSTREAM_REFUSED)
        return TOVA_E_OK;  // nothing is fetched: the refusal is the request's end
    if (!(flags & TOVA_NPSTREAM_ALLOWED) || !url)
        return TOVA_E_INVAL;
    TBrowser* browser = BrowserOf(depot);
    if (!browser)
        return TOVA_E_INVAL;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &request, TBrowser_ContentClass(browser), kPluginRequestFlags, TOVA_CONTENT_METHOD_GET,
        TURLString{TBrowserPane_DocURL(depot->fPane)}, TURLString{TBrowserPane_DocURL(depot->fPane)}, url,
        int32_t(std::strlen(url)), TPageDepot_RequestCharset(depot), TBrowser_PaneContent(browser, depot->fPane));
    if (made != TOVA_E_OK) {
        EndStream(depot, stream, TOVA_NPSTREAM_FAILED);
        return made;
    }
    // The stream is fetched as it stands: its answer is in, so it no longer waits.
    SetWord(depot, stream, TOVA_NPSTREAM_WORD_FLAGS, flags & ~TOVA_NPSTREAM_ASKING);
    const int32_t started =
        TPageDepot_StartInclusionRequest(depot, &request, TOVA_PAGEINCL_TYPE_NPSTREAM, -1, stream);
    TContentRequest_Tidy(&request);
    // A request that cannot start ends its stream, so that nothing waits for it.
    if (started != TOVA_E_OK)
        EndStream(depot, stream, TOVA_NPSTREAM_FAILED);
    return started;
}

void TNSPlugin_FinishStream(TNSPluginBag* bag, tova_pix stream)
{
    TPageDepot* depot = bag ? bag->fDepot : nullptr;
    if (!depot || !IsStream(depot, stream))
        return;
    const uint32_t flags = Word(depot, stream, TOVA_NPSTREAM_WORD_FLAGS);
    SetWord(depot, stream, TOVA_NPSTREAM_WORD_FLAGS, flags & ~TOVA_NPSTREAM_ASKING);
    if (flags & TOVA_NPSTREAM_REFUSED)
        EndStream(depot, stream, TOVA_NPSTREAM_BROKEN);
}
