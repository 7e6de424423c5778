/*
 * Fills the home dashboard's panel of strength trend and latest lifting records. Two providers
 * fetch a month of data, and the panel watches both and rebuilds its whole content whenever either
 * reports. The rebuild re-reads both providers, so their replies may arrive in any order. Raw
 * replies are first flattened into records sorted newest first, then small text helpers turn
 * weights, dates and percentages into labels for the rows. The chart maps its values to points and
 * reveals the curve from left to right. A static initialiser at the end registers the panel and
 * its refresher with the home slots.
 */
#include "widgets/home/home_records_panel.h"
#include "utils/number_text.h"
#include "widgets/progress/progress_providers.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "providers/swr.h"
#include "services/client_service.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home_placeholders.h"
#include "widgets/home/home_slots.h"
#include "widgets/shell/client_surface_page.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/plain_text.h"
#include "widgets/progress/progress_page.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Gives the reply whose "data" feeds the trend chart and whose "progress" feeds the percentage
// beside it. The period asked for here and in homeRecordsProvider has to agree with the panel's
// fixed subtitle, so change all three together.
const core::FutureProvider<QJsonObject> homeStrengthProvider(
    [](core::Ref& ref) -> QCoro::Task<QJsonObject> {
        swr(ref, std::chrono::seconds(300));
        const auto service = ref.read(clientServiceProvider);
        co_return co_await ref.guard(service->getStrengthProgress(QStringLiteral("month")));
    },
    {.name = "homeStrengthProvider"});

const core::FutureProvider<QList<QJsonObject>> homeRecordsProvider(
    [](core::Ref& ref) -> QCoro::Task<QList<QJsonObject>> {
        swr(ref, std::chrono::seconds(300));
        const auto service = ref.read(clientServiceProvider);
        // Both requests go out together; the provider waits for both replies.
        QCoro::Task<QList<QJsonObject>> both = bothExerciseDetails(service, QStringLiteral("month"));
        // The replies stay in the order they are returned, which recordsFromExerciseDetails uses
        // as the last tie-break.
        const QList<QJsonObject> replies = co_await ref.guard(std::move(both));
        co_return recordsFromExerciseDetails(replies);
    },
    {.name = "homeRecordsProvider"});

// Flattens the "exercises" of all replies into one list with a uniform shape: name and date are
// strings, the rest numbers. Nothing is merged, so an exercise present in two replies gives two
// records. A reply without an "exercises" array adds nothing.
QList<QJsonObject> recordsFromExerciseDetails(const QList<QJsonObject>& replies) {
    QList<QJsonObject> records;
    for (const QJsonObject& reply : replies)
        for (const QJsonValue& v : reply.value(QStringLiteral("exercises")).toArray()) {
            if (!v.isObject()) continue;
            const QJsonObject e = v.toObject();
            const QJsonValue best = e.value(QStringLiteral("best"));
            if (!best.isObject()) continue;
            const QJsonObject b = best.toObject();
            const double weight = b.value(QStringLiteral("weight")).toDouble(0);
            // Written as a negated test so that NaN is dropped along with zero, negative and
            // missing weights. The sort below compares weights and needs them to be ordered.
            if (!(weight > 0)) continue;
            // A number is kept as its text and anything else becomes an empty string, so later
            // code can call toString() without checking the type.
            auto asText = [](const QJsonValue& x) { return x.isString() ? x.toString() : x.isDouble() ? x.toVariant().toString() : QString(); };
            const double reps = b.value(QStringLiteral("reps")).toDouble(0);
            records.append(QJsonObject{{"name", asText(e.value(QStringLiteral("name")))},
                                       {"weight", weight},
                                       {"reps", json::clampToInt64(reps)},
                                       {"date", asText(b.value(QStringLiteral("date")))},
                                       {"progress_pct", e.value(QStringLiteral("progress_pct")).toDouble(0)}});
        }
    // Newest first, then heaviest: 80 kg on 2025-03-05 comes before 100 kg on 2025-03-04. Dates
    // are compared as text, which follows time only while they share one ISO layout; an empty date
    // sorts last. Being stable, the sort leaves full ties in reply order.
    std::stable_sort(records.begin(), records.end(), [](const QJsonObject& a, const QJsonObject& b) {
        const QString da = a.value(QStringLiteral("date")).toString();
        const QString db = b.value(QStringLiteral("date")).toString();
        if (da != db) return da > db;
        return a.value(QStringLiteral("weight")).toDouble() > b.value(QStringLiteral("weight")).toDouble();
    });
    return records;
}

