// A saved-page archive of n items, each first asked for under another URL,
// read back and written out, against the plain archive of the same items
// without those URLs. The alias table finds an item's entry for every alias
// read and every record written: "ratio" that grows with n means each
// lookup walks the entries before it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pair.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/depot/tests/pagesave_aliases_support.h"
#include "tova/libwww/depot/tova_pagesave_archive.h"

namespace {

void Put(std::string* out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char(uint32_t(v) >> (8 * i)));
}

std::string URL(int32_t i) { return "http://127.0.0.1:9/dir/picture" + std::to_string(i) + ".gif"; }
std::string Alias(int32_t i) { return "http://127.0.0.1:9/asked/for" + std::to_string(i) + ".gif"; }

// The archive as the writer lays it out: per item the 52-byte record, the
// URL, the alias (when asked for) and a small body.
std::string Archive(int32_t count, bool aliases)
{
    const std::string body = "GIF89a";
    std::string out = "SK32PS00";
    Put(&out, count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string url = URL(i), alias = aliases ? Alias(i) : std::string();
        for (const int32_t word : {14, int32_t(url.size()), int32_t(alias.size()), 0, int32_t(body.size()),
                                   int32_t(body.size()), 0, 20000, 1234, 0, 0, 0, 0})
            Put(&out, word);
        out += url + alias + body;
    }
    return out;
}

// Seconds to read the whole archive at once, or -1 when it was not read.
double ReadSeconds(const std::string& archive, int32_t count)
{
    PageSaveAliases aliases;
    if (!aliases.fMade)
        return -1;
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    TAliasURLTable_Initialize(&info.fAliases, &aliases.fURLs, &aliases.fTree);
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t taken =
        TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, archive.data(), int32_t(archive.size()));
    const int32_t end = TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, nullptr, 0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool whole = taken == int32_t(archive.size()) && end == 0 && info.fItems == count;
    TBrowserPageSaveInfo_Finalize(&info);
    return whole ? took : -1;
}

// Seconds to write the archive's items out again through a buffer of 4 KB,
// their aliases from the table; -1 when the bytes differ from the archive.
double WriteSeconds(const std::string& archive, int32_t count)
{
    PageSaveAliases aliases;
    if (!aliases.fMade)
        return -1;
    TBrowserPageSaveInfo read;
    TBrowserPageSaveInfo_Initialize(&read);
    TAliasURLTable_Initialize(&read.fAliases, &aliases.fURLs, &aliases.fTree);
    if (TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, archive.data(), int32_t(archive.size())) !=
            int32_t(archive.size()) ||
        TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, nullptr, 0) != 0 || read.fItems != count) {
        TBrowserPageSaveInfo_Finalize(&read);
        return -1;
    }
    // The writer borrows the items and the table the reader made.
    TBrowserPageSaveInfo writer;
    TBrowserPageSaveInfo_Initialize(&writer);
    writer.fItem = read.fItem;
    writer.fItems = read.fItems;
    writer.fAliases = read.fAliases;
    std::string out;
    std::vector<char> buffer(4096);
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t room = int32_t(buffer.size());
    for (int32_t n; (n = TBrowserPageSaveInfo_Serialize(&writer, kPageSave_Part, buffer.data(), room)) > 0;)
        out.append(buffer.data(), size_t(n));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    writer.fItem = nullptr;
    writer.fItems = 0;
    TAliasURLTable_Initialize(&writer.fAliases, nullptr, nullptr);
    TBrowserPageSaveInfo_Finalize(&writer);
    TBrowserPageSaveInfo_Finalize(&read);
    return out == archive ? took : -1;
}

void BM_ReadAliases(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    ScopedTovaTank tank;
    FixedString_Initialize();
    const std::string aliased = Archive(count, true), plain = Archive(count, false);
    BenchPair(
        state, "aliased", [&] { return ReadSeconds(aliased, count); }, "the aliased archive was not read",
        "plain", [&] { return ReadSeconds(plain, count); }, "the plain archive was not read");
    FixedString_Finalize();
}

void BM_WriteAliases(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    ScopedTovaTank tank;
    FixedString_Initialize();
    const std::string aliased = Archive(count, true), plain = Archive(count, false);
    BenchPair(
        state, "aliased", [&] { return WriteSeconds(aliased, count); }, "the aliased archive was not written again",
        "plain", [&] { return WriteSeconds(plain, count); }, "the plain archive was not written again");
    FixedString_Finalize();
}

BENCHMARK(BM_ReadAliases)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAliases)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
