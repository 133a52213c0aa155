/*
 * Provides the forms runtime's program-wide services. MsgBox goes to a test responder when one is
 * set, and otherwise shows a modal MessageBox. End either calls a hook and throws ProgramEnded, or
 * exits at once. runHandler turns an untrapped exception into a run-time error box followed by
 * End, and counts nesting so that only the outermost handler stops ProgramEnded. An end raised
 * under runToolkitHandler waits in g_endHeld until passOnEnd rethrows it inside a handler.
 */
#include "platform/runtime.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QShowEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
MsgBoxResponder g_responder;
std::function<void()> g_endHook;
QString g_appPath;
// The pointer last set; setMousePointer compares against it so that hourglass override cursors are
// pushed and popped in pairs.
int g_pointer = Screen::vbDefault;
// The number of runHandler calls now on the stack, kept by its Depth guard.
int g_handlerDepth = 0;
bool g_endHeld = false; // an end held back from the toolkit's frames

QMessageBox::Icon iconFor(int flags) {
    // Bits 0x70 hold the icon: vbExclamation + vbOKCancel = 49, and 49 & 0x70 = 48, which gives
    // Warning.
    switch (flags & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A message box that shows each line of its text as written and is wide enough for its title. The
// toolkit's box wraps every line wider than half the screen (at most 500 pixels) and lets a long title be
// cut off; this one wraps only a line that would not fit on the screen.
class MessageBox : public QMessageBox {
  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // the toolkit sizes the box here
        fitLinesAndTitle();
    }

  private:
    void fitLinesAndTitle() {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !layout()) return;
        const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        // The room the box takes around its label after the toolkit's sizing, added back once the
        // label's width is chosen.
        const int margins = width() - label->width();
        // Unwrapped, the layout's minimum width is the widest line plus the margins.
        label->setWordWrap(false);
        label->setMinimumWidth(0);
        layout()->activate();
        int lineWidth = layout()->totalMinimumSize().width();
        if (lineWidth > available.width()) {
            label->setWordWrap(true); // a line wider than the screen wraps at the screen's edge
            lineWidth = available.width();
        }
        // For example, on a 1920-pixel screen with 600-pixel lines and an 800-pixel title, the box
        // is 800 wide.
        const int boxWidth = std::min(available.width(), std::max(lineWidth, titleWidth()));
        label->setMinimumWidth(std::max(0, boxWidth - margins));
        layout()->activate();
        // A wrapped label's height depends on its width, so the height is asked for at the chosen
        // width.
        const int boxHeight = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(boxWidth)
                                                             : layout()->totalMinimumSize().height();
        setFixedSize(boxWidth, boxHeight);
    }

    // The width the window's title bar needs for the title in a bold face, with room for the window's
    // icon and its buttons.
    int titleWidth() const {
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(windowTitle()) + 6 * metrics.height();
    }
};

int showDialog(const QString& text, int flags, const QString& title) {
    MessageBox box;
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // the text is shown as it stands, whatever names it quotes
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setIcon(iconFor(flags));
    QList<std::pair<QPushButton*, int>> buttons;
    auto add = [&](const QString& caption, QMessageBox::ButtonRole role, int answer) {
        buttons.append({box.addButton(caption, role), answer});
    };
    // The low three bits choose the buttons; any other value, such as 2 or 3, falls back to a lone
    // OK.
    switch (flags & 0x7) {
    case vbOKCancel:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, vbOK);
        add(QStringLiteral("Cancel"), QMessageBox::RejectRole, vbCancel);
        break;
    case vbYesNo:
        add(QStringLiteral("&Yes"), QMessageBox::YesRole, vbYes);
        add(QStringLiteral("&No"), QMessageBox::NoRole, vbNo);
        break;
    default:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, vbOK);
        break;
    }
    // vbDefaultButton2 counts only when a second button exists; an OK box keeps OK as its default.
    const int defaultIndex = (flags & vbDefaultButton2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex].first);
    // Closing an OK/Cancel box answers Cancel; an OK box answers OK.
    box.setEscapeButton(buttons.last().first);
    // An hourglass override would show over the box, so an arrow is pushed on top and popped
    // afterwards, which brings the hourglass back.
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (hourglass) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (hourglass) QApplication::restoreOverrideCursor();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    // This is reached only when no listed button was clicked.
    return (flags & 0x7) == vbOKOnly ? vbOK : vbCancel;
}

} // namespace

int MsgBox(const QString& text, int flags, const QString& title) {
    // A set responder answers every box and no dialog is shown.
    if (g_responder) return g_responder(MsgBoxCall{text, flags, title});
    return showDialog(text, flags, title);
}

