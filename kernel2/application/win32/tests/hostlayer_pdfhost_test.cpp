// The PDF viewer's host side over a stand-in host object and viewer: the
// rights marker and version of files, the notices and what they do, new
// viewers, the splash and temporary copies.
#include "application/win32/hostlayer_PDFHost.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/tests/scratch_folder.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

const std::string kMarker = "talvex:redistribution prohibited";
const std::string kBody = "%PDF-1.4\r%body of the document\n";

// What the stand-in host and viewer were asked.
struct Record {
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> boxes;  // text, flags
    std::vector<std::string> logs;
    std::vector<int32_t> results;
    std::vector<void*> posted;
    int32_t answer = 7;
    bool postSucceeds = true, maySave = true, hasSavedView = false, extensionLoads = false;
    std::string password, folder, location, server, pageLocation, extensionName, localAnswerPath;
    int32_t localAnswer = 0;
    TPDFSavedView saved{3, 2, 10, 20, 90, 1};
    TPDFSavedView restored{};
    std::vector<int32_t> limits;
    std::string lastPath;
    int32_t timerMs = 0, passwordLength = -1;
};
Record* gRec;

void Call(const std::string& what) { gRec->calls.push_back(what); }

TPDFViewerHost ViewerOps()
{
    TPDFViewerHost v{};
    v.fSetLimits = [](void*, const int32_t* l, int32_t n) { gRec->limits.assign(l, l + n); };
    v.fSetOptions = [](void*, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t bytes) {
        Call("options " + std::to_string(bytes));
    };
    v.fOpenPath = [](void*, const char* p) { Call(std::string("open ") + p); };
    v.fLoadExtensionFile = [](void*, const char* p) {
        Call(std::string("load ") + p);
        return gRec->extensionLoads ? 0 : -1;
    };
    v.fSavedView = [](void*, TPDFSavedView* out) -> tova_bool {
        *out = gRec->saved;
        return gRec->hasSavedView;
    };
    v.fRestoreView = [](void*, const TPDFSavedView* view) {
        gRec->restored = *view;
        Call("restore");
    };
    v.fDefaultView = [](void*) { Call("default"); };
    v.fSetPassword = [](void*, const char* p, int32_t n) {
        gRec->passwordLength = n;
        Call("password " + std::string(p, size_t(n)));
    };
    v.fCancelOpen = [](void*) { Call("cancel"); };
    v.fContentLengthAnswer = [](void*, tova_bool yes) { Call(yes ? "length yes" : "length no"); };
    v.fContinueDrawing = [](void*) { Call("draw"); };
    v.fRestartProgress = [](void*) { Call("restart"); };
    v.fFinishPageChange = [](void*) { Call("page"); };
    v.fStoreState = [](void*, const char* p) { Call(std::string("store ") + p); };
    v.fUseExtensionData = [](void*) { Call("extension data"); };
    v.fTakeExtensionData = [](void*, const char* p) { Call(std::string("take ") + p); };
    v.fHandExtensionFile = [](void*, const char* p, char sep) { Call(std::string("hand ") + p + sep); };
    v.fDownloadInto = [](void*, const char* d, const char* n) { Call(std::string("download ") + d + " " + n); };
    v.fMaySave = [](void*) -> tova_bool { return gRec->maySave; };
    v.fSave = [](void*, const char* p) {
        gRec->lastPath = p;
        return 0;
    };
    v.fLocation = [](void*) { return gRec->location.c_str(); };
    v.fServerName = [](void*) { return gRec->server.empty() ? nullptr : gRec->server.c_str(); };
    v.fExtensionName = [](void*) { return gRec->extensionName.c_str(); };
    v.fSetHostWord = [](void*, void*, int32_t value) { Call("host word " + std::to_string(value)); };
    v.fStart = [](void*) { Call("start"); };
    v.fResumeAfterSplash = [](void*) { Call("resume"); };
    return v;
}

