// Vector-animation plug-in: the object's parameters, read from the page and
// handed to the player.
#include <cstring>
#include <initializer_list>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

// Folds ASCII letters only, so names and keywords compare the same in any locale, and bytes of
// multi-byte characters pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Compares two texts ignoring ASCII case. Only the first may be nil, which equals nothing; the
// second must be a text.
bool Same(const char* a, const char* b)
{
    if (!a) return false;
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // The loop stops at the shorter text's end, so the texts match only if both ended there: "src"
    // against "srcset" compares 0 with 's' and fails.
    return *a == *b;
}

// The slot takes ownership of the text and frees what it held, so the text must be a tank block
// that nobody else frees. Passing nil empties the slot.
void Replace(char** slot, char* text)
{
    if (*slot) tova_std_memory_free(*slot);
    *slot = text;
}

// Any value but "off" and "false" loops, the empty one included.
int16_t LoopOf(const char* v) { return Same(v, "off") || Same(v, "false") ? 0 : 1; }
// 2 is high, 0 low; every other value, known or not, falls to 1.
int16_t QualityOf(const char* v)
{
    if (Same(v, "high") || Same(v, "best")) return 2;
    return Same(v, "low") ? 0 : 1;
}
// Unknown values fall to 0, so this stays within the 0 to 3 that TFlashLitePlugin_ApplyParams
// accepts.
int32_t ScaleOf(const char* v)
{
    return Same(v, "noborder") ? 1 : Same(v, "exactfit") ? 2 : Same(v, "noscale") ? 3 : 0;
}
// Each letter adds its bit, in any order and case, and repeats change nothing: "TR" gives 4 | 2 =
// 6. Other letters add none, so an empty value gives 0.
uint32_t AlignOf(const char* v)
{
    uint32_t bits = 0;
    for (; *v; ++v) {
        const char c = Lower(*v);
        bits |= c == 'l' ? 1u : c == 'r' ? 2u : c == 't' ? 4u : c == 'b' ? 8u : 0u;
    }
    return bits;
}
// A value that is neither "always" nor "never" means same domain, never full access.
int32_t AccessOf(const char* v)
{
    if (Same(v, "always")) return TOVA_FLASHLITE_ACCESS_ALWAYS;
    return Same(v, "never") ? TOVA_FLASHLITE_ACCESS_NEVER : TOVA_FLASHLITE_ACCESS_SAMEDOMAIN;
}
int32_t WindowModeOf(const char* v) { return Same(v, "transparent") ? 1 : Same(v, "window") ? 2 : 0; }

// A base naming a directory without its closing slash gets one.
char* BaseOf(const char* v)
{
    // The value must not be empty: v[length - 1] is read below. TFlashLitePlugin_ParseParams
    // checks that before calling.
    const size_t length = std::strlen(v);
    const char* last = std::strrchr(v, '/');
    const char* segment = last ? last + 1 : v;
    // A dot in the last segment marks a file, and a '?' anywhere a query; both are left alone.
    // "/films/intro" becomes "/films/intro/", while "/films/intro.swf" stays as it is.
    const bool directory = !std::strchr(v, '?') && !std::strchr(segment, '.') && v[length - 1] != '/';
    // For a directory one character more is asked for: the slash takes the place of the old
    // terminator and a new terminator follows it, so the block must hold length + 2 characters.
    char* copy = TFlashLite_Copy(v, length + (directory ? 1 : 0));
    if (copy && directory) {
        copy[length] = '/';
        copy[length + 1] = 0;
    }
    return copy;
}

// The variables are turned from UTF-8 into Shift_JIS here, once, so TFlashLitePlugin_ApplyParams
// can hand the stored text straight to the player. The result must be a tank block, as Replace
// later frees it.
char* FlashVarsOf(const char* v)
{
    return TFlashLitePlugin_ConvertText(v, int32_t(std::strlen(v)), TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, nullptr);
}

