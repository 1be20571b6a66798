// The plug-in registry: classes, their MIME entries, the lookups over them
// and the switch between a plug-in and the handler it displaced for a type.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include "kernel/tova/libwww/nsplugin/tova_npapi_lists.h"

#include <initializer_list>

#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

// Its address is what counts, not its value: PluginHandler puts the address into the lookup key,
// so the plug-in handler is found only under a key made from this same object.
const int32_t gTNSPluginContentParser = 0;

namespace {

// The root and the entry lists hold only their children.
constexpr int32_t kBareItem = int32_t(sizeof(uint32_t));

TTree* Tree(TNSPlugin* registry) { return &registry->fTree; }

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }


// A locked view of a string's text for the scope.
struct Text {
    // The lock is taken in the constructor and given back in the destructor. Copying is deleted
    // because a copy would unlock the same string a second time. A nil string gives a nil text and
    // no unlock.
    TString fString;
    const char* fText;
    explicit Text(TString string)
        : fString(string), fText(string ? static_cast<const char*>(tova_std_vhandle_lock(string)) : nullptr)
    {
    }
    ~Text()
    {
        if (fString)
            tova_std_vhandle_unlock(fString);
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

struct FixedText {
    TFixedString fString;
    const TFixedStringBlock* fBlock;
    explicit FixedText(TFixedString string)
        : fString(string),
          fBlock(string ? static_cast<const TFixedStringBlock*>(tova_std_handle_lock(string)) : nullptr)
    {
    }
    ~FixedText()
    {
        if (fString)
            tova_std_handle_unlock(fString);
    }
    // A nil string reads as an empty range, "" with length 0, so callers can scan or compare
    // without a check of their own.
    const char* Chars() const { return fBlock ? fBlock->fText : ""; }
    int32_t Length() const { return fBlock ? fBlock->fLength : 0; }
    FixedText(const FixedText&) = delete;
    FixedText& operator=(const FixedText&) = delete;
};

// Nil for a registry that was initialised without a browser; classes can still be registered and
// looked up then, but no type is bound to the plug-in handler.
TContentHandlerTable* HandlerTable(TNSPlugin* registry)
{
    return registry->fBrowser ? registry->fBrowser->fHandlerTable : nullptr;
}

// All plug-in types share one handler in the table. Comparing a type's handler with this one
// therefore tells whether plug-ins have the type at the moment.
TContentHandler* PluginHandler(TContentHandlerTable* table)
{
    TContentHandlerKey key{};
    key.fKind = TCONTENT_HANDLER_PANE;
    key.fWords[0] = reinterpret_cast<intptr_t>(&gTNSPluginContentParser);
    return TContentHandlerTable_FindHandler(table, &key);
}

// Takes half-filled records too: NewEntry hands one over when a later string or the node could not
// be made. The displaced handler in the record is not freed, as the entry only refers to it.
void FreeEntryTexts(const TNSPlugin_MIMEEntry& entry)
{
    if (entry.fMIMEType)
        TFixedString_Delete(entry.fMIMEType);
    if (entry.fSuffixes)
        TFixedString_Delete(entry.fSuffixes);
    if (entry.fFileOpenName)
        tova_std_vhandle_free(entry.fFileOpenName);
}

// Frees the entries' texts and removes the list with them.
void FreeEntries(TNSPlugin* registry, tova_pix list)
{
    if (!list)
        return;
    // The texts are handles outside the tree, so they have to go while the nodes that name them
    // can still be read.
    for (tova_pix e = TTree_FirstChild(Tree(registry), list); e; e = TTree_Next(Tree(registry), e))
        FreeEntryTexts(TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), e));
    TTree_Remove(Tree(registry), list);
}

// The entry list is left alone here; FreeEntries has to be called for it separately.
void FreeClassTexts(const TNSPlugin_Class& cls)
{
    for (TString s : {cls.fPluginName, cls.fDescription, cls.fMIMEType, cls.fSuffixes, cls.fFileOpenName})
        if (s)
            tova_std_vhandle_free(s);
    if (cls.fDLLName)
        TFixedString_Delete(cls.fDLLName);
}

