#pragma once
namespace vexo {
// Input has no components; this resets the process-wide input settings
// (mouse-as-touch off) so that every run starts the same.
void RegisterInputTypes();
}  // namespace vexo
