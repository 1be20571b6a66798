// Big numbers against products, quotients and powers worked out with
// Python's integers, plus the edge cases of conversion, signs and division.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/math/tova_bignum.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Every number a test uses comes from Make, directly or through Hex, and is released in TearDown.
// That is why tests can write Hex("5") straight into an argument list and never free a number
// themselves.
class Tova2BignumTest : public Tova2MemoryTest {
protected:
    // The fixture's numbers go first and the base class's TearDown runs last, so whatever the base
    // does at the end finds none of them still allocated.
    void TearDown() override
    {
        for (TBignum* b : fMade) {
            // The table is reached through the number, so it has to be freed while the number
            // still exists. The call is made for every number, including those that never had a
            // table.
            TBignum_FreeModTable(b);
            TBignum_Free(b);
        }
        fMade.clear();
        Tova2MemoryTest::TearDown();
    }

    // A number of `capacity` words (at least its own length) from hex text;
    // a leading '-' makes it negative.
    TBignum* Hex(std::string text, uint32_t capacity = 0)
    {
        // The sign is taken off before the digits are paired. The text needs at least one digit,
        // because TBignum_FromBytes refuses a length of zero.
        const bool negative = !text.empty() && text[0] == '-';
        if (negative)
            text.erase(0, 1);
        // Pads on the left so that the digits pair up from the low end: "123" becomes "0123" and
        // gives the bytes 01 23, not 12 3.
        if (text.size() % 2)
            text.insert(0, "0");
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < text.size(); i += 2)
            bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
        // Rounds bytes up to whole 32-bit words: nine bytes give (9 + 3) / 4 = 3 words.
        const uint32_t need = uint32_t(bytes.size() + 3) / 4;
        TBignum* b = Make(capacity > need ? capacity : need);
        EXPECT_EQ(TBignum_FromBytes(b, bytes.data(), uint32_t(bytes.size())), 1);
        // Zero is kept positive even if the text was "-0", since Text would otherwise show a sign
        // in front of it.
        b->fPositive = negative && !TBignum_IsZero(b) ? 0 : 1;
        return b;
    }

    // The fixture keeps the pointer, so the caller must not free it, or TearDown would free it a
    // second time. A fresh number is used as zero by BytesInAndOut.
    TBignum* Make(uint32_t capacity)
    {
        TBignum* b = TBignum_Malloc(capacity);
        fMade.push_back(b);
        return b;
    }

    // Hex text without leading zeros, in the form the case tables use. A zero marked negative
    // would come out as "-0", so comparing with "0" also checks the sign of zero results.
    static std::string Text(const TBignum* b)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string s;
        // Words are stored lowest first, so the loop runs down from the top one. Testing before
        // decrementing lets the unsigned index reach 0 without wrapping round.
        for (uint32_t i = TBignum_Len(b); i-- > 0;)
            for (int shift = 28; shift >= 0; shift -= 4)
                s += kDigits[(TBignum_Ptr(b)[i] >> shift) & 15];
        // Each word prints as eight digits, so 0x102 gives "00000102" and is cut to "102". If no
        // digit other than zero is found, the text is "0".
        const size_t first = s.find_first_not_of('0');
        s = first == std::string::npos ? "0" : s.substr(first);
        return (TBignum_IsPositive(b) ? "" : "-") + s;
    }

    // Holds each number once, in the order it was made; a pointer entered twice would be freed
    // twice.
    std::vector<TBignum*> fMade;
};

