// Plug-in registry: the classes, their MIME and class-identifier entries and
// the lookups and views over them.
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_npapi_lists.h"

namespace {

// The root and the lists hold nothing but their children; an item has at
// least one word.
constexpr int32_t kBareItem = int32_t(sizeof(uint32_t));

// A negative length means the text is zero-terminated and is measured here. Null text counts as
// length 0 whatever length was passed, so the lookups can test the result alone before they touch
// the pointer.
int32_t LengthOf(const char* text, int32_t length)
{
    return !text ? 0 : length < 0 ? int32_t(std::strlen(text)) : length;
}

// The cast matters where char is signed: a byte such as 0xE9 would otherwise compare as a negative
// number and pass for a blank.
bool Blank(char c) { return uint8_t(c) <= 0x20 || c == 0x7F; }

// The lengths are compared first, so a prefix is no match: "video/mp" differs from "video/mpeg".
// It also keeps the comparison within both texts, which need not be zero-terminated.
bool SameNoCase(const char* a, int32_t aLength, const char* b, int32_t bLength)
{
    return aLength == bLength && tova_strnicmp(a, b, aLength) == 0;
}

using Tokens = NPAPI_ListParts;

TTree* Tree(TNSPlugin* registry) { return &registry->fTree; }

// The root's first child is the uncertain class, which stands for no registered plug-in, so the
// walk begins at its sibling. This rests on TNSPlugin_Initialize chaining that class first and
// TNSPlugin_RegisterClass adding the others behind it. Lookups, counts and indexes built on this
// function therefore leave it out.
tova_pix ClassesFrom(TNSPlugin* registry)
{
    return registry && registry->fRootPix ? TTree_Next(Tree(registry), TNSPlugin_UncertainClass(registry)) : tova_pix_nil;
}

// The result is nil for a class registered without class identifiers, since no list item is made
// for it. FirstOf passes that on as nil, so loops over the entries simply do not run.
tova_pix ListOf(TNSPlugin* registry, tova_pix classPix, bool classIds)
{
    if (!registry || !classPix)
        return tova_pix_nil;
    const TNSPlugin_Class cls = TTree_ReadItem<TNSPlugin_Class>(Tree(registry), classPix);
    return classIds ? cls.fClassIDListPix : cls.fMIMEListPix;
}

tova_pix FirstOf(TNSPlugin* registry, tova_pix classPix, bool classIds)
{
    const tova_pix list = ListOf(registry, classPix, classIds);
    return list ? TTree_FirstChild(Tree(registry), list) : tova_pix_nil;
}

// The comparison ignores case and takes the whole type. An explicit length lets a caller pass a
// piece of a longer text.
bool MIMEEntryIs(TNSPlugin* registry, tova_pix entry, const char* type, int32_t length)
{
    const TNSPlugin_MIMEEntry record = TTree_ReadItem<TNSPlugin_MIMEEntry>(Tree(registry), entry);
    const TFixedStringText text(record.fMIMEType);
    return SameNoCase(text.Text(), text.Length(), type, length);
}

// A suffix list matches an URL when it is empty, or when the text after the
// URL's last "." is one of its suffixes.
bool SuffixesMatch(TFixedString suffixes, const char* url, int32_t urlLength)
{
    // With the list "mov, qt" and an URL ending in "clip.QT", the text after the last dot is "QT";
    // "mov" fails on length, "qt" matches without regard to case, and the result is true.
    const TFixedStringText list(suffixes);
    const char* at = list.Text();
    const char* end = at + list.Length();
    bool empty = true;
    const char* dot = nullptr;
    // The search runs backwards and stops at the first dot it meets, which is the last one in the
    // URL. Without a dot the pointer stays null and no suffix can match, but an empty list still
    // does.
    for (int32_t i = urlLength - 1; i >= 0 && !dot; --i)
        if (url[i] == '.')
            dot = url + i;
    const auto separator = [](char c) { return Blank(c) || c == ','; };
    while (at < end) {
        while (at < end && separator(*at))
            ++at;
        const char* from = at;
        while (at < end && !separator(*at))
            ++at;
        // Trailing separators leave an empty piece at the end of the list. It must not count as a
        // suffix, so a list made of nothing but blanks and commas is still treated as empty and
        // matches any URL.
        if (at == from)
            continue;
        empty = false;
        if (dot && SameNoCase(from, int32_t(at - from), dot + 1, int32_t(url + urlLength - dot - 1)))
            return true;
    }
    return empty;
}

// Tolerates a partly built record, because NewMIMEEntry calls it when one of the three allocations
// has failed. The type and the suffixes are fixed strings while the label is an ordinary string
// handle, hence the two ways of freeing.
void FreeMIMEEntryTexts(const TNSPlugin_MIMEEntry& entry)
{
    if (entry.fMIMEType)
        TFixedString_Delete(entry.fMIMEType);
    if (entry.fSuffixes)
        TFixedString_Delete(entry.fSuffixes);
    if (entry.fFileOpenName)
        tova_std_vhandle_free(entry.fFileOpenName);
}

// Frees the texts but leaves the item in the tree, so callers can still step from it to its
// sibling afterwards.
void FreeMIMEEntry(TNSPlugin* registry, tova_pix entry)
{
    FreeMIMEEntryTexts(TTree_ReadItem<TNSPlugin_MIMEEntry>(Tree(registry), entry));
}

void FreeClassIDEntry(TNSPlugin* registry, tova_pix entry)
{
    const TNSPlugin_ClassIDEntry record = TTree_ReadItem<TNSPlugin_ClassIDEntry>(Tree(registry), entry);
    if (record.fClassID)
        TFixedString_Delete(record.fClassID);
}

// Frees the entries' strings and the list with them.
void FreeList(TNSPlugin* registry, tova_pix list, bool classIds)
{
    if (!list)
        return;
    // The entries own strings that live outside the tree, and removing an item does not release
    // those. They are freed in a first pass, with the items still linked, and the items then go
    // together with their list.
    for (tova_pix entry = TTree_FirstChild(Tree(registry), list); entry; entry = TTree_Next(Tree(registry), entry))
        classIds ? FreeClassIDEntry(registry, entry) : FreeMIMEEntry(registry, entry);
    TTree_Remove(Tree(registry), list);
}

// Returns null when there is no registry, no browser, or a browser whose handler table has no tree
// yet. Callers treat that as having no handlers to change and carry on with the entry alone.
TMIMEHandlerTable* HandlerTable(TNSPlugin* registry)
{
    TBrowser* owner = registry ? registry->fBrowser : nullptr;
    return owner && owner->fMIMEHandlerTable.fTree ? &owner->fMIMEHandlerTable : nullptr;
}

// Unlike HandlerTable this does not accept a null registry, so callers must have checked it.
TMIMEInfo* MIMERegistry(TNSPlugin* registry) { return registry->fBrowser ? &registry->fBrowser->fMIMEInfo : nullptr; }

// Builds one MIME entry and, when the browser knows the type, puts the plug-in handler in that
// type's place in the handler table. The new item is returned unchained; the caller links it into
// the class's list.
tova_pix NewMIMEEntry(TNSPlugin* registry, tova_pix classPix, const char* type, int32_t typeLength,
                      const char* suffixes, int32_t suffixesLength, const char* label, int32_t labelLength)
{
    TNSPlugin_MIMEEntry entry{};
    entry.fClassPix = classPix;
    entry.fMIMEType = FixedString_NewSS(type, typeLength);
    entry.fSuffixes = FixedString_NewSS(suffixes, suffixesLength);
    entry.fFileOpenName = String_NewSS(label, labelLength);
    // The tree item is requested after all three texts exist. A failure up to this point leaves no
    // item behind, and freeing the texts undoes everything.
    const tova_pix pix = entry.fMIMEType && entry.fSuffixes && entry.fFileOpenName
                             ? TTree_NewZeroItem(Tree(registry), int32_t(sizeof(entry)))
                             : tova_pix_nil;
    if (!pix) {
        FreeMIMEEntryTexts(entry);
        return tova_pix_nil;
    }
    const TMIMEInfo* mime = MIMERegistry(registry);
    // A type the browser's MIME registry does not know gives a negative id. The entry is still
    // made and can be found by name, but no handler is replaced for it.
    const int32_t id = mime ? MIMEInfo_IDFindByX(mime, type, typeLength, TOVA_MIMEFIND_NAME) : -1;
    if (TMIMEHandlerTable* table = HandlerTable(registry); table && id >= 0) {
        const tova_pix handler = TNSPlugin_ContentHandler(registry);
        tova_pix previous = tova_pix_nil;
        // The displaced handler is remembered in the entry so that TNSPlugin_SetMIMEHandler can
        // put it back when the plug-in is switched off for this type. It has to be stored before
        // the record is written to the tree below.
        if (handler && TMIMEHandlerTable_Set(table, id, handler, &previous))
            entry.fSavedHandler = previous;
    }
    TTree_WriteItem(Tree(registry), pix, entry);
    return pix;
}

// Walks the type, suffix and label lists in step, so the first parts of all three make the first
// entry, the second parts the next, and so on. The shortest list sets the number of entries: three
// types with two suffix parts and three labels give two. False means an entry could not be made;
// those already chained stay in the list for the caller to free.
bool MakeMIMEEntries(TNSPlugin* registry, const TNSPlugin_Class* cls, tova_pix classPix, tova_pix list)
{
    const TStringText types(cls->fMIMEType);
    const TStringText suffixes(cls->fSuffixes);
    const TStringText labels(cls->fFileOpenName);
    Tokens typeTokens{types.Text()};
    Tokens suffixTokens{suffixes.Text()};
    Tokens labelTokens{labels.Text()};
    for (;;) {
        const char *type = nullptr, *suffix = nullptr, *label = nullptr;
        int32_t typeLength = 0, suffixLength = 0, labelLength = 0;
        bool typeMore = false, suffixMore = false, labelMore = false;
        if (!typeTokens.Next(type, typeLength, typeMore) || !suffixTokens.Next(suffix, suffixLength, suffixMore) ||
            !labelTokens.Next(label, labelLength, labelMore))
            return true;
        const tova_pix entry =
            NewMIMEEntry(registry, classPix, type, typeLength, suffix, suffixLength, label, labelLength);
        if (!entry)
            return false;
        TTree_ChainChildBefore(Tree(registry), list, tova_pix_nil, entry);
        if (!typeMore || !suffixMore || !labelMore)
            return true;
    }
}

// Appends one entry per identifier, in the order of the text. On failure the entries made so far
// remain in the list, and the caller releases them through FreeList.
bool MakeClassIDEntries(TNSPlugin* registry, TString ids, tova_pix list)
{
    const TStringText text(ids);
    Tokens tokens{text.Text()};
    const char* id = nullptr;
    int32_t length = 0;
    bool more = false;
    while (tokens.Next(id, length, more)) {
        // The first field holds the flags, and 0 means enabled because disabling is what sets a
        // bit.
        TNSPlugin_ClassIDEntry entry{0, FixedString_NewSS(id, length)};
        const tova_pix pix = entry.fClassID ? TTree_NewZeroItem(Tree(registry), int32_t(sizeof(entry))) : tova_pix_nil;
        if (!pix) {
            if (entry.fClassID)
                TFixedString_Delete(entry.fClassID);
            return false;
        }
        TTree_WriteItem(Tree(registry), pix, entry);
        TTree_ChainChildBefore(Tree(registry), list, tova_pix_nil, pix);
    }
    return true;
}

bool ClassIDEntryIs(TNSPlugin* registry, tova_pix entry, const char* id, int32_t length)
{
    const TNSPlugin_ClassIDEntry record = TTree_ReadItem<TNSPlugin_ClassIDEntry>(Tree(registry), entry);
    const TFixedStringText text(record.fClassID);
    return SameNoCase(text.Text(), text.Length(), id, length);
}

// Frees what the class record owns, namely the strings handed over at registration. The record
// itself and its lists are left alone, so it works on a copy read from the tree.
void FreeClassStrings(const TNSPlugin_Class& cls)
{
    for (TString string : {cls.fName, cls.fDescription, cls.fMIMEType, cls.fSuffixes, cls.fClassIDs, cls.fFileOpenName})
        if (string)
            tova_std_vhandle_free(string);
    if (cls.fDLLName)
        TFixedString_Delete(cls.fDLLName);
}

// Goes from the numeric type to its name and then to the first entry of that name in any class. An
// id without a name, or a registry without a browser, gives nil.
tova_pix MIMEEntryOfID(TNSPlugin* registry, int32_t mimeTypeId)
{
    const TMIMEInfo* mime = registry ? MIMERegistry(registry) : nullptr;
    const char* text = mime ? MIMEInfo_IDToCS(mime, mimeTypeId) : nullptr;
    return text ? TNSPlugin_FindMIMEEntryInAll(registry, text, -1) : tova_pix_nil;
}

}  // namespace

