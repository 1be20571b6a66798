// Regular-expression tests: fixture, tick peer and tree dump.
#include "regexp_test_support.h"

#include <cstdio>

// The base fixture is set up first and torn down last. A failed tree initialisation is fatal here,
// so the test body is skipped, though TearDown still runs.
void RegExpTest::SetUp()
{
    TovaTankTest::SetUp();
    RegExpTestClock::Set(0);
    ASSERT_TRUE(TRegExp_InitializeTree(&fTree));
}

void RegExpTest::TearDown()
{
    // The count has to be read before the container is finalised. A test that keeps a compiled
    // tree fails here, and because the check is not fatal the cleanup below still runs.
    EXPECT_EQ(fTree.fCount, 0) << "nodes left in the container";
    TRegExp_FinalizeTree(&fTree);
    RegExpTestClock::Set(0);
    TovaTankTest::TearDown();
}

tova_re_node RegExpTest::Compile(std::string_view pattern, int32_t flags, int32_t charset, int32_t* status)
{
    // Starts at -1 so that a status the compiler never wrote does not read as 0.
    int32_t st = -1;
    tova_re_node root =
        TRegExp_Compile(&fTree, Bytes(pattern), Length(pattern), charset, -1, nullptr, nullptr, &st);
    if (status)
        *status = st;
    // Flags are put on the finished root, so the compile call itself never sees them. A null root
    // gets none, but its status has already been handed out.
    if (root)
        TRegExp_SetFlags(&fTree, root, flags);
    return root;
}

// Combines the letters in any order, so "gi" gives GLOBAL | IGNORECASE. Repeated letters change
// nothing, and an unknown letter adds 0 without failing the test.
int32_t RegExpTest::FlagsOf(std::string_view letters)
{
    int32_t flags = 0;
    for (char c : letters)
        flags |= c == 'i' ? TOVA_REGEXP_IGNORECASE
                 : c == 'm' ? TOVA_REGEXP_MULTILINE
                 : c == 'g' ? TOVA_REGEXP_GLOBAL
                 : c == 's' ? TOVA_REGEXP_DOTALL
                            : 0;
    return flags;
}

namespace {

// Needs groups + 1 slots, since the loop includes both ends. A negative result returns no groups
// at all. The views point where the slots point and copy nothing, so the subject text must outlive
// the outcome.
RegExpOutcome Collect(int32_t result, int32_t last_index, const std::vector<TRegExpSlot>& slots, int32_t groups)
{
    RegExpOutcome out{result, last_index, {}};
    if (result < 0)
        return out;
    for (int32_t i = 0; i <= groups; ++i) {
        const TRegExpSlot& s = slots[size_t(i)];
        // The pointer decides, not the length: a null slot becomes kUnset, while a group that
        // matched zero bytes gives an empty view.
        out.fGroups.push_back(s.fPtr ? std::string_view(reinterpret_cast<const char*>(s.fPtr), size_t(s.fLength))
                                     : kUnset);
    }
    return out;
}

}  // namespace

RegExpOutcome RegExpTest::Search(tova_re_node root, std::string_view text, int32_t last_index, int32_t charset)
{
    int32_t groups = TRegExp_ParenCount(&fTree, root);
    // The filler is deliberately non-null with an impossible length, so a slot the search leaves
    // unwritten cannot pass for an unset group.
    std::vector<TRegExpSlot> slots(size_t(groups) + 1, TRegExpSlot{reinterpret_cast<const uint8_t*>("?"), -7});
    TRegExpResult result{0, groups + 1, slots.data(), nullptr, 0};
    int32_t r = TRegExp_Search(&fTree, root, Bytes(text), Length(text), &last_index, charset, &result);
    // The three result fields must agree with the returned offset: a match at 3 in a 10-byte text
    // needs fStart at text + 3 and fRemaining 7.
    if (r >= 0) {
        EXPECT_EQ(result.fFlags & 1, 1);
        EXPECT_EQ(result.fStart, Bytes(text) + r);
        EXPECT_EQ(result.fRemaining, Length(text) - r);
    }
    return Collect(r, last_index, slots, groups);
}

