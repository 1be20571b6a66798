// The commands page scripts cause: dialogs, script requests, windows opened for a target, and stopping scripts.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "browser_test_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/depot/tova_depot_script.h"

namespace {

// A script's window binding that notes what the browser hands back.
struct Script {
    // The browser is given the address of this member, and fUser inside it points back to the
    // Script, so a Script has to stay where it was built for as long as a command may call it.
    TDOMBind fBind{};
    // Each pair is the stage and the last flag of one resume, in call order; an answered dialog
    // leaves {1, 0} and then {2, 1}.
    std::vector<std::pair<int32_t, int32_t>> fResumes;
    // Stays -1 until the swap procedure runs, which is how a test tells that no value was handed
    // back.
    int32_t fSwapCode = -1;
    // Kept for comparing addresses, not for reading later: a prompt's text, for one, is already
    // freed when the swap procedure returns.
    const void* fSwapValue = nullptr;
    int32_t fConfirmAnswer = -1;
    std::string fEntered;
    // Raised by ScriptCancel through gCancelled, since that procedure receives the command and not
    // this binding.
    int32_t fCancels = 0;

    explicit Script(TBrowserPane* pane)
    {
        fBind.fPane = pane;
        fBind.fUser = this;
        // The code is the type of the command answered, and it decides what the value points to:
        // the host's reply for a confirm, a TString for a prompt, the new pane itself for an
        // opened window.
        fBind.fSwapProc = [](TDOMBind* self, int32_t code, const void* value) {
            auto* script = static_cast<Script*>(self->fUser);
            script->fSwapCode = code;
            script->fSwapValue = value;
            if (code == TOVA_BROWSER_CMD_CONFIRM)
                script->fConfirmAnswer = static_cast<const TBrowserReply*>(value)->fAnswer;
            if (code == TOVA_BROWSER_CMD_PROMPT) {
                // The entered text now belongs to the script, so this procedure frees it. The
                // bytes can be read only between lock and unlock, hence the copy into fEntered
                // first; the length comes from the string, not from a terminator.
                const TString entered = *static_cast<const TString*>(value);
                script->fEntered.assign(static_cast<const char*>(tova_std_vhandle_lock(entered)),
                                        size_t(TString_Length(entered)));
                tova_std_vhandle_unlock(entered);
                tova_std_vhandle_free(entered);
            }
        };
        fBind.fResumeProc = [](TDOMBind* self, int32_t stage, int32_t last) {
            static_cast<Script*>(self->fUser)->fResumes.push_back({stage, last});
        };
    }
};

// ScriptCancel uses this without a null check, so a test sets it to a live Script before it posts
// anything with that procedure. The scripts are locals of their tests, so the pointer is set anew
// in each such test.
Script* gCancelled = nullptr;
void ScriptCancel(TBrowserCommand*) { ++gCancelled->fCancels; }

std::string Text(TString text) { return StringText(text); }

class BrowserScriptTest : public BrowserWithWindowTest {
protected:
    // True when the request was built. The URL string made for it is deleted here on success and
    // on failure alike, which leaves the caller nothing but the request to tidy.
    bool Request(TContentRequest* request, const char* address, uint32_t flags = 0)
    {
        const TFixedString url = FixedString_NewCS(address);
        const bool made = url && TContentRequest_InitWithURL(request, &fBrowser.fContentClass, flags,
                                                              TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 1,
                                                              nullptr) == TOVA_E_OK;
        if (url)
            (void)TFixedString_Delete(url);
        return made;
    }
};

// Each row posts one dialog, checks the command the host would see, answers it and checks what
// came back to the script. Rows with posted 0 stop after checking that the queue stayed empty.
TEST_F(BrowserScriptTest, DialogsCarryCopiesOfTheirTextsAndTheAnswerResumesTheScript)
{
    Script script(fRoot);
    gCancelled = &script;
    TRequestOrigin origin{};
    // The kind, 4, is looked for again in the fetched command, which shows that the origin travels
    // with the dialog.
    TRequestOrigin_Set(&origin, 4, 9, tova_pix_nil);
    struct Row {
        const char* name;
        int32_t code;
        const char* texts[3];
        int32_t answer;
        const char* entered;
        int32_t posted;
        std::string expectEntered;
    };
    // An empty default and a missing one differ: with "" the prompt is posted, with null it is
    // not. The cancelled prompt still gets "ann" in its reply, to show that text beside an answer
    // of 0 never reaches the script.
    const Row rows[] = {
        {"alert", TOVA_BROWSER_CMD_ALERT, {"hi", nullptr, nullptr}, 0, nullptr, 1, ""},
        {"confirm with its buttons", TOVA_BROWSER_CMD_CONFIRM, {"ok?", "yes", "no"}, 1, nullptr, 1, ""},
        {"confirm alone", TOVA_BROWSER_CMD_CONFIRM, {"sure?", nullptr, nullptr}, 0, nullptr, 1, ""},
        {"prompt answered", TOVA_BROWSER_CMD_PROMPT, {"name?", "bob", nullptr}, 1, "ann", 1, "ann"},
        {"prompt cancelled", TOVA_BROWSER_CMD_PROMPT, {"name?", "", nullptr}, 0, "ann", 1, ""},
        {"alert without a message", TOVA_BROWSER_CMD_ALERT, {nullptr, nullptr, nullptr}, 0, nullptr, 0, ""},
        {"prompt without a default", TOVA_BROWSER_CMD_PROMPT, {"name?", nullptr, nullptr}, 0, nullptr, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One Script serves all the rows, so what the last row left is cleared. fConfirmAnswer is
        // not, and is therefore compared in confirm rows alone.
        script.fResumes.clear();
        script.fSwapCode = -1;
        script.fEntered.clear();
        // A missing text counts as length 0, so strlen is never given null.
        auto length = [](const char* text) { return text ? int32_t(std::strlen(text)) : 0; };
        const char* const* t = row.texts;
        int32_t posted = 0;
        if (row.code == TOVA_BROWSER_CMD_ALERT)
            posted = TBrowser_PostAlert(&fBrowser, &script.fBind, t[0], length(t[0]), &origin, ScriptCancel);
        else if (row.code == TOVA_BROWSER_CMD_CONFIRM)
            posted = TBrowser_PostConfirm(&fBrowser, &script.fBind, t[0], length(t[0]), t[1], length(t[1]), t[2],
                                          length(t[2]), &origin, ScriptCancel);
        else
            posted = TBrowser_PostPrompt(&fBrowser, &script.fBind, t[0], length(t[0]), t[1], length(t[1]), &origin,
                                         ScriptCancel);
        ASSERT_EQ(posted, row.posted);
        if (!posted) {
            EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
            continue;
        }
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->fType, row.code);
        EXPECT_EQ(command->fPane, fRoot);
        EXPECT_EQ(command->fWindow, fWindow);
        EXPECT_EQ(command->fOrigin.fKind, 4);
        EXPECT_STREQ(command->fMessage, t[0]);
        // The second text lands in fDefault whatever the dialog: "bob" for the prompt, but also
        // "yes", the first button, for the confirm.
        EXPECT_STREQ(command->fDefault, t[1] ? t[1] : "");
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Text(command->u.fScript.fTexts[i]), t[i] ? t[i] : "<none>") << i;
        TBrowserReply reply{};
        // Fills in the reply's defaults from the command, so it has to come before the row's own
        // answer and text are set.
        TBrowserReply_Initialize(&reply, command);
        reply.fAnswer = row.answer;
        reply.fWord2 = row.entered;
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, command, &reply), 1);
        EXPECT_EQ(script.fResumes, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 1}}));
        EXPECT_EQ(script.fEntered, row.expectEntered);
        // A confirm hands back its answer even when that is 0, a prompt hands back text only when
        // accepted, and an alert hands back nothing. For the cancelled prompt this is false, and
        // fSwapCode must still be -1.
        const bool swapped = row.code == TOVA_BROWSER_CMD_CONFIRM || (row.code == TOVA_BROWSER_CMD_PROMPT && row.answer);
        EXPECT_EQ(script.fSwapCode, swapped ? row.code : -1);
        if (row.code == TOVA_BROWSER_CMD_CONFIRM) {
            EXPECT_EQ(script.fConfirmAnswer, row.answer);
        }
    }

    // A dialog nobody answers ends through the script's own procedure.
    ASSERT_EQ(TBrowser_PostAlert(&fBrowser, &script.fBind, "late", 4, nullptr, ScriptCancel), 1);
    TBrowser_CommandDrop(&fBrowser, TBrowser_CommandFetch(&fBrowser, nullptr));
    // The count was never reset, so 1 also proves that the five dialogs answered above did not run
    // the cancel procedure.
    EXPECT_EQ(script.fCancels, 1);
}

