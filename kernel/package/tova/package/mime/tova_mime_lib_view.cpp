// MIME library: views over parts, headers and parameters, the part iterator
// and the kernel's shared pseudo-random generator.
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "package/tova/package/mime/tova_mime_lib.h"

// ---- Views ------------------------------------------------------------------------

int32_t TMIMEOpaque_Initialize(MIMEData* tree, tova_pix root, TMIMEOpaque* out_view)
{
    if (out_view) {
        out_view->fTree = tree;
        out_view->fRoot = root;
    }
    return tree && root ? TMIMETree_CountChildren(tree, root, tova_false) : 0;
}

int32_t TMIMEOpaque_Length(const TMIMEOpaque* self)
{
    TOVA_ASSERT(self->fTree);
    TOVA_ASSERT(TMIMEOpaque_Root(self));
    if (!self->fTree || !self->fRoot) return 0;
    return TMIMETree_CountChildren(self->fTree, self->fRoot, tova_false);
}

tova_pix TMIMEOpaque_Item(const TMIMEOpaque* self, int32_t index)
{
    if (!self->fTree || !self->fRoot || index < 0) return tova_pix_nil;
    return TMIMETree_NthChild(self->fTree, self->fRoot, index);
}

int32_t TMIMEData_GetMIMEParts(TMIMEData data, TMIMEParts* out_parts)
{
    return TMIMEOpaque_Initialize(TMIMEData_MIMETree(data), TMIMEData_Root(data), out_parts);
}

namespace {

tova_pix PartAt(const TMIMEParts* self, int32_t index)
{
    const tova_pix part = TMIMEOpaque_Item(self, index);
    TOVA_ASSERT_MSG(part != tova_pix_nil, "in_idx >= 0 && TMIMEParts_Length(self) > in_idx");
    return part;
}

tova_pix HeaderAt(const TMIMEHeaders* self, int32_t index)
{
    const tova_pix header = TMIMEOpaque_Item(self, index);
    TOVA_ASSERT_MSG(header != tova_pix_nil, "in_idx >= 0 && TMIMEHeaders_Length(self) > in_idx");
    return header;
}

}  // namespace

int32_t TMIMEParts_GetMIMEParts(const TMIMEParts* self, int32_t index, TMIMEParts* out_parts)
{
    const tova_pix part = PartAt(self, index);
    if (!part) return -1;
    return TMIMEOpaque_Initialize(self->fTree, part, out_parts);
}

int32_t TMIMEParts_GetMIMEHeaders(const TMIMEParts* self, int32_t index, TMIMEHeaders* out_headers)
{
    const tova_pix part = PartAt(self, index);
    if (!part) return -1;
    return TMIMEOpaque_Initialize(self->fTree, TMIMETree_HeaderRoot(self->fTree, part), out_headers);
}

const char* TMIMEParts_RefBody(const TMIMEParts* self, int32_t index, int32_t mode, int32_t* out_length,
                               int32_t* out_charset, int32_t* out_codec)
{
    const tova_pix part = PartAt(self, index);
    return part ? TMIMETree_RefBodyByPart(self->fTree, part, mode, out_length, out_charset, out_codec) : nullptr;
}

void TMIMEParts_UnrefBody(const TMIMEParts* self, int32_t index, int32_t mode)
{
    if (const tova_pix part = PartAt(self, index)) TMIMETree_UnrefBodyByPart(self->fTree, part, mode);
}

const char* TMIMEHeaders_RefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode,
                                int32_t* out_length, int32_t* out_charset)
{
    const tova_pix header = HeaderAt(self, index);
    return header ? TMIMETree_RefHeaderSrc(self->fTree, header, which, mode, out_length, out_charset) : nullptr;
}

void TMIMEHeaders_UnrefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode)
{
    if (const tova_pix header = HeaderAt(self, index)) TMIMETree_UnrefHeaderSrc(self->fTree, header, which, mode);
}

tova_bool TMIMEHeaders_GetSpecID(const TMIMEHeaders* self, int32_t index, int32_t which, int16_t* out_registry,
                                 int16_t* out_index)
{
    const tova_pix header = HeaderAt(self, index);
    return header ? TMIMETree_GetHeaderSpecID(self->fTree, header, which, out_registry, out_index) : tova_false;
}

int32_t TMIMEHeaders_GetMIMEParams(const TMIMEHeaders* self, int32_t index, TMIMEHeaders* out_params)
{
    const tova_pix header = TMIMEOpaque_Item(self, index);
    if (!header) {
        if (out_params) *out_params = TMIMEHeaders{};
        return -1;
    }
    return TMIMEOpaque_Initialize(self->fTree, header, out_params);
}

