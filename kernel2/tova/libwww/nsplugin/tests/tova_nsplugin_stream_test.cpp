// Plug-in streams: the plug-in gets its stream once the content's type is
// known, the data as the plug-in is ready for it or as a file, and the end
// of the stream with the content's reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"
#include "tova/libwww/nsplugin/tova_nsplugin_stream.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"

namespace {

using namespace tova2;

// A content type is an index into this array: 0 is text/html and 1 is the flash type that kFlash
// names.
const char* const kTypes[] = {"text/html", "application/x-shockwave-flash"};
// The 2 is the length of kTypes and has to change with it. The type test relies on 2 being the
// first index outside the registry.
const TMIMERegistry kMIME{kTypes, 2, nullptr};
constexpr int32_t kFlash = 1;

// Links the free callback functions with the tests: fStreamType, fReady and fTake steer the fake
// plug-in's answers, and the other fields record what the host did.
struct Seen {
    std::vector<std::string> fCalls;
    uint16_t fStreamType = TOVA_NP_NORMAL;
    // The number of bytes WriteReady offers to take. With 4, ten bytes arrive as writes of 4, 4
    // and 2.
    int32_t fReady = 4;
    int32_t fTake = -1;  // what Write answers, -1: all it got
    std::string fData;
    std::string fFile;
};
Seen gSeen;

NPError New(NPMIMEType, NPP, uint16_t, int16_t, char*[], char*[], NPSavedData*) { return NPERR_NO_ERROR; }
NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
// The answer put in stype decides how the host delivers the data: by writes, as a file, or both.
NPError NewStream(NPP, NPMIMEType type, NPStream* stream, NPBool, uint16_t* stype)
{
    gSeen.fCalls.push_back(std::string("newstream ") + type + " " + stream->url);
    *stype = gSeen.fStreamType;
    return NPERR_NO_ERROR;
}
NPError DestroyStream(NPP, NPStream*, NPError reason)
{
    gSeen.fCalls.push_back("destroystream " + std::to_string(reason));
    return NPERR_NO_ERROR;
}
// Reads the file inside the callback, while the host still keeps it, and at most 64 bytes of it,
// which is enough for the short bodies used here.
void AsFile(NPP, NPStream*, const char* name)
{
    gSeen.fCalls.push_back("asfile");
    if (FILE* f = std::fopen(name, "rb")) {
        char buffer[64];
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        gSeen.fFile.assign(buffer, n);
        std::fclose(f);
    }
}
int32_t WriteReady(NPP, NPStream*) { return gSeen.fReady; }
// Keeps just the bytes it claims to have taken, so a byte the host skips or sends twice shows up
// in fData. fTake must not be larger than the length offered, or the append would read past the
// data.
int32_t Write(NPP, NPStream*, int32_t offset, int32_t length, void* data)
{
    gSeen.fCalls.push_back("write " + std::to_string(offset) + " " + std::to_string(length));
    const int32_t taken = gSeen.fTake < 0 ? length : gSeen.fTake;
    gSeen.fData.append(static_cast<const char*>(data), size_t(taken));
    return taken;
}
tova_bool Init(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void Fin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

// TempName hands out a pointer into this string, so it must not change while a stream may hold the
// name.
std::string gTmpName;
const char* TempName(TBrowserPane*) { return gTmpName.c_str(); }
// Nothing is freed, as the name belongs to gTmpName; the call is just recorded. The file test's
// lists do not contain it, so the host must still hold the name when the stream comes to rest.
void FreeTempName(TBrowserPane*, const char*) { gSeen.fCalls.push_back("free name"); }
TNSPluginEmbedProcs MakeEmbed()
{
    TNSPluginEmbedProcs procs{};
    procs.fTempFileName = TempName;
    procs.fFreeTempFileName = FreeTempName;
    return procs;
}
const TNSPluginEmbedProcs kEmbed = MakeEmbed();

// Leaves each test with a stream ready to step: its instance waits for a type, and its content has
// a URL but no bytes and no known type yet. Tests move it on with Arrive for the content and Step
// or RunToRest for the host.
class NSPluginStreamTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gSeen = Seen{};
        // The process id keeps test runs side by side from sharing a file, and the remove below
        // clears what an earlier run may have left.
        gTmpName = ::testing::TempDir() + "nsplugin_stream_" + std::to_string(::getpid()) + ".tmp";
        std::remove(gTmpName.c_str());
        ASSERT_TRUE(fHandlers.SetUp(&kMIME, &fBrowser));
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, &fBrowser));
        TNSPlugin_SetEmbedProcs(&kEmbed);
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        const TNSPlugin_Class cls = nsplugin_test::FakeClass(
            "FlashTiny PlugIn", "application/x-shockwave-flash", "swf", "flash plugin file (*.swf)",
            NPPluginFuncs{60, 9, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile, WriteReady, Write, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr},
            Init, Fin);
        ASSERT_TRUE(TNSPlugin_RegisterClass(&fRegistry, &cls));
        // An embed whose type its stream tells: it waits under the uncertain class.
        TNSPluginEmbedParams p{};
        p.fHidden = tova_true;
        ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &fInstance), TOVA_E_OK);
        fURL = FixedString_NewCS("http://example.test/movie");
        fStream.fURL = fURL;
        // The content carries the flash index from the start, but the host must not act on it
        // until Arrive sets TOVA_SPEC_TYPE_KNOWN.
        fStream.fContent = TBrowserContent_NewForURL(nullptr, fURL, kFlash, 0);
        ASSERT_TRUE(fStream.fContent);
        // The instance is linked after the init, here and wherever a test starts the stream anew.
        // The URL and content are set once, before it, and those tests go on using them after a
        // further init.
        TNSPlugin_InitStream(&fStream, tova_true);
        fStream.fNPInstancePix = fInstance;
    }
    void TearDown() override
    {
        // The stream is tidied while its content and instance still exist, and the instance goes
        // before the registry. fStream.fURL is a plain copy of fURL, so the string is deleted
        // once, through fURL.
        TNSPlugin_TidyStream(&fPane, &fStream);
        TContent_Release(fStream.fContent);
        TFixedString_Delete(fURL);
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        fHandlers.TearDown();
        std::remove(gTmpName.c_str());
        Tova2MemoryTest::TearDown();
    }
    // The content's bytes so far, its type known.
    void Arrive(const std::string& bytes, bool done)
    {
        // The argument is the whole body so far, not the next piece: the old body is freed and
        // replaced. To add "def" after "abc", a test would pass "abcdef".
        TContent* c = fStream.fContent;
        TContentSpec_ChangeFlag(c->fSpec, TOVA_SPEC_TYPE_KNOWN, tova_true);
        TContentCoreSpec* core = c->fSpec->fCore;
        if (core->fBody)
            tova2::tova_std_vhandle_free(core->fBody);
        // The extra byte keeps the allocation from being empty when there are no bytes. It is not
        // part of the content, as fCurrentLength below counts just the bytes given.
        core->fBody = tova2::tova_std_vhandle_alloc(int32_t(bytes.size()) + 1);
        std::memcpy(tova2::tova_std_vhandle_lock(core->fBody), bytes.data(), bytes.size());
        tova2::tova_std_vhandle_unlock(core->fBody);
        core->fCurrentLength = int32_t(bytes.size());
        // Set last, when body and length already agree. Passing false also clears the flag, so a
        // finished content can be made unfinished again.
        TContentSpec_ChangeFlag(c->fSpec, TOVA_SPEC_DONE, done ? tova_true : tova_false);
    }
    int32_t Step() { return TNSPlugin_StreamStep(&fRegistry, &fPane, &fStream); }
    // Steps for as long as the host answers 0, that is, has more to do at once. The limit of 20
    // keeps a stream that never comes to rest from hanging the test.
    void RunToRest()
    {
        for (int i = 0; i < 20 && Step() == 0; ++i) {
        }
    }

    TBrowser fBrowser{};
    nsplugin_test::HandlerTable fHandlers;
    TNSPlugin fRegistry{};
    TBrowserPane fPane{};
    tova_pix fInstance = tova_pix_nil;
    TFixedString fURL{};
    TNSPluginStream fStream{};
};