// Sets up an empty registry: a bare root with the uncertain class as its first child. The record
// is zeroed without looking at it, so a registry in use must be finalized before it is initialized
// again.
tova_bool TNSPlugin_Initialize(TNSPlugin* registry, TBrowser* owner)
{
    if (!registry)
        return tova_false;
    std::memset(static_cast<void*>(registry), 0, sizeof(*registry));
    registry->fBrowser = owner;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_BROWSER);
    if (!TTree_Initialize(&registry->fTree))
        return tova_false;
    const tova_pix root = TTree_NewZeroItem(&registry->fTree, kBareItem);
    // A nil root skips this allocation, so the one test below covers both failures. fRootPix is
    // set further down, after both items exist; until then the lookups see an empty registry and
    // TNSPlugin_Finalize leaves the tree alone.
    const tova_pix uncertain = root ? TTree_NewZeroItem(&registry->fTree, int32_t(sizeof(TNSPlugin_Class))) : 0;
    if (!uncertain) {
        TTree_Finalize(&registry->fTree);
        return tova_false;
    }
    TTree_SetRoot(&registry->fTree, root);
    TTree_ChainChildBefore(&registry->fTree, root, tova_pix_nil, uncertain);
    registry->fRootPix = root;
    TNSPlugin_SetBrowserFuncs(registry);
    return tova_true;
}