// Whole weights lose the decimals and others get one: 80 gives "80", 82.46 is rounded to 82.5.
// Wholeness is tested before rounding, so 79.96 still takes the one-decimal path. The 9.0e15 limit
// stays below 2^53, up to which a double holds every integer exactly; larger values also go to the
// second path.
QString homeKg(double weight) {
    if (weight == std::round(weight) && std::fabs(weight) < 9.0e15) return QString::number(json::clampToInt64(weight));
    return number_text::fixed(std::round(weight * 10) / 10, 1);
}

// Gives today's or yesterday's word, or else day and short month without the year. Text that
// cannot be parsed gives an empty string. The attempts run from the most detailed format to a bare
// date, which is taken as midnight.
QString homeRecordDate(const QString& date, const QDateTime& now) {
    QDateTime parsed = QDateTime::fromString(date, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(date, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate d = QDate::fromString(date, Qt::ISODate);
        if (!d.isValid()) return {};
        parsed = QDateTime(d, QTime(0, 0));
    }
    const QDate day = parsed.date();  // as parsed: a UTC stamp keeps its UTC date
    // Counts calendar days, not 24-hour spans: a record from 23:00 seen at 01:00 is already
    // yesterday's. A date in the future gives a negative count and falls through to the day and
    // month.
    const qint64 d = day.daysTo(now.toLocalTime().date());
    if (d == 0) return AppLang::t(QStringLiteral("oggi"));
    if (d == 1) return AppLang::t(QStringLiteral("ieri"));
    return QStringLiteral("%1 %2").arg(day.day()).arg(AppLang::monthsShort().value(day.month() - 1));
}

// The 0.5 cut-off matches the rounding, which goes away from zero at halves: 0.4 gives no badge,
// 0.5 gives "+1%" and -0.5 gives "-1%", so "0%" is never shown. Only the plus is added by hand,
// since the number brings its own minus.
QString homeProgressBadge(double pct) {
    if (pct == 0 || std::abs(pct) < 0.5) return {};
    const qint64 n = json::clampToInt64(std::round(pct));
    return (pct > 0 ? QStringLiteral("+") : QString()) + QString::number(n) + QLatin1Char('%');
}

// --- chart ------------------------------------------------------------------------------

HomeTrendChart::HomeTrendChart(QList<double> values, QWidget* parent) : QWidget(parent), m_values(std::move(values)) {
    setObjectName(QStringLiteral("homeTrendChart"));
    setFixedHeight(px(54));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fill = new AnimatedFill(this, 1, 1100);
    // Each step of the fill schedules a repaint, and paintEvent reads the current value itself, so
    // the signal's argument is not needed.
    connect(m_fill, &AnimatedFill::changed, this, [this](double) { update(); });
}

double HomeTrendChart::reveal() const { return m_fill->current(); }

QSize HomeTrendChart::sizeHint() const { return {px(160), px(54)}; }

// Spreads the values evenly over the width, the highest at y = 6 and the lowest at h - 6. The
// position in the list alone sets x, so gaps in time between values do not show. An empty input
// gives no points.
QList<QPointF> HomeTrendChart::points(const QList<double>& input, double w, double h) {
    QList<double> values = input;
    // One value is doubled to draw a level line, which also keeps n - 1 below from being zero.
    if (values.size() == 1) values.append(values.first());
    QList<QPointF> out;
    if (values.isEmpty()) return out;
    double lo = *std::min_element(values.begin(), values.end());
    double hi = *std::max_element(values.begin(), values.end());
    // Widening a narrow range avoids dividing by zero and keeps tiny changes from filling the
    // chart. For 50 and 50 the range becomes 49 to 51, so with h = 54 both points sit at 0.5 * 42
    // + 6 = 27, the middle.
    if (hi - lo < 1) {
        hi += 1;
        lo -= 1;
    }
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i)
        out.append({double(i) / double(n - 1) * w, (1 - (values.at(i) - lo) / (hi - lo)) * (h - 12) + 6});
    return out;
}

