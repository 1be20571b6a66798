// Internet-message tokenizer tests: one driver that feeds a message to a
// tokenizer whole or one byte more per call.
#pragma once

#include <cstdint>
#include <string>

#include "tova/libtova/reader/tova_inetmsg.h"

inline std::string S(TTextSlice s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }

// `out` is a record that opens with its TReaderHandler and names the
// tokenizer in `fTokenizer` for its handler. `pushed` is a boundary known from
// outside, as when the header was read elsewhere. `at_end` sees the tokenizer
// before it is tidied. Returns the last parse result, -1 where the tokenizer
// does not start, TOVA_READER_NOMEM where the boundary cannot be pushed.
template <class Out, class AtEnd>
int32_t FeedInetMsg(const TInetMsgTokenizerClass& cls, const TReaderHandlerClass& handlers,
                    const std::string& message, bool bytewise, const std::string& pushed, Out* out, AtEnd at_end)
{
    TInetMsgTokenizer tokenizer{};
    if (!TTokenizer_Init(&tokenizer.fBase, &cls.fBase)) return -1;
    int32_t result = TOVA_READER_DONE;
    if (!pushed.empty()) {
        if (!TInetMsgTokenizer_PushBoundary(&tokenizer, pushed.data(), int32_t(pushed.size()))) {
            TTokenizer_Tidy(&tokenizer.fBase);
            return TOVA_READER_NOMEM;
        }
        TInetMsgTokenizer_StartBody(&tokenizer);
    }
    TReaderHandler_Init(&out->fBase, &handlers);
    out->fTokenizer = &tokenizer;
    TReader reader;
    TReader_Init(&reader, &tokenizer.fBase, &out->fBase, out);
    TReaderInput input;
    const int32_t n = int32_t(message.size());
    TReaderInput_Initialize(&input, message.data(), bytewise ? 0 : n, -1, !bytewise);
    for (int32_t k = bytewise ? 1 : n; k <= n; ++k) {
        if (bytewise) TReaderInput_Update(&input, message.data(), k, k == n);
        do {
            result = TReader_Parse(&reader, &input, -1);
        } while (result == TOVA_READER_CONTINUE);
        if (result != TOVA_READER_NEEDMORE && result != TOVA_READER_DONE) break;
    }
    at_end(&tokenizer);
    TReaderInput_Finalize(&input);
    TTokenizer_Tidy(&tokenizer.fBase);
    return result;
}
