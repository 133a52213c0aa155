#include "platform/forms.h"

#include "platform/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace platform {

namespace {
int g_loadedForms = 0;
QPointer<Form> g_activeForm;
std::function<void()> g_programEndHook;
std::function<void(QMenu*)> g_popupMenuHook;

// The program ends once control is back in the application's event loop and no form has been loaded
// again in the meantime (a routine may unload its last form and go on to show another one).
void endProgramWhenIdle() {
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (Form::loadedForms() > 0) return;
            if (QThread::currentThread()->loopLevel() == 0) {
                endProgramWhenIdle(); // the event loop has not started yet
                return;
            }
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}
// Menu separators as the design's menus show them: a line with room above and below it. The toolkit's own
// style gives a separator two pixels drawn in nearly the menu's own colour, and next to the menu's edge it
// cannot be seen at all.
class MenuStyle : public QProxyStyle {
  public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (isSeparator(type == CT_MenuItem, option))
            result.setHeight(std::max(result.height(), option->fontMetrics.height() / 2 + 1));
        return result;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (!isSeparator(element == CE_MenuItem, option)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect& r = option->rect;
        const int margin = option->fontMetrics.height() / 4;
        const int y = r.top() + r.height() / 2;
        painter->save();
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->drawLine(r.left() + margin, y - 1, r.right() - margin, y - 1);
        painter->setPen(option->palette.color(QPalette::Light));
        painter->drawLine(r.left() + margin, y, r.right() - margin, y);
        painter->restore();
    }

  private:
    static bool isSeparator(bool menuItem, const QStyleOption* option) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        return menuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty();
    }
};

QStyle* menuStyle() {
    static QPointer<MenuStyle> style;
    if (!style) {
        style = new MenuStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QList<QRect> screenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas.append(screen->availableGeometry());
    return areas;
}

QRect keptWhole(const QRect& window, const QList<QRect>& areas, bool shrink) {
    if (areas.isEmpty()) return window;
    QRect area = areas.first();
    qint64 most = 0;
    for (const QRect& a : areas) {
        const QRect common = a.intersected(window);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (overlap > most) {
            most = overlap;
            area = a;
        }
    }
    QRect whole = window;
    if (shrink) whole.setSize(window.size().boundedTo(area.size()));
    // Into the area from the right and the bottom first, so that a window larger than the area keeps its
    // top-left corner in it.
    whole.moveLeft(std::max(area.left(), std::min(whole.left(), area.right() + 1 - whole.width())));
    whole.moveTop(std::max(area.top(), std::min(whole.top(), area.bottom() + 1 - whole.height())));
    return whole;
}

Form::Form(const QString& name) : client_(new QWidget(this)) {
    setObjectName(name);
    client_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client_);
    // The forms decide when the program ends, not the closing of the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    setBorderStyle(Border::Sizable);
}

Form::~Form() {
    if (loaded_) --g_loadedForms;
    if (modalLoop_) modalLoop_->quit();
}

// ---- geometry --------------------------------------------------------------------------------

void Form::setDesignSize(double twipsWidth, double twipsHeight) {
    designWidth_ = twipsWidth;
    designHeight_ = twipsHeight;
    applyDesignSize();
}

void Form::applyDesignSize() {
    if (designWidth_ <= 0 || designHeight_ <= 0) return;
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    const QSize size(twipsToPixelsX(designWidth_), twipsToPixelsY(designHeight_) + menuHeight);
    outerRequested_ = QSize();
    if (fixedSize_)
        setFixedSize(size);
    else
        resize(size);
}

float Form::ScaleWidth() const {
    if (layout()) layout()->activate();
    return float(pixelsToTwipsX(client_->width()));
}

float Form::ScaleHeight() const {
    if (layout()) layout()->activate();
    return float(pixelsToTwipsY(client_->height()));
}

float Form::Left() const { return float(pixelsToTwipsX(frameGeometry().x())); }
float Form::Top() const { return float(pixelsToTwipsY(frameGeometry().y())); }
float Form::Width() const { return float(pixelsToTwipsX(frameGeometry().width())); }
float Form::Height() const { return float(pixelsToTwipsY(frameGeometry().height())); }

