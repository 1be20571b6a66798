// URL schemes: the registry and the absolute-URL builder.
#include "tova/libinet/tova_urlscheme.h"

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Keeps a table of URL schemes, some built in and some registered at run time, and turns a link
// text plus an optional base URL into one written, interned URL string. A scheme's text is looked
// up to an id, and the id gives the property bits, default host, default port, charset and
// optional procedure that steer the later steps. URLString_MakeAbsoluteURLX does the building: it
// picks the charset, cleans the text, splits it into ranges, merges those with the base, drops
// defaults and writes the result. The ranges point into the text or into work blocks, so the
// blocks are released only after the last use of the ranges. The entry points at the end differ
// only in the charsets, escape flags and mode they pass to it.
struct TBuiltInScheme {
    const char* fName;
    uint32_t fProperties;
    const char* fDefaultHost;
    int32_t fDefaultPort;  // -1 none; the http rows read the registry's ports
    int32_t fCharSet;      // -2 none; the file row reads the registry's charset
};

constexpr const char* kPictHost = "www.pictogram-url.org";

constexpr int32_t kLastPort = 65535;

// A scheme's id is its row index here, so the rows must stay in the order of the TOVA_URLSCHEME_
// constants. The names include the colon, because the scheme ranges compared with them include it
// too.
constexpr TBuiltInScheme kBuiltIn[TOVA_TOKEN_SCHEME_ENUMS] = {
    {"http:", 0x100FB, nullptr, 80, -2},        {"https:", 0x100FB, nullptr, 443, -2},
    {"file:", 0x5B, "localhost", -1, -2},       {"pict:", 0x10023, kPictHost, 80, -2},
    {"javascript:", 0x04, nullptr, -1, 32},     {"data:", 0x0C, nullptr, -1, 32},
    {"about:", 0x0C, nullptr, -1, 32},
};

const URLSchemeEntry* FindEntry(const URLSchemeInfo* registry, int32_t id)
{
    TOVA_ASSERT(id >= TOVA_TOKEN_SCHEME_ENUMS);
    if (!registry || id < TOVA_TOKEN_SCHEME_ENUMS)
        return nullptr;
    for (int32_t i = 0; i < registry->fCount; ++i) {
        if (registry->fEntries[i].fID == id)
            return &registry->fEntries[i];
    }
    return nullptr;
}

URLSchemeEntry* FindMutableEntry(URLSchemeInfo* registry, int32_t id)
{
    // Built-in ids are turned away before FindEntry, whose assertion would trip on them. The cast
    // only takes off the const that FindEntry added, since the registry came in writable.
    if (id < TOVA_TOKEN_SCHEME_ENUMS)
        return nullptr;
    return const_cast<URLSchemeEntry*>(FindEntry(registry, id));
}

// Built-in schemes are fixed; only a registered entry takes a new value.
template <auto Field, class Value>
tova_bool SetEntryField(URLSchemeInfo* registry, int32_t id, Value value)
{
    URLSchemeEntry* entry = FindMutableEntry(registry, id);
    if (!entry)
        return tova_false;
    entry->*Field = value;
    return tova_true;
}

// A converted copy in a tank block (length through out_length); nil when memory ran out.
char* ConvertCopy(const char* text, int32_t length, int32_t target, int32_t source, int32_t* out_length)
{
    *out_length = 0;
    TTextSlice span{text, length};
    // The first call has no output buffer and only measures. The caller owns the block that comes
    // back.
    const int32_t need = CharSet_ConvertSS(nullptr, &span, target, source);
    if (need == TOVA_E_NOMEM)
        return nullptr;
    char* out = static_cast<char*>(tova_std_memory_alloc(need > 0 ? need + 1 : 1));
    // Empty text, or a conversion failing for a reason other than memory, still yields a one-byte
    // block with length 0. That leaves nil to mean only that memory ran out.
    if (!out || need <= 0)
        return out;
    // The span is passed by address and may have been moved by the measuring call, so it is set
    // back to the whole text before the real conversion.
    span = TTextSlice{text, length};
    const int32_t n = CharSet_ConvertSS(out, &span, target, source);
    if (n == TOVA_E_NOMEM) {
        tova_std_memory_free(out);
        return nullptr;
    }
    *out_length = n > 0 ? n : 0;
    return out;
}

