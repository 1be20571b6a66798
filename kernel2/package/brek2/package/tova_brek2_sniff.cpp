// The operator package's sniffers: the type of arriving content from its
// first bytes, for servers that declare a wrong type or none.
#include "package/brek2/package/tova_brek2_content.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

bool StartsWith(const char* data, int32_t length, const char* magic, int32_t n)
{
    return length >= n && tova_mem_compare(data, magic, n) == 0;
}

// The offset of the first occurrence, -1 when none.
int32_t Find(const char* data, int32_t length, const char* what, int32_t n)
{
    // The bound keeps each compare inside the data; when length is below n the loop never runs and
    // the result is -1.
    for (int32_t at = 0; at + n <= length; ++at)
        if (tova_mem_compare(data + at, what, n) == 0) return at;
    return -1;
}

// fNeeds is how many bytes must have arrived before a row is tried, fLength how many are compared;
// they differ for "AFD\0" (5 and 4) and "Clipa" (6 and 5).
struct TSignature {
    int32_t fNeeds;
    const char* fMagic;
    int32_t fLength;
    int32_t fType;
};

// Rows must stay in rising fNeeds order, because the scan stops as undecided at the first row that
// needs more bytes than it has. With "GIF" alone, the two- and three-byte rows fail and the "MThd"
// row ends the scan.
constexpr TSignature kSignatures[] = {
    {2, "\xFF\xD8", 2, TOVA_MIME_IMAGE_JPEG},
    {3, "FWS", 3, TOVA_BREK2_MIME_FLASH},
    {4, "MThd", 4, TOVA_BREK2_MIME_MIDI},
    {4, "melo", 4, TOVA_BREK2_MIME_MELODY},
    {5, "AFD\0", 4, TOVA_BREK2_MIME_AVATAR},
    {6, "GIF87a", 6, TOVA_MIME_IMAGE_GIF},
    {6, "GIF89a", 6, TOVA_MIME_IMAGE_GIF},
    {6, "Clipa", 5, TOVA_BREK2_MIME_CLIPA},
    {16, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16, TOVA_BREK2_MIME_ASF},
    {19, "Gildnote-Template\r\n", 19, TOVA_BREK2_MIME_GILDNOTE},
};

}  // namespace

int32_t TBrowser_BREK2_SniffMarkup(const char* data, int32_t length, tova_bool final)
{
    if (data == nullptr || length < 0) length = 0;
    tova_ss_skip_white(&data, &length);
    if (length < 2) return final ? TOVA_MIME_NONE : TOVA_MIME_UNDECIDED;
    if (data[0] != '<') return TOVA_MIME_NONE;
    const char second = data[1];
    // One letter decides, so "<br" and "<hr" count as HTML while "<p" does not.
    if (second == '!' || second == 'B' || second == 'H' || second == 'b' || second == 'h') return TOVA_MIME_TEXT_HTML;
    if (second != '?') return TOVA_MIME_NONE;
    const char* text = data + 2;
    const int32_t rest = length - 2;
    const auto* close = static_cast<const char*>(tova_mem_find(text, '>', rest));
    if (close == nullptr) return final ? TOVA_MIME_NONE : TOVA_MIME_UNDECIDED;
    const int32_t n = int32_t(close - text);
    // The n >= 4 test comes first so that text[3] lies before the '>' and n - 4 is not negative.
    // For <?xml version="1.0"?> n is 18.
    if (n >= 4 && tova_mem_compare(text, "xml", 3) == 0 && text[3] == ' ' &&
        tova_ss_prefix_cs(text + 4, n - 4, "version="))
        return TOVA_MIME_XHTML;
    return TOVA_MIME_NONE;
}

int32_t TBrowser_BREK2_SniffBinary(const char* data, int32_t length, tova_bool final)
{
    if (data == nullptr || length < 0) length = 0;
    for (const TSignature& s : kSignatures) {
        if (length < s.fNeeds) return TOVA_MIME_UNDECIDED;
        if (StartsWith(data, length, s.fMagic, s.fLength)) return s.fType;
    }
    int32_t result = TOVA_MIME_NONE;
    constexpr int32_t kBoxReach = 100, kPDFReach = 1024;
    const int32_t box = Find(data, length, "ftyp", 4);
    const bool candidate = box >= 0 && box <= kBoxReach;
    if (candidate) result = TOVA_BREK2_MIME_VIDEO_3GPP;
    else if (box < 0 && length < kBoxReach && !final) result = TOVA_MIME_UNDECIDED;
    const int32_t pdf = Find(data, length, "%PDF", 4);
    if (pdf >= 0) {
        // The earlier mark wins: "ftyp" at 4 with "%PDF" at 40 stays 3GPP, "%PDF" at 0 with "ftyp"
        // at 50 is PDF.
        if (pdf <= kPDFReach && (!candidate || pdf < box)) return TOVA_MIME_PDF;
        return result;
    }
    // A "%PDF" may still arrive within reach, so only a 3GPP candidate or final data settles
    // sooner.
    if (length < kPDFReach && !final && !candidate) return TOVA_MIME_UNDECIDED;
    return result;
}

}  // namespace tova2
