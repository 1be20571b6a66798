/*
 * Picks the built-in roots out of a text of PEM certificates and imports them into the built-in
 * store. TCertList_ImportBuiltInRoots sets up a Reader and feeds it the text; Feed cuts lines,
 * Line gathers the Base64 between markers, and Certificate decodes it, compares the subject with
 * the wanted patterns and imports a match. The Reader holds the state of one run. The DER of the
 * roots goes to gRootDER, which outlives the run and is shared by all runs.
 */
#include "tova/libssl/cert/tova_cert_roots.h"

#include "kernel/tova/libssl/tova_ssl_builtin_roots.h"
#include "kernel/tova/libtova/clib/tova_clib_base64.h"
#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2 {

namespace {

// Runs parallel to kTovaBuiltInRootSubjects: one index picks the pattern, the label and the slot
// in gRootDER, so the order has to agree.
constexpr const char* kLabels[kTovaBuiltInRoots] = {
    "Class 1 Public Primary CA",
    "Class 2 Public Primary CA",
    "Class 3 Public Primary CA",
    "Entrust.net Secure Server CA",
    "Entrust.net Global Secure Server CA",
    "Entrust.net CA (2048)",
    "Secure Server CA",
};

// The built-in store points at the importer's bytes: the roots live here
// for the life of the kernel, as constant data would.
constexpr int32_t kMaxRootDER = 2048;
uint8_t gRootDER[kTovaBuiltInRoots][kMaxRootDER];

// Base64 spends 4 characters on 3 bytes. For 2048 bytes the division gives 2730, while the padded
// text takes 683 * 4 = 2732; the 8 extra characters cover that.
constexpr int32_t kMaxText = 4 * kMaxRootDER / 3 + 8;
constexpr int32_t kMaxLine = 80;
const char kBegin[] = "-----BEGIN CERTIFICATE-----";
const char kEnd[] = "-----END CERTIFICATE-----";

// The key is a piece of a longer pattern and not NUL-ended, hence the length. Comparing lengths
// first keeps "O" from matching "OU".
int32_t AttributeId(const char* key, size_t length)
{
    struct {
        const char* fKey;
        int32_t fId;
    } const keys[] = {{"C", TOVA_CERTDN_COUNTRY}, {"O", TOVA_CERTDN_ORGANIZATION}, {"OU", TOVA_CERTDN_UNIT},
                      {"CN", TOVA_CERTDN_COMMON_NAME}};
    for (const auto& k : keys)
        if (std::strlen(k.fKey) == length && std::memcmp(k.fKey, key, length) == 0)
            return k.fId;
    return -2;
}

// One certificate's Base64 text collected between its markers.
struct Reader {
    char fLine[kMaxLine + 1];
    int32_t fLineLength;
    bool fLineTooLong;
    bool fInside;
    char* fText;  // kMaxText
    int32_t fTextLength;
    bool fTextTooLong;
    uint8_t* fDER;  // kMaxRootDER
    TCertList* fList;
    bool fFound[kTovaBuiltInRoots];
    int32_t fImported;
};

void Certificate(Reader* r)
{
    // Without an output buffer the decoder just yields the length, so an oversized certificate is
    // dropped before anything is written to fDER.
    const int32_t length = tova_base64_decode(r->fText, r->fTextLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0 || length > kMaxRootDER)
        return;
    (void)tova_base64_decode(r->fText, r->fTextLength, r->fDER, kMaxRootDER, nullptr, nullptr);
    TX509Cert x{};
    if (TBER_DecodeCertificate(r->fDER, uint32_t(length), &x) != 0)
        return;
    for (int32_t i = 0; i < kTovaBuiltInRoots; ++i) {
        // A root found earlier is skipped, so the first matching certificate in the text wins.
        if (r->fFound[i] || !TCertDN_MatchesPattern(x.fSubject.fData, x.fSubject.fLength, kTovaBuiltInRootSubjects[i]))
            continue;
        // fDER is overwritten by the next certificate and freed at the end, while the store keeps
        // pointing at the bytes it is given.
        std::memcpy(gRootDER[i], r->fDER, size_t(length));
        const TCertImportInfo info{TOVA_CERT_STORE_TYPE_ROM, TOVA_CERT_KIND_ROOT,
                                   TOVA_CERT_TRUST_SERVER | TOVA_CERT_TRUST_OTHER | 4, kLabels[i], gRootDER[i], length,
                                   nullptr, 0};
        // Set whatever the import returns: a later certificate with the same subject doesn't
        // overwrite this slot. Just the successful imports are counted.
        r->fFound[i] = true;
        if (TCertList_ImportCert(r->fList, &info, tova_true) >= 0)
            ++r->fImported;
        return;
    }
}

void Line(Reader* r)
{
    const bool marker = !r->fLineTooLong;
    if (marker && std::strcmp(r->fLine, kBegin) == 0) {
        r->fInside = true;
        r->fTextLength = 0;
        r->fTextTooLong = false;
    } else if (marker && std::strcmp(r->fLine, kEnd) == 0) {
        // An end marker without a begin marker, or after text that didn't fit, imports nothing.
        if (r->fInside && !r->fTextTooLong)
            Certificate(r);
        r->fInside = false;
    } else if (r->fInside) {
        // One overlong line spoils the whole certificate, since its tail is lost already. Text of
        // exactly kMaxText characters still fits.
        if (r->fLineTooLong || r->fTextLength + r->fLineLength > kMaxText)
            r->fTextTooLong = true;
        else
            std::memcpy(r->fText + r->fTextLength, r->fLine, size_t(r->fLineLength)), r->fTextLength += r->fLineLength;
    }
    r->fLineLength = 0;
    r->fLineTooLong = false;
}

void Feed(Reader* r, const char* bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            // fLineLength is at most 80 here, and fLine has 81 places, so the NUL fits.
            r->fLine[r->fLineLength] = 0;
            Line(r);
        } else if (c != '\r') {
            if (r->fLineLength < kMaxLine)
                r->fLine[r->fLineLength++] = c;
            else
                r->fLineTooLong = true;
        }
    }
}

}  // namespace