// Every backslash that is a whole character of the charset becomes "/". The
// iterator gives each character's offset: bytes that are no character are
// stepped over without being seen, so counting the seen ones would drift.
void TurnBackslashes(char* text, int32_t length, int32_t charset)
{
    TCharSetScan chars;
    TCharSetScan_Initialize(&chars, text, length, charset);
    TCharSetIterator it;
    TCharSetIterator_Initialize(&chars, &it);
    while (it.fByteOffset < length) {
        const int32_t at = it.fByteOffset;
        TCharSetIterator_DecodeCurrent(&it);
        // The byte count matters as well as the value: in a charset such as Shift_JIS the second
        // byte of a two-byte character can be 0x5C, and changing it would damage the character.
        if (it.fChar.fBytes == 1 && it.fChar.fData[0] == '\\')
            text[at] = '/';
        if (TCharSetIterator_Next(&it, tova_false) != TOVA_E_OK)
            break;
    }
}

// The work state of one build; every block is freed by Release().
struct TMakeWork {
    char* fConverted = nullptr;
    char* fStripped = nullptr;
    char* fDots = nullptr;
    // The pointers are not cleared, so each path out of a build calls this once and touches no
    // range into the blocks afterwards.
    void Release()
    {
        if (fConverted)
            tova_std_memory_free(fConverted);
        if (fStripped)
            tova_std_memory_free(fStripped);
        if (fDots)
            tova_std_memory_free(fDots);
    }
};

// A private copy of the text (the copies are changed in place).
char* Copy(const char* text, int32_t length)
{
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy)
        tova_memcpy(copy, text, length);
    return copy;
}

}  // namespace

int32_t URLScheme_FindBuiltIn(const char* scheme, int32_t length)
{
    for (int32_t i = 0; i < TOVA_TOKEN_SCHEME_ENUMS; ++i) {
        if (tova_ss_istreq_cs(scheme, length, kBuiltIn[i].fName))
            return i;
    }
    return -1;
}

// Reads the fixed table only, so the ports a registry holds for the http rows do not show here. An
// id outside the table gives a nil host and port -1.
void URLScheme_BuiltInDefaults(int32_t id, const char** out_host, int32_t* out_port)
{
    *out_host = nullptr;
    *out_port = -1;
    if (id >= 0 && id < TOVA_TOKEN_SCHEME_ENUMS) {
        *out_host = kBuiltIn[id].fDefaultHost;
        *out_port = kBuiltIn[id].fDefaultPort;
    }
}

tova_bool URLSchemeInfo_Initialize(URLSchemeInfo* registry, void* node_store)
{
    tova_memset(registry, 0, sizeof(*registry));
    registry->fNodeStore = node_store;
    // Registered ids start right after the built-in ones, so the two kinds never share a number
    // and the size of an id tells which table to look in.
    registry->fNextID = TOVA_TOKEN_SCHEME_ENUMS;
    registry->fHTTPPort = 80;
    registry->fHTTPSPort = 443;
    // The cleared value 0 would count as a charset, since the builder takes any value from 0 up as
    // a choice; -2 marks that none is set.
    registry->fFileCharSet = -2;
    return tova_true;
}

// There is nothing to free: the entries lie inside the registry, and their names and hosts are
// borrowed pointers.
void URLSchemeInfo_Finalize(URLSchemeInfo* registry) { (void)registry; }

