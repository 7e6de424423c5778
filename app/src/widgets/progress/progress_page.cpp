/*
 * Shows a client's weight and strength for a chosen period, with a header, two sections and a
 * dialog for the weight goal. The page listens to four sources, and every notification ends in
 * rebuild(), which reads them again and keeps the last value of the three period sources. Each
 * section has a text signature of the figures it shows; an unchanged signature leaves its widget
 * alone, a changed one refreshes it in place or replaces it. Width changes take the same path,
 * forced when the kind of layout changes. Nothing is built until placeColumn() has measured the
 * column. A saved goal reaches the page only through the invalidated sources, not from the dialog.
 */
#include "widgets/progress/progress_page.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/navigator_key.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/form_field.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel_bits.h"
#include "widgets/progress/photos_gallery_page.h"
#include "widgets/progress/progress_providers.h"
#include "widgets/progress/progress_save_errors.h"
#include "widgets/progress/progress_strength_section.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/progress/progress_weight_section.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/progress/log_weight_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The literal is read as UTF-8, so accented letters are intact when the text reaches AppLang::t.
QString progressPageText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

// The order here is the order of the segments in the selector. The same strings go to the period
// sources and form the object names by which segments are found, so a changed key changes all
// three.
const char* const kPageKeys[] = {"week", "month", "quarter", "year"};

}  // namespace

// The dimming of the body while a source loads: the page background laid
// over it, so the body reads at the page's opacity.
class ProgressVeil : public QWidget {
public:
    explicit ProgressVeil(QWidget* parent) : QWidget(parent) {
        // The veil lies over the whole body; without this it would take the clicks meant for the
        // cards beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("progressVeil"));
    }
    // Takes the opacity the body should appear to have, not the veil's own: 0.55 gives a veil of
    // 0.45, and 1.0 gives 0, at which the veil is hidden and costs no painting.
    void setOpacity(double bodyOpacity) {
        m_alpha = std::clamp(1.0 - bodyOpacity, 0.0, 1.0);
        setVisible(m_alpha > 0.001);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colors::withAlpha(ClientColors::background(), m_alpha));
    }

private:
    double m_alpha = 0;
};

namespace {

// --- period selector -------------------------------------------------------------------------

class PeriodSegment : public KitPressable {
public:
    // The first colours are computed by fillFor and inkFor, which read m_selected. That works
    // because m_selected is declared before both tweens and is therefore already set; members are
    // initialised in declaration order.
    PeriodSegment(const QString& key, bool selected, bool expand, std::function<void()> onTap)
        : m_label(progressPeriodChip(key)), m_selected(selected), m_expand(expand),
          m_fill(new AppColorTween(this, 160, fillFor(false), QEasingCurve::OutCubic)),
          m_ink(new AppColorTween(this, 160, inkFor(false), QEasingCurve::OutCubic)) {
        setObjectName(QStringLiteral("period-") + key);
        setOnPressed(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_label);
        // An expanding segment takes its share of a full-width selector; a fixed one keeps the
        // width of its label.
        setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_fill, &AppColorTween::changed, this, [this] { update(); });
        connect(m_ink, &AppColorTween::changed, this, [this] { update(); });
    }
    bool selected() const { return m_selected; }
    // The targets are set after m_selected has changed, because fillFor and inkFor read it. An
    // equal value returns early, so setPeriod can call this on each segment without touching the
    // ones that stay as they are.
    void setSelected(bool selected) {
        if (selected == m_selected) return;
        m_selected = selected;
        m_fill->setTarget(fillFor(isHovered()));
        m_ink->setTarget(inkFor(isHovered()));
    }
    QString label() const { return m_label; }
    // The label's width is rounded up, then padding is added on both sides: 4 px each when the
    // segment expands, 14 px each when it keeps its own width. paintEvent uses the same padding to
    // decide whether the label fits.
    QSize sizeHint() const override {
        const QFontMetricsF fm(font13());
        return QSize(int(std::ceil(fm.horizontalAdvance(m_label))) + 2 * px(m_expand ? 4 : 14), px(28));
    }
    QSize minimumSizeHint() const override { return QSize(px(24), px(28)); }

protected:
    // The colours are worked out at the time of the call, so a change of hover takes effect only
    // by aiming both tweens again here.
    void refreshLook() override {
        KitPressable::refreshLook();
        m_fill->setTarget(fillFor(isHovered()));
        m_ink->setTarget(inkFor(isHovered()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill->value());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        QFont f = font13();
        // The room can be zero or negative while the segment is very narrow; the font is then left
        // at its size. Otherwise it shrinks in proportion: a 13 px label 50 wide in a room of 40
        // gives 10.4, cut to 10 px.
        const double room = width() - 2 * pxF(m_expand ? 4 : 14);
        const double w = QFontMetricsF(f).horizontalAdvance(m_label);
        if (w > room && room > 0) f.setPixelSize(std::max(1, int(f.pixelSize() * room / w)));  // shrinks to fit
        p.setFont(f);
        p.setPen(m_ink->value());
        p.drawText(QRectF(rect()), Qt::AlignCenter, m_label);
    }

private:
    static QFont font13() { return ui::TextStyle::of(13, 700).font(); }
    // Selection wins over hover, so a selected segment does not change its fill under the pointer.
    // The resting fill is fully transparent, which lets the selector's own background show
    // through.
    QColor fillFor(bool hovered) const {
        if (m_selected) return AppColors::primary();
        return hovered ? ClientColors::fg(0.05) : QColor(0, 0, 0, 0);
    }
    QColor inkFor(bool hovered) const {
        if (m_selected) return onAccent();
        return hovered ? progress_ink::strong() : progress_ink::secondary();
    }
    QString m_label;
    bool m_selected;
    bool m_expand;
    AppColorTween* m_fill;
    AppColorTween* m_ink;
};

// The app router for the page: the nearest navigator with one, else the client shell's or the root's.
core::Router* progressRouter(const QWidget* page) {
    // When a navigator has no router the search goes on from that navigator's parent. Continuing
    // from the same widget would find the same navigator again and never end.
    for (const QWidget* w = page; w;) {
        core::Navigator* n = core::Navigator::of(w);
        if (!n) break;
        if (n->router()) return n->router();
        w = n->parentWidget();
    }
    // Both fallbacks are asked for a router as well, the shell first. The result is null when
    // neither has one, and _goWorkouts checks for that.
    if (auto* n = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget()); n && n->router()) return n->router();
    if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget()); n && n->router()) return n->router();
    return nullptr;
}