void TNSPlugin_Finalize(TNSPlugin* registry)
{
    if (!registry)
        return;
    if (registry->fUserAgent)
        tova_std_memory_free(registry->fUserAgent);
    // Strings are owned by the records but allocated outside the tree, so they have to be released
    // while the items can still be read. The items need no removal one by one, as the whole tree
    // goes afterwards.
    for (tova_pix cls = ClassesFrom(registry); cls; cls = TTree_Next(Tree(registry), cls)) {
        const TNSPlugin_Class record = TTree_ReadItem<TNSPlugin_Class>(Tree(registry), cls);
        FreeClassStrings(record);
        for (tova_pix e = FirstOf(registry, cls, false); e; e = TTree_Next(Tree(registry), e))
            FreeMIMEEntry(registry, e);
        for (tova_pix e = FirstOf(registry, cls, true); e; e = TTree_Next(Tree(registry), e))
            FreeClassIDEntry(registry, e);
    }
    // A nil root means that initialization did not complete, in which case the tree was never set
    // up or has already been finalized.
    if (registry->fRootPix)
        TTree_Finalize(&registry->fTree);
    // With everything zeroed, a second call finds no user agent, classes or root and has nothing
    // to free.
    std::memset(static_cast<void*>(registry), 0, sizeof(*registry));
}