TEST_F(NSPluginStreamTest, NormalStreamGetsDataAsThePluginIsReady)
{
    // Without a known type the host can only wait, and the plug-in hears nothing.
    EXPECT_EQ(Step(), TOVA_NSPLUGIN_WAIT_IDLE);
    EXPECT_TRUE(gSeen.fCalls.empty());
    Arrive("0123456789", false);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    // The content is not done, so running out of bytes must leave the stream open in WRITE and not
    // end it.
    RunToRest();
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    // The same ten bytes in a new body, now marked done. The expected offsets run 0, 4, 8 and do
    // not start over, so the host goes on from its own offset and only the end is left to report.
    Arrive("0123456789", true);
    RunToRest();
    EXPECT_EQ(gSeen.fCalls,
              (std::vector<std::string>{"newstream application/x-shockwave-flash http://example.test/movie",
                                        "write 0 4", "write 4 4", "write 8 2", "destroystream 0"}));
    EXPECT_EQ(gSeen.fData, "0123456789");
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_DESTROYED);
}

TEST_F(NSPluginStreamTest, PluginNotReadyGetsNothingThatStep)
{
    // A ready answer of 0 means "not now". Although the content is already done, the stream must
    // neither end nor lose its data.
    gSeen.fReady = 0;
    Arrive("abc", true);
    Step();
    Step();
    EXPECT_EQ(fStream.fOffset, 0);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    EXPECT_EQ(gSeen.fCalls.size(), 1u);  // no write, only the new stream
    gSeen.fReady = 100;
    // Now the plug-in is ready but Write takes 0 of the 3 bytes. That is no error either: the
    // stream stays in WRITE, and the next step offers the same bytes again, which brings the
    // offset to 3.
    gSeen.fTake = 0;
    Step();
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    gSeen.fTake = -1;
    Step();
    EXPECT_EQ(fStream.fOffset, 3);
}