TPDFHostSide HostSide(const TPDFViewerHost* ops)
{
    TPDFHostSide h{};
    h.fViewerOps = ops;
    h.fMessageBox = [](void*, const char*, int32_t flags) {
        gRec->boxes.emplace_back(-1, flags);
        return gRec->answer;
    };
    h.fText = [](void*, int32_t number) {
        static std::map<int32_t, std::string> texts;
        gRec->boxes.emplace_back(number, 0);
        return (texts[number] = "text" + std::to_string(number)).c_str();
    };
    h.fPassword = [](void*, char* out, int32_t size) {
        if (gRec->password.empty())
            return 1;
        std::snprintf(out, size_t(size), "%s", gRec->password.c_str());
        return 0;
    };
    h.fSearchResult = [](void*, int32_t r) { gRec->results.push_back(r); };
    h.fDispStateChanged = [](void*) { Call("disp state"); };
    h.fAddLog = [](void*, const char* url, const char* text) { gRec->logs.push_back(std::string(url) + "|" + text); };
    h.fTemporaryPath = [](void*, char* out, int32_t size) -> tova_bool {
        std::snprintf(out, size_t(size), "%s", gRec->folder.c_str());
        return !gRec->folder.empty();
    };
    h.fLoadLocalDDF = [](void*, const char* name, char* path, int32_t size) {
        Call(std::string("local ") + name + " " + path);
        if (!gRec->localAnswerPath.empty())
            std::snprintf(path, size_t(size), "%s", gRec->localAnswerPath.c_str());
        return gRec->localAnswer;
    };
    h.fPostUserCommand = [](void*, int32_t command, void* block, void (*)(void*)) -> tova_bool {
        if (!gRec->postSucceeds || command != 101)
            return false;
        gRec->posted.push_back(block);
        return true;
    };
    h.fWakeUp = [](void*) { Call("wake"); };
    h.fHistoryBack = [](void*) -> tova_bool {
        Call("back");
        return true;
    };
    h.fStartSearch = [](void*, const char* t, int32_t n) { Call("search " + std::string(t, size_t(n))); };
    h.fRefreshPDFState = [](void*) { Call("refresh"); };
    h.fSetTimer = [](void*, int32_t id, int32_t ms, TPDFTimerProc) {
        gRec->timerMs = ms;
        Call("timer " + std::to_string(id));
    };
    h.fKillTimer = [](void*, int32_t id) { Call("kill " + std::to_string(id)); };
    h.fPageLocation = [](void*) { return gRec->pageLocation.c_str(); };
    return h;
}

class PDFHostTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gRec = &fRec;
        fOps = ViewerOps();
        fSide = HostSide(&fOps);
        PDFHost_SetHost(&fSide, &fCore);
        fFolder = *plat::SystemPathFromNative(fScratch.native());
        fRec.folder = fFolder;
    }
    void TearDown() override
    {
        for (void* block : fRec.posted)
            tova2::tova_std_memory_free(block);
        if (fCore.fSplash)
            TWWWImage_Delete(fCore.fSplash);
        PDFHost_SetHost(nullptr, nullptr);
        Tova2MemoryTest::TearDown();
    }
    std::string Path(const std::string& name) const { return fFolder + "\\" + name; }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        EXPECT_TRUE(plat::WriteWholeFile(Path(name), bytes));
        return Path(name);
    }
    static std::string Read(const std::string& path) { return plat::ReadWholeFile(path).value_or("<none>"); }
    void Handle(int32_t code, int32_t word1 = 0)
    {
        const TPDFNotice notice{code, word1, 0};
        (void)PDFUI_HandleCommand(&fCore, fCore.fViewer, &notice);
    }
    void Create() { ASSERT_EQ(PDFHost_OnViewerCreated(&fViewer), 0); }

    plat::test::ScratchFolder fScratch{"k2pdf"};
    std::string fFolder;
    Record fRec;
    TPDFViewerHost fOps{};
    TPDFHostSide fSide{};
    TPDFHostCore fCore{};
    int fViewer = 0;
};

// ---- Files ------------------------------------------------------------------------------

