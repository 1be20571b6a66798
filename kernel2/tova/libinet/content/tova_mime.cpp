// MIME registry: the built-in table, registered types, lookups and the
// guesses from a body's first bytes.
#include "tova/libinet/content/tova_mime.h"

#include <iterator>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_tree_records.h"
#include "tova/libtova/token/tova_token.h"

namespace tova2 {

namespace {

// Resolves MIME types by id, name or file extension, and guesses a type from a body's first bytes.
// Name and extension lookups try the constant tables, whose row number is the id, before the
// entries registered in the caller's tree, so built-in types are found even with a nil registry.
// Questions about an id go through MIMEInfo_EntryByID, which falls back to an unknown entry rather
// than failing. MIMEInfo_Init has to come before registration. The guesses use no registry state:
// MIMEInfo_SniffIDByData weighs the declared type against the markup and signature checks.
constexpr int32_t kFirstAutomaticID = TOVA_MIME_USER_EXTEND_ID_END + 1;
// An entry registered under id 500 is still found by name or extension, and that search answers
// 500, but reading id 500 back gives the unknown entry because it lies below this bound.
constexpr int32_t kFirstRegisteredByID = 10000;

struct TBuiltinType {
    const char* fExtensions;
    uint32_t fFlags;
};

// The position of a name is its id, so a new type goes at the end, at the same position in
// kBuiltinTypes. Inserting one in the middle would shift the ids that other modules use.
constexpr const char* kBuiltinNames[] = {
    "text/html",
    "image/gif",
    "image/jpeg",
    "image/png",
    "image/x-xbitmap",
    "image/bmp",
    "text/xml",
    "text/plain",
    "text/javascript",
    "text/css",
    "application/octet-stream",
    "application/xhtml+xml",
    "application/x-javascript",
    "application/x-www-form-urlencoded",
    "multipart/form-data",
    "audio/basic",
    "audio/midi",
    "audio/mpeg",
    "audio/x-aiff",
    "audio/x-gsm",
    "audio/x-pn-realaudio",
    "audio/x-wav",
    "video/mpeg",
    "video/quicktime",
    "video/x-msvideo",
    "video/x-mng",
    "x-world/x-vrml",
    "image/svg+xml",
    "application/futuresplash",
    "application/pdf",
    "application/zip",
    "application/x-director",
    "application/x-java",
    "application/x-shockwave-flash",
    "application/x-tar",
    "application/x-gzip",
    "application/smil",
    "message/rfc822",
    "text/vnd.wap.wml",
    "image/vnd.wap.wbmp",
    "application/vnd.wap.xhtml+xml",
    "application/vnd.wap.wbxml",
    "application/vnd.wap.wmlc",
    "application/vnd.oma.drm.message",
    "application/vnd.oma.drm.rights+xml",
    "application/vnd.oma.drm.rights+wbxml",
    "application/vnd.oma.drm.content",
    "multipart/mixed",
    "multipart/related",
};

constexpr TBuiltinType kBuiltinTypes[] = {
    {"htm html", 0x9},
    {"gif", 0x2},
    {"jpg jpeg jpe", 0x2},
    {"png", 0x2},
    {"xbm", 0x2},
    {"bmp", 0x2},
    {"xml", 0x5},
    {"txt", 0x1},
    {"js", 0x1},
    {"css", 0x1},
    {"bin", 0},
    {"xht xhtml htm html", 0xD},
    {"js", 0x1},
    {nullptr, 0x1},
    {nullptr, 0x1},
    {"au snd", 0},
    {"mid midi", 0},
    {"mpga mpega mp2 mp3", 0},
    {"aif aiff aifc", 0},
    {"gsm", 0},
    {"ra rm ram", 0},
    {"wav", 0},
    {"mpeg mpg mpe", 0},
    {"qt mov", 0},
    {"avi", 0},
    {"mng", 0x2},
    {"vrm vrml wrl", 0},
    {"svg", 0x5},
    {"spl", 0},
    {"pdf", 0},
    {"zip", 0},
    {"dcr dir dxr", 0},
    {"class", 0},
    {"swf swfl", 0},
    {"tar", 0},
    {"gz gzip", 0},
    {"smil smi sml mms", 0x5},
    {"mht mhtml", 0x1},
    {"wml", 0x15},
    {"wbmp", 0x2},
    {"htm html", 0xD},
    {"wbxml", 0x4},
    {"wmlc wbxml", 0x14},
    {nullptr, 0x60},
    {nullptr, 0x5},
    {nullptr, 0x4},
    {nullptr, 0x20},
    {nullptr, 0x40},
    {nullptr, 0x40},
};
// Catches a row missing from one table but not two rows swapped: the pairing of names with flags
// rests on order alone.
static_assert(std::size(kBuiltinNames) == TOVA_MIME_BUILTIN_COUNT && std::size(kBuiltinTypes) == TOVA_MIME_BUILTIN_COUNT);

constexpr auto kBuiltinData = TTokenTable_LayOut<64, true, TToken>(kBuiltinNames);
constexpr TTokenTable kBuiltinTable = TTokenTable_Of(kBuiltinData);

constexpr char kUnknownName[] = "content/unknown";

MIMEEntry BuiltinEntry(int32_t id)
{
    // The id indexes both tables unchecked, so callers must keep it within 0 to 48.
    const TToken& token = kBuiltinData.fEntries[id];
    return {token.fName, int32_t(token.fHash), token.fID, token.fLength, kBuiltinTypes[id].fExtensions,
            kBuiltinTypes[id].fFlags};
}

// Zero flags make each flag test on an unknown id false, and the name gives MIMEInfo_IDToCS a text
// to answer.
MIMEEntry UnknownEntry() { return {kUnknownName, 0, -1, int16_t(sizeof(kUnknownName) - 1), nullptr, 0}; }

MIMEEntry ReadEntry(TTree* tree, tova_pix pix) { return TTreeRecords_Read<MIMEEntry>(tree, pix); }

// Calls `match` on each registered entry in order; the first id it accepts.
template <typename Match>
int32_t FindRegisteredID(const MIMEInfo* info, Match match)
{
    if (!info || !info->fRoot)
        return TOVA_MIME_NONE;
    for (tova_pix pix = TTree_FirstChild(info->fTree, info->fRoot); pix; pix = TTree_Next(info->fTree, pix)) {
        const MIMEEntry entry = ReadEntry(info->fTree, pix);
        if (match(entry))
            return entry.fID;
    }
    return TOVA_MIME_NONE;
}

tova_bool IsWordBreak(uint8_t c) { return c <= 0x20 || c == 0x7F; }

}  // namespace

// ---- The registry -------------------------------------------------------------------------

tova_bool MIMEInfo_Init(MIMEInfo* info, TTree* tree)
{
    *info = {tree, tova_pix_nil, kFirstAutomaticID};
    // A nil root marks a registry that could not be made: registration then answers -1 and lookups
    // see just the built-in types.
    info->fRoot = TTreeRecords_NewRoot(tree);
    return info->fRoot ? tova_true : tova_false;
}

void MIMEInfo_Finalize(MIMEInfo* info) { TTreeRecords_Remove(info->fTree, &info->fRoot); }

int32_t MIMEInfo_RegisterWithFlag(MIMEInfo* info, const char* name, const char* extensions, int32_t id,
                                  uint32_t flags)
{
    if (!info->fRoot)
        return -1;
    const int32_t length = tova_strlen(name);
    const int32_t given = id < 0 ? info->fNextID : id;
    TOVA_ASSERT_MSG(length < TOVA_SHORT_MAX && given < TOVA_SHORT_MAX, "MIME name or id too long");
    // Both values are narrowed to int16_t below, and a cut length or id would leave an entry that
    // lookups miss or misreport.
    if (length >= TOVA_SHORT_MAX || given >= TOVA_SHORT_MAX)
        return -1;
    const MIMEEntry entry = {name, tova_ss_ihashcode(name, length), int16_t(given), int16_t(length), extensions, flags};
    if (!TTreeRecords_Append(info->fTree, info->fRoot, entry))
        return -1;
    // The counter moves only after the entry is stored, so a failed append uses up no id. An id
    // given by the caller leaves it alone.
    if (id < 0)
        ++info->fNextID;
    return given;
}

int32_t MIMEInfo_BuiltinByName(const char* text, int32_t length)
{
    const TToken* token = TToken_LookupICS(&kBuiltinTable, text, length);
    return token ? int32_t(token->fID) : int32_t(TOVA_MIME_NONE);
}

int32_t MIMEInfo_BuiltinByExtension(const char* text, int32_t length)
{
    // Rows may share an extension and the lowest id wins: html answers 0 although rows 11 and 40
    // list it too, and js answers 8, not 12. The table's order is therefore part of the answer.
    for (int32_t id = 0; id < TOVA_MIME_BUILTIN_COUNT; ++id) {
        const MIMEEntry entry = BuiltinEntry(id);
        if (MIMEInfo_EntryHasExtension(&entry, text, length))
            return id;
    }
    return TOVA_MIME_NONE;
}

int32_t MIMEInfo_IDFindByX(const MIMEInfo* info, const char* text, int32_t length, int32_t mode)
{
    if (mode == TOVA_MIMEFIND_NAME) {
        const int32_t id = MIMEInfo_BuiltinByName(text, length);
        if (id >= 0)
            return id;
        // This is the function used at registration, so unequal hashes rule an entry out cheaply
        // and the text comparison settles collisions.
        const int32_t hash = tova_ss_ihashcode(text, length);
        return FindRegisteredID(info, [&](const MIMEEntry& e) {
            return e.fNameHash == hash && tova_ss_iequal_ss(e.fName, e.fNameLength, text, length);
        });
    }
    if (mode == TOVA_MIMEFIND_EXTENSION) {
        const int32_t id = MIMEInfo_BuiltinByExtension(text, length);
        if (id >= 0)
            return id;
        return FindRegisteredID(info, [&](const MIMEEntry& e) { return MIMEInfo_EntryHasExtension(&e, text, length); });
    }
    return TOVA_MIME_NONE;
}

tova_pix MIMEInfo_FindRegistered(const MIMEInfo* info, int32_t id)
{
    if (!info || !info->fRoot)
        return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(info->fTree, info->fRoot); pix; pix = TTree_Next(info->fTree, pix)) {
        if (ReadEntry(info->fTree, pix).fID == id)
            return pix;
    }
    return tova_pix_nil;
}