void setMsgBoxResponder(MsgBoxResponder responder) { g_responder = std::move(responder); }

QString joinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

void End() {
    // With a hook set, End still never returns: ProgramEnded is thrown after the hook runs.
    if (g_endHook) {
        g_endHook();
        throw ProgramEnded{};
    }
    // std::_Exit skips stream flushing and exit handlers, so buffered output is written first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void setEndHook(std::function<void()> hook) { g_endHook = std::move(hook); }

RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

void reportRuntimeError(const RuntimeError& error) {
    MsgBox(QStringLiteral("Run-time error '%1':\r\n\r\n%2").arg(error.number()).arg(error.description()),
           vbCritical, App::Title());
    End();
}

void runHandler(const std::function<void()>& handler) {
    struct Depth {
        Depth() { ++g_handlerDepth; }
        ~Depth() { --g_handlerDepth; }
    };
    // Depth has already counted this call, so a depth of 1 means no handler encloses it.
    auto outermost = [] { return g_handlerDepth == 1; };
    Depth depth;
    // The outer try exists because reportRuntimeError calls End, which can itself throw
    // ProgramEnded from inside a catch block.
    try {
        try {
            handler();
            // An end held by a toolkit call made during the handler is thrown here, before the
            // handler counts as done.
            passOnEnd();
        } catch (const RuntimeError& e) {
            reportRuntimeError(e);
        } catch (const std::bad_alloc&) {
            reportRuntimeError(RuntimeError(7, QStringLiteral("Out of memory")));
        } catch (const std::exception& e) {
            // Any other standard exception is reported as error 5 with its own message.
            reportRuntimeError(RuntimeError(5, QString::fromLocal8Bit(e.what())));
        }
    } catch (const ProgramEnded&) {
        // Inner handlers pass the end on, so everything the program was doing unwinds.
        if (!outermost()) throw;
    }
}

void runToolkitHandler(const std::function<void()>& handler) {
    try {
        runHandler(handler);
    } catch (const ProgramEnded&) {
        // The end waits until passOnEnd runs inside a program handler.
        g_endHeld = true;
    }
}

void passOnEnd() {
    // Outside every handler (depth 0) the end stays held.
    if (!g_endHeld || g_handlerDepth == 0) return;
    g_endHeld = false;
    throw ProgramEnded{};
}

namespace App {
QString Path() {
    if (!g_appPath.isEmpty()) return g_appPath;
    return QCoreApplication::applicationDirPath();
}
void setPath(const QString& folder) {
    g_appPath = folder;
    while (g_appPath.size() > 1 && (g_appPath.endsWith(u'/') || g_appPath.endsWith(u'\\'))) g_appPath.chop(1);
}
QString Title() { return QStringLiteral("kobu"); }
} // namespace App

namespace Screen {
double TwipsPerPixelX() { return twipsPerPixel(Qt::Horizontal); }
double TwipsPerPixelY() { return twipsPerPixel(Qt::Vertical); }
int Width() {
    auto* s = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed size is returned.
    return s ? int(std::lround(s->geometry().width() * TwipsPerPixelX())) : 15360;
}
int Height() {
    auto* s = QGuiApplication::primaryScreen();
    return s ? int(std::lround(s->geometry().height() * TwipsPerPixelY())) : 11520;
}
QWidget* ActiveControl() { return QApplication::focusWidget(); }
void setMousePointer(int pointer) {
    if (pointer == g_pointer) return;
    // Leaving the hourglass pops the override cursor pushed when it was set; only the hourglass
    // pushes one.
    if (g_pointer == vbHourglass) QApplication::restoreOverrideCursor();
    g_pointer = pointer;
    if (g_pointer == vbHourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
}
int MousePointer() { return g_pointer; }
} // namespace Screen

// At 15 twips per pixel, 1440 twips gives 96 pixels; results are rounded to the nearest pixel.
int twipsToPixelsX(double twips) { return int(std::lround(twips / Screen::TwipsPerPixelX())); }
int twipsToPixelsY(double twips) { return int(std::lround(twips / Screen::TwipsPerPixelY())); }
double pixelsToTwipsX(int pixels) { return pixels * Screen::TwipsPerPixelX(); }
double pixelsToTwipsY(int pixels) { return pixels * Screen::TwipsPerPixelY(); }

// Runs the events already waiting once and does not wait for new ones.
void DoEvents() { QCoreApplication::processEvents(); }

} // namespace platform
