// PNG output and input of surfaces.
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/gfx/gfx.h"

namespace plat::gfx {

namespace {

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool WritePng(const Surface& surface, const Rect& area, const std::string& path, std::string* error)
{
    // Clips the area to the surface, so the picture may be smaller than asked: {-10, 0, 50, 20} on
    // a 40x30 surface writes 40x20 pixels.
    const Rect r = Intersect(area, surface.bounds());
    if (IsEmpty(r)) {
        SetError(error, "nothing to write");
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        SetError(error, "cannot open " + path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached with png null or only info missing; libpng accepts the null pointer here.
        png_destroy_write_struct(&png, nullptr);
        SetError(error, "out of memory");
        return false;
    }
    // Allocated before setjmp, so that a jump back out of libpng skips no constructor or
    // destructor.
    std::vector<png_byte> row(static_cast<size_t>(r.width()) * 3);
    // libpng reports a failure in the calls below by jumping back here, where setjmp then returns
    // nonzero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SetError(error, "write failed");
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(r.width()), static_cast<png_uint_32>(r.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const Rgb p = surface.pixel(x, y);
            // One row buffer serves all rows, indexed from the left edge of the clipped area;
            // 0x00123456 is stored as the bytes 12 34 56.
            png_byte* out = &row[static_cast<size_t>(x - r.left) * 3];
            out[0] = static_cast<png_byte>(p >> 16);
            out[1] = static_cast<png_byte>(p >> 8);
            out[2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes leave the buffer only at the close: a full disk shows there.
    const bool written = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    // release() keeps the deleter from closing the file a second time, and fclose comes first in
    // the test so that the file is closed even after a failed flush.
    if (std::fclose(file.release()) != 0 || !written) {
        SetError(error, "write failed");
        return false;
    }
    return true;
}

std::unique_ptr<Surface> ReadPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return nullptr;
    // In memory the order blue, green, red, alpha is a little-endian 0xAARRGGBB word, so libpng
    // can write straight into the surface's rows. A file without alpha comes out opaque.
    image.format = PNG_FORMAT_BGRA;
    auto surface = Surface::Create(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 32);
    if (!surface) {
        png_image_free(&image);
        return nullptr;
    }
    // On failure libpng frees the image's state itself, unlike the path above, which gives up
    // before this call.
    if (!png_image_finish_read(&image, nullptr, surface->bits(), surface->stride(), nullptr))
        return nullptr;
    return surface;
}

}  // namespace plat::gfx