// A short fingerprint of the values a section is built from.
QByteArray progressNumberText(std::optional<double> v) {
    // Twelve significant digits tell 72.5 from 72.6 but hide rounding noise: 0.1 + 0.2 and 0.3
    // both read "0.3", so noise alone causes no rebuild. A missing value reads "-", which keeps it
    // apart from 0.
    return v ? QByteArray::number(*v, 'g', 12) : QByteArrayLiteral("-");
}

// Today is part of the signature because the statistics are computed against it and the title says
// how long ago the last weighing was. The first rebuild after midnight therefore updates the
// section even with the same points.
QByteArray weightSignature(ProgressLayout layout, const WeightStats& s, const QList<TimePoint>& points, const QDate& today) {
    QByteArray out = QByteArray::number(int(layout)) + '|' + today.toString(Qt::ISODate).toLatin1();
    for (std::optional<double> v : {s.current, s.first, s.change, s.avg7, s.ratePerWeek, s.goal, s.goalProgress, s.bmi})
        out += '|' + progressNumberText(v);
    out += '|' + QByteArray::number(int(s.projection.kind));
    if (s.projection.date) out += s.projection.date->toString(Qt::ISODate).toLatin1();
    // Sixteen bytes a point is an estimate that avoids repeated growth: ";", a seven-digit Julian
    // day, "=" and "72.5" come to thirteen.
    out.reserve(out.size() + points.size() * 16);
    for (const TimePoint& p : points) {
        out += ';';
        out += QByteArray::number(p.date.toJulianDay());
        out += '=';
        out += progressNumberText(p.value);
    }
    return out;
}

// Covers the summary, each series with its points, and each lift with its history. A field that
// the section starts to show must be added here too, or a change in that field alone would leave
// the old drawing on screen.
QByteArray strengthSignature(ProgressLayout layout, int state, const StrengthSummary& s, const QList<TopLift>& lifts) {
    QByteArray out = QByteArray::number(int(layout)) + '|' + QByteArray::number(state) + '|' + progressNumberText(s.progress) +
                     s.trend.toUtf8() + '|' + QByteArray::number(s.workoutDays);
    for (const StrengthSeries& series : s.series) {
        out += '#' + series.key.toLatin1() + progressNumberText(series.progress) + series.trend.toUtf8();
        for (const TimePoint& p : series.points) {
            out += ';';
            out += QByteArray::number(p.date.toJulianDay());
            out += '=';
            out += progressNumberText(p.value);
        }
    }
    for (const TopLift& l : lifts) {
        out += '$' + l.name.toUtf8() + l.category.toUtf8() + progressNumberText(l.weight) + QByteArray::number(l.reps) +
               progressNumberText(l.progressPct) + (l.date ? l.date->toString(Qt::ISODate).toLatin1() : QByteArray());
        for (double h : l.history) out += ',' + progressNumberText(h);
    }
    return out;
}

// --- goal dialog ----------------------------------------------------------------------------------

// The goal's field: the number and "kg" on one filled box.
QWidget* goalField(QLineEdit* edit) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("goalFieldBox"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, px(12), 0);
    row->setSpacing(0);
    // The stretch gives the field all the width that the unit label leaves. Adding the field to
    // the layout also makes the box its parent.
    row->addWidget(edit, 1);
    row->addWidget(ui::text(QStringLiteral("kg"), ui::TextStyle::of(14, 700, progress_ink::secondary())));
    box->setAutoFillBackground(false);
    // The rule is bound to the box's object name, so the field and the "kg" label inside do not
    // inherit the fill. HexArgb keeps the alpha of the 5% tint; the default form of name() would
    // drop it and paint an opaque colour.
    box->setStyleSheet(QStringLiteral("#goalFieldBox { background: %1; border-radius: %2px; }")
                           .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                           .arg(px(12)));
    return box;
}

}  // namespace