TEST_F(PDFHostTest, SettingAndClearingTheFlagLeavesAtMostOneMarkerAtTheStart)
{
    const std::string early = kBody.substr(0, 9) + kMarker + kBody.substr(9);
    const struct {
        const char* name;
        std::string before;
        int32_t flag;
        std::string after;
    } rows[] = {
        {"set on a plain file", kBody, 1, kMarker + kBody},
        {"set on a marked file", kMarker + kBody, 1, kMarker + kBody},
        {"set where the marker lies inside", early, 1, kMarker + kBody},
        {"cleared on a marked file", kMarker + kBody, 0, kBody},
        {"cleared inside the opening block", early, 0, kBody},
        {"cleared on a plain file", kBody, 0, kBody},
        {"past the opening block a marker is content", std::string(1100, 'x') + kMarker, 0,
         std::string(1100, 'x') + kMarker},
    };
    for (const auto& row : rows) {
        const std::string path = Put("doc.pdf", row.before);
        EXPECT_EQ(PDFFile_Copy(path.c_str(), path.c_str(), row.flag), kPDFFile_OK) << row.name;
        EXPECT_EQ(Read(path), row.after) << row.name;
        EXPECT_FALSE(plat::FileExists(Path("doc.tmp"))) << "the temporary copy is gone: " << row.name;
    }
}

TEST_F(PDFHostTest, CopiesToAnotherFileCarryTheMarkerAsAsked)
{
    const std::string source = Put("a.pdf", kMarker + kBody);
    const std::string copy = Path("b.pdf");
    EXPECT_EQ(PDFFile_Copy(source.c_str(), copy.c_str(), 0), kPDFFile_OK);
    EXPECT_EQ(Read(copy), kBody);
    EXPECT_EQ(Read(source), kMarker + kBody);
    EXPECT_EQ(PDFFile_Copy(Path("none.pdf").c_str(), copy.c_str(), 0), kPDFFile_CannotOpen);
    EXPECT_EQ(PDFFile_Copy(source.c_str(), Path("no\\such\\b.pdf").c_str(), 0), kPDFFile_CannotCreate);
    const std::string other = Put("A.PDF", "other");
    EXPECT_EQ(PDFFile_Copy(source.c_str(), other.c_str(), 1), kPDFFile_OK);
    EXPECT_EQ(Read(other), kMarker + kBody) << "names that differ in case are two files here";
    EXPECT_EQ(Read(source), kMarker + kBody);
}

// The first BREK05 handsets' traced copies, the trace in a data folder of the test's own.
class PDFCopyTraceTest : public PDFHostTest {
protected:
    void SetUp() override
    {
        PDFHostTest::SetUp();
        const char* data = std::getenv("XDG_DATA_HOME");
        fSavedData = data ? std::optional<std::string>(data) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (fScratch.native() + "/data").c_str(), 1);
        PDFFile_SetCopyTrace(tova_true);
    }
    void TearDown() override
    {
        PDFFile_SetCopyTrace(tova_false);
        if (fSavedData)
            ::setenv("XDG_DATA_HOME", fSavedData->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        PDFHostTest::TearDown();
    }
    std::optional<std::string> fSavedData;
};

const std::string kRedistribution = "\x8d\xc4\x94\x7a\x95\x7a";  // the trace's Shift_JIS words
const std::string kNotAllowed = "\x95\x73\x89\xc2";

TEST_F(PDFCopyTraceTest, EachCopyTracesItsBlockCopiesAnew)
{
    EXPECT_EQ(PDFFile_CopyTracePath(), *plat::SystemPathFromNative(fScratch.native() + "/data/nexasim/diclog.txt"));
    const std::string path = Put("doc.pdf", kBody);
    EXPECT_EQ(PDFFile_Copy(path.c_str(), path.c_str(), 1), kPDFFile_OK);
    EXPECT_EQ(Read(path), kMarker + kBody);
    EXPECT_EQ(Read(PDFFile_CopyTracePath()),
              "<<tempcpy  " + kRedistribution + " >>\n<<copy  " + kRedistribution + " " + kNotAllowed + ">>\n");
    EXPECT_EQ(PDFFile_Copy(path.c_str(), Path("b.pdf").c_str(), 0), kPDFFile_OK);
    EXPECT_EQ(Read(Path("b.pdf")), kBody);
    EXPECT_EQ(Read(PDFFile_CopyTracePath()), "<<copy  " + kRedistribution + " >>\n");
    // Without the trace the file is left as it was.
    PDFFile_SetCopyTrace(tova_false);
    EXPECT_EQ(PDFFile_Copy(path.c_str(), Path("c.pdf").c_str(), 1), kPDFFile_OK);
    EXPECT_EQ(Read(PDFFile_CopyTracePath()), "<<copy  " + kRedistribution + " >>\n");
}

