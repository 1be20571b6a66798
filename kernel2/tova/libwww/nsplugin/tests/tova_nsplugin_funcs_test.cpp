// The host functions plug-ins call: the value exchange, the user agent, the
// plug-ins' own memory, preferences through the extension table, and the
// POST buffer with its header lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"

namespace {

using namespace tova2;

// The fake plug-in's callbacks are free functions that cannot reach the fixture, so they meet the
// tests here. A test sets fSetMode and fDrawingMode to steer New, and the embed fakes append what
// they were called with to fCalls. SetUp assigns a fresh value, so no test sees another's calls.
struct Seen {
    std::vector<std::string> fCalls;
    void* fDrawingMode = reinterpret_cast<void*>(1);
    bool fSetMode = false;
};
Seen gSeen;

NPError New(NPMIMEType, NPP npp, uint16_t, int16_t, char*[], char*[], NPSavedData*)
{
    // The mode is set from inside the plug-in's own New because the host has not made the window
    // yet. The value travels as the pointer itself, not as the address of a value.
    if (gSeen.fSetMode)
        TNSPlugin_BrowserFuncs()->setvalue(npp, TOVA_NPNV_DRAWING_MODE, gSeen.fDrawingMode);
    return NPERR_NO_ERROR;
}
NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
NPError NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }
NPError DestroyStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }
void AsFile(NPP, NPStream*, const char*) {}
int32_t WriteReady(NPP, NPStream*) { return 0; }
int32_t Write(NPP, NPStream*, int32_t, int32_t length, void*) { return length; }
tova_bool Init(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void Fin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

// Records only the drawing flag, which shows the mode that reached the window's creation. The
// result is a nonzero window value that nothing here dereferences.
intptr_t MakeWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange* exchange)
{
    gSeen.fCalls.push_back("window drawing " + std::to_string(exchange->fDrawingFlag));
    return 0x31;
}
intptr_t FillRect(intptr_t target, intptr_t value, const void*, uint32_t colour)
{
    gSeen.fCalls.push_back("fill " + std::to_string(target) + " " + std::to_string(value) + " " +
                           std::to_string(colour));
    return 1;
}
// Filled by position: MakeWindow is the first entry and FillRect the seventh. The null entries
// matter as much, since the drawing test expects 0 from the operations they stand for.
const TNSPluginEmbedProcs kEmbed{MakeWindow, nullptr, nullptr, nullptr, nullptr,
                                 nullptr,    FillRect, nullptr, nullptr, nullptr};

class NSPluginFuncsTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so it brackets the whole life of
        // the registry.
        Tova2MemoryTest::SetUp();
        gSeen = Seen{};
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, nullptr));
        // These two setters take no registry: what they set outlives the fixture, which is why
        // TearDown puts both back to null.
        TNSPlugin_SetEmbedProcs(&kEmbed);
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        TNSPlugin_Class cls = nsplugin_test::FakeClass(
            "FlashTiny PlugIn", "application/x-shockwave-flash", "swf", "flash plugin file (*.swf)",
            NPPluginFuncs{60, 9, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile, WriteReady, Write, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr},
            Init, Fin);
        // A marker value that the class data test reads back through an instance's NPP.
        cls.fClassData = 0xC1A55;
        ASSERT_TRUE(TNSPlugin_RegisterClass(&fRegistry, &cls));
        fPane.fBrowser = &fBrowser;
    }
    void TearDown() override
    {
        // The instance goes before its registry. A test that destroys the instance itself must set
        // fInstance to nil, or it would be destroyed twice.
        if (fInstance)
            TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        Tova2MemoryTest::TearDown();
    }
    // Both New and the window's creation have run by the time this returns. The NPP points into
    // the instance's own record, so it is good only until the instance is destroyed. EXPECT_EQ is
    // used because the ASSERT macros need a function returning void.
    NPP Start()
    {
        TNSPluginEmbedParams p{};
        p.fType = "application/x-shockwave-flash";
        EXPECT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &fInstance), TOVA_E_OK);
        return &TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPP->fNPP;
    }
    uint32_t Mode() { return TNSPlugin_ReadInstance(&fRegistry, fInstance).fFlags & TOVA_NSPLUGIN_DRAW_MODE_MASK; }

    TBrowser fBrowser{};
    TBrowserPane fPane{};
    TNSPlugin fRegistry{};
    tova_pix fInstance = tova_pix_nil;
};

