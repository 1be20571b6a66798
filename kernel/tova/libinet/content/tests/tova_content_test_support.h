// Test support of the content layer: a browser-like set-up (tank, URL schemes,
// MIME registry, content class with the about: and file: channels) and a
// scripted channel whose loads the tests steer.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "tova/libinet/channel/tova_localchannel.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/testing/tova_testing.h"

// A channel that writes what its script says: after `fRounds` progress
// calls it writes the body, sets the status and ends (or reopens at
// `fRedirect`). Every call is counted.
struct ScriptedChannelClass {
    TContentChannelClass fBase;
    int32_t fOpens = 0;
    int32_t fCloses = 0;
    int32_t fAborts = 0;
    int32_t fHints = 0;
    int32_t fIdles = 0;
    int32_t fRounds = 0;      // progress calls that answer "work left" first
    int32_t fSleep = -1;      // >= 0: those calls sleep this long instead
    int32_t fStatus = 200;
    std::string fBody;
    std::string fRedirect;    // reopen at this URL once, when set
    bool fBareReopen = false; // answer a reopen once without asking for one
    std::string fHeader;      // the response header, when set
};

struct ScriptedChannel {
    ScriptedChannelClass* fClass;
    int32_t fCalls;
    int32_t fRounds;  // the class's script when the channel was opened
    int32_t fSleep;
};

void ScriptedChannelClass_Initialize(ScriptedChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes);

// The bytes a content holds so far; "<none>" where it holds no body.
inline std::string ContentBody(const TContent* content)
{
    const tova_vhandle body = TContent_Content(content);
    if (!body)
        return "<none>";
    TovaLocked<const char, tova_vhandle> text(body);
    return std::string(text.get(), size_t(TContent_CurrentLength(content)));
}

class ContentTest : public TovaTankTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TURLString URL(const std::string& text) { return FixedString_NewSS(text.data(), int32_t(text.size())); }
    // Opens a GET (or POST with the body) for the URL; nil on failure (the code in fLastResult).
    TContent* Open(const std::string& url, int32_t method = TOVA_CONTENT_METHOD_GET, uint32_t flags = 0,
                   const char* post = nullptr, uint32_t options = 0);
    // Runs the progress loop until no load record is active or parked (at most `cycles` times).
    void RunUntilIdle(int cycles = 100);
    static std::string Body(const TContent* content) { return ContentBody(content); }
    // The body of what a request for the URL opens within `parent`;
    // "<not opened>" where it opens nothing.
    std::string BodyWithin(TContent* parent, const std::string& url);

    TTree fStore;
    URLSchemeInfo fSchemes;
    TMIMEInfo fMIME;
    TContentClass fClass;
    ScriptedChannelClass fScripted;
    TAboutChannelClass fAbout;
    TFilepChannelClass fFile;
    int32_t fLastResult = 0;
};
