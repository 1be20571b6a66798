// The printer: a print target that lays pictures out on pages and writes the finished
// document to a file as PDF, since the desktop this runs on has no printer service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"

namespace plat::gfx {

class PrintTarget {
public:
    // An A4 page at a printer's resolution.
    static constexpr int32_t kDotsPerInch = 300;
    static constexpr int32_t kPageWidth = 2480;
    static constexpr int32_t kPageHeight = 3508;
    // Nothing is printed closer to the paper's edge than this.
    static constexpr int32_t kMargin = kDotsPerInch / 2;

    // Prints into the file at `path` (written when the document ends).
    explicit PrintTarget(std::string path) : path_(std::move(path)) {}

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] int32_t dotsPerInch() const { return kDotsPerInch; }
    // The area of a page that can take ink, in dots.
    [[nodiscard]] Rect printableArea() const { return {kMargin, kMargin, kPageWidth - kMargin, kPageHeight - kMargin}; }

    // The calls come in the order StartDoc, (StartPage, DrawPicture..., EndPage)..., EndDoc;
    // any other order is refused with false and leaves the document as it was.
    [[nodiscard]] bool StartDoc();
    [[nodiscard]] bool StartPage();
    // The picture stretched into `dots` of the page; a part off the page is cut away.
    [[nodiscard]] bool DrawPicture(const Surface& picture, const Rect& dots);
    [[nodiscard]] bool EndPage();
    // Writes the file; false with a reason when it cannot be written or has no page.
    [[nodiscard]] bool EndDoc(std::string* error = nullptr);
    // Forgets the document; nothing is written.
    void AbortDoc();

    [[nodiscard]] size_t pageCount() const { return pages_.size(); }

private:
    struct Placed {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> rgb;  // top-down rows of 8-bit red, green, blue
        Rect dots;
    };
    using Page = std::vector<Placed>;

    std::string path_;
    bool inDoc_ = false;
    bool inPage_ = false;
    std::vector<Page> pages_;
};

}  // namespace plat::gfx
