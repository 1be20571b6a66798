// SAX exchange records: handlers, attribute list, reader input, locator and parse exception.
#include <cstdlib>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libxml/sax/tova_sax.h"

// ---- Handlers --------------------------------------------------------------------------
void XMLContentHandler_Initialize(TXMLContentHandlerProcs* procs) { std::memset(procs, 0, sizeof(*procs)); }
// Nothing to undo: Initialize just zeroes the caller's table, and a zero entry is how a table says
// it has no such procedure.
void XMLContentHandler_Finalize(TXMLContentHandlerProcs*) {}
void XMLLexicalHandler_Initialize(TXMLLexicalHandlerProcs* procs) { std::memset(procs, 0, sizeof(*procs)); }
void XMLLexicalHandler_Finalize(TXMLLexicalHandlerProcs*) {}
void XMLErrorHandler_Initialize(TXMLErrorHandlerProcs* procs) { std::memset(procs, 0, sizeof(*procs)); }
void XMLErrorHandler_Finalize(TXMLErrorHandlerProcs*) {}

// The table is kept by pointer, not copied, so it must outlive the handler.
void TXMLContentHandler_Init(TXMLContentHandler* self, const TXMLContentHandlerProcs* procs, void* user_data)
{
    self->fProcs = procs;
    self->fUserData = user_data;
}

void TXMLLexicalHandler_Init(TXMLLexicalHandler* self, const TXMLLexicalHandlerProcs* procs, void* user_data)
{
    self->fProcs = procs;
    self->fUserData = user_data;
}

void TXMLErrorHandler_Init(TXMLErrorHandler* self, const TXMLErrorHandlerProcs* procs, void* user_data)
{
    self->fProcs = procs;
    self->fUserData = user_data;
}

// Runs the table's own fTidy and no more: the record is neither freed nor cleared, so a second
// call would run fTidy again.
void TXMLContentHandler_Tidy(TXMLContentHandler* self)
{
    if (self && self->fProcs && self->fProcs->fTidy)
        self->fProcs->fTidy(self);
}

void TXMLLexicalHandler_Tidy(TXMLLexicalHandler* self)
{
    if (self && self->fProcs && self->fProcs->fTidy)
        self->fProcs->fTidy(self);
}

void TXMLErrorHandler_Tidy(TXMLErrorHandler* self)
{
    if (self && self->fProcs && self->fProcs->fTidy)
        self->fProcs->fTidy(self);
}

// Without a handler, a table or the procedure the answer is 0, which lets the parse go on.
int32_t TXMLErrorHandler_Warning(TXMLErrorHandler* self, const TSAXParseException* exception)
{
    return self && self->fProcs && self->fProcs->fWarning ? self->fProcs->fWarning(self, exception) : 0;
}

int32_t TXMLErrorHandler_Error(TXMLErrorHandler* self, const TSAXParseException* exception)
{
    return self && self->fProcs && self->fProcs->fError ? self->fProcs->fError(self, exception) : 0;
}

// TXMLReader_ReportFatal ends the parse whatever comes back, looking at the answer just for the
// out-of-memory result. It can pass a null exception when the record could not be made.
int32_t TXMLErrorHandler_FatalError(TXMLErrorHandler* self, const TSAXParseException* exception)
{
    return self && self->fProcs && self->fProcs->fFatalError ? self->fProcs->fFatalError(self, exception) : 0;
}

