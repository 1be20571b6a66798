// The simplest working forms of the page maker's neighbours (see the header).
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"

namespace tova2 {

// Counters for calls that do nothing else here, so that a caller can see how often each was made.
int32_t gTova2PageMakerAfterLoads = 0;
int32_t gTova2PageMakerNoFollow = 0;

// Has no effect and, unlike its two neighbours, leaves no count.
void TPageDepot_MarkLoadEnd(TPageDepot*) {}

void THTMLPageMaker_AfterLoad(THTMLPageMaker*) { ++gTova2PageMakerAfterLoads; }

void TPageDepot_SetNoFollow(TPageDepot*) { ++gTova2PageMakerNoFollow; }

}  // namespace tova2

#include <initializer_list>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_css_tables.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

// Shared by image requests and plug-in streams. It starts out all zero and nothing here empties
// it, so entries add up over the program's run.
TPageMakerRequestLog gTova2PageMakerRequests{};
// The one answer IsSettled gives for every image, whatever depot or inclusion it is asked about.
tova_bool gTova2PageMakerImagesSettled = tova_true;

namespace {

void LogRequest(int32_t type, uint32_t flags, TFixedString url)
{
    TPageMakerRequestLog& log = gTova2PageMakerRequests;
    // Once 16 requests are noted, later ones are carried out but not logged.
    if (log.fCount >= 16) return;
    char* out = log.fURLs[log.fCount];
    out[0] = '\0';
    // The first call, without an output, measures the text. A URL of 64 characters or more is
    // logged as an empty string, with type and flags still noted.
    if (url && tova_format_fixed_string(nullptr, url) < 64) (void)tova_format_fixed_string(out, url);
    log.fTypes[log.fCount] = type;
    log.fFlags[log.fCount] = flags;
    ++log.fCount;
}

}  // namespace

tova_pix TPageDepot_RequestImageText(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                     uint32_t flags)
{
    // Set before anything can fail, so the depot counts as using images even if this request gives
    // nil.
    depot->fFlag |= TOVA_DEPOT_USES_IMAGE;
    TFixedString url{};
    // With no text the inclusion is still made, with an empty URL.
    if (text && length > 0) {
        tova_ss_skip_white(&text, &length);
        const int32_t rc = TPageDepot_ResolveURL(depot, base, text, length, &url);
        // Lack of memory alone gives up here; after any other failure to resolve, the inclusion is
        // made all the same.
        if (rc == TOVA_E_NOMEM) return tova_pix_nil;
    }
    tova_pix handle = tova_pix_nil;
    if (TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_IMAGE, url, nullptr, flags, &handle) < 0) return tova_pix_nil;
    // Bound as the depot's own requests bind theirs, so that uses of the image hang under it.
    (void)TPageDepot_BindInclusionType(depot, handle, TOVA_PAGEINCL_TYPE_IMAGE);
    // Noted once the inclusion exists, and with a fixed flag word, not the caller's flags.
    LogRequest(TOVA_PAGEINCL_TYPE_IMAGE, 0x420, url);
    return handle;
}

tova_bool TPageImageInclusion_IsSettled(TPageDepot*, tova_pix) { return gTova2PageMakerImagesSettled; }

tova_bool TPageDepot_HasImageDecoder(TPageDepot*, int32_t mime_id)
{
    // The ids are looked up by name on each call. An id of 0 or below matches none of the four.
    for (const char* name : {"image/gif", "image/jpeg", "image/png", "image/bmp"})
        if (mime_id > 0 && MIMEInfo_BuiltinByName(name, int32_t(tova_strlen(name))) == mime_id) return tova_true;
    return tova_false;
}