void HomeTrendChart::paintEvent(QPaintEvent*) {
    // The reveal starts with painting, not with construction. Every frame comes through here
    // again, so start() has to tolerate being called while the fill is running.
    m_fill->start();
    const double t = m_fill->current();
    // The end dot's glow (4.5 px) stays inside the widget.
    const double inset = pxF(5);
    const QList<QPointF> pts = points(m_values, width() - inset, height());
    if (pts.isEmpty() || t <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    QPainterPath line(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i) {
        const QPointF a = pts.at(i - 1), b = pts.at(i);
        const double mx = (a.x() + b.x()) / 2;
        // Both control points sit halfway across, each at the height of its nearer end. The curve
        // therefore leaves and enters every point level and never rises above or dips below the
        // two values it joins.
        line.cubicTo(QPointF(mx, a.y()), QPointF(mx, b.y()), b);
    }
    p.save();
    // The reveal is a clip that widens with t, so the full path is built on every frame. With a
    // width of 200 and an inset of 5, the curve ends at x = 195 and is uncovered at about t =
    // 0.96, just before the dot appears.
    p.setClipRect(QRectF(0, 0, width() * t + 4, height()));
    // The fill is a copy of the line closed along the bottom edge; the line itself stays open,
    // otherwise the stroke would also trace the sides and the base. Filling comes first so that
    // the stroke lies on top.
    QPainterPath area = line;
    area.lineTo(pts.last().x(), height());
    area.lineTo(0, height());
    area.closeSubpath();
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, colors::withAlpha(accent, 0.24));
    g.setColorAt(1, colors::withAlpha(accent, 0));
    p.fillPath(area, g);
    QPen pen(accent, pxF(2.2));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(line, pen);
    p.restore();
    // The dot marks the latest value and waits for the reveal to finish, since it is drawn after
    // restore() and so outside the clip.
    if (t >= 1) {
        const QPointF last = pts.last();
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(accent, 0.25));
        p.drawEllipse(last, pxF(4.5), pxF(4.5));
        p.setBrush(accent);
        p.drawEllipse(last, pxF(2.8), pxF(2.8));
    }
}

// --- rows -------------------------------------------------------------------------------