tova_bool TNSPlugin_SetUserAgent(TNSPlugin* registry, const char* text)
{
    if (!registry || !text)
        return tova_false;
    if (registry->fUserAgent)
        tova_std_memory_free(registry->fUserAgent);
    // The old text is gone by now. Clearing the pointer before the copy is attempted means a
    // failed copy leaves the registry with no user agent instead of a pointer to freed memory.
    registry->fUserAgent = nullptr;
    char* copy = tova_std_memory_copy_text(text, TOVA_NSPLUGIN_MEMORY_BROWSER);
    if (!copy)
        return tova_false;
    registry->fUserAgent = copy;
    return tova_true;
}

const char* TNSPlugin_UserAgent(const TNSPlugin* registry) { return registry ? registry->fUserAgent : nullptr; }

tova_pix TNSPlugin_UncertainClass(TNSPlugin* registry)
{
    return registry && registry->fRootPix ? TTree_FirstChild(Tree(registry), registry->fRootPix) : tova_pix_nil;
}

// Adds a class in two stages: the items and lists are built unattached, then filled in and linked,
// with the root last. Lookups start from the root, so they do not meet a half-built class. After
// success the registry frees the strings named in the record; after a false return they still
// belong to the caller.
tova_bool TNSPlugin_RegisterClass(TNSPlugin* registry, const TNSPlugin_Class* cls)
{
    if (!registry || !registry->fRootPix || !cls)
        return tova_false;
    TOVA_ASSERT(cls->fMIMEType && cls->fSuffixes && cls->fFileOpenName);
    TOVA_ASSERT(cls->fClassInitProc && cls->fClassFinProc);
    const NPPluginFuncs& f = cls->fNPPFuncs;
    // A class with a library name may come without its procedures. One without a library name has
    // to supply the listed ones at registration.
    TOVA_ASSERT(cls->fDLLName || (f.newp && f.destroy && f.setwindow && f.newstream && f.destroystream && f.asfile &&
                                  f.write && f.writeready));
    TOVA_ASSERT(cls->fSize >= sizeof(TNSPlugin_Class));
    // The size may exceed the registry's own record, since a registrar can append fields of its
    // own. A smaller value is raised to the full record so that later reads of the class stay
    // inside its item.
    const uint32_t size = cls->fSize < sizeof(TNSPlugin_Class) ? uint32_t(sizeof(TNSPlugin_Class)) : cls->fSize;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_BROWSER);
    const tova_pix classPix = TTree_NewZeroItem(Tree(registry), int32_t(size));
    const tova_pix mimeList = classPix ? TTree_NewZeroItem(Tree(registry), kBareItem) : tova_pix_nil;
    tova_pix idList = tova_pix_nil;
    bool made = mimeList && MakeMIMEEntries(registry, cls, classPix, mimeList);
    // Class identifiers are optional. Without them idList stays nil, is stored as such and is not
    // chained below.
    if (made && cls->fClassIDs) {
        idList = TTree_NewZeroItem(Tree(registry), kBareItem);
        made = idList && MakeClassIDEntries(registry, cls->fClassIDs, idList);
    }
    if (!made) {
        // Undoes whichever part was reached: FreeList ignores a nil list, and the class item may
        // itself be missing. Nothing has been chained to the class yet, so the lists must be
        // removed separately from it.
        FreeList(registry, mimeList, false);
        FreeList(registry, idList, true);
        if (classPix)
            TTree_Remove(Tree(registry), classPix);
        return tova_false;
    }
    if (void* data = TTree_LockItem(Tree(registry), classPix)) {
        // The registrar's longer record goes whole; the registry's own
        // fields are then set on a copy of its beginning.
        std::memcpy(data, cls, size);
        TNSPlugin_Class record;
        std::memcpy(&record, data, sizeof(record));
        // The stored size and list positions replace whatever the registrar's record held in those
        // fields. The copy is written back over the beginning, and the registrar's own tail stays
        // as copied.
        record.fSize = size;
        record.fMIMEListPix = mimeList;
        record.fClassIDListPix = idList;
        std::memcpy(data, &record, sizeof(record));
        TTree_UnlockItem(Tree(registry), classPix);
    }
    TTree_ChainChildBefore(Tree(registry), classPix, tova_pix_nil, mimeList);
    if (idList)
        TTree_ChainChildBefore(Tree(registry), classPix, tova_pix_nil, idList);
    TTree_ChainChildBefore(Tree(registry), registry->fRootPix, tova_pix_nil, classPix);
    return tova_true;
}

