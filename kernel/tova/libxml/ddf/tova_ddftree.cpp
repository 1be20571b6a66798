// Download descriptors: the vocabulary and the tree.
#include "tova/libxml/ddf/tova_ddftree.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libxml/sax/tova_sax.h"

const TDDFElement kDDFElements[TOVA_PDEELEM_COUNT] = {
#define TOVA_PDEELEM_ENTRY(id, name) {name, TOVA_PDEELEM_##id},
    TOVA_TOKEN_PDEELEM_ENUMS(TOVA_PDEELEM_ENTRY)
#undef TOVA_PDEELEM_ENTRY
};

namespace {

struct Out {
    TDDFSink fSink;
    void* fUser;
    int32_t fResult;
};

void Put(Out* out, const char* data, int32_t length)
{
    int32_t written = 0;
    if (out->fResult == TOVA_E_OK && length > 0)
        out->fResult = out->fSink(out->fUser, data, length, &written);
}

// A control byte that is no XML character is left out (TDDF_WriterDropsByte):
// a stored record holding one (a server's date, an object parameter) could
// otherwise never be read back.
void PutEscaped(Out* out, const char* text, int32_t length)
{
    int32_t from = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default:
            if (!TDDF_WriterDropsByte(text[i]))
                continue;
            entity = "";
            break;
        }
        Put(out, text + from, i - from);
        Put(out, entity, int32_t(strlen(entity)));
        from = i + 1;
    }
    Put(out, text + from, length - from);
}

void PutTag(Out* out, int32_t element, bool closing)
{
    const char* name = kDDFElements[element].fName;
    Put(out, closing ? "</" : "<", closing ? 2 : 1);
    Put(out, name, int32_t(strlen(name)));
    Put(out, ">", 1);
}

void TidyItem(TTree* tree, tova_pix pix, void*)
{
    const TDDFItem item = TTree_ReadItem<TDDFItem>(tree, pix);
    if (item.fKind == TOVA_DDEXT_ITEM_TEXT && item.fText)
        tova_std_vhandle_free(item.fText);
}

}  // namespace

int32_t TDDFTree_ElementId(const char* name, int32_t length)
{
    for (const TDDFElement& entry : kDDFElements)
        if (int32_t(strlen(entry.fName)) == length && memcmp(entry.fName, name, size_t(length)) == 0)
            return entry.fToken;
    return -1;
}

tova_bool TDDFTree_Initialize(TDDFTree* self)
{
    *self = TDDFTree{};
    if (!TTree_Initialize(&self->fTree))
        return false;
    const tova_pix root = TDDFTree_NewItem(self, {TOVA_DDEXT_ITEM_ROOT, 0, tova_vhandle_nil});
    if (!root) {
        TTree_Finalize(&self->fTree);
        return false;
    }
    TTree_SetRoot(&self->fTree, root);
    for (TString& dropped : self->fDropped) {
        dropped = String_NewSS(nullptr, 0);
        if (!dropped) {
            TDDFTree_Finalize(self);
            return false;
        }
    }
    return true;
}

void TDDFTree_Finalize(TDDFTree* self)
{
    const tova_pix root = TTree_Root(&self->fTree);
    if (root)
        TTree_TidyRemove(&self->fTree, root, TidyItem, nullptr);
    TTree_Finalize(&self->fTree);
    for (TString& dropped : self->fDropped) {
        String_Release(&dropped);
    }
}

TDDFItem TDDFTree_ReadItem(TDDFTree* self, tova_pix pix) { return TTree_ReadItem<TDDFItem>(&self->fTree, pix); }

tova_bool TDDFTree_IsElement(TDDFTree* self, tova_pix pix, int32_t element)
{
    const TDDFItem item = TDDFTree_ReadItem(self, pix);
    return item.fKind == TOVA_DDEXT_ITEM_ELEMENT && item.fElement == element;
}

tova_pix TDDFTree_NewItem(TDDFTree* self, const TDDFItem& item)
{
    const tova_pix pix = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TDDFItem)));
    if (pix)
        TTree_WriteItem(&self->fTree, pix, item);
    return pix;
}

void TDDFTree_AppendChild(TDDFTree* self, tova_pix parent, tova_pix pix)
{
    TTree_ChainChildAfter(&self->fTree, parent, TTree_LastChild(&self->fTree, parent), pix);
}

tova_pix TDDFTree_NewElement(TDDFTree* self, tova_pix parent, const TDDFElement* entry)
{
    const tova_pix pix = TDDFTree_NewItem(self, {TOVA_DDEXT_ITEM_ELEMENT, entry->fToken, tova_vhandle_nil});
    if (pix)
        TDDFTree_AppendChild(self, parent, pix);
    return pix;
}