// Returns the new id, or -1 when the table is full. The name is kept as a pointer, so its text
// must outlive the registry, and it needs its colon to match the schemes split from URLs. A name
// registered twice gets two entries with different ids.
int32_t URLSchemeInfo_Register(URLSchemeInfo* registry, const char* name, uint32_t properties)
{
    if (registry->fCount >= kURLScheme_RegisteredCapacity)
        return -1;
    URLSchemeEntry& entry = registry->fEntries[registry->fCount++];
    entry.fName = name;
    entry.fID = int16_t(registry->fNextID);
    entry.fNameLength = int16_t(tova_strlen(name));
    entry.fProperties = properties;
    entry.fDefaultHost = nullptr;
    entry.fDefaultPort = -1;
    entry.fCharSet = -2;
    entry.fProc = nullptr;
    return registry->fNextID++;
}

// Stores the pointer and not a copy, so the host text must live as long as the registry. The
// answer is false for a built-in or unknown id.
tova_bool URLSchemeInfo_SetDefaultHost(URLSchemeInfo* registry, int32_t id, const char* host)
{
    return SetEntryField<&URLSchemeEntry::fDefaultHost>(registry, id, host);
}

tova_bool URLSchemeInfo_SetDefaultPort(URLSchemeInfo* registry, int32_t id, int32_t port)
{
    return SetEntryField<&URLSchemeEntry::fDefaultPort>(registry, id, port);
}

tova_bool URLSchemeInfo_SetCharSet(URLSchemeInfo* registry, int32_t id, int32_t charset)
{
    return SetEntryField<&URLSchemeEntry::fCharSet>(registry, id, charset);
}

tova_bool URLSchemeInfo_SetMakeAbsoluteURLProc(URLSchemeInfo* registry, int32_t id, TURLMakeAbsoluteProc proc)
{
    return SetEntryField<&URLSchemeEntry::fProc>(registry, id, proc);
}

int32_t URLSchemeInfo_FindID(const URLSchemeInfo* registry, const char* scheme, int32_t length)
{
    if (registry) {
        // Searching from the newest entry lets a later registration hide an earlier one of the
        // same name. As the built-in table is asked last, a registered "http:" also wins over the
        // built-in one.
        for (int32_t i = registry->fCount - 1; i >= 0; --i) {
            const URLSchemeEntry& entry = registry->fEntries[i];
            if (tova_ss_istreq_ss(scheme, length, entry.fName, entry.fNameLength))
                return entry.fID;
        }
    }
    const int32_t id = URLScheme_FindBuiltIn(scheme, length);
    // The built-in "pict:" row is reported as unknown here, so a URL gets that scheme only when a
    // registry has an entry for it. The row can still be read by its id.
    return id == TOVA_URLSCHEME_PICT ? -1 : id;
}

int32_t URLSchemeInfo_FindIDOfURL(const URLSchemeInfo* registry, TURLString url)
{
    TURLStringText text(url);
    TURLRange scheme;
    if (URLString_SplitScheme(text.Text(), text.Length(), &scheme) != TOVA_E_OK)
        return -1;
    return URLSchemeInfo_FindID(registry, scheme.fText, scheme.fLength);
}

// Each output may be nil. Those given are written even when the id is unknown, with properties 0,
// no host, port -1, charset -2 and no procedure, so a caller may ignore the result and still have
// defined values.
tova_bool URLSchemeInfo_GetProperties(const URLSchemeInfo* registry, int32_t id, uint32_t* out_properties,
                                      const char** out_default_host, int32_t* out_default_port,
                                      int32_t* out_charset, TURLMakeAbsoluteProc* out_proc)
{
    uint32_t properties = 0;
    const char* host = nullptr;
    int32_t port = -1;
    int32_t charset = -2;
    TURLMakeAbsoluteProc proc = nullptr;
    tova_bool found = tova_false;
    if (id >= 0 && id < TOVA_TOKEN_SCHEME_ENUMS) {
        const TBuiltInScheme& row = kBuiltIn[id];
        properties = row.fProperties;
        host = row.fDefaultHost;
        port = row.fDefaultPort;
        charset = row.fCharSet;
        // The registry's own port replaces the one in the table; without a registry the table's 80
        // and 443 stand.
        if (registry && id == TOVA_URLSCHEME_HTTP)
            port = registry->fHTTPPort;
        if (registry && id == TOVA_URLSCHEME_HTTPS)
            port = registry->fHTTPSPort;
        if (registry && id == TOVA_URLSCHEME_FILE)
            charset = registry->fFileCharSet;
        found = tova_true;
    } else if (id >= TOVA_TOKEN_SCHEME_ENUMS) {
        if (const URLSchemeEntry* entry = FindEntry(registry, id)) {
            properties = entry->fProperties;
            host = entry->fDefaultHost;
            port = entry->fDefaultPort;
            charset = entry->fCharSet;
            proc = entry->fProc;
            found = tova_true;
        }
    }
    if (out_properties)
        *out_properties = properties;
    if (out_default_host)
        *out_default_host = host;
    if (out_default_port)
        *out_default_port = port;
    if (out_charset)
        *out_charset = charset;
    if (out_proc)
        *out_proc = proc;
    return found;
}

