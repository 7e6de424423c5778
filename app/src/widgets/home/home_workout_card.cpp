/*
 * Builds the dashboard's workout card: setArgs picks one of three layouts from the state,
 * assembles it from the small painted widgets defined in the first half, and swaps it in whole for
 * the previous one. Exercise blocks arrive as JSON, are flattened to single exercises, then
 * counted and laid out as tiles in a horizontally scrolling strip. The moving decoration follows
 * one ambient value; each layer reduces it to an integer key and asks for a repaint when that key
 * changes. The strip's edge fades paint the card's surface a second time, so they share the glow's
 * alpha formula and must round it alike. Lengths are design units, converted by px and pxF where
 * they are used.
 */
#include "widgets/home/home_workout_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "utils/muscle_groups.h"
#include "widgets/home_panel.h"
#include "widgets/home_text.h"
#include "widgets/layout.h"

#include <QDateTime>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The strip is placed by arithmetic, not by a layout, so tiles, rail and content width must all
// use these values. Three tiles need 20 + 3 × 132 + 2 × 10 + 24 = 460 units.
constexpr double kTile = 132;
constexpr double kGap = 10;
constexpr double kLead = 20;
constexpr double kTrail = 24;
constexpr double kTwoPi = 6.283185307179586;

// The colour helpers ask for the theme on each call, so a paintEvent that uses them follows the
// current theme, while a colour handed to a text at construction is the one chosen at that moment.
QColor wcInk() { return ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u); }
QColor wcInkSecondary() { return ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(0x8CFFFFFFu); }
QColor wcInkTertiary() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(0x55FFFFFFu); }
QColor wcCardSurface() { return ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212u); }
QColor wcInnerFill() { return ClientColors::isLight() ? QColor(0xFFF7F7F8u) : ClientColors::fg(0.035); }
QColor wcNeutralBg() { return ClientColors::fg(ClientColors::isLight() ? 0.03 : 0.05); }
// Moves each channel the fraction t of its way to white and keeps the alpha: a channel of 0.2 with
// t = 0.35 becomes 0.2 + 0.8 × 0.35 = 0.48.
QColor wcMixWhite(const QColor& c, double t) {
    return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                            float(c.blueF() + (1 - c.blueF()) * t), c.alphaF());
}

// The text form of a JSON value as the summaries read it; none for null or absent.
std::optional<QString> wcJsonText(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // JSON numbers are doubles, so whole ones go through an integer to read "12", or "1000000"
        // where the double form would print "1e+06". The bound lies just under 2^53, up to which a
        // double holds every integer exactly; larger values and fractions take the general form
        // below.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;  // lists and maps are not texts of a prescription
}

// The pen is centred on its path, so the rectangle is pulled in by half the pen's width; without
// that the outer half of the border would fall outside r and be cut off at a widget's edge. The
// pen is at least 1 wide. Pen and brush stay changed for the caller.
void wcStrokeInner(QPainter& p, const QRectF& r, double radius) {
    const BoxBorder b = homeInnerBorder();
    QPen pen(b.top.color, std::max(1.0, pxF(b.top.width)));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double h = pen.widthF() / 2;
    p.drawRoundedRect(r.adjusted(h, h, -h, -h), pxF(radius), pxF(radius));
}

// Spacing is zero, so each vertical gap in the card is an explicit addSpacing at its place. The
// layout belongs to w.
QVBoxLayout* wcColumn(QWidget* w, double l, double t, double r, double b) {
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(px(l), px(t), px(r), px(b));
    c->setSpacing(0);
    return c;
}

// Returns the text without a parent; it gains an owner when a layout installed on a widget takes
// it.
HomeText* wcText(const QString& s, double size, int weight, const QColor& color, double spacing = 0, int lines = 1,
               double lineHeight = 0, const char* name = nullptr) {
    ui::TextStyle st = ui::TextStyle::of(size, weight, color);
    st.letterSpacing = spacing;
    HomeTextOptions o;
    o.maxLines = lines;
    o.lineHeight = lineHeight;
    auto* t = new HomeText(s, st, o);
    if (name) t->setObjectName(QString::fromLatin1(name));
    return t;
}

HomeText* wcTitle(const QString& s, double size = 28) {
    return wcText(s, size, 900, wcInk(), -0.9, 2, 1.06, "homeWorkoutTitle");
}

// --- layers ----------------------------------------------------------------------------

