// Packed data: Adler-32, the shared working buffer, the writer and the reader.
#include "tova/libtova/coll/tova_coll_packeddata.h"

#include "tova/libtova/coll/tova_coll_page.h"
#include "tova/libtova/string/tova_string_charset.h"

// ---- Adler-32 ----------------------------------------------------------------------------

uint32_t tova_adler32_init() { return 1; }

// Continues a running sum, so data may be summed in pieces by passing each result to the next
// call. The low half adds up the bytes and the high half adds up the low half after each byte.
// From 1, the bytes 0x61 and 0x62 give a = 98, then 196, and b = 98, then 294: the result is
// 0x012600C4.
uint32_t tova_adler32_update(uint32_t in_adler, const void* in_data, int32_t in_len)
{
    constexpr uint32_t kBase = 65521;
    constexpr int32_t kRun = 5552;  // the longest run whose sums cannot overflow 32 bits
    if (in_data == nullptr || in_len <= 0) return in_adler;
    const uint8_t* p = static_cast<const uint8_t*>(in_data);
    uint32_t a = in_adler & 0xFFFF;
    uint32_t b = in_adler >> 16;
    while (in_len > 0) {
        const int32_t run = in_len < kRun ? in_len : kRun;
        for (int32_t i = 0; i < run; ++i) {
            a += p[i];
            b += a;
        }
        // Reducing once per run instead of once per byte is enough, but it can't be left out: the
        // run length counts on both sums starting below the base, and each must fit in 16 bits for
        // the result.
        a %= kBase;
        b %= kBase;
        p += run;
        in_len -= run;
    }
    return (b << 16) | a;
}

namespace {

constexpr uint8_t kFileHeader[TOVA_PACKEDDATA_HEADER_LEN] = {
    0, 0, 0, 0, 'S', 'K', 'P', 'K', 'D', 'D', 'A', 'T',
    TOVA_PACKEDDATA_VER_MAJOR, TOVA_PACKEDDATA_VER_MINOR, TOVA_PACKEDDATA_VER_PATCH, 0};
// The bytes ahead of the version. The reader compares these first and judges the version bytes
// separately, so a differing patch level is not taken for foreign data.
constexpr int32_t kMagicLen = 12;

// The one reader and writer of the item header.
struct ItemHeader {
    // The item's kind in the bits of the ID mask, together with the start, end and aborted bits.
    uint32_t fFlag;
    // Counts the payload alone, without the item header.
    int32_t fLength;
    // Adler-32 of the payload; the header's own words are not covered by it.
    uint32_t fChecksum;
};

// The fourth word is written as zero, and ItemHeader_Read takes nothing from it.
void ItemHeader_Write(uint8_t* p, const ItemHeader& h)
{
    TovaColl_Put32(p + 0, h.fFlag);
    TovaColl_Put32(p + 4, uint32_t(h.fLength));
    TovaColl_Put32(p + 8, h.fChecksum);
    TovaColl_Put32(p + 12, 0);
}

ItemHeader ItemHeader_Read(const uint8_t* p)
{
    return ItemHeader{TovaColl_Get32(p + 0), int32_t(TovaColl_Get32(p + 4)), TovaColl_Get32(p + 8)};
}

// Removes the start, end and aborted bits, so an item can be compared with a kind whichever of
// them it carries.
uint32_t ItemKind(uint32_t flag) { return flag & TOVA_PACKEDDATA_ITEM_IDMASK; }

// ---- Working buffer ----------------------------------------------------------------------------

// The buffer's invariants, reported when an operation of the writer's or the
// reader's table returns (inside one, offsets pass through other values).
void PD_Check(const TPackedData* self)
{
    TOVA_ASSERT(self->fTotalLen >= 0);
    TOVA_ASSERT(self->fCurLen >= 0 && self->fCurLen <= self->fTotalLen);
    // The end offset is deliberately not held against fCurLen: the reader sets it from an item's
    // stored length before the payload has arrived.
    TOVA_ASSERT(self->fStartOff <= self->fEndOff);
    TOVA_ASSERT(self->fCurOff >= 0 && self->fCurOff <= self->fCurLen);
}

// Checks from the destructor, so every return path of an operation is covered, early error returns
// included. The data it points at must outlive the scope.
struct PD_CheckOnReturn {
    const TPackedData* fData;
    ~PD_CheckOnReturn() { PD_Check(fData); }
};

tova_bool MakeVHandleBlock(TGrowBlock* out_block, int32_t in_size)
{
    return TGrowBlock_Initialize(out_block, in_size, TOVA_GROWBLOCK_VHANDLE);
}

// The line used by the plain initialise functions: a vhandle buffer, texts converted to UTF-8 and,
// with a limit of 0, no bound on the bytes held.
constexpr TPackedDataLine kThisLine = {MakeVHandleBlock, TGrowBlock_Finalize, TOVA_CHARSET_UTF_8, tova_true, 0};

tova_bool PD_Initialize(TPackedData* pd, const TPackedDataLine* line)
{
    pd->fTotalLen = pd->fCurLen = pd->fStartOff = pd->fCurOff = pd->fEndOff = 0;
    return line->fMakeBuffer(&pd->fBuffer, 1024);
}

void PD_Finalize(TPackedData* pd, const TPackedDataLine* line) { line->fFreeBuffer(&pd->fBuffer); }

// The address holds for the time of the lock. That is why positions are kept as offsets, which
// survive a move of the buffer.
uint8_t* PD_Lock(TPackedData* pd) { return static_cast<uint8_t*>(TGrowBuffer_Lock(&pd->fBuffer.fGrow)); }
void PD_Unlock(TPackedData* pd) { TGrowBuffer_Unlock(&pd->fBuffer.fGrow); }

// Makes the bytes up to `end` part of the held data (the writer's growth rule).
int32_t PD_GrowTo(TPackedData* pd, int32_t end)
{
    if (end <= pd->fCurLen) return TOVA_E_OK;
    // Asks for one item header more than the end needs. W_Ensure counts the same margin, so the
    // appends after it ask for no more than it has reserved.
    if (!TGrowBuffer_Reserve(&pd->fBuffer.fGrow, end + TOVA_PACKEDDATA_ITEM_HEADER_LEN)) return TOVA_E_NOMEM;
    // fTotalLen grows by the same amount as fCurLen: going from 100 held bytes to an end of 120
    // adds 20 to both. They part once PD_DropFront removes bytes from the front.
    pd->fTotalLen += end - pd->fCurLen;
    pd->fCurLen = end;
    return TOVA_E_OK;
}

int32_t PD_WriteAt(TPackedData* pd, int32_t off, const void* data, int32_t n)
{
    // Written as a subtraction so that off + n plus the header margin is known to fit an int32
    // before it is added up.
    if (n > INT32_MAX - off - TOVA_PACKEDDATA_ITEM_HEADER_LEN) return TOVA_E_NOMEM;
    const int32_t err = PD_GrowTo(pd, off + n);
    if (err != TOVA_E_OK) return err;
    if (n > 0) {
        uint8_t* base = PD_Lock(pd);
        memcpy(base + off, data, size_t(n));
        PD_Unlock(pd);
    }
    return TOVA_E_OK;
}

// Checks no bounds: the caller must already know that off + n lies within the held bytes.
void PD_ReadAt(TPackedData* pd, int32_t off, void* out, int32_t n)
{
    const uint8_t* base = PD_Lock(pd);
    memcpy(out, base + off, size_t(n));
    PD_Unlock(pd);
}

// Drops the held bytes from `off` on (bytes that were never handed on).
void PD_TruncateTo(TPackedData* pd, int32_t off)
{
    if (off < 0) off = 0;
    if (off >= pd->fCurLen) return;
    pd->fTotalLen -= pd->fCurLen - off;
    pd->fCurLen = off;
}

// Drops `n` bytes from the front; every offset moves down.
void PD_DropFront(TPackedData* pd, int32_t n)
{
    if (n <= 0) return;
    if (n > pd->fCurLen) n = pd->fCurLen;
    if (pd->fCurLen > n) {
        uint8_t* base = PD_Lock(pd);
        // The two ranges overlap whenever more bytes are kept than dropped, hence memmove.
        memmove(base, base + n, size_t(pd->fCurLen - n));
        PD_Unlock(pd);
    }
    // fTotalLen is left alone, so it goes on counting the bytes that have passed through and left.
    pd->fCurLen -= n;
    // An offset inside the dropped part lands on 0: with n = 100, offset 130 becomes 30 and offset
    // 80 becomes 0.
    auto down = [n](int32_t v) { return v > n ? v - n : 0; };
    pd->fStartOff = down(pd->fStartOff);
    pd->fCurOff = down(pd->fCurOff);
    pd->fEndOff = down(pd->fEndOff);
}

}  // namespace

