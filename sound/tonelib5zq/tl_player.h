// What the library's other objects see of a player.
#pragma once

#include <cstdint>

struct TlPlayer;

// A player's event callback: (event code, user value).
using TlEventCallback = void (*)(int32_t code, intptr_t user);

// The record of `Player_SetEventCallback`; its size word reads 12.
struct TlEventRecord {
    uint32_t size;
    TlEventCallback callback;
    intptr_t user;
};

int32_t Tl_PlayerState(const TlPlayer* player);
void Tl_PlayerSetState(TlPlayer* player, int32_t state);
uint8_t Tl_PlayerSlot(const TlPlayer* player);
bool Tl_PlayerRouting3D(const TlPlayer* player);
// The player's 3D object is going: the player holds it no longer, and a
// later object routes its sound afresh.
void Tl_PlayerForget3D(TlPlayer* player);
// Polls the player's slot status until it is `status`; false when it cannot
// be read or does not come.
bool Tl_PlayerWaitSlotStatus(const TlPlayer* player, int32_t status);
