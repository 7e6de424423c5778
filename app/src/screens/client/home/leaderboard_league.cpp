/*
 * Turns the league's JSON into plain values and builds three blocks of the leaderboard from them:
 * the strip of tiers, the league's title lines and the weekly challenge card. The functions in
 * league parse and compute without widgets, and the build functions feed their results to small
 * widgets that paint themselves. Two of these have a parent paint for a child: TierEntryBox draws
 * the glow of its badge, and ChallengeCard draws the bar that BarSlot marks. Glow pictures are
 * kept in one cache shared by the badges, so a pulse seldom has to blur anew.
 */
#include "screens/client/home/leaderboard_league.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/glass.h"
#include "widgets/layout.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace league {

// Six digits get an opaque alpha, so "#8B5CF6" is read as FF8B5CF6; eight digits are alpha first.
// Other lengths and non-hex text fall back to the default colour through a second call.
// kDefaultTierColor must therefore parse itself, or the recursion would not end.
QColor hexToColor(const QString& text) {
    QString hex = text;
    if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const uint argb = hex.size() == 8 ? hex.toUInt(&ok, 16) : 0;
    if (!ok) return hexToColor(kDefaultTierColor);
    return QColor::fromRgba(QRgb(argb));
}

int currentLevel(const QJsonObject& currentTier) {
    return json::clampToInt(json::numberOr(currentTier, QLatin1String("level"), 1));
}

// A tier is current when its level equals the current tier's, not by its place in the array. If no
// level matches, the strip has no current badge.
QList<TierEntry> tierEntries(const QJsonArray& allTiers, const QJsonObject& currentTier) {
    const int current = currentLevel(currentTier);
    QList<TierEntry> out;
    for (int i = 0; i < allTiers.size(); ++i) {
        const QJsonObject tier = allTiers.at(i).toObject();
        TierEntry e;
        // A tier without a level takes its place counted from 1, so the third entry becomes level
        // 3.
        e.level = json::clampToInt(json::numberOr(tier, QLatin1String("level"), i + 1));
        const QJsonValue color = tier.value(QLatin1String("color"));
        e.color = hexToColor(color.isString() ? color.toString() : kDefaultTierColor);
        // The icon goes by position, not level, and tiers beyond the icon set share the last icon.
        e.iconIndex = std::clamp(i, 0, kTierIconCount - 1);
        e.current = e.level == current;
        // With level 3 current, levels 1 and 2 get 0.7 as already passed, and level 4 gets 0.25 as
        // still ahead.
        e.opacity = e.current ? 1.0 : (e.level > current ? 0.25 : 0.7);
        e.name = json::stringOr(tier, QLatin1String("name"));
        out.append(e);
    }
    return out;
}

QString leagueTitle(const QJsonObject& currentTier) {
    const QJsonValue name = currentTier.value(QLatin1String("name"));
    return (name.isString() ? name.toString() : QStringLiteral("Bronze")) + QStringLiteral(" League");
}

int advanceCountOf(const QJsonObject& leagueMap) {
    return json::clampToInt(json::numberOr(leagueMap, QLatin1String("advance_count"), kDefaultAdvanceCount));
}

// The number named is cut to the members there are: with 4 members and 10 places the line speaks
// of the first 4. At the highest level there is nowhere to advance to, so another sentence is
// used.
QString leagueSubline(const QJsonObject& currentTier, int memberCount, int advanceCount) {
    if (currentLevel(currentTier) >= kHighestLevel) return AppLang::t(QStringLiteral("Hai raggiunto la lega piu alta!"));
    return QStringLiteral("I primi ") + QString::number(std::min(memberCount, advanceCount)) +
           QStringLiteral(" avanzano alla lega successiva");
}

// Finds the next Monday at local midnight. Wednesday is day 3, so (8 - 3) % 7 gives 5 days, and
// Sunday gives 1. Adding days to the date, not seconds to the time, keeps midnight right across a
// clock change.
QDateTime weeklyResetAfter(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    int days = (8 - local.date().dayOfWeek()) % 7;
    // On a Monday the formula gives 0, which would be the midnight already past, so a full week is
    // added.
    if (days == 0) days = 7;
    return QDateTime(local.date().addDays(days), QTime(0, 0));
}

