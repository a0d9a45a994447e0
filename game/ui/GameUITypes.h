#pragma once
// Entry point of the front-end module for the app and the tests.
namespace vexo {

class RaceDialogs;
class RaceTexts;

// Names the localization and dialog components for scene files and
// registers the dynamic text tables as a data asset type.
void RegisterGameUITypes();

// The dialog system (DisplayingPopup, HideNotice) and the localization
// tables (GetDynamicText) as the race's services; the app installs them.
RaceDialogs& DialogSystemRaceDialogs();
RaceTexts& LocalizationRaceTexts();

}  // namespace vexo
