// A tree of expressions for a test, and a text form of compiled nodes.
#pragma once

#include <string>

#include "tova/libtova/regexp/tova_regexp.h"
#include "tova/libtova/testing/tova2_testing.h"

// Gives a test one expression tree, and a way to compile into it and to print what came out.
// Compile notes the roots it gets so that TearDown can delete them, and keeps the rest and the
// error of the last call in fields for the test to read. Shape compiles a pattern and prints the
// tree below its root through Describe, which fetches string bytes through Literal.
class Tova2RegExpTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(tova2::TRegExp_PrepareTree(&fTree));
    }
    // The reverse of SetUp: expressions, then the tree, and the memory fixture last, when the tree
    // has handed its blocks back.
    void TearDown() override
    {
        for (tova_pix root : fRoots)
            tova2::TRegExp_Delete(&fTree, root);
        tova2::TRegExp_ReleaseTree(&fTree);
        Tova2MemoryTest::TearDown();
    }
    // The root, or nil with the error in fError; deleted at the end.
    tova_pix Compile(const std::string& pattern, int32_t charset = tova2::TOVA_CHARSET_ISO_8859_1,
                     int32_t terminator = -1)
    {
        // Kept: the rest the compiler answers points into the pattern.
        fPattern = pattern;
        const tova_pix root = tova2::TRegExp_Compile(&fTree, fPattern.data(), int32_t(fPattern.size()), charset,
                                                     terminator, &fRest, &fRestLength, &fError);
        // A failed compile leaves no root behind, so there is nothing to delete.
        if (root)
            fRoots.push_back(root);
        return root;
    }
    // The length comes from the node because the bytes may include zeros. They are copied out
    // while the handle is locked, since the pointer is used under the lock alone.
    std::string Literal(tova_pix node, int32_t field_length = 1)
    {
        const tova2::TRegExpNode n = tova2::TRegExp_Node(&fTree, node);
        const tova2::TString s = tova2::TString{uint32_t(n.fField[0])};
        const auto* bytes = static_cast<const char*>(tova2::tova_std_vhandle_lock(s));
        std::string out(bytes, size_t(n.fField[field_length]));
        tova2::tova_std_vhandle_unlock(s);
        return out;
    }
    // TYPE(children...) with literals quoted; a test's trees are small.
    std::string Describe(tova_pix node)
    {
        using namespace tova2;
        // Indexed by node type, so the order has to follow the enum from 0 to 18. PARENQ and
        // QUANTIFIER have values far beyond the table and are named by hand.
        static const char* const kNames[] = {"ROOT", "OR", "SEQ", "PAREN", "EMPTY", "CHARSEQ", "BACKREF",
                                             "ANY", "BOL", "EOL", "WORDB", "NWORDB", "DIGIT", "NDIGIT",
                                             "SPACE", "NSPACE", "WORD", "NWORD", "CLASS"};
        const TRegExpNode n = TRegExp_Node(&fTree, node);
        std::string out;
        if (n.fType == TOVA_RETYPE_CHARSEQ)
            return "'" + Literal(node) + "'";
        // Prints the ranges as pairs of ends, then the positive and negative class bits:
        // [^a-c\d\W] gives CLASS^[ac]1/4.
        if (n.fType == TOVA_RETYPE_CLASS)
            return std::string("CLASS") + (n.fField[2] ? "^" : "") + "[" + Literal(node) + "]" +
                   std::to_string(n.fField[3]) + "/" + std::to_string(n.fField[4]);
        if (n.fType == TOVA_RETYPE_PARENQ)
            out = std::string("PARENQ") + char(n.fField[0]);
        else if (n.fType == TOVA_RETYPE_QUANTIFIER)
            out = "Q{" + std::to_string(n.fField[0]) + "," + std::to_string(n.fField[1]) + (n.fField[2] ? "" : "?") +
                  " g" + std::to_string(n.fField[3]) + "+" + std::to_string(n.fField[4]) + " w" +
                  std::to_string(n.fField[5]) + "}";
        else if (n.fType >= 0 && n.fType <= TOVA_RETYPE_CLASS)
            out = kNames[n.fType];
        if (n.fType == TOVA_RETYPE_PAREN || n.fType == TOVA_RETYPE_BACKREF)
            out += std::to_string(n.fField[0]);
        tova_pix child = TTree_FirstChild(&fTree, node);
        if (!child)
            return out;
        out += "(";
        for (bool first = true; child; child = TTree_Next(&fTree, child), first = false)
            out += (first ? "" : ",") + Describe(child);
        return out + ")";
    }
    // The pattern's tree below its root.
    std::string Shape(const std::string& pattern, int32_t charset = tova2::TOVA_CHARSET_ISO_8859_1)
    {
        const tova_pix root = Compile(pattern, charset);
        // Returns the error as text, so a failed compile appears in the comparison as "error 1"
        // and no nil node is described.
        if (!root)
            return "error " + std::to_string(fError);
        return Describe(tova2::TTree_FirstChild(&fTree, root));
    }

    tova2::TTree fTree{};
    // Deleted in TearDown, so a test must not delete such a root itself.
    std::vector<tova_pix> fRoots;
    // Points into fPattern and is good until the next Compile; a failed compile leaves the earlier
    // value.
    const char* fRest = nullptr;
    int32_t fRestLength = 0;
    std::string fPattern;
    int32_t fError = 0;
};
