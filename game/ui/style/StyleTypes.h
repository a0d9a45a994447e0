#pragma once
namespace vexo {

// Names the style components for scene files and installs the painted sprites.
void RegisterUIStyleTypes();

}  // namespace vexo
