// The forms runtime's program-wide services: message boxes, program end, run-time error report,
// the application and screen objects, the mouse pointer and pending-event processing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QWidget;

namespace platform {

// ---- message boxes -------------------------------------------------------------------------
enum MsgBoxFlag {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};
enum MsgBoxAnswer { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

struct MsgBoxCall {
    QString text;
    int flags = 0;
    QString title;
};
using MsgBoxResponder = std::function<int(const MsgBoxCall&)>;

// Shows a modal box and returns the answer (1 OK, 2 Cancel - also when the box is closed -, 6 Yes, 7 No).
int MsgBox(const QString& text, int flags, const QString& title);
// Tests answer boxes through a responder instead of real dialogs; an empty one restores the dialogs.
void setMsgBoxResponder(MsgBoxResponder responder);

// Lines of a message joined by carriage return and line feed.
QString joinLines(const QStringList& lines);

// ---- program end and run-time errors -------------------------------------------------------
// Thrown by a test's end hook so that the handler that called End unwinds.
struct ProgramEnded {};

// Ends the program at once; no unload handling runs.
[[noreturn]] void End();
// Tests replace the real end with a hook that records it and throws ProgramEnded.
void setEndHook(std::function<void()> hook);

// An error no handler traps: the runtime reports it and ends the program.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int number, const QString& description);
    int number() const { return number_; }
    QString description() const { return description_; }

  private:
    int number_;
    QString description_;
};

// Shows the run-time error box naming the error, then ends the program.
[[noreturn]] void reportRuntimeError(const RuntimeError& error);

// Runs an event handler the way the runtime does: an untrapped error is reported and ends the program;
// a test's ProgramEnded stops here, at the edge of the handler.
void runHandler(const std::function<void()>& handler);

// Runs an event handler that the toolkit raises from inside its own code (a click() or trigger() made by
// the program, a text set in code). A test's end is not unwound through the toolkit's frames: it is held
// and passed on as soon as control is back in the program's code - by passOnEnd right after the toolkit
// call, else when the enclosing handler returns.
void runToolkitHandler(const std::function<void()>& handler);
void passOnEnd();

// ---- application object --------------------------------------------------------------------
namespace App {
QString Path();                      // the program folder, without a trailing separator
void setPath(const QString& folder); // tests point it at a temporary folder
QString Title();
constexpr int Major = 1;
constexpr int Minor = 22;
constexpr int Revision = 173;
} // namespace App

// ---- screen object -------------------------------------------------------------------------
namespace Screen {
double TwipsPerPixelX();
double TwipsPerPixelY();
int Width();  // twips
int Height(); // twips
QWidget* ActiveControl();
enum Pointer { vbDefault = 0, vbHourglass = 11 };
void setMousePointer(int pointer);
int MousePointer();
} // namespace Screen

// Twips <-> device pixels at the screen's logical resolution.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);

// Lets the waiting window events run once, then returns.
void DoEvents();

} // namespace platform