// Ties a name in the page to its parameter bit. The same bit is tested in the class's masks and
// recorded in fAttributeBits and fParamBits.
struct Handler {
    const char* fName;
    uint32_t fBit;
};
// In the order they are tried: the first whose name matches takes the pair.
constexpr Handler kHandlers[] = {
    {"loop", TOVA_FLASHLITE_PARAM_LOOP},         {"quality", TOVA_FLASHLITE_PARAM_QUALITY},
    {"bgcolor", TOVA_FLASHLITE_PARAM_BGCOLOR},   {"scale", TOVA_FLASHLITE_PARAM_SCALE},
    {"salign", TOVA_FLASHLITE_PARAM_SALIGN},     {"base", TOVA_FLASHLITE_PARAM_BASE},
    {"allowscriptaccess", TOVA_FLASHLITE_PARAM_SCRIPTACCESS}, {"flashvars", TOVA_FLASHLITE_PARAM_FLASHVARS},
    {"src", TOVA_FLASHLITE_PARAM_SRC},           {"movie", TOVA_FLASHLITE_PARAM_MOVIE},
    {"id", TOVA_FLASHLITE_PARAM_ID},             {"name", TOVA_FLASHLITE_PARAM_NAME},
    {"wmode", TOVA_FLASHLITE_PARAM_WMODE},
};

// Stores a value of a parameter; false when the value is not one it takes.
bool Store(TFlashLiteParams* p, uint32_t bit, const char* v)
{
    switch (bit) {
    case TOVA_FLASHLITE_PARAM_LOOP: p->fLoop = LoopOf(v); return true;
    case TOVA_FLASHLITE_PARAM_QUALITY: p->fQuality = QualityOf(v); return true;
    // TFlashLite_ReadColour writes only on success, so a bad colour leaves the background as it
    // was.
    case TOVA_FLASHLITE_PARAM_BGCOLOR: return TFlashLite_ReadColour(v, &p->fBackground);
    case TOVA_FLASHLITE_PARAM_SCALE: p->fScale = ScaleOf(v); return true;
    case TOVA_FLASHLITE_PARAM_SALIGN: p->fAlign = AlignOf(v); return true;
    case TOVA_FLASHLITE_PARAM_SCRIPTACCESS: p->fScriptAccess = AccessOf(v); return true;
    // An empty value clears the variables and still counts as given, so it can take the place of
    // earlier ones.
    case TOVA_FLASHLITE_PARAM_FLASHVARS: Replace(&p->fFlashVars, *v ? FlashVarsOf(v) : nullptr); return true;
    case TOVA_FLASHLITE_PARAM_WMODE: p->fWindowMode = WindowModeOf(v); return true;
    // The base, source, movie, id and name never get stored here: TFlashLitePlugin_ParseParams,
    // TakeAttribute and TakeParam deal with them by rules of their own.
    default: return false;
    }
}

// Among attributes the first accepted value wins, whatever the class's precedence says; that
// setting reaches only TakeParam.
void TakeAttribute(TFlashLiteParams* p, uint32_t bit, const char* v)
{
    // Only the presence of a source is noted, not its value. The bit makes TakeParam refuse a
    // movie parameter.
    if (bit == TOVA_FLASHLITE_PARAM_SRC) {
        p->fAttributeBits |= TOVA_FLASHLITE_PARAM_SRC;
        return;
    }
    if (bit == TOVA_FLASHLITE_PARAM_ID || bit == TOVA_FLASHLITE_PARAM_NAME) {
        // The id and the name share one slot, and the first non-empty of them fills it: with an
        // empty id and the name "film", the object is called "film".
        if (!*v || (p->fAttributeBits & (TOVA_FLASHLITE_PARAM_ID | TOVA_FLASHLITE_PARAM_NAME))) return;
        Replace(&p->fObjectName, TFlashLite_Copy(v, std::strlen(v)));
        p->fAttributeBits |= bit;
        return;
    }
    if (bit == TOVA_FLASHLITE_PARAM_MOVIE || (p->fAttributeBits & bit)) return;
    // The bit is set only for a stored value, so after a bad colour a later attribute may still
    // give a good one.
    if (Store(p, bit, v)) p->fAttributeBits |= bit;
}