// A layer below or beside the content that repaints on the ambient ticks;
// it only asks for a paint when what it draws changes.
class WorkoutAmbientLayer : public QWidget {
public:
    // The layers may lie over buttons, as the moon does once it is raised, so mouse events have to
    // pass through them.
    explicit WorkoutAmbientLayer(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The callback calls the subclass's stepKey, which is pure virtual here, so it relies on
        // the first tick arriving after construction has finished.
        followAmbient(this, [this] {
            const quint64 k = stepKey();
            if (k == m_key) return;
            m_key = k;
            update();
        });
    }
    // Counts paint events from whatever cause, not just those asked for by a tick;
    // HomeWorkoutCard::ambientPaints reads it.
    int paints() const { return m_paints; }

protected:
    // Must change whenever draw would give a different picture, or that change stays unseen until
    // something else causes a paint. The implementations add 1 so that a real key differs from the
    // initial 0 of m_key.
    virtual quint64 stepKey() const = 0;
    double ambient() const { return HomeMotion::ambientOf(this); }
    void paintEvent(QPaintEvent*) override {
        ++m_paints;
        // Stored here as well as on the tick: a paint caused by a resize or an expose already
        // shows the current step, and the next tick with the same key can then be skipped.
        m_key = stepKey();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    virtual void draw(QPainter& p) = 0;

private:
    quint64 m_key = 0;
    int m_paints = 0;
};

// The glow: a radial accent gradient from just above the top-left corner,
// breathing with the ambient cycle. It repaints when its 8-bit alpha moves.
class WorkoutGlow : public WorkoutAmbientLayer {
public:
    explicit WorkoutGlow(QWidget* parent) : WorkoutAmbientLayer(parent) { setObjectName(QStringLiteral("homeWorkoutGlow")); }
    // The sine is brought to 0…1 and then to 0.8…1 of the base, so the dark theme breathes between
    // 0.144 and 0.18 and the light one between 0.08 and 0.10. The glow never goes out fully.
    static double alphaFor(double v) {
        const double base = ClientColors::isLight() ? 0.10 : 0.18;
        return base * (0.8 + 0.2 * (std::sin(kTwoPi * v) + 1) / 2);
    }

protected:
    // In the dark theme at v = 0 the alpha is 0.18 × 0.9 = 0.162, which rounds to 41 of 255 and
    // gives the key 42. A whole cycle there passes through only the levels 37 to 46, so most ticks
    // cost no paint.
    quint64 stepKey() const override { return quint64(std::lround(alphaFor(ambient()) * 255)) + 1; }
    // Draws with the alpha recovered from the key and not the exact one, so the picture matches
    // the key that decided the repaint and the fades can reproduce it to the same level.
    void draw(QPainter& p) override { paintGlow(p, QRectF(rect()), double(stepKey() - 1) / 255.0); }

public:
    // The glow of a card rectangle at an alpha.
    static void paintGlow(QPainter& p, const QRectF& r, double a) {
        const QColor accent = AppColors::primary();
        const double shortest = std::min(r.width(), r.height());
        // Alignment (-1, -1.15): the left edge, 15 % of half the height above the top.
        const QPointF centre(r.left(), r.top() - 0.15 * r.height() / 2);
        // On a 400 × 300 card the centre lies 22.5 above the top edge and the radius is 1.25 × 300
        // = 375.
        QRadialGradient g(centre, 1.25 * shortest);
        g.setColorAt(0, colors::withAlpha(accent, a));
        g.setColorAt(1, colors::withAlpha(accent, 0));
        // The radius has to match the 24 given to homeCardDecoration, or the glow would spill past
        // the card's rounded corners.
        QPainterPath clip;
        clip.addRoundedRect(r, pxF(24), pxF(24));
        // The clip is still set when this returns, so a caller that goes on with the same painter
        // stays confined to the rounded card.
        p.setClipPath(clip);
        p.fillRect(r, g);
    }
};

// The moon with its glow and three twinkling sparkles.
class WorkoutNight : public WorkoutAmbientLayer {
public:
    explicit WorkoutNight(QWidget* parent) : WorkoutAmbientLayer(parent) {
        setObjectName(QStringLiteral("homeWorkoutNight"));
        setFixedSize(px(130), px(104));
    }

protected:
    // A few hundred steps per cycle: every frame of the 8 s cycle moves a sparkle.
    quint64 stepKey() const override { return quint64(std::lround(ambient() * 480)) + 1; }
    void draw(QPainter& p) override {
        const QColor accent = AppColors::primary();
        const double w = width(), h = height(), v = ambient();
        const QPointF c(0.56 * w, 0.5 * h);
        // One design unit as a floating value: the drawing below is laid out in units and scaled
        // by s, while the positions of moon and sparkles are fractions of the widget's size.
        const double s = pxF(1);
        QRadialGradient glow(c, 129.6 * s / 2);
        glow.setColorAt(0, colors::withAlpha(accent, 0.2));
        glow.setColorAt(1, colors::withAlpha(accent, 0));
        p.fillRect(QRectF(c.x() - 64.8 * s, c.y() - 64.8 * s, 129.6 * s, 129.6 * s), glow);
        QPainterPath moon;
        moon.addEllipse(c, 27 * s, 27 * s);
        // Cutting out a slightly smaller circle, shifted right and up, leaves a crescent that is
        // thickest at the lower left. The centres are about 15.8 units apart, so its widest part
        // is 27 − (23.22 − 15.8) ≈ 19.6 units.
        QPainterPath bite;
        bite.addEllipse(c + QPointF(13 * s, -9 * s), 23.22 * s, 23.22 * s);
        const QRectF square(c.x() - 27 * s, c.y() - 27 * s, 54 * s, 54 * s);
        QLinearGradient fill(square.topLeft(), square.bottomRight());
        fill.setColorAt(0, wcMixWhite(accent, 0.35));
        fill.setColorAt(1, accent);
        p.fillPath(moon.subtracted(bite), fill);
        struct Sparkle {
            double x, y, size, phase;
        };
        for (const Sparkle& k : {Sparkle{0.2, 0.3, 5, 0}, Sparkle{0.9, 0.8, 4, 0.33}, Sparkle{0.36, 0.84, 3.2, 0.66}}) {
            // The factor 3 gives three pulses per cycle; being whole, it lets the wave meet itself
            // where the cycle restarts, without a jump. Alpha runs from 0.35 to 0.9: the first
            // sparkle peaks at v = 1/12, and the phases keep the three about a third of a pulse
            // apart.
            const double a = 0.35 + 0.55 * (std::sin(kTwoPi * (3 * v + k.phase)) + 1) / 2;
            p.fillPath(sparkle(QPointF(k.x * w, k.y * h), k.size * s), colors::withAlpha(accent, a));
        }
    }

private:
    // A four-pointed star: each curve joins two neighbouring tips with the centre as its control
    // point, which pulls the sides inwards.
    static QPainterPath sparkle(const QPointF& c, double size) {
        QPainterPath path(QPointF(c.x(), c.y() - size));
        path.quadTo(c, QPointF(c.x() + size, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() + size));
        path.quadTo(c, QPointF(c.x() - size, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() - size));
        path.closeSubpath();
        return path;
    }
};

// Seven chips with Monday, Wednesday and Friday lit by a slow wave.
class WorkoutWeekPreview : public WorkoutAmbientLayer {
public:
    explicit WorkoutWeekPreview(QWidget* parent = nullptr) : WorkoutAmbientLayer(parent) {
        setObjectName(QStringLiteral("homeWorkoutWeekPreview"));
        setFixedHeight(px(40));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Half as many steps as the moon: the chips change their alpha slowly and by little, so finer
    // steps would mostly repaint the same picture.
    quint64 stepKey() const override { return quint64(std::lround(ambient() * 240)) + 1; }
    void draw(QPainter& p) override {
        // Both lists start on Monday and need exactly seven entries, since the loop indexes them
        // by chip and lights the chips 0, 2 and 4.
        static const QStringList it{"L", "M", "M", "G", "V", "S", "D"};
        static const QStringList en{"M", "T", "W", "T", "F", "S", "S"};
        const QStringList& letters = AppLang::isEnglish() ? en : it;
        const double gap = pxF(6);
        // Seven chips share what six gaps leave: at a width of 342 with gaps of 6, each is (342 −
        // 36) / 7 ≈ 43.7 wide.
        const double w = (width() - 6 * gap) / 7;
        const double v = ambient();
        const QColor accent = AppColors::primary();
        p.setFont(ui::TextStyle::of(12, 800).font());
        for (int i = 0; i < 7; ++i) {
            const QRectF r(i * (w + gap), 0, w, height());
            const bool lit = i == 0 || i == 2 || i == 4;
            if (lit) {
                // Two waves per cycle, each chip a seventh of a wave behind the one to its left,
                // so the crest travels to the right. Alpha stays between 0.82 and 1, which keeps
                // the letter on the chip readable.
                const double a = 0.82 + 0.18 * (std::sin(kTwoPi * (2 * v - i / 7.0)) + 1) / 2;
                p.setPen(Qt::NoPen);
                p.setBrush(colors::withAlpha(accent, a));
                p.drawRoundedRect(r, pxF(10), pxF(10));
                p.setPen(onAccent());
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(wcInnerFill());
                p.drawRoundedRect(r, pxF(10), pxF(10));
                wcStrokeInner(p, r, 10);
                // Has to follow the border: wcStrokeInner leaves its own pen on the painter, and
                // drawText would take the letter's colour from it.
                p.setPen(wcInkTertiary());
            }
            p.drawText(r, Qt::AlignCenter, letters.at(i));
        }
    }
};

// The card's surface: the home card decoration at radius 24 (and the glow
// under the content when it has one).
class WorkoutSurface : public QWidget {
public:
    WorkoutSurface(bool glow, QWidget* parent = nullptr) : QWidget(parent) {
        if (glow) m_glow = new WorkoutGlow(this);
    }
    // Null when the surface was made without a glow; the fades test this before they repeat it.
    WorkoutGlow* glow() const { return m_glow; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHomeCard(p, QRectF(rect()), homeCardDecoration(24));
    }
    // The glow is in no layout, so its size is set by hand here. Lowering it puts it beneath the
    // content widgets, which are siblings added after it.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (m_glow) {
            m_glow->setGeometry(rect());
            m_glow->lower();
        }
    }

private:
    WorkoutGlow* m_glow = nullptr;
};