TEST_F(PDFCopyTraceTest, ATracedCopyReportsWhatFailed)
{
    const std::string source = Put("a.pdf", kMarker + kBody);
    EXPECT_EQ(TDocCopy_CopyWithMarker(Path("none.pdf").c_str(), Path("b.pdf").c_str(), "copy", tova_true),
              kPDFFile_CannotOpen);
    EXPECT_EQ(TDocCopy_CopyWithMarker(source.c_str(), Path("no\\such\\b.pdf").c_str(), "copy", tova_true),
              kPDFFile_CannotCreate);
    // A write that fails is reported, not taken for a copy: files may grow
    // to 8 bytes only while it runs.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t tooLarge = TDocCopy_CopyWithMarker(source.c_str(), Path("big.pdf").c_str(), "copy", tova_false);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(tooLarge, kPDFFile_WriteError);
    // The temporary copy keeps the marker as it stands.
    EXPECT_EQ(TDocCopy_CopyWithMarker(source.c_str(), Path("t.pdf").c_str(), "tempcpy", tova_true), kPDFFile_OK);
    EXPECT_EQ(Read(Path("t.pdf")), kMarker + kBody);
    EXPECT_EQ(TDocCopy_CopyWithMarker(source.c_str(), Path("c.pdf").c_str(), "copy", tova_true), kPDFFile_OK);
    EXPECT_EQ(Read(Path("c.pdf")), kBody);
}

TEST_F(PDFHostTest, TheTemporaryNameAvoidsFilesThatExist)
{
    const std::string source = Put("doc.v1.pdf", kBody);
    char name[kPDFFile_PathBytes];
    ASSERT_TRUE(PDFFile_MakeTempName(source.c_str(), name, sizeof name));
    EXPECT_EQ(std::string(name), Path("doc.v1.tmp"));
    Put("doc.v1.tmp", "taken");
    ASSERT_TRUE(PDFFile_MakeTempName(source.c_str(), name, sizeof name));
    EXPECT_EQ(std::string(name), source + ".tmp1");
    Put("doc.v1.pdf.tmp1", "taken");
    ASSERT_TRUE(PDFFile_MakeTempName(source.c_str(), name, sizeof name));
    EXPECT_EQ(std::string(name), source + ".tmp2");
    EXPECT_FALSE(PDFFile_MakeTempName(source.c_str(), name, int32_t(source.size() + 5))) << "no room for the NUL";
    EXPECT_TRUE(PDFFile_MakeTempName(source.c_str(), name, int32_t(source.size() + 6)));
    EXPECT_FALSE(PDFFile_MakeTempName(source.c_str(), name, 0));
    const std::string japanese = Put("\x95\x5C.pdf", kBody);
    ASSERT_TRUE(PDFFile_MakeTempName(japanese.c_str(), name, sizeof name));
    EXPECT_EQ(std::string(name), Path("\x95\x5C.tmp")) << "a trail byte 0x5C is no separator";
    EXPECT_FALSE(PDFFile_MakeTempName(Path("none.pdf").c_str(), name, sizeof name));
    fRec.folder.clear();
    EXPECT_FALSE(PDFFile_MakeTempName(source.c_str(), name, sizeof name));
    EXPECT_EQ(PDFFile_Copy(source.c_str(), source.c_str(), 1), kPDFFile_NoTempCopy);
    EXPECT_EQ(Read(source), kBody);
}