TEST_F(Tova2BignumTest, BytesInAndOut)
{
    TBignum* b = Make(2);
    // Seven bytes span two words, but five of them are leading zeros, so the length must shrink to
    // one word. The value 0x102 has its top bit at position 8, hence a bit length of 9.
    const uint8_t lead[] = {0, 0, 0, 0, 0, 1, 2};
    ASSERT_EQ(TBignum_FromBytes(b, lead, sizeof lead), 1);
    EXPECT_EQ(TBignum_Len(b), 1u);
    EXPECT_EQ(TBignum_Ptr(b)[0], 0x102u);
    EXPECT_EQ(TBignum_BitLen(b), 9u);

    uint8_t out[4];
    ASSERT_EQ(TBignum_ToBytes(b, out, 4), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 1, 2}));
    // 0x102 takes two bytes, so a buffer of one must be refused rather than given a cut-off value.
    EXPECT_EQ(TBignum_ToBytes(b, out, 1), 0);

    const uint8_t nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    {
        // The braces limit the expected asserts to the two refused calls. The valid conversions
        // below run after this object is gone.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBignum_FromBytes(b, nine, 9), 0);
        EXPECT_EQ(TBignum_FromBytes(b, nine, 0), 0);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    // Skipping the first byte leaves eight, which fill the two words of b exactly. This is the
    // largest input that fits, next to the nine bytes refused above.
    ASSERT_EQ(TBignum_FromBytes(b, nine + 1, 8), 1);
    EXPECT_EQ(Text(b), "203040506070809");

    TBignum* zero = Make(1);
    // The buffer is filled with a value other than zero, so the zeros checked below must have been
    // written by TBignum_ToBytes.
    memset(out, 0xEE, sizeof out);
    ASSERT_EQ(TBignum_ToBytes(zero, out, 4), 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>(4, 0)));
    EXPECT_EQ(TBignum_BitLen(zero), 0u);
}