// Only fParamBits is asked whether a value came before, so a parameter overrides an attribute of
// the same name: the attribute loop="false" followed by a parameter loop="true" leaves fLoop at 1.
void TakeParam(TFlashLiteParams* p, uint32_t bit, const char* v, bool firstWins)
{
    switch (bit) {
    case TOVA_FLASHLITE_PARAM_SRC:
    case TOVA_FLASHLITE_PARAM_ID:
    case TOVA_FLASHLITE_PARAM_NAME: return;
    case TOVA_FLASHLITE_PARAM_MOVIE:
        // A source attribute beats any movie parameter, and an empty movie is ignored without
        // using up the first place.
        if (!*v || (p->fAttributeBits & TOVA_FLASHLITE_PARAM_SRC) ||
            ((p->fParamBits & TOVA_FLASHLITE_PARAM_MOVIE) && firstWins))
            return;
        Replace(&p->fMovie, TFlashLite_Copy(v, std::strlen(v)));
        p->fParamBits |= TOVA_FLASHLITE_PARAM_MOVIE;
        return;
    case TOVA_FLASHLITE_PARAM_BGCOLOR:
        // A bad colour counts as the first one.
        if ((p->fParamBits & (TOVA_FLASHLITE_PARAM_BGCOLOR | TOVA_FLASHLITE_PARAM_BADCOLOR)) && firstWins) return;
        // Where the last value wins, a bad colour after a good one only adds its own bit; the good
        // colour and its bit stay.
        if (Store(p, bit, v))
            p->fParamBits |= bit;
        else
            p->fParamBits |= TOVA_FLASHLITE_PARAM_BADCOLOR;
        return;
    default:
        if ((p->fParamBits & bit) && firstWins) return;
        if (Store(p, bit, v)) p->fParamBits |= bit;
    }
}

}  // namespace

// Reads "#" with six hex digits, or a colour name, into 0xRRGGBB. On failure the output is
// untouched, which Store's callers count on.
bool TFlashLite_ReadColour(const char* value, uint32_t* out)
{
    const size_t length = std::strlen(value);
    // A seven-character value starting with '#' is settled here: one bad digit fails it and no
    // name is tried.
    if (length == 7 && value[0] == '#') {
        uint32_t rgb = 0;
        for (size_t i = 1; i < 7; ++i) {
            const int32_t d = tova_hex_value(uint8_t(value[i]));
            if (d < 0) return false;
            // Each digit pushes the earlier ones up by four bits, so "#FF8000" ends as 0xFF8000.
            rgb = rgb << 4 | uint32_t(d);
        }
        *out = rgb;
        return true;
    }
    char lower[32];
    // The buffer needs room for the terminator too, so names of up to 31 characters are looked up
    // and longer ones are refused.
    if (length == 0 || length >= sizeof(lower)) return false;
    // Running up to and including length copies the terminator as well.
    for (size_t i = 0; i <= length; ++i) lower[i] = Lower(value[i]);
    const TCSSColorKeyword* named = CSSColorName_Lookup(lower, int32_t(length));
    if (!named) return false;
    *out = named->fColor & 0xFFFFFF;
    return true;
}

// Walks the name and value pairs in page order: attributes first, then, after a "param" separator,
// parameters. The class's masks say which names count in each part.
void TFlashLitePlugin_ParseParams(TFlashLitePlugin* instance, int32_t count, const char* const* names,
                                  const char* const* values)
{
    if (!instance || !names || !values) return;
    const TFlashLiteClass* cls = instance->fClass;
    const uint32_t paramMask = cls ? cls->fParamMask : kFlashLite_AllParams;
    const uint32_t attributeMask = cls ? cls->fAttributeMask : kFlashLite_AllParams;
    // Without a class all the known names are allowed and the first parameter of a name wins.
    const bool firstWins = !cls || cls->fPrecedence == 0;
    TFlashLiteParams* p = &instance->fParams;
    // Once set this never goes back, so every pair after the first separator is a parameter.
    bool inParams = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = names[i];
        const char* value = values[i];
        // The two arrays run in parallel, and a missing name skips its value too.
        if (!name) continue;
        // The separator has no value: the page maker gives it nil or empty alike.
        if (!value || (!*value && Same(name, "param"))) {
            inParams = inParams || Same(name, "param");
            continue;
        }
        const uint32_t mask = inParams ? paramMask : attributeMask;
        for (const Handler& h : kHandlers) {
            // A name the mask leaves out finds no other handler, so its pair is dropped.
            if (!(mask & h.fBit) || !Same(name, h.fName)) continue;
            // A movie is taken only from parameters, an id or name only from attributes.
            if ((h.fBit == TOVA_FLASHLITE_PARAM_MOVIE && !inParams) ||
                ((h.fBit == TOVA_FLASHLITE_PARAM_ID || h.fBit == TOVA_FLASHLITE_PARAM_NAME) && inParams))
                continue;
            // The base is settled before the two paths part, and its bit goes into fAttributeBits
            // even when a parameter gave it. Precedence therefore has no say in it.
            if (h.fBit == TOVA_FLASHLITE_PARAM_BASE) {
                // One base for both sources, the first non-empty one.
                if (*value && !(p->fAttributeBits & TOVA_FLASHLITE_PARAM_BASE)) {
                    Replace(&p->fBase, BaseOf(value));
                    p->fAttributeBits |= TOVA_FLASHLITE_PARAM_BASE;
                }
            } else if (inParams) {
                TakeParam(p, h.fBit, value, firstWins);
            } else {
                TakeAttribute(p, h.fBit, value);
            }
            break;
        }
    }
}