// Parts are separated by '|': "O=Example|C=US" is read as 9 characters, then 4. Values are
// compared byte for byte, case included. An empty pattern matches every name; a part without '='
// or with an unknown key matches none.
tova_bool TCertDN_MatchesPattern(const uint8_t* name, uint32_t length, const char* pattern)
{
    for (const char* part = pattern; *part;) {
        const char* end = std::strchr(part, '|');
        const size_t n = end ? size_t(end - part) : std::strlen(part);
        const char* equals = static_cast<const char*>(std::memchr(part, '=', n));
        if (!equals)
            return tova_false;
        const int32_t id = AttributeId(part, size_t(equals - part));
        const char* value = equals + 1;
        const size_t valueLength = n - size_t(value - part);
        TCertDN dn{};
        TCertDN_Set(&dn, name, length);
        if (id < 0 || !TCertDN_BeginPeekRDN(&dn, id))
            return tova_false;
        bool found = false;
        const uint8_t* v = nullptr;
        // A name may hold several attributes of one kind, such as two OU; one equal value is
        // enough.
        for (int32_t got; !found && (got = TCertDN_PeekRDN(&dn, &v)) >= 0;)
            found = size_t(got) == valueLength && std::memcmp(v, value, valueLength) == 0;
        if (!found)
            return tova_false;
        part += n + (end ? 1 : 0);
    }
    return tova_true;
}

int32_t TCertList_ImportBuiltInRoots(TCertList* list, const char* pem, int32_t length)
{
    if (!list || !pem || length <= 0)
        return 0;
    char* buffers = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        // One block for both buffers, 2738 characters of text followed by 2048 bytes of DER, so a
        // single free releases them.
        buffers = static_cast<char*>(tova_std_memory_alloc(kMaxText + kMaxRootDER));
    }
    if (!buffers)
        return 0;
    Reader r{};
    r.fText = buffers;
    r.fDER = reinterpret_cast<uint8_t*>(buffers + kMaxText);
    r.fList = list;
    Feed(&r, pem, length);
    // The text may end without a newline, which leaves its last line, perhaps the end marker,
    // still waiting. After a final newline this line is empty and changes nothing.
    r.fLine[r.fLineLength] = 0;
    Line(&r);
    tova_std_memory_free(buffers);
    return r.fImported;
}

}  // namespace tova2