// Makes one entry and binds its type to the plug-in handler, keeping the handler it displaced in
// the entry. The new node is not in any list yet; the caller chains it. Nil means that nothing was
// kept and no binding was changed.
tova_pix NewEntry(TNSPlugin* registry, tova_pix class_pix, const char* type, int32_t type_length,
                  const char* suffixes, int32_t suffixes_length, const char* label, int32_t label_length)
{
    TNSPlugin_MIMEEntry entry{};
    entry.fClassPix = class_pix;
    entry.fMIMEType = FixedString_NewSS(type, type_length);
    // Each step runs only if the one before it worked, so a set fFileOpenName proves that all
    // three strings exist and is the only one tested before the node is made.
    entry.fSuffixes = entry.fMIMEType ? FixedString_NewSS(suffixes, suffixes_length) : TFixedString{};
    entry.fFileOpenName = entry.fSuffixes ? String_NewSS(label, label_length) : TString{};
    const tova_pix pix =
        entry.fFileOpenName ? TTree_AddZeroNode(Tree(registry), int32_t(sizeof entry)) : tova_pix_nil;
    if (!pix) {
        FreeEntryTexts(entry);
        return tova_pix_nil;
    }
    // The table is touched only once nothing can fail any more for this entry, so the failure path
    // above has no binding to undo.
    if (TContentHandlerTable* table = HandlerTable(registry)) {
        TContentHandler* handler = PluginHandler(table);
        TOVA_ASSERT_MSG(handler != nullptr, "handler_pix != tova_pix_nil");
        // A type the MIME table does not know gets -1 and is not bound; the entry is kept all the
        // same and its fHandler stays nil.
        const int32_t id = table->fMIMETable
                               ? MIMEInfo_IDFindByX(table->fMIMETable, type, type_length, TOVA_MIMEINFO_BY_TYPE)
                               : -1;
        TContentHandler* previous = nullptr;
        if (handler && id >= 0 && TContentHandlerTable_SetHandler(table, id, handler, &previous))
            entry.fHandler = previous;
    }
    // Written last, so that the stored record includes the displaced handler.
    TNSPlugin_Write(Tree(registry), pix, entry);
    return pix;
}

// False when an entry could not be made; the entries made stay in the list.
bool MakeEntries(TNSPlugin* registry, const TNSPlugin_Class* cls, tova_pix class_pix, tova_pix list)
{
    // The parts found below point into these texts, and making entries allocates in between; the
    // locks hold the texts in place until the loop is done.
    const Text types(cls->fMIMEType), suffixes(cls->fSuffixes), labels(cls->fFileOpenName);
    NPAPI_ListParts type_parts{types.fText}, suffix_parts{suffixes.fText}, label_parts{labels.fText};
    for (;;) {
        const char *type = nullptr, *suffix = nullptr, *label = nullptr;
        int32_t type_length = 0, suffix_length = 0, label_length = 0;
        bool more = false;
        // The three lists run in step and the shortest ends the work: with three types, two suffix
        // parts and three labels, the third round finds no suffix part and two entries are made.
        if (!type_parts.Next(type, type_length, more) || !suffix_parts.Next(suffix, suffix_length, more) ||
            !label_parts.Next(label, label_length, more))
            return true;
        const tova_pix entry =
            NewEntry(registry, class_pix, type, type_length, suffix, suffix_length, label, label_length);
        if (!entry)
            return false;
        // Chained at the end, so entries keep the order of the class's type list, which the
        // lookups and indexes follow.
        TTree_ChainChildAfter(Tree(registry), list, TTree_LastChild(Tree(registry), list), entry);
    }
}