void URLSchemeInfo_ParseURL(const URLSchemeInfo* registry, const char* text, int32_t length,
                            TURLStringParts* out_parts, int32_t* out_id, uint32_t* out_properties,
                            const char** out_default_host, int32_t* out_default_port)
{
    tova_ss_trim(&text, &length);
    TURLRange scheme;
    int32_t id = -1;
    // Text without a scheme is split by the general rules, with a port allowed. A scheme that is
    // present but unknown gets properties 0 instead, because the lookup below overwrites this
    // value.
    uint32_t properties = TOVA_URLPROP_GENERAL;
    const char* host = nullptr;
    int32_t port = -1;
    tova_bool split_port = tova_true;
    if (URLString_SplitScheme(text, length, &scheme) == TOVA_E_OK) {
        id = URLSchemeInfo_FindID(registry, scheme.fText, scheme.fLength);
        URLSchemeInfo_GetProperties(registry, id, &properties, &host, &port, nullptr, nullptr);
        // A scheme without a default port has no port split off its authority. "http:" has 80, so
        // its port is split; "file:" has -1, so a colon there stays in the host text.
        split_port = port >= 0 ? tova_true : tova_false;
    }
    // The scheme range is used even when no scheme was found, so the scheme split has to leave an
    // empty range at the start of the text in that case.
    URLString_SplitPath(scheme.fText + scheme.fLength, length - scheme.fLength, properties, out_parts);
    out_parts->fPart[TOVA_URLPART_SCHEME] = scheme;
    URLString_SplitAuthority(properties, split_port, out_parts);
    if (out_id)
        *out_id = id;
    if (out_properties)
        *out_properties = properties;
    if (out_default_host)
        *out_default_host = host;
    if (out_default_port)
        *out_default_port = port;
}