void MIMEInfo_EntryByID(const MIMEInfo* info, int32_t id, MIMEEntry* out_entry)
{
    if (id >= 0 && id < TOVA_MIME_BUILTIN_COUNT) {
        *out_entry = BuiltinEntry(id);
        return;
    }
    // The pix is nil for an id below 10000, an id nobody registered and a nil registry alike, so
    // the tree is read only after a hit.
    const tova_pix pix = id >= kFirstRegisteredByID ? MIMEInfo_FindRegistered(info, id) : tova_pix_nil;
    *out_entry = pix ? ReadEntry(info->fTree, pix) : UnknownEntry();
}

const char* MIMEInfo_IDToCS(const MIMEInfo* info, int32_t id)
{
    MIMEEntry entry;
    MIMEInfo_EntryByID(info, id, &entry);
    // The entry is a local copy, but its name points to static text or to the registrant's, so the
    // pointer stays good after the return.
    return entry.fName;
}

uint32_t MIMEInfo_IDFlags(const MIMEInfo* info, int32_t id, uint32_t mask)
{
    MIMEEntry entry;
    MIMEInfo_EntryByID(info, id, &entry);
    return entry.fFlags & mask;
}

tova_bool MIMEInfo_IDIsText(const MIMEInfo* info, int32_t id)
{
    return MIMEInfo_IDFlags(info, id, TOVA_MIMEFLAG_TEXT) ? tova_true : tova_false;
}