struct FileCase {
    uint16_t fType;
    std::vector<std::string> fCalls;
};

TEST_F(NSPluginStreamTest, FileStreamsGetTheDataAsAFile)
{
    // ASFILEONLY gets no writes at all, while ASFILE gets the data both ways, the file after the
    // last write. With 100 bytes ready, the five of "hello" go in a single write.
    const FileCase cases[] = {
        {TOVA_NP_ASFILEONLY, {"asfile", "destroystream 0"}},
        {TOVA_NP_ASFILE, {"write 0 5", "asfile", "destroystream 0"}},
    };
    for (const FileCase& c : cases) {
        // Tidied before gSeen is reset, so that calls made while cleaning up the previous round
        // are not counted in this one.
        TNSPlugin_TidyStream(&fPane, &fStream);
        gSeen = Seen{};
        gSeen.fStreamType = c.fType;
        gSeen.fReady = 100;
        TNSPlugin_InitStream(&fStream, tova_true);
        fStream.fNPInstancePix = fInstance;
        Arrive("hello", true);
        RunToRest();
        gSeen.fCalls.erase(gSeen.fCalls.begin());  // newstream
        EXPECT_EQ(gSeen.fCalls, c.fCalls) << c.fType;
        EXPECT_EQ(gSeen.fFile, "hello") << c.fType;
    }
}

struct TypeCase {
    int32_t fType;
    const char* fText;
};

TEST_F(NSPluginStreamTest, StreamTypeTextComesFromTheMIMERegistry)
{
    // Index 2 is just past the two registered types and -1 is no type; both fall back to the same
    // text, so the plug-in is never given a null type.
    const TypeCase cases[] = {{0, "text/html"},
                              {1, "application/x-shockwave-flash"},
                              {2, "application/x-unknown-content-type"},
                              {-1, "application/x-unknown-content-type"}};
    // An instance that knew its type from its embed.
    TNSPluginEmbedParams p{};
    p.fHidden = tova_true;
    p.fType = "application/x-shockwave-flash";
    // Its class is settled before any stream starts, so the text/html case reaches NewStream too,
    // although only the flash class is registered.
    tova_pix started = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &started), TOVA_E_OK);
    for (const TypeCase& c : cases) {
        gSeen = Seen{};
        TNSPlugin_TidyStream(&fPane, &fStream);
        TNSPlugin_InitStream(&fStream, tova_true);
        fStream.fNPInstancePix = started;
        // The load's type and the content's own: none (-1) is no type at all.
        TContent_StoreContentType(fStream.fContent, c.fType, tova_false);
        TContent_StoreContentType(fStream.fContent, c.fType, tova_true);
        Arrive("x", false);
        Step();
        // Stops here if no call was made, as the next line reads the first entry.
        ASSERT_FALSE(gSeen.fCalls.empty()) << c.fType;
        EXPECT_EQ(gSeen.fCalls[0], std::string("newstream ") + c.fText + " http://example.test/movie") << c.fType;
    }
    // The stream goes before the instance it is linked to. TearDown knows only fInstance, so this
    // one is destroyed here, and it tidies the stream again, which must therefore be harmless to
    // repeat.
    TNSPlugin_TidyStream(&fPane, &fStream);
    TNSPlugin_DestroyInstance(&fRegistry, started);
}