// --- periods and input ----------------------------------------------------------------------------

QStringList progressPeriods() {
    QStringList out;
    for (const char* k : kPageKeys) out << QString::fromLatin1(k);
    return out;
}

// The year is the fallback: a key other than the first three gets its label. A new entry in
// kPageKeys needs a branch here and in progressPeriodLong, or it would be shown as a year.
QString progressPeriodChip(const QString& period) {
    if (period == QLatin1String("week")) return AppLang::t(QStringLiteral("Sett"));
    if (period == QLatin1String("month")) return AppLang::t(QStringLiteral("Mese"));
    if (period == QLatin1String("quarter")) return AppLang::t(QStringLiteral("Trimestre"));
    return AppLang::t(QStringLiteral("Anno"));
}

QString progressPeriodLong(const QString& period) {
    if (period == QLatin1String("week")) return AppLang::t(QStringLiteral("Ultimi 7 giorni"));
    if (period == QLatin1String("month")) return AppLang::t(QStringLiteral("Ultimi 30 giorni"));
    if (period == QLatin1String("quarter")) return AppLang::t(QStringLiteral("Ultimi 3 mesi"));
    return AppLang::t(QStringLiteral("Ultimo anno"));
}

std::optional<double> parseGoalInput(const QString& text) {
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 20 || v > 300) return std::nullopt;
    return v;
}