int Form::frameExtraWidth() const { return frameGeometry().width() - geometry().width(); }
int Form::frameExtraHeight() const { return frameGeometry().height() - geometry().height(); }

bool Form::frameKnown() const {
    return frameSettled_ || (isVisible() && (frameExtraWidth() > 0 || frameExtraHeight() > 0));
}

void Form::resizeOuter(int widthPx, int heightPx) {
    // Until the window system has framed the window its frame is unknown; the outer size is applied
    // again once it is, so what the window reports later is what was asked for.
    outerRequested_ = frameKnown() ? QSize() : QSize(widthPx, heightPx);
    const QSize size(std::max(1, widthPx - frameExtraWidth()), std::max(1, heightPx - frameExtraHeight()));
    if (fixedSize_)
        setFixedSize(size);
    else
        resize(size);
}

void Form::setLeft(double twips) { move(twipsToPixelsX(twips), frameGeometry().y()); }
void Form::setTop(double twips) { move(frameGeometry().x(), twipsToPixelsY(twips)); }
void Form::setWidth(double twips) { resizeOuter(twipsToPixelsX(twips), frameGeometry().height()); }
void Form::setHeight(double twips) { resizeOuter(frameGeometry().width(), twipsToPixelsY(twips)); }

void Form::Move(double left, double top) { move(twipsToPixelsX(left), twipsToPixelsY(top)); }

void Form::Move(double left, double top, double width, double height) {
    Move(left, top);
    resizeOuter(twipsToPixelsX(width), twipsToPixelsY(height));
}

void Form::setBorderStyle(Border border, bool minButton, bool maxButton) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    fixedSize_ = border == Border::FixedDialog;
    if (fixedSize_) {
        flags |= Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    } else {
        flags |= Qt::Window;
        if (minButton) flags |= Qt::WindowMinimizeButtonHint;
        if (maxButton) flags |= Qt::WindowMaximizeButtonHint;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    setWindowFlags(flags);
    if (fixedSize_) setFixedSize(size());
}

void Form::setMousePointer(int pointer) { Screen::setMousePointer(pointer); }
int Form::MousePointer() const { return Screen::MousePointer(); }

// ---- lifecycle -------------------------------------------------------------------------------

int Form::loadedForms() { return g_loadedForms; }
Form* Form::activeForm() { return g_activeForm; }
void Form::setProgramEndHook(std::function<void()> hook) { g_programEndHook = std::move(hook); }

bool Form::loadForm() {
    if (loaded_) return true;
    loaded_ = true;
    ++g_loadedForms;
    // The client area takes its designed size now, so that whatever the load records sees that size.
    if (layout()) layout()->activate();
    emit load();
    runHandler([this] { Form_Load(); });
    return loaded_; // Form_Load may have unloaded the form
}

void Form::activate() {
    if (g_activeForm == this) return;
    g_activeForm = this;
    runHandler([this] { Form_Activate(); });
}

void Form::applyRequestedOuterSize() {
    if (!outerRequested_.isValid() || !frameKnown()) return;
    const QSize outer = outerRequested_;
    outerRequested_ = QSize();
    frameSettled_ = true;
    if (frameGeometry().size() != outer) resizeOuter(outer.width(), outer.height());
}

void Form::keepWhole() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect frame = frameGeometry();
    const QRect window(frame.topLeft(), outerRequested_.isValid() ? outerRequested_ : frame.size());
    const QRect whole = keptWhole(window, screenAreas(), !fixedSize_);
    if (whole.topLeft() != window.topLeft()) move(whole.topLeft());
    if (whole.size() != window.size()) resizeOuter(whole.width(), whole.height());
}

void Form::showWindow() {
    keepWhole();
    show();
    applyRequestedOuterSize();
    if (outerRequested_.isValid()) {
        // A window manager frames the window a moment after it is shown (the resize or move it causes
        // applies the request); without one there is no frame to wait for.
        QTimer::singleShot(1500, this, [this] {
            frameSettled_ = true;
            applyRequestedOuterSize();
        });
    }
    activateWindow();
}

