// Records read out of an extension tree: the document's identity, a
// bookmark, a mark, and the identity's checksum.
#include "tova_ddext.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Sets the handle to nil after freeing it, so a Tidy can run twice, or on a record only partly
// filled, without freeing a string again.
void Free(TString* text)
{
    if (*text) tova_std_vhandle_free(*text);
    *text = TString{};
}

// 0 with the child's text, -5 without the child, -6 memory.
int32_t ChildText(TDDExtTree* tree, tova_pix parent, int32_t id, TString* out)
{
    *out = TString{};
    const tova_pix child = TDDExtTree_FindChild(tree, parent, id);
    if (!child) return TOVA_E_NOTFOUND;
    *out = TDDExtTree_ChildText(tree, child);
    // The joined text is nil only when memory ran out, so an element that is present but empty
    // gives an empty string and success, not -5.
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}

// 0 with the child's number, -5 without the child or a number, -6 memory.
int32_t ChildNumber(TDDExtTree* tree, tova_pix parent, int32_t id, int32_t* out)
{
    const tova_pix child = TDDExtTree_FindChild(tree, parent, id);
    if (!child) return TOVA_E_NOTFOUND;
    return TDDExtTree_ChildNumber(tree, child, out);
}

// The default for a missing or unreadable optional number; -6 passes on.
int32_t OptionalNumber(TDDExtTree* tree, tova_pix parent, int32_t id, int32_t fallback, int32_t* out)
{
    // A missing element and text that is no number both come back as -5 and turn into the
    // fallback: a rate of "abc" reads as 100. A number that does read is taken as it stands, with
    // no range check here.
    const int32_t got = ChildNumber(tree, parent, id, out);
    if (got == TOVA_E_NOMEM) return got;
    if (got != TOVA_E_OK) *out = fallback;
    return TOVA_E_OK;
}

// Bytes are added unsigned, so 0xE9 counts 233 whether or not char is signed; "ab" gives 97 + 98 =
// 195. The text must not be nil, which the checksum tests beforehand.
int64_t ByteSum(TString text)
{
    const int32_t n = TString_Length(text);
    const auto* bytes = static_cast<const uint8_t*>(tova_std_vhandle_lock(text));
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += bytes[i];
    tova_std_vhandle_unlock(text);
    return sum;
}

// The index is the TOVA_DDEXT_ORIGIN_ value, used for reading and for naming. Keep the order equal
// to the enum, and change the literal 5 in both users along with the list.
constexpr const char* kOrigins[] = {"center", "lefttop", "righttop", "leftbottom", "rightbottom"};

}  // namespace

// Drops the string handles without freeing them, so a record that owns strings needs a Tidy first.
void TDDExtMediaRecord_Clear(TDDExtMediaRecord* record) { *record = {}; }

void TDDExtMediaRecord_Tidy(TDDExtMediaRecord* record)
{
    Free(&record->fName);
    Free(&record->fObjectURI);
    Free(&record->fType);
    Free(&record->fLastModified);
}

void TDDExtBookmarkRecord_Clear(TDDExtBookmarkRecord* record) { *record = {}; }

void TDDExtBookmarkRecord_Tidy(TDDExtBookmarkRecord* record) { Free(&record->fTitle); }

// Size 1000, name "ab" and URI "c" give 1000 + 195 + 99 = 1294. Beyond 32 bits the sum wraps
// instead of failing, so a long URI on a huge size can give a negative number.
int32_t TDDExtTree_Checksum(TString name, TString uri, int32_t size)
{
    if (size < 0 || !name || !uri) return -1;
    // Kept in 32 bits as the stored number is.
    return int32_t(uint32_t(int64_t(size) + ByteSum(name) + ByteSum(uri)));
}

// Name, URI, size, type, the extension element and its checksum are required; the rest have
// defaults. Each step runs only while the result is still 0, so the first failure is the one
// returned. The record is built in a local and copied out at the end, so a failed read leaves the
// caller's record as it was.
int32_t TDDExtTree_ReadMediaRecord(TDDExtTree* tree, TDDExtMediaRecord* out_record)
{
    TDDExtMediaRecord r{};
    r.fComplete = 1;
    r.fLastPage = 1;
    const tova_pix media = TDDExtTree_Media(tree);
    int32_t result = media ? TOVA_E_OK : TOVA_E_NOTFOUND;
    const tova_pix extension = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_EXTENSION);
    if (result == TOVA_E_OK) result = ChildText(tree, media, TOVA_PDEELEM_NAME, &r.fName);
    if (result == TOVA_E_OK) result = ChildText(tree, media, TOVA_PDEELEM_OBJECTURI, &r.fObjectURI);
    if (result == TOVA_E_OK) result = ChildNumber(tree, media, TOVA_PDEELEM_SIZE, &r.fSize);
    if (result == TOVA_E_OK) result = ChildText(tree, media, TOVA_PDEELEM_TYPE, &r.fType);
    if (result == TOVA_E_OK && !extension) result = TOVA_E_NOTFOUND;
    if (result == TOVA_E_OK) {
        const tova_pix complete = TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_COMPLETE);
        if (complete) {
            const int32_t got = TDDExtTree_ChildBool(tree, complete, &r.fComplete);
            if (got == TOVA_E_NOMEM) result = got;
            // Anything but "true" or "false" counts as complete, the same as a missing element.
            if (got != TOVA_E_OK) r.fComplete = 1;
        }
    }
    if (result == TOVA_E_OK) result = ChildNumber(tree, extension, TOVA_PDEELEM_CHECKSUM, &r.fChecksum);
    if (result == TOVA_E_OK) result = OptionalNumber(tree, extension, TOVA_PDEELEM_LASTPAGE, 1, &r.fLastPage);
    if (result == TOVA_E_OK) {
        const int32_t got = ChildText(tree, extension, TOVA_PDEELEM_LASTMODIFIED, &r.fLastModified);
        // A missing date is no error: -5 is dropped here and the field stays nil.
        if (got == TOVA_E_NOMEM) result = got;
    }
    if (result != TOVA_E_OK) {
        // Releases the strings read before the failure; without a type, for example, the name and
        // URI are already held.
        TDDExtMediaRecord_Tidy(&r);
        return result;
    }
    *out_record = r;
    return TOVA_E_OK;
}