TEST_F(PDFHostTest, TheFlagAndTheSizeFollowTheMarkerInTheOpeningBlock)
{
    const std::string marked = Put("m.pdf", kMarker + kBody), plain = Put("p.pdf", kBody);
    const std::string late = Put("late.pdf", std::string(1000, 'x') + kMarker), empty = Put("e.pdf", "");
    const int64_t length = int64_t(kBody.size());
    const struct {
        std::string path;
        int32_t result, flag;
        int64_t size0, size1;
    } rows[] = {
        {marked, 0, 1, length, length + 32},
        {plain, 0, 0, length, length + 32},
        {late, 0, 0, 1032, 1064},
        {empty, 3, -1, 0, 32},
        {Path("none.pdf"), 1, -1, -1, -1},
        {"/dev/null", 3, -1, -1, -1},
    };
    for (const auto& row : rows) {
        int32_t flag = -1;
        EXPECT_EQ(PDFFile_IsProhibited(row.path.c_str(), &flag), row.result) << row.path;
        EXPECT_EQ(flag, row.flag) << row.path;
        EXPECT_EQ(PDFFile_SizeForFlag(row.path.c_str(), 0), row.size0) << row.path;
        EXPECT_EQ(PDFFile_SizeForFlag(row.path.c_str(), 1), row.size1) << row.path;
    }
}

TEST_F(PDFHostTest, TheVersionIsTheRestOfTheHeaderLine)
{
    const struct {
        std::string bytes;
        int32_t result;
        const char* version;
    } rows[] = {
        {"%PDF-1.4\rrest", 0, "1.4"},
        {"%PDF-1.3\n%\xE2\xE3\xCF\xD3\n1 0 obj\r", 0, "1.3"},
        {"junk%PDF-1.7\r\n", 0, "1.7"},
        {"%PDF-1.4", 4, ""},
        {"%PDF1.4\r", 4, ""},
        {"", 4, ""},
        {std::string(1020, ' ') + "%PDF-1.4\r", 4, ""},
    };
    for (const auto& row : rows) {
        const std::string path = Put("v.pdf", row.bytes);
        char version[16] = {};
        EXPECT_EQ(PDFFile_GetVersion(path.c_str(), version, sizeof version), row.result) << row.bytes;
        EXPECT_STREQ(version, row.version) << row.bytes;
    }
    char version[16] = {};
    EXPECT_EQ(PDFFile_GetVersion(Path("none.pdf").c_str(), version, sizeof version), 1);
    const std::string path = Put("v.pdf", "%PDF-1.4\r");
    EXPECT_EQ(PDFFile_GetVersion(path.c_str(), version, 3), 0);
    EXPECT_STREQ(version, "1.") << "what fits of it";
    version[0] = 'x';
    EXPECT_EQ(PDFFile_GetVersion(path.c_str(), version, 0), 0);
    EXPECT_EQ(version[0], 'x') << "no room: nothing written";
}

// ---- Notices ----------------------------------------------------------------------------

TEST_F(PDFHostTest, NoticesAreQueuedButCreationDeletionAndStateGoAtOnce)
{
    const TPDFNotice created{0, 0, 0}, state{18, 4, 5}, search{22, -9, 0}, deleted{1, 0, 0};
    EXPECT_EQ(PDFHost_OnNotice(&fViewer, &created), 0);
    EXPECT_EQ(fCore.fViewer, &fViewer);
    fRec.calls.clear();
    EXPECT_EQ(PDFHost_OnNotice(&fViewer, &state), 0);
    EXPECT_EQ(PDFHost_OnNotice(&fViewer, &search), 0);
    ASSERT_EQ(fRec.posted.size(), 2u);
    EXPECT_EQ(fRec.calls, std::vector<std::string>{"disp state"}) << "only code 18 tells the main program at once";
    EXPECT_TRUE(fRec.results.empty()) << "nothing is handled inside the viewer's call";
    const auto* queued = static_cast<const TPDFQueuedNotice*>(fRec.posted[1]);
    EXPECT_EQ(queued->fViewer, &fViewer);
    EXPECT_EQ(queued->fNotice.fCode, 22);
    PDFHost_HandleQueued(queued);
    EXPECT_EQ(fRec.results, std::vector<int32_t>{2});
    EXPECT_EQ(PDFHost_OnNotice(&fViewer, &deleted), 0);
    EXPECT_EQ(fCore.fViewer, nullptr);
    PDFHost_HandleQueued(queued);
    EXPECT_EQ(fRec.results.size(), 1u) << "no viewer: nothing happens";

    fRec.postSucceeds = false;
    EXPECT_EQ(PDFHost_OnNotice(&fViewer, &search), -6) << "a block that cannot be posted goes";
    fRec.postSucceeds = true;
    Tova2FailEachAllocation([&] { return PDFHost_OnNotice(&fViewer, &search) == 0; }, [] {});
}

