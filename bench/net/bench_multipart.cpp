// A multipart document nesting its multiparts level in level, each closed
// in turn, cut into parts by the multi-content reader: the time should grow
// with the levels, not with their square.
#include <benchmark/benchmark.h>

#include <string>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent_mimemp.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Each level opens a part that declares the next level's boundary, so b0 itself is declared only
// in the caller's header. With depth 1 the body is --b0 (a multipart with boundary b1), --b1 (the
// text part), --b1--, --b0--.
std::string NestedDocument(int64_t depth)
{
    std::string body;
    for (int64_t i = 0; i < depth; ++i)
        body += "--b" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i + 1) +
                "\r\n\r\n";
    body += "--b" + std::to_string(depth) + "\r\nContent-Type: text/plain\r\n\r\ndeep\r\n";
    // Innermost first, and down to 0 inclusive: depth + 1 closing lines, one more than the
    // multiparts opened above, since b0 is closed too.
    for (int64_t i = depth; i >= 0; --i)
        body += "\r\n--b" + std::to_string(i) + "--\r\n";
    return body;
}

void BM_MultipartNestedClose(benchmark::State& state)
{
    const std::string body = NestedDocument(state.range(0));
    // The boundary must stay b0, the first delimiter NestedDocument writes.
    static const char kHeader[] = "Content-Type: multipart/mixed; boundary=b0\r\n";
    ScopedTovaTank tank;
    FixedString_Initialize();
    TTree store;
    URLSchemeInfo schemes;
    TMIMEInfo mime;
    TContentClass klass;
    TContentChannelClass channel;
    TMIMEMPContentClass kind;
    if (!TTree_Initialize(&store)) {
        state.SkipWithError("no tree");
        return;
    }
    URLSchemeInfo_Initialize(&schemes, nullptr);
    if (!MIMEInfo_Initialize(&mime, &store) || !TContentClass_Initialize(&klass, nullptr, nullptr, &mime, &schemes)) {
        state.SkipWithError("no content class");
        return;
    }
    MultiContentChannelClass_Initialize(&channel, &mime, &schemes);
    MIMEMPContentClass_Initialize(&kind, &klass, &store, &channel);
    const TURLString url = FixedString_NewCS("http://x.test/doc.mht");
    TContent* source = nullptr;
    if (Content_NewForWriting(&klass, url, -1, -1, 0, &source) != TOVA_E_OK ||
        !TContent_WriteData(source, body.data(), int32_t(body.size()))) {
        state.SkipWithError("no source");
        return;
    }
    TFixedString_Delete(url);
    TContentCoreSpec_SetHeader(source->fContentSpec->fCoreSpec, String_NewCS(kHeader));
    TContent_EndWrite(source);
    // The source is filled once, outside the timing. Each iteration makes a new reader over it, so
    // the cutting starts again from the first byte; making and deleting the reader are timed too.
    for (auto _ : state) {
        TMultiContent* multi = MIMEMPContent_New(&kind, source);
        benchmark::DoNotOptimize(TMIMEMPContent_Progress(multi));
        TMultiContent_Delete(multi);
    }
    // Teardown runs against the order of setup, as kind was set up on klass, and klass on mime,
    // which was given the store.
    TContent_Delete(source);
    MIMEMPContentClass_Finalize(&kind);
    TContentClass_Finalize(&klass);
    MIMEInfo_Finalize(&mime);
    TTree_Finalize(&store);
    state.SetComplexityN(state.range(0));
}

}  // namespace

// The range gives depths 250, 256, 1024, 4096 and 16000: both ends, and the powers of 4 between
// them. Complexity() fits the curve over these rows.
BENCHMARK(BM_MultipartNestedClose)->RangeMultiplier(4)->Range(250, 16000)->Complexity()->Unit(benchmark::kMillisecond);