// The big button: 50 px, radius 16, accent or neutral, icons around the label.
class WorkoutButtonFace : public QWidget {
public:
    WorkoutButtonFace(const QString& label, bool accent, const QString& leadingIcon, const QString& trailingIcon,
                  QWidget* leadingView)
        : m_accent(accent) {
        setFixedHeight(px(50));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QColor ink = accent ? onAccent() : wcInk();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(18), 0, px(18), 0);
        row->setSpacing(0);
        // Equal stretches at both ends keep icon and label together as one centred group, however
        // wide the button becomes.
        row->addStretch(1);
        if (leadingView) {
            row->addWidget(leadingView);
            row->addSpacing(px(8));
        }
        if (!leadingIcon.isEmpty()) {
            row->addWidget(new HomeSetIcon(leadingIcon, 18, ink));
            row->addSpacing(px(8));
        }
        auto* l = wcText(label, 16, 700, ink, 0, 1, 0, "homeBigButtonLabel");
        // Maximum stops the label from growing into the free space, which would defeat the
        // centring stretches, while still letting it shrink in a narrow button.
        l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        row->addWidget(l, 0, Qt::AlignVCenter);
        if (!trailingIcon.isEmpty()) {
            row->addSpacing(px(8));
            row->addWidget(new HomeSetIcon(trailingIcon, 18, ink));
        }
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (m_accent) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(r, pxF(16), pxF(16));
        } else {
            p.setBrush(wcNeutralBg());
            p.setPen(QPen(ClientColors::fg(0.12), 1));
            // The outline is 1 wide and centred on its path, so moving in by 0.5 keeps it whole
            // inside the widget.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), pxF(16), pxF(16));
        }
    }

private:
    bool m_accent;
};

// The 16 handed to HomeTappable repeats the corner radius painted by the face, so that the focus
// ring follows the button's shape; change both together. The label serves as the accessible name
// too. An empty onTap gives a button that takes no focus.
HomeTappable* wcBigButton(const QString& label, std::function<void()> onTap, bool accent, const char* name,
                        const QString& leadingIcon = {}, const QString& trailingIcon = {}, QWidget* leadingView = nullptr) {
    auto* face = new WorkoutButtonFace(label, accent, leadingIcon, trailingIcon, leadingView);
    auto* b = new HomeTappable(face, std::move(onTap), 16, 0.97, label);
    b->setObjectName(QString::fromLatin1(name));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// --- strip -----------------------------------------------------------------------------

class WorkoutStripTile : public QWidget {
public:
    // Only the first tile of a workout not yet done is the highlighted one; in a finished workout
    // no tile is.
    WorkoutStripTile(int index, const QJsonObject& e, bool done) : m_current(index == 0 && !done) {
        setFixedSize(px(kTile), px(130));
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        const QColor accent = AppColors::primary();
        auto* col = wcColumn(this, 12, 11, 12, 12);
        auto* top = new QHBoxLayout();
        top->setSpacing(px(6));
        const QColor numberInk = done ? accent : (m_current ? colors::withAlpha(onAccent(), 0.75) : wcInkTertiary());
        // Pads to two digits with a zero: index 0 shows "01", index 11 shows "12".
        auto* number = wcText(QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0')), 12, 800, numberInk, 0, 1, 0,
                            "homeStripNumber");
        number->setFixedHeight(px(16));
        top->addWidget(number, 0, Qt::AlignVCenter);
        if (done) {
            top->addStretch(1);
            auto* mark = new HomeSetIcon(QStringLiteral("check-circle-fill"), 15, accent);
            mark->setObjectName(QStringLiteral("homeStripDoneMark"));
            top->addWidget(mark, 0, Qt::AlignVCenter);
        } else {
            ui::TextStyle st = m_current ? ui::TextStyle::of(9, 800, onAccent()) : ui::TextStyle::of(9, 700, wcInkTertiary());
            st.letterSpacing = m_current ? 1.1 : 1.0;
            HomeTextOptions o;
            o.alignment = Qt::AlignRight;
            // The highlighted tile shows the start label instead of its muscle. The others show
            // the muscle in capitals, which may be an empty text; a finished tile has the check
            // mark in this place.
            auto* tag = new HomeText(m_current ? AppLang::t(QStringLiteral("SI PARTE")) : workoutMuscleTag(e).toUpper(), st, o);
            tag->setObjectName(QStringLiteral("homeStripTag"));
            top->addWidget(tag, 1, Qt::AlignVCenter);
        }
        col->addLayout(top);
        col->addSpacing(px(8));
        // A number as name is accepted and shown as text; a missing, null or blank name falls back
        // to the generic word.
        QString name = wcJsonText(e.value(QStringLiteral("name"))).value_or(QString()).trimmed();
        if (name.isEmpty()) name = AppLang::t(QStringLiteral("Esercizio"));
        auto* title = wcText(name, 13.5, 700, m_current ? onAccent() : wcInk(), 0, 3, 1.18, "homeStripName");
        col->addWidget(title);
        // Takes up the free height, so the sets line sits at the bottom of the tile whether the
        // name needs one line or three.
        col->addStretch(1);
        const QString sets = workoutSetsLabel(e);
        if (!sets.isEmpty()) {
            const QColor ink = m_current ? onAccent() : (done ? wcInkSecondary() : wcInk());
            col->addWidget(wcText(sets, 19, 900, ink, -0.4, 1, 0, "homeStripSets"));
        }
        // The spoken form of the tile, such as "1, Squat, 3 × 10", without the last part when
        // there is no prescription. It is kept in m_label because the strip passes it on to the
        // tappable that wraps the tile.
        QStringList label{QString::number(index + 1), name};
        if (!sets.isEmpty()) label << sets;
        m_label = label.join(QStringLiteral(", "));
        setAccessibleName(m_label);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (m_current) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, wcMixWhite(AppColors::primary(), 0.06));
            g.setColorAt(1, accentDeep(0.14));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(r, pxF(14), pxF(14));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(wcInnerFill());
            p.drawRoundedRect(r, pxF(14), pxF(14));
            wcStrokeInner(p, r, 14);
        }
    }

