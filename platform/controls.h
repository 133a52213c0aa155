// The intrinsic controls the windows are built from: labels, text boxes, buttons, frames, list and combo
// boxes, images and lines. Each is a Qt widget whose objectName is its design name; geometry, colours and
// fonts are given in the design's units (twips, colour values &HBBGGRR or system colours &H800000xx).
//
// A control is created from one row of its window's design table:
//
//     add<CommandButton>(client(), "cmdOUT", {.caption = "Lend It", .at = {7560, 3405, 1700, 400},
//                                             .font = {"MS Sans Serif", 9.75, Bold},
//                                             .tip = "Lend Film to Borrower", .enabled = false});
//
// Events are Qt signals (Click, Change, KeyPress, MouseDown); they are raised through runHandler, so an
// untrapped error in a handler ends the program the way the runtime does.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <vector>

class QShortcut;

namespace platform {

// ---- colours ---------------------------------------------------------------------------------
// A design colour value: &HBBGGRR, or a system colour &H800000nn.
using ColorValue = std::uint32_t;
constexpr ColorValue DefaultColor = 0xFFFFFFFFu; // "leave the control's own default"
// The back colour of a control that paints no background of its own: its container's shows through (a
// label's default).
constexpr ColorValue ContainerColor = 0xFFFFFFFEu;
constexpr ColorValue vbMenuBar = 0x80000004u;
constexpr ColorValue vbWindowBackground = 0x80000005u;
constexpr ColorValue vbWindowText = 0x80000008u;
constexpr ColorValue vbTitleBarText = 0x80000009u;
constexpr ColorValue vbButtonFace = 0x8000000Fu;
constexpr ColorValue vbButtonText = 0x80000012u;

// The colour a design value stands for; system colours come from the application's palette.
QColor toQColor(ColorValue value);

// ---- fonts -----------------------------------------------------------------------------------
enum FontStyle { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

struct Font {
    QString name = QStringLiteral("MS Sans Serif");
    double size = 8.25; // points
    int style = Regular;
};

// The Qt font for a design font; the Windows families map to the fonts on this machine.
QFont toQFont(const Font& font);

// ---- one row of a design table ---------------------------------------------------------------
struct Place {
    double left = 0, top = 0, width = 0, height = 0; // twips, relative to the container
};

enum class Align { Left, Right, Center };

struct Row {
    QString caption{}; // caption or text
    Place at{};
    Font font{};
    ColorValue fore = DefaultColor;
    ColorValue back = DefaultColor;
    Align align = Align::Left;
    QString tip{};
    bool visible = true;
    bool enabled = true;
};

// Mouse pointers of a control: 0 default, 11 hourglass, 99 the design's own icon.
enum ControlPointer { PointerDefault = 0, PointerHourglass = 11, PointerCustom = 99 };

namespace detail {
float twipsLeft(const QWidget* w);
float twipsTop(const QWidget* w);
float twipsWidth(const QWidget* w);
float twipsHeight(const QWidget* w);
void placeInTwips(QWidget* w, double left, double top, double width, double height);
// Gives the control a whole palette of its own (the application's, with its back and fore colour), so
// that a container's colours - a frame's caption colour - do not leak into it. With ContainerColor the
// control paints no background.
void setColors(QWidget* w, QPalette::ColorRole backRole, ColorValue back, QPalette::ColorRole foreRole,
               ColorValue fore);
// The back colour of the nearest container that has one of its own; a window's client area has the
// button face.
ColorValue containerBackColor(const QWidget* w);
void setPointer(QWidget* w, int pointer);
} // namespace detail

// What every control has, on top of its Qt widget. Geometry is the widget's own (pixels are the truth,
// twips are computed from them), relative to the container.
template <class W, QPalette::ColorRole BackRole, QPalette::ColorRole ForeRole, ColorValue DefaultBack,
          ColorValue DefaultFore>
class Control : public W {
  public:
    explicit Control(QWidget* parent) : W(parent) {}

    float Left() const { return detail::twipsLeft(this); }
    float Top() const { return detail::twipsTop(this); }
    float Width() const { return detail::twipsWidth(this); }
    float Height() const { return detail::twipsHeight(this); }
    void setLeft(double v) { detail::placeInTwips(this, v, Top(), Width(), Height()); }
    void setTop(double v) { detail::placeInTwips(this, Left(), v, Width(), Height()); }
    void setWidth(double v) { detail::placeInTwips(this, Left(), Top(), v, Height()); }
    void setHeight(double v) { detail::placeInTwips(this, Left(), Top(), Width(), v); }
    void Move(double left, double top, double width, double height) {
        detail::placeInTwips(this, left, top, width, height);
    }

    ColorValue BackColor() const { return back_ == ContainerColor ? detail::containerBackColor(this) : back_; }
    void setBackColor(ColorValue value) {
        back_ = value == DefaultColor ? DefaultBack : value;
        detail::setColors(this, BackRole, back_, ForeRole, fore_);
    }
    ColorValue ForeColor() const { return fore_; }
    void setForeColor(ColorValue value) {
        fore_ = value == DefaultColor ? DefaultFore : value;
        detail::setColors(this, BackRole, back_, ForeRole, fore_);
    }