int32_t TDDExtTree_EntryNumber(TDDExtTree* tree, tova_pix entry, int32_t* out_number)
{
    return ChildNumber(tree, entry, TOVA_PDEELEM_NUMBER, out_number);
}

// Only the number and page are required. On success the caller owns the title and must tidy the
// record; on failure nothing is handed over.
int32_t TDDExtTree_ReadBookmarkRecord(TDDExtTree* tree, tova_pix bookmark, TDDExtBookmarkRecord* out_record)
{
    TDDExtBookmarkRecord r{};
    int32_t result = ChildNumber(tree, bookmark, TOVA_PDEELEM_NUMBER, &r.fNumber);
    if (result == TOVA_E_OK) result = ChildNumber(tree, bookmark, TOVA_PDEELEM_PAGE, &r.fPage);
    if (result == TOVA_E_OK) {
        const int32_t got = ChildText(tree, bookmark, TOVA_PDEELEM_TITLE, &r.fTitle);
        if (got == TOVA_E_NOMEM) result = got;
    }
    if (result == TOVA_E_OK) result = OptionalNumber(tree, bookmark, TOVA_PDEELEM_X, 0, &r.fX);
    if (result == TOVA_E_OK) result = OptionalNumber(tree, bookmark, TOVA_PDEELEM_Y, 0, &r.fY);
    if (result == TOVA_E_OK) result = OptionalNumber(tree, bookmark, TOVA_PDEELEM_RATE, 100, &r.fRate);
    if (result == TOVA_E_OK) {
        result = OptionalNumber(tree, bookmark, TOVA_PDEELEM_ROTATION, 0, &r.fRotation);
        // Other angles are not rounded or reduced: 45, 360 and -90 all become 0.
        if (r.fRotation != 0 && r.fRotation != 90 && r.fRotation != 180 && r.fRotation != 270) r.fRotation = 0;
    }
    if (result == TOVA_E_OK) {
        // Set before the lookup, so a missing origin and a name not in the list both leave left
        // top.
        r.fOrigin = TOVA_DDEXT_ORIGIN_LEFTTOP;
        TString origin{};
        const int32_t got = ChildText(tree, bookmark, TOVA_PDEELEM_ORIGIN, &origin);
        if (got == TOVA_E_NOMEM) result = got;
        if (origin) {
            for (int32_t i = 0; i < 5; ++i)
                if (TString_EqualsCS(origin, kOrigins[i])) r.fOrigin = i;
            // The origin's text is needed only for the comparison; the record keeps the index, so
            // the string is freed here.
            tova_std_vhandle_free(origin);
        }
    }
    if (result != TOVA_E_OK) {
        TDDExtBookmarkRecord_Tidy(&r);
        return result;
    }
    *out_record = r;
    return TOVA_E_OK;
}

// Unlike a bookmark, a mark must have both coordinates; only its class may be missing, and then it
// is 1.
int32_t TDDExtTree_ReadMarkRecord(TDDExtTree* tree, tova_pix mark, TDDExtMarkRecord* out_record)
{
    TDDExtMarkRecord r{};
    int32_t result = ChildNumber(tree, mark, TOVA_PDEELEM_NUMBER, &r.fNumber);
    if (result == TOVA_E_OK) result = ChildNumber(tree, mark, TOVA_PDEELEM_PAGE, &r.fPage);
    if (result == TOVA_E_OK) result = ChildNumber(tree, mark, TOVA_PDEELEM_X, &r.fX);
    if (result == TOVA_E_OK) result = ChildNumber(tree, mark, TOVA_PDEELEM_Y, &r.fY);
    if (result == TOVA_E_OK) result = OptionalNumber(tree, mark, TOVA_PDEELEM_CLASS, 1, &r.fClass);
    // A mark record holds no strings, so a failure has nothing to free.
    if (result != TOVA_E_OK) return result;
    *out_record = r;
    return TOVA_E_OK;
}

// The names are static, so callers must not free them.
const char* TDDExtTree_OriginName(int32_t origin) { return origin >= 0 && origin < 5 ? kOrigins[origin] : nullptr; }

}  // namespace tova2