// ---- Attribute list --------------------------------------------------------------------
namespace {

// Entries hold offsets into fBuffer rather than addresses, so they stay right when AppendAt moves
// the block. The caller checks the index against fCount first.
TXMLAttributeEntry EntryAt(TXMLAttributes* self, int32_t index)
{
    TXMLAttributeEntry entry;
    TFastArray_GetItem(&self->fEntries, index, &entry);
    return entry;
}

bool SameText(const char* buffer, int32_t offset, int32_t length, const char* text, int32_t text_length)
{
    return length == text_length && std::memcmp(buffer + offset, text, size_t(length)) == 0;
}

// The buffer's length: what the last entry ends with (the names and values
// are appended in order), read without walking the text for its end.
int32_t BufferLength(TXMLAttributes* self)
{
    if (self->fCount == 0)
        return 0;
    // After "p:k" with the value "v1" goes into an empty list, the value starts at 3 and is 2
    // long, so the next name is written at 5.
    const TXMLAttributeEntry last = EntryAt(self, self->fCount - 1);
    return last.fValueOffset + last.fValueLength;
}

// Appends at a known length, the buffer's room doubled as it fills (the
// string functions find the end by the text and shrink the block to fit,
// so a tag of thousands of attributes would copy its whole text at each).
bool AppendAt(TString buffer, int32_t at, const char* text, int32_t length)
{
    if (length <= 0)
        return true;
    if (at > INT32_MAX - 1 - length)
        return false;
    const int32_t needed = at + length + 1;
    const int32_t room = tova_std_vhandle_size(buffer);
    // With room 64, at 60 and length 10, needed is 71 and the room becomes 128; with length 100,
    // needed is 161, more than the double, and is taken as it is.
    if (room < needed) {
        const int32_t grown = room > INT32_MAX / 2 ? INT32_MAX : room * 2;
        if (!tova_std_vhandle_realloc(buffer, grown > needed ? grown : needed))
            return false;
    }
    // Locked after the resize, which may move the block. The terminator keeps the buffer a proper
    // string for TString_Length, which TXMLAttributes_Add uses when it takes text back.
    char* t = static_cast<char*>(tova_std_vhandle_lock(buffer));
    std::memcpy(t + at, text, size_t(length));
    t[at + length] = 0;
    tova_std_vhandle_unlock(buffer);
    return true;
}

// Fewer entries than this are compared one by one.
constexpr int32_t kIndexFrom = 16;

// Must mix exactly what IndexFind compares, the URI's id and the local name's bytes. The cast to
// uint8_t gives bytes from 0x80 up the same hash whether char is signed or not.
uint32_t HashOf(TFixedString uri, const char* name, int32_t length)
{
    uint32_t h = 2166136261u ^ uri.fId;
    for (int32_t i = 0; i < length; ++i)
        h = (h ^ uint8_t(name[i])) * 16777619u;
    return h;
}

}  // namespace

// Open addressing over entry numbers plus one (0 an empty slot), at most half full.
struct TXMLAttributeIndex {
    size_t fSize;     // a power of two
    int32_t* fSlots;  // right after the record, in the same block
};

namespace {

// Steps past taken slots, wrapping through the mask; the loop ends because at least half the slots
// are free. Duplicates are not looked for, TXMLAttributes_Add having refused them earlier.
void IndexPut(TXMLAttributeIndex* index, uint32_t hash, int32_t entry)
{
    const size_t mask = index->fSize - 1;
    size_t at = hash & mask;
    while (index->fSlots[at] != 0)
        at = (at + 1) & mask;
    index->fSlots[at] = entry + 1;
}

void DropIndex(TXMLAttributes* self)
{
    std::free(self->fIndex);
    self->fIndex = nullptr;
}

// Makes the index for the entries when there is none or it is too small;
// false (and no index) when the host has no memory for it, the entries then
// compared one by one.
bool IndexFor(TXMLAttributes* self, const char* buffer)
{
    if (self->fIndex && self->fIndex->fSize >= size_t(self->fCount) * 2)
        return true;
    DropIndex(self);
    // Four slots per entry leave room to grow: 16 entries get 64 slots, enough up to 32. For 33
    // entries 132 are wanted, so the doubling goes 64, 128, 256.
    size_t size = 64;
    while (size < size_t(self->fCount) * 4)
        size *= 2;
    // calloc matters: a zero slot is an empty one. Record and slots share the block, so DropIndex
    // needs one free.
    auto* index = static_cast<TXMLAttributeIndex*>(std::calloc(1, sizeof(TXMLAttributeIndex) + size * sizeof(int32_t)));
    if (!index)
        return false;
    index->fSize = size;
    index->fSlots = reinterpret_cast<int32_t*>(index + 1);
    for (int32_t i = 0; i < self->fCount; ++i) {
        const TXMLAttributeEntry e = EntryAt(self, i);
        IndexPut(index, HashOf(e.fURI, buffer + e.fLocalOffset, e.fLocalLength), i);
    }
    self->fIndex = index;
    return true;
}

// The entry of the URI and local name through the index, -1 when none.
int32_t IndexFind(TXMLAttributes* self, const char* buffer, TFixedString uri, const char* name, int32_t length)
{
    const size_t mask = self->fIndex->fSize - 1;
    // An empty slot ends the search, which holds because entries are never taken out of the index
    // singly. Other names can lie in the same run, so URI and name are both compared.
    for (size_t at = HashOf(uri, name, length) & mask; self->fIndex->fSlots[at] != 0; at = (at + 1) & mask) {
        const int32_t i = self->fIndex->fSlots[at] - 1;
        const TXMLAttributeEntry e = EntryAt(self, i);
        if (e.fURI == uri && SameText(buffer, e.fLocalOffset, e.fLocalLength, name, length))
            return i;
    }
    return -1;
}

}  // namespace

