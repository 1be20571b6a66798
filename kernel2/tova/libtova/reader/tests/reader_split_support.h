// Feeds a text to a reader in two pieces split at a given byte, the end flag
// only on the second, and records every token the sink takes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/reader/tova_reader.h"

struct SplitSink {
    tova2::TTokenSink fBase;
    std::function<int32_t(tova2::TReaderToken*)> fTake;
};

inline int32_t SplitSinkToken(tova2::TTokenSink* sink, tova2::TReaderToken* token, void*)
{
    return reinterpret_cast<SplitSink*>(sink)->fTake(token);
}

// Feeds the text grown to each of `prefixes` in turn (the end flag only on
// the whole text); the reader's last result.
inline int32_t ReadGrowing(tova2::TTokenizer* tokenizer, const std::string& text, const std::vector<size_t>& prefixes,
                           int32_t charset, const std::function<int32_t(tova2::TReaderToken*)>& take)
{
    using namespace tova2;
    static const TTokenSinkProcs procs = {SplitSinkToken};
    SplitSink sink{{&procs}, take};
    TReader reader;
    TReader_Initialize(&reader, tokenizer, &sink.fBase, nullptr);
    TReaderInput input;
    TReaderInput_Setup(&input, text.data(), 0, charset, tova_false);
    int32_t r = TOVA_READER_CONSUMED;
    for (size_t n : prefixes) {
        if (n >= text.size())
            break;
        TReaderInput_Extend(&input, text.data(), int32_t(n), tova_false);
        r = TReader_ReadInput(&reader, &input, -1);
        if (r != TOVA_READER_CONSUMED)
            return r;
    }
    TReaderInput_Extend(&input, text.data(), int32_t(text.size()), tova_true);
    for (int guard = 0; guard < 100000; ++guard) {
        r = TReader_ReadInput(&reader, &input, -1);
        if (r != TOVA_READER_CONSUMED)
            return r;
    }
    return r;
}

// Every way the tests feed a text: whole, split in two at each byte, and one
// byte at a time.
inline std::vector<std::vector<size_t>> FeedingsOf(const std::string& text)
{
    std::vector<std::vector<size_t>> all = {{}};
    std::vector<size_t> bytewise;
    for (size_t i = 1; i < text.size(); ++i) {
        all.push_back({i});
        bytewise.push_back(i);
    }
    all.push_back(bytewise);
    return all;
}
