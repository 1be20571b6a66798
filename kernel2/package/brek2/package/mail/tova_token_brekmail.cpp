// The operator's mail header names: a table in id order, found by the
// name's length and its first characters.
#include "package/brek2/package/mail/tova_token_brekmail.h"

#include "package/tova/package/mime/tova_mime_token.h"

namespace tova2 {

namespace {

// Counts the length at compile time, so it cannot drift from the name: "CFN2" gives 4.
constexpr TToken Entry(const char* name, int16_t id)
{
    int16_t length = 0;
    while (name[length])
        ++length;
    return TToken{name, 0, 0, id, length};
}

// An entry's position must equal its id, because TBREKMailToken_Find indexes the table by id. CF,
// CFN and T must also stay consecutive runs, since a digit is added to the first id of each. A new
// name needs a matching case in that function too.
constexpr TToken kNames[TOVA_BREKMAIL_TOKEN_COUNT] = {
    Entry("Keywords", 0), Entry("S", 1),     Entry("D", 2),     Entry("F", 3),     Entry("FN", 4),
    Entry("AID", 5),      Entry("BID", 6),   Entry("CID", 7),   Entry("DID", 8),   Entry("EID", 9),
    Entry("CPD", 10),     Entry("DPD", 11),  Entry("CF1", 12),  Entry("CF2", 13),  Entry("CF3", 14),
    Entry("CF4", 15),     Entry("CFN1", 16), Entry("CFN2", 17), Entry("CFN3", 18), Entry("CFN4", 19),
    Entry("T1", 20),      Entry("T2", 21),   Entry("T3", 22),   Entry("T4", 23),   Entry("T5", 24),
};

// Changes ASCII letters only, whatever the locale: 'a' (97) becomes 'A' (65).
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The entry when the text (after "X-") is the entry's whole name.
const TToken* Whole(const char* text, int32_t length, int32_t id)
{
    // The lengths are compared here because TMIMEToken_MatchEntry is also used with just the start
    // of a name, in the six-character case below.
    return kNames[id].fLength == length ? TMIMEToken_MatchEntry(kNames, text, length, id) : nullptr;
}

// A digit from '1' to the last, as 0 to last - 1; -1 otherwise.
int32_t Digit(char c, char last) { return c >= '1' && c <= last ? c - '1' : -1; }

}  // namespace

const TToken* TBREKMailToken_Find(const char* name, int32_t length)
{
    // The length test comes before the characters are read, so name[0], name[1] and the first
    // character after "X-" exist. The text needs no terminating zero.
    if (!name || length < 3 || Upper(name[0]) != 'X' || name[1] != '-')
        return nullptr;
    const char* t = name + 2;
    const int32_t n = length - 2;
    const char a = Upper(t[0]);
    // The length counts the "X-", so "X-D" is 3 and "X-CFN2" is 6. Each case reads only characters
    // that its length guarantees.
    switch (length) {
    case 3:
        return a == 'D' ? &kNames[TOVA_BREKMAIL_TOKEN_D]
               : a == 'F' ? &kNames[TOVA_BREKMAIL_TOKEN_F]
               : a == 'S' ? &kNames[TOVA_BREKMAIL_TOKEN_S]
                          : nullptr;
    case 4: {
        const char b = Upper(t[1]);
        if (a == 'F' && b == 'N')
            return &kNames[TOVA_BREKMAIL_TOKEN_FN];
        // "X-T3" gives 2, so the entry is 20 + 2 = 22, T3. "X-T6" gives -1 and is not found.
        const int32_t d = Digit(t[1], '5');
        return a == 'T' && d >= 0 ? &kNames[TOVA_BREKMAIL_TOKEN_T1 + d] : nullptr;
    }
    case 5: {
        const char b = Upper(t[1]);
        const char c = Upper(t[2]);
        switch (a) {
        case 'A': return Whole(t, n, TOVA_BREKMAIL_TOKEN_AID);
        case 'B': return Whole(t, n, TOVA_BREKMAIL_TOKEN_BID);
        case 'E': return Whole(t, n, TOVA_BREKMAIL_TOKEN_EID);
        case 'C': {
            // Used only for the CF names: "X-CF4" gives 3, and 12 + 3 = 15 is CF4. The other C
            // names end in D.
            const int32_t d = Digit(t[2], '4');
            if (b == 'F')
                return d >= 0 ? &kNames[TOVA_BREKMAIL_TOKEN_CF1 + d] : nullptr;
            if (b == 'I' && c == 'D')
                return &kNames[TOVA_BREKMAIL_TOKEN_CID];
            return b == 'P' && c == 'D' ? &kNames[TOVA_BREKMAIL_TOKEN_CPD] : nullptr;
        }
        case 'D':
            if (b == 'I' && c == 'D')
                return &kNames[TOVA_BREKMAIL_TOKEN_DID];
            return b == 'P' && c == 'D' ? &kNames[TOVA_BREKMAIL_TOKEN_DPD] : nullptr;
        default: return nullptr;
        }
    }
    case 6: {
        // The first three characters are matched against the start of CFN1 and the fourth picks
        // the entry: "X-CFN2" gives 1, so 16 + 1 = 17.
        const int32_t d = Digit(t[3], '4');
        return d >= 0 && TMIMEToken_MatchEntry(kNames, t, 3, TOVA_BREKMAIL_TOKEN_CFN1)
                   ? &kNames[TOVA_BREKMAIL_TOKEN_CFN1 + d]
                   : nullptr;
    }
    // Two characters for "X-" and eight for "Keywords".
    case 10: return Whole(t, n, TOVA_BREKMAIL_TOKEN_KEYWORDS);
    default: return nullptr;
    }
}

const TToken* TBREKMailToken_ByID(int32_t id)
{
    return TMIMEToken_EntryAt(id, kNames, TOVA_BREKMAIL_TOKEN_COUNT);
}

}  // namespace tova2
