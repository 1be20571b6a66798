// Test support of the browser core: a browser set up with one window.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"
#include "tova/libwww/browser/tova_browser_pane.h"

// A copy of the text in the tank for a record that takes it over (a history
// entry's URL or title); nullptr when the tank has no room.
inline char* TankCopy(const std::string& text)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(text.size() + 1)));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The string's bytes, `none` for no string; the string stays the caller's.
inline std::string StringText(TString text, const char* none = "<none>")
{
    if (!text)
        return none;
    std::string out(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
    tova_std_vhandle_unlock(text);
    return out;
}

// The string's bytes, the string freed; `none` for no string.
inline std::string TakeStringText(TString text, const char* none = "")
{
    std::string out = StringText(text, none);
    if (text)
        tova_std_vhandle_free(text);
    return out;
}

// One integer preference applied to the browser as a set of its own.
inline void SetIntegerPref(TBrowser* browser, int32_t index, int32_t value)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    (void)TBrowserPrefSet_SetInteger(&set, index, value);
    TBrowser_SetPref(browser, &set);
    TBrowserPrefSet_Finalize(&set);
}

// The browser takes the cookies servers send without asking, as the host's
// own default cookie setting has it (a bare browser asks about each).
inline void AcceptCookies(TBrowser* browser) { SetIntegerPref(browser, 22, 1); }

// A content of the address for the test to write, as the network makes one;
// the maker's code, TOVA_E_NOMEM when the address could not be held.
inline int32_t NewWritingContent(const char* address, int32_t type, TContent** out_content, uint32_t flags = 0,
                                 TContentClass* klass = nullptr, int32_t charset = -1)
{
    *out_content = nullptr;
    const TFixedString url = FixedString_NewCS(address);
    if (!url)
        return TOVA_E_NOMEM;
    const int32_t made = Content_NewForWriting(klass, url, type, charset, flags, out_content);
    (void)TFixedString_Delete(url);
    return made;
}

// Drops every queued command; the origins of the inclusion requests among them.
inline std::vector<TRequestOrigin> DropCommandsKeepingInclusionOrigins(TBrowser* browser)
{
    std::vector<TRequestOrigin> origins;
    while (TBrowserCommand* command = TBrowser_CommandFetch(browser, nullptr)) {
        if (command->fType == TOVA_BROWSER_CMD_INCLUSION)
            origins.push_back(command->fOrigin);
        TBrowser_CommandDrop(browser, command);
    }
    return origins;
}

// A record of the history's bag pinned for the expression, or for the scope
// of the name that holds it: `Entry(h, pix)->fURL`.
inline THistoryEntryPin Entry(const TBrowserHistory& history, tova_pix entry) { return {&history, entry}; }
inline THistoryNodePin Node(const TBrowserHistory& history, tova_pix node) { return {&history, node}; }

// The block's bytes; the block, if any, is freed.
inline std::vector<uint8_t> TakeBlock(tova_vhandle block, int32_t length)
{
    std::vector<uint8_t> bytes(size_t(length > 0 ? length : 0));
    if (block) {
        {
            TovaLocked<const uint8_t, tova_vhandle> data(block);
            if (length > 0)
                std::memcpy(bytes.data(), data.get(), size_t(length));
        }
        tova_std_vhandle_free(block);
    }
    return bytes;
}

// What the source writes as one saved block; the saver's code in `result`.
inline std::vector<uint8_t> SaveBlock(TSerializerSource* source, int32_t* result = nullptr)
{
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    const int32_t err = iTBrowser_SaveBlock(source, &block, &length);
    if (result)
        *result = err;
    return TakeBlock(block, length);
}

// The history as its writer procedures save it.
inline std::vector<uint8_t> SaveHistory(TBrowserHistory* history, int32_t* result = nullptr)
{
    TSerializerSource source;
    TBrowserHistory_WriterProcs(history, &source);
    std::vector<uint8_t> bytes = SaveBlock(&source, result);
    TBrowserHistory_EndSerialization(history);
    return bytes;
}

// Reads the block into an empty history of no window; the loader's code.
inline int32_t LoadHistory(TBrowser* browser, TBrowserHistory* into, const std::vector<uint8_t>& bytes)
{
    (void)TBrowserHistory_Initialize(into, &browser->fHistoryClass, nullptr, nullptr);
    TDeserializerSink sink;
    TBrowserHistory_ReaderProcs(into, &sink);
    const int32_t err = iTBrowser_LoadBlock(&sink, bytes.data(), int32_t(bytes.size()));
    TBrowserHistory_EndSerialization(into);
    return err;
}

// The window's history as the window writes it; empty when it could not.
inline std::vector<uint8_t> WrittenWindowHistory(TBrowser* browser, TBrowserWindow* window)
{
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    const bool written = TBrowser_WindowSerializeHistory(browser, window, &block, &length) == TOVA_E_OK && block;
    return TakeBlock(block, written ? length : 0);
}

// A host's handling of a fetched command: answered with the code's defaults
// and the answer word given, or (`drop`) left unanswered as the main loop
// drops it. The reply's result, 1 when dropped.
inline int32_t AnswerOrDrop(TBrowser* browser, TBrowserCommand* command, int32_t answer, bool drop)
{
    if (drop) {
        TBrowser_CommandDrop(browser, command);
        return 1;
    }
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    reply.fAnswer = answer;
    return TBrowser_ReplyToCommand(browser, command, &reply);
}