private:
    bool m_current;
    QString m_label;
};

// The rail and the tiles, W × 152.
class WorkoutStripContent : public QWidget {
public:
    WorkoutStripContent(const QList<QJsonObject>& exercises, bool done, const std::function<void(const QJsonObject&)>& onTap)
        : m_count(int(exercises.size())), m_done(done) {
        setObjectName(QStringLiteral("home-workout-strip"));
        // The scroll area does not resize its widget, so this fixed width is what sets the scroll
        // range.
        setFixedSize(px(HomeWorkoutStrip::contentWidthFor(m_count)), px(152));
        for (int i = 0; i < m_count; ++i) {
            auto* tile = new WorkoutStripTile(i, exercises.at(i), done);
            QWidget* placed = tile;
            if (onTap) {
                // Copied for the closure: exercises is a reference to the caller's list and may be
                // gone by the time of a tap.
                const QJsonObject e = exercises.at(i);
                placed = new HomeTappable(tile, [onTap, e] { onTap(e); }, 14, 0.97, tile->label(), this);
                placed->setObjectName(QStringLiteral("homeStripTile"));
            } else {
                tile->setParent(this);
                tile->setObjectName(QStringLiteral("homeStripTile"));
            }
            placed->setParent(this);
            // Tile 2 starts at 20 + 2 × 142 = 304. The top 22 units are left to the rail, and 22 +
            // 130 fills the height of 152.
            placed->setGeometry(px(kLead + i * (kTile + kGap)), px(22), px(kTile), px(130));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const double cy = pxF(6);
        for (int i = 0; i < m_count; ++i) {
            const double x = pxF(kLead + i * (kTile + kGap));
            if (i < m_count - 1) {
                // Runs from the right edge of this 12-unit node to the left edge of the next: 132
                // + 10 − 12 = 130 units, centred on the line through the nodes. The last tile has
                // no segment.
                const QRectF seg(x + pxF(12), cy - pxF(0.75), pxF(kTile + kGap - 12), pxF(1.5));
                // A finished workout has the whole rail in the accent colour. Otherwise only the
                // first segment starts in the accent and fades into the neutral tone of the rest.
                if (m_done) {
                    p.fillRect(seg, colors::withAlpha(accent, 0.55));
                } else if (i == 0) {
                    QLinearGradient g(seg.topLeft(), seg.topRight());
                    g.setColorAt(0, colors::withAlpha(accent, 0.8));
                    g.setColorAt(1, ClientColors::fg(0.14));
                    p.fillRect(seg, g);
                } else {
                    p.fillRect(seg, ClientColors::fg(0.14));
                }
            }
            const bool filled = m_done || i == 0;
            const bool current = !m_done && i == 0;
            // Set in by half of the 1.5 pen, so the drawn ring is 12 units across, as the segments
            // assume.
            const QRectF node(x + pxF(0.75), pxF(0.75), pxF(10.5), pxF(10.5));
            if (current) {
                // A soft halo from four stacked discs, largest first: radii 12.4, 10.8, 9.2 and
                // 7.6 with alphas 0.09, 0.11, 0.15 and 0.23. They overlap, so the colour grows
                // denser towards the node, which is drawn last and covers the middle.
                for (int k = 4; k >= 1; --k) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(colors::withAlpha(accent, 0.45 / (k + 1)));
                    p.drawEllipse(node.center(), pxF(6 + k * 1.6), pxF(6 + k * 1.6));
                }
            }
            p.setPen(QPen(filled ? accent : ClientColors::fg(0.22), pxF(1.5)));
            p.setBrush(filled ? accent : wcCardSurface());
            p.drawEllipse(node);
        }
    }

private:
    int m_count;
    bool m_done;
};

// The edge fades: the card's own surface and glow painted again over the
// list's ends, fading out towards the middle, so the tiles dissolve into
// the card wherever the strip lies on it.
class WorkoutStripFades : public QWidget {
public:
    explicit WorkoutStripFades(HomeWorkoutStrip* strip) : QWidget(strip), m_strip(strip) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        followAmbient(this, [this] {
            const int k = int(std::lround(WorkoutGlow::alphaFor(HomeMotion::ambientOf(this)) * 255));
            // While no fade shows, the tick returns without storing the key, so a later tick with
            // a fade visible still sees a difference and repaints. Appearing and vanishing fades
            // are not handled here but by applyFades.
            if (k == m_glowKey || !(m_strip->showsLeftFade() || m_strip->showsRightFade())) return;
            m_glowKey = k;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool left = m_strip->showsLeftFade(), right = m_strip->showsRightFade();
        if (!left && !right) return;
        // Looks for the card among the ancestors. The result may be null when the strip stands
        // elsewhere, and the plain card colour is used then. WorkoutSurface declares no Q_OBJECT,
        // hence dynamic_cast.
        QWidget* surface = parentWidget();
        while (surface && !dynamic_cast<WorkoutSurface*>(surface)) surface = surface->parentWidget();
        const double w = width();
        // The fades are 28 and 56 units wide but capped at shares of the width. At 360 they are
        // about 0.078 and 0.156; at 80 the caps give 0.3 and 0.4. Together they stay under 1, so
        // the gradient stops below cannot cross.
        const double L = left ? std::clamp(pxF(28) / w, 0.0, 0.3) : 0;
        const double R = right ? std::clamp(pxF(56) / w, 0.0, 0.4) : 0;
        const double dpr = devicePixelRatioF();
        // Painted off screen because the masking step erases pixels: done directly on the widget
        // it would also wipe out the tiles beneath. The size is in physical pixels, 540 × 228 for
        // 360 × 152 at a ratio of 1.5, while the ratio set next lets the painter work in widget
        // coordinates.
        QImage layer(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        // A new QImage holds undefined memory, and areas the card does not cover must stay
        // transparent.
        layer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the layer is drawn onto the widget.
            QPainter l(&layer);
            l.setRenderHint(QPainter::Antialiasing);
            if (auto* card = static_cast<WorkoutSurface*>(surface)) {
                // Finds where the strip lies on the card and shifts the painter back by that much,
                // so the card is painted in its own coordinates and its gradient lines up exactly
                // with the real one under the tiles.
                const QPoint at = mapTo(card, QPoint(0, 0));
                l.translate(-at);
                const QRectF cardRect(card->rect());
                // The page shows through a card that is not opaque.
                l.fillRect(cardRect, ClientColors::background());
                paintHomeCard(l, cardRect, homeCardDecoration(24));
                if (card->glow())
                    WorkoutGlow::paintGlow(l, cardRect, std::lround(WorkoutGlow::alphaFor(HomeMotion::ambientOf(this)) * 255) / 255.0);
                // The mask below is in the strip's coordinates, so the shift to the card has to be
                // undone first.
                l.resetTransform();
            } else {
                l.fillRect(QRectF(rect()), wcCardSurface());
            }
            // Keep the background only where the list fades out.
            QLinearGradient keep(0, 0, w, 0);
            // The mask is opaque at an edge that fades and clear in between. Stops at the same
            // position replace each other, so the 1e-4 limits keep the inner stops apart from
            // those at 0 and 1 when a side has no fade and L or R is 0.
            keep.setColorAt(0, left ? QColor(Qt::black) : QColor(0, 0, 0, 0));
            keep.setColorAt(std::max(L, 1e-4), QColor(0, 0, 0, 0));
            keep.setColorAt(std::min(1 - R, 1 - 1e-4), QColor(0, 0, 0, 0));
            keep.setColorAt(1, right ? QColor(Qt::black) : QColor(0, 0, 0, 0));
            // DestinationIn multiplies what is already in the layer by the mask's alpha; the black
            // of the mask itself does not show.
            l.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            l.fillRect(QRectF(rect()), keep);
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), layer);
    }

private:
    HomeWorkoutStrip* m_strip;
    int m_glowKey = -1;
};

}  // namespace