int32_t TMIMEHeaders_FindHeaderIdxWithCaseNth(const TMIMEHeaders* self, int32_t which, const char* text,
                                              int32_t length, tova_bool with_case, int32_t nth)
{
    TOVA_ASSERT(text);
    TOVA_ASSERT(length > 0);
    if (text == nullptr || length <= 0) return -1;
    const int32_t count = TMIMEHeaders_Length(self);
    int32_t result = -1;
    int32_t matches = 0;
    // Each item is reached from the one before it: one looked up by its index
    // would be counted from the first, and a long list read in square time.
    tova_pix item = count > 0 ? TTree_FirstChild(&self->fTree->fTree, self->fRoot) : tova_pix_nil;
    for (int32_t j = 0; j < count && item && result < 0; ++j, item = TTree_Next(&self->fTree->fTree, item)) {
        int32_t n = 0;
        const char* s = TMIMETree_RefHeaderSrc(self->fTree, item, which, 0, &n, nullptr);
        if (s == nullptr || n <= 0) {
            TOVA_ASSERT_MSG(s && n > 0, "str_len > 0");
        } else if (n == length && (with_case ? tova_memcmp(s, text, n) == 0 : tova_ss_iprefix_ss(s, n, text, n))) {
            if (matches >= nth) result = j;
            ++matches;
        }
        if (s) TMIMETree_UnrefHeaderSrc(self->fTree, item, which, 0);
    }
    return result;
}

int32_t TMIMEHeaders_FindHeaderIdxINth(const TMIMEHeaders* self, int32_t which, int32_t registry, int32_t index,
                                       int32_t nth)
{
    int32_t n = 0;
    const char* text = TMIMESpecID_String(registry, index, &n);
    return text ? TMIMEHeaders_FindHeaderIdxWithCaseNth(self, which, text, n, tova_false, nth) : -1;
}

// ---- Iterator ---------------------------------------------------------------------

tova_bool TMIMEIterator_Initialize(TMIMEIterator* self, TMIMEData data)
{
    TOVA_ASSERT_MSG(data, "in_mime");
    if (!data) return tova_false;
    MIMEData* tree = TMIMEData_MIMETree(data);
    const tova_pix root = TMIMEData_Root(data);
    if (!tree || !root) return tova_false;
    const tova_pix top = TTree_FirstChild(&tree->fTree, root);
    if (!top) return tova_false;
    self->fTree = tree;
    self->fRoot = root;
    self->fCurrent = top;
    return tova_true;
}

void TMIMEIterator_Finalize(TMIMEIterator* self) { *self = TMIMEIterator{}; }

tova_pix TMIMEIterator_RelPart(const TMIMEIterator* self, int32_t relation)
{
    TOVA_ASSERT(self->fTree);
    TOVA_ASSERT(self->fCurrent != tova_pix_nil);
    if (!self->fTree || !self->fCurrent) return tova_pix_nil;
    TTree* tree = &self->fTree->fTree;
    tova_pix p = tova_pix_nil;
    switch (relation) {
    case TOVA_MIMEITER_SELF: p = self->fCurrent; break;
    case TOVA_MIMEITER_PARENT: p = TTree_Parent(tree, self->fCurrent); break;
    case TOVA_MIMEITER_PREV:
        // The first child's previous link names the last child.
        p = TTree_FirstChild(tree, TTree_Parent(tree, self->fCurrent)) == self->fCurrent
                ? tova_pix_nil
                : TTree_Prev(tree, self->fCurrent);
        break;
    case TOVA_MIMEITER_NEXT: p = TTree_Next(tree, self->fCurrent); break;
    case TOVA_MIMEITER_FIRST_CHILD: p = TTree_FirstChild(tree, self->fCurrent); break;
    case TOVA_MIMEITER_LAST_CHILD: p = TTree_LastChild(tree, self->fCurrent); break;
    default:
        tovaDebugPrintfPeer("TMIMEIterator_RelPart : unsupported rel-ID. %d\n", relation);
        return tova_pix_nil;
    }
    return p == self->fRoot ? tova_pix_nil : p;
}

tova_bool TMIMEIterator_Visit(TMIMEIterator* self, int32_t relation)
{
    const tova_pix p = TMIMEIterator_RelPart(self, relation);
    if (!p) return tova_false;
    self->fCurrent = p;
    return tova_true;
}

