// Test aids of the MIME library: chunked feeding and canonical dumps.
#include "mime_test_util.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace mimetest {

namespace {

// Feeds a MIME parser a byte string in pieces and turns the finished message into text that can be
// compared. Parse hands bytes over in one of three ways, steps until the parser answers something
// other than would-block or is stuck at the end of input, and detaches the message on success.
// Dump and Json then walk the tree recursively, copying each borrowed text before giving it back
// with the matching Unref call. Record leaves the parser's handle locked, so whoever calls it must
// unlock the handle afterwards.
TNmlMIMEParserRecord* Record(TMIMEParser p) { return static_cast<TNmlMIMEParserRecord*>(tova_std_handle_lock(p)); }

// Compared before and after a step to see whether it moved. Both numbers are needed, since a step
// may use up buffered bytes without changing state.
struct Snapshot {
    int32_t fState;
    int32_t fBuffered;
};

// The numbers are copied out under the lock, so the result stays good after the unlock.
Snapshot Look(TMIMEParser p)
{
    TNmlMIMEParserRecord* r = Record(p);
    Snapshot s{r->fBase.fState, r->fBuffer.fLength};
    tova_std_handle_unlock(p);
    return s;
}

// The backslash is escaped too (\x5c), so a literal "\x0d" in a message cannot be mistaken for a
// carriage return in the dump.
std::string Escape(const char* p, int32_t n)
{
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
        // Without the cast a byte such as 0xE9 could be negative, and would print with its sign
        // extended.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

// In the calls here `which` is 0 for the name and 1 for the value. When there is no text the
// answer is "<nil>" and *out_charset keeps what it held.
std::string Text(const TMIMEHeaders& view, int32_t index, int32_t which, int32_t* out_charset)
{
    int32_t n = 0, cs = 0;
    const char* p = TMIMEHeaders_RefSrc(&view, index, which, 0, &n, &cs);
    if (!p) return "<nil>";
    std::string s(p, size_t(n));
    TMIMEHeaders_UnrefSrc(&view, index, which, 0);
    if (out_charset) *out_charset = cs;
    return s;
}

void DumpParts(const TMIMEParts& parts, int depth, std::ostringstream& out)
{
    const std::string pad(size_t(depth) * 2, ' ');
    const int32_t n = TMIMEParts_Length(&parts);
    for (int32_t i = 0; i < n; ++i) {
        out << pad << "part\n";
        TMIMEHeaders headers{};
        const int32_t h = TMIMEParts_GetMIMEHeaders(&parts, i, &headers);
        for (int32_t j = 0; j < h; ++j) {
            int32_t cs = 0;
            const std::string name = Text(headers, j, 0, nullptr);
            const std::string value = Text(headers, j, 1, &cs);
            out << pad << " h " << Escape(name.data(), int32_t(name.size())) << ": "
                << Escape(value.data(), int32_t(value.size())) << " [" << cs << "]\n";
            TMIMEHeaders params{};
            const int32_t m = TMIMEHeaders_GetMIMEParams(&headers, j, &params);
            for (int32_t k = 0; k < m; ++k) {
                const std::string pn = Text(params, k, 0, nullptr);
                const std::string pv = Text(params, k, 1, &cs);
                out << pad << "  p " << Escape(pn.data(), int32_t(pn.size())) << "="
                    << Escape(pv.data(), int32_t(pv.size())) << " [" << cs << "]\n";
            }
        }
        const tova_pix part = TMIMEOpaque_Item(&parts, i);
        // A part without a body gets no body line at all, while a body that cannot be had is
        // written as "<nil>".
        if (TMIMETree_Body(parts.fTree, part)) {
            int32_t len = 0, cs = 0, codec = 0;
            const char* b = TMIMEParts_RefBody(&parts, i, 0, &len, &cs, &codec);
            out << pad << " body codec=" << codec << " cs=" << cs << " " << (b ? Escape(b, len) : "<nil>") << "\n";
            if (b) TMIMEParts_UnrefBody(&parts, i, 0);
        }
        TMIMEParts children{};
        if (TMIMEParts_GetMIMEParts(&parts, i, &children) > 0) DumpParts(children, depth + 1, out);
    }
}

std::string Hex(const char* p, int32_t n)
{
    std::string out;
    char buf[3];
    for (int32_t i = 0; i < n; ++i) {
        snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(p[i]));
        out += buf;
    }
    return out;
}

// Writes part i as one object. A part without a Content-Type counts as text/plain; a given type
// loses its trailing spaces and is lower-cased, so "Multipart/Mixed " is still seen as a
// multipart.
void JsonParts(const TMIMEParts& parts, int32_t i, std::ostringstream& out)
{
    TMIMEHeaders headers{};
    TMIMEParts_GetMIMEHeaders(&parts, i, &headers);
    std::string type = "text/plain";
    const int32_t at = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0);
    if (at >= 0) {
        type = Text(headers, at, 1, nullptr);
        while (!type.empty() && isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
        for (char& c : type) c = char(tolower(static_cast<unsigned char>(c)));
    }
    out << "{\"type\": \"" << type << "\"";
    TMIMEParts children{};
    const int32_t n = TMIMEParts_GetMIMEParts(&parts, i, &children);
    // True when the type starts with "multipart/". Such a part lists its children, possibly none,
    // and its own body is left out.
    if (type.rfind("multipart/", 0) == 0) {
        out << ", \"parts\": [";
        for (int32_t k = 0; k < n; ++k) {
            if (k) out << ", ";
            JsonParts(children, k, out);
        }
        out << "]";
    } else {
        std::string body;
        const tova_pix part = TMIMEOpaque_Item(&parts, i);
        if (TMIMETree_Body(parts.fTree, part)) {
            int32_t len = 0;
            const char* b = TMIMEParts_RefBody(&parts, i, 0, &len, nullptr, nullptr);
            if (b) {
                // Hex digits need no JSON quoting, whatever bytes the body holds.
                body = Hex(b, len);
                TMIMEParts_UnrefBody(&parts, i, 0);
            }
        }
        out << ", \"body\": \"" << body << "\"";
    }
    out << "}";
}

}  // namespace

