#pragma once
namespace vexo {

// Names the title, main-menu and page components for scene files.
void RegisterMenuTypes();

}  // namespace vexo
