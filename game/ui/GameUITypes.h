#pragma once
// Entry point of the front-end module for the app and the tests.
namespace vexo {

// Names the localization and dialog components for scene files and
// registers the dynamic text tables as a data asset type.
void RegisterGameUITypes();

}  // namespace vexo