// The uncertain class is the root's first child and real classes follow it. Starting at its next
// sibling keeps it out of every lookup, count and index here.
tova_pix FirstClass(TNSPlugin* registry)
{
    return registry->fUncertainPix ? TTree_Next(Tree(registry), registry->fUncertainPix) : tova_pix_nil;
}

// The list hangs on its class only through fMIMEEntries. It is nil for the uncertain class, whose
// record is all zero, so that class reads as having no entries.
tova_pix EntryList(TNSPlugin* registry, tova_pix class_pix)
{
    return class_pix ? TNSPlugin_Read<TNSPlugin_Class>(Tree(registry), class_pix).fMIMEEntries : tova_pix_nil;
}

tova_pix FirstEntry(TNSPlugin* registry, tova_pix class_pix)
{
    const tova_pix list = EntryList(registry, class_pix);
    return list ? TTree_FirstChild(Tree(registry), list) : tova_pix_nil;
}

bool EntryIs(TNSPlugin* registry, tova_pix entry, const char* type, int32_t length)
{
    return TFixedString_EqualsSS(TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), entry).fMIMEType, type, length);
}

// Only the letters A to Z are folded ('H', 72, becomes 'h', 104); other bytes must match exactly.
// Both texts must have at least length characters, which the caller checks first.
bool SameNoCase(const char* a, const char* b, int32_t length)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (int32_t i = 0; i < length; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Whether the suffix list (blanks or commas between suffixes) holds the suffix.
bool SuffixListHolds(TFixedString list, const char* suffix, int32_t length)
{
    const FixedText text(list);
    const char* at = text.Chars();
    const char* end = at + text.Length();
    const auto separator = [](char c) { return Blank(c) || c == ','; };
    // With the list "htm, html" and the suffix "html", the first round finds "htm", 3 characters
    // against 4, and goes on; the second skips the comma and the blank, finds "html" and matches.
    // Suffixes compare whole, so ".htm" does not match "htm".
    while (at < end) {
        while (at < end && separator(*at))
            ++at;
        const char* from = at;
        while (at < end && !separator(*at))
            ++at;
        // The test at > from drops the empty piece left after trailing separators, so an empty
        // suffix never matches.
        if (at > from && at - from == length && SameNoCase(from, suffix, length))
            return true;
    }
    return false;
}

void FreeUserAgent(TNSPlugin* registry)
{
    if (!registry->fUserAgent)
        return;
    // Undoes the lock that SetUserAgent left on the text; the pointer handed out by UserAgent ends
    // with it.
    tova_std_vhandle_unlock(registry->fUserAgent);
    tova_std_vhandle_free(registry->fUserAgent);
    registry->fUserAgent = TString{};
    registry->fUserAgentText = nullptr;
}

}  // namespace

// Overwrites the record without reading it, so a registry in use must go through Finalize first or
// its tree and strings are lost. After a failure fRootPix is nil, which makes Finalize do nothing
// and RegisterClass return false.
tova_bool TNSPlugin_Initialize(TNSPlugin* registry, TBrowser* browser)
{
    *registry = TNSPlugin{};
    registry->fBrowser = browser;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    if (!TTree_Init(Tree(registry)))
        return tova_false;
    registry->fRootPix = TTree_AddZeroNode(Tree(registry), kBareItem);
    // Stands for instances whose type is still open. It is a full class record, all zero, so code
    // that reads classes can read it like any other.
    registry->fUncertainPix = registry->fRootPix
                                  ? TTree_AddZeroNode(Tree(registry), int32_t(sizeof(TNSPlugin_Class)))
                                  : tova_pix_nil;
    // Covers both nodes, since this one is not even tried when the root failed.
    if (!registry->fUncertainPix) {
        TTree_Reset(Tree(registry));
        TMemNode_Done(&registry->fTree.fBag.fNode);
        *registry = TNSPlugin{};
        return tova_false;
    }
    TTree_SetRoot(Tree(registry), registry->fRootPix);
    // It must be the first child: FirstClass and TNSPlugin_ForEachInstance start from it and reach
    // the classes as its later siblings. RegisterClass keeps this true by adding at the end.
    TTree_ChainChildAfter(Tree(registry), registry->fRootPix, tova_pix_nil, registry->fUncertainPix);
    return tova_true;
}

