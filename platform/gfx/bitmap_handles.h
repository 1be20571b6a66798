// Bitmap handles: surfaces handed across the kernel boundary as 32-bit ids.
//
// A kernel makes a picture for its host and gives it a `long`; the host
// reads the picture and frees it later, possibly from another library. The
// id is an index into this table, never an address, so a stale or forged id
// finds nothing instead of a dangling surface.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/gfx.h"

namespace plat::gfx {

// Takes ownership of the surface and gives its id (never 0); 0, with the
// surface deleted, when it is nullptr or the table is full.
[[nodiscard]] int32_t BitmapHandleAdopt(std::unique_ptr<Surface> surface);
// The surface of a live id, or nullptr (0, unknown or already freed).
[[nodiscard]] Surface* BitmapHandleSurface(int32_t id);
// Frees the surface of the id: false when the id is not live.
bool BitmapHandleDelete(int32_t id);
// The number of live ids.
[[nodiscard]] int32_t BitmapHandleCount();

}  // namespace plat::gfx