QString countdownText(const QDateTime& now) {
    // Seconds are dropped, not rounded. On a Sunday at 22:30 there are 5400 seconds left, or 90
    // minutes, shown as "0d 1h 30m"; the last 59 seconds read "0d 0h 0m".
    const qint64 left = std::max<qint64>(0, now.secsTo(weeklyResetAfter(now)));
    const qint64 minutes = left / 60;
    return QString::number(minutes / (24 * 60)) + QStringLiteral("d ") + QString::number((minutes / 60) % 24) +
           QStringLiteral("h ") + QString::number(minutes % 60) + QStringLiteral("m");
}

Challenge challengeOf(const QJsonObject& c) {
    Challenge out;
    const QJsonValue title = c.value(QLatin1String("title"));
    out.title = title.isString() ? title.toString() : QStringLiteral("Weekly Workout Challenge");
    out.progress = json::clampToInt(json::numberOr(c, QLatin1String("progress"), 0));
    out.target = json::clampToInt(json::numberOr(c, QLatin1String("target"), 5));
    out.reward = json::clampToInt(json::numberOr(c, QLatin1String("reward_gems"), 200));
    // Progress 3 of 5 gives 0.6 and 7 of 5 is held at 1. A target below 1 gives 0, which avoids a
    // division by zero.
    out.fraction = out.target >= 1 ? std::clamp(double(out.progress) / out.target, 0.0, 1.0) : 0.0;
    return out;
}

}  // namespace league

// --- tier badge ------------------------------------------------------------------

namespace {

// The glow pictures, shared by every badge: a tier's colour, size, icon and
// border at one radius (a quarter of a device pixel apart) and pixel ratio.
using GlowKey = std::pair<quint64, quint64>;
// Packs the six values into two words without overlap: colour, size and icon fill the first;
// border, radius and pixel ratio take 16, 20 and 20 bits of the second. The last three arrive as
// whole numbers, so a radius of 14.25 comes as 57 quarters and a ratio of 1.5 as 150.
GlowKey glowKeyOf(QRgb color, int size, int icon, int border, int quarterRadius, int dpr100) {
    const quint64 look = (quint64(color) << 32) | (quint64(quint16(size)) << 16) | quint64(quint16(icon));
    const quint64 place = (quint64(quint16(border)) << 40) | (quint64(quint32(quarterRadius) & 0xFFFFF) << 20) |
                          quint64(quint32(dpr100) & 0xFFFFF);
    return {look, place};
}
constexpr int kGlowPicturesKept = 64;
QHash<GlowKey, QPixmap>& glowPictures() {
    static QHash<GlowKey, QPixmap> pictures;
    return pictures;
}
// Counts pictures made, not pictures kept: one drawn again after the cache was emptied counts
// again.
int& glowPicturesMadeCount() {
    static int made = 0;
    return made;
}

// The shadow alone of a badge's picture (device pixels), as Qt's drop shadow
// draws it around the picture with no offset: blurred alpha in `color`,
// `margin` device pixels wider on each side. Qt paints the picture over its
// shadow; here the shadow is made away from the picture (an even shift, so
// its halving blur falls on the same pixels) and cut out alone.
QImage shadowAlone(const QImage& body, double radius, const QColor& color, int margin) {
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(body));
    // Leaves a gap between the picture and its shadow. A body 84 wide with margin 15 gives 152;
    // 152 - 15 is odd, so the shift becomes 153. The shadow's part then starts at 138, well clear
    // of the picture's edge at 84.
    int shift = body.width() + 4 * margin + 8;
    if ((shift - margin) % 2 != 0) ++shift;
    auto* shadow = new QGraphicsDropShadowEffect();
    shadow->setOffset(shift, 0);
    shadow->setBlurRadius(radius);
    shadow->setColor(color);
    // The item takes ownership of the effect and the scene owns the item, so both go when the
    // scene leaves this function.
    item->setGraphicsEffect(shadow);
    // The whole scene (the picture and its shadow: a part alone may pass the
    // picture by, and its effect with it), then the shadow's part.
    const QRect whole(-margin, -margin, shift + body.width() + 2 * margin, body.height() + 2 * margin);
    QImage all(whole.size(), QImage::Format_ARGB32_Premultiplied);
    all.fill(Qt::transparent);
    QPainter p(&all);
    scene.render(&p, QRectF(all.rect()), QRectF(whole));
    p.end();
    // Pixel 0 of the image is scene position -margin. The shadow's left edge, at scene position
    // shift - margin, therefore lies at pixel shift.
    return all.copy(shift, 0, body.width() + 2 * margin, body.height() + 2 * margin);
}

}  // namespace

