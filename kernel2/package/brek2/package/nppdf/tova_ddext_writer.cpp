// Extension trees through the writer pipeline.
#include "tova_ddext_writer.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

namespace tova2 {

namespace {

// The pipeline passes its callbacks the base type; the cast holds only for generators set up by
// TDDExtWriter_InitGenerator.
TDDExtWriterGenerator* G(::TWriterGenerator* gen) { return static_cast<TDDExtWriterGenerator*>(gen); }

// One step of the depth-first walk: into the first child, else out of the
// node; after leaving, into the next sibling, else out of the parent.
void Step(TDDExtWriterGenerator* g)
{
    TTree* tree = &g->fTree->fTree;
    // The zeroed generator has no node yet, so the first step enters the root.
    if (!g->fPix) {
        g->fPix = g->fTree->fRootPix;
        g->fDirection = 1;
        return;
    }
    if (g->fDirection == 1) {
        if (const tova_pix child = TTree_FirstChild(tree, g->fPix)) {
            g->fPix = child;
            return;
        }
        // The node stays and only the direction turns, so a leaf is seen twice. That is how an
        // empty element gets both its opening and its closing tag.
        g->fDirection = 0;
        return;
    }
    // Must come before the sibling and parent steps, since the walk must not climb above the root.
    if (g->fPix == g->fTree->fRootPix) {
        g->fEnded = true;
        return;
    }
    if (const tova_pix next = TTree_Next(tree, g->fPix)) {
        g->fPix = next;
        g->fDirection = 1;
        return;
    }
    // The direction stays 0, so the parent is seen as being left and its children are not entered
    // again. For an element a holding the text x the walk goes root, a in, x in, x out, a out,
    // root out.
    g->fPix = TTree_Parent(tree, g->fPix);
}

// A text's '<' and a '&' that begins no entity would break the file: they
// are written as references, every other byte as it stands.
const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#"};

// Only the start is compared, so "&#" passes whatever follows it. The remaining length guards the
// end: a text ending in "&amp" without its semicolon begins no entity, and its '&' is escaped.
bool BeginsEntity(const char* text, int32_t left)
{
    for (const char* e : kEntities) {
        const int32_t n = tova_strlen(e);
        if (left >= n && tova_ss_equal_ss(text, n, e, n)) return true;
    }
    return false;
}

// Must mirror the loop in Emit byte for byte: "a<b&c" counts 1 + 4 + 1 + 5 + 1 = 12.
int32_t EscapedLength(const char* text, int32_t length)
{
    int64_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '<') n += 4;
        else if (text[i] == '&' && !BeginsEntity(text + i, length - i)) n += 5;
        else n += 1;
    }
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

// Appends at the buffer's write offset. The size is worked out first so that space is reserved
// once, and that same number is committed, so the loop has to write exactly that many bytes. The
// sum is checked in 64 bits because offset plus need could overflow 32.
int32_t Emit(::TWriterBuffer* wb, const char* text, int32_t length, bool escape)
{
    const int32_t need = escape ? EscapedLength(text, length) : length;
    if (int64_t(wb->fRing.fWriteOff) + need > INT32_MAX) return TOVA_E_NOMEM;
    if (!::TWriterBuffer_Reserve(wb, wb->fRing.fWriteOff + need)) return TOVA_E_NOMEM;
    char* out = reinterpret_cast<char*>(::TWriterBuffer_Lock(wb)) + wb->fRing.fWriteOff;
    // Tags take this path; escaping them would turn their own '<' into a reference.
    if (!escape) {
        tova_mem_copy(out, text, length);
    } else {
        int32_t at = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (text[i] == '<') {
                tova_mem_copy(out + at, "&lt;", 4);
                at += 4;
            } else if (text[i] == '&' && !BeginsEntity(text + i, length - i)) {
                tova_mem_copy(out + at, "&amp;", 5);
                at += 5;
            } else {
                out[at++] = text[i];
            }
        }
    }
    ::TWriterBuffer_Commit(wb, need);
    return TOVA_E_OK;
}

}  // namespace

tova_bool TDDExtWriter_InitGenerator(TDDExtWriterGenerator* gen, void* user, TDDExtTree* tree)
{
    *gen = {};
    gen->fTree = tree;
    return TWriterGenerator_Init(gen, user, TDDExtWriter_Generate, TDDExtWriter_LockItem);
}

// Steps the walk until it reaches something to write, and sets only the item's type; its bytes are
// filled in by TDDExtWriter_LockItem. Once ended it no longer steps, so further calls keep
// returning the end code.
int32_t TDDExtWriter_Generate(::TWriterGenerator* gen)
{
    TDDExtWriterGenerator* g = G(gen);
    for (;;) {
        if (!g->fEnded) Step(g);
        if (g->fEnded) {
            g->fItem = {};
            return TOVA_E_EOF;
        }
        // The root only holds the tree together and has no tag, so it is passed over both on
        // entering and on leaving.
        if (g->fPix == g->fTree->fRootPix) continue;
        const int32_t kind = TDDExtTree_KindOf(g->fTree, g->fPix);
        if (kind == TOVA_DDEXT_KIND_ELEMENT) {
            g->fItem.fType = g->fDirection == 1 ? TOVA_DDEXT_ITEM_OPEN : TOVA_DDEXT_ITEM_CLOSE;
            return TOVA_E_OK;
        }
        if (kind == TOVA_DDEXT_KIND_TEXT) {
            // Text is written on the way in only; without this it would appear twice.
            if (g->fDirection == 0) continue;
            g->fItem.fType = TOVA_DDEXT_ITEM_TEXT;
            return TOVA_E_OK;
        }
        TOVA_ASSERT(kind == TOVA_DDEXT_KIND_ELEMENT || kind == TOVA_DDEXT_KIND_TEXT);
    }
}