void TNSPlugin_Finalize(TNSPlugin* registry)
{
    if (!registry->fRootPix)
        return;
    FreeUserAgent(registry);
    // The strings live outside the tree and dropping the nodes would lose their handles, so they
    // are freed first. FreeEntries removes only the entry list; the class node stays and can still
    // lead to the next one.
    for (tova_pix c = FirstClass(registry); c; c = TTree_Next(Tree(registry), c)) {
        const TNSPlugin_Class cls = TNSPlugin_Read<TNSPlugin_Class>(Tree(registry), c);
        FreeClassTexts(cls);
        FreeEntries(registry, cls.fMIMEEntries);
    }
    TTree_Reset(Tree(registry));
    TMemNode_Done(&registry->fTree.fBag.fNode);
    *registry = TNSPlugin{};
}

// The copy is made before the old text goes, so a failed allocation leaves the old text in force.
// A nil text clears it, and UserAgent then answers "".
tova_bool TNSPlugin_SetUserAgent(TNSPlugin* registry, const char* text)
{
    TString copy{};
    if (text) {
        TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
        copy = String_NewCS(text);
        if (!copy)
            return tova_false;
        // Plug-ins keep the text they were given: it stays locked, so that no
        // compaction moves it, until it is replaced.
    }
    FreeUserAgent(registry);
    registry->fUserAgent = copy;
    registry->fUserAgentText = copy ? static_cast<const char*>(tova_std_vhandle_lock(copy)) : nullptr;
    return tova_true;
}

const char* TNSPlugin_UserAgent(TNSPlugin* registry)
{
    return registry->fUserAgentText ? registry->fUserAgentText : "";
}