uint32_t TPageDepot_MediaMask(TPageDepot*, const char* text, int32_t length)
{
    // One bit per known medium. "screen, print" sets the bits of both; an empty text gives 0.
    uint32_t mask = 0;
    int32_t i = 0;
    while (i < length) {
        while (i < length && (text[i] == ',' || text[i] == ' ' || text[i] == '\t')) ++i;
        const int32_t start = i;
        while (i < length && text[i] != ',' && text[i] != ' ' && text[i] != '\t') ++i;
        // Just the first word of each comma-separated part is looked up, as the rest is skipped to
        // the next comma: "screen and (color)" sets the bit for screen alone. Unknown words add
        // nothing.
        if (i > start)
            if (const TToken* media = TCSSTables_Lookup(TOVA_CSS_LEX_MEDIA, text + start, i - start))
                mask |= 1u << media->fID;
        while (i < length && text[i] != ',') ++i;
    }
    return mask;
}

// When set, images that have a URL but no content record report no content.
tova_bool gTova2PageMakerImagesFail = tova_false;

tova_bool TPageImageInclusion_HasContent(TPageDepot* depot, tova_pix inclusion)
{
    TPageInclusion record;
    // An inclusion that cannot be read has no content.
    if (!TPageDepot_ReadInclusion(depot, inclusion, &record)) return tova_false;
    // A request that went out has its content, as the depot's own do; one
    // without a source has none.
    if (record.fContent) return tova_true;
    return record.fURL && TFixedString_Length(record.fURL) > 0 && !gTova2PageMakerImagesFail ? tova_true : tova_false;
}

// ---- Plug-in host ---------------------------------------------------------------------------

namespace {

int32_t NewStream(TPageDepot* depot, TFixedString url, TContent* content, tova_pix element)
{
    TPageMakerRequestLog& log = gTova2PageMakerRequests;
    tova_pix handle = tova_pix_nil;
    // A content handed over is the pane's own, whose progress the pane counts.
    const int32_t rc = TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_NSP_STREAM, url, content,
                                               content ? TOVA_PAGEINCL_FLAG_END_COUNTED : 0u, &handle);
    // Callers see two kinds of failure: no memory, and -8 for everything else.
    if (rc != TOVA_E_OK) return rc == TOVA_E_NOMEM ? TOVA_E_NOMEM : -8;
    (void)TPageDepot_BindInclusionType(depot, handle, TOVA_PAGEINCL_TYPE_NSP_STREAM);
    LogRequest(TOVA_PAGEINCL_TYPE_NSP_STREAM, content ? 1u : 0u, url);
    // Counted apart from the request log, with its own limit of 16. A stream beyond it is made but
    // cannot be found by its element later.
    if (log.fStreams < 16) {
        log.fStreamElements[log.fStreams] = element;
        log.fStreamInclusions[log.fStreams] = handle;
        ++log.fStreams;
    }
    return TOVA_E_OK;
}

}  // namespace

int32_t TNSPlugin_LoadEmbedSource(TPageDepot* depot, TURLString base, const char* source, int32_t length, int32_t,
                                  tova_pix element)
{
    // An element without a source is refused before anything is resolved or logged.
    if (!source || length <= 0) return -8;
    tova_ss_skip_white(&source, &length);
    TFixedString url{};
    const int32_t rc = TPageDepot_ResolveURL(depot, base, source, length, &url);
    if (rc != TOVA_E_OK) return rc == TOVA_E_NOMEM ? TOVA_E_NOMEM : -8;
    // One stream per element: a second load for the same element is refused, as far as the log
    // still knows the first.
    if (TPageDepot_EmbedStreamInclusion(depot, element)) return -8;
    return NewStream(depot, url, nullptr, element);
}

int32_t TNSPlugin_NewEmbedInclusion(TPageDepot* depot, TURLString url, TContent* content, tova_pix element)
{
    // Makes the stream without asking whether the element already has one.
    return NewStream(depot, url, content, element);
}

tova_pix TPageDepot_EmbedStreamInclusion(TPageDepot*, tova_pix element)
{
    const TPageMakerRequestLog& log = gTova2PageMakerRequests;
    // Searched from the oldest, so the first stream logged for an element is the one returned.
    for (int32_t i = 0; i < log.fStreams; ++i)
        if (log.fStreamElements[i] == element) return log.fStreamInclusions[i];
    return tova_pix_nil;
}

}  // namespace tova2