TierBadge::TierBadge(int size, int iconSize, int iconIndex, const QColor& color, bool isCurrent, QWidget* parent)
    : QWidget(parent), m_size(size), m_iconSize(iconSize), m_icon(iconIndex), m_color(color), m_current(isCurrent) {
    setObjectName(isCurrent ? QStringLiteral("leagueTierCurrent") : QStringLiteral("leagueTier"));
    setFixedSize(px(size), px(size));
    // Other badges have neither loop nor timer. A null m_loop thus means "cannot pulse", and the
    // methods below rely on that test.
    if (!isCurrent) return;
    // One loop of 5000 ms is the 2500 ms controller running forward, then in reverse.
    m_loop = new AppLoop(this, league::kPulseMs * 2);
    connect(m_loop, &AppLoop::tick, this, [this](double phase) {
        // Folds the phase into a rise and a fall: 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5
        // again.
        m_t = phase < 0.5 ? phase * 2 : 2 - phase * 2;
        glowChanged();
    });
    m_rest = core::Clock::instance().createTimer(this);
    m_rest->setSingleShot(true);
    connect(m_rest, &core::ClockTimer::timeout, this, [this] { rest(); });
}

// Fades the badge alone; the glow painted by the parent does not use this value. Setting an equal
// value causes no repaint.
void TierBadge::setFade(double opacity) {
    const double fade = std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(fade, m_fade)) return;
    m_fade = fade;
    update();
}

// Entering the badge again during a pulse neither restarts nor extends it. The loop would repeat
// by itself, so the timer, set to one period, is what ends it.
void TierBadge::pulseOnce() {
    if (!m_loop || m_loop->isRunning()) return;
    m_loop->start();
    m_rest->start(m_loop->periodMs());
}

// Reached from the timer and from hideEvent, so it must work at any point of a pulse. Stopping
// both keeps an old timer from cutting a later pulse short, and the radius goes back to its
// resting 14.
void TierBadge::rest() {
    if (!m_loop) return;
    m_loop->stop();
    m_rest->stop();
    m_t = 0;
    glowChanged();
}

// The glow lies outside the badge's own rectangle and is painted by the parent, so the parent is
// updated. Using the widest extent also clears the outer ring left behind while the glow shrinks.
void TierBadge::glowChanged() {
    // The glow at its widest and at the radius now: the parent's part under both.
    const QRect widest = glowRectInParent();
    if (parentWidget() && !widest.isEmpty()) parentWidget()->update(widest);
}

// A hidden badge stops its pulse, so no ticks run unseen and it comes back at rest.
void TierBadge::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    rest();
}

void TierBadge::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pulseOnce();
}

// Runs from 14 at rest to 24 at the peak, passing 19 halfway. glowRectInParent has that 24 written
// in, so the two must change together.
double TierBadge::glowRadius() const { return m_current ? 14 + 10 * m_t : 0; }

bool TierBadge::pulsing() const { return m_loop && m_loop->isRunning(); }

int TierBadge::glowPicturesMade() { return glowPicturesMadeCount(); }

// Rounded to quarter device pixels to limit how many pictures a pulse needs: 18.37 becomes 18.25.
// With unscaled sizes and a ratio of 1, the range 14 to 24 has 41 steps, which fits in the 64
// kept.
double TierBadge::glowDeviceRadius() const { return std::round(pxF(glowRadius()) * devicePixelRatioF() * 4) / 4; }

QRect TierBadge::glowRectInParent() const {
    if (!m_current) return {};
    // The widest glow (the pulse's middle): what a radius now may cover.
    const int margin = int(std::ceil(pxF(24))) + 1;
    return geometry().adjusted(-margin, -margin, margin, margin);
}

// The image has device-pixel size and carries the ratio, so paintBody can draw in the widget's own
// coordinates and stay sharp. The fade is left out; paintEvent applies it to the finished picture.
QPixmap TierBadge::bodyPicture() const {
    const double dpr = devicePixelRatioF();
    QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintBody(p);
    p.end();
    return QPixmap::fromImage(std::move(image));
}