// Adds a class in stages and links it to the root only at the end, so no lookup meets a half-made
// one. On success the registry takes over the record's string handles, which Finalize frees; when
// it returns false they are still the caller's.
tova_bool TNSPlugin_RegisterClass(TNSPlugin* registry, const TNSPlugin_Class* cls)
{
    TOVA_ASSERT_MSG(cls->fMIMEType && cls->fSuffixes && cls->fFileOpenName,
                    "in_class->fMIMEType && in_class->fSuffixes && in_class->fFileOpenName");
    TOVA_ASSERT_MSG(cls->fClassInitProc && cls->fClassFinProc, "in_class->fClassInitProc && in_class->fClassFinProc");
    const NPPluginFuncs& f = cls->fNPPFuncs;
    // A class with a DLL name may leave these procedures empty; one without has to bring them
    // itself.
    TOVA_ASSERT_MSG(cls->fDLLName || f.newp, "in_class->fDLLName || in_class->fNPPFuncs.newp");
    TOVA_ASSERT_MSG(cls->fDLLName || f.destroy, "in_class->fDLLName || in_class->fNPPFuncs.destroy");
    TOVA_ASSERT_MSG(cls->fDLLName || f.setwindow, "in_class->fDLLName || in_class->fNPPFuncs.setwindow");
    TOVA_ASSERT_MSG(cls->fDLLName || f.newstream, "in_class->fDLLName || in_class->fNPPFuncs.newstream");
    TOVA_ASSERT_MSG(cls->fDLLName || f.destroystream, "in_class->fDLLName || in_class->fNPPFuncs.destroystream");
    TOVA_ASSERT_MSG(cls->fDLLName || f.asfile, "in_class->fDLLName || in_class->fNPPFuncs.asfile");
    TOVA_ASSERT_MSG(cls->fDLLName || f.write, "in_class->fDLLName || in_class->fNPPFuncs.write");
    TOVA_ASSERT_MSG(cls->fDLLName || f.writeready, "in_class->fDLLName || in_class->fNPPFuncs.writeready");
    TOVA_ASSERT_MSG(cls->fSize >= sizeof(TNSPlugin_Class), "in_class->fSize >= sizeof(TNSPlugin_Class)");
    // A record shorter than ours would be read past its end.
    if (!registry->fRootPix || cls->fSize < sizeof(TNSPlugin_Class) || cls->fSize > uint32_t(TOVA_VARBAG_MAX_HOLDER) -
                                                                                       sizeof(TTreeLinks))
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    // The class node comes first because each entry records its pix; its contents are filled in
    // only after the entries worked.
    const tova_pix class_pix = TTree_AddZeroNode(Tree(registry), int32_t(cls->fSize));
    const tova_pix list = class_pix ? TTree_AddZeroNode(Tree(registry), kBareItem) : tova_pix_nil;
    if (!list) {
        if (class_pix)
            TTree_Remove(Tree(registry), class_pix);
        return tova_false;
    }
    if (!MakeEntries(registry, cls, class_pix, list)) {
        // The types bound so far go back to the handlers they had.
        if (TContentHandlerTable* table = HandlerTable(registry))
            for (tova_pix e = TTree_FirstChild(Tree(registry), list); e; e = TTree_Next(Tree(registry), e)) {
                const TNSPlugin_MIMEEntry entry = TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), e);
                const FixedText type(entry.fMIMEType);
                const int32_t id = table->fMIMETable ? MIMEInfo_IDFindByX(table->fMIMETable, type.Chars(),
                                                                          type.Length(), TOVA_MIMEINFO_BY_TYPE)
                                                     : -1;
                // A type is given back only while it still goes to the plug-in handler, so types
                // that were never bound are left as they are.
                if (id >= 0 && TContentHandlerTable_Handler(table, id) == PluginHandler(table))
                    TContentHandlerTable_SetHandler(table, id, entry.fHandler, nullptr);
            }
        FreeEntries(registry, list);
        // The list is not a child of the class node, so each is removed by itself.
        TTree_Remove(Tree(registry), class_pix);
        return tova_false;
    }
    // Copies cls->fSize bytes, not sizeof, so that the part of a longer record past
    // TNSPlugin_Class is kept too.
    std::memcpy(TTree_LockItem(Tree(registry), class_pix), cls, cls->fSize);
    TTree_UnlockItem(Tree(registry), class_pix);
    TNSPlugin_Class record = TNSPlugin_Read<TNSPlugin_Class>(Tree(registry), class_pix);
    // The copy above brought the caller's fMIMEEntries along; it has to be replaced by the list
    // made here, or the entries could not be reached.
    record.fMIMEEntries = list;
    TNSPlugin_Write(Tree(registry), class_pix, record);
    TTree_ChainChildAfter(Tree(registry), registry->fRootPix, TTree_LastChild(Tree(registry), registry->fRootPix),
                          class_pix);
    return tova_true;
}

// Returns the entry, not the class; EntryClass leads on from there. The class registered first
// wins when several serve a type, and disabled entries are found too, which SetTypeHandler needs
// to enable them again.
tova_pix TNSPlugin_FindClassByMIMEType(TNSPlugin* registry, const char* type, int32_t length)
{
    if (!type)
        return tova_pix_nil;
    for (tova_pix c = FirstClass(registry); c; c = TTree_Next(Tree(registry), c))
        for (tova_pix e = FirstEntry(registry, c); e; e = TTree_Next(Tree(registry), e))
            if (EntryIs(registry, e, type, length))
                return e;
    return tova_pix_nil;
}

tova_pix TNSPlugin_EntryClass(TNSPlugin* registry, tova_pix entry)
{
    if (!entry)
        return tova_pix_nil;
    const TNSPlugin_MIMEEntry record = TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), entry);
    // This is where disabling takes effect for lookups by type: the entry is still found but leads
    // to no class.
    return record.fFlags & TOVA_NSPLUGINENTRY_DISABLED ? tova_pix_nil : record.fClassPix;
}