TEST_F(PDFHostTest, ASearchEndReportsItsResult)
{
    Create();
    const struct {
        int32_t word1, result;
    } rows[] = {{0, 0}, {-5, 1}, {-9, 2}};
    for (const auto& row : rows) {
        fRec.results.clear();
        Handle(22, row.word1);
        EXPECT_EQ(fRec.results, std::vector<int32_t>{row.result}) << row.word1;
    }
    fRec.results.clear();
    Handle(22, -3);
    EXPECT_TRUE(fRec.results.empty());
}

TEST_F(PDFHostTest, EachErrorIsLoggedOncePerDocument)
{
    Create();
    fRec.location = "http://example.test/docs/report.pdf";
    Handle(35);
    Handle(35);
    Handle(30);
    EXPECT_EQ(fRec.logs, (std::vector<std::string>{"|PDF Error [report.pdf] : text106",
                                                   "|PDF Error [report.pdf] : text121"}));
    EXPECT_EQ(PDFHost_ErrorReported(&fCore, 35), 1);
    EXPECT_EQ(PDFHost_ErrorReported(&fCore, 36), 0);
    Create();
    fRec.location.clear();
    Handle(35);
    Handle(49);
    EXPECT_EQ(fRec.logs.size(), 4u) << "a new viewer starts a new list";
    EXPECT_EQ(fRec.logs[2], "|PDF Error : text106");
    EXPECT_EQ(fRec.logs[3], "|PDF Error : text120");
}

TEST_F(PDFHostTest, QuestionsAndWarningsUseTheirTextsAndBoxes)
{
    Create();
    fRec.location = "http://example.test/a.pdf";
    const struct {
        int32_t code, text, flags;
        bool back;
    } rows[] = {{4, 93, 2052, false},  {6, 94, 2052, false}, {8, 94, 2052, false}, {7, 101, 1, true},
                {9, 96, 257, false},   {28, 96, 257, false}, {10, 97, 257, false}, {11, 98, 257, false},
                {16, 98, 257, true},   {51, 98, 257, true}};
    for (const auto& row : rows) {
        fRec.boxes.clear();
        fRec.calls.clear();
        fCore.fHistoryBack = false;
        fRec.answer = 7;
        Handle(row.code);
        EXPECT_EQ(fRec.boxes, (std::vector<std::pair<int32_t, int32_t>>{{row.text, 0}, {-1, row.flags}}))
            << row.code;
        EXPECT_EQ(!fRec.calls.empty() && fRec.calls[0] == "back", row.back) << row.code;
        EXPECT_EQ(bool(fCore.fHistoryBack), row.back) << row.code;
    }
    fRec.lastPath.clear();
    fRec.answer = 6;
    Handle(4);
    EXPECT_EQ(fRec.lastPath, fFolder + "\\a.pdf") << "yes saves a temporary copy";
    fRec.answer = 7;
    fRec.calls.clear();
    Handle(5);
    fRec.answer = 6;
    Handle(5);
    EXPECT_EQ(fRec.calls, (std::vector<std::string>{"length no", "length yes"}));
}

TEST_F(PDFHostTest, APasswordIsUsedUpToThirtyTwoBytesAndARefusalCancels)
{
    Create();
    fRec.calls.clear();
    fRec.password = std::string(40, 'p');
    Handle(2);
    EXPECT_EQ(fRec.passwordLength, 32);
    fRec.password = "secret";
    Handle(3);
    fRec.password.clear();
    Handle(2);
    EXPECT_EQ(fRec.calls, (std::vector<std::string>{"password " + std::string(32, 'p'), "password secret", "cancel"}));
}

