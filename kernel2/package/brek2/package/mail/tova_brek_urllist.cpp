// The image walk over a received HTML mail's markup.
#include "package/brek2/package/mail/tova_brek_urllist.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"

namespace tova2 {

namespace {

// Malformed markup is passed over token by token: a mail's HTML is rarely clean.
constexpr uint32_t kWalkMode = TOVA_XXML_MODE_HTML | TOVA_XXML_RECOVER_PI | TOVA_XXML_RECOVER_TAG |
                               TOVA_XXML_RECOVER_CDATA | TOVA_XXML_RECOVER_COMMENT | TOVA_XXML_RECOVER_DOCTYPE |
                               TOVA_XXML_RECOVER_REFERENCE;

// The value of the tag's first attribute of that name (letter case ignored).
bool FindAttribute(const tova_slice& data, const char* name, const char** out_value, int32_t* out_length)
{
    TURLListAttrIterator it;
    TURLList_AttrBegin(data.s, data.len, &it);
    const int32_t name_length = tova_strlen(name);
    while (TURLList_AttrNext(&it)) {
        if (it.fValue && tova_ss_iequal_ss(it.fName, it.fNameLength, name, name_length)) {
            *out_value = it.fValue;
            *out_length = it.fValueLength;
            return true;
        }
    }
    return false;
}

void OnElement(TURLListWalker* w, const TXXMLToken& token)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (tova_ss_iequal_ss(token.fName.s, token.fName.len, w->fElement, tova_strlen(w->fElement)) &&
        FindAttribute(token.fData, w->fAttribute, &value, &length)) {
        if (w->fAdd(w->fList, nullptr, 0, value, length) != 0) {
            ++w->fCount;
            // The list fills its next slot at its count.
            w->fList->fCount = w->fCount;
        }
        return;
    }
    if (w->fBaseFound || !tova_ss_iequal_ss(token.fName.s, token.fName.len, "base", 4) ||
        !FindAttribute(token.fData, "href", &value, &length))
        return;
    tova_ss_strip(&value, &length);
    if (!tova_ss_iprefix_cs(value, length, "http://"))
        return;
    w->fAdd(w->fList, value, length, nullptr, 0);
    w->fBaseFound = tova_true;
}

}  // namespace

int32_t TURLList_SetBase(TMailURLList* list, const char* text, int32_t length)
{
    if (text == nullptr || length < 1)
        return 0;
    const TFixedString base = FixedString_NewSS(text, length);
    if (!base)
        return 0;
    if (list->fBase)
        TFixedString_ChangeRefCount(list->fBase, -1);
    list->fBase = base;
    return 1;
}

void TURLList_Release(TMailURLList* list)
{
    if (list->fBase)
        TFixedString_ChangeRefCount(list->fBase, -1);
    // A slot whose mark was cleared still holds its address.
    for (TFixedString url : list->fURLs)
        if (url)
            TFixedString_ChangeRefCount(url, -1);
    *list = TMailURLList{};
}

TURLListWalker* TURLList_WalkInit(TURLListWalker* walker, const char* bytes, int32_t length, const char* element,
                                  const char* attribute, TURLListAddProc add, TMailURLList* list)
{
    *walker = TURLListWalker{bytes, length, element, attribute, add ? add : TURLList_AddURL, list, 0, tova_false};
    return walker;
}

int32_t TURLList_Walk(TURLListWalker* walker)
{
    if (!walker->fList || !walker->fElement || !walker->fAttribute || (!walker->fBytes && walker->fLength > 0))
        return 0;
    uint32_t state = 0;
    int32_t at = 0;
    while (at < walker->fLength) {
        const TXXMLInput input{walker->fBytes + at, walker->fLength - at, tova_true};
        TXXMLToken token{};
        int32_t error = 0;
        const int32_t result = XXMLRecogniser_Next(kWalkMode, &input, &token, &state, &error);
        if ((result != TOVA_XXML_OK && result != TOVA_XXML_ERROR) || token.fWhole.len <= 0)
            break;
        if (result == TOVA_XXML_OK &&
            (token.fKind == TOVA_XXML_TOKEN_START_TAG || token.fKind == TOVA_XXML_TOKEN_EMPTY_TAG))
            OnElement(walker, token);
        at += token.fWhole.len;
    }
    return at >= walker->fLength ? 1 : 0;
}

void TURLList_WalkClear(TURLListWalker* walker) { *walker = TURLListWalker{}; }

}  // namespace tova2