tova_bool MIMEInfo_EntryHasExtension(const MIMEEntry* entry, const char* text, int32_t length)
{
    const char* p = entry->fExtensions;
    if (!p || length <= 0)
        return tova_false;
    while (*p) {
        // Each pass skips a gap and takes one whole word. In "jpg jpeg jpe" the text jpe fails
        // against jpg and jpeg, whose length differs, and matches the third word. Trailing spaces
        // leave an empty word, which is not compared.
        while (*p && IsWordBreak(uint8_t(*p)))
            ++p;
        const char* word = p;
        while (*p && !IsWordBreak(uint8_t(*p)))
            ++p;
        if (p > word && tova_ss_iequal_ss(word, int32_t(p - word), text, length))
            return tova_true;
    }
    return tova_false;
}

// ---- Guessing from bytes ------------------------------------------------------------------

int32_t MIMEInfo_GuessImageType(const char* bytes, int32_t length)
{
    // The longest signature has 8 bytes, so this test also keeps the comparisons below inside the
    // buffer.
    if (length <= 8)
        return TOVA_MIME_UNDECIDED;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    static constexpr struct {
        uint8_t fBytes[8];
        int32_t fLength;
        int32_t fType;
    } kSignatures[] = {
        {{'G', 'I', 'F', '8', '9', 'a'}, 6, TOVA_MIME_IMAGE_GIF},
        {{'G', 'I', 'F', '8', '7', 'a'}, 6, TOVA_MIME_IMAGE_GIF},
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 8, TOVA_MIME_IMAGE_PNG},
        {{0x8A, 0x4D, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 8, TOVA_MIME_VIDEO_MNG},
        {{0x00, 0x00, 0x01, 0xBA}, 4, TOVA_MIME_VIDEO_MPEG},
        {{'B', 'M'}, 2, TOVA_MIME_IMAGE_BMP},
        {{0x1F, 0x8B}, 2, TOVA_MIME_GZIP},
    };
    // JPEG stands apart from the table because its fourth byte may be anything from C0 to FF.
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xC0)
        return TOVA_MIME_IMAGE_JPEG;
    for (const auto& s : kSignatures) {
        if (tova_mem_compare(b, s.fBytes, s.fLength) == 0)
            return s.fType;
    }
    return TOVA_MIME_NONE;
}