// Hands over what TFlashLitePlugin_ParseParams stored, so it must run after that and once a player
// exists; without a player it does nothing.
void TFlashLitePlugin_ApplyParams(TFlashLitePlugin* instance)
{
    if (!instance || !instance->fPlayer) return;
    const TFlashLiteParams& p = instance->fParams;
    const FLPlayerInterface& ops = *instance->fPlayer->fInterface;
    const uint32_t given = p.fAttributeBits | p.fParamBits;
    // Loop and quality are sent whether or not the page gave them, so their fields must hold
    // usable defaults. The other settings go only when given.
    TFlashLitePlugin_SetLoop(instance, p.fLoop);
    if (given & TOVA_FLASHLITE_PARAM_BGCOLOR) TFlashLitePlugin_SetBgcolor(instance, p.fBackground);
    TFlashLitePlugin_SetQuality(instance, p.fQuality);
    if (given & TOVA_FLASHLITE_PARAM_SCRIPTACCESS) {
        // The player numbers script access as the script property does
        // (always, never, same domain); the page's names are turned into
        // those, so that "never" in the page never grants same-domain access.
        static constexpr int32_t kPlayerAccess[] = {0, 2, 1};
        // An access out of range becomes 2, which the table turns into the player's 1, never: the
        // strictest choice.
        const int32_t access = p.fScriptAccess >= 0 && p.fScriptAccess <= 2 ? p.fScriptAccess : 2;
        ops.fSetScriptAccess(instance->fPlayer, kPlayerAccess[access]);
    }
    // Empty variables set the bit but leave no text, so the pointer is tested as well.
    if ((given & TOVA_FLASHLITE_PARAM_FLASHVARS) && p.fFlashVars) ops.fSetVariables(instance->fPlayer, p.fFlashVars, 1);
    if ((given & TOVA_FLASHLITE_PARAM_SCALE) && p.fScale >= 0 && p.fScale <= 3)
        ops.fSetScale(instance->fPlayer, p.fScale, p.fScale);
    if (given & TOVA_FLASHLITE_PARAM_SALIGN) ops.fSetAlign(instance->fPlayer, int32_t(p.fAlign));
}

// Frees the four texts and sets their slots to nil, so a second call does nothing. The numbers and
// the given bits stay.
void TFlashLiteParams_Free(TFlashLiteParams* params)
{
    for (char** slot : {&params->fBase, &params->fFlashVars, &params->fMovie, &params->fObjectName}) Replace(slot, nullptr);
}

// ---- Images decoded for the player ------------------------------------------