// A nil fBuffer marks a list that holds nothing; the failure paths leave it so, and StartRead, Add
// and the look-up test it.
tova_bool TXMLAttributes_Init(TXMLAttributes* self)
{
    self->fCount = 0;
    self->fLocked = nullptr;
    self->fIndex = nullptr;
    self->fBuffer = String_NewSS(nullptr, 0);
    if (!self->fBuffer)
        return tova_false;
    if (!TFastArray_Initialize(&self->fEntries, int32_t(sizeof(TXMLAttributeEntry)))) {
        tova_std_vhandle_free(self->fBuffer);
        self->fBuffer = tova_vhandle_nil;
        return tova_false;
    }
    return tova_true;
}

// The read lock goes first, since the buffer under it is freed. The entries' URI references go
// before the array that holds them. The fields end as for an empty list, so a second call does
// nothing.
void TXMLAttributes_Tidy(TXMLAttributes* self)
{
    TXMLAttributes_EndRead(self);
    for (int32_t i = 0; i < self->fCount; ++i)
        if (const TFixedString uri = EntryAt(self, i).fURI)
            TFixedString_Delete(uri);
    if (self->fBuffer) {
        TFastArray_Finalize(&self->fEntries);
        tova_std_vhandle_free(self->fBuffer);
    }
    self->fBuffer = tova_vhandle_nil;
    self->fCount = 0;
    DropIndex(self);
}

// Gives the new entry's number or a TOVA_XMLATTRS code. Refusals come before anything is stored,
// and a failure after that cuts the buffer back to its old length, so the list is unchanged.
int32_t TXMLAttributes_Add(TXMLAttributes* self, TFixedString uri, const char* local, int32_t local_length,
                           const char* qname, int32_t qname_length, const char* value, int32_t value_length)
{
    if (local_length < 0)
        local_length = 0;
    if (qname_length < 0)
        qname_length = 0;
    if (local_length == 0 && qname_length == 0)
        return TOVA_XMLATTRS_NONAME;
    if (qname_length == 0) {
        qname = local;
        qname_length = local_length;
    }
    if (!self->fBuffer)
        return TOVA_XMLATTRS_NOMEM;
    // The local name is the qualified name's last part (empty after a
    // trailing colon), so it is stored once, inside it.
    const int32_t local_at = qname_length - local_length;
    if (local_at < 0 || (local_length > 0 && std::memcmp(qname + local_at, local, size_t(local_length)) != 0))
        return TOVA_XMLATTRS_NONAME;
    // The same URI and local name make a duplicate, so "p:k" and "q:k" collide when both prefixes
    // are bound to one URI.
    if (TXMLAttributes_GetIndexByX(self, uri, local, local_length, tova_false) >= 0)
        return TOVA_XMLATTRS_DUPLICATE;
    const int32_t old_length = BufferLength(self);
    if (!AppendAt(self->fBuffer, old_length, qname, qname_length) ||
        !AppendAt(self->fBuffer, old_length + qname_length, value, value_length)) {
        TString_Delete(self->fBuffer, old_length, TString_Length(self->fBuffer) - old_length);
        return TOVA_XMLATTRS_NOMEM;
    }
    // The list takes its own reference to the URI. Look-ups compare handles, so FixedString_NewFS
    // must give one equal to the caller's.
    const TXMLAttributeEntry entry = {uri ? FixedString_NewFS(uri) : tova_handle_nil,
                                      old_length,
                                      qname_length,
                                      old_length + local_at,
                                      local_length,
                                      old_length + qname_length,
                                      value_length > 0 ? value_length : 0};
    if (TFastArray_Append(&self->fEntries, &entry) < 0) {
        if (entry.fURI)
            TFixedString_Delete(entry.fURI);
        TString_Delete(self->fBuffer, old_length, TString_Length(self->fBuffer) - old_length);
        return TOVA_XMLATTRS_NOMEM;
    }
    // The new entry's number is fCount before the increment below. With 64 slots the 32nd entry
    // still fits, the 33rd drops the index.
    if (self->fIndex) {
        if (self->fIndex->fSize >= size_t(self->fCount + 1) * 2)
            IndexPut(self->fIndex, HashOf(entry.fURI, local, local_length), self->fCount);
        else
            DropIndex(self);  // made again, twice the size, at the next look-up
    }
    return self->fCount++;
}

int32_t TXMLAttributes_GetLength(const TXMLAttributes* self) { return self->fCount; }

