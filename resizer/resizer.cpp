#include "resizer/resizer.h"

#include "platform/twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <cmath>
#include <optional>

namespace rukResizer {

using namespace platform::com;

namespace {

// ---- units ------------------------------------------------------------------------------------------

using platform::twipsPerPixel;

float toTwips(int pixels, Qt::Orientation o) {
    return float(pixels * twipsPerPixel(o));
}

// The nearest whole pixel, or nothing for a value no widget can take.
std::optional<int> toPixels(float twips, Qt::Orientation o) {
    const double px = std::round(double(twips) / twipsPerPixel(o));
    if (!std::isfinite(px) || std::fabs(px) > QWIDGETSIZE_MAX) return std::nullopt;
    return int(px);
}

constexpr float kFaceTwips = 480;

// ---- the host form ----------------------------------------------------------------------------------

QWidget* clientArea(QWidget* form) {
    if (!form) return nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(form)) return main->centralWidget();
    return form;
}

// The window of `parent` when it is a form (a top-level window with a load() signal).
QWidget* parentAsForm(QWidget* parent) {
    if (!parent) return nullptr;
    QWidget* window = parent->window();
    return window->metaObject()->indexOfSignal("load()") >= 0 ? window : nullptr;
}

std::optional<float> scaleWidth(QWidget* form) {
    const QWidget* client = clientArea(form);
    if (!client) return std::nullopt;
    return toTwips(client->width(), Qt::Horizontal);
}
std::optional<float> scaleHeight(QWidget* form) {
    const QWidget* client = clientArea(form);
    if (!client) return std::nullopt;
    return toTwips(client->height(), Qt::Vertical);
}
std::optional<float> outerWidth(QWidget* form) {
    if (!form) return std::nullopt;
    return toTwips(form->frameGeometry().width(), Qt::Horizontal);
}
std::optional<float> outerHeight(QWidget* form) {
    if (!form) return std::nullopt;
    return toTwips(form->frameGeometry().height(), Qt::Vertical);
}
// Resizes the window so that its outer height becomes `twips`.
void setOuterHeight(QWidget* form, float twips) {
    const auto px = toPixels(twips, Qt::Vertical);
    if (!form || !px) return;
    const int inner = *px - (form->frameGeometry().height() - form->height());
    if (inner >= 0) form->resize(form->width(), inner);
}

// The form's controls collection.
QList<QWidget*> controlsOf(QWidget* form) {
    QList<QWidget*> controls;
    QWidget* client = clientArea(form);
    if (!client) return controls;
    for (QWidget* w : client->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!w->isWindow() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) controls.append(w);
    }
    return controls;
}

// ---- a control's properties, by name ----------------------------------------------------------------

enum class Dimension { Left, Top, Width, Height };

Qt::Orientation orientationOf(Dimension d) {
    return d == Dimension::Left || d == Dimension::Width ? Qt::Horizontal : Qt::Vertical;
}

std::optional<float> readDimension(const QWidget* c, Dimension d) {
    if (!c) return std::nullopt;
    const QRect r = c->geometry();
    const int px = d == Dimension::Left    ? r.x()
                   : d == Dimension::Top   ? r.y()
                   : d == Dimension::Width ? r.width()
                                           : r.height();
    return toTwips(px, orientationOf(d));
}

void writeDimension(QWidget* c, Dimension d, float twips) {
    const auto px = toPixels(twips, orientationOf(d));
    if (!c || !px) return;
    QRect r = c->geometry();
    switch (d) {
    case Dimension::Left:
        r.moveLeft(*px);
        break;
    case Dimension::Top:
        r.moveTop(*px);
        break;
    case Dimension::Width:
        r.setWidth(*px);
        break;
    case Dimension::Height:
        r.setHeight(*px);
        break;
    }
    const QSize before = c->size();
    c->setGeometry(r);
    // A control hears of its new size at once, shown or not (Qt would tell a hidden one only when shown).
    if (!c->isVisible() && c->size() != before) {
        QResizeEvent resized(c->size(), before);
        QCoreApplication::sendEvent(c, &resized);
    }
}

std::optional<float> readFontSize(const QWidget* c) {
    if (!c) return std::nullopt;
    const double points = c->font().pointSizeF();
    if (points <= 0) return std::nullopt; // a font sized in pixels has no point size
    return float(points);
}