// Gives the copy a name of its own, cut to the maximum length and terminated; a null name becomes
// an empty one. Since fModuleName then points into the copy's own fNameBuf, a plain struct
// assignment would leave the pointer aimed at the source.
void TSrlzVerInfo_Copy(TSrlzVerInfo* out_copy, const TSrlzVerInfo* in_info)
{
    out_copy->fMajor = in_info->fMajor;
    out_copy->fMinor = in_info->fMinor;
    out_copy->fPatch = in_info->fPatch;
    int32_t n = 0;
    if (in_info->fModuleName) {
        while (n < TOVA_SRLZVERINFO_MAX_MODULE_LEN && in_info->fModuleName[n] != '\0') ++n;
        // The source may be the copy's own buffer.
        memmove(out_copy->fNameBuf, in_info->fModuleName, size_t(n));
    }
    out_copy->fNameBuf[n] = '\0';
    out_copy->fModuleName = out_copy->fNameBuf;
}

// ======================================================================================
// Writer
// ======================================================================================

namespace {

// Set while the current item's header has not been completed; an abandon
// drops only such an item, never one that is already complete.
constexpr uint32_t kWriterItemOpen = 0x100;

// Opens an item at the end of the held data, putting the file header in front of the very first
// one. The item header goes out with length 0 and checksum 1, the sum of no bytes, and is
// completed in place by W_EndItem. If the write fails after the file header went in, the
// header-done flag keeps a later call from writing that header twice.
int32_t W_BeginItem(PackedDataWriter* w, uint32_t flag)
{
    TPackedData* pd = &w->fData;
    if (!(w->fFlag & TOVA_PKDDATWRITER_FLAG_HEADER_DONE)) {
        // The file header has to be the first bytes of the output; once other bytes have been
        // counted it can't be.
        if (pd->fTotalLen != 0) return TOVA_E_GENERIC;
        const int32_t err = PD_WriteAt(pd, 0, kFileHeader, TOVA_PACKEDDATA_HEADER_LEN);
        if (err != TOVA_E_OK) return err;
        pd->fStartOff = pd->fCurOff = pd->fEndOff = TOVA_PACKEDDATA_HEADER_LEN;
        w->fFlag |= TOVA_PKDDATWRITER_FLAG_HEADER_DONE;
    }
    uint8_t header[TOVA_PACKEDDATA_ITEM_HEADER_LEN];
    ItemHeader_Write(header, ItemHeader{flag, 0, 1});
    const int32_t err = PD_WriteAt(pd, pd->fEndOff, header, TOVA_PACKEDDATA_ITEM_HEADER_LEN);
    if (err != TOVA_E_OK) return err;
    // The offsets move only after the header has been stored, so a failed begin leaves them at the
    // end of the previous item.
    pd->fStartOff = pd->fEndOff;
    pd->fCurOff = pd->fStartOff + TOVA_PACKEDDATA_ITEM_HEADER_LEN;
    pd->fEndOff = pd->fCurOff;
    w->fAdler = tova_adler32_init();
    // The mark starts at the new item's payload, so a rollback can't reach back into an earlier
    // item that may already have been sent.
    w->fMarkOff = pd->fCurOff;
    w->fMarkAdler = w->fAdler;
    w->fFlag |= kWriterItemOpen;
    return TOVA_E_OK;
}

// Adds payload at the current offset. Offsets and checksum change only once the bytes are in, so a
// failed append leaves the item as it was.
int32_t W_Append(PackedDataWriter* w, const void* data, int32_t n)
{
    TPackedData* pd = &w->fData;
    TOVA_ASSERT(w->fFlag & TOVA_PKDDATWRITER_FLAG_HEADER_DONE);
    const int32_t err = PD_WriteAt(pd, pd->fCurOff, data, n);
    if (err != TOVA_E_OK) return err;
    pd->fCurOff += n;
    pd->fEndOff = pd->fCurOff;
    w->fAdler = tova_adler32_update(w->fAdler, data, n);
    return TOVA_E_OK;
}

// The line's bound on the bytes held before a data write.
int32_t W_HoldCheck(const PackedDataWriter* w)
{
    const int32_t limit = w->fLine->fHoldLimit;
    if (limit <= 0 || w->fData.fCurLen <= limit) return TOVA_E_OK;
    // Finished items can be flushed to make room, so the caller is told to try again. With none
    // finished, the open item alone fills the buffer and a flush would free nothing.
    return w->fWritableLen > 0 ? TOVA_E_WOULDBLOCK : TOVA_E_NOMEM;
}

// Reserves room for `n` more bytes so that a value is appended whole or not at all.
int32_t W_Ensure(PackedDataWriter* w, int32_t n)
{
    TPackedData* pd = &w->fData;
    if (n > INT32_MAX - pd->fCurOff - TOVA_PACKEDDATA_ITEM_HEADER_LEN) return TOVA_E_NOMEM;
    const int32_t need = pd->fCurOff + n + TOVA_PACKEDDATA_ITEM_HEADER_LEN;
    // Asks for at least what is held, so the request can't name a size that cuts held bytes off.
    return TGrowBuffer_Reserve(&pd->fBuffer.fGrow, need > pd->fCurLen ? need : pd->fCurLen) ? TOVA_E_OK
                                                                                           : TOVA_E_NOMEM;
}

// Completes the open item's header in place and releases the item for sending.
void W_EndItem(PackedDataWriter* w, uint32_t bits)
{
    TPackedData* pd = &w->fData;
    uint8_t* base = PD_Lock(pd);
    // The stored flag is read back because it holds the kind and any start bit given when the item
    // was opened; the new bits are added to them.
    ItemHeader h = ItemHeader_Read(base + pd->fStartOff);
    h.fFlag |= bits;
    // With a 16-byte header, a start of 100 and an end of 140 give a length of 24.
    h.fLength = pd->fEndOff - pd->fStartOff - TOVA_PACKEDDATA_ITEM_HEADER_LEN;
    h.fChecksum = w->fAdler;
    ItemHeader_Write(base + pd->fStartOff, h);
    PD_Unlock(pd);
    // W_Flush sends up to this offset. It moves only here, because the header of an open item is
    // still to be rewritten and must not leave the buffer before that.
    w->fWritableLen = pd->fCurOff;
    w->fFlag &= ~kWriterItemOpen;
}

// Answers 0 when no item is open, so callers can test for a kind without checking for an open item
// first.
uint32_t W_CurrentFlag(PackedDataWriter* w)
{
    if (!(w->fFlag & kWriterItemOpen)) return 0;
    uint8_t raw[4];
    PD_ReadAt(&w->fData, w->fData.fStartOff, raw, 4);
    return TovaColl_Get32(raw);
}

// Returns to the mark within the current item. The checksum saved with the mark must come back
// too, since Adler-32 as kept here has no step that takes bytes out again.
void W_RollBack(PackedDataWriter* w)
{
    TPackedData* pd = &w->fData;
    PD_TruncateTo(pd, w->fMarkOff);
    pd->fCurOff = pd->fEndOff = w->fMarkOff;
    w->fAdler = w->fMarkAdler;
}

PackedDataWriter* W_Of(TPackedDataWriterOps* ops) { return static_cast<PackedDataWriter*>(ops->fWriter); }

// The information is copied, so the caller's record need not stay. It must be set before the first
// unit begins, because that is when the version item is written, once.
int32_t W_SetVerInfo(TPackedDataWriterOps* ops, const TSrlzVerInfo* in_info)
{
    TSrlzVerInfo_Copy(&W_Of(ops)->fVerInfo, in_info);
    return TOVA_E_OK;
}

// Can be called again after a failure: the begun flag makes a second attempt continue in the item
// already opened instead of opening another.
int32_t W_WriteVerInfo(PackedDataWriter* w)
{
    if (!(w->fFlag & TOVA_PKDDATWRITER_FLAG_VERINFO_BEGUN)) {
        const int32_t err = W_BeginItem(w, TOVA_PACKEDDATA_ITEM_VERINFO | TOVA_PACKEDDATA_ITEM_START);
        if (err != TOVA_E_OK) return err;
        w->fFlag |= TOVA_PKDDATWRITER_FLAG_VERINFO_BEGUN;
    }
    const TSrlzVerInfo& info = w->fVerInfo;
    int32_t name_len = 0;
    if (info.fModuleName) {
        while (info.fModuleName[name_len] != '\0' && name_len <= TOVA_SRLZVERINFO_MAX_MODULE_LEN) ++name_len;
    }
    TOVA_ASSERT(name_len <= TOVA_SRLZVERINFO_MAX_MODULE_LEN);
    if (name_len > TOVA_SRLZVERINFO_MAX_MODULE_LEN) name_len = TOVA_SRLZVERINFO_MAX_MODULE_LEN;
    // Three version numbers and the name's length take four bytes each, then the name follows
    // without its terminator: a name of 5 characters makes 21 bytes.
    uint8_t data[16 + TOVA_SRLZVERINFO_MAX_MODULE_LEN];
    TovaColl_Put32(data + 0, uint32_t(info.fMajor));
    TovaColl_Put32(data + 4, uint32_t(info.fMinor));
    TovaColl_Put32(data + 8, uint32_t(info.fPatch));
    TovaColl_Put32(data + 12, uint32_t(name_len));
    if (name_len > 0) memcpy(data + 16, info.fModuleName, size_t(name_len));
    const int32_t err = W_Append(w, data, 16 + name_len);
    if (err != TOVA_E_OK) {
        // Leaves the item open with an empty payload, ready for the next attempt to append the
        // whole record.
        W_RollBack(w);
        return err;
    }
    W_EndItem(w, TOVA_PACKEDDATA_ITEM_END);
    w->fFlag |= TOVA_PKDDATWRITER_FLAG_VERINFO_DONE;
    return TOVA_E_OK;
}

int32_t W_UnitControl(TPackedDataWriterOps* ops, int32_t in_code)
{
    const PD_CheckOnReturn check{&W_Of(ops)->fData};
    PackedDataWriter* w = W_Of(ops);
    switch (in_code) {
    case TOVA_SRLZ_UNIT_BEGIN: {
        // The version item must come before the first unit, since the reader accepts no other item
        // there; later units skip this.
        if (!(w->fFlag & TOVA_PKDDATWRITER_FLAG_VERINFO_DONE)) {
            const int32_t err = W_WriteVerInfo(w);
            if (err != TOVA_E_OK) return err;
        }
        return W_BeginItem(w, TOVA_PACKEDDATA_ITEM_UNIT | TOVA_PACKEDDATA_ITEM_START);
    }
    case TOVA_SRLZ_UNIT_END: {
        // A stream still open here was written without its last mark. Its end bit closes the
        // stream alone: the reader takes a unit as closed only from an item of the unit kind, so
        // one is opened to carry the unit's end bit.
        if (ItemKind(W_CurrentFlag(w)) == TOVA_PACKEDDATA_ITEM_STREAM) {
            W_EndItem(w, TOVA_PACKEDDATA_ITEM_END);
            int32_t err = W_BeginItem(w, TOVA_PACKEDDATA_ITEM_UNIT);
            const uint8_t filler[4] = {0, 0, 0, 0};
            if (err == TOVA_E_OK) err = W_Append(w, filler, 4);
            TOVA_ASSERT(err == TOVA_E_OK);
            if (err != TOVA_E_OK) return err;
        }
        if (w->fFlag & kWriterItemOpen) W_EndItem(w, TOVA_PACKEDDATA_ITEM_END);
        return TOVA_E_OK;
    }
    case TOVA_SRLZ_UNIT_ABANDON: {
        TPackedData* pd = &w->fData;
        // Drops the bytes of the unfinished item. Items of this unit that were already completed
        // may have been sent, so they stay, and the aborted item written next tells the reader
        // that the unit was given up.
        if (w->fFlag & kWriterItemOpen) {
            PD_TruncateTo(pd, pd->fStartOff);
            pd->fCurOff = pd->fEndOff = pd->fStartOff;
            w->fFlag &= ~kWriterItemOpen;
        }
        const int32_t err = W_BeginItem(w, TOVA_PACKEDDATA_ITEM_UNIT | TOVA_PACKEDDATA_ITEM_ABORTED);
        if (err != TOVA_E_OK) return err;
        W_EndItem(w, 0);
        return TOVA_E_OK;
    }
    default: return TOVA_E_GENERIC;
    }
}

// There is a single mark, so a new save replaces the last one, and beginning an item moves it as
// well. A rollback therefore covers no more than the current item.
int32_t W_Mark(TPackedDataWriterOps* ops, int32_t in_code)
{
    const PD_CheckOnReturn check{&W_Of(ops)->fData};
    PackedDataWriter* w = W_Of(ops);
    switch (in_code) {
    case TOVA_SRLZ_MARK_SAVE:
    case TOVA_SRLZ_MARK_SAVE2:
        w->fMarkOff = w->fData.fCurOff;
        w->fMarkAdler = w->fAdler;
        return TOVA_E_OK;
    case TOVA_SRLZ_MARK_ROLLBACK: W_RollBack(w); return TOVA_E_OK;
    default: return TOVA_E_GENERIC;
    }
}

int32_t W_AppendCounted(PackedDataWriter* w, const void* bytes, int32_t len)
{
    // A null pointer is accepted with length 0, which is stored as a count of 0 and no bytes.
    if (len < 0 || (len > 0 && bytes == nullptr)) return TOVA_E_INVAL;
    int32_t err = W_Ensure(w, 4 + len);
    if (err != TOVA_E_OK) return err;
    uint8_t raw[4];
    TovaColl_Put32(raw, uint32_t(len));
    err = W_Append(w, raw, 4);
    if (err == TOVA_E_OK && len > 0) err = W_Append(w, bytes, len);
    return err;
}

// Texts are stored in UTF-8: one in another set is converted into a
// temporary block first. The converter is the character-set library's, which
// registers itself with the strings; without it such a text cannot be stored.
int32_t W_AppendConvertedText(PackedDataWriter* w, const TSerializerValue* in_value)
{
    const TStringCharSetHooks* hooks = String_CharSetHooks();
    if (!hooks) return TOVA_E_NOTSUPPORTED;
    const char* text = static_cast<const char*>(in_value->fPointer);
    const int32_t len = in_value->fLength;
    if (len < 0 || (len > 0 && text == nullptr)) return TOVA_E_INVAL;
    TTextSlice measure{text, len};
    // The call without a destination measures the converted text, so the temporary block can be
    // allocated before anything is appended.
    const int32_t need = len > 0 ? hooks->fConvert(nullptr, &measure, TOVA_CHARSET_UTF_8, in_value->fCharSet) : 0;
    if (need < 0) return need;  // the converter failed (out of memory)
    if (need == 0) return W_AppendCounted(w, nullptr, 0);
    char* converted = static_cast<char*>(tova_std_memory_alloc(need));
    if (converted == nullptr) return TOVA_E_NOMEM;
    // The second call gets a slice of its own and so does not depend on what the measuring call
    // did to the first.
    TTextSlice span{text, len};
    // The measure is a bound: a real write may produce fewer bytes.
    const int32_t written = hooks->fConvert(converted, &span, TOVA_CHARSET_UTF_8, in_value->fCharSet);
    TOVA_ASSERT(written <= need);
    // A negative result is an error code; it is kept until the temporary block has been freed and
    // then returned.
    const int32_t err = written < 0 ? written : W_AppendCounted(w, converted, written < need ? written : need);
    tova_std_memory_free(converted);
    return err;
}

int32_t W_WriteValue(TPackedDataWriterOps* ops, int32_t in_type, const TSerializerValue* in_value)
{
    const PD_CheckOnReturn check{&W_Of(ops)->fData};
    PackedDataWriter* w = W_Of(ops);
    // Values need an open item: they are refused before a unit begins and after it has ended.
    if (!(w->fFlag & kWriterItemOpen)) return TOVA_E_GENERIC;
    if (in_type < TOVA_SRLZ_TYPE_INT || in_type > TOVA_SRLZ_TYPE_TEXT) return TOVA_E_INVAL;
    // Tested before a byte of the value is written, so after a would-block answer the caller can
    // flush and pass the same value again.
    const int32_t held = W_HoldCheck(w);
    if (held != TOVA_E_OK) return held;
    uint8_t raw[4];
    switch (in_type) {
    case TOVA_SRLZ_TYPE_INT:
        TovaColl_Put32(raw, uint32_t(in_value->fInt));
        return W_Append(w, raw, 4);
    case TOVA_SRLZ_TYPE_BOOL:
        // Any nonzero value is stored as 1.
        TovaColl_Put32(raw, in_value->fInt ? 1u : 0u);
        return W_Append(w, raw, 4);
    case TOVA_SRLZ_TYPE_BYTES: return W_AppendCounted(w, in_value->fPointer, in_value->fLength);
    case TOVA_SRLZ_TYPE_TEXT:
        // A text is stored as it stands when it is already in the line's UTF-8 set or when the
        // line does no conversion.
        if (w->fLine->fConvertsTexts && in_value->fCharSet != w->fLine->fUTF8) return W_AppendConvertedText(w, in_value);
        return W_AppendCounted(w, in_value->fPointer, in_value->fLength);
    default: return TOVA_E_INVAL;
    }
}

// Writes one stretch of a stream, split over as many items as the size limit asks for. A stream
// may be written by several calls; the start bit goes on its first item and the end bit on the
// item closed by the call with in_last.
int32_t W_WriteStream(TPackedDataWriterOps* ops, const void* in_data, int32_t in_len, tova_bool in_last,
                      int32_t* out_written)
{
    const PD_CheckOnReturn check{&W_Of(ops)->fData};
    PackedDataWriter* w = W_Of(ops);
    TPackedData* pd = &w->fData;
    if (out_written) *out_written = 0;
    if (!(in_len > 0)) {
        TOVA_ASSERT(in_len > 0);
        return TOVA_E_GENERIC;
    }
    if (!(w->fFlag & kWriterItemOpen)) return TOVA_E_GENERIC;
    int32_t err;
    // The first stretch interrupts the unit: its item is closed without an end bit, because the
    // unit goes on after the stream.
    if (ItemKind(W_CurrentFlag(w)) != TOVA_PACKEDDATA_ITEM_STREAM) {
        W_EndItem(w, 0);
        err = W_BeginItem(w, TOVA_PACKEDDATA_ITEM_STREAM | TOVA_PACKEDDATA_ITEM_START);
        if (err != TOVA_E_OK) return err;
    }
    const uint8_t* p = static_cast<const uint8_t*>(in_data);
    int32_t done = 0;
    while (done < in_len) {
        // The limit applies to header and payload together, as the distance from start to end
        // includes the header; a fresh item thus has the limit less one header to fill.
        int32_t room = TOVA_PACKEDDATA_STREAM_ITEM_MAX - (pd->fEndOff - pd->fStartOff);
        if (room <= 0) {
            W_EndItem(w, 0);
            err = W_BeginItem(w, TOVA_PACKEDDATA_ITEM_STREAM);
            if (err != TOVA_E_OK) return err;
            room = TOVA_PACKEDDATA_STREAM_ITEM_MAX - TOVA_PACKEDDATA_ITEM_HEADER_LEN;
        }
        const int32_t n = in_len - done < room ? in_len - done : room;
        // Checked for each piece, so a long write can stop partway. out_written then tells how
        // many bytes were taken, and the caller goes on from there after a flush.
        err = W_HoldCheck(w);
        if (err != TOVA_E_OK) return err;
        err = W_Append(w, p + done, n);
        if (err != TOVA_E_OK) return err;
        done += n;
        if (out_written) *out_written = done;
    }
    // A new unit item is opened at once, so values can follow the stream and the unit has an item
    // to put its end bit on. It carries no start bit, as it continues the same unit.
    if (in_last) {
        W_EndItem(w, TOVA_PACKEDDATA_ITEM_END);
        return W_BeginItem(w, TOVA_PACKEDDATA_ITEM_UNIT);
    }
    return TOVA_E_OK;
}

// Sends nothing; it makes W_Flush answer end-of-data once the finished bytes are out.
int32_t W_SetEnd(TPackedDataWriterOps* ops)
{
    W_Of(ops)->fFlag |= TOVA_PKDDATWRITER_FLAG_END;
    return TOVA_E_OK;
}

// Hands the finished items to the output procedure, which may take them in several pieces. An item
// still open stays in the buffer.
int32_t W_Flush(TPackedDataWriterOps* ops)
{
    const PD_CheckOnReturn check{&W_Of(ops)->fData};
    PackedDataWriter* w = W_Of(ops);
    TPackedData* pd = &w->fData;
    int32_t result = TOVA_E_OK;
    int32_t sent = 0;
    if (w->fWritableLen > 0) {
        const uint8_t* base = PD_Lock(pd);
        while (sent < w->fWritableLen) {
            int32_t written = 0;
            result = w->fOutput(w->fUser, base + sent, w->fWritableLen - sent, &written);
            if (result != TOVA_E_OK) break;
            // Success with no bytes taken would repeat this loop without end, so it is treated as
            // an error.
            if (!(written > 0)) {
                TOVA_ASSERT(written > 0);
                result = TOVA_E_GENERIC;
                break;
            }
            sent += written > w->fWritableLen - sent ? w->fWritableLen - sent : written;
        }
        PD_Unlock(pd);
        // Bytes already taken are dropped even when a later call failed. If 200 of 300 bytes went
        // out before a would-block, 100 remain and the next flush starts with the first unsent
        // one.
        PD_DropFront(pd, sent);
        w->fWritableLen -= sent;
        // PD_DropFront moves the offsets inside TPackedData; the writer's own mark has to follow
        // by hand.
        w->fMarkOff = w->fMarkOff > sent ? w->fMarkOff - sent : 0;
    }
    // End-of-data here means that everything finished has been sent, and it is answered even when
    // there was nothing left to send.
    if (result == TOVA_E_OK && (w->fFlag & TOVA_PKDDATWRITER_FLAG_END)) return TOVA_E_EOF;
    return result;
}

}  // namespace

