// What the tests of the hub, the requests and the local channels share: a
// hub over fresh MIME and scheme classes, a scripted channel, and the texts
// of strings and URLs.
#pragma once

#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace content_test {

using namespace tova2;

inline std::string Text(TURLString url)
{
    if (!url)
        return "(none)";
    const TURLStringText text(url);
    return std::string(text.Text(), size_t(text.Length()));
}

inline std::string Text(TString string)
{
    if (!string)
        return "(none)";
    const char* p = static_cast<const char*>(tova2::tova_std_vhandle_lock(string));
    std::string s(p);
    tova2::tova_std_vhandle_unlock(string);
    return s;
}

inline std::string Body(const TContentSpec* spec)
{
    const char* bytes;
    int32_t length;
    if (!TContentCoreSpec_LockBody(spec->fCore, &bytes, &length))
        return "(none)";
    std::string s(bytes, size_t(length - spec->fConsumed));
    TContentCoreSpec_UnlockBody(spec->fCore);
    return s;
}

// A channel whose loads follow the script in the record: they wait, or
// redirect, or answer the status and body.
struct ScriptedChannel {
    TContentChannel fProcs;
    int32_t fStatus = 200;
    std::string fBody;
    tova_bool fWait = tova_false;
    std::string fWaitURL;  // loads of this URL wait
    int32_t fWriteSteps = 1;     // steps the body takes to arrive
    std::string fRedirectTo;     // a pending redirect on every step, with the step count appended
    int32_t fRedirectSteps = -1;  // how many steps redirect, -1 all
    tova_bool fRedirectSame = tova_false;  // the redirect names the current URL
    int32_t fNetworkAnswer = 0;
    int32_t fOpens = 0, fCloses = 0, fAborts = 0, fIdles = 0, fKeeps = 0, fDrops = 0;
    int32_t fLastKind = -1;
    uint32_t fLastMode = 0;
    tova_bool fRefuseOpen = tova_false;
    std::vector<std::string> fStepped;  // the URLs of the loads stepped, in order
};

struct ScriptedState {
    ScriptedChannel* fChannel;
    int32_t fStep;
};

inline constexpr intptr_t kNetworkUser = 1;

void ScriptedChannel_Init(ScriptedChannel* channel);

class ContentHubTest : public Tova2MemoryTest {
protected:
    void SetUp() override;
    void TearDown() override;
    TURLString URL(const char* text);
    // Set-up with flags and method; EXPECTs success.
    void Request(TContentRequest* request, const char* url, uint32_t flags = 0,
                 int32_t method = TOVA_CONTENT_METHOD_GET, TContent* origin = nullptr);
    // A content opened for the URL (nil on failure, with *out_result).
    TContent* Open(const char* url, uint32_t flags = 0, int32_t method = TOVA_CONTENT_METHOD_GET,
                   int32_t* out_result = nullptr, const char* body = nullptr);
    // Runs the scheduler until no load is active (or 200 runs).
    int32_t RunHub();

    TTree fTree{};
    MIMEInfo fMIME{};
    URLSchemeInfo fSchemes{};
    TContentHub fHub{};
    ScriptedChannel fHTTP;
};

}  // namespace content_test