// Slots start out null here, so one left unwritten reads as kUnset. The outcome's last index is a
// fixed 0 and says nothing about the match.
RegExpOutcome RegExpTest::MatchAt(tova_re_node root, std::string_view text, int32_t start, int32_t charset)
{
    int32_t groups = TRegExp_ParenCount(&fTree, root);
    std::vector<TRegExpSlot> slots(size_t(groups) + 1, TRegExpSlot{nullptr, 0});
    TRegExpResult result{0, groups + 1, slots.data(), nullptr, 0};
    int32_t r = TRegExp_MatchAt(&fTree, root, Bytes(text), Length(text), start, charset, &result);
    return Collect(r, 0, slots, groups);
}

// The matcher belongs to the caller and is not reset here, so one test can run several attempts
// through the same one.
RegExpOutcome RegExpTest::Attempt(TRegExpMatcher* matcher, tova_re_node root, std::string_view text, int32_t start,
                                  int32_t charset)
{
    int32_t groups = TRegExp_ParenCount(&fTree, root);
    std::vector<TRegExpSlot> slots(size_t(groups) + 1, TRegExpSlot{nullptr, 0});
    TRegExpResult result{0, groups + 1, slots.data(), nullptr, 0};
    int32_t r = TRegExp_MatcherAttempt(matcher, &fTree, root, Bytes(text), Length(text), start, charset, &result);
    return Collect(r, 0, slots, groups);
}

// The position goes straight to the caller through `at`; it is not part of the outcome, whose last
// index is again 0.
RegExpOutcome RegExpTest::MatcherSearch(TRegExpMatcher* matcher, tova_re_node root, std::string_view text,
                                        int32_t start, int32_t last, int32_t charset, int32_t* at)
{
    int32_t groups = TRegExp_ParenCount(&fTree, root);
    std::vector<TRegExpSlot> slots(size_t(groups) + 1, TRegExpSlot{nullptr, 0});
    TRegExpResult result{0, groups + 1, slots.data(), nullptr, 0};
    int32_t r = TRegExp_MatcherSearch(matcher, &fTree, root, Bytes(text), Length(text), start, last, charset, &result, at);
    return Collect(r, 0, slots, groups);
}

namespace {

std::string Code(tova_re_code c)
{
    char buf[32];
    // Space falls outside the printable range and comes out as \x{20}, because ClassText separates
    // its items with spaces.
    if (c >= 0x21 && c < 0x7F)
        snprintf(buf, sizeof buf, "%c", char(c));
    else
        snprintf(buf, sizeof buf, "\\x{%llx}", static_cast<unsigned long long>(c));
    return buf;
}

// Works byte by byte whatever the charset, so a multibyte character shows as several escapes.
// Spaces stay plain inside the quotes: "a b" and a line feed give 'a b\x0a'.
std::string Literal(const TREBytes& b)
{
    std::string out = "'";
    for (int32_t i = 0; i < b.fLength; ++i) {
        uint8_t c = b.fData[i];
        char buf[8];
        if (c >= 0x20 && c < 0x7F)
            snprintf(buf, sizeof buf, "%c", c);
        else
            snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    }
    return out + "'";
}

// Shorthands come before ranges, whatever order the pattern had. A negated class holding \d and a
// to f prints as [^\d a-f].
std::string ClassText(const TRegExpClass& cls)
{
    std::string out = cls.fNegated ? "[^" : "[";
    std::vector<std::string> items;
    const char* names = "dsw";
    for (int bit = 0; bit < 3; ++bit) {
        if (cls.fShorthands & (1 << bit))
            items.push_back(std::string("\\") + names[bit]);
        // Subtracting 32 turns the ASCII lower-case letter into its capital, so bit 1 prints as
        // \S.
        if (cls.fNegatedShorthands & (1 << bit))
            items.push_back(std::string("\\") + char(names[bit] - 32));
    }
    for (int32_t i = 0; i < TRegExpClass_RangeCount(&cls); ++i) {
        tova_re_code lo, hi;
        TRegExpClass_Range(&cls, i, &lo, &hi);
        items.push_back(lo == hi ? Code(lo) : Code(lo) + "-" + Code(hi));
    }
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? " " : "") + items[i];
    return out + "]";
}

}  // namespace

