// Fuzz target of the content sniffer: any response and body, decided once
// whole and again arriving in pieces.
//
// Input: four option bytes, then the body. Option 0 picks the Content-Type type,
// 1 the Content-Type charset, 2 the file-name type (low 5 bits) and the source
// (bits 5-6), 3 the window limit (low 6 bits, 0 the default) and an explicit
// language set (bit 6, Japanese; bit 7, Western). The two runs must decide the
// same type and character set; a failure, a changed result or a leak aborts.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "fuzz/fuzz_peers.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr int32_t kTypes[] = {-1, 10, 11, 12, 13, 14, 24, 25, 30, 36, 37, 39, 41, 43, 44, 62, 72, 73, 107, 200};
constexpr int32_t kCharSets[] = {-1, 0, 1, 2, 3, 4, 9, 12, 32, 33, 34, 35, 36, 37};

template <typename T, size_t N> T Pick(const T (&table)[N], uint8_t byte) { return table[byte % N]; }

struct Outcome {
    int32_t fProgress;
    int32_t fType;
    int32_t fCharSet;
    uint32_t fFlag;
};

Outcome Run(const uint8_t* options, const char* body, int32_t length, int32_t piece)
{
    TMIMEInfo mime;
    MIMEInfo_Initialize(&mime);
    int32_t pref = 1;
    TContentSnifferConfig config;
    TContentSnifferConfig_Init(&config, &pref, &mime);
    TContentSnifferConfig_InstallBrowserProcs(&config);
    const int32_t limit = options[3] & 0x3F;
    if (limit > 0)
        for (int32_t state : {2, 3, 5, 10, 12, 15})
            TContentSnifferConfig_SetLimit(&config, state, limit);

    // The response as a spec carries it: the URL's file name, a Content-Type
    // header and, for a local file, its progress stage.
    static constexpr const char* kNames[] = {"http://h/", "http://h/a.html", "http://h/a.txt", "http://h/a.xml",
                                             "http://h/a.gif", "http://h/a.svg", "http://h/a.bin", "http://h/a.wml"};
    const TFixedString url = FixedString_NewCS(Pick(kNames, options[2] & 0x1F));
    TContent* content = nullptr;
    const int32_t type = Pick(kTypes, options[0]);
    if (!url || Content_NewForWriting(nullptr, url, type, -2, 0, &content) != TOVA_E_OK)
        abort();
    TFixedString_Delete(url);
    if (type >= 0) {
        char header[160];
        const int32_t charset = Pick(kCharSets, options[1]);
        const TCharSetInfo* info = charset >= 0 ? CharSetInfo_IDToInfo(charset) : nullptr;
        snprintf(header, sizeof header, "Content-Type: %s%s%s\r\n\r\n", MIMEInfo_IDToCS(nullptr, type),
                 info ? "; charset=" : "", info ? TCharSetInfo_Name(info) : "");
        TContentCoreSpec_SetHeader(content->fContentSpec->fCoreSpec, String_NewCS(header));
    }
    if ((options[2] >> 5) & 0x3)
        content->fContentSpec->fProgressStage = 8;

    int32_t pair[2] = {-1, -1};
    if (options[3] & 0x40)
        pair[1] = 1;
    else if (options[3] & 0x80)
        pair[1] = 0;
    TContentSniffer sniffer;
    TContentSniffer_Start(&sniffer, &config, content, pair[1] >= 0 ? pair : nullptr);
    if (piece > 0) {
        for (int32_t at = 0; at < length; at += piece) {
            const int32_t n = length - at < piece ? length - at : piece;
            if (!TContent_WriteData(content, body + at, n))
                abort();
            if (TContentSniffer_Progress(&sniffer) == 3)
                abort();
        }
    } else if (!TContent_WriteData(content, body, length)) {
        abort();
    }
    TContent_EndWrite(content);
    Outcome o{TContentSniffer_Progress(&sniffer), TContent_ContentType(content), sniffer.fCharSet, sniffer.fFlag};
    if (o.fProgress != 1 || o.fType != sniffer.fType)
        abort();
    TContent_Delete(content);
    return o;
}

}  // namespace

// The namespace table lives beside the schema's name procedures, which the sniffer never
// reaches; these stand in for the document tree's.
tova_bool xxMLInfo_FixedStringText(const TxxMLInfo*, TxxMLNameValue, const char**, int32_t*) { abort(); }
void xxMLInfo_FixedStringRelease(const TxxMLInfo*, TxxMLNameValue) { abort(); }

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp.
// A fixed tick: the runs whole and in pieces must see the same time.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea) != 0 && (FixedString_Initialize(), true);
    if (!started || size < 4 || size > 20000)
        return 0;
    const char* body = reinterpret_cast<const char*>(data + 4);
    const int32_t length = int32_t(size - 4);

    const TTankUsage before = FuzzTankUsage();
    const Outcome whole = Run(data, body, length, 0);
    for (int32_t piece : {1, 3, 64}) {
        const Outcome pieces = Run(data, body, length, piece);
        if (pieces.fType != whole.fType || pieces.fCharSet != whole.fCharSet || pieces.fFlag != whole.fFlag) {
            fprintf(stderr, "pieces of %d decide type %d charset %d flag %x; whole type %d charset %d flag %x\n",
                    piece, pieces.fType, pieces.fCharSet, pieces.fFlag, whole.fType, whole.fCharSet, whole.fFlag);
            abort();
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