    using W::setFont;
    void setFont(const Font& font) { W::setFont(toQFont(font)); }
    bool FontBold() const { return this->font().bold(); }
    void setFontBold(bool bold) {
        QFont f = this->font();
        f.setBold(bold);
        W::setFont(f);
    }

    // The control's own settings, whatever its container's state.
    bool Enabled() const { return this->isEnabledTo(this->parentWidget()); }
    bool Visible() const { return this->isVisibleTo(this->parentWidget()); }

    QString ToolTipText() const { return this->toolTip(); }
    void setToolTipText(const QString& tip) { this->setToolTip(tip); }
    QString Tag() const { return this->property("Tag").toString(); }
    void setTag(const QString& tag) { this->setProperty("Tag", tag); }

    int MousePointer() const { return pointer_; }
    void setMousePointer(int pointer) {
        pointer_ = pointer;
        detail::setPointer(this, pointer);
    }

    void SetFocus() { this->setFocus(Qt::OtherFocusReason); }

    // Applies the common columns of a design row; the caption is the subclass's business.
    void applyRow(const Row& row) {
        Move(row.at.left, row.at.top, row.at.width, row.at.height);
        setFont(row.font);
        setForeColor(row.fore);
        setBackColor(row.back);
        this->setToolTip(row.tip);
        this->setEnabled(row.enabled);
        this->setVisible(row.visible);
    }

  private:
    ColorValue back_ = DefaultBack;
    ColorValue fore_ = DefaultFore;
    int pointer_ = PointerDefault;
};

using EditControl = Control<QLineEdit, QPalette::Base, QPalette::Text, vbWindowBackground, vbWindowText>;
using MultiLineControl =
    Control<QPlainTextEdit, QPalette::Base, QPalette::Text, vbWindowBackground, vbWindowText>;
using ListControl = Control<QListView, QPalette::Base, QPalette::Text, vbWindowBackground, vbWindowText>;
using ComboControl = Control<QComboBox, QPalette::Base, QPalette::Text, vbWindowBackground, vbWindowText>;
using LabelControl = Control<QLabel, QPalette::Window, QPalette::WindowText, ContainerColor, vbButtonText>;
using ButtonControl = Control<QPushButton, QPalette::Button, QPalette::ButtonText, vbButtonFace, vbButtonText>;
using FrameControl = Control<QGroupBox, QPalette::Window, QPalette::WindowText, vbButtonFace, vbButtonText>;
using PlainControl = Control<QWidget, QPalette::Window, QPalette::WindowText, vbButtonFace, vbWindowText>;

// Creates a control of kind T named `name` on `parent` (a window's client area or a frame) from a design row.
template <class T>
T* add(QWidget* parent, const QString& name, const Row& row) {
    auto* control = new T(parent);
    control->setObjectName(name);
    control->applyRow(row);
    return control;
}

// ---- text box --------------------------------------------------------------------------------
// A single-line text box. Change is raised on every change of the text - typed, pasted or set in code -
// before setText returns; setting the text it already holds raises none. KeyPress hands the typed
// character's code (8 backspace, 13 Enter, 27 Esc, 1-26 Ctrl+letter) by reference: a handler that sets it to 0
// drops the key, another code types that character instead; characters an input method hands over are
// typed keys too, each passed through KeyPress. The editing keys (select all, copy, cut, paste, undo,
// redo) raise no KeyPress: they act on the box, and what a paste brings raises Change.
// The box holds one line, whatever way the text comes in (typed, pasted, dropped or set in code): as
// platform::oneLineText gives it - line breaks and tabs as blanks, no other control character, composed.
class TextBox : public EditControl {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr);
    void applyRow(const Row& row);

    QString Text() const { return text(); }
    void setText(const QString& text);
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    // Where the selection starts; the caret when nothing is selected.
    int SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
    void setSelStart(int position);

  signals:
    void Change();
    void KeyPress(int& keyAscii);
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in twips.
    void MouseDown(int button, int shift, float x, float y);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// A multi-line text box with both scroll bars. Its text keeps the design's line ends (carriage return and
// line feed).
class MultiLineTextBox : public MultiLineControl {
    Q_OBJECT
  public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);
    void applyRow(const Row& row);

    QString Text() const;
    void setText(const QString& text);
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
};

// ---- list box --------------------------------------------------------------------------------
class ListModel;

// A list box. A sorted one keeps its entries in ascending order without regard to case
// (platform::compareCaseBlind; entries that compare equal stay in the order they were added); each entry
// keeps its item data through the sort.
// Click is raised when the user selects an entry with the left mouse button or the keyboard, never when
// code selects one through selectString; other mouse buttons do nothing.
class ListBox : public ListControl {
    Q_OBJECT
  public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;
    void applyRow(const Row& row);