// Locks once however often it is called, so a single EndRead undoes any number of calls.
tova_bool TXMLAttributes_StartRead(TXMLAttributes* self)
{
    if (!self->fBuffer)
        return tova_false;
    if (!self->fLocked)
        self->fLocked = static_cast<const char*>(tova_std_vhandle_lock(self->fBuffer));
    return tova_true;
}

void TXMLAttributes_EndRead(TXMLAttributes* self)
{
    if (self->fLocked)
        tova_std_vhandle_unlock(self->fBuffer);
    self->fLocked = nullptr;
}

// Works between StartRead and EndRead, and the pointer given is good until EndRead. The text is
// not terminated: a name is followed directly by its value, so use the length.
tova_bool TXMLAttributes_GetX(TXMLAttributes* self, int32_t index, const char** out_text, int32_t* out_length,
                              int32_t which)
{
    if (!self->fLocked || index < 0 || index >= self->fCount)
        return tova_false;
    const TXMLAttributeEntry entry = EntryAt(self, index);
    int32_t offset = 0;
    switch (which) {
    case TOVA_XMLATTRS_QNAME: offset = entry.fQNameOffset, *out_length = entry.fQNameLength; break;
    case TOVA_XMLATTRS_LOCAL: offset = entry.fLocalOffset, *out_length = entry.fLocalLength; break;
    case TOVA_XMLATTRS_VALUE: offset = entry.fValueOffset, *out_length = entry.fValueLength; break;
    default: return tova_false;
    }
    *out_text = self->fLocked + offset;
    return tova_true;
}

// The list keeps the reference: the handle is borrowed, and nil means a bad index as well as an
// entry without a URI.
TFixedString TXMLAttributes_GetURI(TXMLAttributes* self, int32_t index)
{
    return index >= 0 && index < self->fCount ? EntryAt(self, index).fURI : tova_handle_nil;
}

// Qualified names are searched one by one at any count, since the index is keyed by URI and local
// name.
int32_t TXMLAttributes_GetIndexByX(TXMLAttributes* self, TFixedString uri, const char* name, int32_t length,
                                   tova_bool by_qname)
{
    if (!self->fBuffer || self->fCount == 0)
        return -1;
    // A caller between StartRead and EndRead keeps its lock; otherwise the buffer is locked for
    // this look-up alone, so that TXMLAttributes_Add can resize it afterwards.
    const bool locked = self->fLocked != nullptr;
    const char* buffer = locked ? self->fLocked : static_cast<const char*>(tova_std_vhandle_lock(self->fBuffer));
    int32_t found = -1;
    if (!by_qname && self->fCount >= kIndexFrom && IndexFor(self, buffer)) {
        found = IndexFind(self, buffer, uri, name, length);
        if (!locked)
            tova_std_vhandle_unlock(self->fBuffer);
        return found;
    }
    for (int32_t i = 0; i < self->fCount && found < 0; ++i) {
        const TXMLAttributeEntry entry = EntryAt(self, i);
        if (by_qname ? SameText(buffer, entry.fQNameOffset, entry.fQNameLength, name, length)
                     : entry.fURI == uri && SameText(buffer, entry.fLocalOffset, entry.fLocalLength, name, length))
            found = i;
    }
    if (!locked)
        tova_std_vhandle_unlock(self->fBuffer);
    return found;
}

// ---- Reader input ----------------------------------------------------------------------
namespace {

void DeleteIdentifiers(TFixedString* public_id, TFixedString* system_id)
{
    FixedString_Release(public_id);
    FixedString_Release(system_id);
}

}  // namespace

void TXMLReaderInput_Initialize(TXMLReaderInput* self, const void* text, int32_t length, int32_t charset,
                                tova_bool eof)
{
    TReaderInput_Initialize(&self->fInput, text, length, charset, eof);
    self->fPublicID = tova_handle_nil;
    self->fSystemID = tova_handle_nil;
}

void TXMLReaderInput_Finalize(TXMLReaderInput* self)
{
    DeleteIdentifiers(&self->fPublicID, &self->fSystemID);
    TReaderInput_Finalize(&self->fInput);
}

void TXMLReaderInput_Update(TXMLReaderInput* self, const void* text, int32_t length, tova_bool eof)
{
    TReaderInput_Update(&self->fInput, text, length, eof);
}

void TXMLReaderInput_SetEncoding(TXMLReaderInput* self, int32_t charset) { self->fInput.fCharSet = charset; }
int32_t TXMLReaderInput_GetEncoding(const TXMLReaderInput* self) { return self->fInput.fCharSet; }