// --- summaries --------------------------------------------------------------------------

QString homeWorkoutStateText(HomeWorkoutState state) {
    // Indexed by the enum's numeric value, so the names must stand in the order of its members,
    // and a new state needs its entry here.
    static const char* names[] = {"today", "done", "rest", "noPlan", "waitingTrainer"};
    return QStringLiteral("HomeWorkoutState.") + QString::fromLatin1(names[int(state)]);
}

// Turns the blocks into one list of exercises in their original order. A block of any other kind,
// or without a kind, passes through as a single exercise; a superset or circuit is replaced by its
// items and disappears if it has none.
QList<QJsonObject> flattenWorkoutExercises(const QList<QJsonObject>& blocks) {
    QList<QJsonObject> out;
    for (const QJsonObject& block : blocks) {
        const QString kind = block.value(QStringLiteral("kind")).toString();
        const bool superset = kind == QLatin1String("superset");
        if (!superset && kind != QLatin1String("circuit")) {
            out.append(block);
            continue;
        }
        // The repeat count of a group stands under "sets" in a superset and under "rounds" in a
        // circuit.
        const QJsonValue group = block.value(superset ? QStringLiteral("sets") : QStringLiteral("rounds"));
        for (const QJsonValue& item : block.value(QStringLiteral("items")).toArray()) {
            if (!item.isObject()) continue;
            QJsonObject copy = item.toObject();
            const QJsonValue own = copy.value(QStringLiteral("sets"));
            // An item's own sets win, and a JSON null counts as missing. In a circuit of 3 rounds,
            // an item without sets gets 3 and one with 4 keeps 4. The change is made on a copy, so
            // the caller's blocks stay as they were.
            if ((own.isUndefined() || own.isNull()) && !group.isUndefined() && !group.isNull())
                copy.insert(QStringLiteral("sets"), group);
            out.append(copy);
        }
    }
    return out;
}

// Expects the flattened list: a group block passed in directly would not be multiplied over its
// items. Numbers are cut to whole ones, texts are parsed, and what does not parse, such as "3-4",
// adds nothing.
int workoutTotalSets(const QList<QJsonObject>& exercises) {
    qint64 total = 0;
    for (const QJsonObject& e : exercises) {
        const QJsonValue v = e.value(QStringLiteral("sets"));
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Limited before the conversion, because casting a double beyond the range of qint64
            // is undefined. 3.9 counts as 3.
            if (std::isfinite(d)) total += qint64(std::trunc(std::clamp(d, -1.0e9, 1.0e9)));
            continue;
        }
        bool ok = false;
        const qint64 n = wcJsonText(v).value_or(QString()).toLongLong(&ok, 10);
        if (ok) total += std::clamp<qint64>(n, -1000000000, 1000000000);
    }
    // Single values are limited to a thousand million, but three of those already exceed an int,
    // so the sum is limited once more: 3000000000 becomes 2147483647.
    return int(std::clamp<qint64>(total, INT_MIN, INT_MAX));
}

QString workoutMuscleTag(const QJsonObject& e) {
    QString raw = wcJsonText(e.value(QStringLiteral("muscle"))).value_or(QString()).trimmed();
    // The second key is read when the first is missing, null or blank; with neither, the tag is
    // empty.
    if (raw.isEmpty()) raw = wcJsonText(e.value(QStringLiteral("muscle_group"))).value_or(QString()).trimmed();
    if (raw.isEmpty()) return {};
    const QString key = canonicalMuscle(raw);
    // The catch-all key "altro" is handled like no match: the exercise's own word is shown with a
    // capital first letter instead of the generic label.
    if (!key.isEmpty() && key != QLatin1String("altro")) return AppLang::t(muscleGroupLabel(key));
    return raw.left(1).toUpper() + raw.mid(1);
}

QString workoutSetsLabel(const QJsonObject& e) {
    // A text of "0" counts as absent, so an exercise with 0 sets and 10 reps shows "10" and not "0
    // × 10".
    const auto present = [](const std::optional<QString>& t) { return t && !t->isEmpty() && *t != QLatin1String("0"); };
    const std::optional<QString> s = wcJsonText(e.value(QStringLiteral("sets")));
    const std::optional<QString> r = wcJsonText(e.value(QStringLiteral("reps")));
    // Sets 3 with reps "8-10" give "3 × 8-10"; reps alone are shown bare, sets alone with their
    // unit, and with neither the text is empty, which callers take as no line at all.
    if (present(s) && present(r)) return *s + QStringLiteral(" × ") + *r;
    if (present(r)) return *r;
    if (present(s)) return AppLang::tArgs(QStringLiteral("{n} serie"), {{QStringLiteral("n"), *s}});
    return {};
}

// Counts the full 24-hour spans since local New Year and takes them modulo three: on 5 January at
// 09:00, 4.375 days become 4 and the index is 1. Adding 3 before the second modulo keeps a
// negative count in range.
int homeRestTipIndex(const QDateTime& localNow) {
    const QDateTime newYear(QDate(localNow.date().year(), 1, 1), QTime(0, 0), localNow.timeZone());
    const qint64 days = newYear.msecsTo(localNow) / (24LL * 3600 * 1000);
    return int(((days % 3) + 3) % 3);
}

// Any index is accepted: 4 gives the second tip and −1 the last. The Italian sentence itself is
// what AppLang::t is asked for, so a change of wording must be carried over to its translation.
QString homeRestTip(int index) {
    static const char* tips[] = {
        "Cammina venti minuti e bevi bene: il muscolo cresce mentre recuperi.",
        "Dormi sette, otto ore stanotte: è lì che il lavoro di ieri diventa forza.",
        "Dieci minuti di mobilità oggi rendono migliore il prossimo allenamento.",
    };
    return AppLang::t(QString::fromUtf8(tips[((index % 3) + 3) % 3]));
}

// --- tappable ---------------------------------------------------------------------------

