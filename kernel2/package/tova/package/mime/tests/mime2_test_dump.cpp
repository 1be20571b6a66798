// Test help: a MIME tree as text, and parsing a text into one.
#include "mime2_test_dump.h"

#include <gtest/gtest.h>

namespace tova2 {

namespace {

// Turns a MIME tree into indented text and drives a parser over a string to get such a tree, so
// that tests can compare plain strings. MimeParseText feeds the parser in steps, either by lending
// it the text or by writing into its buffer through PushBuffer, until it stops asking for input.
// It then dumps the result with MimeDump, which walks the parts recursively: headers with their
// parameters first, then the body, then the nested parts. Fragments are read through a reference
// that is given back once their bytes are copied.
std::string Escaped(const char* p, int32_t n)
{
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c < 32 || c > 126) {
            static const char kHex[] = "0123456789ABCDEF";
            s += "\\x";
            s += kHex[c >> 4];
            s += kHex[c & 15];
        } else s += char(c);
    }
    return s;
}

std::string FragmentText(const TMIMEFragment* f)
{
    if (TMIMEFragment_Type(f) == TOVA_MIMEFRAG_EMPTY) return "<empty>";
    // A token packs two numbers into one word, the upper 16 bits first: 0x00020005 prints as
    // "{2,5}".
    if (TMIMEFragment_Type(f) == TOVA_MIMEFRAG_TOKEN)
        return "{" + std::to_string(f->fData >> 16) + "," + std::to_string(f->fData & 0xFFFF) + "}";
    int32_t n = 0;
    const char* p = TMIMEFragment_Ref(f, 0, &n);
    if (p == nullptr) return "<none>";
    // The bytes are copied into the string before the reference is given back, so the pointer is
    // not used after that.
    std::string s = Escaped(p, n);
    TMIMEFragment_Unref(f, 0);
    return s;
}

void DumpHeader(MIMEData* tree, tova_pix h, int32_t depth, bool param, std::string* out)
{
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(tree, h);
    *out += std::string(size_t(depth) * 2, ' ') + (param ? ";" : "") + FragmentText(&rec.fName) +
            (param ? "=" : ": ") + FragmentText(&rec.fValue);
    // Tags 0 and -1 are left out, so only headers with another tag get the bracketed number.
    if (rec.fTag != -1 && rec.fTag != 0) *out += " [" + std::to_string(rec.fTag) + "]";
    *out += "\n";
    // Parameters are the child nodes of their header, printed one level deeper with ";" and "=".
    for (tova_pix p = TTree_FirstChild(&tree->fTree, h); p; p = TTree_Next(&tree->fTree, p))
        DumpHeader(tree, p, depth + 1, true, out);
}

void DumpPart(MIMEData* tree, tova_pix part, int32_t depth, std::string* out)
{
    const std::string indent(size_t(depth) * 2, ' ');
    *out += indent + "part\n";
    const TMIMEPart p = TMIMETree_Read<TMIMEPart>(tree, part);
    for (tova_pix h = TTree_FirstChild(&tree->fTree, p.fHeaderList); h; h = TTree_Next(&tree->fTree, h))
        DumpHeader(tree, h, depth + 1, false, out);
    if (p.fBody) {
        const TMIMEBody b = TMIMETree_Read<TMIMEBody>(tree, p.fBody);
        *out += indent + "  body cs=" + std::to_string(TMIMEBody_Charset(&b)) +
                " enc=" + std::to_string(TMIMEBody_Encoding(&b)) + " \"" + FragmentText(&b.fBody) + "\"\n";
    }
    // Nested parts hang directly under the part's own node, while its headers hang under the
    // separate node in fHeaderList.
    for (tova_pix c = TTree_FirstChild(&tree->fTree, part); c; c = TTree_Next(&tree->fTree, c))
        DumpPart(tree, c, depth + 1, out);
}

}  // namespace

std::string MimeDump(TMIMEData data)
{
    std::string out;
    MIMEData* tree = TMIMEData_Tree(data);
    const tova_pix root = TMIMEData_Root(data);
    // The root itself gets no line; its children are the outermost parts, at depth 0.
    for (tova_pix c = TTree_FirstChild(&tree->fTree, root); c; c = TTree_Next(&tree->fTree, c))
        DumpPart(tree, c, 0, &out);
    return out;
}

namespace {

// The buffer's owner: the unread bytes plus `bytes`.
bool PushBuffer(TMIMEParser parser, const char* bytes, size_t n, bool end)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova2::tova_std_handle_lock(parser));
    TMIMEBuffer* b = &r->fBuffer;
    // New bytes go behind the unread ones, and the part already read keeps its room: offset 10, 5
    // unread and 3 new bytes need 18.
    const int32_t need = b->fOffset + b->fLength + int32_t(n);
    if (need > b->fCapacity) {
        if (!tova_std_vhandle_realloc(b->fStore, need)) {
            tova2::tova_std_handle_unlock(parser);
            return false;
        }
        b->fCapacity = need;
    }
    // Locked only after the store has grown, since growing may move it and an earlier pointer
    // would be stale.
    char* p = static_cast<char*>(tova_std_vhandle_lock(b->fStore));
    if (n > 0) __builtin_memcpy(p + b->fOffset + b->fLength, bytes, n);
    tova_std_vhandle_unlock(b->fStore);
    b->fLength += int32_t(n);
    b->fEndOfData = end ? tova_true : tova_false;
    tova2::tova_std_handle_unlock(parser);
    return true;
}

}  // namespace

MimeParse MimeParseText(MIMEData* tree, const std::string& text, uint32_t options, size_t step,
                        const TMIMEParserClass* cls)
{
    MimeParse out;
    const TMIMEParser parser = TMIMEParser_New(cls ? cls : &iTNmlMIMEParser, tree, options);
    if (!parser) {
        // -100 marks a failure of this helper, such as no parser or a failed feed, apart from the
        // parser's own answers.
        out.result = -100;
        return out;
    }
    const bool reference = (options & TOVA_MIMEParser_OPTION_REFERENCE) != 0;
    // With a step, the first progress call gets no bytes at all, which tests the parser on empty
    // input too.
    size_t given = step == 0 ? text.size() : 0;
    auto give = [&](size_t from) {
        // By reference the parser gets the text from its start each time with a larger length;
        // otherwise only the bytes from `from` on are added.
        if (reference) return TMIMEParser_SetSrc(parser, text.data(), int32_t(given), given == text.size()) != 0;
        return PushBuffer(parser, text.data() + from, given - from, given == text.size());
    };
    bool fed = give(0);
    for (int guard = 0; guard < 1000000; ++guard) {
        out.result = TMIMEParser_Progress(parser);
        // -2 is the answer that keeps the loop going; any other one ends the parse.
        if (out.result != -2) break;
        if (given < text.size()) {
            const size_t from = given;
            given = std::min(text.size(), given + step);
            // After one failed feed nothing more is pushed, so the parser never sees text with a
            // gap.
            fed = fed && give(from);
        } else if (TMIMEParser_State(parser) == TOVA_MIMEParser_STATE_ERROR) {
            break;
        }
    }
    if (!fed) out.result = -100;
    out.state = TMIMEParser_State(parser);
    const TMIMEData data = TMIMEParser_Result(parser);
    // The dump has to be made before the parser is deleted below.
    if (data) out.dump = MimeDump(data);
    TMIMEParser_Delete(parser);
    return out;
}

}  // namespace tova2