tova_bool PackedDataWriter_Initialize(PackedDataWriter* self, TPackedDataOutputProc in_output, void* in_user)
{
    return PackedDataWriter_InitializeFor(self, &kThisLine, in_output, in_user);
}

tova_bool PackedDataWriter_InitializeFor(PackedDataWriter* self, const TPackedDataLine* in_line,
                                         TPackedDataOutputProc in_output, void* in_user)
{
    memset(self, 0, sizeof(*self));
    self->fLine = in_line;
    if (in_output == nullptr) return tova_false;
    if (!PD_Initialize(&self->fData, in_line)) return tova_false;
    self->fOutput = in_output;
    self->fUser = in_user;
    self->fAdler = tova_adler32_init();
    self->fMarkAdler = self->fAdler;
    // The name points into the writer itself, so the writer must stay where it was initialised.
    // Until version information is set, the name is empty and the numbers are 0.
    self->fVerInfo.fModuleName = self->fVerInfo.fNameBuf;
    return tova_true;
}

// The table carries the writer's address, so the writer must outlive it and not move.
void PackedDataWriter_GetOps(PackedDataWriter* self, TPackedDataWriterOps* out_ops)
{
    out_ops->fWriter = self;
    out_ops->fSetVerInfo = W_SetVerInfo;
    out_ops->fUnitControl = W_UnitControl;
    out_ops->fMark = W_Mark;
    out_ops->fWriteValue = W_WriteValue;
    out_ops->fWriteStream = W_WriteStream;
    out_ops->fSetEnd = W_SetEnd;
    out_ops->fFlush = W_Flush;
}

