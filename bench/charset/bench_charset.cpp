// Text conversion on a megabyte of page text: the kernel's converters beside
// the C library's iconv on the same bytes, in one run. Japanese among its own
// sets and through Unicode, and GB 18030 to and from UTF-8.
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/testing/tova_testing.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// About 1 MB of handset page text: markup and ASCII, hiragana, level-1 kanji
// and half-width katakana, in lines.
const std::string& SjisText()
{
    static const std::string text = [] {
        std::string s;
        s.reserve(1 << 20);
        int32_t kanji_row = 16, kanji_cell = 1, kana = 1, line = 0;
        while (s.size() < (1u << 20)) {
            s += "<p class=\"n\">";
            for (int32_t i = 0; i < 12; ++i) {
                const uint8_t j1 = uint8_t(0x24), j2 = uint8_t(0x20 + kana);
                kana = kana % 83 + 1;
                const std::pair<uint8_t, uint8_t> kanji{uint8_t(0x20 + kanji_row), uint8_t(0x20 + kanji_cell)};
                for (auto [r, c] : {std::pair<uint8_t, uint8_t>{j1, j2}, kanji}) {
                    TCharSetChar jis = {}, sjis;
                    jis.fCharSet = 3;
                    jis.fKind = 21;
                    jis.fBytes = 2;
                    jis.fData[0] = r;
                    jis.fData[1] = c;
                    JISChar_ToSJIS(&jis, &sjis);
                    s.append(reinterpret_cast<const char*>(sjis.fData), 2);
                }
                if (++kanji_cell > 94) kanji_cell = 1, kanji_row = kanji_row == 46 ? 16 : kanji_row + 1;
            }
            s += "\xB6\xC0\xB6\xC5 ";
            s += std::to_string(line++);
            s += "</p>\r\n";
        }
        s.resize(1u << 20);
        // Do not end inside a two-byte character.
        while (!s.empty() && CharSet_BoundaryLength(s.data(), int32_t(s.size()), nullptr, 1) != int32_t(s.size()))
            s.pop_back();
        return s;
    }();
    return text;
}

