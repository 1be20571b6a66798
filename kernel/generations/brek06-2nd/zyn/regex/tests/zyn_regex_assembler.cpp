// Test assembler of stored pattern records: writes compiled code item by item and fills in the links.
#include "zyn_regex_assembler.h"

#include <algorithm>

// Builds the bytes of a stored pattern record for the tests, through chained calls that append to
// code_. Brackets form a stack in open_: opening one writes a zero link, and the next alternative
// or the close fills it in once the distance is known. The constructor opens the outer group round
// the whole pattern, so Code or Record comes last, to close what is still open and add the end.
ZynRegexAssembler::ZynRegexAssembler() { Open(ZYN_OP_BRA); }

ZynRegexAssembler& ZynRegexAssembler::Op(uint8_t op)
{
    code_.push_back(op);
    return *this;
}

ZynRegexAssembler& ZynRegexAssembler::Count(uint16_t value)
{
    code_.push_back(uint8_t(value >> 8));
    code_.push_back(uint8_t(value));
    return *this;
}

// The length goes in one byte, so one run holds at most 255 characters.
ZynRegexAssembler& ZynRegexAssembler::Chars(std::string_view text)
{
    Op(ZYN_OP_CHARS).Op(uint8_t(text.size()));
    for (char c : text) code_.push_back(uint8_t(c));
    return *this;
}

// Needs at least one range, because a count of 0 marks the bitmap form.
ZynRegexAssembler& ZynRegexAssembler::Class(std::initializer_list<std::pair<uint8_t, uint8_t>> ranges)
{
    Op(ZYN_OP_CLASS).Op(uint8_t(ranges.size()));
    for (const auto& [low, high] : ranges) Op(low).Op(high);
    return *this;
}

ZynRegexAssembler& ZynRegexAssembler::ClassBitmap(std::string_view members)
{
    Op(ZYN_OP_CLASS).Op(0);
    const size_t bitmap = code_.size();
    code_.resize(bitmap + 32);
    // 'a' is 0x61, so it sets bit 1 of byte 12.
    for (char c : members) code_[bitmap + uint8_t(c) / 8] |= uint8_t(1 << (uint8_t(c) & 7));
    return *this;
}

ZynRegexAssembler& ZynRegexAssembler::Ref(uint16_t number)
{
    topBackref_ = std::max(topBackref_, number);
    return Op(ZYN_OP_REF).Count(number);
}

ZynRegexAssembler& ZynRegexAssembler::Open(uint8_t op)
{
    open_.push_back({code_.size(), code_.size()});
    return Op(op).Count(0);
}

// Numbers up to 150 are part of the bracket code itself. Group 200 becomes ZYN_OP_BRA + 151, its
// link, then ZYN_OP_BRANUMBER, 0, 200.
ZynRegexAssembler& ZynRegexAssembler::Group(uint16_t number)
{
    topBracket_ = std::max(topBracket_, number);
    if (number <= 150) return Open(uint8_t(ZYN_OP_BRA + number));
    return Open(ZYN_OP_BRA + 151).Op(ZYN_OP_BRANUMBER).Count(number);
}

// Must run before the next code is written, since the link is the distance from `at` to the
// present end. In Group(1).Chars("ab").Alt() the bracket is at 3 and the alternative at 10, which
// gives 7.
void ZynRegexAssembler::PatchLink(size_t at)
{
    const size_t link = code_.size() - at;
    code_[at + 1] = uint8_t(link >> 8);
    code_[at + 2] = uint8_t(link);
}

ZynRegexAssembler& ZynRegexAssembler::Alt()
{
    PatchLink(open_.back().lastLink);
    open_.back().lastLink = code_.size();
    return Op(ZYN_OP_ALT).Count(0);
}

ZynRegexAssembler& ZynRegexAssembler::Close(uint8_t ket)
{
    PatchLink(open_.back().lastLink);
    // The closing link counts back to the bracket itself, not to its last alternative.
    const uint16_t back = uint16_t(code_.size() - open_.back().start);
    open_.pop_back();
    return Op(ket).Count(back);
}

// Changes the assembler: call it once, as a second call would append another end code.
std::vector<uint8_t> ZynRegexAssembler::Code()
{
    while (!open_.empty()) Close();
    Op(ZYN_OP_END);
    return code_;
}

std::vector<uint8_t> ZynRegexAssembler::Record(uint32_t options, int first_char, int req_char)
{
    // The flags tell a wanted NUL from no character at all, as both are stored as 0.
    if (first_char >= 0) options |= ZYN_REGEX_FIRSTSET;
    if (req_char >= 0) options |= ZYN_REGEX_REQCHSET;
    const std::vector<uint8_t> code = Code();
    return ZynRegexRecord(code, options, topBracket_, topBackref_, uint8_t(std::max(first_char, 0)),
                          uint8_t(std::max(req_char, 0)));
}

// The header takes 18 bytes and is little-endian, unlike the big-endian counts and links inside
// the code.
std::vector<uint8_t> ZynRegexRecord(const std::vector<uint8_t>& code, uint32_t options, uint16_t top_bracket,
                                    uint16_t top_backref, uint8_t first_char, uint8_t req_char)
{
    std::vector<uint8_t> record;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) record.push_back(uint8_t(v >> (8 * i)));
    };
    put32(ZYN_REGEX_MAGIC);
    put32(uint32_t(code.size()));
    put32(options);
    record.push_back(uint8_t(top_bracket));
    record.push_back(uint8_t(top_bracket >> 8));
    record.push_back(uint8_t(top_backref));
    record.push_back(uint8_t(top_backref >> 8));
    record.push_back(first_char);
    record.push_back(req_char);
    record.insert(record.end(), code.begin(), code.end());
    return record;
}