namespace {

// The copy of the text without its line breaks (when `strip`) and, for a
// file: URL, with the backslashes before its query turned into slashes.
bool StripAndTurnBackslashes(TMakeWork* work, tova_bool strip, int32_t id, int32_t charset, const char** text,
                             int32_t* length, TURLRange* scheme)
{
    work->fStripped = Copy(*text, *length);
    if (!work->fStripped)
        return false;
    // The scheme is already in place from the copy, so filtering starts after it. The write index
    // n never passes the read index i, and it ends as the new length.
    int32_t n = scheme->fLength;
    for (int32_t i = scheme->fLength; i < *length; ++i) {
        if (!strip || ((*text)[i] != '\r' && (*text)[i] != '\n'))
            work->fStripped[n++] = (*text)[i];
    }
    if (id == TOVA_URLSCHEME_FILE) {
        int32_t end = scheme->fLength;
        while (end < n && work->fStripped[end] != '?' && work->fStripped[end] != '#')
            ++end;
        // Only the part before the first "?" or "#" is turned: "file:a\b?c\d" becomes
        // "file:a/b?c\d".
        TurnBackslashes(work->fStripped + scheme->fLength, end - scheme->fLength, charset);
    }
    *text = work->fStripped;
    *length = n;
    // The scheme range still pointed into the old text; it has to move to the copy, while its
    // length stays the same.
    scheme->fText = *text;
    return true;
}

// A text of the base's scheme takes the base's scheme, authority and, for a
// relative path, the base's directory (answered, for the dot removal); an
// empty path takes the base's path and query.
TURLRange MergeWithBase(TURLRange* p, const TURLRange& scheme, tova_bool has_scheme, int32_t c, int32_t d,
                        const TURLRange& b_scheme, const char* b_text, int32_t b_length, uint32_t F)
{
    TURLRange base_dir{b_text, 0};
    tova_bool same = tova_false;
    if (!has_scheme)
        same = tova_true;
    else if (c >= 0 || d >= 0)
        same = c == d ? tova_true : tova_false;
    else
        same = tova_ss_istreq_ss(scheme.fText, scheme.fLength, b_scheme.fText, b_scheme.fLength);
    if (!same)
        return base_dir;
    p[TOVA_URLPART_SCHEME] = b_scheme;
    if (p[TOVA_URLPART_AUTHORITY].fLength != 0)
        return base_dir;
    TURLStringParts b_parts;
    URLString_SplitPath(b_text + b_scheme.fLength, b_length - b_scheme.fLength, F, &b_parts);
    const TURLRange* bp = b_parts.fPart;
    p[TOVA_URLPART_AUTHORITY] = bp[TOVA_URLPART_AUTHORITY];
    const TURLRange path = p[TOVA_URLPART_PATH];
    if (path.fLength > 0 && path.fText[0] != '/') {
        if (bp[TOVA_URLPART_AUTHORITY].fLength > 0 && bp[TOVA_URLPART_PATH].fLength == 0) {
            base_dir = TURLRange{"/", 1};
        } else {
            // Cuts after the last slash: a base path "/a/b.html" gives cut 3 and the directory
            // "/a/", so "c.html" later becomes "/a/c.html". A path without a slash gives an empty
            // directory.
            int32_t cut = bp[TOVA_URLPART_PATH].fLength;
            while (cut > 0 && bp[TOVA_URLPART_PATH].fText[cut - 1] != '/')
                --cut;
            base_dir = TURLRange{bp[TOVA_URLPART_PATH].fText, cut};
        }
    } else if (path.fLength == 0) {
        p[TOVA_URLPART_PATH] = bp[TOVA_URLPART_PATH];
        // The base's query comes along only with its path and only when the text has none, so "?y"
        // keeps the base path with its own query. The base's fragment is never taken.
        if (p[TOVA_URLPART_QUERY].fLength == 0)
            p[TOVA_URLPART_QUERY] = bp[TOVA_URLPART_QUERY];
    }
    return base_dir;
}

// Without an authority, a path that dot removal left beginning with "//"
// would be read back as one ("http:/..//h/x" would name host h): "/." in
// front keeps it a path. False when memory ran out.
bool KeepPathFromAuthority(TMakeWork* work, TURLRange* p)
{
    TURLRange& path = p[TOVA_URLPART_PATH];
    if (p[TOVA_URLPART_AUTHORITY].fLength > 0 || path.fLength < 2 || path.fText[0] != '/' || path.fText[1] != '/')
        return true;
    char* kept = static_cast<char*>(tova_std_memory_alloc(path.fLength + 3));
    if (!kept)
        return false;
    kept[0] = '/';
    kept[1] = '.';
    tova_memcpy(kept + 2, path.fText, path.fLength);
    path = TURLRange{kept, path.fLength + 2};
    // The path may lie in the old block, so this comes after the copy above. The new block takes
    // its place in the work state and is freed by Release.
    tova_std_memory_free(work->fDots);
    work->fDots = kept;
    return true;
}

}  // namespace