namespace {

tova_bool IsSpaceOrControl(uint8_t c) { return c <= 0x20 || c == 0x7F; }
tova_bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The markup a root name makes: 0 for html and body, 38 for wml, -1 else.
int32_t RootType(const char* name, int32_t length)
{
    // A prefix is enough because the name runs on into the rest of the document, as in "html>" or
    // "html lang".
    if (tova_ss_iprefix_cs(name, length, "html") || tova_ss_iprefix_cs(name, length, "body"))
        return TOVA_MIME_TEXT_HTML;
    if (tova_ss_iprefix_cs(name, length, "wml"))
        return TOVA_MIME_WML;
    return TOVA_MIME_NONE;
}

}  // namespace

// Stops at each "<" in turn until a tag or DOCTYPE settles the type. Other tags, closing tags and
// comment openings are passed over, so a body that names no known root ends undecided.
int32_t MIMEInfo_GuessMarkupType(const char* bytes, int32_t length)
{
    int32_t i = 0;
    while (i < length && IsSpaceOrControl(uint8_t(bytes[i])))
        ++i;
    tova_bool xml = tova_false;
    // The byte after the five must be a space or control, so "<?xml-stylesheet" does not count as
    // a declaration. The length test makes sure that byte exists.
    if (length - i > 5 && tova_ss_prefix_cs(bytes + i, length - i, "<?xml") && IsSpaceOrControl(uint8_t(bytes[i + 5]))) {
        xml = tova_true;
        i += 5;
    }
    // The same root gives 11 after an XML declaration and 0 without one.
    auto html = [&] { return xml ? int32_t(TOVA_MIME_XHTML) : int32_t(TOVA_MIME_TEXT_HTML); };
    for (;;) {
        while (i < length && bytes[i] != '<')
            ++i;
        if (i >= length)
            return TOVA_MIME_UNDECIDED;
        // Stepping past the "<" first makes each turn advance, even when neither branch below
        // matches.
        ++i;
        const char* rest = bytes + i;
        const int32_t rest_length = length - i;
        if (rest_length > 0 && IsLetter(uint8_t(rest[0]))) {
            const int32_t type = RootType(rest, rest_length);
            if (type == TOVA_MIME_TEXT_HTML)
                return html();
            if (type == TOVA_MIME_WML)
                return type;
        } else if (rest_length >= 9 && tova_ss_prefix_cs(rest, rest_length, "!DOCTYPE") && rest[8] == ' ') {
            // Nine covers "!DOCTYPE" and its space; further spaces are skipped so that the root
            // name comes first.
            int32_t w = 9;
            while (w < rest_length && rest[w] == ' ')
                ++w;
            const int32_t type = RootType(rest + w, rest_length - w);
            if (type == TOVA_MIME_TEXT_HTML)
                return html();
            if (type == TOVA_MIME_WML)
                return type;
            // An unknown root such as svg means XML after a declaration and no known markup
            // otherwise.
            return xml ? int32_t(TOVA_MIME_TEXT_XML) : int32_t(TOVA_MIME_NONE);
        }
    }
}

