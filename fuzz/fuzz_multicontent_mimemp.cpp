// Fuzz target of the multipart multi-content reader: any multipart or
// message document arriving in pieces, its parts opened while it arrives and
// the pending load records fed by the content class's progress.
//
// Input: two option bytes, then the document. Option 0: bits 0-1 the source's
// Content-Type (a multipart/mixed one with boundary "b", a related one with a
// start, message/rfc822, or a mixed one naming two boundaries), bits 2-7 the
// size of each arriving piece (0: all at once). Option 1: which parts are
// asked for while it arrives (by index, "cid:", location, type). Every load record
// must end complete or failed once the document is done; a failed check, a
// load record left loading or a leak aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent_mimemp.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr const char* kHeaders[] = {
    "Content-Type: multipart/mixed; boundary=b\r\n",
    "Content-Type: multipart/related; boundary=\"b\"; start=\"<r@x>\"\r\nContent-Location: http://h/saved/\r\n",
    "Content-Type: message/rfc822\r\n",
    "Content-Type: multipart/mixed; boundary=b; boundary=c\r\n",
};
constexpr const char* kURLs[] = {"cid:r@x", "cid:i@x", "http://h/a.gif", "http://h/saved/", "http://h/doc"};
constexpr int32_t kTypes[] = {10, 12, 14, 17, 25, 27};
constexpr int kAsked = 6;

struct World {
    TTree fStore;
    URLSchemeInfo fSchemes;
    TMIMEInfo fMIME;
    TContentClass fClass;
    TContentChannelClass fChannel;
    TMIMEMPContentClass fKind;
};

void Progress(World* w, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        TContentSpecList* list = &w->fClass.fContentSpecList;
        const tova_pix first = TTree_FirstChild(&list->fTree, list->fRoot);
        if (first == tova_pix_nil || first == list->fBoundary)
            return;
        int32_t count = 0;
        TContentClass_Progress(&w->fClass, &count);
    }
}

// Reads every byte of a part, as a document would.
void Touch(TContent* content)
{
    const tova_vhandle body = TContent_Content(content);
    if (!body)
        return;
    TovaLocked<const char, tova_vhandle> text(body);
    volatile char sum = 0;
    for (int32_t i = 0; text.get() && i < TContent_CurrentLength(content); ++i)
        sum = char(sum + text.get()[i]);
    (void)sum;
}

void Run(World* w, uint8_t options, uint8_t asked, const char* body, int32_t length)
{
    const TFixedString url = FixedString_NewCS("http://h/doc");
    TContent* source = nullptr;
    if (!url || Content_NewForWriting(&w->fClass, url, -1, -1, 0, &source) != TOVA_E_OK)
        abort();
    TFixedString_Delete(url);
    TContentCoreSpec_SetHeader(source->fContentSpec->fCoreSpec, String_NewCS(kHeaders[options & 0x3]));
    TMultiContent* multi = MIMEMPContent_New(&w->fKind, source);
    if (!multi)
        abort();
    TContent* parts[kAsked + 1] = {};
    int made = 0;
    const int32_t piece = (options >> 2) * 7;
    int32_t at = 0;
    do {
        const int32_t n = piece > 0 && length - at > piece ? piece : length - at;
        if (n > 0 && !TContent_WriteData(source, body + at, n))
            abort();
        at += n;
        (void)TMIMEMPContent_Progress(multi);
        if (made < kAsked && (asked >> made) & 1) {
            TContent* from = made > 0 && parts[made - 1] ? parts[made - 1] : source;
            const TFixedString u = made % 3 == 1 ? FixedString_NewCS(kURLs[made % 5]) : tova_handle_nil;
            const int32_t type = made % 3 == 2 ? kTypes[made % 6] : -1;
            const int32_t index = made % 3 == 0 ? made / 3 : -1;
            if (TMIMEMPContent_OpenPart(multi, from, index, type, u, &parts[made]) != TOVA_E_OK)
                abort();
            if (u)
                TFixedString_Delete(u);
        }
        ++made;
        Progress(w, 3);
    } while (at < length);
    TContent_EndWrite(source);
    const int32_t state = TMIMEMPContent_Progress(multi);
    if (state != TOVA_MIMEMPCONT_STATE_FINISHED && state != TOVA_MIMEMPCONT_STATE_FAILED)
        abort();
    // A request from the root part is served by the multi-content or goes the ordinary way.
    if (state == TOVA_MIMEMPCONT_STATE_FINISHED &&
        TMIMEMPContent_OpenPart(multi, source, 0, -1, tova_handle_nil, &parts[kAsked]) != TOVA_E_OK)
        abort();
    Progress(w, 50);
    for (TContent* part : parts) {
        if (!part)
            continue;
        if (!(TContent_CheckDone(part) & TOVA_CONTENT_DONE))
            abort();  // a pending load record left waiting on a finished document
        Touch(part);
        TContent_Delete(part);
    }
    TMultiContent_Delete(multi);
    TContent_Delete(source);
    Progress(w, 5);
}

}  // namespace

// The namespace table lives beside the schema's name procedures, which the
// sniffer never reaches; these stand in for the document tree's.
tova_bool xxMLInfo_FixedStringText(const TxxMLInfo*, TxxMLNameValue, const char**, int32_t*) { abort(); }
void xxMLInfo_FixedStringRelease(const TxxMLInfo*, TxxMLNameValue) { abort(); }

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp. The reader runs without a time limit.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World* world = [] {
        if (!tova_std_memory_initialize(gArea, sizeof gArea))
            return static_cast<World*>(nullptr);
        FixedString_Initialize();
        static World w;
        if (!TTree_Initialize(&w.fStore))
            return static_cast<World*>(nullptr);
        URLSchemeInfo_Initialize(&w.fSchemes, nullptr);
        if (!MIMEInfo_Initialize(&w.fMIME, &w.fStore) ||
            !TContentClass_Initialize(&w.fClass, nullptr, nullptr, &w.fMIME, &w.fSchemes))
            return static_cast<World*>(nullptr);
        MultiContentChannelClass_Initialize(&w.fChannel, &w.fMIME, &w.fSchemes);
        MIMEMPContentClass_Initialize(&w.fKind, &w.fClass, &w.fStore, &w.fChannel);
        return &w;
    }();
    if (!world || size < 2 || size > 16384)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    Run(world, data[0], data[1], reinterpret_cast<const char*>(data + 2), int32_t(size - 2));
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