tova_pix TDDFTree_AppendText(TDDFTree* self, tova_pix parent, const char* text, int32_t length)
{
    const TString bytes = String_NewSS(text, length);
    const tova_pix item = bytes ? TDDFTree_NewItem(self, {TOVA_DDEXT_ITEM_TEXT, 0, bytes}) : tova_pix_nil;
    if (!item) {
        if (bytes)
            tova_std_vhandle_free(bytes);
        return tova_pix_nil;
    }
    TDDFTree_AppendChild(self, parent, item);
    return item;
}

tova_pix TDDFTree_FindChildElement(TDDFTree* self, tova_pix parent, int32_t element)
{
    if (!parent)
        return tova_pix_nil;
    for (tova_pix c = TTree_FirstChild(&self->fTree, parent); c; c = TTree_Next(&self->fTree, c))
        if (TDDFTree_IsElement(self, c, element))
            return c;
    return tova_pix_nil;
}

tova_pix TDDFTree_FindMediaElement(TDDFTree* self)
{
    const tova_pix first = TTree_FirstChild(&self->fTree, TTree_Root(&self->fTree));
    return first && TDDFTree_IsElement(self, first, TOVA_PDEELEM_MEDIA) ? first : tova_pix_nil;
}

TString TDDFTree_ElementText(TDDFTree* self, tova_pix element)
{
    TString joined = String_NewSS(nullptr, 0);
    if (!joined || !element)
        return joined;
    for (tova_pix c = TTree_FirstChild(&self->fTree, element); c; c = TTree_Next(&self->fTree, c)) {
        const TDDFItem item = TDDFTree_ReadItem(self, c);
        if (item.fKind == TOVA_DDEXT_ITEM_TEXT && !TString_AppendTS(joined, item.fText)) {
            tova_std_vhandle_free(joined);
            return tova_vhandle_nil;
        }
    }
    return joined;
}

void TDDFTree_RemoveElement(TDDFTree* self, tova_pix element)
{
    if (element)
        TTree_TidyRemove(&self->fTree, element, TidyItem, nullptr);
}

tova_pix TDDFTree_MediaElement(TDDFTree* tree)
{
    const tova_pix media = TDDFTree_FindMediaElement(tree);
    return media ? media : TDDFTree_NewElement(tree, TTree_Root(&tree->fTree), &kDDFElements[TOVA_PDEELEM_MEDIA]);
}

tova_pix TDDFTree_ExtensionElement(TDDFTree* tree)
{
    const tova_pix media = TDDFTree_MediaElement(tree);
    if (!media)
        return tova_pix_nil;
    const tova_pix extension = TDDFTree_FindChildElement(tree, media, TOVA_PDEELEM_EXTENSION);
    return extension ? extension : TDDFTree_NewElement(tree, media, &kDDFElements[TOVA_PDEELEM_EXTENSION]);
}

int32_t TDDFTree_Write(TDDFTree* self, TDDFSink sink, void* user)
{
    Out out{sink, user, TOVA_E_OK};
    TTree* tree = &self->fTree;
    const tova_pix root = TTree_Root(tree);
    // Walked without recursion: a tree read from outside text may nest deep.
    tova_pix pix = root ? TTree_FirstChild(tree, root) : tova_pix_nil;
    while (pix && out.fResult == TOVA_E_OK) {
        const TDDFItem item = TDDFTree_ReadItem(self, pix);
        if (item.fKind == TOVA_DDEXT_ITEM_ELEMENT) {
            PutTag(&out, item.fElement, false);
            if (const tova_pix child = TTree_FirstChild(tree, pix)) {
                pix = child;
                continue;
            }
            PutTag(&out, item.fElement, true);
        } else if (item.fKind == TOVA_DDEXT_ITEM_TEXT && item.fText) {
            TovaLocked<const char, TString> text(item.fText);
            PutEscaped(&out, text.get(), TString_Length(item.fText));
        }
        // On to the next item in document order, closing the elements left.
        while (pix && !TTree_Next(tree, pix)) {
            pix = TTree_Parent(tree, pix);
            if (!pix || pix == root)
                return out.fResult;
            PutTag(&out, TDDFTree_ReadItem(self, pix).fElement, true);
        }
        pix = pix ? TTree_Next(tree, pix) : tova_pix_nil;
    }
    return out.fResult;
}

// Only the bytes below the space are such: a byte from 0x80 on belongs to a
// multi-byte character.
tova_bool TDDF_WriterDropsByte(char c) { return uint8_t(c) < 0x20 && !TXMLReader_IsXMLChar(uint8_t(c)); }

int32_t TDDF_Checksum(const char* name, int32_t name_length, const char* uri, int32_t uri_length, int32_t size)
{
    if (size < 0 || !name || !uri || name_length < 0 || uri_length < 0)
        return -1;
    uint32_t sum = uint32_t(size);
    for (int32_t i = 0; i < name_length; ++i)
        sum += uint8_t(name[i]);
    for (int32_t i = 0; i < uri_length; ++i)
        sum += uint8_t(uri[i]);
    return int32_t(sum);
}