// Never answers TOVA_MIME_UNDECIDED: where the guesses stay undecided, the declared type stands,
// or TOVA_MIME_NONE if there was none.
int32_t MIMEInfo_SniffIDByData(const char* bytes, int32_t length, uint32_t request_flags, int32_t declared)
{
    // With this flag pattern the signature check has the last word: 9 bytes or more without a
    // known signature answer -1, whatever was declared.
    if ((request_flags & 0x60) == 0x20) {
        const int32_t image = MIMEInfo_GuessImageType(bytes, length);
        if (image != TOVA_MIME_UNDECIDED)
            return image;
    }
    if (declared < 0) {
        // Markup goes first. A GIF body with no "<" in it comes back undecided here and is then
        // recognised by its signature.
        const int32_t markup = MIMEInfo_GuessMarkupType(bytes, length);
        if (markup != TOVA_MIME_UNDECIDED)
            return markup;
        const int32_t image = MIMEInfo_GuessImageType(bytes, length);
        return image != TOVA_MIME_UNDECIDED ? image : int32_t(TOVA_MIME_NONE);
    }
    // Ids past the table have no row in kBuiltinNames, so they must leave before the indexing
    // below.
    if (declared >= TOVA_MIME_BUILTIN_COUNT)
        return declared;
    const char* name = kBuiltinNames[declared];
    if (tova_ss_prefix_cs(name, tova_strlen(name), "text/"))
        return declared;
    if (tova_ss_prefix_cs(name, tova_strlen(name), "image/")) {
        const int32_t image = MIMEInfo_GuessImageType(bytes, length);
        // A signature overrides the declared image type: PNG bytes declared as image/gif answer 3.
        // With no signature or too few bytes the declaration is kept.
        if (image >= 0)
            return image;
    }
    return declared;
}

const char* MIMEInfo_FormBoundaryLine(tova_bool last)
{
    // The closing line has two more dashes after the number, as multipart bodies require. Both
    // texts are static and must not be freed.
    return last ? "-----------------------------3943144700513--\r\n" : "-----------------------------3943144700513\r\n";
}

}  // namespace tova2
