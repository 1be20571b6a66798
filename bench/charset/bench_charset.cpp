// Text conversion on a megabyte of page text: the kernel's converters beside
// the C library's iconv on the same bytes, in one run. Japanese among its own
// sets and through Unicode, and GB 18030 (with four-byte characters, one in a
// line) to and from UTF-8, each pair both ways. The kernel's GB 18030 keeps
// to one and two bytes: it drops a four-byte character it reads and cannot
// write one, so on those rows it does less than iconv (the four_byte counters
// show how many characters that is).
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/testing/tova_testing.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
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

std::string IconvConverted(const std::string& in, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

// The Chinese text with characters beyond GBK, which GB 18030 writes in
// four bytes: CJK extension A and a few symbols, one in every line.
const std::string& GB18030Text()
{
    static const std::string text = [] {
        std::string utf8 = IconvConverted(GBText(), "GB18030", "UTF-8");
        std::string mixed;
        mixed.reserve(utf8.size() + utf8.size() / 16);
        int32_t extension = 0;
        for (char c : utf8) {
            mixed += c;
            if (c == '\n') {
                const uint32_t u = 0x3400 + uint32_t(extension++ % 0x19B0);
                mixed += char(0xE0 | (u >> 12));
                mixed += char(0x80 | ((u >> 6) & 0x3F));
                mixed += char(0x80 | (u & 0x3F));
            }
        }
        return IconvConverted(mixed, "UTF-8", "GB18030");
    }();
    return text;
}

const std::string& EucJpText()
{
    static const std::string text = KernelConverted(SjisText(), 2, 1);
    return text;
}

const std::string& Utf16Text()
{
    static const std::string text = KernelConverted(SjisText(), 34, 1);
    return text;
}

const std::string& Utf8JapaneseText()
{
    static const std::string text = KernelConverted(SjisText(), 32, 1);
    return text;
}

// Made by iconv: the kernel's converter does not read GB 18030's four-byte
// characters, and through it this text would have none to write back.
const std::string& Utf8ChineseText()
{
    static const std::string text = IconvConverted(GB18030Text(), "GB18030", "UTF-8");
    return text;
}

// The four-byte characters of a GB 18030 text (a lead byte and a digit).
int64_t FourByteCharacters(const char* text, size_t n)
{
    int64_t count = 0;
    for (size_t i = 0; i < n;) {
        const uint8_t lead = uint8_t(text[i]);
        if (lead < 0x81 || lead == 0xFF) {
            ++i;
        } else if (i + 1 < n && uint8_t(text[i + 1]) >= '0' && uint8_t(text[i + 1]) <= '9') {
            ++count;
            i += 4;
        } else {
            i += 2;
        }
    }
    return count;
}

// One pair: the kernel's ids and iconv's names for the same direction.
struct Pair {
    const char* fName;
    const std::string& (*fText)();
    int32_t fKernelSource;
    int32_t fKernelTarget;
    const char* fIconvFrom;
    const char* fIconvTo;
};
const Pair kPairs[] = {
    {"SJIS_to_EUCJP", SjisText, 1, 2, "SHIFT_JIS", "EUC-JP"},
    {"EUCJP_to_SJIS", EucJpText, 2, 1, "EUC-JP", "SHIFT_JIS"},
    {"SJIS_to_ISO2022JP", SjisText, 1, 3, "SHIFT_JIS", "ISO-2022-JP-3"},  // with half-width kana
    {"SJIS_to_UTF16LE", SjisText, 1, 34, "SHIFT_JIS", "UTF-16LE"},
    {"UTF16LE_to_SJIS", Utf16Text, 34, 1, "UTF-16LE", "SHIFT_JIS"},
    {"SJIS_to_UTF8", SjisText, 1, 32, "SHIFT_JIS", "UTF-8"},
    {"UTF8_to_SJIS", Utf8JapaneseText, 32, 1, "UTF-8", "SHIFT_JIS"},
    {"GB18030_to_UTF8", GB18030Text, 11, 32, "GB18030", "UTF-8"},
    {"UTF8_to_GB18030", Utf8ChineseText, 32, 11, "UTF-8", "GB18030"},
};

// What every caller of the kernel does: size the output, then convert.
int32_t KernelConvert(const std::string& in, std::vector<char>& out, const Pair& pair)
{
    TTextSlice span = {in.data(), int32_t(in.size())};
    const int32_t needed = CharSet_ConvertSS(nullptr, &span, pair.fKernelTarget, pair.fKernelSource);
    if (out.size() < size_t(needed))
        out.resize(size_t(needed));
    span = {in.data(), int32_t(in.size())};
    return CharSet_ConvertSS(out.data(), &span, pair.fKernelTarget, pair.fKernelSource);
}

bool IconvConvert(iconv_t cd, const std::string& in, std::vector<char>& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    return iconv(cd, &src, &src_left, &dst, &dst_left) != size_t(-1);
}

// Both converters in turn on the same bytes; "ratio" is the kernel's speed
// over iconv's (at least 1 meets the target). The kernel's time includes the
// sizing call that every caller makes first.
void BM_Ratio(benchmark::State& state, const Pair& pair)
{
    const std::string& in = pair.fText();
    iconv_t cd = iconv_open(pair.fIconvTo, pair.fIconvFrom);
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::vector<char> kernelOut;
    std::vector<char> iconvOut(in.size() * 4 + 16);
    std::chrono::nanoseconds kernelTime{0};
    std::chrono::nanoseconds iconvTime{0};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(KernelConvert(in, kernelOut, pair));
        const auto t1 = std::chrono::steady_clock::now();
        const bool ok = IconvConvert(cd, in, iconvOut);
        const auto t2 = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("iconv failed on the text");
            break;
        }
        kernelTime += t1 - t0;
        iconvTime += t2 - t1;
    }
    iconv_close(cd);
    // The GB 18030 side of a pair: the four-byte characters read, or each
    // converter's written (the kernel writes none: it keeps to two bytes).
    if (pair.fKernelSource == 11)
        state.counters["four_byte"] = double(FourByteCharacters(in.data(), in.size()));
    if (pair.fKernelTarget == 11) {
        const int32_t kernel_n = KernelConvert(in, kernelOut, pair);
        state.counters["kernel_four_byte"] =
            double(FourByteCharacters(kernelOut.data(), size_t(kernel_n > 0 ? kernel_n : 0)));
        const std::string theirs = IconvConverted(in, pair.fIconvFrom, pair.fIconvTo);
        state.counters["iconv_four_byte"] = double(FourByteCharacters(theirs.data(), theirs.size()));
    }
    const double mb = double(state.iterations()) * double(in.size()) / 1e6;
    state.counters["kernel_MB/s"] = mb / std::chrono::duration<double>(kernelTime).count();
    state.counters["iconv_MB/s"] = mb / std::chrono::duration<double>(iconvTime).count();
    state.counters["ratio"] =
        std::chrono::duration<double>(iconvTime).count() / std::chrono::duration<double>(kernelTime).count();
}

const bool kRegistered = [] {
    for (const Pair& pair : kPairs)
        benchmark::RegisterBenchmark((std::string("BM_Ratio/") + pair.fName).c_str(),
                                     [&pair](benchmark::State& state) { BM_Ratio(state, pair); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
