// Fuzz target of the XML content parser: one content made into a document
// tree whole and again arriving in pieces, and the tree written as XML and
// read again.
//
// The tree keeps no processing instructions, yet one stands between a text
// and the end tag that would make the text's trailing white space ignorable:
// a content with one is not read back (a "?" then ">", in one or two bytes).
// Nor is a Shift_JIS or EUC-JP content with a reference: a character those
// sets do not hold is dropped, which can leave white space at a text's end.
// Nor a content with a numeric reference to a space or a control character:
// the reader keeps white space a reference gives where it cuts the same
// written plainly before an end tag, and the writer escapes only "<", ">"
// and "&", so that white space reads back cut ("x&#13; " before "</a>" is
// the text "x " once and "x" again).
//
// Input: one option byte, then the content. Bits 0-1 the content's
// character set (none: UTF-8 or UTF-16 by the bytes; Shift_JIS; EUC-JP;
// UTF-8), bits 2-4 the named references beyond XML's (HTML entities, nbsp,
// shy), bits 5-7 the piece size (1, 2, 3, 7, 16, 61, 256, 4096). Both parses
// must end alike with the same tree; a finished tree written as XML must
// read back as the same tree; the tank must be left as it was. A failed
// check aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "tova/libwww/netdoc/tova_outline_write.h"
#include "xmlparse_support.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr int32_t kCharSets[] = {-1, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_UTF_8};
constexpr int32_t kPieces[] = {1, 2, 3, 7, 16, 61, 256, 4096};

bool MayHoldInstruction(const std::string& content)
{
    for (size_t at = content.find('?'); at != std::string::npos; at = content.find('?', at + 1))
        if ((at + 1 < content.size() && content[at + 1] == '>') || (at + 2 < content.size() && content[at + 2] == '>'))
            return true;
    return false;
}

std::string Written(XMLParse& parse)
{
    TString out = tova_vhandle_nil;
    const tova_pix root = TPageOutline_Root(&parse.fOutline);
    if (TPageOutline_WriteXML(&parse.fOutline, root, root, 0, &out) != TOVA_E_OK)
        abort();
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(out));
    std::string copy(text, size_t(TString_Length(out)));
    tova_std_vhandle_unlock(out);
    tova_std_vhandle_free(out);
    return copy;
}

// Whether a numeric reference may give white space (what strtoul reads
// past a sign or spaces counts too); the zero bytes of a UTF-16 content are
// passed over.
bool MayReferToWhiteSpace(const std::string& content)
{
    std::string bytes;
    for (const char c : content)
        if (c != '\0')
            bytes += c;
    for (size_t at = bytes.find("&#"); at != std::string::npos; at = bytes.find("&#", at + 1)) {
        const char* digits = bytes.c_str() + at + 2;
        const bool hex = *digits == 'x' || *digits == 'X';
        digits += hex ? 1 : 0;
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits, &end, hex ? 16 : 10);
        if (end != digits && value <= 0x20)
            return true;
    }
    return false;
}

bool MayDropReference(const std::string& content, int32_t charset)
{
    return (charset == TOVA_CHARSET_SHIFT_JIS || charset == TOVA_CHARSET_EUC_JP) &&
           content.find('&') != std::string::npos;
}

}  // namespace

// A fixed tick: a time slice must not end at different places in the two parses.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string content;
    if (!FuzzOptionByteAndBody(data, size, 65535, gArea, int32_t(sizeof gArea), &bits, &content))
        return 0;
    const int32_t charset = kCharSets[bits & 3];
    const uint32_t entities = (bits >> 2) & 7;
    const TTankUsage before = FuzzTankUsage();
    {
        XMLParse whole(charset, -1, entities);
        XMLParse pieces(charset, -1, entities);
        if (!whole.Started() || !pieces.Started())
            abort();
        const int32_t result = whole.Parse(content);
        if (result != TOVA_E_EOF && result != TOVA_E_GENERIC)
            abort();  // an ended content ends, well formed or not
        if (pieces.Parse(content, kPieces[bits >> 5]) != result || pieces.Dump() != whole.Dump()) {
            fprintf(stderr, "whole:\n%s\nin pieces:\n%s\n", whole.Dump().c_str(), pieces.Dump().c_str());
            abort();
        }
        if (result == TOVA_E_EOF && !MayHoldInstruction(content) && !MayDropReference(content, charset) &&
            !MayReferToWhiteSpace(content)) {
            // The written text is in the tree's set: UTF-8 for a UTF-16 content.
            const int32_t tree_set = whole.fParser.fSourceCharSet == TOVA_CHARSET_UTF_16BE ||
                                             whole.fParser.fSourceCharSet == TOVA_CHARSET_UTF_16LE
                                         ? int32_t(TOVA_CHARSET_UTF_8)
                                         : charset;
            const std::string written = Written(whole);
            XMLParse again(tree_set, -1, entities);
            if (!again.Started() || again.Parse(written) != TOVA_E_EOF || again.Dump() != whole.Dump()) {
                fprintf(stderr, "written:\n%s\nfirst:\n%s\nagain:\n%s\n", written.c_str(), whole.Dump().c_str(),
                        again.Dump().c_str());
                abort();
            }
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
