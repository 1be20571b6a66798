// The printer that prints to a file: pages of pictures written as a PDF document.
#include "platform/gfx/print.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace plat::gfx {

namespace {

// Page space is in dots; PDF's user space is in points of 1/72 inch.
constexpr const char* kDotsToPoints = "0.24 0 0 0.24 0 0 cm\n";
// The page in points: 2480 dots * 0.24 = 595.2 and 3508 * 0.24 = 841.92, where 0.24 is 72 / 300.
constexpr const char* kMediaBox = "[0 0 595.2 841.92]";
static_assert(PrintTarget::kDotsPerInch == 300, "kDotsToPoints and kMediaBox are worked out for 300 dots");

// No null test is needed, since unique_ptr calls its deleter only for a non-null pointer.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// A PDF file as it is put together: the bytes so far and where each object begins.
class PdfWriter {
public:
    // Reserves the next object number.
    int Reserve()
    {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size());
    }
    void Begin(int object)
    {
        // Offsets are filed by object number, so objects may be written in an order other than
        // that of their numbers.
        offsets_[static_cast<size_t>(object) - 1] = out_.size();
        out_ += std::to_string(object) + " 0 obj\n";
    }
    void Object(int object, const std::string& body)
    {
        Begin(object);
        out_ += body + "\nendobj\n";
    }
    void Stream(int object, const std::string& dictionary, const std::string& data)
    {
        Begin(object);
        // /Length counts the data alone; the line break before endstream is not part of it.
        out_ += "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        out_ += data;
        out_ += "\nendstream\nendobj\n";
    }
    // The cross-reference table and trailer, after the last object.
    std::string Finish(int root)
    {
        // Taken before the table is appended, since startxref must give the byte offset of the
        // word xref itself.
        const size_t xref = out_.size();
        out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (const size_t offset : offsets_) {
            char entry[24];
            // Each entry must be exactly 20 bytes, as readers find entries by multiplying: 10
            // digits, a space, 5 digits, a space, n, a space and the line break. The space before
            // the line break is part of that length.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            out_ += entry;
        }
        out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + Ref(root) +
                " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        // Moves the bytes out, so the writer is finished after this call.
        return std::move(out_);
    }
    static std::string Ref(int object) { return std::to_string(object) + " 0 R"; }

private:
    // A binary comment line tells readers that the file is not plain text.
    std::string out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Byte offset of each object in out_; object n is at index n - 1.
    std::vector<size_t> offsets_;
};

// Compresses into the zlib format that /FlateDecode reads. The output is first sized for the worst
// case, and compress2 then replaces size with the length really used, to which the string is cut.
bool Deflate(const std::vector<uint8_t>& in, std::string& out)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, in.data(), static_cast<uLong>(in.size()),
                  Z_BEST_SPEED) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

}  // namespace

bool PrintTarget::StartDoc()
{
    if (inDoc_)
        return false;
    inDoc_ = true;
    pages_.clear();
    return true;
}

bool PrintTarget::StartPage()
{
    if (!inDoc_ || inPage_)
        return false;
    inPage_ = true;
    // The page exists from here on, so one that is ended without a picture still comes out as a
    // blank page.
    pages_.emplace_back();
    return true;
}

// Copies the pixels out at once, so the caller may change or free the picture before the document
// ends. They keep the picture's own size; the stretching to `dots` is left to the PDF's matrix in
// EndDoc.
bool PrintTarget::DrawPicture(const Surface& picture, const Rect& dots)
{
    if (!inPage_ || picture.width() <= 0 || picture.height() <= 0 || IsEmpty(dots))
        return false;
    Placed placed{picture.width(), picture.height(), {}, dots};
    placed.rgb.reserve(static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height()) * 3);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            const Rgb c = picture.pixel(x, y);
            placed.rgb.push_back(static_cast<uint8_t>(c >> 16));
            placed.rgb.push_back(static_cast<uint8_t>(c >> 8));
            placed.rgb.push_back(static_cast<uint8_t>(c));
        }
    pages_.back().push_back(std::move(placed));
    return true;
}

bool PrintTarget::EndPage()
{
    if (!inPage_)
        return false;
    inPage_ = false;
    return true;
}

// The path is kept, so StartDoc can begin another document on the same target.
void PrintTarget::AbortDoc()
{
    inDoc_ = inPage_ = false;
    pages_.clear();
}

// Builds the whole PDF in memory and only then opens the file, so a failure while building leaves
// a file already at the path untouched. Once past the first check the document is over whatever
// the result, and a second EndDoc is refused.
bool PrintTarget::EndDoc(std::string* error)
{
    if (!inDoc_ || inPage_) {
        SetError(error, "the document has a page still open");
        return false;
    }
    if (pages_.empty()) {
        AbortDoc();
        SetError(error, "the document has no page");
        return false;
    }
    PdfWriter pdf;
    // Both numbers are taken first because each page names the page tree as its parent, while the
    // tree itself can be written only when all pages are known.
    const int catalog = pdf.Reserve();
    const int pageTree = pdf.Reserve();
    std::string kids;
    for (const Page& page : pages_) {
        const int pageObject = pdf.Reserve();
        const int contents = pdf.Reserve();
        kids += PdfWriter::Ref(pageObject) + " ";
        std::string resources;
        std::string drawing = kDotsToPoints;
        for (size_t i = 0; i < page.size(); ++i) {
            const Placed& placed = page[i];
            const int image = pdf.Reserve();
            std::string packed;
            if (!Deflate(placed.rgb, packed)) {
                AbortDoc();
                SetError(error, "out of memory");
                return false;
            }
            pdf.Stream(image,
                       "/Type /XObject /Subtype /Image /Width " + std::to_string(placed.width) + " /Height " +
                           std::to_string(placed.height) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                       packed);
            // Names start again at /Im0 on each page, which is enough because each page has its
            // own resource dictionary.
            const std::string name = "/Im" + std::to_string(i);
            resources += name + " " + PdfWriter::Ref(image) + " ";
            // The page's dots run down from the top, PDF's up from the bottom.
            drawing += "q " + std::to_string(placed.dots.width()) + " 0 0 " + std::to_string(placed.dots.height()) +
                       " " + std::to_string(placed.dots.left) + " " +
                       std::to_string(kPageHeight - placed.dots.bottom) + " cm " + name + " Do Q\n";
        }
        // Written after the page's images, since the drawing text grows with each of them and its
        // length must be known.
        pdf.Stream(contents, "", drawing);
        pdf.Object(pageObject, "<< /Type /Page /Parent " + PdfWriter::Ref(pageTree) + " /MediaBox " + kMediaBox +
                                   " /Resources << /XObject << " + resources + ">> >> /Contents " +
                                   PdfWriter::Ref(contents) + " >>");
    }
    pdf.Object(pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    pdf.Object(catalog, "<< /Type /Catalog /Pages " + PdfWriter::Ref(pageTree) + " >>");
    const std::string bytes = pdf.Finish(catalog);
    // Frees the pictures and closes the document before the file is touched; from here on only
    // `bytes` is needed.
    AbortDoc();

    std::unique_ptr<FILE, FileCloser> file(std::fopen(path_.c_str(), "wb"));
    if (!file) {
        SetError(error, "cannot open " + path_);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The close is tested too, as buffered bytes may fail only then, and it runs first so that a
    // short write still closes the file. The file must be closed before the incomplete output is
    // removed.
    if (std::fclose(file.release()) != 0 || !written) {
        std::remove(path_.c_str());
        SetError(error, "cannot write " + path_);
        return false;
    }
    return true;
}

}  // namespace plat::gfx
