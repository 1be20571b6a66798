// Meta document: its elements, strings and the presentation of an ITEM.
#include "tova/libwww/netdoc/tova_metadoc.h"

#include <cstring>

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

namespace {

// Builds, reads and presents the meta elements of a page outline. The element constructors all end
// in NewElement, which adds an element item and copies the data words of its kind in right behind
// the element header. Texts live apart, in string items under a holder, and elements carry only
// the tova_pix of their string. MetaDoc_PresentItem reads an ITEM's collected children once, picks
// title, link, summary and content, and then appends the HEADER and BODY made from them. The data
// words have their room only in a tree whose items are sized by MetaDoc_ItemDataSize.
constexpr int32_t kWord = 4;

// Data words of each kind, after the element header; -1 for the kinds no
// constructor makes, which keep the size of a bare element item.
constexpr int32_t kDataWords[TOVA_META_ELEMENT_COUNT] = {3, 3, 4, 4, 2, 3, 3, 3, 1, 1, 1, 1, 2, 4};

// The whole content of a string item: the byte count and the handle of the text. The item owns the
// handle, so a record read out by copy is only a view and must not be freed on its own.
struct TOVA_BAG_RECORD TMetaStringRecord {
    int32_t fLength;
    TString fText;
};

// The value of a name is read as a token only when the name is not a string; a name without value
// or one held as a string gives -1, which the callers treat as no known kind.
int32_t TokenOf(const TMarkupName& name)
{
    return name.fValue && !TMarkupName_IsString(&name) ? reinterpret_cast<const TToken*>(name.fValue)->fID : -1;
}

tova_pix NewElement(TPageOutline* tree, tova_pix parent, int32_t kind, const void* data, int32_t size)
{
    // The language info comes from the schema of the tree's environment, so a tree without
    // environment, or a schema that does not know the meta language, makes no elements. The tree
    // is still untouched at this point.
    const TxxMLInfo* info = tree->fEnv ? TxxMLSchema_Info(tree->fEnv->fSchema, TOVA_xxML_META) : nullptr;
    const TToken* token = MetaElement_Find(nullptr, kind);
    if (!info || !token)
        return tova_pix_nil;
    TMarkupName name{};
    if (!TMarkupName_Init(&name, info, token))
        return tova_pix_nil;
    const tova_pix element = TPageOutline_AddElement(tree, parent, &name, tova_pix_nil, 0);
    // Tidied before the result is looked at, so that the failing path gives up the local name as
    // well.
    TMarkupName_Tidy(&name);
    // The offset must stay the same as in MetaDoc_ReadData and MetaDoc_WriteData. The size is not
    // compared with kDataWords here: each caller has to pass exactly the record of its kind.
    if (element != tova_pix_nil && size > 0)
        TVarBag_CopyIn(&tree->fTree.fBag, element, TOVA_OUTLINE_SIZE_ELEMENT, size, data);
    return element;
}

// A data element over a new string of the text: nil without memory, and
// nothing made for an empty text.
tova_pix NewStringElement(TPageOutline* tree, tova_pix parent, int32_t kind, const char* text, int32_t length,
                          tova_pix holder, TMetaLinkData data)
{
    tova_pix string = tova_pix_nil;
    // The string is made first because the element stores its tova_pix. A nil string means failure
    // only when there was text; for length 0 the element is made with fString nil.
    if (length > 0 && (string = MetaString_New(tree, holder, text, length)) == tova_pix_nil)
        return tova_pix_nil;
    data.fString = string;
    const tova_pix element = NewElement(tree, parent, kind, &data, sizeof(data));
    // Without its element nobody would refer to the new string, so it is taken back. Nil is
    // accepted by the delete, which covers the empty text.
    if (element == tova_pix_nil)
        MetaString_Delete(tree, string);
    return element;
}

// Same order and clean-up as NewStringElement, with the three-word record that TEXT and DATE
// share.
tova_pix NewTextKind(TPageOutline* tree, tova_pix parent, int32_t kind, const char* text, int32_t length, int32_t role,
                     tova_pix holder)
{
    tova_pix string = tova_pix_nil;
    if (length > 0 && (string = MetaString_New(tree, holder, text, length)) == tova_pix_nil)
        return tova_pix_nil;
    const TMetaTextData data{0, role, string};
    const tova_pix element = NewElement(tree, parent, kind, &data, sizeof(data));
    if (element == tova_pix_nil)
        MetaString_Delete(tree, string);
    return element;
}

// Adds the string's text as a text item of the tree under the parent.
bool AddStringText(TPageOutline* tree, tova_pix parent, tova_pix string)
{
    // Empty and nil strings both have length 0 here and count as success, without a text item
    // being added.
    const int32_t length = MetaString_Length(tree, string);
    if (length <= 0)
        return true;
    // The text is copied out first: adding the text item may move the string's block.
    char* copy = static_cast<char*>(tova_std_memory_alloc(length));
    if (!copy)
        return false;
    // The copy has no terminator; its length travels with it into the text item.
    std::memcpy(copy, MetaString_Lock(tree, string), size_t(length));
    MetaString_Unlock(tree, string);
    const bool ok = TPageOutline_AddText(tree, parent, copy, length, 0, 0) != tova_pix_nil;
    tova_std_memory_free(copy);
    return ok;
}

}  // namespace

