// The class library's archive: buffered little-endian values, counts and length-prefixed texts in a file.
//
// The forms are those the system's binary files are written in:
//   - integers: little-endian, of their own width;
//   - a count: a 16-bit value below 0xFFFF, else 0xFFFF and a 32-bit value;
//   - a text (ANSI bytes, no terminator): a length byte below 255; else the
//     byte 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a
//     32-bit length; then the bytes.
// Reading past the end of the file, a text form that is not one of these
// (the wide-text marker 0xFFFE, a 64-bit length) and a failed write throw
// ArchiveException; callers that must not fail catch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/files.h"

namespace plat::ui {

class ArchiveException : public std::runtime_error {
public:
    enum class Cause { EndOfFile, BadFormat, WriteFailed };
    ArchiveException(Cause cause, const char* what) : std::runtime_error(what), cause_(cause) {}
    [[nodiscard]] Cause cause() const { return cause_; }

private:
    Cause cause_;
};

class Archive {
public:
    enum class Mode { Store, Load };
    // The archive reads or writes `file` from its current position; the
    // file stays the caller's and must outlive the archive.
    Archive(plat::File& file, Mode mode, size_t bufferSize = 4096);
    // Flushes what a storing archive still holds; a failure here is lost,
    // so writers call Close() to see it.
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    [[nodiscard]] bool IsStoring() const { return mode_ == Mode::Store; }
    [[nodiscard]] bool IsLoading() const { return mode_ == Mode::Load; }
    // Writes what is buffered; throws when the file refuses it.
    void Flush();
    void Close() { Flush(); }

    void Write(const void* data, size_t count);
    void Read(void* data, size_t count);
    // Bytes read; fewer than asked only at the end of the file.
    size_t ReadUpTo(void* data, size_t count);

    Archive& operator<<(uint8_t v) { return WriteLittle(v, 1); }
    Archive& operator<<(uint16_t v) { return WriteLittle(v, 2); }
    Archive& operator<<(uint32_t v) { return WriteLittle(v, 4); }
    Archive& operator<<(int32_t v) { return WriteLittle(static_cast<uint32_t>(v), 4); }
    Archive& operator>>(uint8_t& v) { v = static_cast<uint8_t>(ReadLittle(1)); return *this; }
    Archive& operator>>(uint16_t& v) { v = static_cast<uint16_t>(ReadLittle(2)); return *this; }
    Archive& operator>>(uint32_t& v) { v = static_cast<uint32_t>(ReadLittle(4)); return *this; }
    Archive& operator>>(int32_t& v) { v = static_cast<int32_t>(static_cast<uint32_t>(ReadLittle(4))); return *this; }

    void WriteCount(uint32_t count);
    [[nodiscard]] uint32_t ReadCount();
    void WriteString(std::string_view text);
    [[nodiscard]] std::string ReadString();

private:
    Archive& WriteLittle(uint64_t value, int bytes);
    uint64_t ReadLittle(int bytes);
    void Fill();

    plat::File& file_;
    Mode mode_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;  // storing: bytes waiting; loading: bytes in the buffer
    size_t next_ = 0;  // loading: the next byte to hand out
};

}  // namespace plat::ui
