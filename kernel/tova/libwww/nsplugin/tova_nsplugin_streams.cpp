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
        const TPageInclusion_NPStream r = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix);
        if (!found && r.fPageEmbedPix == embed && (r.fFlags & TOVA_NPSTREAMINC_SOURCE))
            found = pix;
    });
    return found;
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
    // The plug-in API's separator before the param elements ("PARAM") has no value.
    bool separated = !params->fHasParamElements;
    for (int32_t i = 0; i < params->fCount; ++i) {
        names[i] = rebase(params->fNames[i]);
        values[i] = rebase(params->fValues[i]);
        if (!separated && names[i] && std::strcmp(names[i], "PARAM") == 0) {
            values[i] = nullptr;
            separated = true;
        }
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

// An embed gets an instance when the registry has a class for it, or when
// its own data may yet name one.
int32_t NewInstance(TPageDepot* depot, tova_pix embed, const TPluginParams* params)
{
    TBrowser* browser = BrowserOf(depot);
    if (!browser || !params)
        return TOVA_E_INVAL;
    const int32_t type = MIMETypeOfText(depot, params->fType, params->fTypeLength);
    if (!TNSPlugin_FindClass(browser, type, params->fClassID, params->fClassIDLength, params->fSource,
                             params->fSource ? params->fSourceLength : 0) &&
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

void TNSPlugin_InclusionAnswered(TPageDepot* depot, uint32_t inclusion, TContent* content, int32_t answer)
{
    // An arrived content is read by the stream's next step; without one the request is over.
    if (!content && IsStream(depot, tova_pix(inclusion)))
        TNSPlugin_StreamEnded(depot, tova_pix(inclusion), answer == 0 ? TOVA_NPREASON_BREAK : TOVA_NPREASON_NETWORK);
}

int32_t TNSPlugin_StreamStep(TPageDepot* depot, uint32_t inclusion)
{
    return TNSPlugin_RegistryStreamStep(depot, tova_pix(inclusion));
}

tova_bool TNSPlugin_StreamFinished(TPageDepot* depot, uint32_t inclusion)
{
    const tova_pix pix = tova_pix(inclusion);
    // Nothing would ever read a stream that no instance is fed by.
    if (!TNSPlugin_IsRegistryStream(depot, pix))
        return tova_true;
    return TNSPlugin_RegistryStreamFinished(depot, pix);
}

void TNSPlugin_DropStreams(TPageDepot* depot, int32_t keep)
{
    (void)keep;
    // A kept stream no longer knows its instance: the instances go with the page.
    EachStream(depot, [&](tova_pix pix) {
        if (!TNSPlugin_IsRegistryStream(depot, pix))
            return;
        (void)TNSPlugin_EndStream(depot, pix);
        TNSPlugin_BindStream(depot, pix, tova_pix_nil);
    });
}

void TNSPlugin_ReleasePageEmbeds(TPageDepot* depot, int32_t mode)
{
    // The instances of the page go with it, their streams ended first.
    TNSPlugin_DropStreams(depot, mode);
    if (TBrowser* browser = BrowserOf(depot))
        TNSPlugin_DestroyDepotInstances(&browser->fPlugins, depot);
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
    // Asked for whether or not a class is known yet: the type the data is
    // served under may name one (the stream's first step finds it).
    (void)mimeTypeId;
    if (!browser || !text)
        return TOVA_E_INVAL;
    TURLString url = tova_handle_nil;
    int32_t url_charset = 0;
    const int32_t resolved = TPageDepot_MakeAttributeURL(depot, TURLString{baseURL}, text, length, &url, &url_charset);
    if (resolved != TOVA_E_OK)
        return resolved == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    if (url_charset < 0)
        url_charset = TPageDepot_RequestCharset(depot);
    TContentRequest request;
    const int32_t made =
        TContentRequest_InitWithURL(&request, TBrowser_ContentClass(browser), kPluginRequestFlags,
                                    TOVA_CONTENT_METHOD_GET, TURLString{TBrowserPane_DocURL(depot->fPane)}, url,
                                    url_charset, TBrowser_PaneContent(browser, depot->fPane));
    TFixedString_AddRefCount(url, -1);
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
    if (!TNSPlugin_InitStream(depot, pix, tova_pix(embed), TOVA_NPSTREAMINC_SOURCE)) {
        TPageDepot_TidyInclusionPix(depot, pix);
        TTree_Remove(&depot->fTree, pix);
        return TOVA_E_INVAL;
    }
    if (outInclusion)
        *outInclusion = uint32_t(pix);
    return TOVA_E_OK;
}

tova_pix TNSPlugin_NewSourceStream(TPageDepot* depot, uint32_t url, TContent* content, uint32_t embed)
{
    tova_pix pix = tova_pix_nil;
    if (!depot || TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_NPSTREAM,
                                          content ? TContent_ContentType(content) : -1, TFixedString{url}, content, 0,
                                          &pix) != TOVA_E_OK)
        return tova_pix_nil;
    // Made of the stream kind, the inclusion always takes it.
    (void)TNSPlugin_InitStream(depot, pix, tova_pix(embed), TOVA_NPSTREAMINC_SOURCE);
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
    if (TPageDepot_ReadEmbed(depot, page_embed).fPluginPix)
        return TOVA_E_OK;  // handed over once, when the instance was made
    return NewInstance(depot, page_embed, params);
}