TEST_F(NSPluginFuncsTest, TablesHaveTheirSizes)
{
    // Plug-ins use the size and version to tell which entries a table has, so a change to either
    // is visible to them.
    EXPECT_EQ(TNSPlugin_BrowserFuncs()->size, 88);
    EXPECT_EQ(TNSPlugin_BrowserFuncs()->version, 9);
    EXPECT_EQ(TNPNFunc_Extensions()->fSize, 64u);
}

TEST_F(NSPluginFuncsTest, GetValueGivesOnlyTheExtensionTable)
{
    const NPP npp = Start();
    // Starts at a known address instead of null, so that the refused query can be seen to leave it
    // untouched.
    const void* out = &fRegistry;
    EXPECT_EQ(TNSPlugin_BrowserFuncs()->getvalue(npp, 1234, &out), NPERR_GENERIC_ERROR);
    EXPECT_EQ(out, &fRegistry);
    EXPECT_EQ(TNSPlugin_BrowserFuncs()->getvalue(npp, TOVA_NPNV_EXTENSION_TABLE, &out), NPERR_NO_ERROR);
    EXPECT_EQ(out, TNPNFunc_Extensions());
}

struct ModeCase {
    void* fValue;
    uint32_t fMode;
    int32_t fDrawingFlag;
};