// Tries the class identifier first, then the MIME type, then the URL's suffix. outEntry names a
// MIME entry, so it stays nil when the class identifier decides.
tova_pix TNSPlugin_FindClass(TNSPlugin* registry, const char* mimeType, int32_t mimeLength, const char* classId,
                             int32_t classIdLength, const char* url, int32_t urlLength, tova_pix* outEntry)
{
    if (outEntry)
        *outEntry = tova_pix_nil;
    if (!registry)
        return tova_pix_nil;
    classIdLength = LengthOf(classId, classIdLength);
    if (classIdLength > 0) {
        const tova_pix cls = TNSPlugin_FindClassByClassID(registry, classId, classIdLength);
        const tova_pix entry = cls ? TNSPlugin_FindClassIDEntry(registry, cls, classId, classIdLength) : tova_pix_nil;
        // A disabled identifier does not end the search; the MIME type and then the URL still get
        // their chance.
        if (entry && TNSPlugin_IsEntryEnabled(registry, entry))
            return cls;
    }
    mimeLength = LengthOf(mimeType, mimeLength);
    if (mimeLength > 0) {
        if (const tova_pix entry = TNSPlugin_FindMIMEEntryInAll(registry, mimeType, mimeLength)) {
            if (outEntry)
                *outEntry = entry;
            // A known MIME type settles the matter even when its entry is disabled. The result is
            // then nil although outEntry names the entry, and the URL is not consulted. An unknown
            // type falls through to the URL.
            return TNSPlugin_EnabledClassOfMIMEEntry(registry, entry);
        }
    }
    urlLength = LengthOf(url, urlLength);
    if (urlLength <= 0)
        return tova_pix_nil;
    for (tova_pix cls = ClassesFrom(registry); cls; cls = TTree_Next(Tree(registry), cls))
        for (tova_pix e = FirstOf(registry, cls, false); e; e = TTree_Next(Tree(registry), e)) {
            const TNSPlugin_MIMEEntry entry = TTree_ReadItem<TNSPlugin_MIMEEntry>(Tree(registry), e);
            // Disabled entries are passed over here, so a later class can still take the URL. An
            // enabled entry with an empty suffix list accepts any URL, which makes the order of
            // registration decide between such classes.
            if (entry.fFlags & TOVA_NSPLUGINENTRY_DISABLED || !SuffixesMatch(entry.fSuffixes, url, urlLength))
                continue;
            if (outEntry)
                *outEntry = e;
            return cls;
        }
    return tova_pix_nil;
}