void Rate(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Kernel_SJIS_to_EUCJP(benchmark::State& state)
{
    const std::string& in = SjisText();
    TTextSlice span = {in.data(), int32_t(in.size())};
    std::vector<char> out(size_t(Japanese_ConvertSS(nullptr, &span, 2, 1)));
    for (auto _ : state) {
        span = {in.data(), int32_t(in.size())};
        benchmark::DoNotOptimize(Japanese_ConvertSS(out.data(), &span, 2, 1));
    }
    Rate(state, in.size());
}
BENCHMARK(BM_Kernel_SJIS_to_EUCJP)->Unit(benchmark::kMillisecond);

void BM_Kernel_SJIS_to_ISO2022JP(benchmark::State& state)
{
    const std::string& in = SjisText();
    TTextSlice span = {in.data(), int32_t(in.size())};
    std::vector<char> out(size_t(Japanese_ConvertSS(nullptr, &span, 3, 1)));
    for (auto _ : state) {
        span = {in.data(), int32_t(in.size())};
        benchmark::DoNotOptimize(Japanese_ConvertSS(out.data(), &span, 3, 1));
    }
    Rate(state, in.size());
}
BENCHMARK(BM_Kernel_SJIS_to_ISO2022JP)->Unit(benchmark::kMillisecond);

// About 1 MB of simplified Chinese page text: markup and ASCII with the
// hanzi of GB2312 in lines.
const std::string& GBText()
{
    static const std::string text = [] {
        std::string s;
        s.reserve(1 << 20);
        int32_t row = 0xB0, cell = 0xA1, line = 0;
        while (s.size() < (1u << 20)) {
            s += "<p class=\"n\">";
            for (int32_t i = 0; i < 24; ++i) {
                s += char(row);
                s += char(cell);
                if (++cell > 0xFE) cell = 0xA1, row = row == 0xD6 ? 0xB0 : row + 1;
            }
            s += std::to_string(line++);
            s += "</p>\r\n";
        }
        s.resize(1u << 20);
        while (!s.empty() && CharSet_BoundaryLength(s.data(), int32_t(s.size()), nullptr, 11) != int32_t(s.size()))
            s.pop_back();
        return s;
    }();
    return text;
}

std::string KernelConverted(const std::string& in, int32_t target, int32_t source)
{
    TTextSlice span = {in.data(), int32_t(in.size())};
    std::vector<char> out(size_t(CharSet_ConvertSS(nullptr, &span, target, source)));
    span = {in.data(), int32_t(in.size())};
    const int32_t n = CharSet_ConvertSS(out.data(), &span, target, source);
    return std::string(out.data(), size_t(n > 0 ? n : 0));
}

const std::string& Utf8JapaneseText()
{
    static const std::string text = KernelConverted(SjisText(), 32, 1);
    return text;
}

const std::string& Utf8ChineseText()
{
    static const std::string text = KernelConverted(GBText(), 32, 11);
    return text;
}

void Kernel(benchmark::State& state, const std::string& in, int32_t target, int32_t source)
{
    TTextSlice span = {in.data(), int32_t(in.size())};
    std::vector<char> out(size_t(CharSet_ConvertSS(nullptr, &span, target, source)));
    for (auto _ : state) {
        span = {in.data(), int32_t(in.size())};
        benchmark::DoNotOptimize(CharSet_ConvertSS(out.data(), &span, target, source));
    }
    Rate(state, in.size());
}

void BM_Kernel_SJIS_to_UTF16LE(benchmark::State& state) { Kernel(state, SjisText(), 34, 1); }
BENCHMARK(BM_Kernel_SJIS_to_UTF16LE)->Unit(benchmark::kMillisecond);
void BM_Kernel_SJIS_to_UTF8(benchmark::State& state) { Kernel(state, SjisText(), 32, 1); }
BENCHMARK(BM_Kernel_SJIS_to_UTF8)->Unit(benchmark::kMillisecond);
void BM_Kernel_UTF8_to_SJIS(benchmark::State& state) { Kernel(state, Utf8JapaneseText(), 1, 32); }
BENCHMARK(BM_Kernel_UTF8_to_SJIS)->Unit(benchmark::kMillisecond);
void BM_Kernel_GB18030_to_UTF8(benchmark::State& state) { Kernel(state, GBText(), 32, 11); }
BENCHMARK(BM_Kernel_GB18030_to_UTF8)->Unit(benchmark::kMillisecond);
void BM_Kernel_UTF8_to_GB18030(benchmark::State& state) { Kernel(state, Utf8ChineseText(), 11, 32); }
BENCHMARK(BM_Kernel_UTF8_to_GB18030)->Unit(benchmark::kMillisecond);

void Iconv(benchmark::State& state, const std::string& in, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::vector<char> out(in.size() * 4);
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char* dst = out.data();
        size_t dst_left = out.size();
        if (iconv(cd, &src, &src_left, &dst, &dst_left) == size_t(-1)) {
            state.SkipWithError("iconv failed on the text");
            break;
        }
        benchmark::DoNotOptimize(dst);
    }
    iconv_close(cd);
    Rate(state, in.size());
}

void BM_Iconv_SJIS_to_EUCJP(benchmark::State& state) { Iconv(state, SjisText(), "SHIFT_JIS", "EUC-JP"); }
BENCHMARK(BM_Iconv_SJIS_to_EUCJP)->Unit(benchmark::kMillisecond);
void BM_Iconv_SJIS_to_UTF16LE(benchmark::State& state) { Iconv(state, SjisText(), "SHIFT_JIS", "UTF-16LE"); }
BENCHMARK(BM_Iconv_SJIS_to_UTF16LE)->Unit(benchmark::kMillisecond);
void BM_Iconv_SJIS_to_UTF8(benchmark::State& state) { Iconv(state, SjisText(), "SHIFT_JIS", "UTF-8"); }
BENCHMARK(BM_Iconv_SJIS_to_UTF8)->Unit(benchmark::kMillisecond);
void BM_Iconv_UTF8_to_SJIS(benchmark::State& state) { Iconv(state, Utf8JapaneseText(), "UTF-8", "SHIFT_JIS"); }
BENCHMARK(BM_Iconv_UTF8_to_SJIS)->Unit(benchmark::kMillisecond);
void BM_Iconv_GB18030_to_UTF8(benchmark::State& state) { Iconv(state, GBText(), "GB18030", "UTF-8"); }
BENCHMARK(BM_Iconv_GB18030_to_UTF8)->Unit(benchmark::kMillisecond);
void BM_Iconv_UTF8_to_GB18030(benchmark::State& state) { Iconv(state, Utf8ChineseText(), "UTF-8", "GB18030"); }
BENCHMARK(BM_Iconv_UTF8_to_GB18030)->Unit(benchmark::kMillisecond);

}  // namespace