// Tries the type first and the suffix only when no entry has that type. A disabled entry for the
// type still counts as found, so the suffix is not tried: the result is nil while out_entry names
// the entry, which tells a disabled type from an unknown one.
tova_pix TNSPlugin_LookupClass(TNSPlugin* registry, const char* mime_type, const char* suffix, tova_pix* out_entry)
{
    tova_pix entry = tova_pix_nil;
    if (mime_type)
        entry = TNSPlugin_FindClassByMIMEType(registry, mime_type, int32_t(std::strlen(mime_type)));
    if (!entry && suffix) {
        const int32_t length = int32_t(std::strlen(suffix));
        for (tova_pix c = FirstClass(registry); c && !entry; c = TTree_Next(Tree(registry), c))
            for (tova_pix e = FirstEntry(registry, c); e && !entry; e = TTree_Next(Tree(registry), e)) {
                const TNSPlugin_MIMEEntry record = TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), e);
                // Unlike the type search, this passes over disabled entries, so a later class with
                // the same suffix can serve it.
                if (!(record.fFlags & TOVA_NSPLUGINENTRY_DISABLED) && SuffixListHolds(record.fSuffixes, suffix, length))
                    entry = e;
            }
    }
    if (out_entry)
        *out_entry = entry;
    return TNSPlugin_EntryClass(registry, entry);
}

// Chooses who gets a type. The plug-in handler is bound only with enable and prefer both set;
// otherwise the displaced handler gets the type back. Enabled but not preferred, the entry still
// leads LookupClass to its class. False means no entry has the type and nothing changed.
tova_bool TNSPlugin_SetTypeHandler(TNSPlugin* registry, int32_t mime_id, tova_bool enable, tova_bool prefer)
{
    TContentHandlerTable* table = HandlerTable(registry);
    const char* type = table && table->fMIMETable && mime_id >= 0 && mime_id < table->fMIMETable->fCount
                           ? table->fMIMETable->fTypes[mime_id]
                           : nullptr;
    const tova_pix e = type ? TNSPlugin_FindClassByMIMEType(registry, type, int32_t(std::strlen(type))) : tova_pix_nil;
    if (!e)
        return tova_false;
    TNSPlugin_MIMEEntry entry = TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), e);
    TContentHandler* plugin = PluginHandler(table);
    TContentHandler* now = TContentHandlerTable_Handler(table, mime_id);
    // The displaced handler is noted only while another one is bound. If H has the type, switching
    // the plug-in on stores H; switching it off finds the plug-in bound, keeps H and binds it
    // again. Without the test the plug-in would be stored over H and the way back lost.
    if (now != plugin || !plugin)
        entry.fHandler = now;
    TContentHandler* chosen = plugin;
    if (prefer) {
        entry.fFlags |= TOVA_NSPLUGINENTRY_PREFERRED;
    } else {
        entry.fFlags &= ~TOVA_NSPLUGINENTRY_PREFERRED;
        chosen = entry.fHandler;
    }
    if (enable) {
        entry.fFlags &= ~TOVA_NSPLUGINENTRY_DISABLED;
    } else {
        // Disabling comes after the preference and overrides it. The preferred flag is still
        // stored as given, so the entry can be disabled and preferred at once.
        chosen = entry.fHandler;
        entry.fFlags |= TOVA_NSPLUGINENTRY_DISABLED;
    }
    TNSPlugin_Write(Tree(registry), e, entry);
    TContentHandlerTable_SetHandler(table, mime_id, chosen, nullptr);
    return tova_true;
}

int32_t TNSPlugin_CountClasses(TNSPlugin* registry)
{
    int32_t n = 0;
    for (tova_pix c = FirstClass(registry); c; c = TTree_Next(Tree(registry), c))
        ++n;
    return n;
}