namespace {

// Builds one row from a record made by recordsFromExerciseDetails: icon, name over date, and
// weight over badge. Highlighting changes only the icon and its tile.
QWidget* recordRow(const QJsonObject& r, bool highlighted) {
    const bool light = ClientColors::isLight();
    const QColor accent = AppColors::primary();
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("homeRecordRow"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(homeIconTile(new AppGlyphIcon(AppIcons::award, 17, highlighted ? accent : home_ink::secondary()), 34, 10,
                                highlighted ? colors::withAlpha(accent, light ? 0.12 : 0.16) : ClientColors::fg(0.05)),
                   0, Qt::AlignVCenter);
    row->addSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* name = homeElided(r.value(QStringLiteral("name")).toString(), ui::TextStyle::of(13.5, 700, home_ink::primary()));
    name->setObjectName(QStringLiteral("homeRecordName"));
    texts->addWidget(name);
    auto* when = ui::text(homeRecordDate(r.value(QStringLiteral("date")).toString()), ui::TextStyle::of(11.5, 400, home_ink::tertiary()));
    when->setObjectName(QStringLiteral("homeRecordDate"));
    texts->addWidget(when);
    row->addLayout(texts, 1);
    row->addSpacing(px(10));
    auto* right = new QVBoxLayout();
    right->setSpacing(px(2));
    auto* weight = new QLabel();
    weight->setObjectName(QStringLiteral("homeRecordWeight"));
    weight->setFont(ui::TextStyle::of(12.5, 400).font());
    const qint64 reps = json::clampToInt64(r.value(QStringLiteral("reps")).toDouble());
    const QString kg = homeKg(r.value(QStringLiteral("weight")).toDouble());
    const QString sec = home_ink::secondary().name(QColor::HexArgb);
    QString html = QStringLiteral("<span style='font-size:%1px;font-weight:800;color:%2'>%3</span>"
                                  "<span style='font-size:%4px;font-weight:600;color:%5'> kg</span>")
                       .arg(pxF(15)).arg(home_ink::primary().name(QColor::HexArgb), kg).arg(pxF(11.5)).arg(sec);
    QString plain = kg + QStringLiteral(" kg");
    // Without repetitions the factor is left out: "80 kg" instead of "80 kg × 5". Markup and plain
    // text are extended together so that the "plainText" property keeps saying what the label
    // shows.
    if (reps > 0) {
        html += QStringLiteral("<span style='font-size:%1px;font-weight:700;color:%2'> × %3</span>").arg(pxF(12.5)).arg(sec).arg(reps);
        plain += QStringLiteral(" × %1").arg(reps);
    }
    ui::setRichText(weight, html);
    weight->setProperty("plainText", plain);
    weight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(weight, 0, Qt::AlignRight);
    const double pct = r.value(QStringLiteral("progress_pct")).toDouble();
    const QString badge = homeProgressBadge(pct);
    if (!badge.isEmpty()) {
        // Two colours are enough here: a non-empty badge means the change is at least 0.5 either
        // way, so pct cannot be zero.
        auto* b = ui::text(badge, ui::TextStyle::of(11.5, 700, pct > 0 ? ClientColors::success() : ClientColors::danger()));
        b->setObjectName(QStringLiteral("homeRecordBadge"));
        right->addWidget(b, 0, Qt::AlignRight);
    }
    row->addLayout(right);
    return w;
}

}  // namespace

// Sets up the host and the subscriptions but builds no content itself; that comes from rebuild()
// through the watch callbacks. m_open is set before watching so that the link already works in the
// first content built.
HomeRecordsPanel::HomeRecordsPanel(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("homeRecordsPanel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_host = new HomePanelHost(QStringLiteral("home-panel-records"));
    box->addWidget(m_host);
    // The callbacks hold a guarded pointer, so a tap that arrives after the panel is destroyed
    // does nothing.
    QPointer<HomeRecordsPanel> self(this);
    m_open = [self] {
        if (self)
            showProgressSheet(self, self->m_container);
    };
    container.watch(homeStrengthProvider, this, [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
    container.watch(homeRecordsProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>&) { rebuild(); });
}

// Picks one of three bodies (skeleton, empty message or data) and replaces the host's content with
// a new panel. No widget is carried over, so the chart and the counter are new each time.
void HomeRecordsPanel::rebuild() {
    const core::AsyncValue<QJsonObject> strength = m_container.read(homeStrengthProvider);
    const core::AsyncValue<QList<QJsonObject>> records = m_container.read(homeRecordsProvider);
    QPointer<HomeRecordsPanel> self(this);
    HomePanelOptions o;
    o.title = AppLang::t(QStringLiteral("Record e forza"));
    o.subtitle = AppLang::t(QStringLiteral("Ultimi 30 giorni"));
    o.linkLabel = AppLang::t(QStringLiteral("Progressi"));
    o.onLink = [self] {
        if (self && self->m_open) self->m_open();
    };
    o.onTap = o.onLink;
    o.padding = QMargins(18, 16, 18, 18);

    QWidget* body;
    // The skeleton shows only while a provider is loading with nothing to show yet. During a
    // reload the earlier value stays on screen. A provider that ends without a value counts as
    // having no data.
    if ((strength.isLoading() && !strength.hasValue()) || (records.isLoading() && !records.hasValue())) {
        body = new HomeSkeletonList(3, 34);
    } else {
        QList<double> series;
        double progress = 0;
        if (strength.hasValue()) {
            for (const QJsonValue& v : strength.value().value(QStringLiteral("data")).toArray())
                if (v.isObject() && v.toObject().value(QStringLiteral("strength")).isDouble())
                    series.append(v.toObject().value(QStringLiteral("strength")).toDouble());
            progress = strength.value().value(QStringLiteral("progress")).toDouble(0);
        }
        // The list is already sorted, so these are the three most recent records, not the three
        // heaviest.
        const QList<QJsonObject> top = records.hasValue() ? records.value().mid(0, 3) : QList<QJsonObject>();
        if (series.isEmpty() && top.isEmpty()) {
            body = new HomePanelEmpty(AppIcons::award, AppLang::t(QStringLiteral("Ancora nessun record")),
                                      AppLang::t(QStringLiteral("Completa un allenamento con i pesi: i carichi migliori e la "
                                                                "tendenza del mese compaiono qui.")));
            body->setObjectName(QStringLiteral("home-records-empty"));
        } else {
            body = new QWidget();
            body->setObjectName(QStringLiteral("home-records-data"));
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            if (!series.isEmpty()) {
                auto* trend = new QHBoxLayout();
                trend->setSpacing(0);
                auto* figure = new QVBoxLayout();
                figure->setSpacing(px(2));
                CountUp::Options co;
                co.decimals = 1;
                co.signedValue = true;
                co.suffix = QStringLiteral("%");
                co.durationMs = 900;
                // The 0.05 limits go with the single decimal shown: a change of 0.04 reads as zero
                // and so keeps the neutral colour.
                const QColor ink = progress > 0.05 ? ClientColors::success() : progress < -0.05 ? ClientColors::danger()
                                                                                                  : home_ink::secondary();
                co.style = ui::TextStyle::of(28, 900, ink);
                auto* count = new CountUp(progress, co);
                count->setObjectName(QStringLiteral("homeStrengthProgress"));
                figure->addWidget(count);
                figure->addWidget(ui::text(AppLang::t(QStringLiteral("forza nel mese")), ui::TextStyle::of(12, 400, home_ink::secondary())));
                trend->addLayout(figure);
                trend->addSpacing(px(18));
                trend->addWidget(new HomeTrendChart(series), 1, Qt::AlignBottom);
                column->addLayout(trend);
                if (!top.isEmpty()) column->addSpacing(px(16));
            }
            for (int i = 0; i < top.size(); ++i) {
                if (i > 0) {
                    column->addSpacing(px(8));
                    auto* line = new HomeInnerBlock(0, ClientColors::fg(ClientColors::isLight() ? 0.06 : 0.05));
                    line->setFixedHeight(1);
                    column->addWidget(line);
                    column->addSpacing(px(8));
                }
                // The first row is the newest record, and it alone is highlighted.
                column->addWidget(recordRow(top.at(i), i == 0));
            }
        }
    }
    m_host->setContent(new HomePanel(o, body));
}

namespace {

// The constant exists for the side effects of its initialiser, which runs with the program's
// static initialisation. The lambdas it registers capture nothing and use the providers only when
// called.
const bool homeRecordsRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::recordsPanel),
                            [](const HomeSlotArgs& a) -> QWidget* { return new HomeRecordsPanel(a.container); });
    // Both providers are invalidated together so that the trend and the records are refreshed as a
    // pair.
    HomeSlots::addRefresher([](core::ProviderContainer& c) {
        c.invalidate(homeStrengthProvider);
        c.invalidate(homeRecordsProvider);
    });
    return true;
}();

}  // namespace