// Works out the item size from type and name. With the table above, a LINK takes 4 data words and
// gets base_size + 16, an ANCHOR takes 2 and gets base_size + 8, and a text item gets base_size +
// 4. Elements of other languages keep the base size.
int32_t MetaDoc_ItemDataSize(int32_t type_id, const TMarkupName* name, int32_t base_size)
{
    if (type_id == TOVA_OUTLINE_TYPEID_TEXT)
        return base_size + kWord;
    if (type_id != TOVA_OUTLINE_TYPEID_ELEMENT || !name || !name->fInfo || name->fInfo->fxxMLID != TOVA_xxML_META)
        return base_size;
    const int32_t kind = TokenOf(*name);
    // The range test guards the table index: both the -1 of TokenOf and a token id past the last
    // kind fall back to the bare size.
    return kind >= 0 && kind < TOVA_META_ELEMENT_COUNT ? base_size + kWord * kDataWords[kind] : base_size;
}

int32_t MetaDoc_Kind(TPageOutline* tree, tova_pix element)
{
    // The type is tested before the copy is taken because the element part of an item may be read
    // only when the item is an element.
    if (element == tova_pix_nil || TPageOutline_ItemTypeID(tree, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return -1;
    const TOutlineItem item = TPageOutline_CopyItem(tree, element);
    const TMarkupName& name = item.uElement.fName;
    if (!name.fInfo || name.fInfo->fxxMLID != TOVA_xxML_META)
        return -1;
    return TokenOf(name);
}

tova_bool MetaDoc_ReadData(TPageOutline* tree, tova_pix element, void* out_data, int32_t size)
{
    const int32_t kind = MetaDoc_Kind(tree, element);
    // Asking for more than the kind holds fails and leaves out_data untouched, it does not shorten
    // the copy: 16 bytes of a TEXT, which has 12, give false. A smaller size reads the leading
    // words.
    if (kind < 0 || kind >= TOVA_META_ELEMENT_COUNT || size > kWord * kDataWords[kind])
        return tova_false;
    TVarBag_CopyOut(&tree->fTree.fBag, element, TOVA_OUTLINE_SIZE_ELEMENT, size, out_data);
    return tova_true;
}

tova_bool MetaDoc_WriteData(TPageOutline* tree, tova_pix element, const void* data, int32_t size)
{
    const int32_t kind = MetaDoc_Kind(tree, element);
    // The bound keeps the write inside the item. Writing fewer bytes changes the leading words and
    // leaves the others; a string that the old words referred to is not deleted.
    if (kind < 0 || kind >= TOVA_META_ELEMENT_COUNT || size > kWord * kDataWords[kind])
        return tova_false;
    TVarBag_CopyIn(&tree->fTree.fBag, element, TOVA_OUTLINE_SIZE_ELEMENT, size, data);
    return tova_true;
}

// ---- Strings ------------------------------------------------------------------------------------

tova_pix MetaString_NewHolder(TPageOutline* tree)
{
    // The holder is an item of the size of a string but with no text of its own. It is not chained
    // to a parent here, so the caller has to keep its tova_pix for MetaString_DeleteAll.
    return TTree_NewZeroItem(&tree->fTree, int32_t(sizeof(TMetaStringRecord)));
}

tova_pix MetaString_New(TPageOutline* tree, tova_pix holder, const char* bytes, int32_t length)
{
    // A nil holder fails in the same way as missing memory, so a constructor given text but no
    // holder returns nil too.
    if (holder == tova_pix_nil || length <= 0)
        return tova_pix_nil;
    const TString text = String_NewSS(bytes, length);
    if (!text)
        return tova_pix_nil;
    const tova_pix item = TTree_NewZeroItem(&tree->fTree, int32_t(sizeof(TMetaStringRecord)));
    if (item == tova_pix_nil) {
        // The text belongs to no item yet and has to be freed by hand; once the record is copied
        // in, MetaString_Delete does it.
        tova_std_vhandle_free(text);
        return tova_pix_nil;
    }
    const TMetaStringRecord record{length, text};
    TVarBag_CopyIn(&tree->fTree.fBag, item, 0, int32_t(sizeof(record)), &record);
    // Chained last, so that each string found under a holder already has its record filled in.
    TTree_ChainChildBefore(&tree->fTree, holder, tova_pix_nil, item);
    return item;
}

namespace {

TMetaStringRecord ReadString(TPageOutline* tree, tova_pix string)
{
    // The record starts zeroed, so a nil string reads as length 0 without text. The length, lock,
    // unlock and delete functions rely on this instead of testing for nil themselves or in
    // addition to it.
    TMetaStringRecord record{};
    if (string != tova_pix_nil)
        TVarBag_CopyOut(&tree->fTree.fBag, string, 0, int32_t(sizeof(record)), &record);
    return record;
}

}  // namespace

void MetaString_Delete(TPageOutline* tree, tova_pix string)
{
    if (string == tova_pix_nil)
        return;
    const TMetaStringRecord record = ReadString(tree, string);
    // The handle goes before the item, as the item holds the only record of it. Elements that
    // still name the string are not changed.
    if (record.fText)
        tova_std_vhandle_free(record.fText);
    TTree_Remove(&tree->fTree, string);
}

void MetaString_DeleteAll(TPageOutline* tree, tova_pix holder)
{
    if (holder == tova_pix_nil)
        return;
    // The first child is asked for anew in each round because the previous one has just been
    // removed; the loop ends when the holder is empty.
    while (const tova_pix string = TTree_FirstChild(&tree->fTree, holder))
        MetaString_Delete(tree, string);
    TTree_Remove(&tree->fTree, holder);
}

int32_t MetaString_Length(TPageOutline* tree, tova_pix string) { return ReadString(tree, string).fLength; }

const char* MetaString_Lock(TPageOutline* tree, tova_pix string)
{
    const TMetaStringRecord record = ReadString(tree, string);
    // A string without text gives nullptr and takes no lock; MetaString_Unlock makes the same
    // test, so the two calls stay paired in that case too.
    return record.fText ? static_cast<const char*>(tova_std_vhandle_lock(record.fText)) : nullptr;
}

void MetaString_Unlock(TPageOutline* tree, tova_pix string)
{
    const TMetaStringRecord record = ReadString(tree, string);
    if (record.fText)
        tova_std_vhandle_unlock(record.fText);
}

// ---- Constructors -------------------------------------------------------------------------------

tova_pix MetaDoc_NewItem(TPageOutline* tree, tova_pix parent_item, int32_t kind, tova_pix source)
{
    // The parent item is only noted in the data words; the element itself goes under the root,
    // which keeps the list of ITEMs flat.
    const TMetaItemData data{kind, parent_item, source};
    return NewElement(tree, TPageOutline_Root(tree), TOVA_META_ITEM, &data, sizeof(data));
}

tova_pix MetaDoc_NewText(TPageOutline* tree, tova_pix parent, const char* text, int32_t length, int32_t role,
                         tova_pix holder)
{
    return NewTextKind(tree, parent, TOVA_META_TEXT, text, length, role, holder);
}

tova_pix MetaDoc_NewDate(TPageOutline* tree, tova_pix parent, const char* text, int32_t length, int32_t role,
                         tova_pix holder)
{
    return NewTextKind(tree, parent, TOVA_META_DATE, text, length, role, holder);
}

tova_pix MetaDoc_NewLink(TPageOutline* tree, tova_pix parent, const char* url, int32_t length, int32_t link_kind,
                         int32_t role, uint32_t media, tova_pix holder)
{
    // The nil in the last place is replaced by the new string inside NewStringElement.
    return NewStringElement(tree, parent, TOVA_META_LINK, url, length, holder, {link_kind, role, media, tova_pix_nil});
}

tova_pix MetaDoc_NewContent(TPageOutline* tree, tova_pix parent, const char* text, int32_t length, int32_t mime_type,
                            int32_t role, tova_pix holder)
{
    return NewStringElement(tree, parent, TOVA_META_CONTENT, text, length, holder,
                            {0, role, uint32_t(mime_type), tova_pix_nil});
}

tova_pix MetaDoc_NewInteger(TPageOutline* tree, tova_pix parent, int32_t value, int32_t role)
{
    // The number sits in the word that holds a string in TEXT and DATE, so fString of an INTEGER
    // must never be passed to the MetaString functions.
    const TMetaTextData data{0, role, tova_pix(value)};
    return NewElement(tree, parent, TOVA_META_INTEGER, &data, sizeof(data));
}

tova_pix MetaDoc_NewHeader(TPageOutline* tree, tova_pix parent)
{
    const int32_t zero = 0;
    return NewElement(tree, parent, TOVA_META_HEADER, &zero, kWord);
}

tova_pix MetaDoc_NewBody(TPageOutline* tree, tova_pix parent)
{
    const int32_t zero = 0;
    return NewElement(tree, parent, TOVA_META_BODY, &zero, kWord);
}

tova_pix MetaDoc_NewBlock(TPageOutline* tree, tova_pix parent)
{
    const int32_t zero = 0;
    return NewElement(tree, parent, TOVA_META_BLOCK, &zero, kWord);
}

tova_pix MetaDoc_NewAnchor(TPageOutline* tree, tova_pix parent, tova_pix url_string)
{
    // The string is shared with the element it came from, not copied, and so has to outlive both.
    const TMetaAnchorData data{0, url_string};
    return NewElement(tree, parent, TOVA_META_ANCHOR, &data, sizeof(data));
}

tova_pix MetaDoc_NewIFrame(TPageOutline* tree, tova_pix parent, tova_pix content_string, int32_t mime_type)
{
    const TMetaIFrameData data{0, content_string, mime_type, tova_pix_nil};
    return NewElement(tree, parent, TOVA_META_IFRAME, &data, sizeof(data));
}

void MetaDoc_SetReadable(TPageOutline* tree, tova_pix element)
{
    // Element and direction together form the boundary, so both are set along with the flag.
    tree->fFlag &= ~TOVA_OUTLINE_HOLD_UNREADABLE;
    tree->fUnreadablePix = element;
    tree->fUnreadableDir = TOVA_UP;
}

// ---- Presentation -------------------------------------------------------------------------------

tova_bool MetaDoc_PresentItem(TPageOutline* tree, tova_pix item, uint32_t media, TString* out_title)
{
    // Cleared first, so that after any return the caller finds either nil or a string to free.
    if (out_title)
        *out_title = tova_vhandle_nil;
    tova_pix title = tova_pix_nil, summary = tova_pix_nil;
    tova_pix default_link = tova_pix_nil, preferred_link = tova_pix_nil;
    tova_pix content = tova_pix_nil;
    int32_t content_role = 0, content_type = 0;
    for (tova_pix child = TTree_FirstChild(&tree->fTree, item); child != tova_pix_nil;
         child = TTree_Next(&tree->fTree, child)) {
        const int32_t kind = MetaDoc_Kind(tree, child);
        if (kind == TOVA_META_TEXT) {
            TMetaTextData data{};
            MetaDoc_ReadData(tree, child, &data, sizeof(data));
            // The first title with text wins. An empty one leaves title nil, so a later title can
            // still take its place; the summary follows the same rule.
            if (data.fRole == TOVA_META_ROLE_TITLE && title == tova_pix_nil)
                title = data.fString;
            else if (data.fRole == TOVA_META_ROLE_SUMMARY && summary == tova_pix_nil)
                summary = data.fString;
        } else if (kind == TOVA_META_LINK) {
            TMetaLinkData data{};
            MetaDoc_ReadData(tree, child, &data, sizeof(data));
            if (data.fRole != TOVA_META_LINK_ALTERNATE)
                continue;
            // A link for all media is only the fallback. With media 4, a link of fMedia 4 becomes
            // the preferred one, while one of fMedia 5 has the all bit and counts as default.
            if (data.fMedia & TOVA_META_MEDIA_ALL) {
                if (default_link == tova_pix_nil)
                    default_link = data.fString;
            } else if ((data.fMedia & media) && preferred_link == tova_pix_nil) {
                preferred_link = data.fString;
            }
        } else if (kind == TOVA_META_CONTENT) {
            TMetaLinkData data{};
            MetaDoc_ReadData(tree, child, &data, sizeof(data));
            // A full content wins over a description that holds markup, whichever came first.
            const bool take = data.fRole == TOVA_META_CONTENT_FULL ? content_role != TOVA_META_CONTENT_FULL
                                                                    : data.fRole == TOVA_META_CONTENT_DESCRIPTION &&
                                                                          content == tova_pix_nil;
            // An empty content never replaces one with text. For description, full, full in this
            // order, the second is shown: it displaces the description and the third no longer
            // displaces it.
            if (take && data.fString != tova_pix_nil) {
                content = data.fString;
                content_role = data.fRole;
                content_type = int32_t(data.fMedia);
            }
        }
    }
    const tova_pix link = preferred_link != tova_pix_nil ? preferred_link : default_link;
    tova_pix shown = title;
    if (title == tova_pix_nil) {
        // Without a title the address of the link serves as its own text; with neither, shown
        // stays nil and the HEADER has no text.
        shown = link;
    } else if (out_title) {
        const int32_t length = MetaString_Length(tree, title);
        const TString copy = String_NewSS(MetaString_Lock(tree, title), length);
        MetaString_Unlock(tree, title);
        if (!copy)
            return tova_false;
        *out_title = copy;
    }
    // Gives back the title copy only; elements already added stay under the ITEM.
    auto fail = [&]() {
        if (out_title && *out_title) {
            tova_std_vhandle_free(*out_title);
            *out_title = tova_vhandle_nil;
        }
        return tova_false;
    };
    // Added after the walk over the children has ended, so the loop never meets the elements made
    // here.
    const tova_pix header = MetaDoc_NewHeader(tree, item);
    if (header == tova_pix_nil)
        return fail();
    tova_pix text_parent = header;
    if (link != tova_pix_nil && (text_parent = MetaDoc_NewAnchor(tree, header, link)) == tova_pix_nil)
        return fail();
    if (!AddStringText(tree, text_parent, shown))
        return fail();
    // An ITEM with neither text gets no BODY at all.
    if (summary == tova_pix_nil && content == tova_pix_nil)
        return tova_true;
    const tova_pix body = MetaDoc_NewBody(tree, item);
    if (body == tova_pix_nil)
        return fail();
    if (content != tova_pix_nil)
        return MetaDoc_NewIFrame(tree, body, content, content_type) != tova_pix_nil ? tova_true : fail();
    return AddStringText(tree, body, summary) ? tova_true : fail();
}