// Answers TOVA_E_OK with an interned URL, TOVA_E_INVAL for a missing scheme or a port out of
// range, TOVA_E_NOMEM, or whatever a scheme's own procedure returns. The scheme id and charset are
// written before the later steps can fail, so they may be set although no URL is made.
int32_t URLString_MakeAbsoluteURLX(const URLSchemeInfo* registry, TURLString base, const char* text, int32_t length,
                                   int32_t source_charset, int32_t dest_charset, uint32_t escape_flags,
                                   uint32_t mode, TURLString* out_url, int32_t* out_scheme_id,
                                   int32_t* out_charset)
{
    *out_url = tova_handle_nil;
    // Negative numbers mean "no charset" inside the scheme data, so the caller's charsets must be
    // real ones.
    TOVA_ASSERT(source_charset >= 0 && dest_charset >= 0);
    TMakeWork work;
    tova_ss_trim(&text, &length);

    // 1. The text's own scheme.
    TURLRange scheme;
    tova_bool has_scheme = URLString_SplitScheme(text, length, &scheme) == TOVA_E_OK;
    int32_t c = -1;
    uint32_t F = 0;
    const char* H = nullptr;
    int32_t P = -1;
    int32_t C = -2;
    TURLMakeAbsoluteProc X = nullptr;
    if (has_scheme) {
        c = URLSchemeInfo_FindID(registry, scheme.fText, scheme.fLength);
        URLSchemeInfo_GetProperties(registry, c, &F, &H, &P, &C, &X);
    }

    // 2. The base.
    TURLStringText base_text(base);
    const char* b_text = base_text.Text();
    int32_t b_length = base_text.Length();
    TURLRange b_scheme{b_text, 0};
    tova_bool b_has_scheme = tova_false;
    int32_t d = -1;
    int32_t id = c;
    if (base) {
        tova_ss_trim(&b_text, &b_length);
        b_has_scheme = URLString_SplitScheme(b_text, b_length, &b_scheme) == TOVA_E_OK;
        if (b_has_scheme)
            d = URLSchemeInfo_FindID(registry, b_scheme.fText, b_scheme.fLength);
        // A text without a scheme will end up under the base's scheme, so the base's properties,
        // defaults and procedure must apply from here on. With a base that has no scheme either,
        // everything stays at none.
        if (!has_scheme) {
            F = 0;
            H = nullptr;
            P = -1;
            C = -2;
            X = nullptr;
            if (b_has_scheme)
                URLSchemeInfo_GetProperties(registry, d, &F, &H, &P, &C, &X);
            id = d;
        }
    }
    if (out_scheme_id)
        *out_scheme_id = id;

    // 3. The URL charset.
    int32_t D = dest_charset;
    if (D != TOVA_CHARSET_UTF_8 && CharSetInfo_GetLangSet(D) == TOVA_I18N_LANGSET_UNIVERSAL)
        D = TOVA_CHARSET_UTF_8;
    // The first match wins: UTF-8 when both the scheme and the registry ask for it, then the
    // scheme's fixed charset, then the source charset for schemes without the charset property.
    // Only what is left uses the caller's destination charset. KEEP_CHARSET skips all of this.
    if (!(mode & TOVA_URLMAKE_KEEP_CHARSET)) {
        if ((F & TOVA_URLPROP_UTF8) && registry && (registry->fFlags & TOVA_URLSCHEMEINFO_FLAG_UTF8))
            D = TOVA_CHARSET_UTF_8;
        else if (C >= 0)
            D = C;
        else if (!(F & TOVA_URLPROP_CHARSET))
            D = source_charset;
    }
    if (out_charset)
        *out_charset = D;

    // 4. The text in the URL charset.
    if (source_charset != D) {
        int32_t n = 0;
        work.fConverted = ConvertCopy(text, length, D, source_charset, &n);
        if (!work.fConverted)
            return TOVA_E_NOMEM;
        text = work.fConverted;
        length = n;
        // The old scheme range points into the unconverted text, so the scheme is split again from
        // the new one. The id and properties found earlier stay in force.
        has_scheme = URLString_SplitScheme(text, length, &scheme) == TOVA_E_OK;
    }

    // 5, 6. Line breaks out; file: paths with backslashes turned.
    const tova_bool strip = !(mode & TOVA_URLMAKE_KEEP_CRLF) && (F & TOVA_URLPROP_STRIP_CRLF) &&
                            !(F & TOVA_URLPROP_CHARSET);
    // A file: URL goes through the copy even when no line breaks are to be removed, because its
    // backslashes are changed in place and the caller's text must not be.
    if ((strip || id == TOVA_URLSCHEME_FILE) && !StripAndTurnBackslashes(&work, strip, id, D, &text, &length, &scheme)) {
        work.Release();
        return TOVA_E_NOMEM;
    }

    // 7. Flag words of the parts.
    const uint32_t lower = (mode & TOVA_URLMAKE_KEEP_CASE) ? 0u : uint32_t(TOVA_URLNORM_LOWER_CASE);
    // One word for each part in the order of the part mask: scheme, user, host, port, path, query,
    // fragment. Only scheme and host are lower-cased, and the port gets no flags.
    uint32_t flags[7] = {lower, escape_flags, escape_flags | lower, 0, escape_flags, escape_flags, escape_flags};
    if ((mode & TOVA_URLMAKE_IDN) && (F & TOVA_URLPROP_AUTHORITY) && (F & TOVA_URLPROP_IDN))
        flags[2] |= TOVA_URLWRITE_HOST_TO_ASCII;

    TURLStringParts parts;
    // 8. A scheme with its own procedure.
    if (X) {
        int32_t result;
        if (F & TOVA_URLPROP_CHARSET) {
            URLString_SplitPath(text + scheme.fLength, length - scheme.fLength, F, &parts);
            parts.fPart[TOVA_URLPART_SCHEME] = scheme;
            URLString_SplitAuthority(F, P >= 0 ? tova_true : tova_false, &parts);
            flags[0] = TOVA_URLNORM_LOWER_CASE;
            TString written = URLString_WriteParts(registry, &parts, D, flags);
            if (!written) {
                work.Release();
                return TOVA_E_NOMEM;
            }
            char* w = static_cast<char*>(tova_std_vhandle_lock(written));
            result = X(base, w, TString_Length(written), out_url);
            tova_std_vhandle_unlock(written);
            tova_std_vhandle_free(written);
        } else {
            result = X(base, text, length, out_url);
        }
        work.Release();
        return result;
    }

    // 9. Split the text.
    URLString_SplitPath(text + scheme.fLength, length - scheme.fLength, F, &parts);
    parts.fPart[TOVA_URLPART_SCHEME] = scheme;
    TURLRange* p = parts.fPart;

    // 10. Merge with the base.
    const TURLRange base_dir =
        base && b_has_scheme ? MergeWithBase(p, scheme, has_scheme, c, d, b_scheme, b_text, b_length, F)
                             : TURLRange{b_text, 0};

    // 11. Only a mode that allows it makes a URL without a scheme.
    if (!(mode & TOVA_URLMAKE_ALLOW_RELATIVE) && p[TOVA_URLPART_SCHEME].fLength == 0) {
        work.Release();
        return TOVA_E_INVAL;
    }

    // 12. The path.
    if (p[TOVA_URLPART_PATH].fLength == 0) {
        if (p[TOVA_URLPART_AUTHORITY].fLength > 0 && (F & TOVA_URLPROP_ROOT_PATH))
            p[TOVA_URLPART_PATH] = TURLRange{"/", 1};
    } else if (F & TOVA_URLPROP_AUTHORITY) {
        // Joins the base directory and the path, and points the path range at the new block. Paths
        // of schemes without an authority are left alone, since dots and slashes there need not
        // mean directories.
        work.fDots = URLString_RemoveDotSegments(base_dir.fText, base_dir.fLength, &p[TOVA_URLPART_PATH]);
        if (!work.fDots || !KeepPathFromAuthority(&work, p)) {
            work.Release();
            return TOVA_E_NOMEM;
        }
    }

    // 13, 14. The authority without its defaults.
    URLString_SplitAuthority(F, P >= 0 ? tova_true : tova_false, &parts);
    int32_t digits = 0;
    const int32_t port = P >= 0 ? URLString_PortValue(&parts, P, &digits) : -1;
    // A number past the last TCP port names no server; such a URL is refused
    // here rather than kept for a request that cannot be.
    if (digits > 0 && port > kLastPort) {
        work.Release();
        return TOVA_E_INVAL;
    }
    if (p[TOVA_URLPART_AUTHORITY].fLength > 0 && !(mode & TOVA_URLMAKE_KEEP_DEFAULTS)) {
        if (P >= 0)
            p[TOVA_URLPART_PORT].fLength = port == P ? 0 : digits;
        if (H && p[TOVA_URLPART_USER].fLength == 0 && p[TOVA_URLPART_PORT].fLength == 0 &&
            tova_ss_istreq_cs(p[TOVA_URLPART_HOST].fText, p[TOVA_URLPART_HOST].fLength, H))
            p[TOVA_URLPART_HOST].fLength = 0;
    }

    // 15, 16. Write and intern.
    int32_t result = TOVA_E_NOMEM;
    // The written string is only a step on the way and is freed once interned. The result stays
    // TOVA_E_NOMEM unless both writing and interning succeed.
    if (TString written = URLString_WriteParts(registry, &parts, D, flags)) {
        *out_url = FixedString_NewTS(written);
        tova_std_vhandle_free(written);
        if (*out_url)
            result = TOVA_E_OK;
    }
    work.Release();
    return result;
}

