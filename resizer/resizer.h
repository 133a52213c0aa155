// The Resizer control: invisible while the program runs, it records the layout of every control on its
// host form and, whenever the form is resized, moves and sizes each recorded control in proportion to the
// form's new client area and, when ResizeFont is set, rescales its font.
//
// Host protocol. The control's parent is the form's client area (a QMainWindow's central widget, or the
// window itself); the form is the parent's top-level window and must offer a `load()` signal. The
// instance hears that signal (the form's Load) and the window's Resize events. Scale width and
// height are the client area's size, Width and Height the window's outer size, all in twips. The form's
// controls are the client area's named descendant widgets (not "qt_..." internals, not windows of their
// own) in creation order, depth first; Left, Top, Width and Height are their geometry in the parent,
// Font.Size their font's point size, Tag their "Tag" property.
#pragma once

#include "platform/com_abi.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace rukResizer {

// One recorded control: position and size in the host's scale units (twips), font size in points.
// A property the control lacks is recorded as 0.
struct LayoutEntry {
    QPointer<QWidget> Control;
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    float FontSize = 0;
};

// Which dimensions of a control Refresh rescales.
struct ResizeFlags {
    bool DoTop = true;
    bool DoLeft = true;
    bool DoWidth = true;
    bool DoHeight = true;
};

// A Tag beginning with "RUKRESIZE" (any case) picks the dimensions with its next four characters, an
// upper-case "Y" each for left, top, width and height; any other Tag rescales all four.
ResizeFlags ParseResizeTag(const QString& tag);

class Resizer : public QWidget {
    Q_OBJECT
  public:
    // `site` answers the ambient properties; the control sits on `parent`.
    Resizer(QWidget* parent, platform::com::IControlSite* site);
    ~Resizer() override;
    void setSite(platform::com::IControlSite* site) { site_ = site; }

    // Stored properties: plain Booleans, persisted; writing one changes nothing else.
    bool ResizeFont = false;
    bool KeepRatio = false;

    // Loads the properties from the host's design, then, while the program runs, subscribes to the host.
    void ReadProperties(platform::com::IPropertyBag* bag);
    // Saves "ResizeFont" then "KeepRatio"; a value equal to the default False is not stored.
    void WriteProperties(platform::com::IPropertyBag* bag);

    // Records the host's present client size and every control's position, size and font size.
    void Rebuild();
    // Rescales every recorded control from the recorded layout to the host's present client size.
    void Refresh();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void ParentForm_Load();

  private:
    void ParentForm_Resize();
    void Subscribe();
    bool UserMode() const;

    // Instance state (ResizeFont and KeepRatio above).
    QList<LayoutEntry> Layout;
    float BaseScaleWidth = 0;
    float BaseScaleHeight = 0;
    float AspectRatio = 0;
    QPointer<QWidget> ParentForm;
    bool InRefresh = false;

    QMetaObject::Connection loadConnection_;
    platform::com::IControlSite* site_;
    QImage Image1;
    QPoint image1Pos_;
};

} // namespace rukResizer