// The painter belongs to the parent and works in its coordinates. Qt paints a parent before its
// children, so the badge ends up on top of its glow.
void TierBadge::paintGlow(QPainter& p) const {
    if (!m_current || !m_color.isValid()) return;
    const double dpr = devicePixelRatioF();
    const double radius = glowDeviceRadius();
    // What changes the glow's look must be part of this key, or badges that differ in it would
    // share one picture. width() is already scaled, so a new window scale leads to new entries.
    const GlowKey key = glowKeyOf(m_color.rgba(), width(), m_icon, qRound(pxF(AppBorder::width()) * 100), qRound(radius * 4),
                                  qRound(dpr * 100));
    QHash<GlowKey, QPixmap>& pictures = glowPictures();
    auto found = pictures.constFind(key);
    if (found == pictures.constEnd()) {
        QImage body = bodyPicture().toImage();
        // The ratio is set to 1 so the scene blurs in device pixels, matching the device radius;
        // the finished shadow gets the real ratio back.
        body.setDevicePixelRatio(1);
        QColor shade = m_color;
        shade.setAlphaF(0.3 * m_color.alphaF());
        QImage shadow = shadowAlone(body, radius, shade, int(std::ceil(radius)));
        shadow.setDevicePixelRatio(dpr);
        // The cache is emptied before the insert, so the new picture survives and found points to
        // a live entry. An iterator from before clear() would be invalid.
        if (pictures.size() >= kGlowPicturesKept) pictures.clear();
        found = pictures.insert(key, QPixmap::fromImage(std::move(shadow)));
        ++glowPicturesMadeCount();
    }
    // The same margin that was handed to shadowAlone, turned back into widget units. A radius of
    // 14.25 needs 15 device pixels, which at a ratio of 1.5 is an offset of 10.
    const double margin = std::ceil(radius) / dpr;
    p.drawPixmap(QPointF(pos()) - QPointF(margin, margin), *found);
}
// Draws inside the largest square centred in the box. An index outside 0 to 4 takes the nearest
// icon. The painter's state is saved and restored, since the caller goes on using it.
void paintTierIcon(QPainter& p, const QRectF& box, int index, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const double r = s / 2;
    QPainterPath path;
    switch (std::clamp(index, 0, 4)) {
    case 0: {  // shield
        path.moveTo(c.x(), c.y() - r);
        path.lineTo(c.x() + r * 0.85, c.y() - r * 0.6);
        path.cubicTo(c.x() + r * 0.85, c.y() + r * 0.3, c.x() + r * 0.4, c.y() + r * 0.75, c.x(), c.y() + r);
        path.cubicTo(c.x() - r * 0.4, c.y() + r * 0.75, c.x() - r * 0.85, c.y() + r * 0.3, c.x() - r * 0.85, c.y() - r * 0.6);
        path.closeSubpath();
        break;
    }
    case 1: {  // star
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up because y grows downwards. Even
            // ones lie on the full radius and odd ones at 0.45 of it, which makes five tips.
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rr = i % 2 ? r * 0.45 : r;
            const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            if (i == 0) path.moveTo(pt);
            else path.lineTo(pt);
        }
        path.closeSubpath();
        break;
    }
    case 2: {  // gem
        path.moveTo(c.x() - r * 0.55, c.y() - r * 0.7);
        path.lineTo(c.x() + r * 0.55, c.y() - r * 0.7);
        path.lineTo(c.x() + r, c.y() - r * 0.2);
        path.lineTo(c.x(), c.y() + r);
        path.lineTo(c.x() - r, c.y() - r * 0.2);
        path.closeSubpath();
        break;
    }
    case 3: {  // crown
        path.moveTo(c.x() - r, c.y() + r * 0.7);
        path.lineTo(c.x() - r, c.y() - r * 0.55);
        path.lineTo(c.x() - r * 0.45, c.y() - r * 0.05);
        path.lineTo(c.x(), c.y() - r * 0.8);
        path.lineTo(c.x() + r * 0.45, c.y() - r * 0.05);
        path.lineTo(c.x() + r, c.y() - r * 0.55);
        path.lineTo(c.x() + r, c.y() + r * 0.7);
        path.closeSubpath();
        break;
    }
    default: {  // trophy
        path.moveTo(c.x() - r * 0.6, c.y() - r * 0.85);
        path.lineTo(c.x() + r * 0.6, c.y() - r * 0.85);
        path.cubicTo(c.x() + r * 0.6, c.y() + r * 0.1, c.x() + r * 0.25, c.y() + r * 0.25, c.x() + r * 0.12, c.y() + r * 0.3);
        path.lineTo(c.x() + r * 0.12, c.y() + r * 0.6);
        path.lineTo(c.x() + r * 0.5, c.y() + r * 0.6);
        path.lineTo(c.x() + r * 0.5, c.y() + r * 0.9);
        path.lineTo(c.x() - r * 0.5, c.y() + r * 0.9);
        path.lineTo(c.x() - r * 0.5, c.y() + r * 0.6);
        path.lineTo(c.x() - r * 0.12, c.y() + r * 0.6);
        path.lineTo(c.x() - r * 0.12, c.y() + r * 0.3);
        path.cubicTo(c.x() - r * 0.25, c.y() + r * 0.25, c.x() - r * 0.6, c.y() + r * 0.1, c.x() - r * 0.6, c.y() - r * 0.85);
        path.closeSubpath();
        QPainterPath handles;
        handles.addEllipse(QPointF(c.x() - r * 0.72, c.y() - r * 0.45), r * 0.28, r * 0.28);
        handles.addEllipse(QPointF(c.x() + r * 0.72, c.y() - r * 0.45), r * 0.28, r * 0.28);
        // The handles are drawn as outlines before the cup is filled. They reach inwards to 0.44
        // of the radius while the cup's rim reaches 0.6, so the fill covers their inner parts.
        p.setPen(QPen(color, std::max(1.0, s * 0.09)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(handles);
        break;
    }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

GemGlyph::GemGlyph(double size, QWidget* parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("gemGlyph"));
    setFixedSize(px(size), px(size));
}

void GemGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = QRectF(rect()).adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1));
    const QPointF c = b.center();
    QPolygonF d{QPointF(c.x(), b.top()), QPointF(b.right(), c.y()), QPointF(c.x(), b.bottom()), QPointF(b.left(), c.y())};
    QLinearGradient g(b.topLeft(), b.bottomRight());
    g.setColorAt(0, QColor(0xFFFFB547));
    g.setColorAt(1, QColor(0xFFF07A12));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(d);
    // A pale triangle over the upper half serves as the highlight: its tip is 18 percent below the
    // top and its base lies on the middle line, 22 percent of the width to either side.
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawPolygon(QPolygonF{QPointF(c.x(), b.top() + b.height() * 0.18), QPointF(c.x() + b.width() * 0.22, c.y()),
                            QPointF(c.x(), c.y()), QPointF(c.x() - b.width() * 0.22, c.y())});
}