TEST_F(NSPluginStreamTest, FileStreamWithoutMemoryEndsAndLeavesNothing)
{
    gSeen.fStreamType = TOVA_NP_ASFILEONLY;
    // The body is made outside the callbacks, so its own allocation is not among those made to
    // fail.
    Arrive("hello", true);
    Tova2FailEachAllocation(
        [&] {
            // Each attempt starts the stream anew and drops the earlier calls, so "asfile" is
            // counted for this attempt alone. Whichever allocation fails, the stream has to reach
            // DESTROYED or END and not hang halfway.
            TNSPlugin_InitStream(&fStream, tova_true);
            fStream.fNPInstancePix = fInstance;
            gSeen.fCalls.clear();
            RunToRest();
            const bool whole = std::count(gSeen.fCalls.begin(), gSeen.fCalls.end(), "asfile") == 1;
            EXPECT_TRUE(fStream.fState == TOVA_NPSTREAMINC_DESTROYED || fStream.fState == TOVA_NPSTREAMINC_END);
            // A failed attempt is tidied at once; a whole one is left to the last callback.
            if (!whole)
                TNSPlugin_TidyStream(&fPane, &fStream);
            return whole;
        },
        [&] {}, [&] { TNSPlugin_TidyStream(&fPane, &fStream); });
}

TEST_F(NSPluginStreamTest, ContentWithoutTypeEndsWithoutStream)
{
    // Sets the flag directly because Arrive would also make the type known. As NewStream was never
    // called, no DestroyStream may follow.
    TContentSpec_ChangeFlag(fStream.fContent->fSpec, TOVA_SPEC_DONE, tova_true);
    EXPECT_EQ(Step(), TOVA_NSPLUGIN_WAIT_IDLE);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_END);
    EXPECT_TRUE(gSeen.fCalls.empty());
}

TEST_F(NSPluginStreamTest, AbortWhileWritingDestroysTheStreamOnce)
{
    Arrive("0123456789", false);
    // The first step opens the stream and the second is for writing, so the abort comes in the
    // middle of the data.
    Step();
    Step();
    TNSPlugin_AbortStream(&fRegistry, &fPane, &fStream);
    // An aborted stream rests in END, whereas one that ran to its finish rests in DESTROYED. The
    // reason differs as well: 1 here, 0 there.
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_END);
    EXPECT_EQ(gSeen.fCalls.back(), "destroystream 1");
    EXPECT_EQ(std::count(gSeen.fCalls.begin(), gSeen.fCalls.end(), "destroystream 1"), 1);
    EXPECT_TRUE(TContent_IsAbort(fStream.fContent));
}

TEST_F(NSPluginStreamTest, ClosingAStreamThatNeverStartedEndsIt)
{
    TovaExpectAsserts asserts;
    // With no plug-in stream to close, the call asserts but still reports success and ends the
    // stream at once, without a further step.
    EXPECT_EQ(TNPNFunc_CloseStream(&fStream), NPERR_NO_ERROR);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_END);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(NSPluginStreamTest, ClosingAStartedStreamEndsItThroughTheErrorPath)
{
    Arrive("0123", false);
    Step();
    EXPECT_EQ(TNPNFunc_CloseStream(&fStream), NPERR_NO_ERROR);
    // For a started stream, closing just marks it as failed. The next step does the ending and
    // lets go of fNPStream, so the stream's owner has to step it once more.
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_ERROR);
    EXPECT_EQ(Step(), TOVA_NSPLUGIN_WAIT_IDLE);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_END);
    EXPECT_FALSE(fStream.fNPStream);
}

}  // namespace