namespace {

// The decoder and image of the first request go.
void DropActive(TFlashLiteImageRequests& images)
{
    // Both handles are set to nil after the deletes, so this may run again at no cost, as
    // StartFirst does before making new ones.
    if (images.fDecoder) TImageDecoder_Delete(images.fDecoder);
    if (images.fImage) TWWWImage_Delete(images.fImage);
    images.fDecoder = tova_handle_nil;
    images.fImage = tova_handle_nil;
}

// The decoder and image belong to whichever request is first, so they must go before the next one
// moves up. The request's data is not freed: it belongs to whoever asked.
void DropFirst(TFlashLiteImageRequests& images)
{
    TFlashLiteImageRequest* first = images.fFirst;
    if (!first) return;
    DropActive(images);
    images.fFirst = first->fNext;
    tova_std_memory_free(first);
}

// The first request ends; its player hears how (0 decoded, -1 failed).
void EndFirst(TFlashLitePlugin* self, int32_t status)
{
    // The id is read first because DropFirst frees the request. The list is already in order when
    // the player is called, and no pointer to the old request may be used afterwards.
    const int32_t id = self->fImages.fFirst->fId;
    DropFirst(self->fImages);
    if (self->fPlayer && self->fPlayer->fInterface->fImageDone) self->fPlayer->fInterface->fImageDone(self->fPlayer, id, status);
}

// A new request: the decoder and an empty image made, the image's size
// read from the data, and a buffer for it asked of the player.
bool StartFirst(TFlashLitePlugin* self)
{
    // On any failure below, what was made so far is left in place; TFlashLitePlugin_ImageProgress
    // then calls EndFirst, which releases it and reports -1.
    TFlashLiteImageRequests& images = self->fImages;
    TFlashLiteImageRequest& r = *images.fFirst;
    TOVA_ASSERT(!images.fDecoder && !images.fImage);
    DropActive(images);
    TPageDepotClass* pages = self->fDepot ? self->fDepot->fClass : nullptr;
    if (!pages || !self->fPlayer || !self->fPlayer->fInterface->fImageBuffer) return false;
    images.fDecoder = ImageDecoder_New(r.fDecoderClass);
    images.fImage = images.fDecoder ? WWWImage_New(&pages->fImageModule) : tova_handle_nil;
    if (!images.fImage) return false;
    if (ImageDecoder_GetSize(r.fDecoderClass, r.fData, r.fLength, r.fLength, -1, -1, &r.fWidth, &r.fHeight) !=
            TOVA_IMAGESIZE_KNOWN ||
        r.fWidth < 1 || r.fHeight < 1)
        return false;
    const FLImageSize size{r.fWidth, r.fHeight, 1};
    r.fBuffer = FLImageBuffer{};
    if (!self->fPlayer->fInterface->fImageBuffer(self->fPlayer, r.fId, &size, &r.fBuffer)) return false;
    // State 1 makes the next TFlashLitePlugin_ImageProgress call decode instead of starting again.
    r.fState = 1;
    return true;
}

// The player's pixel types by the pixel-map types they are.
int32_t MapTypeOfPlayers(int32_t type)
{
    switch (type) {
    case 0: return TOVA_WWWPIXMAP_RGB12;
    case 2: return TOVA_WWWPIXMAP_ARGB16;
    case 3: return TOVA_WWWPIXMAP_RGB16;
    case 4: return TOVA_WWWPIXMAP_ARGB32;
    // A type without a pixel-map match gives -1, on which TFlashLitePlugin_CopyImagePixels refuses
    // the buffer.
    default: return -1;
    }
}

// Whether the rows can be copied from the frame's own type.
bool CopiesAsItIs(int32_t from, int32_t to)
{
    // Each pair allowed here needs its branch in CopyRow; a new pair without one would fall
    // through to the plain two-byte copy there.
    return from == to ||
           (to == TOVA_WWWPIXMAP_ARGB32 && (from == TOVA_WWWPIXMAP_RGB32 || from == TOVA_WWWPIXMAP_RGB16)) ||
           (to == TOVA_WWWPIXMAP_ARGB16 && from == TOVA_WWWPIXMAP_RGB16);
}

void CopyRow(const uint8_t* from, uint8_t* to, int32_t width, int32_t fromType, int32_t toType)
{
    if (toType == TOVA_WWWPIXMAP_ARGB32) {
        auto* out = reinterpret_cast<uint32_t*>(to);
        if (fromType == TOVA_WWWPIXMAP_RGB16) {
            const auto* in = reinterpret_cast<const uint16_t*>(from);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = in[x];
                // Widens 5-6-5 to eight bits a channel with full opacity. The low bits stay zero,
                // so white 0xFFFF becomes 0xFFF8FCF8.
                out[x] = 0xFF000000u | ((p >> 11) & 0x1F) << 19 | ((p >> 5) & 0x3F) << 10 | (p & 0x1F) << 3;
            }
        } else {
            // The map keeps transparency in the top byte, the player opacity.
            const auto* in = reinterpret_cast<const uint32_t*>(from);
            for (int32_t x = 0; x < width; ++x) out[x] = (255u - (in[x] >> 24)) << 24 | (in[x] & 0xFFFFFFu);
        }
        return;
    }
    const auto* in = reinterpret_cast<const uint16_t*>(from);
    auto* out = reinterpret_cast<uint16_t*>(to);
    if (toType == TOVA_WWWPIXMAP_ARGB16 && fromType == TOVA_WWWPIXMAP_RGB16) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            // Green loses its lowest bit to fit 5-5-5, and the top bit marks the pixel opaque:
            // pure green 0x07E0 becomes 0x83E0.
            out[x] = uint16_t(0x8000u | ((p >> 11) & 0x1F) << 10 | ((p >> 6) & 0x1F) << 5 | (p & 0x1F));
        }
        return;
    }
    if (toType == TOVA_WWWPIXMAP_ARGB16) {
        // Bit 15 of the map's marks a transparent pixel, of the player's an opaque one.
        for (int32_t x = 0; x < width; ++x) out[x] = uint16_t(in[x] ^ 0x8000u);
        return;
    }
    // What is left are equal types of two bytes a pixel, copied unchanged.
    std::memcpy(out, in, size_t(width) * 2);
}

}  // namespace