namespace {
// A child laid over the content, because what a parent paints itself lies beneath its children and
// the button's face would cover it. It lets the mouse through and starts hidden.
class WorkoutTappableRing : public QWidget {
public:
    explicit WorkoutTappableRing(HomeTappable* owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(wcInk(), pxF(2)));
        p.setBrush(Qt::NoBrush);
        const double r = pxF(m_owner->radius());
        // Half of the 2-unit pen is taken off each side, so the ring stays whole inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1)), r, r);
    }

private:
    HomeTappable* m_owner;
};
}  // namespace

HomeTappable::HomeTappable(QWidget* child, std::function<void()> onTap, double radius, double pressedScale,
                           const QString& semanticLabel, QWidget* parent)
    : Pressable(child, onTap, pressedScale, parent), m_radius(radius) {
    m_ring = new WorkoutTappableRing(this);
    setAccessibleName(semanticLabel);
    // Reads the parameter after the base was initialised with it, so it has to be copied into the
    // base, not moved. Without an action the widget can't be focused and shows no special cursor.
    if (!onTap) {
        setFocusPolicy(Qt::NoFocus);
        unsetCursor();
    }
}

// Visible in Qt's sense: it is also false while an ancestor is hidden.
bool HomeTappable::showsRing() const { return m_ring->isVisible(); }

// Empty so that the base's own painting does not run; the focus mark comes from the ring, above
// the content.
void HomeTappable::paintEvent(QPaintEvent*) {}

void HomeTappable::focusInEvent(QFocusEvent* e) {
    Pressable::focusInEvent(e);
    // Focus alone does not show the ring: showsFocusMark decides, and it is asked after the base
    // has handled the event. The raise puts the ring above the child's content.
    m_ring->setVisible(showsFocusMark());
    m_ring->raise();
}

void HomeTappable::focusOutEvent(QFocusEvent* e) {
    Pressable::focusOutEvent(e);
    m_ring->hide();
}

void HomeTappable::resizeEvent(QResizeEvent* e) {
    Pressable::resizeEvent(e);
    m_ring->setGeometry(rect());
}

// --- strip ------------------------------------------------------------------------------

double HomeWorkoutStrip::contentWidthFor(int n) { return kTile * n + kGap * std::max(0, n - 1) + kLead + kTrail; }

// The list is moved into m_exercises in the initialiser, so the body must read the member and not
// the parameter.
HomeWorkoutStrip::HomeWorkoutStrip(QList<QJsonObject> exercises, bool done, std::function<void(const QJsonObject&)> onTap,
                                   QWidget* parent)
    : QWidget(parent), m_exercises(std::move(exercises)) {
    setObjectName(QStringLiteral("homeWorkoutStrip"));
    setFixedHeight(px(152));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("home-workout-strip-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its own width, which may exceed the viewport and is then scrolled;
    // resizing it would squeeze it to the visible part.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(new WorkoutStripContent(m_exercises, done, onTap));
    ui::clearScrollArea(m_scroll);
    // Has to come after setWidget, which turns the widget's background filling on; a filled
    // content would hide the card and its glow.
    m_scroll->widget()->setAutoFillBackground(false);
    // Dragged with the mouse as with a finger by the program's scroll
    // behaviour (AppScrollBehavior), as every scrolling area is. A QScroller
    // here would add a second drag, and Qt loses the gesture recognizer of
    // every scroller destroyed before it saw a gesture (one per rebuild).
    m_fades = new WorkoutStripFades(this);
    // Both signals matter: scrolling moves the value, while a resize can change the range, and
    // with it whether the end is reached, with the value standing still.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { _sync(); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _sync(); });
}

// True when the tiles do not fit: three of them need 460 units, so a narrower strip has something
// to scroll to.
bool HomeWorkoutStrip::needsFades() const { return width() < px(contentWidthFor(int(m_exercises.size()))); }

QSize HomeWorkoutStrip::sizeHint() const { return QSize(px(contentWidthFor(int(m_exercises.size()))), px(152)); }

void HomeWorkoutStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The order counts: the scroll area takes its new size first, so that _sync can read the
    // updated range. applyFades is then called in any case, since _sync returns early when neither
    // end changed and the overlay would keep its old size.
    m_scroll->setGeometry(rect());
    _sync();
    applyFades();
}

void HomeWorkoutStrip::applyFades() {
    m_fades->setGeometry(rect());
    // Keeps the overlay above the scroll area, or the tiles would cover the fades.
    m_fades->raise();
    m_fades->update();
}

void HomeWorkoutStrip::_sync() {
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    // One pixel of tolerance at both ends: with a maximum of 100 the end counts as reached from
    // 99. When everything fits, minimum and maximum are equal and both flags are true.
    const bool start = bar->value() <= bar->minimum() + 1;
    const bool end = bar->value() >= bar->maximum() - 1;
    if (start == m_atStart && end == m_atEnd) return;
    m_atStart = start;
    m_atEnd = end;
    // Goes up only when a flag flips, so scrolling through the middle of the list costs no update
    // of the overlay.
    ++m_rebuilds;
    applyFades();
}

// --- card -------------------------------------------------------------------------------

HomeWorkoutCard::HomeWorkoutCard(HomeWorkoutCardArgs args, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-workout"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Goes through setArgs like later changes do. The box layout must exist by then, because
    // setArgs puts the variant into it.
    setArgs(std::move(args));
}

// A std::function can't be compared with another, so the callbacks listed here count only as set
// or not set, which decides whether a control appears. A new field that alters the look must be
// added, or setArgs will skip the rebuild for it.
bool HomeWorkoutCardArgs::showsSameAs(const HomeWorkoutCardArgs& o) const {
    return state == o.state && title == o.title && duration == o.duration && difficulty == o.difficulty &&
           exercises == o.exercises && nextWorkout == o.nextWorkout && bool(onCoop) == bool(o.onCoop) &&
           bool(onExerciseTap) == bool(o.onExerciseTap) && bool(headerTrailing) == bool(o.headerTrailing) &&
           actionKey == o.actionKey;
}

void HomeWorkoutCard::setArgs(HomeWorkoutCardArgs args) {
    // The same content keeps its widgets (and the taps their bindings, made from the same data).
    if (m_variant && args.showsSameAs(m_args)) return;
    // Stored before building, since the build methods read m_args and take no parameters.
    m_args = std::move(args);
    setProperty("homeWorkoutState", homeWorkoutStateText(m_args.state));
    ui::discard(m_variant);
    // It pointed into the variant just discarded. The build method called next sets it to its own
    // layer.
    m_ambientLayer = nullptr;
    switch (m_args.state) {
    case HomeWorkoutState::today:
    case HomeWorkoutState::done: m_variant = buildToday(); break;
    case HomeWorkoutState::rest:
    case HomeWorkoutState::waitingTrainer: m_variant = buildRest(); break;
    case HomeWorkoutState::noPlan: m_variant = buildNoPlan(); break;
    }
    layout()->addWidget(m_variant);
}