// Includes the bytes already flushed, but not those taken back by a rollback or an abandon.
int32_t PackedDataWriter_TotalLength(const PackedDataWriter* self) { return self->fData.fTotalLen; }

void PackedDataWriter_Finalize(PackedDataWriter* self) { PD_Finalize(&self->fData, self->fLine); }

// ======================================================================================
// Reader
// ======================================================================================

namespace {

// Set when the end of a stream has been answered; the next stream read looks
// for a new stream instead of answering the end again.
constexpr uint32_t kReaderStreamEnded = 0x100;
// Set from a unit's first item until the unit item with the end bit (or the
// mark of an abandoned unit): input that ends between them was cut off.
constexpr uint32_t kReaderUnitOpen = 0x200;

PackedDataReader* R_Of(TPackedDataReaderOps* ops) { return static_cast<PackedDataReader*>(ops->fReader); }

bool R_Ended(const PackedDataReader* r) { return (r->fFlag & TOVA_PKDDATREADER_FLAG_EOF) != 0; }

int32_t R_ReadFileHeader(PackedDataReader* r)
{
    TPackedData* pd = &r->fData;
    // The file header can be read only while the buffer still begins with the first byte of the
    // input and nothing has been read.
    if (!(pd->fCurLen == pd->fTotalLen && pd->fCurOff == 0)) return TOVA_E_GENERIC;
    // Too few bytes means waiting while more may come, and a damaged file once the input has
    // ended.
    if (pd->fCurLen < TOVA_PACKEDDATA_HEADER_LEN) return R_Ended(r) ? TOVA_E_INVAL : TOVA_E_WOULDBLOCK;
    uint8_t ptr_all[TOVA_PACKEDDATA_HEADER_LEN];
    PD_ReadAt(pd, 0, ptr_all, TOVA_PACKEDDATA_HEADER_LEN);
    if (memcmp(ptr_all, kFileHeader, kMagicLen) != 0) return TOVA_E_INVAL;
    const uint8_t* ptr = ptr_all + kMagicLen;
    // A later patch level keeps the layout of this one and is read as it.
    // The header comes from a file, so it is no invariant to assert.
    if (ptr[0] != TOVA_PACKEDDATA_VER_MAJOR || ptr[1] != TOVA_PACKEDDATA_VER_MINOR) return TOVA_E_INVAL;
    // All three offsets meet behind the file header, like an empty item that ends there, so
    // R_NextItem finds the first real header at fEndOff.
    pd->fStartOff = pd->fCurOff = pd->fEndOff = TOVA_PACKEDDATA_HEADER_LEN;
    r->fFlag |= TOVA_PKDDATREADER_FLAG_HEADER_DONE;
    return TOVA_E_OK;
}

// Moves to the item that starts where the current one ends; whatever was left unread in the
// current one is skipped. Only the header has to be held, as R_Verify waits for the payload.
int32_t R_NextItem(PackedDataReader* r)
{
    TPackedData* pd = &r->fData;
    if (!(r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_DONE)) {
        const int32_t err = R_ReadFileHeader(r);
        if (err != TOVA_E_OK) return err;
    }
    const int32_t held = pd->fCurLen - pd->fEndOff;
    if (held < TOVA_PACKEDDATA_ITEM_HEADER_LEN) {
        // Tells R_Fill to fetch a header next, and tells the read functions to come back here
        // before they read on.
        r->fFlag |= TOVA_PKDDATREADER_FLAG_HEADER_PENDING;
        if (!R_Ended(r)) return TOVA_E_WOULDBLOCK;
        // A clean end lies exactly at an item boundary; anything else was cut off.
        return held == 0 ? TOVA_E_EOF : TOVA_E_INVAL;
    }
    uint8_t raw[TOVA_PACKEDDATA_ITEM_HEADER_LEN];
    PD_ReadAt(pd, pd->fEndOff, raw, TOVA_PACKEDDATA_ITEM_HEADER_LEN);
    const ItemHeader h = ItemHeader_Read(raw);
    const int32_t data_off = pd->fEndOff + TOVA_PACKEDDATA_ITEM_HEADER_LEN;
    // A stored length is outside data: it must neither be negative nor carry
    // the end offset so far that the next item's header is past what an int32
    // holds (no real data comes near: the fill would overflow asking for it).
    if (h.fLength < 0 || h.fLength > INT32_MAX - data_off - TOVA_PACKEDDATA_ITEM_HEADER_LEN) return TOVA_E_INVAL;
    pd->fStartOff = pd->fEndOff;
    pd->fCurOff = data_off;
    pd->fEndOff = data_off + h.fLength;
    // The checks and states of the previous item don't carry over: the new payload has yet to be
    // verified.
    r->fFlag &= ~(TOVA_PKDDATREADER_FLAG_VERIFIED | TOVA_PKDDATREADER_FLAG_HEADER_PENDING | kReaderStreamEnded);
    if (ItemKind(h.fFlag) == TOVA_PACKEDDATA_ITEM_UNIT) {
        // The start bit opens the unit. An item with both start and end bits, a unit without
        // streams, opens and closes it in one step.
        if (h.fFlag & TOVA_PACKEDDATA_ITEM_START) r->fFlag |= kReaderUnitOpen;
        if (h.fFlag & (TOVA_PACKEDDATA_ITEM_END | TOVA_PACKEDDATA_ITEM_ABORTED)) r->fFlag &= ~kReaderUnitOpen;
    }
    // Each item entered becomes the marked one, so a rollback returns to its header.
    r->fMarkOff = pd->fStartOff;
    return TOVA_E_OK;
}

uint32_t R_CurrentFlag(PackedDataReader* r)
{
    uint8_t raw[4];
    PD_ReadAt(&r->fData, r->fData.fStartOff, raw, 4);
    return TovaColl_Get32(raw);
}

// Tests the payload against its stored checksum once per item, before any of it is handed out. The
// whole payload must therefore be held first.
int32_t R_Verify(PackedDataReader* r)
{
    TPackedData* pd = &r->fData;
    if (r->fFlag & TOVA_PKDDATREADER_FLAG_VERIFIED) return TOVA_E_OK;
    if (pd->fCurLen < pd->fEndOff) return R_Ended(r) ? TOVA_E_INVAL : TOVA_E_WOULDBLOCK;
    const uint8_t* base = PD_Lock(pd);
    const ItemHeader h = ItemHeader_Read(base + pd->fStartOff);
    const int32_t data_off = pd->fStartOff + TOVA_PACKEDDATA_ITEM_HEADER_LEN;
    const uint32_t sum = tova_adler32_update(tova_adler32_init(), base + data_off, pd->fEndOff - data_off);
    PD_Unlock(pd);
    if (sum != h.fChecksum) return TOVA_E_INVAL;
    r->fFlag |= TOVA_PKDDATREADER_FLAG_VERIFIED;
    return TOVA_E_OK;
}

int32_t R_ReadData(PackedDataReader* r, void* out_buf, int32_t in_len, int32_t* out_read)
{
    TPackedData* pd = &r->fData;
    *out_read = 0;
    // When an earlier step ran out of input at a header, the move to that item is finished here.
    if (!(r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_DONE) || (r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_PENDING)) {
        const int32_t err = R_NextItem(r);
        if (err != TOVA_E_OK) return err;
    }
    const int32_t err = R_Verify(r);
    if (err != TOVA_E_OK) return err;
    const int32_t rest = pd->fEndOff - pd->fCurOff;
    // End-of-data means the end of this item, not of the input; the callers decide what it means
    // for them.
    if (rest <= 0) return TOVA_E_EOF;
    const int32_t n = in_len < rest ? in_len : rest;
    if (n <= 0) return TOVA_E_OK;
    // Without a destination the bytes are passed over, yet still counted as read.
    if (out_buf) PD_ReadAt(pd, pd->fCurOff, out_buf, n);
    pd->fCurOff += n;
    *out_read = n;
    return TOVA_E_OK;
}

// Reads exactly `len` bytes of the current item: a shorter rest is a format error.
int32_t R_ReadExact(PackedDataReader* r, void* out_buf, int32_t len)
{
    int32_t read_len = 0;
    const int32_t err = R_ReadData(r, out_buf, len, &read_len);
    // Reading nothing at the end of an item is a success, which is how an empty module name comes
    // through.
    if (err == TOVA_E_EOF) return len == 0 ? TOVA_E_OK : TOVA_E_EOF;
    if (err != TOVA_E_OK) return err;
    // An item shorter than its fields is damaged data, not a fault of ours.
    if (len != read_len) return TOVA_E_INVAL;
    return TOVA_E_OK;
}

// A mark names an item, not a place inside it. With a header pending, that is the item about to be
// read at fEndOff; otherwise it is the current one.
void R_SaveMark(PackedDataReader* r)
{
    r->fMarkOff = (r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_PENDING) ? r->fData.fEndOff : r->fData.fStartOff;
}

// Returns to the header of the marked item; it is read again on the next access.
void R_RollBack(PackedDataReader* r)
{
    TPackedData* pd = &r->fData;
    // R_NextItem reads its header at fEndOff, so putting that offset on the mark makes the marked
    // item the next one.
    pd->fStartOff = pd->fCurOff = pd->fEndOff = r->fMarkOff;
    r->fFlag |= TOVA_PKDDATREADER_FLAG_HEADER_PENDING;
    r->fFlag &= ~TOVA_PKDDATREADER_FLAG_VERIFIED;
}

int32_t R_GetVerInfo(TPackedDataReaderOps* ops, TSrlzVerInfo* out_info)
{
    TSrlzVerInfo_Copy(out_info, &R_Of(ops)->fVerInfo);
    return TOVA_E_OK;
}

// Reads the version item as a whole or not at all. When its bytes have not all arrived, it goes
// back to the item's header, so the same call can be made again after a fill.
int32_t R_ReadVerInfo(PackedDataReader* r)
{
    if (!(r->fFlag & TOVA_PKDDATREADER_FLAG_VERINFO_ITEM)) {
        const int32_t err = R_NextItem(r);
        if (err != TOVA_E_OK) return err;
        const uint32_t flag = R_CurrentFlag(r);
        if (ItemKind(flag) != TOVA_PACKEDDATA_ITEM_VERINFO || !(flag & TOVA_PACKEDDATA_ITEM_START)) {
            return TOVA_E_INVAL;
        }
        r->fFlag |= TOVA_PKDDATREADER_FLAG_VERINFO_ITEM;
    }
    uint8_t raw[16];
    int32_t err = R_ReadExact(r, raw, 16);
    int32_t name_len = 0;
    if (err == TOVA_E_OK) {
        name_len = int32_t(TovaColl_Get32(raw + 12));
        // The length comes from the input; a negative one must be refused before it is used as a
        // size.
        if (name_len < 0) err = TOVA_E_INVAL;
    }
    if (err == TOVA_E_OK) {
        // A longer name than any writer stores is cut as the writer cuts it.
        if (name_len > TOVA_SRLZVERINFO_MAX_MODULE_LEN) name_len = TOVA_SRLZVERINFO_MAX_MODULE_LEN;
        err = R_ReadExact(r, r->fVerInfo.fNameBuf, name_len);
    }
    if (err != TOVA_E_OK) {
        R_RollBack(r);
        r->fFlag &= ~TOVA_PKDDATREADER_FLAG_VERINFO_ITEM;
        // Running out of payload inside this item is damaged data, not an orderly end.
        return err == TOVA_E_EOF ? TOVA_E_INVAL : err;
    }
    r->fVerInfo.fNameBuf[name_len] = '\0';
    r->fVerInfo.fModuleName = r->fVerInfo.fNameBuf;
    r->fVerInfo.fMajor = int32_t(TovaColl_Get32(raw + 0));
    r->fVerInfo.fMinor = int32_t(TovaColl_Get32(raw + 4));
    r->fVerInfo.fPatch = int32_t(TovaColl_Get32(raw + 8));
    // Nothing returns to this item any more, so the next R_Fill may drop it and all before it.
    r->fConsumedLen = r->fData.fEndOff;
    r->fFlag |= TOVA_PKDDATREADER_FLAG_VERINFO_DONE;
    return TOVA_E_OK;
}

int32_t R_BeginUnit(TPackedDataReaderOps* ops)
{
    const PD_CheckOnReturn check{&R_Of(ops)->fData};
    PackedDataReader* r = R_Of(ops);
    if (!(r->fFlag & TOVA_PKDDATREADER_FLAG_VERINFO_DONE)) {
        const int32_t err = R_ReadVerInfo(r);
        if (err != TOVA_E_OK) return err;
    }
    // Passes over what is left of the previous unit, streams included, until an item with a unit's
    // start bit. When the input runs short, the call can be repeated after a fill and the search
    // goes on from there.
    for (;;) {
        const int32_t err = R_NextItem(r);
        // A clean end of the input is the end of the data only after the last
        // unit's closing item.
        if (err == TOVA_E_EOF && (r->fFlag & kReaderUnitOpen)) return TOVA_E_INVAL;
        if (err != TOVA_E_OK) return err;
        const uint32_t flag = R_CurrentFlag(r);
        if (ItemKind(flag) == TOVA_PACKEDDATA_ITEM_UNIT && (flag & TOVA_PACKEDDATA_ITEM_START)) break;
    }
    // Only what lies before this unit is released; its first item stays held so that a rollback
    // can still read it again.
    r->fConsumedLen = r->fData.fStartOff;
    r->fMarkOff = r->fData.fStartOff;
    return TOVA_E_OK;
}

void R_LockBuffer(PackedDataReader* r)
{
    // The buffer is locked at most once, so a repeated begin does not leave a lock that a single
    // unlock fails to release.
    if (r->fLockedBuf == nullptr) r->fLockedBuf = PD_Lock(&r->fData);
}

void R_UnlockBuffer(PackedDataReader* r)
{
    if (r->fLockedBuf != nullptr) {
        PD_Unlock(&r->fData);
        r->fLockedBuf = nullptr;
    }
}

int32_t R_UnitControl(TPackedDataReaderOps* ops, int32_t in_code)
{
    const PD_CheckOnReturn check{&R_Of(ops)->fData};
    PackedDataReader* r = R_Of(ops);
    switch (in_code) {
    case TOVA_SRLZ_UNIT_BEGIN:
        // Bytes and texts are handed out as addresses in the buffer, so it stays locked for as
        // long as the unit is open.
        R_LockBuffer(r);
        R_SaveMark(r);
        return TOVA_E_OK;
    case TOVA_SRLZ_UNIT_END: R_UnlockBuffer(r); return TOVA_E_OK;
    case TOVA_SRLZ_UNIT_ABANDON:
        // Returns to the header of the marked item, which is then read again from its start.
        R_RollBack(r);
        R_UnlockBuffer(r);
        return TOVA_E_OK;
    default: return TOVA_E_GENERIC;
    }
}

int32_t R_ReadValue(TPackedDataReaderOps* ops, int32_t in_type, TSerializerValue* out_value)
{
    const PD_CheckOnReturn check{&R_Of(ops)->fData};
    PackedDataReader* r = R_Of(ops);
    TPackedData* pd = &r->fData;
    // Cleared first so that a failed read leaves no old address or length behind.
    out_value->fPointer = nullptr;
    out_value->fInt = 0;
    out_value->fLength = 0;
    out_value->fCharSet = 0;
    if (in_type < TOVA_SRLZ_TYPE_INT || in_type > TOVA_SRLZ_TYPE_TEXT) return TOVA_E_INVAL;
    uint8_t raw[4];
    const int32_t err = R_ReadExact(r, raw, 4);
    if (err != TOVA_E_OK) return err;
    const int32_t v = int32_t(TovaColl_Get32(raw));
    if (in_type == TOVA_SRLZ_TYPE_INT || in_type == TOVA_SRLZ_TYPE_BOOL) {
        out_value->fInt = in_type == TOVA_SRLZ_TYPE_BOOL ? (v != 0) : v;
        return TOVA_E_OK;
    }
    // Bytes and text are handed out in place, so the buffer must be held still.
    if (r->fLockedBuf == nullptr) return TOVA_E_GENERIC;
    // The stored length must fit in the rest of the item: 50 with 20 bytes left is refused, so the
    // address handed out can't cover bytes of another item.
    if (v < 0 || v > pd->fEndOff - pd->fCurOff) return TOVA_E_INVAL;
    // The value is not terminated and not copied. Its address holds until the unit is ended or
    // abandoned, or until R_Fill unlocks the buffer to let it grow.
    out_value->fPointer = r->fLockedBuf + pd->fCurOff;
    out_value->fLength = v;
    out_value->fCharSet = in_type == TOVA_SRLZ_TYPE_TEXT ? r->fLine->fUTF8 : 0;
    pd->fCurOff += v;
    return TOVA_E_OK;
}

bool R_IsStreamItem(PackedDataReader* r) { return ItemKind(R_CurrentFlag(r)) == TOVA_PACKEDDATA_ITEM_STREAM; }

// The next item for a stream read. Only an item with the end bit ends a
// stream: input that ends before it was cut off, and answering its end would
// hand the sink a shortened stream as the whole one.
int32_t R_NextStreamItem(PackedDataReader* r)
{
    const int32_t err = R_NextItem(r);
    return err == TOVA_E_EOF ? TOVA_E_INVAL : err;
}

// Reads on across the items of one stream. Bytes can come together with an answer other than
// success, so out_read counts in each case. For a 10-byte stream, asking for 16 gives 10 bytes and
// end-of-data, while asking for 10 gives success and the next call gives end-of-data with 0 bytes.
int32_t R_ReadStream(TPackedDataReaderOps* ops, void* out_buf, int32_t in_len, int32_t* out_read)
{
    const PD_CheckOnReturn check{&R_Of(ops)->fData};
    PackedDataReader* r = R_Of(ops);
    TPackedData* pd = &r->fData;
    int32_t total = 0;
    if (out_read) *out_read = 0;
    if (r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_PENDING) {
        const int32_t err = R_NextStreamItem(r);
        if (err != TOVA_E_OK) return err;
    }
    // A stream that has been read to its end does not continue into the next one.
    const bool in_stream = R_IsStreamItem(r) && !(r->fFlag & kReaderStreamEnded);
    // Outside a stream, the unit items ahead are passed over until a stream begins.
    if (!in_stream) {
        for (;;) {
            const int32_t err = R_NextStreamItem(r);
            if (err != TOVA_E_OK) return err;
            const uint32_t flag = R_CurrentFlag(r);
            if (ItemKind(flag) == TOVA_PACKEDDATA_ITEM_STREAM) {
                // A stream item without the start bit continues a stream whose beginning was not
                // seen here.
                if (!(flag & TOVA_PACKEDDATA_ITEM_START)) return TOVA_E_INVAL;
                break;
            }
        }
    }
    uint8_t* out = static_cast<uint8_t*>(out_buf);
    while (total < in_len) {
        if (r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_PENDING) {
            const int32_t err = R_NextStreamItem(r);
            if (err != TOVA_E_OK) return err;
        }
        // Another kind of item before the end bit means the stream is incomplete.
        if (!R_IsStreamItem(r)) return TOVA_E_INVAL;
        int32_t n = 0;
        const int32_t err = R_ReadData(r, out ? out + total : nullptr, in_len - total, &n);
        if (err == TOVA_E_EOF) {
            // The item has been read to its end, so the next R_Fill may drop it; a long stream
            // then passes through without being held whole.
            r->fConsumedLen = pd->fEndOff;
            if (R_CurrentFlag(r) & TOVA_PACKEDDATA_ITEM_END) {
                r->fFlag |= kReaderStreamEnded;
                return TOVA_E_EOF;
            }
            // When the next header has not arrived, the pending flag stays set and a later call
            // takes up the stream at that item.
            const int32_t next = R_NextStreamItem(r);
            if (next != TOVA_E_OK) return next;
            continue;
        }
        if (err != TOVA_E_OK) return err;
        total += n;
        if (out_read) *out_read = total;
    }
    return TOVA_E_OK;
}

// Drops what has been consumed, then reads more input behind the bytes still held. It is what the
// caller turns to when another operation answers that it would block.
int32_t R_Fill(TPackedDataReaderOps* ops)
{
    const PD_CheckOnReturn check{&R_Of(ops)->fData};
    PackedDataReader* r = R_Of(ops);
    TPackedData* pd = &r->fData;
    if (R_Ended(r)) return TOVA_E_EOF;
    const bool locked = r->fLockedBuf != nullptr;
    // The buffer may have to move to grow; an open unit's address is taken again.
    R_UnlockBuffer(r);
    if (r->fConsumedLen > 0) {
        const int32_t c = r->fConsumedLen;
        PD_DropFront(pd, c);
        // The reader's mark lies outside TPackedData, so it is moved down here by the same amount.
        r->fMarkOff = r->fMarkOff > c ? r->fMarkOff - c : 0;
        r->fConsumedLen = 0;
    }
    const int32_t wanted_end =
        (r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_PENDING) || !(r->fFlag & TOVA_PKDDATREADER_FLAG_HEADER_DONE)
            ? pd->fEndOff + TOVA_PACKEDDATA_ITEM_HEADER_LEN
            : pd->fEndOff;
    // What the item still misses is its stored length, which is data: taken
    // in steps, the buffer grows with the bytes that arrive, not with what a
    // damaged length claims (that item is short once the input ends).
    constexpr int64_t kMostPerFill = 65536;
    int64_t room = int64_t(wanted_end) - pd->fCurLen;
    if (room > kMostPerFill) room = kMostPerFill;
    // Small needs are rounded up, so several short items can arrive together: a lack of 100 bytes
    // asks for 4096, one of 1000000 for 65536.
    if (room < 4096) room = 4096;
    // Keeps the sum of held bytes and room within an int32.
    if (room > INT32_MAX - int64_t(pd->fCurLen)) room = INT32_MAX - int64_t(pd->fCurLen);
    if (!TGrowBuffer_Reserve(&pd->fBuffer.fGrow, pd->fCurLen + int32_t(room))) {
        // An open unit expects a locked buffer, so the lock is taken again on failure too.
        if (locked) R_LockBuffer(r);
        return TOVA_E_NOMEM;
    }
    uint8_t* base = PD_Lock(pd);
    int32_t got = 0;
    int32_t result = TOVA_E_OK;
    while (got < room) {
        int32_t read_len = 0;
        result = r->fInput(r->fUser, base + pd->fCurLen + got, int32_t(room) - got, &read_len);
        if (result != TOVA_E_OK) break;
        // Success with no bytes read would repeat this loop without end, so it is treated as an
        // error.
        if (!(read_len > 0)) {
            TOVA_ASSERT(read_len > 0);
            result = TOVA_E_GENERIC;
            break;
        }
        got += read_len > int32_t(room) - got ? int32_t(room) - got : read_len;
    }
    PD_Unlock(pd);
    // Whatever arrived counts, even when the last call to the input failed.
    pd->fCurLen += got;
    pd->fTotalLen += got;
    if (locked) R_LockBuffer(r);
    if (result == TOVA_E_EOF) {
        // Bytes that came before the end are already held, so the caller can go on reading items
        // after this answer. From now on, missing bytes are a format error instead of a reason to
        // wait.
        r->fFlag |= TOVA_PKDDATREADER_FLAG_EOF;
        return TOVA_E_EOF;
    }
    // Some bytes arrived before the input paused, so the caller is told to try its read again
    // instead of waiting.
    if (got > 0 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP)) return TOVA_E_OK;
    return result;
}

}  // namespace

