// Placeholder playback control until the player is in place: no music.
#include "music/tune_slot.h"

namespace vornakle {
std::uint8_t musicOn = 0;
int currentTune = 6;
void StartTune(int) {}
void StopMusic() {}
void SwitchTune(int) {}
}  // namespace vornakle