// Reports the glow or the moon of the current variant, and 0 when there is none; the cast of a
// null pointer simply yields null.
int HomeWorkoutCard::ambientPaints() const {
    if (auto* layer = dynamic_cast<WorkoutAmbientLayer*>(m_ambientLayer)) return layer->paints();
    return 0;
}

QWidget* HomeWorkoutCard::header(const QString& label, bool doneMark) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("homeWorkoutHeader"));
    row->setFixedHeight(px(24));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(px(20), 0, px(14), 0);
    h->setSpacing(0);
    if (doneMark) {
        auto* mark = new HomeSetIcon(QStringLiteral("check-circle-fill"), 13, AppColors::primary());
        mark->setObjectName(QStringLiteral("homeWorkoutDoneMark"));
        h->addWidget(mark, 0, Qt::AlignVCenter);
        h->addSpacing(px(6));
    }
    // The label takes the stretch, which pushes the trailing widget to the right edge.
    auto* l = wcText(label, 11, 700, AppColors::primary(), 1.4, 1, 0, "homeWorkoutHeaderLabel");
    h->addWidget(l, 1, Qt::AlignVCenter);
    if (m_args.headerTrailing) {
        // The factory receives the ink to draw with and may return null, in which case the header
        // has no trailing part.
        if (QWidget* trailing = m_args.headerTrailing(wcInkSecondary())) h->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* HomeWorkoutCard::buildToday() {
    const bool done = m_args.state == HomeWorkoutState::done;
    auto* surface = new WorkoutSurface(true);
    m_ambientLayer = surface->glow();
    // No side margins on the card's column, so the strip can run to both edges; the other rows
    // bring their own 20 units.
    auto* col = wcColumn(surface, 0, 16, 0, 20);
    col->addWidget(header(done ? AppLang::t(QStringLiteral("FATTO OGGI")) : AppLang::t(QStringLiteral("ALLENAMENTO DI OGGI")),
                          done));
    col->addSpacing(px(8));
    auto* body = new QVBoxLayout();
    body->setContentsMargins(px(20), 0, px(20), 0);
    body->setSpacing(0);
    const QString title = m_args.title.trimmed();
    body->addWidget(wcTitle(title.isEmpty() ? QStringLiteral("Workout") : title));
    QStringList meta;
    // Missing or blank parts are left out, so the separator appears only between two real values
    // and the clock row is dropped when both are absent.
    for (const auto& part : {m_args.duration, m_args.difficulty})
        if (part && !part->trimmed().isEmpty()) meta << part->trimmed();
    if (!meta.isEmpty()) {
        body->addSpacing(px(8));
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        row->addWidget(new HomeSetIcon(QStringLiteral("clock"), 14, wcInkSecondary()), 0, Qt::AlignVCenter);
        row->addWidget(wcText(meta.join(QStringLiteral("  ·  ")), 13, 600, wcInkSecondary(), 0, 1, 0, "homeWorkoutMeta"), 1,
                       Qt::AlignVCenter);
        body->addLayout(row);
    }
    col->addLayout(body);
    const QList<QJsonObject> flat = flattenWorkoutExercises(m_args.exercises);
    if (!flat.isEmpty()) {
        // Counted after flattening, so each item of a group adds its own: a superset of two
        // exercises with 3 sets gives 6.
        const int sets = workoutTotalSets(flat);
        col->addSpacing(px(18));
        auto* counts = new QHBoxLayout();
        counts->setContentsMargins(px(20), 0, px(20), 0);
        const QString count = flat.size() == 1
                                  ? AppLang::t(QStringLiteral("1 esercizio"))
                                  : AppLang::tArgs(QStringLiteral("{n} esercizi"), {{QStringLiteral("n"), int(flat.size())}});
        counts->addWidget(wcText(count.toUpper(), 10.5, 800, wcInkTertiary(), 1.0, 1, 0, "homeWorkoutCount"), 1);
        // A total of 0 or less hides the count instead of showing "0 serie".
        if (sets > 0) {
            ui::TextStyle st = ui::TextStyle::of(10.5, 800, wcInkTertiary());
            st.letterSpacing = 1.0;
            HomeTextOptions o;
            o.alignment = Qt::AlignRight;
            auto* s = new HomeText(AppLang::tArgs(QStringLiteral("{n} serie"), {{QStringLiteral("n"), sets}}).toUpper(), st, o);
            s->setObjectName(QStringLiteral("homeWorkoutSets"));
            counts->addWidget(s, 1);
        }
        col->addLayout(counts);
        col->addSpacing(px(10));
        // The strip gets the flattened list, so a tap hands over the single exercise, including
        // sets it inherited from its group, and not the original block.
        col->addWidget(new HomeWorkoutStrip(flat, done, m_args.onExerciseTap));
    }
    col->addSpacing(px(flat.isEmpty() ? 20 : 8));
    auto* actions = new QWidget();
    actions->setObjectName(m_args.actionKey.isEmpty() ? QStringLiteral("homeWorkoutActions") : m_args.actionKey);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(px(20), 0, px(20), 0);
    row->setSpacing(px(10));
    if (done)
        row->addWidget(wcBigButton(AppLang::t(QStringLiteral("Rivedi")), m_args.onPrimary, false, "homeWorkoutPrimary",
                                 QStringLiteral("check-circle-fill")),
                       1);
    else
        row->addWidget(wcBigButton(AppLang::t(QStringLiteral("Inizia")), m_args.onPrimary, true, "homeWorkoutPrimary", {},
                                 QStringLiteral("arrow-right")),
                       1);
    if (m_args.onCoop) {
        auto* contact = new IconsaxIcon(QStringLiteral("contact"), 18, wcInk());
        auto* coop = wcBigButton(QStringLiteral("Co-op"), m_args.onCoop, false, "homeWorkoutCoop", {}, {}, contact);
        // Replaces the expanding policy set by wcBigButton, so that the primary button, with its
        // stretch of 1, takes the remaining width.
        coop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        coop->setMinimumWidth(px(128));
        row->addWidget(coop, 0);
    }
    col->addWidget(actions);
    return surface;
}

QWidget* HomeWorkoutCard::buildRest() {
    const bool rest = m_args.state == HomeWorkoutState::rest;
    auto* surface = new WorkoutSurface(false);
    auto* col = wcColumn(surface, 0, 16, 0, 20);
    col->addWidget(header(rest ? AppLang::t(QStringLiteral("RECUPERO")) : AppLang::t(QStringLiteral("OGGI")), false));
    col->addSpacing(px(8));
    auto* body = new QVBoxLayout();
    body->setContentsMargins(px(20), 0, px(20), 0);
    body->setSpacing(0);
    auto* title = wcTitle(rest ? AppLang::t(QStringLiteral("Giorno di riposo")) : AppLang::t(QStringLiteral("Nessun allenamento oggi")),
                            rest ? 28 : 25);
    auto* titleRow = new QHBoxLayout();
    // Room for the moon: its widget reaches 120 units in from the card's right edge (130 wide, 10
    // of them outside), and 20 + 104 = 124 ends the title 4 units before it.
    titleRow->setContentsMargins(0, 0, px(104), 0);
    titleRow->addWidget(title);
    body->addLayout(titleRow);
    body->addSpacing(px(8));
    // Only a rest day shows a tip, chosen from the date at the time of building; it does not
    // change until the variant is built again.
    const QString line = rest ? homeRestTip(homeRestTipIndex(core::currentDateTime()))
                              : AppLang::t(QStringLiteral("Quando il tuo trainer ti assegna una scheda, la trovi qui."));
    auto* tip = wcText(line, 14, 400, wcInkSecondary(), 0, 4, 1.4, "homeWorkoutBody");
    auto* tipRow = new QHBoxLayout();
    tipRow->setContentsMargins(0, 0, px(88), 0);
    tipRow->addWidget(tip);
    body->addLayout(tipRow);
    // A next workout without a title is treated as none, and the whole box is left out, duration
    // included.
    const QString nextTitle =
        m_args.nextWorkout ? wcJsonText(m_args.nextWorkout->value(QStringLiteral("title"))).value_or(QString()) : QString();
    if (!nextTitle.isEmpty()) {
        class NextUp : public QWidget {
        public:
            NextUp() { setObjectName(QStringLiteral("homeWorkoutNextUp")); }

        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                const QRectF r(rect());
                p.setPen(Qt::NoPen);
                p.setBrush(wcInnerFill());
                p.drawRoundedRect(r, pxF(14), pxF(14));
                wcStrokeInner(p, r, 14);
                p.setPen(QPen(AppColors::primary(), pxF(1.5)));
                p.setBrush(Qt::NoBrush);
                // An empty ring 12 units across, starting 14 from the left and centred in height.
                // The text column starts at 38, which leaves 12 units after it.
                p.drawEllipse(QRectF(pxF(14) + pxF(0.75), r.center().y() - pxF(6) + pxF(0.75), pxF(10.5), pxF(10.5)));
            }
        };
        auto* next = new NextUp();
        auto* n = wcColumn(next, 38, 10, 14, 10);
        n->addWidget(wcText(AppLang::t(QStringLiteral("PROSSIMO ALLENAMENTO")), 9.5, 800, wcInkTertiary(), 1.0, 1, 0,
                          "homeWorkoutNextLabel"));
        n->addSpacing(px(3));
        auto* r = new QHBoxLayout();
        r->setSpacing(px(8));
        r->addWidget(wcText(nextTitle, 14, 700, wcInk(), 0, 1, 0, "homeWorkoutNextTitle"), 1);
        const QString nextDuration = wcJsonText(m_args.nextWorkout->value(QStringLiteral("duration"))).value_or(QString());
        if (!nextDuration.isEmpty()) {
            auto* icon = new HomeSetIcon(QStringLiteral("clock"), 13, wcInkSecondary());
            icon->setObjectName(QStringLiteral("homeWorkoutNextDurationIcon"));
            r->addWidget(icon, 0, Qt::AlignVCenter);
            auto* d = wcText(nextDuration, 12.5, 600, wcInkSecondary(), 0, 1, 0, "homeWorkoutNextDuration");
            // Keeps the duration at its natural width, so that the title takes the rest of the row
            // and is the one to give way.
            d->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            r->addWidget(d, 0, Qt::AlignVCenter);
        }
        n->addLayout(r);
        body->addSpacing(px(16));
        body->addWidget(next);
    }
    col->addLayout(body);
    col->addSpacing(px(18));
    auto* actions = new QWidget();
    actions->setObjectName(m_args.actionKey.isEmpty() ? QStringLiteral("homeWorkoutActions") : m_args.actionKey);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(px(20), 0, px(20), 0);
    if (rest)
        row->addWidget(wcBigButton(AppLang::t(QStringLiteral("Vedi la settimana")), m_args.onPrimary, false, "homeWorkoutPrimary",
                                 QStringLiteral("calendar-week")));
    else
        row->addWidget(wcBigButton(AppLang::t(QStringLiteral("I miei allenamenti")), m_args.onPrimary, false,
                                 "homeWorkoutPrimary", QStringLiteral("list-ul")));
    col->addWidget(actions);
    auto* night = new WorkoutNight(surface);
    m_ambientLayer = night;
    // 34 px from the top and 10 px past the right edge: the card clips it.
    class Placer : public QObject {
    public:
        // The moon is in no layout, since it overlaps text and edge, so this filter places it
        // whenever the surface is resized or shown.
        Placer(QWidget* surface, QWidget* night) : QObject(surface), m_surface(surface), m_night(night) {
            surface->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
                // On a card 360 units wide it starts at 360 − 130 + 10 = 240 and reaches 370.
                m_night->move(m_surface->width() - m_night->width() + px(10), px(34));
                m_night->raise();
            }
            // False lets the surface go on to handle the event itself.
            return false;
        }

    private:
        QWidget* m_surface;
        QWidget* m_night;
    };
    // Owned by the surface through its parent, so it goes when the variant is discarded and needs
    // no pointer here.
    new Placer(surface, night);
    return surface;
}

