// The one tune slot and playback control: StartTune, StopMusic, SwitchTune.
#pragma once
#include <cstdint>

namespace vornakle {

extern std::uint8_t musicOn;  // 1 when the music was started at start-up
extern int currentTune;       // 1..7, the tune that plays

void StartTune(int n);
void StopMusic();
void SwitchTune(int n);

}  // namespace vornakle