tova_pix TNSPlugin_FirstClass(TNSPlugin* registry) { return ClassesFrom(registry); }
tova_pix TNSPlugin_FirstMIMEEntry(TNSPlugin* registry, tova_pix classPix) { return FirstOf(registry, classPix, false); }
tova_pix TNSPlugin_FirstClassIDEntry(TNSPlugin* registry, tova_pix classPix)
{
    return FirstOf(registry, classPix, true);
}

tova_bool TNSPlugin_IsEntryEnabled(TNSPlugin* registry, tova_pix entry)
{
    if (!registry || !entry)
        return tova_false;
    // Both kinds of entry begin with their flags.
    return (TTree_ReadItem<uint32_t>(Tree(registry), entry) & TOVA_NSPLUGINENTRY_DISABLED) == 0 ? tova_true
                                                                                                : tova_false;
}

// Finds the first class that lists the identifier, whether or not its entry is enabled; callers
// who care test the entry themselves.
tova_pix TNSPlugin_FindClassByClassID(TNSPlugin* registry, const char* classId, int32_t length)
{
    for (tova_pix cls = ClassesFrom(registry); cls; cls = TTree_Next(Tree(registry), cls))
        if (TNSPlugin_FindClassIDEntry(registry, cls, classId, length))
            return cls;
    return tova_pix_nil;
}

tova_pix TNSPlugin_FindClassIDEntry(TNSPlugin* registry, tova_pix classPix, const char* classId, int32_t length)
{
    length = LengthOf(classId, length);
    // An empty identifier matches nothing, so a missing one cannot pick a class by accident.
    if (length <= 0)
        return tova_pix_nil;
    for (tova_pix e = FirstOf(registry, classPix, true); e; e = TTree_Next(Tree(registry), e))
        if (ClassIDEntryIs(registry, e, classId, length))
            return e;
    return tova_pix_nil;
}

void TNSPlugin_EnableClassID(TNSPlugin* registry, const char* classId, int32_t length, tova_bool enable)
{
    const tova_pix cls = TNSPlugin_FindClassByClassID(registry, classId, length);
    const tova_pix entry = cls ? TNSPlugin_FindClassIDEntry(registry, cls, classId, length) : tova_pix_nil;
    if (!entry)
        return;
    // Reads and writes just the leading flags word, leaving the identifier's string handle in the
    // item untouched.
    uint32_t flags = TTree_ReadItem<uint32_t>(Tree(registry), entry);
    flags = enable ? flags & ~TOVA_NSPLUGINENTRY_DISABLED : flags | TOVA_NSPLUGINENTRY_DISABLED;
    TTree_WriteItem(Tree(registry), entry, flags);
}

tova_pix TNSPlugin_ContentHandler(TNSPlugin* registry)
{
    TMIMEHandlerTable* table = HandlerTable(registry);
    return table ? TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_PLUGIN, 0) : tova_pix_nil;
}

// Chooses who handles a MIME type and records the choice in the plug-in's entry. Enabled with
// documents, the plug-in handler is set; enabled without, the other handler is set and the entry
// still serves lookups; disabled, the other handler returns and the lookups treat the entry as
// off.
void TNSPlugin_SetMIMEHandler(TNSPlugin* registry, int32_t mimeTypeId, tova_bool enable, tova_bool documents)
{
    const tova_pix pix = MIMEEntryOfID(registry, mimeTypeId);
    if (!pix)
        return;
    TNSPlugin_MIMEEntry entry = TTree_ReadItem<TNSPlugin_MIMEEntry>(Tree(registry), pix);
    TMIMEHandlerTable* table = HandlerTable(registry);
    const tova_pix pluginHandler = TNSPlugin_ContentHandler(registry);
    const tova_pix current = table ? TMIMEHandlerTable_Handler(table, mimeTypeId) : tova_pix_nil;
    // The handler the plug-in's stands against: the one it displaced, or the
    // one set since in its place.
    tova_pix other = entry.fSavedHandler;
    // If something else has taken the type since, that handler becomes the one to return to. Say
    // the plug-in handler is 7, the saved one 3 and the current one 5: 5 replaces 3 as saved, and
    // is set unless the plug-in is enabled for documents. If the current one is 7, the saved 3
    // stands.
    if (current != pluginHandler)
        other = entry.fSavedHandler = current;
    tova_pix chosen = documents ? pluginHandler : other;
    if (documents)
        entry.fFlags |= TOVA_NSPLUGINENTRY_DOCUMENTS;
    else
        entry.fFlags &= ~TOVA_NSPLUGINENTRY_DOCUMENTS;
    if (enable) {
        entry.fFlags &= ~TOVA_NSPLUGINENTRY_DISABLED;
    } else {
        entry.fFlags |= TOVA_NSPLUGINENTRY_DISABLED;
        // Disabling overrides the documents choice, although the documents flag is still stored as
        // asked.
        chosen = entry.fSavedHandler;
    }
    TTree_WriteItem(Tree(registry), pix, entry);
    if (table)
        (void)TMIMEHandlerTable_Set(table, mimeTypeId, chosen, nullptr);
}