namespace {

// The operator extension ends the stream behind a page inclusion it is done
// with: a plug-in stream inclusion's stream ends in 7 whatever its state,
// a second end changes nothing, and an inclusion of another kind is left
// alone.
class EndStreamInclusionTest : public NSPluginStreamTest {
protected:
    void SetUp() override
    {
        NSPluginStreamTest::SetUp();
        // The depot class comes first, then the binding to the pane, then the setup; TearDown
        // undoes them in reverse. The depot also goes before the base fixture's stream, because an
        // inclusion may still point to it.
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        TPageDepot_Bind(&fPane.fPageDepot, &fDepotClass, &fPane);
        ASSERT_TRUE(TPageDepot_Setup(&fPane.fPageDepot, tova_false));
    }
    void TearDown() override
    {
        TPageDepot_Tidy(&fPane.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        NSPluginStreamTest::TearDown();
    }
    // Makes an inclusion of the given type in the pane's depot and returns its index. Only a
    // plug-in stream inclusion gets a pointer to fStream, which stays the fixture's own.
    tova_pix Inclusion(int32_t type)
    {
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(TPageDepot_NewInclusion(&fPane.fPageDepot, type, fURL, nullptr, 0, &made), TOVA_E_OK);
        // A local copy: the type set in it reaches the depot only through the write below.
        TPageInclusion incl{};
        EXPECT_TRUE(TPageDepot_ReadInclusion(&fPane.fPageDepot, made, &incl));
        incl.fInclusionType = int16_t(type);
        TPageDepot_WriteInclusion(&fPane.fPageDepot, made, &incl);
        if (type == TOVA_PAGEINCL_TYPE_NSP_STREAM) {
            TPageStreamFields fields{};
            fields.fPluginStream = &fStream;
            DepotItem_WriteFields(&fPane.fPageDepot, made, &fields);
        }
        return made;
    }
    void End(tova_pix inclusion) { TNSPlugin_EndStreamInclusion(&fRegistry, &fPane, inclusion); }
    TPageDepotClass fDepotClass{};
};

TEST_F(EndStreamInclusionTest, APluginStreamInclusionEndsItsStream)
{
    const tova_pix inclusion = Inclusion(TOVA_PAGEINCL_TYPE_NSP_STREAM);
    // A stream the plug-in is reading is destroyed with the content's reason.
    Arrive("0123", false);
    EXPECT_EQ(Step(), 0);
    ASSERT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    // Drops the newstream entry, so the list below holds what the ending alone caused.
    gSeen.fCalls.clear();
    End(inclusion);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_END);
    EXPECT_EQ(gSeen.fCalls, std::vector<std::string>{"destroystream 1"});
    // Ended once more, or ended from any other state, it rests in 7 with no
    // further call to the plug-in.
    for (const int32_t state : {int32_t(TOVA_NPSTREAMINC_END), int32_t(TOVA_NPSTREAMINC_WAIT),
                                int32_t(TOVA_NPSTREAMINC_DESTROYED), int32_t(TOVA_NPSTREAMINC_ERROR)}) {
        gSeen.fCalls.clear();
        // Only the state is forced. The plug-in was already told at the first end, so no state,
        // not even ERROR, may lead to a second destroystream.
        fStream.fState = state;
        End(inclusion);
        EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_END) << state;
        EXPECT_TRUE(gSeen.fCalls.empty()) << state;
    }
}

const TPageStreamFields kNoStream{};

TEST_F(EndStreamInclusionTest, AnotherKindOfInclusionIsLeftAlone)
{
    for (const int32_t type : {TOVA_PAGEINCL_TYPE_IMAGE, TOVA_PAGEINCL_TYPE_STYLESHEET}) {
        // No stream is open behind this state; it is a marker that would turn into END if the call
        // touched the stream.
        fStream.fState = TOVA_NPSTREAMINC_WRITE;
        End(Inclusion(type));
        EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE) << type;
    }
    End(tova_pix_nil);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    // A stream inclusion the host has no stream behind.
    const tova_pix bare = Inclusion(TOVA_PAGEINCL_TYPE_NSP_STREAM);
    // Replaces the pointer to fStream that Inclusion has just stored, so the type matches but
    // there is no stream to end.
    DepotItem_WriteFields(&fPane.fPageDepot, bare, &kNoStream);
    End(bare);
    EXPECT_EQ(fStream.fState, TOVA_NPSTREAMINC_WRITE);
    // Undoes the forced state before TearDown tidies the stream, which was never opened in this
    // test.
    fStream.fState = TOVA_NPSTREAMINC_WAIT;
}

}  // namespace