// Answers every command the browser has for its host with the code's
// defaults, as a host that asks its user nothing would, each shown first to
// `seen`; how many there were.
inline int32_t AnswerEveryCommand(TBrowser* browser, const std::function<void(TBrowserCommand*)>& seen = {})
{
    int32_t answered = 0;
    while (TBrowserCommand* command = TBrowser_CommandFetch(browser, nullptr)) {
        if (seen)
            seen(command);
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, command);
        (void)TBrowser_ReplyToCommand(browser, command, &reply);
        TBrowser_CommandDrop(browser, command);
        ++answered;
    }
    return answered;
}

// The URL a load command asks the host for.
inline std::string LoadRequestURL(const TBrowserCommand* command)
{
    const TURLStringText url(TURLString{command->u.fLoad.fRequest.fURL.fId});
    return std::string(url.Text(), size_t(url.Length()));
}

// Every command answered as its reply's defaults say; the URLs of the loads
// among them, oldest first.
inline std::vector<std::string> AnsweredLoadURLs(TBrowser* browser)
{
    std::vector<std::string> urls;
    (void)AnswerEveryCommand(browser, [&](TBrowserCommand* command) {
        if (command->fType == TOVA_BROWSER_CMD_LOAD)
            urls.push_back(LoadRequestURL(command));
    });
    return urls;
}

// The URLs of the loads waiting for the host's answer, oldest first.
inline std::vector<std::string> QueuedLoadURLs(TBrowser* browser)
{
    std::vector<std::string> urls;
    for (int32_t i = 0; TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&browser->fCommandQueue, i); ++i) {
        TBrowserCommand peeked{};
        if (TBrowser_CommandPeek(browser, item, &peeked) && peeked.fType == TOVA_BROWSER_CMD_LOAD)
            urls.push_back(LoadRequestURL(&peeked));
    }
    return urls;
}

// Takes the next command, which must tell the host of a refused XML document:
// its kind, where the reader stopped and the message, a copy of its own.
inline void ExpectXMLErrorCommand(TBrowser* browser, int32_t kind, int32_t line, int32_t column,
                                  const std::string& message)
{
    TBrowserCommand taken;
    ASSERT_TRUE(TBrowser_CommandTake(browser, nullptr, &taken));
    EXPECT_EQ(taken.fType, TOVA_BROWSER_CMD_XMLERROR);
    EXPECT_EQ(taken.fValue, kind);
    EXPECT_EQ(taken.u.fNotice.fWords[0], line);
    EXPECT_EQ(taken.u.fNotice.fWords[1], column);
    const TString text = taken.u.fNotice.fTexts[0];
    ASSERT_NE(text, tova_vhandle_nil);
    EXPECT_EQ(StringText(text), message);
    TBrowserCommand_Tidy(&taken);
}

// A folder of this test process's own under the temporary folder, so runs
// side by side (both build presets, ctest's parallel jobs) never read or
// remove each other's files; it goes, with what is left in it, at exit.
// The pane asked to load the address with a plain GET, as a host's yes to
// the load would: the pane's answer, and in `taken` whether it took a content.
inline int32_t StartGetRequest(TBrowserPane* pane, const char* address, tova_bool* taken)
{
    TContentRequest request{};
    const TFixedString url = FixedString_NewCS(address);
    const int32_t made = TContentRequest_InitWithURL(&request, &TBrowserPane_Browser(pane)->fContentClass, 0,
                                                     TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 1, nullptr);
    (void)TFixedString_Delete(url);
    if (made != TOVA_E_OK)
        return made;
    const int32_t started = TBrowserPane_StartRequest(pane, &request, nullptr, tova_pix_nil, taken);
    TContentRequest_Tidy(&request);
    return started;
}

inline const std::string& BrowserTestDir()
{
    struct Folder {
        std::string fPath;
        bool fOwn = false;
        Folder()
        {
            std::string pattern = ::testing::TempDir() + "browser_test_XXXXXX";
            fOwn = mkdtemp(pattern.data()) != nullptr;
            fPath = fOwn ? pattern + "/" : ::testing::TempDir();
        }
        ~Folder()
        {
            if (!fOwn) return;
            if (DIR* dir = opendir(fPath.c_str())) {
                while (const dirent* entry = readdir(dir))
                    if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                        (void)unlink((fPath + entry->d_name).c_str());
                closedir(dir);
            }
            (void)rmdir(fPath.c_str());
        }
    };
    static Folder folder;
    return folder.fPath;
}

// A new step of the window's history under the URL, as the window records one.
inline bool PushHistoryURL(TBrowserWindow* window, const std::string& url)
{
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(url.size() + 1)));
    if (!copy)
        return false;
    std::memcpy(copy, url.c_str(), url.size() + 1);
    return TBrowserWindow_PushHistory(window, copy);
}

class BrowserWithWindowTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(fWindow, nullptr);
        fRoot = TBrowser_WindowRootPane(&fBrowser, fWindow);
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    // The commands the browser posted, taken and tidied, so none outlives the test.
    void TakeNotices()
    {
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command))
            TBrowserCommand_Tidy(&command);
    }
    // The same, counting the loads posted for the pane among them.
    int32_t TakeLoadsFor(const TBrowserPane* pane)
    {
        int32_t count = 0;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            count += command.fType == TOVA_BROWSER_CMD_LOAD && command.fPane == pane ? 1 : 0;
            TBrowserCommand_Tidy(&command);
        }
        return count;
    }

    TBrowser fBrowser{};
    TBrowserWindow* fWindow = nullptr;
    TBrowserPane* fRoot = nullptr;
};
