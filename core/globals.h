// ZantivGlobals: what the screens share - the window geometry carried from screen to screen, the
// title of the screens' message boxes, the record screens' state - and the start-up routine.
#pragma once

#include <QString>
#include <cstdint>

namespace ZantivGlobals {

// Shared window geometry, twips.
extern std::int32_t ScreenHeight;
extern std::int32_t ScreenLeft;
extern std::int32_t ScreenTop;
extern std::int32_t ScreenWidth;
extern bool ScreenPositionLoaded;

extern QString MessageTitle;

// Record-screen state.
extern bool RecordActive;
extern QString SelectedName;
extern bool EntryPending;
extern QString BlankFieldName;
extern bool LengthsValid;
extern QString NameBeforeEdit;

// "1.22 Build 173": major, ".", minor, " Build ", revision.
QString VersionText(int major, int minor, int revision);
QString VersionText();

// The start-up routine: checks the program folder for kobu120.mdb and kobu.mdb and goes one of four ways.
void Main();

// Puts every module variable back to its start value (tests only; the program never resets them).
void ResetForTests();

} // namespace ZantivGlobals