// Drops every request without telling the player of any.
TFlashLiteImageRequests::~TFlashLiteImageRequests()
{
    while (fFirst) DropFirst(*this);
}

// Queues an image for decoding. 1 means only that the request was accepted; the outcome comes
// later through fImageDone.
tova_bool TFlashLitePlugin_SIGetImageInfo(TFlashLitePlugin* instance, int32_t id, const uint8_t* data, int32_t length)
{
    if (!instance || !data || length <= 0 || !instance->fDepot || !instance->fDepot->fClass) return 0;
    // The type is judged from the data's own bytes, and only these four formats are taken.
    const int32_t type = MIMEInfo_GuessIDByData(reinterpret_cast<const char*>(data), length);
    if (type != TOVA_MIMEID_GIF && type != TOVA_MIMEID_JPEG && type != TOVA_MIMEID_PNG && type != TOVA_MIMEID_BMP)
        return 0;
    const TPageDepotDecoderEntry* decoder = ImageDecoderTable_Find(instance->fDepot->fClass, type);
    if (!decoder || !decoder->fDecoderClass) return 0;
    // The request keeps the pointer to the data, not a copy, so the data must stay valid until the
    // request ends or is cancelled.
    auto* request = static_cast<TFlashLiteImageRequest*>(tova_std_memory_alloc(int32_t(sizeof(TFlashLiteImageRequest))));
    if (!request) return 0;
    *request = TFlashLiteImageRequest{nullptr, 0, id, decoder->fDecoderClass, data, length, {}, instance->fGeneration, 0, 0};
    // Walks to the last link and appends there, so requests are served in the order they were made
    // and the active one stays first.
    TFlashLiteImageRequest** at = &instance->fImages.fFirst;
    while (*at) at = &(*at)->fNext;
    *at = request;
    return 1;
}

// Does one step of the first request per call: a start, or a round of decoding. It must be called
// repeatedly until the list is empty.
void TFlashLitePlugin_ImageProgress(TFlashLitePlugin* instance)
{
    if (!instance) return;
    TFlashLiteImageRequests& images = instance->fImages;
    // What an earlier player asked goes untold.
    while (images.fFirst && images.fFirst->fGeneration != instance->fGeneration) DropFirst(images);
    TFlashLiteImageRequest* r = images.fFirst;
    if (!r) return;
    if (r->fState == 0) {
        if (!StartFirst(instance)) EndFirst(instance, -1);
        return;
    }
    const int32_t answer = TImageDecoder_Progress(images.fDecoder, images.fImage, r->fData, r->fLength, r->fLength,
                                                  r->fWidth, r->fHeight);
    // An error ends the request even when the decoder does not also call it done.
    if (answer & TOVA_POLL_ERROR) {
        EndFirst(instance, -1);
        return;
    }
    // Not finished yet: the decoder and image stay for the next call.
    if (!(answer & TOVA_POLL_DONE)) return;
    // The handle is cleared at once, or DropActive, reached through EndFirst, would delete the
    // decoder a second time.
    TImageDecoder_Delete(images.fDecoder);
    images.fDecoder = tova_handle_nil;
    // The player's buffer was given for the size the data announced.
    const bool copied = TWWWImage_Width(images.fImage) == r->fWidth && TWWWImage_Height(images.fImage) == r->fHeight &&
                        TFlashLitePlugin_CopyImagePixels(images.fImage, &r->fBuffer);
    EndFirst(instance, copied ? 0 : -1);
}

