// XML and XHTML tokenizer: how its scanning loops go on where an earlier call
// for the same token stopped.
//
// A loop asks where to begin (its own start, or where the same loop begun at
// the same byte stopped before) and tells where it stopped, found its end or
// not. Only bytes before the stop decide it, so the answer holds however many
// bytes come after. A scan without a record (a look-ahead) keeps nothing.
#pragma once

#include "tova/libtova/reader/tova_xxml_chars.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace tova_xxml {

enum Loop : int32_t {
    kLoopText,
    kLoopRefName,
    kLoopRefDigits,
    kLoopTagName,
    kLoopTagNameBytes,
    kLoopTagAttributes,  // from the name's end; stops at the first attribute not yet read whole
    kLoopTagWhite,
    kLoopAttrLead,
    kLoopAttrName,
    kLoopAttrBeforeEquals,
    kLoopAttrAfterEquals,
    kLoopAttrQuoted,
    kLoopAttrUnquoted,
    kLoopAttrTrail,
    kLoopPI,
    kLoopComment,
    kLoopCDATA,
    kLoopDoctypeLead,
    kLoopDoctypeName,
    kLoopDoctypeWhite,
    kLoopDoctypeSubset,
    kLoopDoctypeFirstLiteral,
    kLoopDoctypeSecondLiteral,
    kLoopDoctypeWord,
    kLoopCount
};
static_assert(kLoopCount <= TOVA_XXML_RESUME_LOOPS && TOVA_XXML_RESUME_LOOPS <= 32);

struct Memo {
    TXXMLResume* fRecord;  // nil: nothing is kept
    const char* fBase;     // the token's first byte
    const char* fEnd;      // the end of the bytes this call has
};

// Where loop `loop` begun at `from` goes on; `*mark` gets its state when it goes
// on from an earlier stop (and is left alone otherwise).
inline const char* MemoResume(const Memo& memo, int32_t loop, const char* from, int32_t* mark = nullptr)
{
    const TXXMLResume* record = memo.fRecord;
    if (!record || !(record->fValid & (1u << loop)))
        return from;
    const TXXMLResumeLoop& kept = record->fLoops[loop];
    // Fewer bytes than the earlier call had means they are not the same bytes.
    if (kept.fFrom != int32_t(from - memo.fBase) || kept.fAt > int32_t(memo.fEnd - memo.fBase))
        return from;
    if (mark)
        *mark = kept.fMark;
    return memo.fBase + kept.fAt;
}

inline void MemoKeep(const Memo& memo, int32_t loop, const char* from, const char* at, int32_t mark = 0)
{
    TXXMLResume* record = memo.fRecord;
    if (!record)
        return;
    record->fValid |= 1u << loop;
    record->fLoops[loop] = TXXMLResumeLoop{int32_t(from - memo.fBase), int32_t(at - memo.fBase), mark};
}

inline const char* SkipWhiteKept(const Memo& memo, int32_t loop, const char* p, const char* e)
{
    const char* from = p;
    p = MemoResume(memo, loop, p);
    while (p < e && IsWhite(uint8_t(*p)))
        ++p;
    MemoKeep(memo, loop, from, p);
    return p;
}

// The first byte from `p` that is white space or '>' (and, with `equals`, '='), or `e`.
inline const char* FindWordEndKept(const Memo& memo, int32_t loop, const char* p, const char* e, bool equals)
{
    const char* from = p;
    p = MemoResume(memo, loop, p);
    while (p < e && !IsWhite(uint8_t(*p)) && *p != '>' && !(equals && *p == '='))
        ++p;
    MemoKeep(memo, loop, from, p);
    return p;
}

// The closing quote of the quoted value at `open`, or `e` when it has not come.
const char* FindQuoteKept(const Memo& memo, int32_t loop, const char* open, const char* e);

// XXMLTokenizer_ScanAttribute with its loops kept in `memo`.
int32_t ScanAttributeKept(TXXMLAttrScan* scan, tova_bool eof, uint32_t flags, uint32_t* io_status,
                          int32_t* out_error, const Memo& memo);

}  // namespace tova_xxml
