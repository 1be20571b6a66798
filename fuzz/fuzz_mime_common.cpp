// Fuzz targets of the MIME library: the parse and dump both targets run, and
// the socket peers of the stream module, which no MIME code reaches.
#include "fuzz/fuzz_mime_common.h"

#include <cstdio>
#include <cstdlib>

#include "../kernel/package/tova/package/mime/tests/mime_test_util.h"
#include "package/brek/libbrek/tova_mime_fparser.h"
#include "tova/libssl/tova_tcp_peer.h"

// Every peer answers -1 whatever it is given, and none of them keeps state or touches its buffers.
TOVA_PEER int32_t tovaTCPOpenPeer() { return -1; }
TOVA_PEER int32_t tovaTCPConnectPeer(int32_t, const TTCPPeerAddress*, int32_t) { return -1; }
TOVA_PEER int32_t tovaTCPIsConnectedPeer(int32_t) { return -1; }
TOVA_PEER int32_t tovaTCPCanReadWritePeer(int32_t, int32_t) { return -1; }
TOVA_PEER int32_t tovaTCPReadPeer(int32_t, void*, int32_t) { return -1; }
TOVA_PEER int32_t tovaTCPWritePeer(int32_t, const void*, int32_t) { return -1; }
TOVA_PEER int32_t tovaTCPClosePeer(int32_t) { return -1; }

// Steps a parser of the chosen grammar until it answers something other than TOVA_E_WOULDBLOCK,
// feeding bytes only when a step changed nothing. Returns the dump of the detached message, or a
// text starting with "error" that names the failure.
std::string FuzzMimeParse(MIMEData* tree, const std::string& bytes, bool source, bool operator_grammar,
                          const uint8_t* chunks, size_t chunk_count)
{
    const uint32_t flags = source ? TOVA_MIMEParser_FLAG_REFSRC : TOVA_MIMEParser_FLAG_COPY;
    TMIMEParser parser = operator_grammar ? TBREKMIMEParser_New(tree, flags) : TNmlMIMEParser_New(tree, flags);
    if (!parser) return "error new";
    size_t fed = 0, next = 0;
    int32_t r = TOVA_E_WOULDBLOCK;
    bool eod = false;
    for (int guard = 0; guard < 200000 && r == TOVA_E_WOULDBLOCK; ++guard) {
        const int32_t before_state = TMIMEParser_State(parser);
        auto* rec = static_cast<TNmlMIMEParserRecord*>(tova_std_handle_lock(parser));
        const int32_t before_buffered = rec->fBuffer.fLength;
        const int32_t before_pos = rec->fBase.fSourcePosition;
        tova_std_handle_unlock(parser);
        r = operator_grammar ? TBREKMIMEParser_Step(parser, nullptr) : TNmlMIMEParser_Step(parser, nullptr);
        rec = static_cast<TNmlMIMEParserRecord*>(tova_std_handle_lock(parser));
        // A step may answer TOVA_E_WOULDBLOCK and still have moved; only unchanged buffer length,
        // source position and state count as a stall that calls for input.
        const bool progressed = rec->fBuffer.fLength != before_buffered || rec->fBase.fSourcePosition != before_pos ||
                                rec->fBase.fState != before_state;
        tova_std_handle_unlock(parser);
        if (r != TOVA_E_WOULDBLOCK || progressed) continue;
        // A stall after the end was announced leaves r at TOVA_E_WOULDBLOCK, which aborts below,
        // as does running out of guard steps.
        if (eod) break;
        size_t n = bytes.size() - fed;
        // Chunk bytes are reused in a cycle and give 1 to 32 bytes: 37 gives 37 % 32 + 1 = 6, cut
        // to what remains.
        if (chunks && chunk_count) n = std::min(n, size_t(chunks[next++ % chunk_count] % 32 + 1));
        const bool last = fed + n >= bytes.size();
        if (source) {
            // Source mode passes the whole prefix so far, fed + n, whereas pushing passes just the
            // n new bytes.
            TNmlMIMEParser_SetSource(parser, bytes.data(), int32_t(fed + n), last);
        } else {
            if (n) TNmlMIMEParser_PushData(parser, bytes.data() + fed, int32_t(n), tova_false);
            // The end goes in a push of its own, so empty input still announces it.
            if (last) TNmlMIMEParser_PushData(parser, nullptr, 0, tova_true);
        }
        fed += n;
        eod = last;
    }
    std::string dump;
    if (r == TOVA_E_WOULDBLOCK) {
        fprintf(stderr, "the parser stopped making progress\n");
        abort();
    }
    if (r == 0) {
        // The detached message is deleted here, apart from the parser.
        TMIMEData m = TMIMEParser_DetachMIMEData(parser);
        dump = m ? mimetest::Dump(m) : "error detach";
        if (m) TMIMEData_Delete(m);
    } else {
        dump = "error " + std::to_string(r);
    }
    TMIMEParser_Delete(parser);
    return dump;
}
