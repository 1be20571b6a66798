// Fuzz target of the composer parser: a text run through a derived class whole
// and again one token a step, with the tank compacted between steps.
//
// Input: one option byte, then the text. Bit 0 plain-text mode, bits 1-2 the
// charset (UTF-8, none, Shift_JIS, ISO-8859-1), bit 3 a notify procedure that
// refuses every other element, bit 4 the mail selector (10) for the resolver.
// Both runs must give the same calls with the same bytes, every text must lie
// in the input or be an encoded character, no new text may be taken while a
// step reads, a run must end within a bounded number of steps, and the tank
// must be left as it was; else the target aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "tova/libsk/sk_parser_xxhtml.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

constexpr int32_t kCharSets[] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_UNKNOWN, TOVA_CHARSET_SHIFT_JIS,
                                 TOVA_CHARSET_ISO_8859_1};

struct Log {
    std::string fCalls;
    uint8_t fOptions = 0;
    int32_t fElements = 0;
    int32_t fSelector = 0;
    int fEnds = 0;
};

Log* LogOf(TComposerParser* parser) { return static_cast<Log*>(parser->fUser); }

[[noreturn]] void Fail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

// A text must lie in the parser's input (locked while the step runs) or be a
// single encoded character of at most the composer's limit.
void CheckText(TComposerParser* parser, const TXXMLToken* token)
{
    const TTextSlice text = token->fName;
    if (!text.s || text.len <= 0)
        Fail("empty text handed out");
    const char* input = static_cast<const char*>(tova_std_handle_locate_d(parser->fText));
    tova_std_handle_unlocate_d(parser->fText);
    const bool inside = text.s >= input && text.s + text.len <= input + parser->fLength;
    if (!inside && text.len > TOVA_COMPOSER_ENTITY_BYTES)
        Fail("text outside the input");
}

tova_bool Notify(TComposerParser* parser, const THTMLElementInfo* element, const TMarkupTag* attributes,
                 tova_bool is_start)
{
    Log* log = LogOf(parser);
    if (!HTMLElementInfo_IsRecord(element))
        Fail("element is not a table record");
    if (attributes->fCount < 0 || (!is_start && attributes->fCount != 0))
        Fail("attribute count");
    log->fCalls += is_start ? "<" : "</";
    log->fCalls += std::to_string(element->fToken.fID);
    for (int32_t i = 0; i < attributes->fCount; ++i) {
        const TMarkupTagEntry& entry = attributes->fEntries[i];
        log->fCalls += ' ';
        log->fCalls += std::to_string(entry.fAttr->fToken.fID);
        if (entry.fName)
            log->fCalls.append(entry.fName, size_t(entry.fNameLength));
        if (entry.fValue) {
            log->fCalls += '=';
            log->fCalls.append(entry.fValue, size_t(entry.fValueLength));
        }
    }
    log->fCalls += '>';
    return (log->fOptions & 0x8) && (++log->fElements & 1) ? tova_false : tova_true;
}

tova_bool TextOut(TComposerParser* parser, const TXXMLToken* token)
{
    CheckText(parser, token);
    // The step reads the input: new text must wait for its end.
    if (TComposerParser_SetText(parser, "x", 1, TOVA_CHARSET_UTF_8))
        Fail("new text taken during a step");
    Log* log = LogOf(parser);
    log->fCalls += '[';
    log->fCalls.append(token->fName.s, size_t(token->fName.len));
    log->fCalls += ']';
    return tova_true;
}

int32_t Comment(TComposerParser* parser, const TXXMLToken*)
{
    LogOf(parser)->fCalls += "<!>";
    return 0;
}

void AtEnd(TComposerParser* parser) { ++LogOf(parser)->fEnds; }

const TxxMLSchemaEntry* Resolver(TComposerParser* parser, int32_t selector, int32_t)
{
    if (parser->fUser)
        LogOf(parser)->fSelector = selector;
    return TxxMLSchema_FindEntry(parser->fClass->fSchemaRef, nullptr, TOVA_xxML_HTML, TOVA_xxMLSCHEMA_FIND_KEY);
}

std::string RunOnce(const TComposerParserClass* cls, const std::string& body, uint8_t options, bool sliced)
{
    Log log;
    log.fOptions = options;
    TComposerParser* parser = TComposerParser_New(cls);
    if (!parser || !TComposerParser_Init(parser, &log))
        Fail("set-up failed");
    if (options & 0x10)
        TComposerParser_SetSelector(parser, 10);
    if (options & 1)
        parser->fTokenizer.fFlags |= TOVA_XXML_F_RAW_PLAINTEXT;
    if (sliced)
        parser->fTimeSlice = 0;
    if (!TComposerParser_SetText(parser, body.data(), int32_t(body.size()), kCharSets[(options >> 1) & 3]))
        Fail("text not taken");
    // Every step hands over at least one token or one portion.
    const int64_t limit = 4 * int64_t(body.size()) + 16;
    int32_t answer = -2;
    for (int64_t step = 0; answer == -2; ++step) {
        if (step > limit)
            Fail("the run does not end");
        if (sliced)
            tova_std_memory_compact();
        answer = TComposerParser_Step(parser);
    }
    if (answer != 0 || log.fEnds != 1)
        Fail("the run failed");
    if (TComposerParser_Step(parser) != 0 || log.fEnds != 2)
        Fail("a step after the end");
    TComposerParser_Finish(parser);
    TComposerParser_Delete(parser);
    if ((options & 0x10) && log.fSelector != 10)
        Fail("selector not handed to the resolver");
    return log.fCalls;
}

}  // namespace

// A fixed tick: a slice of 0 ms ends after every token.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t options = 0;
    std::string body;
    if (!FuzzOptionByteAndBody(data, size, 8192, gArea, int32_t(sizeof gArea), &options, &body))
        return 0;
    const TTankUsage before = FuzzTankUsage();
    {
        TComposerParserClass cls;
        TComposerParserClass_Initialize(&cls);
        cls.fNotify = Notify;
        cls.fTextOut = TextOut;
        cls.fComment = Comment;
        cls.fAtEnd = AtEnd;
        cls.fResolver = Resolver;
        const std::string whole = RunOnce(&cls, body, options, false);
        const std::string sliced = RunOnce(&cls, body, options, true);
        if (whole != sliced) {
            fprintf(stderr, "whole:\n%s\none token a step:\n%s\n", whole.c_str(), sliced.c_str());
            abort();
        }
        TComposerParserClass_Finalize(&cls);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
