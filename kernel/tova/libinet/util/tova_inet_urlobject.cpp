// URL objects: set-up, release and resolution of URLs for the host layer.
#include "tova/libinet/util/tova_inet_urlobject.h"

#include "tova/libtova/clib/tova_clib_memory.h"

// Keeps a URL reference together with the offsets of its parts, so that a part can be found again
// whenever the text is locked. Creation goes through TURLObject_SetURL, which takes the reference,
// parses the locked text and turns part pointers into offsets. The text constructor interns a
// temporary URL first, and deletion finalizes the object before freeing it. Resolution touches no
// object and hands the work to the URL builder.
void TURLObject_Initialize(TURLObject* object)
{
    object->fURL = tova_handle_nil;
    object->fContext = nullptr;
    object->fFlags = 0;
    object->fSchemeID = -1;
    for (int32_t i = 0; i < TOVA_URLPART_COUNT; ++i) {
        object->fPartOffset[i] = 0;
        object->fPartLength[i] = 0;
    }
}

// Ends in the initialized state, so a second call finds no reference to drop.
void TURLObject_Finalize(TURLObject* object)
{
    if (object->fURL) TFixedString_Delete(object->fURL);
    TURLObject_Initialize(object);
}

int32_t TURLObject_SetURL(TURLObject* object, const URLSchemeInfo* context, TURLString url, uint32_t flags)
{
    // The new reference is made before the old one is dropped, so a failure leaves the object as
    // it was, and passing the object's own URL works.
    const TURLString copy = url ? FixedString_NewFS(url) : tova_handle_nil;
    if (url && !copy) return TOVA_E_NOMEM;
    TURLObject_Finalize(object);
    object->fURL = copy;
    object->fContext = context;
    object->fFlags = flags;
    if (!copy) return TOVA_E_OK;
    const TURLStringText text(copy);
    TURLStringParts parts{};
    int32_t id = -1;
    if (context) URLSchemeInfo_ParseURL(context, text.Text(), text.Length(), &parts, &id, nullptr, nullptr, nullptr);
    else URLString_Parse(text.Text(), text.Length(), &parts);
    object->fSchemeID = id;
    for (int32_t i = 0; i < TOVA_URLPART_COUNT; ++i) {
        // An absent part has a null pointer and gets offset 0; otherwise the distance from the
        // text start stays valid after the block moves.
        object->fPartOffset[i] = parts.fPart[i].fText ? int32_t(parts.fPart[i].fText - text.Text()) : 0;
        object->fPartLength[i] = parts.fPart[i].fLength;
    }
    return TOVA_E_OK;
}

TURLRange TURLObject_Part(const TURLObject* object, const char* text, int32_t part)
{
    // A bad index or null text yields an empty range instead of reading outside the arrays.
    if (part < 0 || part >= TOVA_URLPART_COUNT || !text) return TURLRange{text, 0};
    return TURLRange{text + object->fPartOffset[part], object->fPartLength[part]};
}

int32_t URLString_NewFromURL(TURLString url, const URLSchemeInfo* context, TURLObject** out_object)
{
    *out_object = nullptr;
    TURLObject* object;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TURLSTRING);
        object = static_cast<TURLObject*>(tova_std_memory_alloc(int32_t(sizeof(TURLObject))));
    }
    if (!object) return TOVA_E_NOMEM;
    TURLObject_Initialize(object);
    if (TURLObject_SetURL(object, context, url, 0) != TOVA_E_OK) {
        // Freeing without finalizing is enough: a failed TURLObject_SetURL leaves the object
        // without a reference.
        tova_std_memory_free(object);
        return TOVA_E_NOMEM;
    }
    *out_object = object;
    return TOVA_E_OK;
}

int32_t URLString_NewFromText(const URLSchemeInfo* context, const char* text, int32_t length, uint32_t flags,
                              TURLObject** out_object)
{
    *out_object = nullptr;
    if (!text || length < 0) return TOVA_E_INVAL;
    const TURLString url = FixedString_NewSS(text, length);
    if (!url) return TOVA_E_NOMEM;
    const int32_t r = URLString_NewFromURL(url, context, out_object);
    // The object holds a reference of its own by now, so the local one is dropped on success and
    // failure alike.
    TFixedString_Delete(url);
    if (r == TOVA_E_OK) (*out_object)->fFlags = flags;
    return r;
}

void TURLObject_Delete(TURLObject* object)
{
    if (!object) return;
    TURLObject_Finalize(object);
    tova_std_memory_free(object);
}

int32_t URLString_ResolveURL(TURLString base, const char* text, int32_t length, const URLSchemeInfo* context,
                             TURLString* out_url, uint32_t)
{
    *out_url = tova_handle_nil;
    return URLString_MakeAbsoluteURL(base, text, length, context, out_url, nullptr);
}