// The locked string is remembered in the generator so that the unlocking call releases the same
// one. It belongs to the node, so it is unlocked but not freed. Element names come from the static
// table and need no lock.
void* TDDExtWriter_LockItem(::TWriterGenerator* gen, tova_bool lock)
{
    TDDExtWriterGenerator* g = G(gen);
    if (!lock) {
        if (g->fLockedText) tova_std_vhandle_unlock(g->fLockedText);
        g->fLockedText = TString{};
        return nullptr;
    }
    // With no current node there is no item; the nil makes TDDExtWriter_Format return the end
    // code.
    if (g->fEnded || !g->fPix) return nullptr;
    if (g->fItem.fType == TOVA_DDEXT_ITEM_TEXT) {
        g->fLockedText = TDDExtTree_TextOf(g->fTree, g->fPix);
        g->fItem.fData = g->fLockedText ? static_cast<const char*>(tova_std_vhandle_lock(g->fLockedText)) : "";
        g->fItem.fLength = g->fLockedText ? TString_Length(g->fLockedText) : 0;
    } else {
        const TDDExtElement* entry = TDDExtTree_ElementOf(g->fTree, g->fPix);
        g->fItem.fData = entry->fName;
        g->fItem.fLength = entry->fNameLength;
    }
    return &g->fItem;
}

tova_bool TDDExtWriter_InitFormatClass(TWriterFormatClass* cls)
{
    return TWriterFormatClass_Init(cls, TDDExtWriter_Format, nullptr);
}

tova_bool TDDExtWriter_InitFormatter(TDDExtWriterFormatter* fmt, const TWriterFormatClass* cls)
{
    fmt->fExtra = -1;
    return TWriterFormatter_Init(fmt, cls);
}

int32_t TDDExtWriter_Format(::TWriterFormatter*, void* item, ::TWriterBuffer* wb)
{
    if (!item) return TOVA_E_EOF;
    const auto* it = static_cast<const TDDExtWriterItem*>(item);
    switch (it->fType) {
    case TOVA_DDEXT_ITEM_OPEN:
    case TOVA_DDEXT_ITEM_CLOSE: {
        // A closing tag needs three bytes besides the name, so 40 has room for names of up to 37
        // bytes; a longer table entry needs a larger array.
        char tag[40];
        int32_t n = 0;
        tag[n++] = '<';
        if (it->fType == TOVA_DDEXT_ITEM_CLOSE) tag[n++] = '/';
        tova_mem_copy(tag + n, it->fData, it->fLength);
        n += it->fLength;
        tag[n++] = '>';
        return Emit(wb, tag, n, false);
    }
    case TOVA_DDEXT_ITEM_TEXT: return Emit(wb, it->fData, it->fLength, true);
    default:
        TOVA_ASSERT(it->fType <= TOVA_DDEXT_ITEM_TEXT);
        return TOVA_E_GENERIC;
    }
}

int32_t TDDExtWriter_FileSink(void* user, const void* bytes, int32_t length, int32_t* out_written)
{
    *out_written = 0;
    // The user pointer carries the file handle's number itself, not an address. A write shorter
    // than asked still succeeds, and the count tells the pipeline how much was taken.
    const int32_t written = TPDFPeer_FileWrite(int32_t(reinterpret_cast<intptr_t>(user)), bytes, length);
    if (written < 0) return TOVA_E_GENERIC;
    *out_written = written;
    return TOVA_E_OK;
}

// Measures a tree without storing it. The total is added to the caller's int32_t, which must
// therefore be set to 0 beforehand.
int32_t TDDExtWriter_CountSink(void* user, const void*, int32_t length, int32_t* out_written)
{
    *static_cast<int32_t*>(user) += length;
    *out_written = length;
    return TOVA_E_OK;
}

// All pipeline parts live on this stack frame and serve one run. The user pointer goes to the sink
// alone; the generator gets none.
int32_t TDDExtTree_Write(TDDExtTree* tree, void* user, TDDExtSinkProc sink)
{
    TDDExtWriterGenerator gen;
    TWriterFormatClass cls;
    TDDExtWriterFormatter fmt;
    TWriterSink out;
    // Zeroed because the writer is tidied even when its Init fails.
    TWriter writer{};
    if (!TDDExtWriter_InitGenerator(&gen, nullptr, tree) || !TDDExtWriter_InitFormatClass(&cls) ||
        !TDDExtWriter_InitFormatter(&fmt, &cls) || !TWriterSink_Init(&out, user, sink))
        return TOVA_E_GENERIC;
    if (!TWriter_Init(&writer, &gen, &fmt)) {
        TWriter_Tidy(&writer);
        return TOVA_E_NOMEM;
    }
    TWriterBuffer_SetFlushSize(&writer.fBuffer, 1024);
    TWriterBuffer_SetGranularity(&writer.fBuffer, 512);
    const int32_t result = TWriter_Run(&writer, &out, INT32_MAX);
    TWriter_Tidy(&writer);
    TWriterFormatter_Delete(&fmt);
    return result;
}

}  // namespace tova2
