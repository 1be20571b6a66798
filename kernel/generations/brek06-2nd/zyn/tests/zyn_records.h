// Signature records for tests: a record of scan type 1 whose program
// searches the data for a word and names the detection.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_machine.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"

namespace zyn::test {

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline Bytes Word(uint32_t v)
{
    Bytes b;
    Put32(b, 0, v);
    return b;
}

inline Bytes TextItem(uint16_t kind, const std::string& text)
{
    Bytes b;
    Put16(b, 0, kind);
    return Item(kZynItemText, Cat({b, Text(text)}));
}

// A program record around code.
inline Bytes Program(const Bytes& code)
{
    Bytes r;
    Put16(r, 0, 0x5655);
    Put16(r, 2, static_cast<uint16_t>(code.size()));
    Put16(r, 4, 8);
    Put16(r, 6, 0);
    return Item(kZynItemProgram, Cat({r, code}));
}

// A named CRC test over nothing, which always succeeds: the detection's name.
inline Bytes Name(const std::string& name)
{
    Bytes b = {26, 1, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(name.size())};
    return Cat({b, Text(name)});
}

// Searches the data for `word` in either case from the start; when found,
// names the detection.
inline Bytes FindAndName(const std::string& word, const std::string& name)
{
    const std::string pattern = "*" + word;
    Bytes search = {8, 1, 0, 0, '*', '?', static_cast<uint8_t>(pattern.size())};
    search = Cat({search, Text(pattern)});
    const auto end = static_cast<uint16_t>(search.size() + 5 + Name(name).size());
    Bytes jump = {5};
    Put16(jump, 1, 0x8000 | kZynFlagLast);
    Put16(jump, 3, end);
    return Cat({search, jump, Name(name), {0}});
}

// A record of scan type 1 with anchors, a name, a program and the values
// and texts of a result; value B's second byte is the detection's level.
inline Bytes Record(const std::string& recordName, std::vector<std::string> anchors, const Bytes& code,
                    uint32_t valueB = 0x0300)
{
    Bytes r = Item(kZynItemTypes, {1, 1});
    for (const std::string& a : anchors)
        r = Cat({r, Item(kZynItemAnchor, Text(a))});
    return Cat({r, Item(kZynItemName, Text(recordName)), Program(code), Item(kZynItemValueA, Word(0xA1)),
                Item(kZynItemValueB, Word(valueB)), TextItem(1, "first " + recordName),
                TextItem(2, "second " + recordName)});
}

}  // namespace zyn::test
