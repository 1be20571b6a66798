// What the HTML page maker reaches of neighbours not built yet, each in the
// simplest form that does its job: the page depot's end-of-load work.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// ---- Page depot ------------------------------------------------------------------------
void TPageDepot_MarkLoadEnd(TPageDepot* depot);
// The depot's finishing operation and load-done notification, and the
// document's load event.
void THTMLPageMaker_AfterLoad(THTMLPageMaker* maker);
// How often the end-of-load work ran, for those who watch it.
extern int32_t gTova2PageMakerAfterLoads;
// The depot's no-follow flag that a robots META sets.
void TPageDepot_SetNoFollow(TPageDepot* depot);
extern int32_t gTova2PageMakerNoFollow;

}  // namespace tova2

namespace tova2 {

// ---- Page images and the depot's style sheets ------------------------------------------
// A request the stand-ins below were asked for, kept for those who watch:
// the inclusion type, the request flags and the URL's text.
struct TPageMakerRequestLog {
    int32_t fCount;
    int32_t fTypes[16];
    uint32_t fFlags[16];
    char fURLs[16][64];
    // The plug-in stream inclusions the plug-in host stand-in made, by element.
    int32_t fStreams;
    tova_pix fStreamElements[16];
    tova_pix fStreamInclusions[16];
};
extern TPageMakerRequestLog gTova2PageMakerRequests;
// Whether the image inclusions know their size (the stand-in's answer).
extern tova_bool gTova2PageMakerImagesSettled;

// The image inclusion of an attribute text resolved against `base`; nil
// without memory.
tova_pix TPageDepot_RequestImageText(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                     uint32_t flags);
tova_bool TPageImageInclusion_IsSettled(TPageDepot* depot, tova_pix inclusion);
// The image inclusion has a content to show (its load went out); the
// stand-in's loads fail while gTova2PageMakerImagesFail is set.
tova_bool TPageImageInclusion_HasContent(TPageDepot* depot, tova_pix inclusion);
extern tova_bool gTova2PageMakerImagesFail;
// The MIME id has an image decoder in the depot's class.
tova_bool TPageDepot_HasImageDecoder(TPageDepot* depot, int32_t mime_id);
// The media mask of a media attribute.
uint32_t TPageDepot_MediaMask(TPageDepot* depot, const char* text, int32_t length);

}  // namespace tova2

namespace tova2 {

struct TContent;

// ---- Plug-in host -------------------------------------------------------------------------
// Loads an embed's source resolved against `base` for the element as a
// plug-in stream: 0, -6 without memory, -8 when there is nothing to load.
int32_t TNSPlugin_LoadEmbedSource(TPageDepot* depot, TURLString base, const char* source, int32_t length,
                                  int32_t mime_id, tova_pix element);
// A plug-in stream inclusion over a content already loaded (which it
// takes); 0 or -6.
int32_t TNSPlugin_NewEmbedInclusion(TPageDepot* depot, TURLString url, TContent* content, tova_pix element);
// The plug-in stream inclusion of the element's stream entry, nil none.
tova_pix TPageDepot_EmbedStreamInclusion(TPageDepot* depot, tova_pix element);

}  // namespace tova2