tova_bool TNSPlugin_IsMIMEIDEnabled(TNSPlugin* registry, int32_t mimeTypeId)
{
    const tova_pix entry = MIMEEntryOfID(registry, mimeTypeId);
    return entry && TNSPlugin_IsEntryEnabled(registry, entry) ? tova_true : tova_false;
}

int32_t TNSPlugin_CountClasses(TNSPlugin* registry)
{
    int32_t count = 0;
    for (tova_pix cls = ClassesFrom(registry); cls; cls = TTree_Next(Tree(registry), cls))
        ++count;
    return count;
}

// Indexes follow registration order from 0 and leave out the uncertain class, matching
// TNSPlugin_CountClasses. An index past the end runs off the chain and gives nil. Forgetting a
// class shifts the later ones down, so an index is no lasting name for a class.
tova_pix TNSPlugin_ClassAt(TNSPlugin* registry, int32_t index)
{
    if (index < 0)
        return tova_pix_nil;
    tova_pix cls = ClassesFrom(registry);
    for (; cls && index > 0; --index)
        cls = TTree_Next(Tree(registry), cls);
    return cls;
}

tova_pix TNSPlugin_FindClassByName(TNSPlugin* registry, const char* name, int32_t length)
{
    length = LengthOf(name, length);
    // The null test sits in the loop condition, so a null name ends the search before any class is
    // read.
    for (tova_pix cls = ClassesFrom(registry); name && cls; cls = TTree_Next(Tree(registry), cls)) {
        const TNSPlugin_Class record = TTree_ReadItem<TNSPlugin_Class>(Tree(registry), cls);
        if (record.fName && TString_IsEqualSS(record.fName, name, length))
            return cls;
    }
    return tova_pix_nil;
}

int32_t TNSPlugin_CountMIMEEntries(TNSPlugin* registry, tova_pix classPix)
{
    int32_t count = 0;
    for (tova_pix e = FirstOf(registry, classPix, false); e; e = TTree_Next(Tree(registry), e))
        ++count;
    return count;
}

tova_pix TNSPlugin_MIMEEntryAt(TNSPlugin* registry, tova_pix classPix, int32_t index)
{
    if (index < 0)
        return tova_pix_nil;
    tova_pix e = FirstOf(registry, classPix, false);
    for (; e && index > 0; --index)
        e = TTree_Next(Tree(registry), e);
    return e;
}

// Disabled entries are found too; TNSPlugin_IsEntryEnabled or TNSPlugin_EnabledClassOfMIMEEntry
// tells them apart.
tova_pix TNSPlugin_FindMIMEEntry(TNSPlugin* registry, tova_pix classPix, const char* mimeType, int32_t length)
{
    length = LengthOf(mimeType, length);
    for (tova_pix e = FirstOf(registry, classPix, false); mimeType && e; e = TTree_Next(Tree(registry), e))
        if (MIMEEntryIs(registry, e, mimeType, length))
            return e;
    return tova_pix_nil;
}

int32_t TNSPlugin_CountAllMIMEEntries(TNSPlugin* registry)
{
    int32_t count = 0;
    for (tova_pix cls = ClassesFrom(registry); cls; cls = TTree_Next(Tree(registry), cls))
        count += TNSPlugin_CountMIMEEntries(registry, cls);
    return count;
}