tova_bool PackedDataReader_Initialize(PackedDataReader* self, TPackedDataInputProc in_input, void* in_user)
{
    return PackedDataReader_InitializeFor(self, &kThisLine, in_input, in_user);
}

tova_bool PackedDataReader_InitializeFor(PackedDataReader* self, const TPackedDataLine* in_line,
                                         TPackedDataInputProc in_input, void* in_user)
{
    memset(self, 0, sizeof(*self));
    self->fLine = in_line;
    if (in_input == nullptr) return tova_false;
    if (!PD_Initialize(&self->fData, in_line)) return tova_false;
    self->fInput = in_input;
    self->fUser = in_user;
    self->fVerInfo.fModuleName = self->fVerInfo.fNameBuf;
    return tova_true;
}

// The table carries the reader's address, so the reader must outlive it and not move.
void PackedDataReader_GetOps(PackedDataReader* self, TPackedDataReaderOps* out_ops)
{
    out_ops->fReader = self;
    out_ops->fGetVerInfo = R_GetVerInfo;
    out_ops->fBeginUnit = R_BeginUnit;
    out_ops->fUnitControl = R_UnitControl;
    out_ops->fReadValue = R_ReadValue;
    out_ops->fReadStream = R_ReadStream;
    out_ops->fFill = R_Fill;
}

// Counts every byte taken from the input, including those already dropped from the buffer.
int32_t PackedDataReader_TotalLength(const PackedDataReader* self) { return self->fData.fTotalLen; }

void PackedDataReader_Finalize(PackedDataReader* self)
{
    // A unit left open still holds the lock, which has to go before the buffer is freed.
    if (self->fLockedBuf) {
        PD_Unlock(&self->fData);
        self->fLockedBuf = nullptr;
    }
    PD_Finalize(&self->fData, self->fLine);
}

// Asks for a full file header but compares only the bytes before the version, so data of a version
// that the reader refuses is recognised here as well.
tova_bool PackedDataReader_IsPackedData(const void* in_buf, int32_t in_len)
{
    return in_buf != nullptr && in_len >= TOVA_PACKEDDATA_HEADER_LEN && memcmp(in_buf, kFileHeader, kMagicLen) == 0;
}