// What the host shows of a long text ends after its last whole character:
// a cut at the last byte that fits split a character and showed a broken one.
TEST_F(BrowserScriptTest, AShownTextIsCutAfterItsLastWholeCharacter)
{
    // Up to 255 bytes of text can be shown, so 252 leaves room for exactly one three-byte
    // character; each further "a" pushes that character one byte over the end.
    const std::string a(252, 'a');
    const std::string hiragana = "\xE3\x81\x82", sjis = "\x82\xA0";
    // The last field is how many bytes of the text must survive. With 253 letters and a three-byte
    // character the text is 256 bytes, one too many, and the cut falls back to 253. The last row
    // is also 256 bytes, but its two-byte character ends at 255 and stays.
    struct Row {
        const char* name;
        std::string text;
        int32_t charset;
        size_t shown;
    } rows[] = {
        {"fits as it is", a + hiragana, TOVA_CHARSET_UTF_8, 255},
        {"plain text is cut at the last byte", a + "abcdef", TOVA_CHARSET_UTF_8, 255},
        {"a UTF-8 character that does not fit goes whole", a + "a" + hiragana, TOVA_CHARSET_UTF_8, 253},
        {"so does the one two bytes short", a + "aa" + hiragana, TOVA_CHARSET_UTF_8, 254},
        {"a Shift_JIS character across the end", a + "aa" + sjis, TOVA_CHARSET_SHIFT_JIS, 254},
        {"a Shift_JIS character at the end", a + "a" + sjis + "b", TOVA_CHARSET_SHIFT_JIS, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char shown[kBrowserCommand_TextCapacity];
        TBrowserCommand_CopyShownText(row.text.data(), int32_t(row.text.size()), row.charset, shown);
        EXPECT_EQ(std::string(shown), row.text.substr(0, row.shown));
    }
    // A script's alert reaches the host cut the same way.
    Script script(fRoot);
    gCancelled = &script;
    // 260 bytes in all: the character would take bytes 254 to 256, so the host sees the 253
    // letters before it.
    const std::string message = a + "a" + hiragana + "tail";
    ASSERT_EQ(TBrowser_PostAlert(&fBrowser, &script.fBind, message.data(), int32_t(message.size()), nullptr,
                                 ScriptCancel),
              1);
    TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(std::string(command->fMessage), a + "a");
    // Dropping an unanswered alert calls ScriptCancel, which is why gCancelled was set although
    // this test does not look at the count.
    TBrowser_CommandDrop(&fBrowser, command);
}

TEST_F(BrowserScriptTest, AScriptRequestIsKeptAliveUntilTheHostLetsItGoOrRefusesIt)
{
    struct Sent {
        std::string fURL;
        int32_t fAborts = 0;
    } sent;
    TBrowserJSContext context{};
    TBrowserJSObject object{};
    object.fUser = &sent;
    // Notes whether the request still had a URL when it came to be sent: "empty" would mean it was
    // lost on its way through the command, and an untouched "" means nothing was sent.
    object.fSendProc = [](TBrowserJSObject* self, TContentRequest* request) {
        static_cast<Sent*>(self->fUser)->fURL = TContentRequest_URL(request) ? "sent" : "empty";
    };
    object.fAbortProc = [](TBrowserJSObject* self) { ++static_cast<Sent*>(self->fUser)->fAborts; };

    const struct {
        const char* name;
        int32_t answer;  // -1: dropped unanswered
        const char* url;
        int32_t aborts;
    } rows[] = {{"allowed", 1, "sent", 0}, {"refused", 0, "", 1}, {"dropped", -1, "", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Assigned in place, so the address held in object.fUser stays good.
        sent = Sent{};
        TContentRequest request;
        ASSERT_TRUE(Request(&request, "http://h/data"));
        ASSERT_EQ(TBrowser_PostXMLHttpRequest(&fBrowser, &context, &object, fRoot, &request, nullptr), 1);
        EXPECT_EQ(TContentRequest_URL(&request), tova_handle_nil) << "the request is moved in";
        // While the command waits, the object and its context hold one lock each; sending,
        // refusing and dropping must all bring both back to 0.
        EXPECT_EQ(object.fGCLocks, 1);
        EXPECT_EQ(context.fGCLocks, 1);
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->fType, TOVA_BROWSER_CMD_XMLHTTPREQUEST);
        EXPECT_EQ(command->fPane, fRoot);
        EXPECT_STREQ(command->fMessage, "http://h/data");
        EXPECT_EQ(AnswerOrDrop(&fBrowser, command, row.answer, row.answer < 0), 1);
        EXPECT_EQ(sent.fURL, row.url);
        EXPECT_EQ(sent.fAborts, row.aborts);
        EXPECT_EQ(object.fGCLocks, 0) << "the tidy drops the lock";
        EXPECT_EQ(context.fGCLocks, 0);
        TContentRequest_Tidy(&request);
    }

    // Without a context to lock the object in nothing is posted, and the request stays the caller's.
    TContentRequest request;
    ASSERT_TRUE(Request(&request, "http://h/data"));
    EXPECT_EQ(TBrowser_PostXMLHttpRequest(&fBrowser, nullptr, &object, fRoot, &request, nullptr), 0);
    // Unlike in the rows above, the URL was not moved out, so the tidy below is what releases it.
    EXPECT_NE(TContentRequest_URL(&request), tova_handle_nil);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TContentRequest_Tidy(&request);
}

TEST_F(BrowserScriptTest, ALinkToATargetAsksForItsWindowAndTheHostsPaneLoadsIt)
{
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* otherRoot = TBrowser_WindowRootPane(&fBrowser, other);
    TBrowserPane stranger{};
    int32_t item = 0;
    // The linked page is a file of its own.
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "script_target.html";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<p>side</p>", file);
    std::fclose(file);
    const std::string url = "file://" + path;
    // The host names its pane by a number that fits the answer word.
    const int32_t handle = TBrowserPane_ReplyHandle(otherRoot);
    // 0 is the host's answer for "no window", so a real pane's number may not be 0.
    ASSERT_NE(handle, 0);
    EXPECT_EQ(TBrowserPane_ReplyHandle(&stranger), 0) << "a pane the browser did not make has no number";
    EXPECT_EQ(TBrowserPane_ReplyHandle(fRoot), TBrowserPane_ReplyHandle(fRoot));
    EXPECT_NE(TBrowserPane_ReplyHandle(fRoot), handle);
    const struct {
        const char* name;
        const char* target;
        int32_t answer;
        intptr_t word1;
        bool loads;
    } rows[] = {
        {"the host's new window", "side", handle, 1, true},
        {"no window", "_blank", 0, 1, false},
        {"a number no window has", "side", handle + 1000, 1, false},
        {"the window without the load", "side", handle, 0, false},
    };
    // The host's choice travels in two words of the reply: fAnswer names the pane, and fWord2
    // carries an integer, not a pointer, that says whether to load the link there.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TContentRequest request;
        ASSERT_TRUE(Request(&request, url.c_str(), 0x1));
        ASSERT_EQ(TBrowserPane_RequestLocationInTarget(fRoot, row.target, 2, &request, &item), 0);
        TContentRequest_Tidy(&request);
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->fType, TOVA_BROWSER_CMD_OPENWINDOW);
        EXPECT_EQ(command->fValue, 1) << "made by the user";
        EXPECT_EQ(command->u.fOpenWindow.fKind, 2);
        EXPECT_EQ(command->u.fOpenWindow.fItem, &item);
        // "_blank" is not carried as a name: the command has a target string for "side" and none
        // for "_blank".
        EXPECT_EQ(command->u.fOpenWindow.fTarget != tova_handle_nil, std::strcmp(row.target, "side") == 0);
        EXPECT_TRUE(command->u.fOpenWindow.fCarried);
        EXPECT_EQ(command->fURL2, tova_handle_nil) << "no referrer";
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, command);
        EXPECT_EQ(reinterpret_cast<intptr_t>(reply.fWord2), 1) << "loads unless the host says otherwise";
        reply.fAnswer = row.answer;
        reply.fWord2 = reinterpret_cast<const void*>(row.word1);
        EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, command, &reply), 1);
        EXPECT_EQ(TBrowserPane_NextContent(otherRoot) != nullptr, row.loads);
        EXPECT_EQ(stranger.fNextContent, nullptr);
        // Clears the load a row may have started and the notices it queued. Otherwise the next row
        // would find the old content in the pane, or fetch a notice in place of its own command.
        TBrowserPane_AbortNextContent(otherRoot, 1);
        while (TBrowserCommand* notice = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowserCommand_Tidy(notice);
    }

    // A window a script opens hands the new pane to the script, which goes on.
    Script script(fRoot);
    ASSERT_EQ(TBrowser_PostOpenWindow(&fBrowser, fRoot, nullptr, tova_handle_nil, 8, nullptr, nullptr, &script.fBind,
                                      nullptr, nullptr),
              1);
    TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(command, nullptr);
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    reply.fAnswer = handle;
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, command, &reply), 1);
    EXPECT_EQ(script.fSwapCode, TOVA_BROWSER_CMD_OPENWINDOW);
    // The script receives the pane itself, although the host answered with its number.
    EXPECT_EQ(script.fSwapValue, otherRoot);
    EXPECT_EQ(script.fResumes.size(), 2u);
    // Neither other nor otherRoot may be used from here on; the number is still a plain integer
    // and can be looked up.
    TBrowser_WindowDelete(&fBrowser, other);
    EXPECT_EQ(TBrowser_PaneFromReplyHandle(&fBrowser, handle), nullptr) << "a closed window's number names nothing";
    std::remove(path.c_str());
}

