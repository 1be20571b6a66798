// Test assembler of stored pattern records: writes compiled code item by item and fills in the links.
//
//   ZynRegexAssembler().Group(1).Chars("ab").Alt().Chars("c").Close().Record()
//
// holds the code of (ab|c) inside the pattern's outer group, followed by the
// end of the pattern. The group numbers used and referenced give the record's
// highest group and back-reference numbers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "zyn_regex.h"

class ZynRegexAssembler {
public:
    ZynRegexAssembler();

    ZynRegexAssembler& Op(uint8_t op);
    ZynRegexAssembler& Count(uint16_t value);  // two bytes, big-endian
    ZynRegexAssembler& Chars(std::string_view text);
    // A class of byte ranges, or with no ranges the bitmap of `members`.
    ZynRegexAssembler& Class(std::initializer_list<std::pair<uint8_t, uint8_t>> ranges);
    ZynRegexAssembler& ClassBitmap(std::string_view members);
    ZynRegexAssembler& Ref(uint16_t number);

    // Groups: Open writes a bracket code whose link Alt or Close fills in.
    ZynRegexAssembler& Open(uint8_t op);
    ZynRegexAssembler& Group(uint16_t number);  // capturing
    ZynRegexAssembler& Alt();
    ZynRegexAssembler& Close(uint8_t ket = ZYN_OP_KET);

    // The code: the outer group closed and the end of the pattern.
    std::vector<uint8_t> Code();
    std::vector<uint8_t> Record(uint32_t options = 0, int first_char = -1, int req_char = -1);

private:
    void PatchLink(size_t at);

    std::vector<uint8_t> code_;
    struct Open_ {
        size_t start;     // the bracket code
        size_t lastLink;  // the bracket or alternative whose link is still open
    };
    std::vector<Open_> open_;
    uint16_t topBracket_ = 0;
    uint16_t topBackref_ = 0;
};

// A record around any code, damaged or not.
std::vector<uint8_t> ZynRegexRecord(const std::vector<uint8_t>& code, uint32_t options = 0, uint16_t top_bracket = 0,
                                    uint16_t top_backref = 0, uint8_t first_char = 0, uint8_t req_char = 0);