QWidget* HomeWorkoutCard::buildNoPlan() {
    auto* surface = new WorkoutSurface(true);
    // The week preview also moves with the ambient value, but only the glow is recorded, so
    // ambientPaints does not include the preview.
    m_ambientLayer = surface->glow();
    auto* col = wcColumn(surface, 0, 16, 0, 20);
    col->addWidget(header(AppLang::t(QStringLiteral("PRIMO PASSO")), false));
    col->addSpacing(px(8));
    auto* body = new QVBoxLayout();
    body->setContentsMargins(px(20), 0, px(20), 0);
    body->setSpacing(0);
    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(0, 0, px(60), 0);
    titleRow->addWidget(wcTitle(AppLang::t(QStringLiteral("Crea il tuo primo allenamento"))));
    body->addLayout(titleRow);
    body->addSpacing(px(8));
    body->addWidget(wcText(AppLang::t(QStringLiteral("Scegli i giorni e gli esercizi: da lì, ogni mattina trovi qui cosa fare.")),
                         14, 400, wcInkSecondary(), 0, 4, 1.4, "homeWorkoutBody"));
    body->addSpacing(px(18));
    body->addWidget(new WorkoutWeekPreview());
    body->addSpacing(px(18));
    auto* actions = new QWidget();
    actions->setObjectName(m_args.actionKey.isEmpty() ? QStringLiteral("homeWorkoutActions") : m_args.actionKey);
    auto* row = new QHBoxLayout(actions);
    // No margins here, unlike in the other two variants: this row sits inside the body, which
    // already keeps 20 units on each side.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(wcBigButton(AppLang::t(QStringLiteral("Crea allenamento")), m_args.onPrimary, true, "homeWorkoutPrimary",
                             QStringLiteral("plus-lg")));
    body->addWidget(actions);
    col->addLayout(body);
    return surface;
}
