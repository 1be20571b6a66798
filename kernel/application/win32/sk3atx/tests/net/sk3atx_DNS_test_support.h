// DNS messages as the resolver tests' stand-in name servers read and write
// them, for the resolvers of both kernel lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dnstest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
inline void PutName(Bytes& b, const std::string& name)
{
    size_t start = 0;
    while (start < name.size()) {
        size_t dot = name.find('.', start);
        if (dot == std::string::npos)
            dot = name.size();
        b.push_back(static_cast<uint8_t>(dot - start));
        b.insert(b.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(dot));
        start = dot + 1;
    }
    b.push_back(0);
}
inline uint32_t Get16(const Bytes& b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }

// The question of a received query: its name and type.
struct Query {
    uint32_t id;
    std::string name;
    uint32_t type;
};
inline Query ParseQuery(const Bytes& q)
{
    Query out{Get16(q, 0), "", 0};
    size_t at = 12;
    while (q[at] != 0) {
        if (!out.name.empty())
            out.name += '.';
        out.name.append(reinterpret_cast<const char*>(&q[at + 1]), q[at]);
        at += 1 + q[at];
    }
    out.type = Get16(q, at + 1);
    return out;
}

// Answer records as a test server writes them.
struct Record {
    uint32_t type;
    Bytes data;
    bool ownerPointer = true;  // owner name as a pointer to the question's name
};
// With `questionPointer` the question is its first label and a pointer to
// the rest, which the first record's owner name spells out.
inline Bytes Answer(const Query& q, uint32_t flags, const std::vector<Record>& records, bool questionPointer = false,
             uint32_t questionType = 0)
{
    Bytes b;
    Put16(b, q.id);
    Put16(b, flags);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(records.size()));
    Put16(b, 0);
    Put16(b, 0);
    const size_t dot = q.name.find('.');
    size_t pointerAt = 0;
    if (questionPointer) {
        b.push_back(static_cast<uint8_t>(dot));
        b.insert(b.end(), q.name.begin(), q.name.begin() + static_cast<long>(dot));
        pointerAt = b.size();
        b.push_back(0xC0);
        b.push_back(0);
    } else {
        PutName(b, q.name);
    }
    Put16(b, questionType ? questionType : q.type);
    Put16(b, 1);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (questionPointer && i == 0) {
            b[pointerAt + 1] = static_cast<uint8_t>(b.size());
            PutName(b, q.name.substr(dot + 1));
        } else if (r.ownerPointer) {
            b.push_back(0xC0);
            b.push_back(12);
        } else {
            PutName(b, q.name);
        }
        Put16(b, r.type);
        Put16(b, 1);
        Put16(b, 0);
        Put16(b, 300);
        Put16(b, static_cast<uint32_t>(r.data.size()));
        b.insert(b.end(), r.data.begin(), r.data.end());
    }
    return b;
}
inline Record A(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {1, {a, b, c, d}}; }
inline Record Cname()
{
    Record r{5, {}};
    r.data = {3, 'w', 'w', 'w', 0xC0, 12};
    return r;
}

}  // namespace dnstest
