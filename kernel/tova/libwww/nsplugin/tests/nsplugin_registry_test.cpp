// The registry: classes made from their registrars' lists, the lookup by
// class identifier, type and suffix, the switches and the read-only views.
#include <string>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tests/nsplugin_class_support.h"

namespace {

// This and the stubs down to Write answer success, or a plausible count, without touching their
// arguments. They only fill the procedure table of a class record, because the tests below look at
// the registry and not at a running instance.
NPError New(NPMIMEType, NPP, uint16_t, int16_t, char*[], char*[], NPSavedData*) { return NPERR_NO_ERROR; }
NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
NPError NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }
NPError DestroyStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }
void AsFile(NPP, NPStream*, const char*) {}
int32_t WriteReady(NPP, NPStream*) { return 1024; }
// Answering the full length says the whole block was taken: 500 bytes offered give 500 back.
int32_t Write(NPP, NPStream*, int32_t, int32_t len, void*) { return len; }
tova_bool Init(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void Fin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

// Builds a record whose six texts are handles. They stay the caller's to free until registration
// succeeds. With null ids the class gets no identifier entries, as Gamma shows in the first test.
TNSPlugin_Class Record(const char* name, const char* types, const char* suffixes, const char* labels,
                       const char* ids)
{
    TNSPlugin_Class cls = PluginClassRecord(name, "", types, suffixes, labels, ids, Init, Fin);
    // The values are positional, so their order must follow the members of NPPluginFuncs. The
    // members after write (print, event, urlnotify and the rest) are not listed and therefore
    // start out null.
    cls.fNPPFuncs = NPPluginFuncs{60, 0, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile, WriteReady,
                                  Write};
    return cls;
}

// Meant for a record that was not registered; the tests never call it after a successful
// registration. A null handle is skipped, since a record built while memory ran out may lack some
// texts. The fields are not cleared, so call it once for a record.
void FreeRecord(const TNSPlugin_Class& cls)
{
    for (TString s : {cls.fName, cls.fDescription, cls.fMIMEType, cls.fSuffixes, cls.fFileOpenName, cls.fClassIDs})
        if (s)
            tova_std_vhandle_free(s);
}

class RegistryTest : public BrowserWithWindowTest {
protected:
    TNSPlugin* Registry() { return TBrowser_PluginRegistry(&fBrowser); }
    // Registers a class and answers its pix, or nil when registration failed.
    // TNSPlugin_RegisterClass itself tells only success, so the pix is found by position.
    tova_pix Register(const char* name, const char* types, const char* suffixes, const char* labels,
                      const char* ids = nullptr)
    {
        // The count has to be read before registering: a new class goes to the end, so the old
        // count is its index. With one class present, before is 1 and the new class is at index 1.
        const int32_t before = TNSPlugin_CountClasses(Registry());
        const TNSPlugin_Class cls = Record(name, types, suffixes, labels, ids);
        if (!TNSPlugin_RegisterClass(Registry(), &cls)) {
            // Registration did not take the texts, so they are released here.
            FreeRecord(cls);
            return tova_pix_nil;
        }
        return TNSPlugin_ClassAt(Registry(), before);
    }
    // Answers the type text of an entry as a copy, or an empty string when its record holds no
    // type text.
    std::string TypeOf(tova_pix entry)
    {
        const TNSPlugin_MIMEEntry record = TNSPlugin_ReadMIMEEntry(Registry(), entry);
        if (!record.fMIMEType)
            return "";
        // The text begins TOVA_FIXEDSTRING_TEXT bytes into the block. The pointer is good only
        // while the handle is locked, which is why the string is copied before the unlock.
        const char* text = static_cast<const char*>(tova_std_handle_lock(record.fMIMEType)) + TOVA_FIXEDSTRING_TEXT;
        std::string copy(text);
        tova_std_handle_unlock(record.fMIMEType);
        return copy;
    }
    // Runs the full lookup with -1 for each length, as the texts are NUL-terminated. A caller that
    // does not care about the matching entry leaves out the last argument, and the answer goes to
    // a local that is dropped.
    tova_pix Find(const char* type, const char* id, const char* url, tova_pix* entry = nullptr)
    {
        tova_pix ignored = tova_pix_nil;
        return TNSPlugin_FindClass(Registry(), type, -1, id, -1, url, -1, entry ? entry : &ignored);
    }
};

TEST_F(RegistryTest, ClassesAreMadeFromTheirListsInStepAndCountedWithoutTheUncertainClass)
{
    // A new registry already holds its uncertain class, yet the count is 0. Indexes and totals
    // below therefore start with the first registered class.
    EXPECT_EQ(TNSPlugin_CountClasses(Registry()), 0);
    EXPECT_NE(TNSPlugin_UncertainClass(Registry()), tova_pix_nil);
    // Two separators are at work here: "|" parts the entries, while the comma stays inside one
    // suffix list. Alpha gets two entries, application/x-a with "a1, a2" and application/x-b with
    // "b1". The blanks at the ends of the parts must not reach the stored types.
    const tova_pix a = Register("Alpha", " application/x-a | application/x-b ", "a1, a2|b1", "A files|B files",
                                "clsid:AAA| clsid:BBB ");
    // Three types, two suffix lists: the shortest list decides the count.
    const tova_pix c = Register("Gamma", "application/x-c|application/x-d|application/x-e", "c|", "C|D|E");
    ASSERT_NE(a, tova_pix_nil);
    ASSERT_NE(c, tova_pix_nil);
    EXPECT_EQ(TNSPlugin_FirstClass(Registry()), a);
    EXPECT_EQ(TNSPlugin_CountClasses(Registry()), 2);
    // Two classes have the indexes 0 and 1, so 2 is the first one past the end. Both it and a
    // negative index answer nil.
    EXPECT_EQ(TNSPlugin_ClassAt(Registry(), 2), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_ClassAt(Registry(), -1), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_CountMIMEEntries(Registry(), a), 2);
    // The list "c|" cuts into "c" and an empty last part, because a part is still due after a "|".
    // Two suffix lists against three types leave two entries, and application/x-e gets none.
    EXPECT_EQ(TNSPlugin_CountMIMEEntries(Registry(), c), 2);
    EXPECT_EQ(TNSPlugin_CountAllMIMEEntries(Registry()), 4);
    // The overall index runs through the classes in the order of registration, and through each
    // class's entries in list order: 0 and 1 are Alpha's, 2 and 3 Gamma's.
    const char* all[] = {"application/x-a", "application/x-b", "application/x-c", "application/x-d"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(TypeOf(TNSPlugin_AllMIMEEntryAt(Registry(), i)), all[i]) << i;
    EXPECT_EQ(TNSPlugin_AllMIMEEntryAt(Registry(), 4), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_MIMEEntryAt(Registry(), c, 1), TNSPlugin_FindMIMEEntry(Registry(), c, "APPLICATION/X-D", -1));
    EXPECT_EQ(TNSPlugin_FindMIMEEntryInAll(Registry(), "application/x-e", -1), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_FirstClassIDEntry(Registry(), c), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_FindClassByName(Registry(), "Gamma", -1), c);
    EXPECT_EQ(TNSPlugin_FindClassByName(Registry(), "gamma", -1), tova_pix_nil) << "names count case";
    // An entry leads back to its class, which TBrowser_SetNSPluginClassUserData depends on to get
    // from a type to a class.
    EXPECT_EQ(TNSPlugin_ReadMIMEEntry(Registry(), TNSPlugin_FirstMIMEEntry(Registry(), c)).fClassPix, c);
}

TEST_F(RegistryTest, TheClassIdentifierThenTheTypeThenTheSuffixDecide)
{
    const tova_pix a = Register("Alpha", "application/x-a|application/x-b", "a1, a2|b1", "A|B", "clsid:AAA|clsid:BBB");
    // An empty suffix text still counts as one part, so the class gets its one entry, with a
    // suffix list that matches whatever suffix the URL has.
    const tova_pix any = Register("Any", "application/x-any", "", "Any");
    ASSERT_NE(any, tova_pix_nil);
    const tova_pix b = TNSPlugin_FindMIMEEntry(Registry(), a, "application/x-b", -1);
    // In each row fEntry tells whether a MIME entry is expected beside the class. A match by class
    // identifier leaves it nil, since neither a type nor a suffix was used to decide.
    const struct {
        const char* fName;
        const char *fType, *fID, *fURL;
        tova_pix fClass;
        bool fEntry;
    } rows[] = {
        {"a class identifier, case aside", "application/x-any", "CLSID:bbb", nullptr, a, false},
        {"an unknown identifier goes on to the type", "application/x-any", "clsid:zzz", nullptr, any, true},
        {"the type, case aside", "Application/X-A", nullptr, "http://h/x.b1", a, true},
        {"an unknown type goes on to the suffix", "text/zzz", nullptr, "http://h/d.e/x.A2", a, true},
        {"the text after the last dot", nullptr, nullptr, "http://h/x.a1.b1", a, true},
        {"an empty suffix list takes any URL", nullptr, nullptr, "http://h/x.zz", any, true},
        {"nothing given", "", "", "", tova_pix_nil, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // Starts as something other than nil, so that a row expecting nil shows the lookup has
        // written it.
        tova_pix entry = 1;
        EXPECT_EQ(Find(row.fType, row.fID, row.fURL, &entry), row.fClass);
        EXPECT_EQ(entry != tova_pix_nil, row.fEntry);
    }
    // The rows only tell nil from not nil. Here the suffix b1 must give the second entry of Alpha,
    // the one it was listed with.
    tova_pix entry = tova_pix_nil;
    Find(nullptr, nullptr, "http://h/x.b1", &entry);
    EXPECT_EQ(entry, b);
    // A switched-off identifier leaves the choice to the type.
    TNSPlugin_EnableClassID(Registry(), "clsid:BBB", -1, tova_false);
    EXPECT_FALSE(TNSPlugin_IsEntryEnabled(Registry(), TNSPlugin_FindClassIDEntry(Registry(), a, "clsid:bbb", -1)));
    // The plain search by identifier ignores the switch; the full lookup in Find is what honours
    // it.
    EXPECT_EQ(TNSPlugin_FindClassByClassID(Registry(), "clsid:bbb", -1), a) << "found, enabled or not";
    EXPECT_EQ(Find("application/x-any", "clsid:BBB", nullptr), any);
    EXPECT_EQ(Find("application/x-any", "clsid:AAA", nullptr), a) << "only that identifier is off";
    TNSPlugin_EnableClassID(Registry(), "clsid:bbb", -1, tova_true);
    EXPECT_EQ(Find("application/x-any", "clsid:BBB", nullptr), a);
}

TEST_F(RegistryTest, ASwitchedOffTypeFindsNoClassAndIsSkippedBySuffix)
{
    const int32_t pdf = TOVA_MIMEID_PDF;
    // The type text is taken from the browser's own MIME table, so the entry belongs to the very
    // id that is switched below.
    const char* type = MIMEInfo_IDToCS(&fBrowser.fMIMEInfo, pdf);
    ASSERT_NE(type, nullptr);
    const tova_pix viewer = Register("Viewer", type, "pdf", "Documents");
    const tova_pix other = Register("Other", "application/x-other", "pdf", "Others");
    ASSERT_NE(other, tova_pix_nil);
    TNSPlugin_SetMIMEHandler(Registry(), pdf, tova_false, tova_true);
    EXPECT_FALSE(TNSPlugin_IsMIMEIDEnabled(Registry(), pdf));
    tova_pix entry = tova_pix_nil;
    // The type matches Viewer's entry, which is off. The lookup stops there with no class but
    // still reports the entry, and Other is not tried although it lists pdf too.
    EXPECT_EQ(Find(type, nullptr, "http://h/a.pdf", &entry), tova_pix_nil) << "the type decides, even off";
    EXPECT_NE(entry, tova_pix_nil);
    // Without a type the suffix decides, and the search passes over the switched-off entry to the
    // next one listing pdf.
    EXPECT_EQ(Find(nullptr, nullptr, "http://h/a.pdf"), other);
    EXPECT_EQ(TNSPlugin_EnabledClassOfMIMEEntry(Registry(), entry), tova_pix_nil);
    TNSPlugin_SetMIMEHandler(Registry(), pdf, tova_true, tova_true);
    EXPECT_TRUE(TNSPlugin_IsMIMEIDEnabled(Registry(), pdf));
    // Both classes list pdf and both are on again, so the one registered first wins.
    EXPECT_EQ(Find(nullptr, nullptr, "http://h/a.pdf"), viewer);
    EXPECT_FALSE(TNSPlugin_IsMIMEIDEnabled(Registry(), TOVA_MIMEID_GIF)) << "no plug-in shows it";
}

TEST_F(RegistryTest, TheHandlerSwitchChoosesThePlugInOrTheHandlerItDisplaced)
{
    const int32_t pdf = TOVA_MIMEID_PDF;
    TMIMEHandlerTable* table = &fBrowser.fMIMEHandlerTable;
    // Must be read before the registration, which replaces the handler of the type.
    const tova_pix before = TMIMEHandlerTable_Handler(table, pdf);
    ASSERT_NE(Register("Viewer", MIMEInfo_IDToCS(&fBrowser.fMIMEInfo, pdf), "pdf", "Documents"), tova_pix_nil);
    const tova_pix plugin = TNSPlugin_ContentHandler(Registry());
    ASSERT_NE(plugin, tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, pdf), plugin) << "registration makes the plug-in the handler";
    const tova_pix entry = TNSPlugin_FindMIMEEntryInAll(Registry(), MIMEInfo_IDToCS(&fBrowser.fMIMEInfo, pdf), -1);
    // The entry remembers the handler it displaced, and that is what gets put back whenever the
    // plug-in steps aside.
    EXPECT_EQ(TNSPlugin_ReadMIMEEntry(Registry(), entry).fSavedHandler, before);
    // The rows run in order on one entry, each starting from the state the last one left. The
    // plug-in is the handler only when both switches are true, while the flags record the two
    // separately: off with documents keeps both bits.
    const struct {
        bool fEnable, fDocuments;
        bool fPlugin;
        uint32_t fFlags;
    } rows[] = {
        {true, false, false, 0},
        {true, true, true, TOVA_NSPLUGINENTRY_DOCUMENTS},
        {false, true, false, TOVA_NSPLUGINENTRY_DOCUMENTS | TOVA_NSPLUGINENTRY_DISABLED},
        {true, true, true, TOVA_NSPLUGINENTRY_DOCUMENTS},
        {false, false, false, TOVA_NSPLUGINENTRY_DISABLED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fEnable << row.fDocuments);
        TNSPlugin_SetMIMEHandler(Registry(), pdf, row.fEnable, row.fDocuments);
        EXPECT_EQ(TMIMEHandlerTable_Handler(table, pdf), row.fPlugin ? plugin : before);
        EXPECT_EQ(TNSPlugin_ReadMIMEEntry(Registry(), entry).fFlags, row.fFlags);
        EXPECT_EQ(bool(TNSPlugin_ShowsDocuments(&fBrowser, pdf)), row.fPlugin);
    }
    // A handler set in the plug-in's place since becomes the one it stands against.
    const tova_pix own = TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_TEXT, 0);
    // The table is changed behind the registry's back. The next switch to the plug-in must save
    // this handler, so that stepping aside restores own and not the older before.
    ASSERT_TRUE(TMIMEHandlerTable_Set(table, pdf, own, nullptr));
    TNSPlugin_SetMIMEHandler(Registry(), pdf, tova_true, tova_true);
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, pdf), plugin);
    TNSPlugin_SetMIMEHandler(Registry(), pdf, tova_true, tova_false);
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, pdf), own);
}

