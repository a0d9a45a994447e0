#pragma once
// The game's own sounds, made by the engine's synthesiser (see
// engine/audio/synth/SoundBank.h). Their asset paths:
//
//   car:     audio/engine_idle, audio/engine_run_snow, audio/engine_run_ice,
//            audio/drift, audio/explosion                     (loops but the last)
//   course:  audio/checkpoint, audio/key, audio/teleport, audio/booster
//   skills:  audio/skill_boost, audio/skill_invisibility, audio/skill_blink,
//            audio/skill_fireball
//   gems:    audio/gem_spawn, audio/gem_arrive_1 .. audio/gem_arrive_3
//   screens: audio/victory, audio/ui_click, audio/ui_select
//   music:   audio/music_menu, audio/music_stage               (loops)

namespace vexo {

// Adds them to the sound bank; call before anything loads a scene (calling
// again does nothing).
void RegisterGameSounds();

}  // namespace vexo