// Copies the image's first frame into the player's buffer, converting where needed. The buffer
// must have as many rows as the frame, since only the row length is checked here;
// TFlashLitePlugin_ImageProgress compares the sizes first.
tova_bool TFlashLitePlugin_CopyImagePixels(tova_handle image, const FLImageBuffer* buffer)
{
    const int32_t to = buffer ? MapTypeOfPlayers(buffer->fPixelType) : -1;
    if (!image || to < 0 || !buffer->fPixels) return 0;
    TWWWPixelMap* frame = TWWWImage_LockPixelMap(image, 0);
    if (!frame) return 0;
    bool ok = true;
    if (!CopiesAsItIs(frame->fPixelMapType, to)) {
        const TWWWPixelMapClass* target = WWWPixelMap_GetClass(frame->fModule, to);
        // The class found must really be of the wanted type. The conversion works on the frame
        // itself, so its class, row size and type are read only afterwards.
        ok = target && target->fPixelMapType == to && target->fConvertProc && target->fConvertProc(frame, to);
    }
    const int32_t bytes = to == TOVA_WWWPIXMAP_ARGB32 ? 4 : 2;
    // The player's rows must hold the image's; the frame's, its type's.
    const TWWWPixelMapClass* own = ok ? TWWWPixelMap_Class(frame) : nullptr;
    const int32_t fromBytes = own ? own->fBytesPerPixel : 0;
    // The products are taken in 64 bits so a large width can't overflow. A frame 100 pixels wide
    // going to a four-byte type needs a row pitch of at least 400; a negative pitch fails.
    ok = ok && fromBytes > 0 && int64_t(buffer->fRowPitch) >= int64_t(frame->fWidth) * bytes &&
         int64_t(frame->fRowBytes) >= int64_t(frame->fWidth) * fromBytes;
    const auto* pixels = ok ? static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(frame, nullptr, nullptr)) : nullptr;
    if (pixels) {
        auto* out = static_cast<uint8_t*>(buffer->fPixels);
        for (int32_t y = 0; y < frame->fHeight; ++y)
            CopyRow(pixels + ptrdiff_t(y) * frame->fRowBytes, out + ptrdiff_t(y) * buffer->fRowPitch, frame->fWidth,
                    frame->fPixelMapType, to);
        TWWWPixelMap_UnlockPixel(frame);
    }
    // Every path after the frame was locked comes through here, failed conversions included, so
    // the lock is always given back.
    TWWWImage_UnlockPixelMap(image, 0);
    return pixels ? 1 : 0;
}

// Removes a request of the current player; the player gets 1 as the answer and no fImageDone call.
tova_bool TFlashLitePlugin_SICancelImageRequest(TFlashLitePlugin* instance, int32_t id)
{
    if (!instance || !instance->fImages.fFirst) {
        TOVA_ASSERT(tova_false);
        return 0;
    }
    TFlashLiteImageRequests& images = instance->fImages;
    // Holding the address of the link lets a request be taken out of the middle without tracking
    // the one before it.
    for (TFlashLiteImageRequest** at = &images.fFirst; *at; at = &(*at)->fNext) {
        TFlashLiteImageRequest* r = *at;
        // A request of an earlier player may carry the same id, so the generation must match too.
        if (r->fId != id || r->fGeneration != instance->fGeneration) continue;
        // Only the first request can have a decoder and image, which DropFirst releases with it;
        // the others are just their own block.
        if (r == images.fFirst) {
            DropFirst(images);
        } else {
            *at = r->fNext;
            tova_std_memory_free(r);
        }
        return 1;
    }
    TOVA_ASSERT_MSG(tova_false, "no image request of that id");
    return 0;
}