TEST_F(RegistryTest, ALongerRecordIsKeptWholeAndAFailedRegistrationLeavesNothing)
{
    // The base comes first, so a pointer to it is also a pointer to the whole record.
    struct Longer {
        TNSPlugin_Class fBase;
        uint32_t fOwn;
    };
    Longer longer{Record("Long", "application/x-l", "l", "L", "clsid:L"), 0xC0FFEEu};
    // The size tells registration how many bytes to keep; it has to cover fOwn as well as the
    // base.
    longer.fBase.fSize = sizeof(longer);
    longer.fBase.fClassData = 77;
    ASSERT_TRUE(TNSPlugin_RegisterClass(Registry(), &longer.fBase));
    const tova_pix cls = TNSPlugin_FirstClass(Registry());
    EXPECT_EQ(TTree_ReadItem<Longer>(&Registry()->fTree, cls).fOwn, 0xC0FFEEu);
    EXPECT_EQ(TNSPlugin_ReadClass(Registry(), cls).fClassData, 77u);
    // The first function makes the attempt and answers whether it succeeded; the second checks
    // what a failure left. More would add one class and two entries, so totals of 1 mean only Long
    // is there.
    TovaFailEachAllocation(
        [&] {
            const TNSPlugin_Class record = Record("More", "application/x-m|application/x-n", "m|n", "M|N", "a|b");
            // Running out of memory can leave any of the texts null, so all six are checked before
            // the record is offered for registration.
            const bool texts = record.fName && record.fDescription && record.fMIMEType && record.fSuffixes &&
                               record.fFileOpenName && record.fClassIDs;
            const bool made = texts && TNSPlugin_RegisterClass(Registry(), &record);
            if (!made)
                FreeRecord(record);
            return made;
        },
        [&] {
            EXPECT_EQ(TNSPlugin_CountClasses(Registry()), 1);
            EXPECT_EQ(TNSPlugin_CountAllMIMEEntries(Registry()), 1);
        });
}

TEST_F(RegistryTest, ARecordWithoutItsProceduresIsReportedAndStillRegistered)
{
    // Each pass lacks two procedures, writeready and either the init or the fin procedure, which
    // makes two reports. The second pass registers the same name and type again and is accepted
    // too.
    for (int which = 0; which < 2; ++which) {
        TNSPlugin_Class cls = Record("Bare", "application/x-bare", "bare", "Bare", nullptr);
        if (which == 0)
            cls.fClassInitProc = nullptr;
        else
            cls.fClassFinProc = nullptr;
        cls.fNPPFuncs.writeready = nullptr;
        TovaExpectAsserts asserts;
        EXPECT_TRUE(TNSPlugin_RegisterClass(Registry(), &cls));
        EXPECT_EQ(asserts.Count(), 2u) << which;
    }
}

}  // namespace
