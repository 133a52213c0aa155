/*
 * Draws the program's pictures with QPainter onto transparent pixmaps, in code rather than from
 * files. blankOf makes the canvas, brandGradient gives the shared diagonal fill from deep blue at
 * the top-left to teal at the bottom-right, and drawSprockets lays one row of rounded holes along
 * a strip. logoBanner fills the gradient, darkens a strip at the top and bottom with sprockets in
 * each, then fits the name into the band between them with a drop shadow. logoIcon centres a
 * rounded square of the gradient and cuts a reel out of it, and addLogoBanner creates an image
 * control and draws the banner at that control's own size.
 */
#include "core/logo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

namespace kobu {

namespace {

const QColor kDeepBlue(0x1b, 0x2a, 0x6b);
const QColor kTeal(0x1f, 0x8a, 0x9e);
const QColor kHole(0xf4, 0xf1, 0xe6);

// A size of zero or less in either direction becomes 1, so the painter always gets a real canvas;
// 0x40 gives 1x40.
QPixmap blankOf(QSize size) {
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QLinearGradient brandGradient(const QRectF& area) {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0.0, kDeepBlue);
    gradient.setColorAt(1.0, kTeal);
    return gradient;
}

// One row of sprocket holes along a strip of the given height.
void drawSprockets(QPainter& p, qreal width, qreal top, qreal stripHeight) {
    // A hole is 55% of the strip's height and the pitch is two holes, starting half a pitch in; a
    // hole is drawn only if it ends within the width. A strip 20 high gives holes 11 wide at x =
    // 11, 33, 55 and so on.
    const qreal hole = stripHeight * 0.55;
    const qreal pitch = hole * 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kHole);
    for (qreal x = pitch / 2; x + hole <= width; x += pitch)
        p.drawRoundedRect(QRectF(x, top + (stripHeight - hole) / 2, hole, hole), hole / 4, hole / 4);
}

} // namespace

QPixmap logoBanner(QSize size) {
    QPixmap pixmap = blankOf(size);
    const QRectF area(QPointF(0, 0), QSizeF(pixmap.size()));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(area, brandGradient(area));

    // Each strip is 16% of the height but never under 2 pixels, so a banner 50 high gets strips of
    // 8.
    const qreal strip = std::max<qreal>(2.0, area.height() * 0.16);
    p.fillRect(QRectF(0, 0, area.width(), strip), QColor(0, 0, 0, 90));
    p.fillRect(QRectF(0, area.height() - strip, area.width(), strip), QColor(0, 0, 0, 90));
    drawSprockets(p, area.width(), 0, strip);
    drawSprockets(p, area.width(), area.height() - strip, strip);

    // The name, as large as the band between the strips allows.
    const QString name = QStringLiteral("Zantiv Video Library");
    const QRectF band(area.left() + area.width() * 0.04, strip, area.width() * 0.92,
                      area.height() - 2 * strip);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setBold(true);
    font.setItalic(true);
    // The text starts at 72% of the band's height, at least 1 pixel.
    font.setPixelSize(std::max(1, int(band.height() * 0.72)));
    const qreal wide = QFontMetricsF(font).horizontalAdvance(name);
    // A name wider than the band shrinks in proportion: a name 400 wide in a band 300 wide takes
    // 75% of the size.
    if (wide > band.width()) font.setPixelSize(std::max(1, int(font.pixelSize() * band.width() / wide)));
    p.setFont(font);
    // The shadow's offset grows with the band, one pixel per 24 of its height, never under 1.
    const qreal shadow = std::max<qreal>(1.0, band.height() / 24);
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(band.translated(shadow, shadow), Qt::AlignCenter, name);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, name);
    return pixmap;
}

QPixmap logoIcon(QSize size) {
    QPixmap pixmap = blankOf(size);
    const QRectF area(QPointF(0, 0), QSizeF(pixmap.size()));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The square takes the shorter side, so a wide or tall area gets a centred square with empty
    // margins.
    const qreal side = std::min(area.width(), area.height());
    const QRectF square(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p.setPen(Qt::NoPen);
    p.setBrush(brandGradient(square));
    p.drawRoundedRect(square, side / 6, side / 6);

    // The reel: a disc with five round windows around a hub.
    const QPointF centre = square.center();
    const qreal radius = side * 0.38;
    QPainterPath reel;
    reel.addEllipse(centre, radius, radius);
    // Five windows 72 degrees apart, the first straight up, their centres at 55% of the reel's
    // radius.
    for (int i = 0; i < 5; ++i) {
        const qreal angle = qDegreesToRadians(-90.0 + i * 72.0);
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius * 0.55;
        reel.addEllipse(at, radius * 0.22, radius * 0.22);
    }
    reel.addEllipse(centre, radius * 0.12, radius * 0.12);
    // With the odd-even rule each window and the hub lie inside the disc, so they are cut out and
    // the gradient shows through them.
    reel.setFillRule(Qt::OddEvenFill);
    p.setBrush(kHole);
    p.drawPath(reel);
    return pixmap;
}

platform::Image* addLogoBanner(QWidget* parent, const QString& name, const platform::Place& at) {
    auto* image = platform::add<platform::Image>(parent, name, {.at = at});
    image->setPicture(logoBanner(image->size()));
    return image;
}

} // namespace kobu