TEST_F(PDFHostTest, ProgressSearchAndStateNotices)
{
    Create();
    std::snprintf(fCore.fExtensionPath, sizeof fCore.fExtensionPath, "C:/ext/doc.ddf");
    std::snprintf(fCore.fSearchText, sizeof fCore.fSearchText, "word");
    fCore.fSearchLength = 4;
    fRec.calls.clear();
    for (int32_t code : {13, 14, 19, 20, 21, 25, 27, 12, 17, 23, 24, 26, 29})
        Handle(code);
    for (int32_t code : {19, 21, 25, 27})
        Handle(code, -2);
    EXPECT_EQ(fRec.calls,
              (std::vector<std::string>{"draw", "restart", "store C:\\ext\\doc.ddf", "wake", "search word", "page"}));
    EXPECT_TRUE(fCore.fSearchPending);
    fCore.fSearchLength = 0;
    fRec.calls.clear();
    Handle(25);
    EXPECT_TRUE(fRec.calls.empty()) << "no search text is pending";
}

// ---- Viewers, the splash, temporary copies ----------------------------------------------

TEST_F(PDFHostTest, ANewViewerIsConfiguredOpensThePendingPathAndShowsTheSplash)
{
    std::snprintf(fCore.fPendingPath, sizeof fCore.fPendingPath, "C:\\docs\\my%%20doc.pdf");
    fCore.fOpenRequested = true;
    fCore.fSplashRequested = true;
    fCore.fReportedCount = 3;
    Create();
    EXPECT_EQ(fRec.limits, (std::vector<int32_t>{0, 204800, 716800, 2147483647, 2147483647, 2097152, 262144, 512000}));
    EXPECT_EQ(fRec.calls,
              (std::vector<std::string>{"options 855", "open C:\\docs\\my%20doc.pdf", "timer 5", "host word 12",
                                        "load C:\\docs\\my doc.ddf", "default", "refresh"}));
    EXPECT_EQ(fRec.timerMs, 1500);
    ASSERT_TRUE(fCore.fSplash);
    EXPECT_EQ(TWWWImage_Width(fCore.fSplash), 168);
    EXPECT_EQ(TWWWImage_Height(fCore.fSplash), 224);
    EXPECT_FALSE(fCore.fOpenRequested || fCore.fSplashRequested || fCore.fPendingPath[0]);
    EXPECT_EQ(fCore.fReportedCount, 0);
    EXPECT_TRUE(fCore.fReady);

    fRec.calls.clear();
    PDFHost_SplashTimer();
    EXPECT_FALSE(fCore.fSplash);
    EXPECT_EQ(fRec.calls, (std::vector<std::string>{"kill 5", "resume", "wake"}));
}

TEST_F(PDFHostTest, ANewViewerStartsInPDFModeOrFromItsExtensionFile)
{
    fCore.fPDFMode = 1;
    Create();
    EXPECT_EQ(fRec.calls.back(), "refresh");
    EXPECT_EQ(fRec.calls[fRec.calls.size() - 2], "start");
    fCore.fPDFMode = 0;
    fRec.extensionLoads = true;
    fRec.calls.clear();
    Create();
    EXPECT_EQ(fRec.calls[fRec.calls.size() - 2], "start");
    fRec.extensionLoads = false;
    fRec.hasSavedView = true;
    fRec.calls.clear();
    Create();
    EXPECT_EQ(fRec.calls[fRec.calls.size() - 2], "restore");
    EXPECT_EQ(fRec.restored.fZoomType, 4) << "the saved zoom type 2 is the viewer's 4";
}

TEST_F(PDFHostTest, TheSplashPictureIsNoneForBrokenBytes)
{
    const uint8_t broken[] = {0xFF, 0xD8, 0xFF, 0xD9};
    EXPECT_FALSE(PDFUtil_BREK2_SplashStartSK3Viewer(broken, sizeof broken, 168, 224));
    EXPECT_FALSE(PDFUtil_BREK2_SplashStartSK3Viewer(nullptr, 0, 168, 224));
}

TEST_F(PDFHostTest, ZoomTypesOfExtensionFilesMapToTheViewers)
{
    const int32_t rows[][2] = {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {0, 2}, {5, 2}, {-1, 2}};
    for (const auto& row : rows)
        EXPECT_EQ(PDFHost_ZoomTypeFromDDF(row[0]), row[1]) << row[0];
}

