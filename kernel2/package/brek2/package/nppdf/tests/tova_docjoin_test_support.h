// Small PDF documents the glue's tests make for themselves.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outside/pdfkit/pdfkit.h"

#include "../tova_scatter_content.h"

namespace tova2 {

// A number in ten digits, as a document's offsets are written where their
// place must not move.
inline std::string TenDigits(size_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010zu", value);
    return digits;
}

// A kit host over the C heap, for tests that need a kit without the glue.
inline const KitHost* TestKitHost()
{
    static const KitHost host = {
        nullptr, [](void*, size_t size) { return std::malloc(size); }, [](void*, void* block) { std::free(block); },
        [](void*) { return uint32_t(0); }, [](void*, int32_t) {}, nullptr};
    return &host;
}

// A document of the header bytes and the objects numbered from 1, their
// table and a trailer of root 1 with the extra entries.
inline std::string WithObjects(std::string doc, const std::vector<std::string>& objects,
                               const std::string& trailer = "")
{
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(doc.size());
        doc += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = doc.size();
    doc += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        doc += line;
    }
    doc += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R" + trailer + ">>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return doc;
}

// Every byte of the document in the content store, in 4096-byte blocks.
inline bool FillStore(TScatterContent* store, const std::string& doc)
{
    TScatterContent_SetContentLength(store, int32_t(doc.size()));
    for (size_t at = 0; at < doc.size(); at += 4096) {
        const size_t n = doc.size() - at < 4096 ? doc.size() - at : 4096;
        if (!TScatterContent_AddBlock(store, int32_t(at), int32_t(n), doc.data() + at, tova_false)) return false;
    }
    return true;
}

// A document of the given page objects' dictionaries' extra entries, each a
// page of its MediaBox; padding puts the objects beyond the first blocks.
// The extra objects follow the pages (numbers from the page count + 3).
inline std::string MakeDocument(const std::vector<std::string>& pages, size_t padding = 5000,
                                const std::vector<std::string>& extras = {})
{
    std::string doc = "%PDF-1.4\n";
    while (doc.size() < padding) doc += "% padding padding padding padding padding padding padding\n";
    std::vector<std::string> objects;
    objects.push_back("<</Type/Catalog/Pages 2 0 R>>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(i + 3) + " 0 R ";
    objects.push_back("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages.size()) + ">>");
    for (const std::string& page : pages) objects.push_back("<</Type/Page/Parent 2 0 R" + page + ">>");
    for (const std::string& extra : extras) objects.push_back(extra);
    return WithObjects(doc, objects);
}

// A two-page document that opens with a linearisation dictionary of the
// given "E", "T" and "P" (its "L" the document's length).
inline std::string LinearizedDocument(int32_t e, int32_t t, int32_t p, const std::string& hints = "[0 0]")
{
    std::string doc = "%PDF-1.4\n";
    std::vector<std::string> objects = {
        "<</Linearized 1/L 0000000000/H" + hints + "/O 4/E " + std::to_string(e) + "/N 2/T " + std::to_string(t) + "/P " +
            std::to_string(p) + ">>",
        "<</Type/Catalog/Pages 3 0 R>>",
        "<</Type/Pages/Kids[4 0 R 5 0 R]/Count 2>>",
        "<</Type/Page/Parent 3 0 R/MediaBox[0 0 200 300]>>",
        "<</Type/Page/Parent 3 0 R/MediaBox[0 0 612 792]>>",
    };
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(doc.size());
        doc += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = doc.size();
    doc += "xref\n0 6\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        doc += line;
    }
    doc += "trailer\n<</Size 6/Root 2 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    char length[16];
    std::snprintf(length, sizeof length, "%010zu", doc.size());
    doc.replace(doc.find("0000000000/H"), 10, length);
    return doc;
}

// Pages of 200 x 300 and 612 x 792 points.
// A page's contents stream: a black square from (10, 10) to (30, 30) in page space.
inline std::string Square()
{
    const std::string content = "0 0 0 rg 10 10 20 20 re f";
    return "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream";
}

inline std::string TwoPageDocument() { return MakeDocument({"/MediaBox[0 0 200 300]", "/MediaBox[0 0 612 792]"}); }

}  // namespace tova2