    bool Sorted() const;
    void setSorted(bool sorted); // set before the first entry is added
    // An entry with its item data (a value the program keeps with it, as ItemData).
    void AddItem(const QString& item, const QVariant& itemData = {});
    // Many entries at once, sorted once; itemData, when given, holds one value per entry.
    void AddItems(const QStringList& items, const QVariantList& itemData = {});
    void Clear(); // also scrolls back to the top
    QVariant ItemData(int index) const; // invalid when the entry has none
    int ListCount() const;
    int ListIndex() const; // the selected entry, -1 when none
    QString List(int index) const;
    QString Text() const; // the selected entry, "" when none

    // Selects the first entry that begins with `text` (without regard to case: the entry's case-blind key
    // begins with the text's, platform::caseBlindKey), searching from the entry
    // after `startIndex` to the end and then from the top (-1 searches from the top), and scrolls to it.
    // Raises no Click. Returns its index, or -1 with the selection unchanged when no entry begins with the
    // text (an empty text matches none).
    int selectString(int startIndex, const QString& text);

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void raiseClick();
    ListModel* model_;
};

// ---- combo box -------------------------------------------------------------------------------
// A sorted drop-down combo box with an edit field, its entries in the list box's order (without regard to
// case, platform::compareCaseBlind). Click is raised when the user picks an entry. The mouse wheel steps
// through the entries only while the box has the focus: a wheel turned over it while the user works
// elsewhere neither takes the focus nor picks anything.
class ComboBox : public ComboControl {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr);
    void applyRow(const Row& row);

    // An entry with its item data (a value the program keeps with it, as ItemData).
    void AddItem(const QString& item, const QVariant& itemData = {});
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const { return itemText(index); }
    // The entry picked (-1 when none) and the item data of an entry (invalid when it has none).
    int ListIndex() const { return currentIndex(); }
    QVariant ItemData(int index) const { return itemData(index); }
    QString Text() const { return currentText(); }
    void setText(const QString& text) { setEditText(text); }

  signals:
    void Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    std::vector<QString> keys_; // the entries' case-blind sort keys, in the entries' order
    bool enterPressed_ = false; // Enter in the edit field picks nothing
};

// ---- label -----------------------------------------------------------------------------------
// A label of fixed size (no auto-size); the design's multi-line labels call setWordWrap(true). Unless the
// design gives it a back colour, it is drawn on its container's: a label inside a frame shows no rectangle
// of its own.
//
// The whole caption is always shown. The fonts on this system stand in for the design's and many are wider,
// so a caption that its font would draw wider than the label's box (or, on a multi-line label, taller) is
// drawn in that font narrowed just enough to fit, and where even three quarters of its width is too wide, in
// the narrowed font made smaller just enough. A caption that fits is drawn in the label's own font. Line ends
// in a caption (CR LF, CR or LF) start a new line, as in a message box; any other control character is drawn
// as a blank. Caption() gives back the caption as it was set.
class Label : public LabelControl {
    Q_OBJECT
  public:
    explicit Label(QWidget* parent = nullptr);
    void applyRow(const Row& row);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    void setAlignment(Align align);
    // The font the caption is drawn in now.
    QFont drawnFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString shownText() const;
    int textFlags() const;

    // The last fit worked out, and what it was worked out for.
    struct Fit {
        QString text;
        QFont font;
        QSize box;
        int flags = 0;
        QFont drawn;
    };
    mutable Fit fit_;
};

// ---- command button --------------------------------------------------------------------------
class CommandButton : public ButtonControl {
    Q_OBJECT
  public:
    explicit CommandButton(QWidget* parent = nullptr);
    void applyRow(const Row& row);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // The window's cancel button: Esc clicks it.
    void setCancel(bool cancel);

  signals:
    void Click();

  private:
    QShortcut* escape_ = nullptr;
};

// ---- frame -----------------------------------------------------------------------------------
// A frame with a caption; its fore colour is the caption's colour. Its etched border starts at the
// middle of the caption's line: the top line runs through the caption, broken behind its text. Controls
// inside it are placed relative to its top-left corner, so the places of the design fall inside the border.
class Frame : public FrameControl {
    Q_OBJECT
  public:
    explicit Frame(QWidget* parent = nullptr);
    void applyRow(const Row& row);
    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// ---- image -----------------------------------------------------------------------------------
// A picture stretched to the control's size.
class Image : public LabelControl {
    Q_OBJECT
  public:
    explicit Image(QWidget* parent = nullptr);
    void applyRow(const Row& row);
    void setPicture(const QPixmap& picture) { setPixmap(picture); }
};

// ---- line ------------------------------------------------------------------------------------
// A line between two points given in twips of the container; its fore colour is the line's colour.
class Line : public PlainControl {
    Q_OBJECT
  public:
    explicit Line(QWidget* parent = nullptr);
    void applyRow(const Row& row); // .at = {x1, y1, x2, y2}
    void setPoints(double x1, double y1, double x2, double y2);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint from_, to_; // in the widget's own pixels
};

} // namespace platform