int32_t URLString_MakeAbsoluteURL(TURLString base, const char* text, int32_t length, const URLSchemeInfo* registry,
                                  TURLString* out_url, int32_t* out_scheme_id)
{
    // Source and destination charset are both 0, so the text is converted only when the scheme or
    // the registry calls for another charset. Line breaks stay in.
    return URLString_MakeAbsoluteURLX(registry, base, text, length, 0, 0, 0x0A, TOVA_URLMAKE_KEEP_CRLF, out_url,
                                      out_scheme_id, nullptr);
}

int32_t URLString_MakeI18NAbsoluteURL(TURLString base, const char* text, int32_t length, int32_t source_charset,
                                      int32_t dest_charset, const URLSchemeInfo* registry, TURLString* out_url,
                                      int32_t* out_charset)
{
    // Host conversion to ASCII is asked for only by a registry that carries the flag; without a
    // registry it is off.
    const uint32_t mode = (registry && (registry->fFlags & TOVA_URLSCHEMEINFO_FLAG_IDN)) ? uint32_t(TOVA_URLMAKE_IDN) : 0u;
    return URLString_MakeAbsoluteURLX(registry, base, text, length, source_charset, dest_charset, 0x0E, mode,
                                      out_url, nullptr, out_charset);
}

int32_t URLString_MakeCharSetAbsoluteURL(const URLSchemeInfo* registry, TURLString base, const char* text,
                                         int32_t length, int32_t source_charset, int32_t dest_charset,
                                         tova_bool idn, TURLString* out_url, int32_t* out_scheme_id)
{
    // Here the caller decides about host conversion, whatever the registry's flag says.
    return URLString_MakeAbsoluteURLX(registry, base, text, length, source_charset, dest_charset, 0x0E,
                                      idn ? 0x11 : 0x01, out_url, out_scheme_id, nullptr);
}

int32_t URLString_MakeCharSetURL(const URLSchemeInfo* registry, const char* text, int32_t length,
                                 int32_t source_charset, int32_t dest_charset, tova_bool idn, TURLString* out_url)
{
    // With no base there is nothing to merge, so the text's own scheme alone decides which rules
    // apply.
    return URLString_MakeAbsoluteURLX(registry, tova_handle_nil, text, length, source_charset, dest_charset, 0x21E,
                                      idn ? 0x31 : 0x21, out_url, nullptr, nullptr);
}