TEST_F(BrowserScriptTest, StoppingScriptsEmptiesEveryPanesQueueAndAnAbortCancelsWhatTheyAsked)
{
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    TPageScriptContext contexts[2];
    TBrowserPane* panes[2] = {fRoot, frame};
    Script rootScript(fRoot), frameScript(frame);
    Script* scripts[2] = {&rootScript, &frameScript};
    // ScriptCancel cannot tell whose alert it ends, so those of both panes are counted in
    // rootScript.
    gCancelled = &rootScript;
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "stop");
        for (int32_t i = 0; i < 2; ++i) {
            TPageScriptContext_Initialize(&contexts[i]);
            panes[i]->fScriptContext = &contexts[i];
            int element = 0;
            for (int32_t n = 0; n < 2; ++n) {
                TPageThread* thread = nullptr;
                // Two scripts are queued in each pane, so a queue that lost just its first one
                // would not pass as emptied.
                ASSERT_EQ(TPageDepot_QueueScript(&contexts[i], 0, &element, nullptr, &thread), 0);
            }
            ASSERT_EQ(TBrowser_PostAlert(&fBrowser, &scripts[i]->fBind, "x", 1, nullptr, ScriptCancel), 1);
            // Cleared beforehand, so that the flag checked below can come only from this round's
            // call.
            panes[i]->fPage.fFlags &= ~uint32_t(TOVA_PANE_SCRIPTS_ABORTED);
        }
        rootScript.fCancels = 0;
        // Called on the root alone; the frame's queue, flag and alert show that the call reaches
        // down the pane tree.
        TBrowserPane_AbortScriptX(fRoot, abort ? tova_true : tova_false);
        for (int32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(contexts[i].fQueue, nullptr);
            EXPECT_EQ((panes[i]->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED) != 0, abort);
            TPageScriptContext_Finalize(&contexts[i]);
            // The contexts are locals of this test, so each pane lets go of its pointer before
            // they are set up again or go out of scope.
            panes[i]->fScriptContext = nullptr;
        }
        // Both panes' alerts go with an abort (each through its script's procedure); a stop leaves them.
        EXPECT_EQ(rootScript.fCancels, abort ? 2 : 0);
        // After a plain stop both alerts are still queued; left there, they would be cancelled in
        // the abort round too and raise its count above 2.
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowserCommand_Tidy(command);
    }
}

}  // namespace