namespace {

// The old identifier goes first, so a failed allocation leaves nil rather than the former value.
tova_bool SetIdentifier(TFixedString* io_id, const char* text, int32_t length)
{
    FixedString_Release(io_id);
    *io_id = FixedString_NewSS(text, length);
    return *io_id ? tova_true : tova_false;
}

}  // namespace

tova_bool TXMLReaderInput_SetPublicID(TXMLReaderInput* self, const char* text, int32_t length)
{
    return SetIdentifier(&self->fPublicID, text, length);
}

tova_bool TXMLReaderInput_SetSystemID(TXMLReaderInput* self, const char* text, int32_t length)
{
    return SetIdentifier(&self->fSystemID, text, length);
}

// ---- Locator ---------------------------------------------------------------------------
void TXMLLocator_Init(TXMLLocator* self, int32_t line, int32_t column, TFixedString public_id,
                      TFixedString system_id)
{
    // Negative positions become 0. Identifiers get references of the locator's own, which
    // TXMLLocator_Tidy gives back.
    self->fLine = line < 0 ? 0 : line;
    self->fColumn = column < 0 ? 0 : column;
    self->fPublicID = public_id ? FixedString_NewFS(public_id) : tova_handle_nil;
    self->fSystemID = system_id ? FixedString_NewFS(system_id) : tova_handle_nil;
    self->fAfterCR = tova_false;
}

void TXMLLocator_Tidy(TXMLLocator* self)
{
    DeleteIdentifiers(&self->fPublicID, &self->fSystemID);
}

void TXMLLocator_SetFromInput(TXMLLocator* self, const TXMLReaderInput* input)
{
    TXMLLocator_Tidy(self);
    TXMLLocator_Init(self, 1, 1, input->fPublicID, input->fSystemID);
    const TRingBuffer* ring = TReaderInput_Ring(&input->fInput);
    TXMLLocator_Advance(self, reinterpret_cast<const char*>(ring->fBuffer), ring->fReadOff, input->fInput.fCharSet);
}

void TXMLLocator_Advance(TXMLLocator* self, const char* text, int32_t length, int32_t charset)
{
    int32_t after_break = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // fAfterCR lives in the locator, so a pair cut between two calls still counts as one
            // line break.
            if (!(c == '\n' && self->fAfterCR))
                ++self->fLine;
            self->fColumn = 1;
            after_break = i + 1;
        }
        self->fAfterCR = c == '\r' ? tova_true : tova_false;
    }
    const int32_t rest = length - after_break;
    if (rest > 0) {
        // Columns count characters, not bytes, where the character set is known; with a negative
        // set or no count, the bytes stand in.
        const int32_t chars = charset >= 0 ? CharSet_CountChars(text + after_break, rest, charset) : rest;
        self->fColumn += chars > 0 ? chars : rest;
    }
}

// ---- Parse exception -------------------------------------------------------------------
tova_bool TSAXParseException_Initialize(TSAXParseException* self, const char* text, int32_t length, int32_t kind,
                                        const TXMLLocator* locator)
{
    self->fMessage = String_NewSS(text, length);
    self->fKind = kind;
    TXMLLocator_Init(&self->fLocator, locator->fLine, locator->fColumn, locator->fPublicID, locator->fSystemID);
    // The locator is set up before the message is tested, so on failure it has to be released
    // here; Finalize is not called for a record that failed.
    if (!self->fMessage) {
        TXMLLocator_Tidy(&self->fLocator);
        return tova_false;
    }
    return tova_true;
}

void TSAXParseException_Finalize(TSAXParseException* self)
{
    String_Release(&self->fMessage);
    TXMLLocator_Tidy(&self->fLocator);
}

// nullptr covers both failures, of the block and of its contents. The result belongs to the caller
// and goes to TSAXParseException_Delete.
TSAXParseException* TSAXParseException_New(const char* text, int32_t length, int32_t kind,
                                           const TXMLLocator* locator)
{
    auto* exception = static_cast<TSAXParseException*>(tova_std_memory_alloc(int32_t(sizeof(TSAXParseException))));
    if (!exception)
        return nullptr;
    if (!TSAXParseException_Initialize(exception, text, length, kind, locator)) {
        tova_std_memory_free(exception);
        return nullptr;
    }
    return exception;
}

void TSAXParseException_Delete(TSAXParseException* self)
{
    if (!self)
        return;
    TSAXParseException_Finalize(self);
    tova_std_memory_free(self);
}