void TierBadge::paintBody(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = pxF(AppBorder::width() * (m_current ? 1.25 : 1.0));
    // A pen is centred on its path, so the box moves in by half the border; otherwise the widget's
    // edge would cut off the outer half.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QColor fill = m_color, border = m_color;
    // Both factors multiply the colour's own alpha, so a tier colour that is already translucent
    // stays in proportion.
    fill.setAlphaF(0.08 * m_color.alphaF());
    border.setAlphaF(0.3 * m_color.alphaF());
    p.setBrush(fill);
    p.setPen(QPen(border, bw));
    p.drawRoundedRect(box, pxF(14), pxF(14));
    const double icon = pxF(m_iconSize);
    paintTierIcon(p, QRectF(width() / 2.0 - icon / 2, height() / 2.0 - icon / 2, icon, icon), m_icon, m_color);
}

void TierBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_fade >= 1.0) {
        paintBody(p);
        return;
    }
    // Faded as a whole (its icon over its fill), as a layer at this opacity.
    p.setOpacity(m_fade);
    p.drawPixmap(0, 0, bodyPicture());
}

// --- blocks --------------------------------------------------------------------------

namespace league_view {

// One tier of the strip: the badge, for the current tier its dot, the name.
// It paints the current badge's glow under them.
class TierEntryBox : public QWidget {
public:
    TierBadge* badge = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        // The badge is set after construction, so a null pointer has to be allowed for.
        if (!badge || !badge->isCurrent()) return;
        QPainter p(this);
        badge->paintGlow(p);
    }
};