int32_t TMIMEIterator_GetMIMEHeaders(const TMIMEIterator* self, TMIMEHeaders* out_headers)
{
    TOVA_ASSERT(self->fCurrent != tova_pix_nil);
    if (!self->fTree || !self->fCurrent) return 0;
    return TMIMEOpaque_Initialize(self->fTree, TMIMETree_HeaderRoot(self->fTree, self->fCurrent), out_headers);
}

int32_t TMIMEIterator_GetBoundary(const TMIMEIterator* self, TString* out_string)
{
    TString result = tova_vhandle_nil;
    TMIMEHeaders headers{};
    if (TMIMEIterator_GetMIMEHeaders(self, &headers) > 0) {
        const int32_t bar = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0);
        TOVA_ASSERT(bar >= 0);
        TMIMEHeaders params{};
        if (bar >= 0 && TMIMEHeaders_GetMIMEParams(&headers, bar, &params) > 0) {
            const int32_t at = TMIMEHeaders_FindHeaderIdxWithCaseNth(&params, 0, "boundary", 8, tova_false, 0);
            if (at >= 0) {
                int32_t n = 0;
                const char* text = TMIMEHeaders_RefSrc(&params, at, 1, 1, &n, nullptr);
                if (text) {
                    result = String_NewSS(text, n);
                    TMIMEHeaders_UnrefSrc(&params, at, 1, 1);
                    if (!result) {
                        if (out_string) *out_string = tova_vhandle_nil;
                        return TOVA_E_NOMEM;
                    }
                }
            }
        }
    }
    if (out_string) *out_string = result;
    else if (result) tova_std_vhandle_free(result);
    return TOVA_E_OK;
}

int32_t TMIMEIterator_GetAncestorBoundary(TMIMEIterator* self, TString* out_string, int32_t levels)
{
    const tova_pix save = self->fCurrent;
    TOVA_ASSERT(save != tova_pix_nil);
    for (int32_t i = 0; i < levels; ++i) {
        if (!TMIMEIterator_Visit(self, TOVA_MIMEITER_PARENT)) {
            self->fCurrent = save;
            return TOVA_E_OK;
        }
    }
    const int32_t result = TMIMEIterator_GetBoundary(self, out_string);
    self->fCurrent = save;
    return result;
}

// ---- Random numbers ---------------------------------------------------------------
// Kernel-wide by design: every subsystem draws from the one sequence.

namespace {

struct TMIMERandom {
    uint32_t fTable[55];
    int32_t fPosition;
};
TMIMERandom gRandom;

constexpr uint32_t kMask31 = 0x7FFFFFFFu;

void Shuffle()
{
    for (int j = 0; j < 24; ++j) gRandom.fTable[j] = (gRandom.fTable[j + 31] - gRandom.fTable[j]) & kMask31;
    for (int j = 24; j < 55; ++j) gRandom.fTable[j] = (gRandom.fTable[j - 24] - gRandom.fTable[j]) & kMask31;
    gRandom.fPosition = 0;
}

}  // namespace

void MIME_RandomSeed(uint32_t seed)
{
    uint32_t s = seed & kMask31;
    gRandom.fTable[0] = s;
    uint32_t previous = s;
    uint32_t current = 1;
    for (uint32_t i = 21; i != 0; i = (i + 21) % 55) {
        gRandom.fTable[i] = current;
        s = (s & 1u) ? (s >> 1) + 0x40000000u : s >> 1;
        const uint32_t next = (((previous - current) & kMask31) - s) & kMask31;
        previous = current;
        current = next;
    }
    for (int k = 0; k < 5; ++k) Shuffle();
}

uint32_t MIME_Random()
{
    if (gRandom.fPosition >= 55) Shuffle();
    return gRandom.fTable[gRandom.fPosition++];
}

uint32_t MIME_RandomBelow(uint32_t n)
{
    if (n == 0) n = 1;
    const uint32_t limit = 0x80000000u - (0x80000000u % n);
    uint32_t r;
    do r = MIME_Random();
    while (r >= limit);
    return r % n;
}

int32_t MIME_Log2(uint32_t value)
{
    int32_t n = -1;
    while (value != 0) {
        value >>= 1;
        ++n;
    }
    return n < 0 ? 0 : n;
}

int32_t MIME_LogBase(int32_t value, int32_t base)
{
    int32_t n = 0;
    // A base of 1 or -1 never brings the quotient to 0.
    if (base >= -1 && base <= 1) return 0;
    while ((value /= base) != 0) ++n;
    return n;
}