// A font size must be positive; any other value is refused.
void writeFontSize(QWidget* c, float points) {
    if (!c || !std::isfinite(points) || points <= 0) return;
    QFont font = c->font();
    font.setPointSizeF(points);
    c->setFont(font);
}

QString readTag(const QWidget* c) {
    return c ? c->property("Tag").toString() : QString();
}

bool readBool(IPropertyBag* bag, const QString& name, bool defaultValue) {
    QVariant value;
    if (!bag || Failed(bag->Read(name, &value)) || !value.canConvert<bool>()) return defaultValue;
    return value.toBool();
}

void writeBool(IPropertyBag* bag, const QString& name, bool value, bool defaultValue) {
    if (bag && value != defaultValue) bag->Write(name, value);
}

// ---- the face -----------------------------------------------------------------------------------------

// 32 by 32, 8 bits per pixel: a small window with arrows pulling its corners outward.
QImage drawFace() {
    QImage face(32, 32, QImage::Format_RGB32);
    face.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&face);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, 31, 31);
    p.setPen(Qt::white);
    p.drawLine(1, 1, 30, 1);
    p.drawLine(1, 1, 1, 30);
    p.fillRect(10, 10, 12, 12, QColor(0xFF, 0xFF, 0xFF));
    p.fillRect(10, 10, 12, 3, QColor(0x00, 0x00, 0x80));
    p.setPen(QPen(QColor(0x00, 0x00, 0x80), 1));
    p.drawRect(10, 10, 11, 11);
    p.setPen(QPen(Qt::black, 1));
    const QPoint corners[] = {{4, 4}, {27, 4}, {4, 27}, {27, 27}};
    const QPoint inner[] = {{9, 9}, {22, 9}, {9, 22}, {22, 22}};
    for (int i = 0; i < 4; ++i) {
        const QPoint tip = corners[i];
        const int dx = tip.x() < 16 ? 1 : -1, dy = tip.y() < 16 ? 1 : -1;
        p.drawLine(inner[i], tip);
        p.drawLine(tip, tip + QPoint(3 * dx, 0));
        p.drawLine(tip, tip + QPoint(0, 3 * dy));
    }
    p.end();
    return face.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
}

QSize faceSize() {
    return {*toPixels(kFaceTwips, Qt::Horizontal), *toPixels(kFaceTwips, Qt::Vertical)};
}

} // namespace

// ---- ParseResizeTag -------------------------------------------------------------------------------------

ResizeFlags ParseResizeTag(const QString& tag) {
    ResizeFlags flags;
    if (tag.isEmpty()) return flags;
    if (tag.left(9).toUpper() != QLatin1String("RUKRESIZE")) return flags;
    const auto yes = [&](qsizetype i) { return i < tag.size() && tag.at(i) == u'Y'; };
    flags.DoLeft = yes(9);
    flags.DoTop = yes(10);
    flags.DoWidth = yes(11);
    flags.DoHeight = yes(12);
    return flags;
}

// ---- Resizer ----------------------------------------------------------------------------------------------

Resizer::Resizer(QWidget* parent, IControlSite* site) : QWidget(parent), site_(site), Image1(drawFace()) {
    setFocusPolicy(Qt::NoFocus);
    resize(faceSize());
}

Resizer::~Resizer() {
    if (ParentForm) ParentForm->removeEventFilter(this);
}

bool Resizer::UserMode() const {
    QVariant mode;
    if (site_ && Succeeded(site_->GetAmbient(QStringLiteral("UserMode"), &mode)) && mode.isValid())
        return mode.toBool();
    return true;
}

void Resizer::ReadProperties(IPropertyBag* bag) {
    ResizeFont = readBool(bag, QStringLiteral("ResizeFont"), false);
    KeepRatio = readBool(bag, QStringLiteral("KeepRatio"), false);
    if (UserMode()) Subscribe();
}

void Resizer::WriteProperties(IPropertyBag* bag) {
    writeBool(bag, QStringLiteral("ResizeFont"), ResizeFont, false);
    writeBool(bag, QStringLiteral("KeepRatio"), KeepRatio, false);
}

