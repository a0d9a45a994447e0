#pragma once
// The game's own pictures, painted in code: rounded panels and buttons that
// stretch without blurring their corners (9-slice), soft shadows, and the
// icons of the economy and the menus. Scenes refer to them as sprite assets
// under "ui/" ({"asset": "ui/gem"}); every other sprite path still loads its
// PNG. All are white or grey so an Image's colour tints them; shaded faces
// stay shaded under the tint.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIMesh.h"

namespace vexo {

// Installs the sprite loader that serves the painted sprites.
void RegisterUISprites();
// Every painted sprite's asset path ("ui/gem", ...).
std::vector<std::string> UISpritePaths();
// Paints one (null for an unknown path); cached by the asset database when loaded through it.
std::shared_ptr<Sprite> PaintUISprite(const std::string& path);
// Starts painting every sprite on a few worker threads and returns at once; a
// sprite asked for through the asset database then waits only for itself.
void PaintUISpritesInBackground();

// Writes every painted sprite's pixels to `dir` (the baking tool).
void WriteUISprites(const std::filesystem::path& dir);
// Sprites baked ahead of time by WriteUISprites: PaintUISprite then reads a
// sprite's pixels from `dir` instead of painting them, when the file there is
// whole and of the sprite's size. An empty path goes back to painting.
void UseBakedUISprites(const std::filesystem::path& dir);

}  // namespace vexo