// A tap only reports its key; the selector does not move its own mark. The mark moves when the
// owner calls setPeriod, which the page does from rebuildHeader once it has taken the new period.
PeriodSelector::PeriodSelector(const QString& period, std::function<void(const QString&)> onChange, bool expand,
                               QWidget* parent)
    : QWidget(parent), m_period(period), m_expand(expand) {
    setObjectName(QStringLiteral("periodSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(3), px(3), px(3), px(3));
    row->setSpacing(0);
    for (const QString& key : progressPeriods()) {
        auto* segment = new PeriodSegment(key, key == period, expand, [onChange, key] {
            if (onChange) onChange(key);
        });
        // An equal stretch divides the full width evenly among the segments; 0 leaves each at its
        // own size.
        row->addWidget(segment, expand ? 1 : 0);
    }
    // The height is that of a segment, 28, plus the margins of 3 above and below.
    setFixedHeight(px(34));
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The cast holds because the "period-" names are given only by the PeriodSegment constructor. A
// period that matches no key clears the mark from all segments.
void PeriodSelector::setPeriod(const QString& period) {
    m_period = period;
    for (const QString& key : progressPeriods())
        if (auto* s = static_cast<PeriodSegment*>(segment(key))) s->setSelected(key == period);
}

// Segments are found by object name, so no list of them has to be kept. It returns the base type
// because PeriodSegment is local to this file, and null for an unknown key.
KitPressable* PeriodSelector::segment(const QString& key) const {
    return findChild<KitPressable*>(QStringLiteral("period-") + key);
}

QSize PeriodSelector::sizeHint() const {
    // Starts with the side margins, 3 px left and right, and then adds the width each segment asks
    // for.
    int w = px(6);
    for (const QString& key : progressPeriods())
        if (KitPressable* s = segment(key)) w += s->sizeHint().width();
    return QSize(w, px(34));
}

void PeriodSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = ClientColors::isLight() ? QColor(0, 0, 0, 26) : ClientColors::fg(0.10);
    p.setPen(QPen(border, 1));
    p.setBrush(ClientColors::fg(0.03));
    // A 1 px pen is centred on its path, so the half-pixel inset puts the outline on whole pixels
    // and keeps it inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// --- the page -------------------------------------------------------------------------------------

ProgressPage::ProgressPage(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_motion(new HomeMotion(this)) {
    setObjectName(QStringLiteral("progressPage"));
    // Tells Qt not to erase behind the page. This holds only while paintEvent fills the whole
    // rectangle; with a partial fill, old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const bool reduce = !AppAnim::enabled();
    m_motion->setReduce(reduce);
    // With animations off, the entrance starts at its final value, so the content does not begin
    // in a hidden or shifted state.
    m_motion->setEntrance(reduce ? 1.0 : 0.0);
    m_entrance = new ClockTween(this, 1000, [this](double t) { m_motion->setEntrance(t); }, QEasingCurve::Linear);
    // Runs from the opacity held when the fade began to the target: from 1 to 0.55, the midpoint
    // gives 0.775. The veil is checked because this tween is created before it.
    m_fade = new ClockTween(this, 180, [this](double t) {
        m_opacity = m_fadeFrom + (m_targetOpacity - m_fadeFrom) * t;
        if (m_veil) m_veil->setOpacity(m_opacity);
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("progressScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_scroll);
    m_content = new QWidget();
    auto* centre = new QHBoxLayout(m_content);
    centre->setContentsMargins(0, 0, 0, 0);
    // With the stretch after the column, this centres it: the column has a fixed width and the two
    // stretches share what is left.
    centre->addStretch(1);
    m_columnBox = new QWidget();
    m_columnBox->setObjectName(QStringLiteral("progressColumn"));
    m_columnLayout = new QVBoxLayout(m_columnBox);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    centre->addWidget(m_columnBox);
    centre->addStretch(1);

    m_body = new QWidget();
    m_body->setObjectName(QStringLiteral("progressBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    // The veil is a child of the body but not in its layout, where it would take a place of its
    // own. Its geometry therefore has to be set by hand whenever the body changes size.
    m_veil = new ProgressVeil(m_body);
    m_veil->setOpacity(1);
    // The body also grows and shrinks with its sections while the page keeps its size, so the
    // page's resizeEvent alone would leave the veil too short.
    m_body->installEventFilter(this);
    m_columnLayout->addWidget(m_body);
    // Takes the spare height below the body, so that short content stays at the top.
    m_columnLayout->addStretch(1);
    m_scroll->setWidget(m_content);
    ui::clearScrollArea(m_scroll);

    // The order matters. Rebuilds set off by follow() return at once because there is no column
    // yet; placeColumn() then sees its first measurement as a change and builds everything once,
    // from what the sources already hold.
    follow();
    placeColumn();
    m_entrance->restart();
}

bool ProgressPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the base class, and the body still handles its own
    // resize.
    if (watched == m_body && event->type() == QEvent::Resize) m_veil->setGeometry(m_body->rect());
    return QWidget::eventFilter(watched, event);
}

ProgressPage::~ProgressPage() {
    // A subscription may already be gone, which its QPointer shows. The others are closed so that
    // no source calls onSources on a page being destroyed.
    for (const QPointer<core::Subscription>& s : m_subscriptions)
        if (s) s->close();
}

void ProgressPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

// The constructor measures the page before it has been placed in a window, so the width and the
// top inset are taken again once it is shown.
void ProgressPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    placeColumn();
}

void ProgressPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeColumn();
    m_veil->setGeometry(m_body->rect());
}

// The column for the width: its layout, gutter and spacing; sections are
// built again when the layout changes.
void ProgressPage::placeColumn() {
    const int inset = px(TopBarInset::of(this));
    // The margins are set only when the inset differs, since this runs on every resize. An inset
    // above zero also brings a bottom margin of 100.
    if (inset != m_insetTop) {
        m_insetTop = inset;
        if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->setContentsMargins(0, inset, 0, inset > 0 ? px(100) : 0);
    }
    // The width is turned into logical pixels: a viewport of 1200 at a scale of 1.5 gives 800. The
    // page's own width stands in while the viewport has none, and the floor of 1 keeps zero out of
    // progressColumnFor.
    const double available = std::max(1.0, double(m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : width()) /
                                               WindowMetrics::scale());
    const ProgressColumn column = progressColumnFor(available);
    // Only another kind of layout, or the first measurement, needs new sections. A resize within
    // one kind just sets the column's width and leaves the widgets in place.
    const bool changed = !m_hasColumn || column.layout != m_column.layout;
    m_column = column;
    // Must be set, together with m_column, before the rebuild below, which returns at once while
    // this is false and reads the layout from m_column.
    m_hasColumn = true;
    m_columnBox->setFixedWidth(px(column.contentWidth));
    const bool narrow = column.layout == ProgressLayout::narrow;
    m_columnLayout->setContentsMargins(0, px(narrow ? 8 : 24), 0, px(narrow ? 100 : 56));
    if (changed) rebuild(true);
}

// Watches the three period sources and the profile; the previous period's
// subscriptions end, so its strength and lifts are dropped.
void ProgressPage::follow() {
    // The old subscriptions close before the new ones open, so a late answer for the previous
    // period no longer triggers a rebuild.
    for (const QPointer<core::Subscription>& s : m_subscriptions)
        if (s) s->close();
    m_subscriptions.clear();
    m_subscriptions << m_container.listen(weightHistoryProvider(m_period), this,
                                          [this](const core::AsyncValue<QJsonObject>&) { onSources(); });
    m_subscriptions << m_container.listen(strengthProgressProvider(m_period), this,
                                          [this](const core::AsyncValue<QJsonObject>&) { onSources(); });
    m_subscriptions << m_container.listen(topLiftsProvider(m_period), this,
                                          [this](const core::AsyncValue<QList<TopLift>>&) { onSources(); });
    m_subscriptions << m_container.listen(clientDataProvider, this,
                                          [this](const core::AsyncValue<ClientProfile>&) { onSources(); });
    // The values already held are taken up now, without relying on a source to report a change
    // first. This is also what moves the header to the new period straight away.
    onSources();
}

// Tapping the current period again only compares signatures. For a new one, m_period must be set
// before follow(), which picks its sources by it. The last copies are not cleared, so the previous
// figures stay on screen, dimmed, until the new ones arrive.
void ProgressPage::changePeriod(const QString& period) {
    if (period == m_period) {
        rebuild(false);
        return;
    }
    m_period = period;
    follow();
}

void ProgressPage::onSources() { rebuild(false); }

// The exact comparison is sound because the target is only ever set to one of these two constants.
// The fade starts from the present opacity: if loading ends at 0.7, it goes from 0.7 back to 1
// without a jump.
void ProgressPage::setDimmed(bool dimmed) {
    const double target = dimmed ? 0.55 : 1.0;
    if (target == m_targetOpacity) return;
    m_fadeFrom = m_opacity;
    m_targetOpacity = target;
    m_fade->restart();
}

void ProgressPage::rebuildHeader() {
    const bool narrow = m_column.layout == ProgressLayout::narrow;
    // The layout is the only thing that calls for a new header. The period is updated in place,
    // and the log button reads the current weight when it is tapped.
    const QString signature = QString::number(int(m_column.layout));
    if (m_header && signature == m_headerSignature) {
        // A period change: the selector and the long label follow in place.
        if (auto* selector = m_header->findChild<PeriodSelector*>()) selector->setPeriod(m_period);
        if (auto* label = m_header->findChild<QLabel*>(QStringLiteral("progressPeriodLabel"))) {
            if (auto* elided = qobject_cast<ElidedLabel*>(label)) elided->setFullText(progressPeriodLong(m_period));
            else label->setText(progressPeriodLong(m_period));
        }
        return;
    }
    m_headerSignature = signature;
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("progressHeader"));
    // The button callbacks check this pointer, so one that runs while the page is going away does
    // nothing.
    QPointer<ProgressPage> self(this);

    AppIconButtonLook ghost;
    ghost.ghost = true;
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
        if (self) popRoute(self);
    }, ghost);
    back->setObjectName(QStringLiteral("progressBack"));
    back->setButtonSize(36);
    back->setCornerRadius(18);
    back->setAccessibleName(progressPageText("Indietro"));

    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(3));
    auto* title = homeElided(progressPageText("I Miei Progressi"), ui::TextStyle::of(narrow ? 22 : 28, 800, progress_ink::strong()));
    title->setObjectName(QStringLiteral("progressTitle"));
    titles->addWidget(title);
    auto* period = homeElided(progressPeriodLong(m_period), ui::TextStyle::of(13, 500, progress_ink::muted()));
    period->setObjectName(QStringLiteral("progressPeriodLabel"));
    titles->addWidget(period);

    // On a narrow page the selector has a row of its own and expands to fill it; otherwise it sits
    // beside the title at its natural width.
    auto* selector = new PeriodSelector(m_period, [self](const QString& key) {
        if (self) self->changePeriod(key);
    }, narrow);
    // The weight is read from m_stats at the moment of the tap, so the dialog opens with the
    // newest figure although this header may have been built long before.
    auto* log = new AppActionButton(narrow ? progressPageText("Registra") : progressPageText("Registra peso"), [self] {
        if (self) self->_logWeight(self->m_stats.current);
    }, AppActionVariant::primary);
    log->setIcon(AppIcons::add);
    log->setObjectName(QStringLiteral("progressLogWeight"));

    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(back, 0, Qt::AlignVCenter);
    row->addSpacing(px(narrow ? 6 : 10));
    row->addLayout(titles, 1);
    if (narrow) {
        row->addSpacing(px(8));
        row->addWidget(log, 0, Qt::AlignVCenter);
        column->addLayout(row);
        column->addSpacing(px(16));
        column->addWidget(selector);
    } else {
        row->addSpacing(px(16));
        row->addWidget(selector, 0, Qt::AlignVCenter);
        row->addSpacing(px(10));
        row->addWidget(log, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    if (m_header) {
        // The index is read while the old header is still in the layout, so the new one takes the
        // same place.
        const int index = m_columnLayout->indexOf(m_header);
        ui::discard(m_header);
        m_columnLayout->insertWidget(index, header);
    } else {
        // The body is already in the column at this point. The header goes in front of it as item
        // 0 and the gap as item 1, which moves the body to item 2.
        m_columnLayout->insertWidget(0, header);
        m_columnLayout->insertSpacing(1, px(narrow ? 20 : 32));
    }
    if (auto* gap = m_columnLayout->itemAt(1)->spacerItem())
        gap->changeSize(0, px(narrow ? 20 : 32), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_header = header;
}

// With force set, both sections are built anew whatever their signatures say; without it, only
// those whose figures changed are touched. The header is brought up to date in either case.
void ProgressPage::rebuild(bool force) {
    if (!m_hasColumn) return;
    // The last copy of each source: what it holds now, else what it held.
    const core::AsyncValue<QJsonObject> history = m_container.read(weightHistoryProvider(m_period));
    const core::AsyncValue<QJsonObject> strength = m_container.read(strengthProgressProvider(m_period));
    const core::AsyncValue<QList<TopLift>> lifts = m_container.read(topLiftsProvider(m_period));
    const core::AsyncValue<ClientProfile> profile = m_container.read(clientDataProvider);
    if (history.hasValue()) m_lastHistory = history.value();
    if (strength.hasValue()) m_lastStrength = strength.value();
    if (lifts.hasValue()) m_lastLifts = lifts.value();

    const QList<TimePoint> points = parseWeightPoints(m_lastHistory);
    // The goal sent with the history comes first. If it is absent, null or not a number, the
    // profile's goal is used, and with neither the statistics are computed without a goal.
    std::optional<double> goal;
    const QJsonValue historyGoal = m_lastHistory ? m_lastHistory->value(QStringLiteral("weight_goal")) : QJsonValue();
    if (historyGoal.isDouble() && std::isfinite(historyGoal.toDouble())) goal = historyGoal.toDouble();
    else if (profile.hasValue()) goal = profile.value().weightGoal;
    std::optional<double> height, profileWeight;
    if (profile.hasValue()) {
        height = profile.value().heightCm;
        profileWeight = profile.value().weight;
    }
    const QDate today = core::currentDate();
    // Kept in a member because the header button and the section's callbacks read it later, when
    // they are tapped.
    m_stats = computeWeightStats(points, goal, height, profileWeight, today);
    m_strength = parseStrength(m_lastStrength);
    // A first load means there is no earlier copy to show. Once a copy exists, a reload keeps the
    // section and only dims it, instead of going back to a skeleton.
    const bool weightFirstLoad = !m_lastHistory && history.isLoading();
    const bool strengthFirstLoad = !m_lastStrength && strength.isLoading();
    // The error card appears only when there is nothing to show and no attempt is running. A retry
    // that is loading counts as a first load and shows the skeleton; a failure after an earlier
    // success leaves the old figures in place.
    const bool strengthFailed = !m_lastStrength && strength.hasError() && !strength.isLoading();
    const bool busy = history.isLoading() || strength.isLoading();

    rebuildHeader();
    const ProgressLayout layout = m_column.layout;
    const bool narrow = layout == ProgressLayout::narrow;
    QPointer<ProgressPage> self(this);

    // Weight.
    const QByteArray weightSig = weightFirstLoad ? QByteArray::number(int(layout)) + "|skeleton"
                                                 : weightSignature(layout, m_stats, points, today);
    // While the weight first loads its signature is just the layout and "skeleton", so
    // notifications from the other sources do not create the skeleton again. The slot is null only
    // before the first build.
    if (force || weightSig != m_weightSignature || !m_weightSlot) {
        m_weightSignature = weightSig;
        const QString subtitle = m_stats.lastDate && !weightFirstLoad
                                     ? AppLang::tArgs(QStringLiteral("Ultima pesata {d}"),
                                                      {{QStringLiteral("d"), relativeDay(*m_stats.lastDate, today)}})
                                     : QString();
        WeightSectionInput in;
        in.layout = layout;
        in.stats = m_stats;
        in.points = points;
        in.today = today;
        // The callback reads m_stats when it runs instead of capturing a weight, so a section that
        // was merely refreshed still hands over the latest value.
        in.logWeight = [self] {
            if (self) self->_logWeight(self->m_stats.current);
        };
        in.editGoal = [self] {
            if (self) self->_editGoal(self->m_stats.goal);
        };
        // New figures of the same kind land on the cards on screen.
        auto* kept = qobject_cast<WeightSection*>(m_weightSlot);
        // Refreshing needs a real section on screen: with a skeleton in the slot the cast gives
        // null. When refresh() returns false, the code goes on to build a new section. A forced
        // build skips the attempt because the layout itself has changed.
        if (!force && !weightFirstLoad && kept && m_weightTitle && kept->refresh(in)) {
            m_weightTitle->setSubtitle(subtitle);
            // The builds count refreshed and new sections alike, the creations only new widgets. A
            // skeleton raises neither.
            ++m_weightBuilds;
        } else {
            QWidget* section;
            if (weightFirstLoad) {
                section = new ProgressSkeleton(layout == ProgressLayout::wide ? 420 : 320);
            } else {
                // What carries over is collected from the old section here, before that section is
                // discarded below.
                in.carry = ProgressCarry::from(m_weightSlot);
                section = new WeightSection(in);
                ++m_weightBuilds;
                ++m_weightCreations;
            }
            auto* title = new ProgressSectionTitle(progressPageText("Peso"), subtitle);
            title->setObjectName(QStringLiteral("weightTitle"));
            // Body: title, 14, weight, 32/44, title, 14, strength.
            if (!m_weightSlot) {
                m_bodyLayout->addWidget(title);
                m_bodyLayout->addSpacing(px(14));
                m_bodyLayout->addWidget(section);
                m_bodyLayout->addSpacing(px(narrow ? 32 : 44));
            } else {
                // The title and the section are replaced separately, each at its own index, so the
                // gap between them stays. The weight title is item 0, its gap 1, the section 2 and
                // the gap before strength 3, which is why at + 1 finds that gap.
                const int titleAt = m_bodyLayout->indexOf(m_weightTitle);
                ui::discard(m_weightTitle);
                m_bodyLayout->insertWidget(titleAt, title);
                const int at = m_bodyLayout->indexOf(m_weightSlot);
                ui::discard(m_weightSlot);
                m_bodyLayout->insertWidget(at, section);
                if (auto* gap = m_bodyLayout->itemAt(at + 1)->spacerItem())
                    gap->changeSize(0, px(narrow ? 32 : 44), QSizePolicy::Minimum, QSizePolicy::Fixed);
            }
            m_weightTitle = title;
            m_weightSlot = section;
        }
    }

    // Strength.
    const int state = strengthFirstLoad ? 1 : (strengthFailed ? 2 : 0);
    // Lifts that have not arrived count as an empty list, so the section can appear with the
    // strength figures alone and change when they come in.
    const QList<TopLift> shownLifts = m_lastLifts.value_or(QList<TopLift>());
    // The skeleton (state 1) and the error card (state 2) show no figures, so their signature is
    // only the layout and the state.
    const QByteArray strengthSig = state != 0 ? QByteArray::number(int(layout)) + '|' + QByteArray::number(state)
                                              : strengthSignature(layout, 0, m_strength, shownLifts);
    if (force || strengthSig != m_strengthSignature || !m_strengthSlot) {
        m_strengthSignature = strengthSig;
        const QString subtitle = m_strength.hasTrend() && state == 0
                                     ? progressPageText("Carichi rispetto al primo allenamento del periodo")
                                     : QString();
        StrengthSectionInput in;
        in.layout = layout;
        in.summary = m_strength;
        in.lifts = shownLifts;
        in.goWorkouts = [self] {
            if (self) self->_goWorkouts();
        };
        auto* kept = qobject_cast<StrengthSection*>(m_strengthSlot);
        if (!force && state == 0 && kept && m_strengthTitle && kept->refresh(in)) {
            m_strengthTitle->setSubtitle(subtitle);
            ++m_strengthBuilds;
        } else {
            QWidget* section;
            if (strengthFirstLoad) {
                section = new ProgressSkeleton(layout == ProgressLayout::wide ? 380 : 300);
            } else if (strengthFailed) {
                const QString period = m_period;
                // Retrying only invalidates the source. The page is told of the new load through
                // its subscription and rebuilds from there.
                section = progressErrorCard(strength.error(), [self, period] {
                    if (self) self->m_container.invalidate(strengthProgressProvider(period));
                });
            } else {
                // As with the weight, this has to happen while the old widget still exists.
                in.carry = ProgressCarry::from(m_strengthSlot);
                section = new StrengthSection(in);
                ++m_strengthBuilds;
                ++m_strengthCreations;
            }
            auto* title = new ProgressSectionTitle(progressPageText("Forza"), subtitle);
            title->setObjectName(QStringLiteral("strengthTitle"));
            // Strength is appended after the weight block, which has been built above by the time
            // this runs. It is the last section and has no gap after it.
            if (!m_strengthSlot) {
                m_bodyLayout->addWidget(title);
                m_bodyLayout->addSpacing(px(14));
                m_bodyLayout->addWidget(section);
            } else {
                const int titleAt = m_bodyLayout->indexOf(m_strengthTitle);
                ui::discard(m_strengthTitle);
                m_bodyLayout->insertWidget(titleAt, title);
                const int at = m_bodyLayout->indexOf(m_strengthSlot);
                ui::discard(m_strengthSlot);
                m_bodyLayout->insertWidget(at, section);
            }
            m_strengthTitle = title;
            m_strengthSlot = section;
        }
    }
    // Newly added sections are later children of the body and so lie above the veil. It is brought
    // back on top each time, or the new cards would not be dimmed.
    m_veil->raise();
    m_veil->setGeometry(m_body->rect());
    // Only the history and the strength data count as busy; lifts and the profile load without
    // dimming. During the first weight load the skeleton already shows the waiting, so the body
    // stays bright.
    setDimmed(busy && !weightFirstLoad);
}

// --- actions ----------------------------------------------------------------------------------------

void ProgressPage::_logWeight(std::optional<double> currentWeight) {
    showLogWeightDialog(this, m_container, currentWeight);
}

void ProgressPage::_goWorkouts() {
    // The router is looked up before the page is popped, because the search climbs from the page
    // through its parents. After the pop only the local pointer is used.
    core::Router* router = progressRouter(this);
    popRoute(this);
    if (router) router->go(QStringLiteral("/workouts"));
}

namespace {

// The goal dialog's content and its two actions; the dialog stays open while
// the goal is saved, and a refusal keeps what was typed.
class GoalDialogForm : public QWidget {
public:
    GoalDialogForm(core::ProviderContainer& container, QWidget* opener, std::optional<double> goal)
        : m_container(container), m_opener(opener) {
        setObjectName(QStringLiteral("goalDialog"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(homeWrapped(
            progressPageText("Il peso che vuoi raggiungere. Lo usiamo per la linea sul grafico e per stimare quando ci arrivi."),
            ui::TextStyle::of(13.5, 400, progress_ink::secondary())));
        column->addSpacing(px(14));
        FormFieldLook look;
        look.fill = 0;
        look.fontPx = 16;
        // The goal is filled in with one decimal and a point, as in "72.5", a form that
        // parseGoalInput reads back. Without a goal the field starts empty and shows the example.
        m_field = formField(QStringLiteral("75.0"), goal ? QString::number(*goal, 'f', 1) : QString(), look);
        m_field->setObjectName(QStringLiteral("goalField"));
        m_field->setAccessibleName(progressPageText("Obiettivo peso"));
        // The rule is appended, so the field's own style stays. On focus it remains transparent
        // and the fill of the surrounding box shows through.
        m_field->setStyleSheet(m_field->styleSheet() + QStringLiteral(" QLineEdit:focus { background: transparent; }"));
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(goalField(m_field));
        QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { save(); });
        // Focus waits for the next turn of the event loop, because the field is not yet inside a
        // dialog while this constructor runs.
        QTimer::singleShot(0, m_field, [f = QPointer<QLineEdit>(m_field)] {
            if (f) f->setFocus();
        });
    }
    QLineEdit* field() const { return m_field; }
    // The route and the button below are assigned by _editGoal after construction, since the
    // button's action needs the form to exist first. save() therefore checks the button for null.
    DialogRoute<bool> route;
    AppActionButton* saveButton = nullptr;

    // Reached from both the Return key and the save button; m_saving makes a second call during a
    // save do nothing. Input that does not parse returns before anything is locked, so the dialog
    // stays open with the text as typed.
    QCoro::Task<void> save() {
        if (m_saving) co_return;
        QPointer<GoalDialogForm> self(this);
        const std::optional<double> value = parseGoalInput(m_field->text());
        QWidget* toastAt = m_opener ? m_opener.data() : static_cast<QWidget*>(this);
        if (!value) {
            showAppToast(toastAt, progressPageText("Inserisci un peso valido (20-300 kg)"), ToastOptions::errorIf(true));
            co_return;
        }
        m_saving = true;
        if (saveButton) saveButton->setBusy(true);
        // The form may be closed and destroyed while the request runs, so everything needed after
        // the wait is copied into locals first. Beyond that point members are used only after
        // checking self.
        core::ProviderContainer& c = m_container;
        QPointer<QWidget> opener = m_opener;
        const double goal = *value;
        try {
            auto service = c.read(clientServiceProvider);
            co_await service->setWeightGoal(goal);
        } catch (...) {
            const QString why = progressSaveErrorText(std::current_exception());
            core::logLine(QStringLiteral("[Progress] goal not saved: ") + http::errorTextForLog(std::current_exception()));
            // Unlocks the form for another attempt, if it is still open. The message goes to the
            // page when that exists, else to the form; with both gone, only the log line remains.
            if (self) {
                m_saving = false;
                if (saveButton) saveButton->setBusy(false);
            }
            if (opener) showAppToast(opener, why, ToastOptions::errorIf(true));
            else if (self) showAppToast(self, why, ToastOptions::errorIf(true));
            co_return;
        }
        core::logLine(QStringLiteral("[Progress] weight goal saved"));
        // Given without a period, unlike in follow(), because the goal is shared by the histories
        // of all periods. The profile is invalidated too, since rebuild() falls back on its goal.
        c.invalidate(weightHistoryProvider);
        c.invalidate(clientDataProvider);
        const QString done =
            AppLang::tArgs(QStringLiteral("Obiettivo: {w} kg"), {{QStringLiteral("w"), number_text::fixed(goal, 1)}});
        // The confirmation is shown even if the dialog was dismissed during the save, because the
        // goal has been stored all the same. Only the pop needs the form to be alive.
        if (opener) chat_sheet::showSnack(opener, done);
        if (self) route.pop(true);
    }

private:
    core::ProviderContainer& m_container;
    // A guarded pointer, as the page can close while a save is still waiting.
    QPointer<QWidget> m_opener;
    QLineEdit* m_field;
    bool m_saving = false;
};

}  // namespace

QCoro::Task<void> ProgressPage::_editGoal(std::optional<double> goal) {
    QPointer<ProgressPage> self(this);
    core::ProviderContainer& c = m_container;
    // The builder captures the page as a guarded pointer and the container by reference, so the
    // container has to outlive the dialog.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [&c, self, goal](const DialogRoute<bool>& route) -> QWidget* {
        auto* form = new GoalDialogForm(c, self, goal);
        form->route = route;
        auto* cancel = new AppActionButton(progressPageText("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("goalCancel"));
        // Holds the form by plain pointer, which works because the button and the form belong to
        // the same dialog box.
        auto* save = new AppActionButton(progressPageText("Salva"), [form] { form->save(); }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("goalSave"));
        form->saveButton = save;
        AppDialogBoxOptions options;
        options.maxWidth = 440;
        options.actions = {cancel, save};
        return new AppDialogBox(progressPageText("Obiettivo peso"), form, options);
    };
    // The dialog's result is not used: after a save the page updates through its sources, and
    // after a cancel there is nothing to do.
    co_await showAppDialogBox<bool>(this, std::move(build));
}

QCoro::Task<void> showProgressSheet(QWidget* context, core::ProviderContainer& container) {
    // Checked before the page is created, so a null context builds nothing and subscribes to
    // nothing.
    if (!context) co_return;
    co_await pushInPlaceRaw(context, new ProgressPage(container));
}

QCoro::Task<void> showPhotosGallery(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    co_await pushInPlaceRaw(context, new PhotosGalleryPage(container));
}
