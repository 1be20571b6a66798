// The class library's archive over a platform file.
#include "platform/ui/archive.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat::ui {

// The buffer gets at least 16 bytes. With an empty one Write would never end, because Flush has
// nothing to empty and no byte would fit, and Fill would take a read of 0 bytes for the end of the
// file.
Archive::Archive(plat::File& file, Mode mode, size_t bufferSize)
    : file_(file), mode_(mode), buffer_(std::max<size_t>(bufferSize, 16))
{
}

// Writes directly instead of through Flush, which throws: an exception leaving a destructor ends
// the program. The caller may have closed the file by now, in which case the bytes are dropped.
Archive::~Archive()
{
    if (IsStoring() && used_ > 0 && file_.isOpen())
        (void)FileWrite(file_.handle(), buffer_.data(), used_);
}

void Archive::Flush()
{
    if (!IsStoring() || used_ == 0)
        return;
    // used_ is cleared before the write, so that after a failure the destructor does not write the
    // same bytes again.
    const size_t count = std::exchange(used_, 0);
    if (FileWrite(file_.handle(), buffer_.data(), count) != static_cast<int64_t>(count))
        throw ArchiveException(ArchiveException::Cause::WriteFailed, "archive: write failed");
}

void Archive::Write(const void* data, size_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        // Flushes only when more bytes are waiting, so a buffer filled exactly stays in memory.
        // With 4096 bytes of which 10 are used, a write of 5000 copies 4086, flushes, then keeps
        // 914.
        if (used_ == buffer_.size())
            Flush();
        const size_t n = std::min(count, buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes, n);
        used_ += n;
        bytes += n;
        count -= n;
    }
}

void Archive::Fill()
{
    // Overwrites the buffer, so it may run only once next_ has reached used_. A failed read counts
    // as 0 bytes, the same as the end of the file.
    const int64_t n = FileRead(file_.handle(), buffer_.data(), buffer_.size());
    used_ = n > 0 ? static_cast<size_t>(n) : 0;
    next_ = 0;
}

size_t Archive::ReadUpTo(void* data, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < count) {
        // Both are 0 in a new archive, so the first read fills the buffer too.
        if (next_ == used_) {
            Fill();
            if (used_ == 0)
                break;
        }
        const size_t n = std::min(count - done, used_ - next_);
        std::memcpy(bytes + done, buffer_.data() + next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

void Archive::Read(void* data, size_t count)
{
    // When this throws, the bytes that were there have already been copied to data and consumed.
    if (ReadUpTo(data, count) != count)
        throw ArchiveException(ArchiveException::Cause::EndOfFile, "archive: the file ends early");
}

Archive& Archive::WriteLittle(uint64_t value, int bytes)
{
    // Shifting makes the order independent of the machine: 0x1234 in two bytes gives 34 12.
    // `bytes` may be 8 at most.
    uint8_t b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<uint8_t>(value >> (8 * i));
    Write(b, static_cast<size_t>(bytes));
    return *this;
}

uint64_t Archive::ReadLittle(int bytes)
{
    uint8_t b[8];
    Read(b, static_cast<size_t>(bytes));
    uint64_t value = 0;
    // Starts at the last byte, the highest: 34 12 gives 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | b[i];
    return value;
}

void Archive::WriteCount(uint32_t count)
{
    // 0xFFFF itself needs the long form, as it is the marker: 65534 takes two bytes, 65535 takes
    // six.
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        *this << uint16_t{0xFFFF};
        *this << count;
    }
}

uint32_t Archive::ReadCount()
{
    uint16_t small = 0;
    *this >> small;
    if (small != 0xFFFF)
        return small;
    uint32_t count = 0;
    *this >> count;
    return count;
}

void Archive::WriteString(std::string_view text)
{
    const size_t length = text.size();
    // Each form stops short of the values that serve as markers in it. 254 bytes get the prefix
    // FE, 255 get FF FF 00, and 65534 get FF FF FF FE FF 00 00.
    if (length < 0xFF) {
        *this << static_cast<uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << uint8_t{0xFF} << static_cast<uint16_t>(length);
    } else if (length < 0xFFFFFFFF) {
        *this << uint8_t{0xFF} << uint16_t{0xFFFF} << static_cast<uint32_t>(length);
    } else {
        throw ArchiveException(ArchiveException::Cause::BadFormat, "archive: text too long");
    }
    Write(text.data(), length);
}

std::string Archive::ReadString()
{
    uint8_t b = 0;
    *this >> b;
    uint32_t length = b;
    if (b == 0xFF) {
        uint16_t w = 0;
        *this >> w;
        length = w;
        if (w == 0xFFFE)
            throw ArchiveException(ArchiveException::Cause::BadFormat, "archive: wide text");
        if (w == 0xFFFF) {
            *this >> length;
            if (length == 0xFFFFFFFF)
                throw ArchiveException(ArchiveException::Cause::BadFormat, "archive: 64-bit text length");
        }
    }
    // Read in pieces: a damaged length must run into the end of the file,
    // not into one huge allocation.
    std::string text;
    char piece[4096];
    while (text.size() < length) {
        const size_t n = std::min<size_t>(sizeof piece, length - text.size());
        Read(piece, n);
        text.append(piece, n);
    }
    return text;
}

}  // namespace plat::ui
