// libjpeg beside the kernel in the decoder tests and benchmarks: test pictures
// it compresses, and an error exit that jumps back to the caller.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// The caller sets `jump` before its first libjpeg call.
struct JumpErr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

inline void JumpOut(j_common_ptr cinfo) { longjmp(reinterpret_cast<JumpErr*>(cinfo->err)->jump, 1); }

// A w × h picture at quality 85 whose rows `fill(y, row)` writes as RGB.
template <typename Fill>
std::vector<uint8_t> CompressJpeg(int32_t w, int32_t h, bool progressive, Fill&& fill)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(static_cast<int32_t>(cinfo.next_scanline), row.data());
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}
