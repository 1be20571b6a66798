// Messages between the processes of one user: windows that other processes can name, registered messages
// posted or sent to them, and global atoms.
//
// A window is published under a 32-bit id that every process of the user
// can use; the ids live in a table in named shared memory, with the owning
// process. Messages travel by their registered names (each process has its
// own numbers for them) over a datagram socket of the owning process in the
// user's private runtime folder, and a receiver takes only datagrams whose
// sender runs as the same user. A post is delivered as a posted message of
// the window's thread; a send waits for the window's answer up to a limit.
// Global atoms are short texts (at most 255 bytes) in a shared table with a
// reference count, named by 16-bit numbers from 0xC000.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/loop/messages.h"

namespace plat {

using GlobalWindow = uint32_t;

// Publishes a window of this process; the same id for the same window. 0
// when the table is full or the shared objects cannot be made.
[[nodiscard]] GlobalWindow GlobalWindowPublish(WindowHandle window);
// Takes a window of this process out of the table.
void GlobalWindowWithdraw(WindowHandle window);
// The window of this process an id names, kNoWindow for another process's or none.
[[nodiscard]] WindowHandle GlobalWindowLocal(GlobalWindow id);
// True while the id names a published window whose process still runs (a
// window of this process must still exist).
[[nodiscard]] bool GlobalWindowAlive(GlobalWindow id);
// Posts the registered message `name` to the window; false when it cannot be delivered.
bool GlobalWindowPost(GlobalWindow id, std::string_view name, WParam wParam, LParam lParam);
// Sends it and waits for the answer; nothing when the window or its process
// does not answer within `timeoutMs`.
[[nodiscard]] std::optional<LResult> GlobalWindowSend(GlobalWindow id, std::string_view name, WParam wParam,
                                                      LParam lParam, uint32_t timeoutMs);
// The registered message a window gets when another process asks for it to
// be brought to the foreground (GlobalWindowToForeground).
inline constexpr char kForegroundRequest[] = "NexasimForegroundRequest";
bool GlobalWindowToForeground(GlobalWindow id);

using GlobalAtom = uint16_t;
// Adds a reference to the text's atom (texts compare without regard to
// ASCII case); 0 for an empty text, one of more than 255 bytes, or a full table.
[[nodiscard]] GlobalAtom GlobalAtomAdd(std::string_view text);
// The atom's text, empty for an atom that does not exist.
[[nodiscard]] std::string GlobalAtomName(GlobalAtom atom);
// Drops one reference; the atom ends with its last.
void GlobalAtomDelete(GlobalAtom atom);

}  // namespace plat
