// Page styles: the registered style-sheet inclusions.
#include "tova/libwww/depot/tova_depot_style.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Keeps a singly linked list of style-sheet records, each owning its own copies of its URL, title
// and text. Both public adders go through one shared routine that completes a record before
// linking it at the tail, so list order is registration order. The change functions make their new
// copies before they release the old ones, so a failed allocation leaves the record intact.
// Removal and finalizing free a record together with its strings, and pointers handed out by the
// adders are dead from then on.
bool CopyText(const char* text, int32_t length, char** out)
{
    *out = nullptr;
    // Nil text succeeds with a nil copy, so a false result means only that memory ran out.
    if (text == nullptr)
        return true;
    // The length excludes the terminator: "abc" with length 3 takes 4 bytes, and byte 3 becomes
    // the NUL.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy == nullptr)
        return false;
    tova_memcpy(copy, text, length);
    copy[length] = 0;
    *out = copy;
    return true;
}

// The tank reports a free of nil as a fault: a link has no text, an element no URL.
void FreeText(char* text)
{
    if (text)
        tova_std_memory_free(text);
}

void Free(TPageStyleInclusion* inclusion)
{
    FreeText(inclusion->fURL);
    FreeText(inclusion->fTitle);
    FreeText(inclusion->fText);
    tova_std_memory_free(inclusion);
}

int32_t Add(TPageStyleSheets* depot, uint32_t owner, const char* url, int32_t url_length, const char* text,
            int32_t length, uint32_t media, const char* title, int32_t title_length, uint32_t kind,
            TPageStyleInclusion** out_inclusion)
{
    *out_inclusion = nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // The zeroing is needed on the failure path below: strings not yet copied must read as nil
    // when the half-made record is freed. It also ends the list, since fNext is not set again.
    auto* inclusion = static_cast<TPageStyleInclusion*>(tova_std_memory_zeroalloc(sizeof(TPageStyleInclusion)));
    if (inclusion == nullptr)
        return TOVA_E_NOMEM;
    if (!CopyText(url, url_length, &inclusion->fURL) || !CopyText(title, title_length, &inclusion->fTitle) ||
        !CopyText(text, length, &inclusion->fText)) {
        Free(inclusion);
        return TOVA_E_NOMEM;
    }
    inclusion->fKind = kind;
    inclusion->fMedia = media;
    inclusion->fOwner = owner;
    // Walking the address of each link makes an empty list and the end of a long one the same
    // case.
    TPageStyleInclusion** link = &depot->fFirst;
    while (*link)
        link = &(*link)->fNext;
    *link = inclusion;
    *out_inclusion = inclusion;
    return 0;
}

}  // namespace

void TPageStyleSheets_Initialize(TPageStyleSheets* depot, uint32_t default_media)
{
    depot->fFirst = nullptr;
    depot->fDefaultMedia = default_media;
    depot->fRegistrar = TPageStyleRegistrar{};
}

void TPageStyleSheets_Finalize(TPageStyleSheets* depot)
{
    while (TPageStyleInclusion* inclusion = depot->fFirst) {
        // The head moves on first, because fNext cannot be read once the record is freed.
        depot->fFirst = inclusion->fNext;
        Free(inclusion);
    }
}

int32_t TPageStyleSheets_Count(const TPageStyleSheets* depot)
{
    int32_t count = 0;
    for (const TPageStyleInclusion* i = depot->fFirst; i; i = i->fNext)
        ++count;
    return count;
}

int32_t TPageDepot_AddStyleLink(TPageStyleSheets* depot, uint32_t owner, const char* url, int32_t url_length,
                                uint32_t media, const char* title, int32_t title_length, uint32_t kind,
                                TPageStyleInclusion** out_inclusion)
{
    return Add(depot, owner, url, url_length, nullptr, 0, media, title, title_length, kind, out_inclusion);
}

int32_t TPageDepot_AddStyleElement(TPageStyleSheets* depot, uint32_t element, const char* text, int32_t length,
                                   uint32_t media, const char* title, int32_t title_length, uint32_t kind,
                                   TPageStyleInclusion** out_inclusion)
{
    // Nil text becomes an empty string, so an element's record has a non-nil fText, unlike a
    // link's.
    return Add(depot, element, nullptr, 0, text ? text : "", text ? length : 0, media, title, title_length, kind,
               out_inclusion);
}

void TPageDepot_ChainStyleSheet(TPageStyleSheets*, TPageStyleInclusion* inclusion) { inclusion->fChained = tova_true; }

int32_t TPageDepot_ChangeStyleLink(TPageStyleSheets*, TPageStyleInclusion* inclusion, const char* url,
                                   int32_t url_length, uint32_t media, const char* title, int32_t title_length,
                                   uint32_t kind)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    char* new_url = nullptr;
    char* new_title = nullptr;
    if (!CopyText(url, url_length, &new_url) || !CopyText(title, title_length, &new_title)) {
        // Only the URL copy can exist here: the title is copied last, and a failed copy leaves its
        // pointer nil.
        FreeText(new_url);
        return TOVA_E_NOMEM;
    }
    FreeText(inclusion->fURL);
    FreeText(inclusion->fTitle);
    inclusion->fURL = new_url;
    inclusion->fTitle = new_title;
    inclusion->fMedia = media;
    inclusion->fKind = kind;
    return 0;
}

int32_t TPageDepot_ChangeStyleText(TPageStyleInclusion* inclusion, const char* text, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    char* new_text = nullptr;
    if (!CopyText(text ? text : "", text ? length : 0, &new_text))
        return TOVA_E_NOMEM;
    FreeText(inclusion->fText);
    inclusion->fText = new_text;
    return 0;
}

void TPageDepot_RemoveStyleSheet(TPageStyleSheets* depot, TPageStyleInclusion* inclusion)
{
    // A record that is not in this list is neither unlinked nor freed.
    for (TPageStyleInclusion** link = &depot->fFirst; *link; link = &(*link)->fNext)
        if (*link == inclusion) {
            *link = inclusion->fNext;
            Free(inclusion);
            return;
        }
}