void Form::whenFramed(std::function<void()> action) { framedAction_ = std::move(action); }

void Form::runFramedAction() {
    if (!framedAction_ || !isVisible() || (frameExtraWidth() <= 0 && frameExtraHeight() <= 0)) return;
    const auto action = std::move(framedAction_);
    framedAction_ = nullptr;
    action();
}

void Form::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    whenFrameChanges();
}

void Form::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    whenFrameChanges();
}

void Form::whenFrameChanges() {
    applyRequestedOuterSize();
    runFramedAction();
    // The frame the window system has added may take the window past the screen's edge.
    if (!keptWholeFramed_ && isVisible() && (frameExtraWidth() > 0 || frameExtraHeight() > 0)) {
        keptWholeFramed_ = true;
        keepWhole();
    }
}

void Form::Show() {
    if (!loadForm()) return;
    showWindow();
    activate();
}

void Form::ShowModal() {
    const QPointer<Form> owner = g_activeForm;
    const QPointer<Form> self(this);
    if (!loadForm()) return;
    setWindowModality(Qt::ApplicationModal);
    showWindow();
    activate();
    if (self && loaded_) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (self) self->modalLoop_ = nullptr;
    }
    if (owner && owner != self && owner->loaded_) {
        owner->activateWindow();
        owner->activate();
    }
}

void Form::Unload() {
    if (!loaded_ || unloading_) return;
    int cancel = 0;
    {
        unloading_ = true;
        const auto done = qScopeGuard([this] { unloading_ = false; });
        runHandler([&] { Form_Unload(cancel); });
    }
    if (cancel != 0) return;
    loaded_ = false;
    --g_loadedForms;
    if (g_activeForm == this) g_activeForm = nullptr;
    hide();
    if (modalLoop_) modalLoop_->quit();
    deleteLater();
    if (g_loadedForms == 0) {
        if (g_programEndHook)
            g_programEndHook();
        else
            endProgramWhenIdle();
    }
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore(); // Unload hides and deletes the window unless the form cancels
    runToolkitHandler([this] { Unload(); });
}

// ---- menus -----------------------------------------------------------------------------------

void Form::buildMenus(const QList<MenuRow>& rows) {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    std::vector<QMenu*> open; // open[level] = the menu that takes rows of level + 1
    const QList<MenuRow>& table = rows;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const MenuRow& row = table[i];
        const bool isMenu = i + 1 < table.size() && table[i + 1].level > row.level;
        QMenu* parent = row.level > 0 && size_t(row.level) <= open.size() ? open[size_t(row.level) - 1] : nullptr;
        QAction* action = nullptr;
        if (isMenu) {
            QMenu* menu = parent ? parent->addMenu(row.caption) : bar->addMenu(row.caption);
            menu->setObjectName(row.name);
            menu->setSeparatorsCollapsible(false); // separators stand where the design puts them
            menu->setStyle(menuStyle());
            action = menu->menuAction();
            open.resize(size_t(row.level) + 1);
            open[size_t(row.level)] = menu;
        } else if (row.caption == QLatin1String("-")) {
            action = parent ? parent->addSeparator() : bar->addSeparator();
        } else {
            action = parent ? parent->addAction(row.caption) : bar->addAction(row.caption);
        }
        action->setObjectName(row.name);
    }
    applyDesignSize(); // the menu bar sits above the designed client area
}

QMenu* Form::menu(const QString& name) const { return findChild<QMenu*>(name); }

QAction* Form::menuItem(const QString& name) const { return findChild<QAction*>(name); }

void Form::onMenuClick(const QString& name, std::function<void()> handler) {
    QAction* item = menuItem(name);
    if (!item) {
        qWarning("%s: no menu item %s", qPrintable(objectName()), qPrintable(name));
        return;
    }
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { runToolkitHandler(handler); });
}

void Form::PopupMenu(QMenu* menu) {
    if (!menu) return;
    if (g_popupMenuHook)
        g_popupMenuHook(menu);
    else
        menu->exec(QCursor::pos());
}

void Form::setPopupMenuHook(std::function<void(QMenu*)> hook) { g_popupMenuHook = std::move(hook); }

} // namespace platform