TEST_F(Tova2BignumTest, SignedSumsAndDifferences)
{
    // The signs decide whether magnitudes are added or subtracted: 3 - (-5) adds them to 8, while
    // -5 + 3 takes 3 from 5 and keeps the minus. The first two rows carry into a third word and
    // borrow back out of it, and equal magnitudes must cancel to a positive zero.
    struct Case {
        const char *a, *b, *sum, *difference;
    } const cases[] = {
        {"ffffffffffffffff", "1", "10000000000000000", "fffffffffffffffe"},
        {"10000000000000000", "-1", "ffffffffffffffff", "10000000000000001"},
        {"-5", "3", "-2", "-8"},
        {"3", "-5", "-2", "8"},
        {"3", "5", "8", "-2"},
        {"-3", "-5", "-8", "2"},
        {"-7", "-7", "-e", "0"},
        {"7", "-7", "0", "e"},
        {"0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        TBignum* sum = Make(4);
        TBignum* difference = Make(4);
        TBignum_Add(sum, Hex(c.a), Hex(c.b));
        TBignum_Sub(difference, Hex(c.a), Hex(c.b));
        EXPECT_EQ(Text(sum), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(Text(difference), c.difference) << c.a << " - " << c.b;
        // In place.
        TBignum* a = Hex(c.a, 4);
        // The result overwrites the first operand while that operand is being read, so the
        // subtraction must not depend on separate storage.
        TBignum_Sub(a, a, Hex(c.b));
        EXPECT_EQ(Text(a), c.difference);
    }
}

TEST_F(Tova2BignumTest, SignedComparison)
{
    // The expected values are exactly -1, 0 or 1, not just any number of that sign. The two orders
    // can differ: -100000000 against 1 is 1 by magnitude and -1 by value, and 5 against -5 is 0 by
    // magnitude and 1 by value.
    struct Case {
        const char *a, *b;
        int32_t abs, sign;
    } const cases[] = {
        {"1", "100000000", -1, -1},  {"-100000000", "1", 1, -1}, {"-2", "-3", -1, 1},
        {"5", "-5", 0, 1},           {"ffff", "ffff", 0, 0},     {"100000001", "100000002", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TBignum_CompareAbs(Hex(c.a), Hex(c.b)), c.abs) << c.a << " " << c.b;
        EXPECT_EQ(TBignum_Compare(Hex(c.a), Hex(c.b)), c.sign) << c.a << " " << c.b;
    }
}

TEST_F(Tova2BignumTest, ProductsAgreeWithPython)
{
    struct Case {
        const char *a, *b, *product;
    } const cases[] = {
        {"2e9e0d37f2a74de452e6b438", "c5c7fd0a6a3a4506513270e", "24040b1c6ccd3bd6fbff80589d676e361df68d7263a6310"},
        {"892f902bd23f0824128b2f33", "1818e811", "ce9ce55d6a1e81e3aaf04ac92cc5a63"},
        {"89e74ef5e8e25d940ed904759531985d5d9dc9f8", "99950d836f675cc",
         "52bb891979b2b39b91693145594b314d3fc5a1e63173daa1b5b49a0"},
        {"19e20b8f6b0d549b6f03675a1600a35a", "6cad4a268d116ece1738f7d93d9c1724",
         "afce2218e3d67843801647fe312123854052648549cd65c72bd7d3f239c0ea8"},
        {"a970b33839263059f28c105d1fb17c2390c192cfd3ac94af0f21ddb6", "fa9d0da9953f48f1a09f76b5",
         "a5e0022dc892fdfb9c9ad2b2332450150337190acda31689ffc1a6aa5a512d353ac449afc32da5ae"},
        {"9bbd04cf0fd630f1", "6d8cda1495e60af5", "42a52b16470885ec478aa288c36c40a5"},
        {"6b4cb2424a23d5962217beaddbc496cb8e81973e0becd7b03898d190f9ebdacc0cb1e29c",
         "2e44158bae97ba94d0eda82f8f6d05584ef8aa38922766581e27a1c08a6a63ec24ede6a4",
         "1364516f1960159334e6d7b76d9ed2ecf8ffdc0eaa38941ebfa71cb397f904635889a6b9dec06186a1558da7c6f93f7a71d0fc9d"
         "6020e7c9d58e86e4599cdf5cad937e7cadf953f0"},
        {"5f557203301850c5a38fd547923a736994e3bf911a61dbe2", "987a70c31012f037b64ce4228c38fb2918f135d2",
         "38c854684006fd9b2e861b31e41dc99765a3be3545d47dd0cc66ed3ccc053b009d96c5931941ff6d168e2964"},
        {"ffffffffffffffffffffffffffffffffffffffff", "ffffffffffffffffffffffff",
         "fffffffffffffffffffffffeffffffffffffffff000000000000000000000001"},
        {"ffffffffffffffffffffffff", "1", "ffffffffffffffffffffffff"},
        {"-ffffffffffffffffffffffff", "0", "0"},
        {"-ffffffffffffffffffffffff", "-2", "1fffffffffffffffffffffffe"},
        {"-9bbd04cf0fd630f1", "6d8cda1495e60af5", "-42a52b16470885ec478aa288c36c40a5"},
    };
    for (const Case& c : cases) {
        TBignum* a = Hex(c.a);
        TBignum* b = Hex(c.b);
        // A product never needs more words than its two factors have together, so this is the
        // tightest size that suits all operands of these lengths.
        const uint32_t room = TBignum_Len(a) + TBignum_Len(b);
        TBignum* school = Make(room);
        TBignum* karatsuba = Make(room);
        TBignum_MulSchool(school, a, b);
        // Unlike TBignum_MulSchool, this call returns a status, because it can fail for lack of
        // memory, as AllocationFailuresLeaveNothingBehind shows. Both must give the same product.
        ASSERT_EQ(TBignum_Mul(karatsuba, a, b), TBIGNUM_OK);
        EXPECT_EQ(Text(school), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(Text(karatsuba), c.product) << c.a << " * " << c.b;
        // Many rows have factors of different lengths, so swapping them also covers the shorter
        // number coming first.
        TBignum* reversed = Make(room);
        ASSERT_EQ(TBignum_Mul(reversed, b, a), TBIGNUM_OK);
        EXPECT_EQ(Text(reversed), c.product);

        // Squaring is checked against the general product of the number with itself, which is
        // already checked against the table above.
        TBignum* square = Make(2 * TBignum_Len(a));
        TBignum* squareByMul = Make(2 * TBignum_Len(a));
        TBignum_Square(square, a);
        ASSERT_EQ(TBignum_Mul(squareByMul, a, a), TBIGNUM_OK);
        squareByMul->fPositive = 1;
        EXPECT_EQ(Text(square), Text(squareByMul)) << c.a << " squared";
    }
}

TEST_F(Tova2BignumTest, WordProducts)
{
    struct Case {
        const char* a;
        uint32_t w;
        const char* product;
    } const cases[] = {
        {"ffffffffffffffff", 0xFFFFFFFFu, "fffffffeffffffff00000001"},
        {"-123456789abcdef", 0, "0"},
        {"-123456789abcdef", 1, "-123456789abcdef"},
        {"1", 0x80000000u, "80000000"},
    };
    for (const Case& c : cases) {
        // The number is both input and output, so it needs spare room: ffffffffffffffff times
        // ffffffff grows from two words to three.
        TBignum* a = Hex(c.a, 3);
        TBignum_MulWord(a, a, c.w);
        EXPECT_EQ(Text(a), c.product);
    }
}

TEST_F(Tova2BignumTest, Shifts)
{
    // A shift splits into whole words and leftover bits: 36 is one word and 4 bits, so
    // 123456789abcdef0 goes right to 12345678 and then to 1234567. Counts of 32, 64 and 96 leave
    // no bits over, where taking the neighbour's bits with a shift by 32 - 0 would be undefined in
    // C++. Right shifts past the end must give zero.
    struct Case {
        const char* in;
        uint32_t bits;
        const char *left, *right;
    } const cases[] = {
        {"80000001", 1, "100000002", "40000000"},
        {"123456789abcdef0", 32, "123456789abcdef000000000", "12345678"},
        {"123456789abcdef0", 36, "123456789abcdef0000000000", "1234567"},
        {"ffffffff", 31, "7fffffff80000000", "1"},
        {"ffffffffffffffff", 64, "ffffffffffffffff0000000000000000", "0"},
        {"ffffffffffffffff", 96, "ffffffffffffffff000000000000000000000000", "0"},
        {"0", 40, "0", "0"},
        {"ffffffffffffffff", 33, "1fffffffffffffffe00000000", "7fffffff"},
        {"ffffffffffffffff", 65, "1fffffffffffffffe0000000000000000", "0"},
    };
    for (const Case& c : cases) {
        // Six words hold the longest results: two words shifted left by 96 bits take five.
        TBignum* left = Hex(c.in, 6);
        TBignum* right = Hex(c.in, 6);
        TBignum_ShiftLeft(left, left, c.bits);
        TBignum_ShiftRight(right, right, c.bits);
        EXPECT_EQ(Text(left), c.left) << c.in << " << " << c.bits;
        EXPECT_EQ(Text(right), c.right) << c.in << " >> " << c.bits;
        // TBignum_ShiftRightWords counts in words, not bits, so only the multiples of 32 can be
        // compared with it.
        if (c.bits % 32 == 0) {
            TBignum* words = Hex(c.in, 6);
            TBignum_ShiftRightWords(words, words, c.bits / 32);
            EXPECT_EQ(Text(words), c.right);
        }
    }
}

TEST_F(Tova2BignumTest, LongDivisionAgreesWithPython)
{
    // In the first row under the note on trial digits, the leading words 80000000:00000000 divided
    // by 80000000 suggest 100000000, but the true digit is ffffffff, so the estimate must be
    // corrected. The last row checks as fffffffe * 10000000200000004 + 7 =
    // ffffffffffffffffffffffff.
    struct Case {
        const char *a, *m, *q, *r;
    } const cases[] = {
        {"7f15052434b9b5df9e7769b10f4205b4", "881ed162ae2eb154", "ef0077b9b943122b", "79b1c7cc67f65498"},
        {"ec66a78795e761d17731af10506bf2efc6f877186d76b07e", "ccbd87ad5c90a9587403e430", "127965b70762be34d105de24b",
         "6667f0fb1a222da61b70766e"},
        {"cfa2ea20b2f14c942e05319acb5c74273f98e277", "8e7347214cdd2055930d6eaf14f4733f3e7d1bfb", "1",
         "412fa2ff66142c3e9af7c2ebb66800e8011bc67c"},
        {"faecbd389be4bcfc49b64a0872e6cc3ababced2057ee05cde00902c77ebff206", "8b0e07bc1e398f1012bd4ace",
         "1cdf3e2657a7e448b3923b53b8acdb92bb6512e62", "417431d061126b952faa4b2a"},
        {"c9d3fcff2a3af4d46b0a18e8", "a6e875555790f82e", "1358f42c0", "80450eb536a21a68"},
        {"8ede0d7ac3baea9e13deef86ab1031d0f646e1f40a097c976bf46c697d2caf82eeeacbe2", "d97f9acae01f5057ca02135e92b1d3f2",
         "a82862d234fcced5fe7330324a7ee51bfdcfa224", "2707346e04672928d3b8ec9b3b1bd9da"},
        // Trial digits that are too large and need lowering.
        {"8000000000000000ffffffffffffffff", "8000000000000001", "ffffffffffffffff", "8000000000000000"},
        {"ffffffffffffffffffffffffffffffffffffffffffffffff", "80000000ffffffffffffffff", "1fffffffc00000007fffffff4",
         "800000007fffffff3"},
        // a < m, a = m, and one-word divisors.
        {"1234", "100000000000", "0", "1234"},
        {"100000000000", "100000000000", "1", "0"},
        {"123456789abcdef0123", "10", "123456789abcdef012", "3"},
        {"123456789abcdef0123", "1", "123456789abcdef0123", "0"},
        {"ffffffffffffffffffffffff", "fffffffe", "10000000200000004", "7"},
    };
    for (const Case& c : cases) {
        TBignum* a = Hex(c.a);
        TBignum* m = Hex(c.m);
        // The divisor's text is kept to show that the division leaves it unchanged, even if it is
        // scaled or shifted for the work.
        const std::string before = Text(m);
        TBignum* q = Make(TBignum_Len(a) + 1);
        TBignum* r = Make(TBignum_Len(a) + 1);
        ASSERT_EQ(TBignum_DivMod(q, r, a, m), TBIGNUM_OK);
        EXPECT_EQ(Text(q), c.q) << c.a << " / " << c.m;
        EXPECT_EQ(Text(r), c.r) << c.a << " % " << c.m;
        EXPECT_EQ(Text(m), before);
        // The remainder must be the same when no quotient is asked for.
        TBignum* alone = Make(TBignum_Len(a) + 1);
        ASSERT_EQ(TBignum_Mod(alone, a, m), TBIGNUM_OK);
        EXPECT_EQ(Text(alone), c.r);
    }
}

TEST_F(Tova2BignumTest, ResultsSizedExactlyNeedNoMore)
{
    // Quotient of a one-word division in exactly len(a) words, product in
    // len(a) + len(b), square in 2 len(a).
    TBignum* a = Hex("123456789abcdef0123456789");
    TBignum* q = Make(TBignum_Len(a));
    // The 2 is the length of the second factor: fedcba987654321 has 15 hex digits, which take two
    // words.
    TBignum* product = Make(TBignum_Len(a) + 2);
    TBignum* square = Make(2 * TBignum_Len(a));
    uint32_t r = 0;
    // Set up before the calls, so that a demand for even one word more than these sizes would be
    // recorded and fail the last check.
    TovaExpectAsserts asserts;
    ASSERT_EQ(TBignum_DivModQ(q, &r, a, 10), TBIGNUM_OK);
    EXPECT_EQ(Text(q), "1d208a5a912e31801d208a5a");
    EXPECT_EQ(r, 5u);
    ASSERT_EQ(TBignum_Mul(product, a, Hex("fedcba987654321")), TBIGNUM_OK);
    EXPECT_EQ(Text(product), "121fa00ad77d7422358d290922e59bccce1833a9");
    TBignum_Square(square, a);
    EXPECT_EQ(Text(square), "14b66dc33f6acdca878d649590b8763f7ba22aa326fb98751");
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // entry, so index 0 is valid.
    EXPECT_TRUE(asserts.Texts().empty()) << asserts.Texts()[0];
}

// A number always has at least one word, even when it is zero. A request for none must raise the
// assert and leave both the length and the value 5 usable.
TEST_F(Tova2BignumTest, NormalizingToNoWordsKeepsOne)
{
    TBignum* b = Hex("5", 2);
    TovaExpectAsserts asserts;
    TBignum_Normalize(b, 0);
    EXPECT_TRUE(asserts.Saw("in_len >= 1"));
    EXPECT_EQ(TBignum_Len(b), 1u);
    EXPECT_EQ(Text(b), "5");
}

TEST_F(Tova2BignumTest, DivisionByZeroIsReported)
{
    TBignum* a = Hex("123456789");
    TBignum* q = Make(3);
    TBignum* r = Make(3);
    uint32_t word = 7;
    TovaExpectAsserts asserts;
    // Empties the debug text first, so the messages found below can only come from the calls in
    // this test.
    TovaClearDebugText();
    EXPECT_EQ(TBignum_DivMod(q, r, a, Hex("0")), TBIGNUM_E_DIVZERO);
    EXPECT_TRUE(TBignum_IsZero(q));
    EXPECT_EQ(TBignum_ModQ(&word, a, 0), TBIGNUM_E_DIVZERO);
    EXPECT_EQ(TBignum_ModByTable(r, a, Hex("0")), TBIGNUM_E_DIVZERO);
    // No call here names TBignum_DivModQ, so its message shows that a one-word divisor is passed
    // on to it.
    EXPECT_NE(TovaDebugText().find("TBignum_DivModQ: division by ZERO"), std::string::npos);
    EXPECT_NE(TovaDebugText().find("TBignum_ModQ: division by ZERO"), std::string::npos);
    EXPECT_TRUE(asserts.Saw("!TBignum_IsZero(in_mod)"));
}

TEST_F(Tova2BignumTest, DoubleWordDivision)
{
    // Each row divides hi * 2^32 + lo by the divisor. Apart from the last row, hi is below the
    // divisor, which is what makes the quotient fit in 32 bits. In the last row 5 is first reduced
    // modulo 5 to 0, and then 3 / 5 gives 0 remainder 3. Divisors lie on both sides of 0x10000 and
    // reach up to the full 32 bits.
    struct Case {
        uint32_t hi, lo, divisor, q, r;
    } const cases[] = {
        {0, 100, 7, 14, 2},
        {0xFFFE, 0xFFFFFFFFu, 0xFFFF, 0xFFFFFFFFu, 0xFFFE},
        {0xFFFF, 0xFFFFFFFFu, 0x10000, 0xFFFFFFFFu, 0xFFFF},
        {0x10000, 0, 0x10001, 0xFFFF0000u, 0x10000},
        {0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu},
        {0x7FFFFFFFu, 0x12345678u, 0x80000000u, 0xFFFFFFFEu, 0x12345678u},
        {5, 3, 5, 0, 3},  // the high word is reduced first
    };
    for (const Case& c : cases) {
        // Both start at 1, so an expected 0 has to be written by the division.
        uint32_t q = 1, r = 1;
        Bignum64_DivMod(&q, &r, c.hi, c.lo, c.divisor);
        EXPECT_EQ(q, c.q) << c.hi << ":" << c.lo << " / " << c.divisor;
        EXPECT_EQ(r, c.r) << c.hi << ":" << c.lo << " % " << c.divisor;
        EXPECT_EQ(Bignum64_Mod(c.hi, c.lo, c.divisor), c.r);
    }
    // A zero divisor gives 0 here, with no status to tell it from a true remainder of 0.
    EXPECT_EQ(Bignum64_Mod(1, 2, 0), 0u);
}

TEST_F(Tova2BignumTest, PowersAgreeWithPython)
{
    // The rows with exponent 1 and modulus 1 are the edges: the base is larger than the modulus
    // and must still be reduced although nothing is multiplied, and modulo 1 every power is 0.
    struct Case {
        const char *b, *e, *m, *power;
    } const cases[] = {
        {"b9fee08f571242425051c1cc", "59a54a7b", "9c74031b7f26144b98289fcd", "621579afa4ef4b9df8aab1e8"},
        {"df0820fe119a72d174c9df6acc011cdd", "1ff5e837", "ba715945795e8229451abd81f1d69ed7",
         "29ea48223dbf0c465083a923aa11c9b8"},
        {"18a3d6b2aa05e11a", "bb2d420f0f88080b", "adaa3c814f426dcbb394fb37", "6fc0ea38bcabf3745c699877"},
        {"48db40af72158370d269a9a5ae658f33fe3b890b93f448b3", "dc6af0758d5563dab2cd31ee315128862c33a4fb774eb52",
         "1df9fd789c6539382b0537e65affb2297631a992f0ce5835", "25e1d0c60bc2f570d1e6fab2e78d4bccad5cd41c69c1a86"},
        {"7e62aa0a", "f17a300", "ccaaeac137dc76fb", "298086c19223e4c9"},
        {"6ddc9f503f63af83bd0561e6211c70cf49952399", "df1582b0eab477d26415479c",
         "ea2571594720771f8ca8181166d2287672fdf2022a96fb1a14a0f9e77f1b103d",
         "514387e82da2558a36eaa1f423f9d5f9fe618cd14bfd8c3a0836cdb824011fdb"},
        {"dd2e16096e36aab0d1bc52d9230d977e", "10001", "6a50df4db4d66a3a47469a4d8cdb305f",
         "5abf0f9b9a7227c008711f904da6a26d"},
        {"dd2e16096e36aab0d1bc52d9230d977e", "3", "6a50df4db4d66a3a47469a4d8cdb305f",
         "5960a4188bfb594ee36185c623359c2f"},
        {"dd2e16096e36aab0d1bc52d9230d977e", "1", "6a50df4db4d66a3a47469a4d8cdb305f",
         "088c576e0489d63c432f1e3e095736c0"},
        {"1234567", "ffffffff", "1", "0"},
    };
    for (const Case& c : cases) {
        // Each power is worked out twice, by plain division and by the reduction table, and both
        // must agree with the same expected value.
        for (bool table : {false, true}) {
            TBignum* b = Hex(c.b);
            TBignum* e = Hex(c.e);
            TBignum* m = Hex(c.m);
            if (table) {
                ASSERT_EQ(TBignum_MakeModTable(m), TBIGNUM_OK);
            }
            // The output gets much more room than the reduced result takes: a base and a modulus
            // of six words each give 6 + 6 + 2 = 14.
            const uint32_t longer = TBignum_Len(b) > TBignum_Len(m) ? TBignum_Len(b) : TBignum_Len(m);
            TBignum* out = Make(TBignum_Len(m) + longer + 2);
            ASSERT_EQ(TBignum_ExpMod(out, b, e, m), TBIGNUM_OK);
            std::string expected = c.power;
            // Text prints no leading zeros, so "088c..." must become "88c...". An expected value
            // of only zeros keeps its last digit and stays "0".
            expected.erase(0, expected.find_first_not_of('0') == std::string::npos
                                  ? expected.size() - 1
                                  : expected.find_first_not_of('0'));
            EXPECT_EQ(Text(out), expected) << c.b << " ^ " << c.e << " mod " << c.m << (table ? " by table" : "");
            // This also runs in the pass without a table, and TearDown repeats it for the same
            // number, so it has to cope with a number that has none.
            TBignum_FreeModTable(m);
        }
    }
}

TEST_F(Tova2BignumTest, ZeroExponentIsRefused)
{
    // The room follows the rule used for the powers: modulus of two words, plus two, plus two. The
    // refusal therefore comes from the exponent and not from a small output.
    TBignum* out = Make(6);
    EXPECT_EQ(TBignum_ExpMod(out, Hex("5"), Hex("0"), Hex("123456789")), TBIGNUM_E_ARG);
}

TEST_F(Tova2BignumTest, ReductionTableReducesAsDivisionDoes)
{
    TBignum* m = Hex("ea2571594720771f8ca8181166d2287672fdf2022a96fb1a14a0f9e77f1b103d");
    ASSERT_EQ(TBignum_MakeModTable(m), TBIGNUM_OK);
    // The values cover one below the modulus, the modulus itself, which must reduce to 0, and two
    // longer ones: all bits set, and a single high bit.
    for (const char* a : {"1", "ea2571594720771f8ca8181166d2287672fdf2022a96fb1a14a0f9e77f1b103d",
                          "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                          "ffffffffffffffffffffffffffffffff",
                          "1000000000000000000000000000000000000000000000000000000000000000000000000"}) {
        TBignum* value = Hex(a);
        TBignum* byTable = Make(TBignum_Len(value) + 5);
        TBignum* plain = Make(TBignum_Len(value) + 5);
        ASSERT_EQ(TBignum_ModByTable(byTable, value, m), TBIGNUM_OK);
        ASSERT_EQ(TBignum_Mod(plain, value, m), TBIGNUM_OK);
        EXPECT_EQ(Text(byTable), Text(plain)) << a;
    }
}

TEST_F(Tova2BignumTest, TableDecision)
{
    // A table is wanted only for a modulus longer than two words and an exponent with enough work
    // in it. Counting squarings plus multiplications, 7 and 9 take four (2 + 2 and 3 + 1) and get
    // no table, while f and 13 take six (3 + 3 and 4 + 2) and get one.
    struct Case {
        const char *m, *e;
        bool want;
    } const cases[] = {
        {"100000000000000000000", "3", false},     {"100000000000000000000", "10001", true},
        {"ffffffffffffffff", "10001", false},     {"100000000000000000000", "100000000", true},
        {"100000000000000000000", "7", false},     {"100000000000000000000", "f", true},
        {"100000000000000000000", "9", false},    {"100000000000000000000", "13", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(TBignum_WantModTable(Hex(c.m), Hex(c.e))), c.want) << c.m << " " << c.e;
}

TEST_F(Tova2BignumTest, AllocationFailuresLeaveNothingBehind)
{
    TBignum* a = Hex("6b4cb2424a23d5962217beaddbc496cb8e81973e0becd7b03898d190f9ebdacc0cb1e29c");
    TBignum* b = Hex("2e44158bae97ba94d0eda82f8f6d05584ef8aa38922766581e27a1c08a6a63ec24ede6a4");
    TBignum* m = Hex("ea2571594720771f8ca8181166d2287672fdf2022a96fb1a14a0f9e77f1b10");
    // Made before any allocation is made to fail, since Make does not check for failure. Twenty
    // words suffice for the product, 9 + 9 = 18, and for the power, 8 + 9 + 2 = 19.
    TBignum* out = Make(20);
    TBignum* q = Make(20);
    // The first callable tells whether the attempt succeeded. The second repeats the product and
    // must succeed, so a failed attempt may not damage the operands or the output.
    Tova2FailEachAllocation([&] { return TBignum_Mul(out, a, b) == TBIGNUM_OK; },
                            [&] { EXPECT_EQ(TBignum_Mul(out, a, b), TBIGNUM_OK); });
    Tova2FailEachAllocation([&] { return TBignum_DivMod(q, out, a, m) == TBIGNUM_OK; }, [] {});
    // This must come before the table is built: m is shared, and the same power is tried again
    // below once it has one.
    Tova2FailEachAllocation([&] { return TBignum_ExpMod(out, a, b, m) == TBIGNUM_OK; }, [] {});
    Tova2FailEachAllocation(
        [&] {
            const int32_t result = TBignum_MakeModTable(m);
            if (result != TBIGNUM_OK) {
                // A table that could not be completed must not stay attached, or later reductions
                // with m would use it.
                EXPECT_EQ(m->fTable, nullptr);
            }
            return result == TBIGNUM_OK;
        },
        [] {});
    // Without a table the next step would only repeat the plain power, so the test stops here if
    // there is none.
    ASSERT_NE(m->fTable, nullptr);
    Tova2FailEachAllocation([&] { return TBignum_ExpMod(out, a, b, m) == TBIGNUM_OK; }, [] {});
    EXPECT_NE(TovaDebugText().find("TBignum_Malloc() : Memory allocation failed"), std::string::npos);
}

}  // namespace
