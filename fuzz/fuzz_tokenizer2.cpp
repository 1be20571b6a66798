// Fuzz target of the second line's markup recogniser and reference expander.
//
// Input: one byte of options, then the markup. Options: bits 0-2 pick the
// mode (HTML, XML, lenient, each content mode, recovery bits), bit 3 turns
// the HTML class's raw-text tracking on, bits 4-5 the expander's target set.
// The markup is cut once whole and once growing by one byte whenever the
// recogniser asks for more. A token outside the unread bytes or of no bytes,
// "more data" at the end, two feedings that differ (texts joined), an
// expansion whose measured length differs from the written one, or a leak of
// memory aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

// The reader measures its time slices; a clock that stands still lets each
// call read to the end of its input.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

bool Inside(tova2::tova_slice s, const char* from, const char* to)
{
    return s.len == 0 || (s.s >= from && s.len > 0 && s.s + s.len <= to);
}

std::string Cut(tova2::TXXMLTokenizer* tz, const char* text, int32_t length, bool bytewise)
{
    using namespace tova2;
    std::string out;
    bool last_text = false;
    int32_t at = 0;
    int32_t available = bytewise ? 0 : length;
    while (at < length) {
        const bool end = available >= length;
        const TXXMLInput input{text + at, available - at, end ? tova_true : tova_false};
        const int32_t result = TXXMLTokenizer_Next(tz, &input);
        if (result == TOVA_XXML_MORE) {
            if (end)
                Fail("more data at the end", at, length);
            ++available;
            continue;
        }
        if (result != TOVA_XXML_OK && result != TOVA_XXML_ERROR)
            Fail("unknown result", result, at);
        const TXXMLToken& t = tz->fToken;
        const char* to = text + available;
        if (t.fWhole.s != text + at || t.fWhole.len < 1 || t.fWhole.len > available - at)
            Fail("token outside the unread bytes", at, t.fWhole.len);
        for (const tova_slice& part : {t.fName, t.fData, t.fPublicID, t.fSystemID, t.fSubset})
            if (!Inside(part, t.fWhole.s, t.fWhole.s + t.fWhole.len) || part.s + part.len > to)
                Fail("field outside its token", at, part.len);
        const bool is_text = result == TOVA_XXML_OK && t.fKind == TOVA_XXML_TOKEN_TEXT;
        if (!(is_text && last_text))
            out += "|" + std::to_string(t.fKind) + (result == TOVA_XXML_ERROR ? "!" + std::to_string(tz->fError) : "") +
                   ":";
        out.append(t.fWhole.s, size_t(t.fWhole.len));
        last_text = is_text;
        at += t.fWhole.len;
        if (available < at)
            available = at;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    static const uint32_t kModes[8] = {
        TOVA_XXML_MODE_HTML,
        TOVA_XXML_MODE_XML | TOVA_XXML_MODE_STRICT,
        0,
        TOVA_XXML_MODE_XML,
        TOVA_XXML_MODE_HTML | TOVA_XXML_MODE_RAWTEXT,
        TOVA_XXML_MODE_HTML | TOVA_XXML_MODE_REPLACEABLE,
        TOVA_XXML_MODE_HTML | TOVA_XXML_MODE_PLAINTEXT,
        TOVA_XXML_MODE_HTML | 0xFC0,
    };
    static TXXMLRecogniserClass html_class;
    static TXXMLRecogniserClass base_class;
    static const bool classes = (TXXMLTokenizer_Initialize(&html_class), XXMLRecogniser_InitBase(&base_class), true);
    (void)classes;
    const uint32_t mode = kModes[options & 7];
    const bool tracking = (options & 8) != 0 && (mode & TOVA_XXML_MODE_HTML);
    std::string cuts[2];
    for (int pass = 0; pass < 2; ++pass) {
        TXXMLTokenizer tz;
        TXXMLTokenizer_Bind(&tz, tracking ? &html_class : &base_class);
        TXXMLTokenizer_Reset(&tz, mode);
        tz.fTracking = tracking ? tova_true : tova_false;
        cuts[pass] = Cut(&tz, text, length, pass == 1);
    }
    if (cuts[0] != cuts[1])
        Fail("one-byte feeding differs", int32_t(cuts[0].size()), int32_t(cuts[1].size()));

    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    static const int32_t kTargets[4] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_8859_1,
                                        TOVA_CHARSET_UTF_16BE};
    const int32_t target = kTargets[(options >> 4) & 3];
    TRefExpander expander;
    TRefExpander_Init(&expander, nullptr, nullptr);
    expander.fEntity = HTMLEntity_Resolve;
    const uint32_t flags = (options & 0x40) ? TOVA_REF_XML_SYNTAX | 0x48 : TOVA_REF_HTML_SYNTAX | 0x1C9;
    const int32_t measured =
        TRefExpander_ExpandText(&expander, nullptr, text, length, TOVA_CHARSET_UTF_8, target, flags);
    if (measured >= 0) {
        std::string out(size_t(measured) + 1, '\0');
        const int32_t written =
            TRefExpander_ExpandText(&expander, out.data(), text, length, TOVA_CHARSET_UTF_8, target, flags);
        if (written != measured)
            Fail("measured and written lengths differ", measured, written);
    }
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory leaked", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}