// Recurses over the tree to give one comparable string. Structural damage is written into the text
// as a "!" marker, so a comparison with the expected dump fails.
std::string RegExpTest::Dump(const TRENode* n)
{
    std::string name;
    const TRENode* children = n->fFirstChild;
    switch (n->fType) {
    case TOVA_RETYPE_ROOT: name = "ROOT"; break;
    case TOVA_RETYPE_ALT: name = "ALT"; break;
    case TOVA_RETYPE_SEQ: name = "SEQ"; break;
    case TOVA_RETYPE_PAREN: name = "P" + std::to_string(n->fIndex); break;
    case TOVA_RETYPE_EMPTY: name = "EMPTY"; break;
    case TOVA_RETYPE_CHARSEQ: name = Literal(n->fBytes); break;
    // The stored index counts from 0, so index 0 prints as \1; the PAREN case above prints its
    // index unchanged.
    case TOVA_RETYPE_BACKREF: name = "\\" + std::to_string(n->fIndex + 1); break;
    case TOVA_RETYPE_ANY: name = "."; break;
    case TOVA_RETYPE_BOL: name = "^"; break;
    case TOVA_RETYPE_EOL: name = "$"; break;
    case TOVA_RETYPE_WORDB: name = "\\b"; break;
    case TOVA_RETYPE_NWORDB: name = "\\B"; break;
    case TOVA_RETYPE_DIGIT: name = "\\d"; break;
    case TOVA_RETYPE_NDIGIT: name = "\\D"; break;
    case TOVA_RETYPE_SPACE: name = "\\s"; break;
    case TOVA_RETYPE_NSPACE: name = "\\S"; break;
    case TOVA_RETYPE_WORD: name = "\\w"; break;
    case TOVA_RETYPE_NWORD: name = "\\W"; break;
    case TOVA_RETYPE_CLASS: name = ClassText(n->fClass); break;
    case TOVA_RETYPE_PARENQ: name = std::string("(?") + char(n->fIndex); break;
    case TOVA_RETYPE_QUANTIFIER: {
        // A maximum of 0x7FFFFFFF stands for no upper limit and prints as "*". A lazy, unlimited
        // loop from 0 with fixed length 1 begins Q{0,*}?#1.
        name = "Q{" + std::to_string(n->fMin) + "," +
               (n->fMax == 0x7FFFFFFF ? std::string("*") : std::to_string(n->fMax)) + "}";
        if (!n->fGreedy)
            name += "?";
        if (n->fFixedLength >= 0)
            name += "#" + std::to_string(n->fFixedLength);
        if (n->fQuantGroups)
            name += " g" + std::to_string(n->fFirstGroup) + "+" + std::to_string(n->fQuantGroups);
        // The second child is always the EMPTY that leaves the loop; show only the operand.
        const TRENode* exit = n->fFirstChild ? n->fFirstChild->fNext : nullptr;
        if (!exit || exit->fType != TOVA_RETYPE_EMPTY || exit->fNext)
            name += "!badexit";
        // Returns before the shared child loop, so the parent links of a quantifier's own children
        // are not checked.
        return name + "(" + (n->fFirstChild ? Dump(n->fFirstChild) : std::string()) + ")";
    }
    default: name = "?" + std::to_string(n->fType); break;
    }
    if (!children)
        return name;
    std::string out = name + "(";
    for (const TRENode* c = children; c; c = c->fNext) {
        if (c->fParent != n)
            out += "!parent";
        out += Dump(c) + (c->fNext ? "," : "");
    }
    return out + ")";
}
