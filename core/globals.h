// ZantivGlobals: what the screens share - the window geometry carried from screen to screen, the
// title of the screens' message boxes, the record screens' state - and the start-up routine.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QWidget;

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

// ---- helpers for messages, keystrokes and quotes ------------------------------------------------
// Each shows its box with the critical icon, an OK button and the title MessageTitle.

// "Oops! That was not supposed to happen!" - a row that must exist was not found; ends the program.
[[noreturn]] void ShowUnexpectedError();
// BlankFieldName followed by " can NOT be Blank!", then "Please Try Again!".
void ShowBlankFieldError();
// Every apostrophe becomes a backquote, then every double quote two backquotes.
QString ReplaceQuotes(const QString& text);
// Keystroke filter for name boxes: a lower-case letter at the start of the box or after a character
// below "!" becomes its capital. `control` is the box being typed into (its caret and text are read).
int CapitaliseWordStart(QWidget* control, int keyAscii);
// Clears LengthsValid and shows "(", the text, ") Maximum characters for " and the rule.
void ShowTooLongError(const QString& text, const QString& rule);
// Keystroke filter for the cost box: only backspace, tab, Enter, ",", ".", the digits 0 to 9, and the
// region's own digits, decimal point and group separator pass; any other key is reported and dropped (set
// to 0).
void FilterNumericKey(int& keyAscii);
// Runs FilterNumericKey over every character; sets `refused` at the first refused one and stops.
void CheckNumericText(const QString& text, bool& refused);

// The Windows list-box message that Auto Find sends with SendMessageA.
constexpr int LB_SELECTSTRING = 0x18C;
// Sends a window message; only LB_SELECTSTRING to a list box is understood here: it selects the first
// entry that begins with the text, searched from the entry after wParam. The result is not read.
long SendMessageA(QWidget* window, int message, long wParam, const QString& lParam);

// Converts a window value in twips to a 32-bit whole number: nearest, an exact half to the even neighbour.
std::int32_t RoundTwips(double value);

// "1.22 Build 173": major, ".", minor, " Build ", revision.
QString VersionText(int major, int minor, int revision);
QString VersionText();

// The start-up routine: refuses a second copy of the program on the same program folder, settles into
// its file whatever a crash or another program left beside kobu.mdb, kobuo.mdb or kobu120.mdb (an
// unfinished change, changes kept in a -wal), then checks the program folder for kobu120.mdb and kobu.mdb and goes one of four ways - unless the
// upgrade's mark says an upgrade was started and not finished, which the upgrade window then finishes.
void Main();

// The mark the upgrade window writes in the program folder before its first move and removes after its
// last step. Only a file of this name holding exactly this text is the mark (a link is not).
extern const QString kUpgradeMarkName;
extern const QByteArray kUpgradeMarkText;
bool UpgradeMarkStands();

// Puts every module variable back to its start value (tests only; the program never resets them).
void ResetForTests();

} // namespace ZantivGlobals

// DyZip: holds the restore's overwrite answer (6 Yes, 7 No, 5 Yes to all, 2 Cancel; 0 at start).
namespace DyZip {
extern std::int16_t OverwriteAnswer;
// Repaints the window at once.
void UpdateWindow(QWidget* window);
} // namespace DyZip