QColor faded(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The challenge card: glass, the decorative circle cut by the card's corner, the bar.
class ChallengeCard : public QWidget {
public:
    explicit ChallengeCard(double fraction) : m_fraction(fraction) {}
    // In the card's coordinates and written by BarSlot. Until the slot has been placed it is
    // invalid and no bar is drawn.
    QRect barRect;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath shape;
        shape.addRoundedRect(box, px(16), px(16));
        p.setClipPath(shape);
        GlassDecoration::card(px(16)).paint(p, box);
        QColor circle = AppColors::primary();
        circle.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(circle);
        // The circle sticks out 32 beyond the top and right edges, and the clip set above trims it
        // to the card's rounded corner.
        p.drawEllipse(QRectF(box.right() - pxF(128) + pxF(32), box.top() - pxF(32), pxF(128), pxF(128)));
        // The clip must be off before the border is drawn, as it would cut away the outer half of
        // the stroke.
        p.setClipping(false);
        p.setPen(QPen(AppBorder::color(), pxF(AppBorder::width())));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        if (barRect.isValid()) {
            const QRectF bar = barRect;
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.1));
            p.drawRoundedRect(bar, pxF(4), pxF(4));
            if (m_fraction > 0) {
                QRectF fill = bar;
                // For a bar 200 wide, a fraction of 0.6 fills 120. The gradient runs over the
                // filled part, so its end colour is reached at any progress.
                fill.setWidth(bar.width() * m_fraction);
                QLinearGradient g(fill.topLeft(), fill.topRight());
                g.setColorAt(0, AppColors::primary());
                g.setColorAt(1, AppColors::primaryHover());
                p.setBrush(g);
                p.drawRoundedRect(fill, pxF(4), pxF(4));
            }
        }
    }

private:
    double m_fraction;
};

