// The simplest working forms of the page maker's neighbours (see the header).
#include "tova/libwww/layout/tova_pmaker_neighbours.h"

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"

namespace tova2 {

int32_t gTova2PageMakerAfterLoads = 0;
int32_t gTova2PageMakerNoFollow = 0;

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

TPageMakerRequestLog gTova2PageMakerRequests{};
tova_bool gTova2PageMakerImagesSettled = tova_true;

namespace {

void LogRequest(int32_t type, uint32_t flags, TFixedString url)
{
    TPageMakerRequestLog& log = gTova2PageMakerRequests;
    if (log.fCount >= 16) return;
    char* out = log.fURLs[log.fCount];
    out[0] = '\0';
    if (url && tova_format_fixed_string(nullptr, url) < 64) (void)tova_format_fixed_string(out, url);
    log.fTypes[log.fCount] = type;
    log.fFlags[log.fCount] = flags;
    ++log.fCount;
}

}  // namespace

tova_pix TPageDepot_RequestImageText(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                     uint32_t flags)
{
    depot->fFlag |= TOVA_DEPOT_USES_IMAGE;
    TFixedString url{};
    if (text && length > 0) {
        tova_ss_skip_white(&text, &length);
        const int32_t rc = TPageDepot_ResolveURL(depot, base, text, length, &url);
        if (rc == TOVA_E_NOMEM) return tova_pix_nil;
    }
    tova_pix handle = tova_pix_nil;
    if (TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_IMAGE, url, nullptr, flags, &handle) < 0) return tova_pix_nil;
    // Bound as the depot's own requests bind theirs, so that uses of the image hang under it.
    (void)TPageDepot_BindInclusionType(depot, handle, TOVA_PAGEINCL_TYPE_IMAGE);
    LogRequest(TOVA_PAGEINCL_TYPE_IMAGE, 0x420, url);
    return handle;
}

tova_bool TPageImageInclusion_IsSettled(TPageDepot*, tova_pix) { return gTova2PageMakerImagesSettled; }

tova_bool TPageDepot_HasImageDecoder(TPageDepot*, int32_t mime_id)
{
    for (const char* name : {"image/gif", "image/jpeg", "image/png", "image/bmp"})
        if (mime_id > 0 && MIMEInfo_BuiltinByName(name, int32_t(tova_strlen(name))) == mime_id) return tova_true;
    return tova_false;
}

uint32_t TPageDepot_MediaMask(TPageDepot*, const char* text, int32_t length)
{
    uint32_t mask = 0;
    int32_t i = 0;
    while (i < length) {
        while (i < length && (text[i] == ',' || text[i] == ' ' || text[i] == '\t')) ++i;
        const int32_t start = i;
        while (i < length && text[i] != ',' && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start)
            if (const TToken* media = TCSSTables_Lookup(TOVA_CSS_LEX_MEDIA, text + start, i - start))
                mask |= 1u << media->fID;
        while (i < length && text[i] != ',') ++i;
    }
    return mask;
}

}  // namespace tova2
