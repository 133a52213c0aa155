// The window base class: a window built in code from its design's twip table, with the runtime's
// lifecycle (Load, Activate, Unload), outer geometry in twips, a menu bar built from a menu table and
// pop-up menus.
//
//     class frmAbout : public platform::Form {
//       public:
//         frmAbout() : Form("frmAbout") {
//             setDesignSize(5730, 3870);
//             auto* ok = platform::add<platform::CommandButton>(client(), "cmdOK", {.caption = "OK", ...});
//             connect(ok, &platform::CommandButton::Click, this, [this] { Unload(); });
//         }
//       protected:
//         void Form_Load() override { ... }
//     };
//     (new frmAbout)->ShowModal();
//
// A form deletes itself when it unloads; the program ends when no form is left loaded.
//
// A window is always shown whole: when it is shown, and again once the window system has framed it, a
// window that does not lie within the available area of its screen is moved into it and, unless its border
// is fixed, made no larger than that area (the resizing control then scales its controls).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <functional>

class QMenu;
class QAction;
class QEventLoop;

namespace platform {

// The areas the screens leave to windows (without panels and docks), in pixels, the primary screen's first.
QList<QRect> screenAreas();

// Where a window of outer geometry `window` (pixels) lies whole: within the area it overlaps most (the first
// when it overlaps none), moved in as little as it must and, with `shrink`, made no larger than that area.
// A window larger than the area and not shrunk keeps its top-left corner in the area.
QRect keptWhole(const QRect& window, const QList<QRect>& areas, bool shrink = true);

class Form : public QMainWindow {
    Q_OBJECT
  public:
    explicit Form(const QString& name);
    ~Form() override;

    // The client area: controls sit on it at absolute positions.
    QWidget* client() const { return client_; }
    // The designed client size; the window grows by its menu bar.
    void setDesignSize(double twipsWidth, double twipsHeight);
    float ScaleWidth() const;
    float ScaleHeight() const;

    // Outer geometry in twips (the frame included, where the window system reports one).
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // Runs `action` once, as soon as the window system has framed the shown window (from then on the outer
    // geometry counts the frame); a window that gets no frame never runs it.
    void whenFramed(std::function<void()> action);

    enum class Border { Sizable, FixedDialog };
    // FixedDialog: no resizing, no minimise/maximise buttons, no task bar entry.
    void setBorderStyle(Border border, bool minButton = true, bool maxButton = true);

    // The form's mouse pointer is the screen's (0 default, 11 hourglass).
    void setMousePointer(int pointer);
    int MousePointer() const;

    // ---- lifecycle ----
    // Modeless: loads the form if needed (load(), then Form_Load), shows it and activates it; returns at once.
    void Show();
    // Modal: as Show, then waits until the form unloads; the form that was active before is activated again.
    void ShowModal();
    // Runs Form_Unload; unless it cancels, hides the form and deletes it. The window's close box does the same.
    void Unload();
    bool isLoaded() const { return loaded_; }

    static int loadedForms();
    static Form* activeForm();
    // Called when the last loaded form unloads: the program ends. The default quits the application's event
    // loop once control gets back to it; tests install a hook to observe it.
    static void setProgramEndHook(std::function<void()> hook);

    // ---- menus ----
    // One row of the menu table: the depth (0 = on the menu bar), the item name and its caption
    // ("&" marks the access key, "-" is a separator line). Rows followed by deeper rows are menus.
    struct MenuRow {
        int level;
        QString name;
        QString caption;
    };
    void buildMenus(const QList<MenuRow>& rows);
    QMenu* menu(const QString& name) const;       // a menu or sub-menu
    QAction* menuItem(const QString& name) const; // an item (or a separator)
    // The item's Click handler, run through runHandler.
    void onMenuClick(const QString& name, std::function<void()> handler);
    // Pops the menu up at the mouse position and returns when it closes.
    void PopupMenu(QMenu* menu);
    // Tests see the pop-up through a hook instead of a real pop-up.
    static void setPopupMenuHook(std::function<void(QMenu*)> hook);

  signals:
    // Raised at the start of loading, before Form_Load (the resizing control listens to it).
    void load();

  protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload(int& cancel) { (void)cancel; }

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    bool loadForm();
    void activate();
    void applyDesignSize();
    void resizeOuter(int widthPx, int heightPx);
    bool frameKnown() const;
    void applyRequestedOuterSize();
    void runFramedAction();
    // A resize or move of the window: a waiting outer size or framed action is seen to, and the window
    // kept whole once it has its frame.
    void whenFrameChanges();
    void showWindow();
    // Moves the window, and makes it smaller where it may and must, to show it whole (keptWhole).
    void keepWhole();
    int frameExtraWidth() const;
    int frameExtraHeight() const;

    QWidget* client_;
    double designWidth_ = 0, designHeight_ = 0;
    QSize outerRequested_; // outer size asked for while the frame was not known yet
    std::function<void()> framedAction_; // waits for the window system's frame
    bool frameSettled_ = false; // the window system has framed the window (or has no frames to give)
    bool keptWholeFramed_ = false; // the window has been kept whole with its frame
    bool fixedSize_ = false;
    bool loaded_ = false;
    bool unloading_ = false;
    QEventLoop* modalLoop_ = nullptr;
};

} // namespace platform