// The empty box that marks where the card paints its bar.
class BarSlot : public QWidget {
public:
    explicit BarSlot(ChallengeCard* card) : m_card(card) {
        setObjectName(QStringLiteral("weeklyChallengeBar"));
        setFixedHeight(px(8));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The bar's rectangle depends on both position and size, so a move without a resize has to be
    // reported as well.
    void resizeEvent(QResizeEvent*) override { place(); }
    void moveEvent(QMoveEvent*) override { place(); }

private:
    void place() {
        // mapTo needs the card to be an ancestor of the slot, so the slot has to be laid out
        // inside the card it was given.
        m_card->barRect = QRect(mapTo(m_card, QPoint(0, 0)), size());
        m_card->update();
    }
    ChallengeCard* m_card;
};

// A small drawn glyph: the challenge flag.
class FlagIcon : public QWidget {
public:
    explicit FlagIcon(double size) : m_size(size) { setFixedSize(px(size), px(size)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = pxF(m_size);
        p.setPen(QPen(AppColors::primary(), std::max(1.0, s * 0.1), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.22, s * 0.1), QPointF(s * 0.22, s * 0.92));
        QPainterPath flag;
        flag.moveTo(s * 0.22, s * 0.12);
        flag.lineTo(s * 0.85, s * 0.32);
        flag.lineTo(s * 0.22, s * 0.55);
        flag.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawPath(flag);
    }

private:
    double m_size;
};

QColor inkStrong() { return ClientColors::isLight() ? QColor(0xFF141414) : QColor(Qt::white); }

}  // namespace league_view

// Returns a widget without a parent, which the caller must place or delete. An empty tier array
// gives a strip with nothing but its two stretches.
QWidget* buildLeagueTiers(const QJsonArray& allTiers, const QJsonObject& currentTier) {
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("leagueTiers"));
    auto* row = new QHBoxLayout(strip);
    ui::padding(row, 16, 8, 16, 8);
    row->setSpacing(0);
    row->addStretch(1);
    for (const league::TierEntry& e : league::tierEntries(allTiers, currentTier)) {
        auto* entry = new league_view::TierEntryBox();
        entry->setObjectName(QStringLiteral("leagueTierEntry"));
        entry->setProperty("tierLevel", e.level);
        entry->setProperty("tierOpacity", e.opacity);
        auto* col = new QVBoxLayout(entry);
        ui::padding(col, 6, 0, 6, 0);
        col->setSpacing(0);
        // The current tier gets the larger badge, 56 with an icon of 24 against 40 with 16, and is
        // the one that can glow.
        entry->badge = new TierBadge(e.current ? 56 : 40, e.current ? 24 : 16, e.iconIndex, e.color, e.current);
        entry->badge->setFade(e.opacity);
        col->addWidget(entry->badge, 0, Qt::AlignHCenter);
        if (e.current) {
            col->addSpacing(px(6));
            col->addWidget(ui::dot(6, e.color), 0, Qt::AlignHCenter);
        }
        col->addSpacing(px(4));
        // A faded tier's name is in its ink at the tier's opacity.
        const QColor ink = e.current ? league_view::inkStrong() : ClientColors::textSecondary();
        QLabel* name = ui::text(e.name, ui::TextStyle::of(9, 500, league_view::faded(ink, std::min(1.0, e.opacity))));
        name->setObjectName(QStringLiteral("leagueTierName"));
        col->addWidget(name, 0, Qt::AlignHCenter);
        col->addStretch(1);
        // Entries differ in height, as the current one has a bigger badge and a dot, so they are
        // lined up by their tops.
        row->addWidget(entry, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    return strip;
}

QWidget* buildLeagueInfo(const QJsonObject& currentTier, int memberCount, int advanceCount) {
    auto* info = new QWidget();
    info->setObjectName(QStringLiteral("leagueInfo"));
    auto* col = new QVBoxLayout(info);
    ui::padding(col, 16, 0, 16, 0);
    col->setSpacing(0);
    QLabel* title = ui::text(league::leagueTitle(currentTier), ui::TextStyle::of(24, 900, league_view::inkStrong()));
    title->setObjectName(QStringLiteral("leagueTitle"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(px(4));
    QLabel* sub = ui::text(league::leagueSubline(currentTier, memberCount, advanceCount),
                           ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    sub->setObjectName(QStringLiteral("leagueSubline"));
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    col->addWidget(sub);
    return info;
}

QWidget* buildWeeklyChallenge(const QJsonObject& weeklyChallenge) {
    const league::Challenge c = league::challengeOf(weeklyChallenge);
    auto* outer = new QWidget();
    outer->setObjectName(QStringLiteral("weeklyChallenge"));
    auto* wrap = new QVBoxLayout(outer);
    ui::padding(wrap, 16, 16, 16, 0);
    // The card gets the fraction when it is built and keeps it; new progress needs a new card.
    auto* card = new league_view::ChallengeCard(c.fraction);
    card->setObjectName(QStringLiteral("weeklyChallengeCard"));
    card->setProperty("fillFraction", c.fraction);
    auto* col = new QVBoxLayout(card);
    ui::padding(col, 16);
    col->setSpacing(0);
    QLabel* label = ui::text(QStringLiteral("SFIDA SETTIMANALE"), [] {
        ui::TextStyle s = ui::TextStyle::of(10, 500, ClientColors::textSecondary());
        s.letterSpacing = 1.2;
        return s;
    }());
    QLabel* reward = ui::text(QString::number(c.reward), ui::TextStyle::of(12, 700, AppColors::primary()));
    reward->setObjectName(QStringLiteral("weeklyChallengeReward"));
    auto* gem = new GemGlyph(12);
    col->addLayout(ui::hbox({new league_view::FlagIcon(16), ui::gap(8), label, ui::stretch(), reward, ui::gap(4), gem}));
    col->addSpacing(px(8));
    QLabel* title = ui::text(c.title, ui::TextStyle::of(14, 700, league_view::inkStrong()));
    title->setObjectName(QStringLiteral("weeklyChallengeTitle"));
    title->setWordWrap(true);
    col->addWidget(title);
    col->addSpacing(px(10));
    QLabel* count = ui::text(QString::number(c.progress) + QLatin1Char('/') + QString::number(c.target),
                             ui::TextStyle::of(12, 700, league_view::inkStrong()));
    count->setObjectName(QStringLiteral("weeklyChallengeProgress"));
    // The slot takes the width left beside the count. When the layout moves or resizes it, it
    // tells the card where to paint the bar.
    col->addLayout(ui::hbox({new league_view::BarSlot(card), ui::gap(12), count}));
    wrap->addWidget(card);
    return outer;
}
