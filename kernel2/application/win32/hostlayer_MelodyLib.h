// The second-line kernel's melody player: the melody sound library loaded by
// file name, one player made when it is loaded, one melody at a time.
//
// The vector-animation player's host procedures are its only callers: they
// load the library when an animation starts, hand it the raw melody bytes an
// animation asks for, and stop and unload it when the animation ends.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/tl_api.h"

namespace tova2 {

// Loads "Qto5Lib\tonelib5.dll" (flag set) or "Lib\tonelib5.dll" and makes the
// player; a library that has no fitting entry block or makes no player is let
// go again, and every later play request answers 0.
void MelodyLib_Load(int32_t use_qto_folder);
// Takes an entry block as a loaded library's (tests stand a fake in) and
// makes the player; false, and nothing held, when the block does not fit or
// makes no player.
bool MelodyLib_UseEntry(const SoundLibraryQto5API* entry);
// Reads the library's capabilities and makes the player from them; 1 or 0.
int32_t MelodyLib_CreatePlayer();
// Plays one melody (play once: 1; repeat without end: 0) in place of the one
// attached; 1 when playback started.
int32_t MelodyLib_Play(const void* data, int32_t length, int32_t play_once);
// Stops a playing player and frees its melody; 0 when no library is loaded.
int32_t MelodyLib_Stop();
// -2 when the last play request was refused for the melody's play
// restriction, else -1.
int32_t MelodyLib_LoadState();
// Stops, frees the player, lets go of the library.
void MelodyLib_Unload();

}  // namespace tova2