TEST_F(NSPluginFuncsTest, DrawingModeIsChosenBeforeTheWindow)
{
    // Null is a real choice here, not a missing value: pointer 1 gives mode 1 and drawing flag 0,
    // null gives mode 2 and drawing flag 1.
    const ModeCase cases[] = {{reinterpret_cast<void*>(1), 1, 0}, {nullptr, 2, 1}};
    for (const ModeCase& c : cases) {
        gSeen = Seen{};
        gSeen.fSetMode = true;
        gSeen.fDrawingMode = c.fValue;
        const NPP npp = Start();
        EXPECT_EQ(Mode(), c.fMode);
        EXPECT_EQ(gSeen.fCalls, (std::vector<std::string>{"window drawing " + std::to_string(c.fDrawingFlag)}));
        // Once the window exists, setting the mode trips an assert but still answers
        // NPERR_NO_ERROR. An unknown variable is different: it is refused with an error.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TNSPlugin_BrowserFuncs()->setvalue(npp, TOVA_NPNV_DRAWING_MODE, nullptr), NPERR_NO_ERROR);
        EXPECT_TRUE(asserts.Saw("plugin_instance->fAWSEmbedWindow == tova_nil"));
        EXPECT_EQ(TNSPlugin_BrowserFuncs()->setvalue(npp, 1235, nullptr), NPERR_GENERIC_ERROR);
        // Start overwrites fInstance, so each round destroys its own instance first; the nil keeps
        // TearDown from doing it again after the last round.
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

TEST_F(NSPluginFuncsTest, UserAgentMemoryAndClassData)
{
    const NPP npp = Start();
    const NPNetscapeFuncs* f = TNSPlugin_BrowserFuncs();
    // With no user agent set, the plug-in gets an empty string and not a null pointer.
    EXPECT_STREQ(f->uagent(npp), "");
    ASSERT_TRUE(TNSPlugin_SetUserAgent(&fRegistry, "Tiny/2"));
    EXPECT_STREQ(f->uagent(npp), "Tiny/2");
    void* block = f->memalloc(40);
    ASSERT_TRUE(block);
    f->memfree(block);
    f->memfree(nullptr);
    EXPECT_EQ(TNPNFunc_Extensions()->fClassData(npp), 0xC1A55u);
    EXPECT_EQ(TNPNFunc_InstancePane(npp), &fPane);
    EXPECT_EQ(TNPNFunc_InstanceBrowser(npp), &fBrowser);
    // The asserts are collected from here on, as at least one of the next two calls raises one.
    // Both must still return their answers.
    TovaExpectAsserts asserts;
    EXPECT_EQ(f->memflush(100), 0u);
    EXPECT_EQ(f->write(npp, nullptr, 3, nullptr), 1);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(NSPluginFuncsTest, ExtensionTableReadsTheBrowsersPreferences)
{
    const NPP npp = Start();
    fBrowser.fPref.fValue[112] = 8080;
    fBrowser.fPref.fValue[113] = 8443;
    // This value must come out as 1 from the getter that reads it, so the raw number 257 is not
    // what the plug-in sees.
    fBrowser.fPref.fValue[135] = 0x101;
    fBrowser.fPref.fValue[133] = 1;
    fBrowser.fPref.fText[114] = String_NewCS("proxy.example");
    const TNPNFunc_ExtensionTable* x = TNPNFunc_Extensions();
    EXPECT_EQ(x->fHTTPProxyPort(npp), 8080);
    EXPECT_EQ(x->fHTTPSProxyPort(npp), 8443);
    EXPECT_EQ(x->fUseProxy(npp), 1);
    EXPECT_EQ(x->fHTTP11OverProxy(npp), 1);
    // The text comes back as a block of the plug-in's own, which the caller frees with
    // TNSPlugin_MemFree. The handle in fText stays the test's and is freed separately at the end.
    char* host = x->fProxyHost(npp);
    EXPECT_STREQ(host, "proxy.example");
    TNSPlugin_MemFree(host);
    // A text preference that was never set gives null, not an empty string.
    EXPECT_EQ(x->fNoProxyList(npp), nullptr);
    fBrowser.fPref.fText[101] = String_NewCS(".local");
    char* list = x->fNoProxyList(npp);
    EXPECT_STREQ(list, ".local");
    TNSPlugin_MemFree(list);
    for (int32_t index : {101, 114})
        tova2::tova_std_vhandle_free(fBrowser.fPref.fText[index]);
}

TEST_F(NSPluginFuncsTest, DrawingGoesToTheEmbedInterfaceWhenItHasTheOperation)
{
    const NPP npp = Start();
    // The 1 is the fake's own answer passed back, and the colour 0xFF is recorded as 255.
    EXPECT_EQ(TNPNFunc_FillRect(npp, 5, 6, nullptr, 0xFF), 1);
    EXPECT_EQ(gSeen.fCalls.back(), "fill 5 6 255");
    // The fake interface has no other drawing operation.
    EXPECT_EQ(TNPNFunc_DrawText(npp, 5, 6, 0, "a", 1, 0, 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(TNPNFunc_DrawPixelMap(npp, 5, 6, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(TNPNFunc_InvalidateRect(npp, 5, nullptr), 0);
    EXPECT_EQ(TNPNFunc_UpdateWindow(npp, 5), 0);
    // Nor a resize: the plug-in still learns its new size.
    TNSPlugin_ResizeInstance(&fRegistry, fInstance, 64, 48);
    EXPECT_EQ(TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPWindow->width, 64u);
}

struct PostCase {
    const char* fName;
    std::string fBuffer;
    int32_t fResult;
    std::vector<std::string> fHeaders;
    std::string fBody;
};

// Builds both strings from the given lengths, so it does not depend on a terminator after the name
// or value. Answering 0 lets the cutting go on, as the case with two headers shows.
int32_t Collect(void* user, const char* name, int32_t name_length, const char* value, int32_t value_length)
{
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(name, size_t(name_length)) + "=" +
                                                            std::string(value, size_t(value_length)));
    return 0;
}

TEST(NSPluginPostBufferTest, HeaderLinesComeBeforeTheBody)
{
    // In "blanks" the spaces around name and value go but the one inside "v 1" stays, and a bare
    // newline ends a line as well as CR LF does. The two lines and the empty one take 16, 8 and 1
    // bytes, so the body starts at 25. Without any line end the whole buffer is body, at offset 0.
    const PostCase cases[] = {
        {"one header", "Content-Type: text/plain\r\n\r\nhello", 0, {"Content-Type=text/plain"}, "hello"},
        {"no line end", "a=1&b=2", 0, {}, "a=1&b=2"},
        {"blanks", "  X-One :  v 1 \nX-Two:2\n\nbody\nmore", 0, {"X-One=v 1", "X-Two=2"}, "body\nmore"},
        {"no colon", "broken line\n\nbody", TOVA_E_INVAL, {}, ""},
        {"headers only", "A: b\n", 0, {"A=b"}, ""},
    };
    for (const PostCase& c : cases) {
        std::vector<std::string> headers;
        // 99 lies beyond the end of every buffer above, so if a successful call left it unset,
        // substr would throw instead of passing by chance.
        uint32_t body = 99;
        EXPECT_EQ(TNPNFunc_CutPostBuffer(c.fBuffer.data(), uint32_t(c.fBuffer.size()), Collect, &headers, &body),
                  c.fResult)
            << c.fName;
        EXPECT_EQ(headers, c.fHeaders) << c.fName;
        // The offset has a meaning only on success, so the failing case does not look at it.
        if (c.fResult == 0) {
            EXPECT_EQ(c.fBuffer.substr(body), c.fBody) << c.fName;
        }
    }
}

}  // namespace