ParseResult Parse(MIMEData* tree, const std::string& bytes, Feed feed, int32_t chunk, uint32_t seed,
                  NewParserProc make, ProgressDataProc progress, uint32_t extra_flags)
{
    ParseResult result;
    const uint32_t flags = (feed == Feed::kSource ? TOVA_MIMEParser_FLAG_REFSRC : TOVA_MIMEParser_FLAG_COPY) |
                           extra_flags;
    TMIMEParser parser = make(tree, flags);
    if (!parser) {
        result.fResult = TOVA_E_NOMEM;
        return result;
    }
    // The same seed gives the same chunk sizes again, so a failing random run can be repeated.
    std::mt19937 random(seed);
    size_t fed = 0;
    // The size of the next chunk, never more than what is left: 10 bytes with chunk 4 go as 4, 4
    // and 2. A negative chunk draws 1 to 17.
    auto next_chunk = [&]() -> size_t {
        size_t n = bytes.size() - fed;
        if (chunk > 0) n = std::min(n, size_t(chunk));
        else if (chunk < 0) n = std::min(n, size_t(random() % 17 + 1));
        return n;
    };
    std::string pending;  // kProgressData: bytes not yet consumed
    bool eod = false;
    // The bound keeps a parser that moves forever from hanging the test; the result is then still
    // would-block.
    for (int guard = 0; guard < 1000000; ++guard) {
        int32_t r = 0;
        bool progressed = true;
        if (feed == Feed::kProgressData) {
            const int32_t before = TMIMEParser_State(parser);
            int32_t consumed = 0;
            r = progress(parser, pending.data(), int32_t(pending.size()), eod, &consumed);
            // Bytes the parser did not take stay in front and are offered again, joined by the
            // next chunk.
            pending.erase(0, size_t(consumed));
            progressed = consumed > 0 || TMIMEParser_State(parser) != before;
        } else {
            const Snapshot before = Look(parser);
            if (feed == Feed::kSource) {
                // Progress in source mode is measured by the position in the source, read before
                // the step and compared after it.
                int32_t pos = Record(parser)->fBase.fSourcePosition;
                tova_std_handle_unlock(parser);
                r = TNmlMIMEParser_Step(parser, nullptr);
                progressed = Record(parser)->fBase.fSourcePosition != pos;
                tova_std_handle_unlock(parser);
                progressed = progressed || Look(parser).fState != before.fState;
            } else {
                r = TNmlMIMEParser_Step(parser, nullptr);
                const Snapshot after = Look(parser);
                progressed = after.fBuffered != before.fBuffered || after.fState != before.fState;
            }
        }
        result.fResult = r;
        if (r != TOVA_E_WOULDBLOCK) break;
        // More input is given only once the parser stands still, so each chunk is worked off
        // before the next arrives.
        if (progressed) continue;
        if (eod) break;
        const size_t n = next_chunk();
        // Empty input makes this true at the first feed, so the end of data is announced even when
        // there are no bytes.
        const bool last = fed + n >= bytes.size();
        if (feed == Feed::kPush) {
            if (n > 0) TNmlMIMEParser_PushData(parser, bytes.data() + fed, int32_t(n), tova_false);
            if (last) TNmlMIMEParser_PushData(parser, nullptr, 0, tova_true);
        } else if (feed == Feed::kSource) {
            // The source is passed from its start each time with a longer length, not as the new
            // chunk alone.
            TNmlMIMEParser_SetSource(parser, bytes.data(), int32_t(fed + n), last);
        } else {
            pending.append(bytes, fed, n);
        }
        fed += n;
        eod = last;
    }
    // State and message are taken before the parser is deleted.
    result.fState = TMIMEParser_State(parser);
    if (result.fResult == 0) result.fMessage = TMIMEParser_DetachMIMEData(parser);
    TMIMEParser_Delete(parser);
    return result;
}

std::string Dump(TMIMEData message)
{
    std::ostringstream out;
    TMIMEParts parts{};
    TMIMEData_GetMIMEParts(message, &parts);
    DumpParts(parts, 0, out);
    return out.str();
}

std::string Json(TMIMEData message)
{
    std::ostringstream out;
    TMIMEParts parts{};
    // Writes the first top part with what it contains; a message without parts gives an empty
    // text.
    if (TMIMEData_GetMIMEParts(message, &parts) > 0) JsonParts(parts, 0, out);
    return out.str();
}

// A file that cannot be opened reads as an empty text. Binary mode keeps line breaks as they are.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace mimetest