// Counts in order of registration from 0, without the uncertain class; a negative index or one
// past the end gives nil.
tova_pix TNSPlugin_ClassAt(TNSPlugin* registry, int32_t index)
{
    tova_pix c = index >= 0 ? FirstClass(registry) : tova_pix_nil;
    for (; c && index > 0; --index)
        c = TTree_Next(Tree(registry), c);
    return c;
}

// Of several classes with the same name, the one registered first is returned.
tova_pix TNSPlugin_ClassByName(TNSPlugin* registry, const char* name, int32_t length)
{
    for (tova_pix c = FirstClass(registry); c; c = TTree_Next(Tree(registry), c))
        if (TString_EqualsSS(TNSPlugin_Read<TNSPlugin_Class>(Tree(registry), c).fPluginName, name, length))
            return c;
    return tova_pix_nil;
}

int32_t TNSPlugin_CountEntries(TNSPlugin* registry, tova_pix class_pix)
{
    int32_t n = 0;
    for (tova_pix e = FirstEntry(registry, class_pix); e; e = TTree_Next(Tree(registry), e))
        ++n;
    return n;
}

tova_pix TNSPlugin_EntryAt(TNSPlugin* registry, tova_pix class_pix, int32_t index)
{
    tova_pix e = index >= 0 ? FirstEntry(registry, class_pix) : tova_pix_nil;
    for (; e && index > 0; --index)
        e = TTree_Next(Tree(registry), e);
    return e;
}

// Looks in this one class only and, like the search over all classes, also returns disabled
// entries.
tova_pix TNSPlugin_EntryByMIMEType(TNSPlugin* registry, tova_pix class_pix, const char* type, int32_t length)
{
    for (tova_pix e = FirstEntry(registry, class_pix); e; e = TTree_Next(Tree(registry), e))
        if (EntryIs(registry, e, type, length))
            return e;
    return tova_pix_nil;
}

int32_t TNSPlugin_CountAllEntries(TNSPlugin* registry)
{
    int32_t n = 0;
    for (tova_pix c = FirstClass(registry); c; c = TTree_Next(Tree(registry), c))
        n += TNSPlugin_CountEntries(registry, c);
    return n;
}

// Numbers the entries of all classes in one row, class after class. With classes of 2 and 3
// entries, index 3 is not below 2 and becomes 1, which is the second entry of the second class;
// index 5 becomes 3, then 0, and the loop ends with nil.
tova_pix TNSPlugin_AllEntryAt(TNSPlugin* registry, int32_t index)
{
    if (index < 0)
        return tova_pix_nil;
    for (tova_pix c = FirstClass(registry); c; c = TTree_Next(Tree(registry), c)) {
        const int32_t n = TNSPlugin_CountEntries(registry, c);
        if (index < n)
            return TNSPlugin_EntryAt(registry, c, index);
        index -= n;
    }
    return tova_pix_nil;
}

// Gives a copy: changing it does not change the registry, and the strings in it still belong to
// the registry and must not be freed. Bytes that a longer class record has past TNSPlugin_Class
// are not in it.
TNSPlugin_Class TNSPlugin_ReadClass(TNSPlugin* registry, tova_pix class_pix)
{
    return TNSPlugin_Read<TNSPlugin_Class>(Tree(registry), class_pix);
}

TNSPlugin_MIMEEntry TNSPlugin_ReadEntry(TNSPlugin* registry, tova_pix entry)
{
    return TNSPlugin_Read<TNSPlugin_MIMEEntry>(Tree(registry), entry);
}

// Books the block under the plug-ins' own memory tag, apart from the browser tag the registry uses
// for its own data. MemFree is its counterpart and ignores nil.
void* TNSPlugin_MemAlloc(uint32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    return tova_std_memory_alloc(int32_t(size));
}

void TNSPlugin_MemFree(void* pointer)
{
    if (pointer)
        tova_std_memory_free(pointer);
}

}  // namespace tova2