TEST_F(PDFHostTest, ADocumentReadyOnAPageFromTheNetworkUsesItsExtensionData)
{
    Create();
    fRec.pageLocation = "http://example.test/a.pdf";
    fRec.hasSavedView = true;
    fRec.calls.clear();
    Handle(50);
    EXPECT_EQ(fRec.calls, (std::vector<std::string>{"extension data", "restore"}));
    EXPECT_EQ(fRec.restored.fZoomType, 4);
    EXPECT_EQ(fRec.restored.fPage, 3);
}

TEST_F(PDFHostTest, ADocumentReadyOnALocalPageAsksTheMainProgram)
{
    Create();
    fRec.pageLocation = "file:///C:/docs/a.pdf";
    const struct {
        std::string name;
        int32_t answer;
        std::vector<std::string> calls;
    } rows[] = {
        {"a.ddf", 0, {"local a.ddf C:/docs/a.pdf", "extension data", "default"}},
        {"ext:sub/a.ddf", 0, {"local ext:sub/a.ddf C:/docs/a.pdf", "take C:/docs/sub/a.ddf"}},
        {"list.Bdf", 1, {"local list.Bdf C:/docs/a.pdf", "download list.Bdf download.pdf"}},
        {"other.ddf", 1, {"local other.ddf C:/docs/a.pdf", "default", "hand other.ddf\\"}},
    };
    for (const auto& row : rows) {
        fRec.extensionName = row.name;
        fRec.localAnswer = row.answer;
        fRec.calls.clear();
        Handle(50);
        EXPECT_EQ(fRec.calls, row.calls) << row.name;
    }
    EXPECT_STREQ(fCore.fPDFPath, "download.pdf");

    fRec.pageLocation = "file:///C:/docs/\x95\x5C.pdf";
    fRec.extensionName = "ext:x.ddf";
    fRec.calls.clear();
    Handle(50);
    EXPECT_EQ(fRec.calls.back(), "take C:/docs/x.ddf") << "a trail byte 0x5C is no separator";
    fRec.localAnswerPath = "D:\\other\\b.pdf";
    Handle(50);
    EXPECT_EQ(fRec.calls.back(), "take D:\\other/x.ddf") << "the main program's path is the one used";
}

TEST_F(PDFHostTest, ATemporaryCopyIsNamedByAPlainFileNameOnly)
{
    const struct {
        const char* location;
        const char* server;
        const char* name;
    } rows[] = {
        {"http://example.test/dir/report.v2.pdf", "", "report.v2.pdf"},
        {"http://example.test/get?id=7", "", "get?id=7.pdf"},
        {"http://example.test/x", "manual.pdf", "manual.pdf"},
        {"http://example.test/x", "..\\..\\Windows\\evil.pdf", "evil.pdf"},
        {"http://example.test/x", "../../etc/passwd", "passwd.pdf"},
        {"http://example.test/x", "C:autoexec.bat", "autoexec.pdf"},
        {"http://example.test/x", "..", "..pdf"},
        {"http://example.test/x", "\x95\x5C.pdf", "\x95\x5C.pdf"},
    };
    Create();
    for (const auto& row : rows) {
        char name[kPDFFile_PathBytes];
        ASSERT_TRUE(PDFHost_TempFileName(row.location, row.server, name, sizeof name)) << row.server;
        EXPECT_STREQ(name, row.name) << row.server;
        fRec.location = row.location;
        fRec.server = row.server;
        ASSERT_EQ(PDFHost_SaveToTempPDF(&fViewer), 0);
        EXPECT_EQ(fRec.lastPath, fFolder + "\\" + row.name) << row.server;
        EXPECT_EQ(std::string(fCore.fPDFPath), fRec.lastPath);
    }
}

TEST_F(PDFHostTest, AViewerThatRefusesToSaveGetsTheUnsupportedBox)
{
    Create();
    fRec.maySave = false;
    fRec.lastPath = "unchanged";
    EXPECT_NE(PDFHost_SaveToTempPDF(&fViewer), 0);
    EXPECT_EQ(fRec.lastPath, "unchanged");
    EXPECT_TRUE(fCore.fHistoryBack);
    EXPECT_EQ(fRec.boxes, (std::vector<std::pair<int32_t, int32_t>>{{98, 0}, {-1, 257}}));
}

}  // namespace