// Treats the entries of all classes as one sequence by subtracting each class's count until the
// index falls inside one. With classes of 3 and 2 entries, index 4 becomes 1 after the first class
// and names the second entry of the other; index 5 ends as 0 with no class left and gives nil.
tova_pix TNSPlugin_AllMIMEEntryAt(TNSPlugin* registry, int32_t index)
{
    for (tova_pix cls = ClassesFrom(registry); index >= 0 && cls; cls = TTree_Next(Tree(registry), cls)) {
        const int32_t count = TNSPlugin_CountMIMEEntries(registry, cls);
        if (index < count)
            return TNSPlugin_MIMEEntryAt(registry, cls, index);
        index -= count;
    }
    return tova_pix_nil;
}

// The first class to list the type wins, in registration order, even if its entry is disabled and
// a later class has an enabled one.
tova_pix TNSPlugin_FindMIMEEntryInAll(TNSPlugin* registry, const char* mimeType, int32_t length)
{
    for (tova_pix cls = ClassesFrom(registry); cls; cls = TTree_Next(Tree(registry), cls))
        if (const tova_pix e = TNSPlugin_FindMIMEEntry(registry, cls, mimeType, length))
            return e;
    return tova_pix_nil;
}

// The class comes from the position stored in the entry when it was made, so no walk up the tree
// is needed. A nil entry counts as disabled and gives nil.
tova_pix TNSPlugin_EnabledClassOfMIMEEntry(TNSPlugin* registry, tova_pix entry)
{
    if (!TNSPlugin_IsEntryEnabled(registry, entry))
        return tova_pix_nil;
    return TTree_ReadItem<TNSPlugin_MIMEEntry>(Tree(registry), entry).fClassPix;
}

// A nil class gives an all-zero record, so callers can read the fields without a check of their
// own but cannot tell from the call why they are empty.
TNSPlugin_Class TNSPlugin_ReadClass(TNSPlugin* registry, tova_pix classPix)
{
    return registry && classPix ? TTree_ReadItem<TNSPlugin_Class>(Tree(registry), classPix) : TNSPlugin_Class{};
}

TNSPlugin_MIMEEntry TNSPlugin_ReadMIMEEntry(TNSPlugin* registry, tova_pix entry)
{
    return registry && entry ? TTree_ReadItem<TNSPlugin_MIMEEntry>(Tree(registry), entry) : TNSPlugin_MIMEEntry{};
}

void TNSPlugin_SetBrowserFuncs(TNSPlugin* registry)
{
    if (!registry)
        return;
    registry->fBrowserFuncs = TNSPlugin_BrowserFuncs();
    registry->fExtensionFuncs = TNSPlugin_ExtensionTable();
}

// Rewrites the registry's part of the record with one field changed; fields a registrar appended
// beyond it are left as they are.
void TNSPlugin_SetClassData(TNSPlugin* registry, tova_pix classPix, uintptr_t data)
{
    if (!registry || !classPix)
        return;
    TNSPlugin_Class cls = TTree_ReadItem<TNSPlugin_Class>(Tree(registry), classPix);
    cls.fClassData = data;
    TTree_WriteItem(Tree(registry), classPix, cls);
}

void TNSPlugin_ForgetClass(TNSPlugin* registry, tova_pix classPix)
{
    // The uncertain class has to stay, because ClassesFrom uses it as the starting point for
    // reaching the registered ones.
    if (!registry || !classPix || classPix == TNSPlugin_UncertainClass(registry))
        return;
    // The copy keeps the string handles and list positions at hand while the children are taken
    // apart, and it is what the frees below work from.
    const TNSPlugin_Class cls = TTree_ReadItem<TNSPlugin_Class>(Tree(registry), classPix);
    // Its instances go first, without calls into a class that is leaving:
    // their records would leak and their embeds would name freed items.
    for (tova_pix child = TTree_FirstChild(Tree(registry), classPix); child;) {
        // The sibling is fetched before the instance is freed, since the child cannot be relied on
        // to lead anywhere afterwards.
        const tova_pix next = TTree_Next(Tree(registry), child);
        // The two lists are children of the class just as its instances are, and are told apart by
        // position. They are freed below by FreeList, which knows their entries' strings.
        if (child != cls.fMIMEListPix && child != cls.fClassIDListPix)
            TNSPlugin_FreeInstance(registry, child);
        child = next;
    }
    FreeClassStrings(cls);
    FreeList(registry, cls.fMIMEListPix, false);
    FreeList(registry, cls.fClassIDListPix, true);
    TTree_Remove(Tree(registry), classPix);
}