// Takes the parent as a form and listens to its Load and Resize. A parent that is not a form leaves
// things as they were.
//
// The form's Resize is heard on the window itself: Qt gives the window's layout the event before any
// filter, so the client area has its new size by then. (Heard on the client area it would arrive from
// inside the window's layout pass, where a KeepRatio height change is laid out only later.)
void Resizer::Subscribe() {
    QWidget* form = parentAsForm(parentWidget());
    if (!form || form == ParentForm) return;
    disconnect(loadConnection_);
    if (ParentForm) ParentForm->removeEventFilter(this);
    ParentForm = form;
    const QMetaObject* host = form->metaObject();
    loadConnection_ = connect(form, host->method(host->indexOfSignal("load()")), this,
                              metaObject()->method(metaObject()->indexOfSlot("ParentForm_Load()")));
    form->installEventFilter(this);
}

bool Resizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ParentForm && event->type() == QEvent::Resize) ParentForm_Resize();
    return false;
}

void Resizer::ParentForm_Load() {
    BaseScaleWidth = 0;
    const auto height = outerHeight(ParentForm), width = outerWidth(ParentForm);
    if (height && width && *width != 0) AspectRatio = *height / *width;
}

void Resizer::ParentForm_Resize() {
    if (BaseScaleWidth == 0)
        Rebuild();
    else
        Refresh();
}

// Every step runs on when the one before could not be done.
void Resizer::Rebuild() {
    if (!UserMode()) return;
    Subscribe();
    if (!ParentForm) return; // without a host every further step fails
    if (const auto w = scaleWidth(ParentForm)) BaseScaleWidth = *w;
    if (const auto h = scaleHeight(ParentForm)) BaseScaleHeight = *h;
    const QList<QWidget*> controls = controlsOf(ParentForm);
    QList<LayoutEntry> layout(controls.size());
    for (qsizetype i = 0; i < controls.size(); ++i) {
        LayoutEntry& e = layout[i];
        e.Control = controls[i];
        e.Left = readDimension(e.Control, Dimension::Left).value_or(0);
        e.Top = readDimension(e.Control, Dimension::Top).value_or(0);
        e.Width = readDimension(e.Control, Dimension::Width).value_or(0);
        e.Height = readDimension(e.Control, Dimension::Height).value_or(0);
        e.FontSize = readFontSize(e.Control).value_or(0);
    }
    Layout = layout;
}

void Resizer::Refresh() {
    if (InRefresh) return;
    if (!UserMode()) return;
    if (BaseScaleWidth == 0) return;
    if (KeepRatio) {
        InRefresh = true; // the height change raises the host's Resize at once
        if (const auto width = outerWidth(ParentForm)) setOuterHeight(ParentForm, *width * AspectRatio);
        InRefresh = false;
    }

    // Every step from here runs on when the one before could not be done.
    std::optional<float> factorX, factorY, fontFactor;
    if (const auto w = scaleWidth(ParentForm)) factorX = *w / BaseScaleWidth;
    if (const auto h = scaleHeight(ParentForm); h && BaseScaleHeight != 0) factorY = *h / BaseScaleHeight;
    if (factorX && factorY)
        fontFactor = *factorX < *factorY ? *factorX : *factorY;
    else
        fontFactor = factorX ? factorX : factorY;

    // A copy: whatever a control does when it is moved, the pass runs over the layout it started with.
    const QList<LayoutEntry> layout = Layout;
    for (const LayoutEntry& e : layout) {
        const ResizeFlags flags = ParseResizeTag(readTag(e.Control));
        if (ResizeFont && fontFactor) writeFontSize(e.Control, *fontFactor * e.FontSize);
        if (flags.DoLeft && factorX) writeDimension(e.Control, Dimension::Left, *factorX * e.Left);
        if (flags.DoTop && factorY) writeDimension(e.Control, Dimension::Top, *factorY * e.Top);
        if (flags.DoWidth && factorX) writeDimension(e.Control, Dimension::Width, *factorX * e.Width);
        if (flags.DoHeight && factorY) writeDimension(e.Control, Dimension::Height, *factorY * e.Height);
    }
}

// The control always takes its image's size, whatever size it is given.
void Resizer::resizeEvent(QResizeEvent*) {
    image1Pos_ = QPoint(0, 0);
    const QSize face = faceSize();
    if (width() != face.width()) resize(face.width(), height());
    if (height() != face.height()) resize(width(), face.height());
}

void Resizer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QRect(image1Pos_, faceSize()), Image1);
}

} // namespace rukResizer
