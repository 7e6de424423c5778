/*
 * Loads a trainer's commission figures for one period and draws them in one of three states: a
 * spinner, a "no data" card or the figures. choose() stores the period, switches to the spinner
 * and starts load(); load() writes m_summary and calls rebuild(), which picks the state from
 * m_loading first and m_summary second. Each load takes a new number from m_generation, and an
 * answer whose number is no longer the newest is thrown away. The free functions at the top turn
 * the raw reply into numbers and texts, with 0 in place of missing or unusable values.
 */
#include "widgets/pro/trainer_commissions_section.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace commissions {

QString euro(double amount) {
    // An infinite or NaN amount is shown as zero instead of reaching the price formatter.
    if (!std::isfinite(amount)) amount = 0;
    return number_text::priceOfEuros(amount);
}

// Rounds for display only: 12.4 becomes "12%". The amounts on the page do not depend on this text.
QString ratePill(double rate) {
    if (!std::isfinite(rate)) rate = 0;
    return QString::number(rate, 'f', 0) + QLatin1Char('%');
}

// Only exactly 1 takes the singular; 0 goes with the plural.
QString transactions(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" transazione") : QStringLiteral(" transazioni"));
}

// Fractions are cut toward zero before the clamp to int, so 3.9 gives 3. A number sent as text,
// such as "3", is not parsed and gives 0.
int countOf(const QJsonObject& summary, const char* key) {
    const QJsonValue v = summary.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(std::trunc(v.toDouble()));
}

// As with the counts, only a finite JSON number is accepted. A missing key therefore shows as a
// zero amount and cannot be told apart from a real zero.
double amountOf(const QJsonObject& summary, const char* key) {
    const QJsonValue v = summary.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
}

}  // namespace commissions

using namespace commissions;

namespace {

QWidget* commissionsCard(QWidget* parent, const QString& name) {
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 16}, parent);
    card->setObjectName(name);
    return card;
}

// One line of the breakdown: icon, title, count and amount.
QWidget* commissionsRow(const QColor& color, int count, const QString& icon, const QString& title, double amount, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(4), 0, px(4));
    line->setSpacing(px(12));
    QColor tint = color;
    tint.setAlphaF(0.15);
    auto* box = new TintedBox({.fill = tint, .radius = 10}, row);
    box->setFixedSize(px(34), px(34));
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(record_kit::icon(icon, 16, color, box), 0, Qt::AlignCenter);
    line->addWidget(box);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(record_kit::label(title, 13.5, 700, ClientColors::textPrimary(), false, row));
    QLabel* sub = record_kit::label(transactions(count), 12, 500, ClientColors::textSecondary(), false, row);
    sub->setObjectName(name + QStringLiteral("Count"));
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    QLabel* value = record_kit::label(euro(amount), 14, 800, ClientColors::textPrimary(), false, row);
    value->setObjectName(name + QStringLiteral("Amount"));
    line->addWidget(value);
    return row;
}

}  // namespace

TrainerCommissionsSection::TrainerCommissionsSection(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("trainerCommissions"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(10));
    // m_loading starts as true, so this first draw shows the spinner even before a load has begun;
    // the load itself waits for the first show.
    rebuild();
}

void TrainerCommissionsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    // Set before the load starts, so later shows neither repeat it nor start a second one during
    // the wait. After that, a tap on a period is what asks again.
    m_shownOnce = true;
    platform::runDetached(load());
}

void TrainerCommissionsSection::choose(const QString& period) {
    // The copy must come first: on a tap, period refers to a string held by the tapped segment's
    // handler, and rebuild() clears the segments.
    m_period = period;
    // load() does not set this flag itself. Without it the old figures would stay on view under
    // the newly chosen period until the answer came.
    m_loading = true;
    rebuild();
    platform::runDetached(load());
}

QCoro::Task<void> TrainerCommissionsSection::load() {
    QPointer<TrainerCommissionsSection> self(this);
    // Numbers the loads so that late answers can be recognised. If "month" starts as 1 and "year"
    // as 2, an answer to "month" that arrives last finds m_generation at 2 and is dropped, and the
    // figures for "year" stay.
    const int generation = ++m_generation;
    const QString period = m_period;
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    std::optional<QJsonObject> reply;
    try {
        QCoro::Task<QJsonObject> call = service->getMyCommissions(period);
        reply = co_await std::move(call);
    } catch (...) {
        reply.reset();
    }
    // Only the newest load counts; a failure never leaves another period's figures under this one.
    if (!self || generation != self->m_generation) co_return;
    // After a failure reply is empty, which clears the previous summary and leads rebuild() to the
    // "no data" card.
    self->m_summary = reply;
    self->m_loading = false;
    self->rebuild();
}

// Builds a new row of segments for every redraw, with the highlight taken from m_period. The
// caller must add the returned layout to the column, as it has no parent yet.
QHBoxLayout* TrainerCommissionsSection::periodSelector() {
    // The period selector: four equal segments.
    auto* segments = new QHBoxLayout();
    segments->setSpacing(px(6));
    // The first text of each pair is the key that is compared with m_period and sent to the
    // service; the second is only the label. The first key matches the initial value of m_period,
    // so one segment is highlighted from the start.
    static const std::pair<const char*, const char*> periods[] = {{"month", "Mese"}, {"last_month", "Scorso"}, {"year", "Anno"}, {"all", "Tutto"}};
    QPointer<TrainerCommissionsSection> self(this);
    for (const auto& [key, label] : periods) {
        const QString k = QString::fromLatin1(key);
        const bool current = k == m_period;
        QColor fill = current ? AppColors::primary() : ClientColors::fg(0.05);
        auto* seg = new TintedBox({.fill = fill, .radius = 10}, this);
        seg->setObjectName(QStringLiteral("commissionsPeriod_") + k);
        seg->setProperty("current", current);
        seg->setCursor(Qt::PointingHandCursor);
        auto* sl = new QHBoxLayout(seg);
        sl->setContentsMargins(px(6), px(7), px(6), px(7));
        QLabel* text = record_kit::label(QString::fromLatin1(label), 12.5, 700, current ? QColor(Qt::white) : ClientColors::textSecondary(), false, seg);
        text->setAlignment(Qt::AlignCenter);
        sl->addWidget(text);
        // The handler holds its own copy of the key. The current segment reacts too, which lets
        // the trainer load the same period again after a failure.
        seg->setOnTap([self, k] {
            if (self) self->choose(k);
        });
        segments->addWidget(seg, 1);
    }
    return segments;
}

void TrainerCommissionsSection::rebuild() {
    ui::clear(m_column);
    // This test must come before the one on m_summary: after choose() the summary still holds the
    // previous period's figures, and they must not be drawn. The selector is left out as well, so
    // no other period can be tapped during the wait.
    if (m_loading) {
        QWidget* card = commissionsCard(this, QStringLiteral("commissionsLoading"));
        auto* l = new QVBoxLayout(card);
        l->setContentsMargins(px(16), px(22), px(16), px(22));
        l->addWidget(new KitSpinner(20, QColor(0xF5, 0x9E, 0x0B), 2.2, card), 0, Qt::AlignCenter);
        m_column->addWidget(card);
        return;
    }
    if (!m_summary) {
        QWidget* card = commissionsCard(this, QStringLiteral("commissionsEmpty"));
        auto* l = new QVBoxLayout(card);
        l->setContentsMargins(px(16), px(22), px(16), px(22));
        QLabel* none = record_kit::label(QStringLiteral("Nessun dato disponibile"), 13, 500, ClientColors::textTertiary(), false, card);
        none->setObjectName(QStringLiteral("commissionsNone"));
        none->setAlignment(Qt::AlignCenter);
        l->addWidget(none);
        m_column->addWidget(card);
        // Another period (or this one again) can still be asked for.
        m_column->addLayout(periodSelector());
        return;
    }
    // From here on a reply exists, but single keys may still be missing; countOf() and amountOf()
    // turn those into zeros, so the layout is the same for a partial reply.
    const QJsonObject& s = *m_summary;
    const QColor amber(0xF5, 0x9E, 0x0B);

    QWidget* summary = commissionsCard(this, QStringLiteral("commissionsSummary"));
    auto* sc = new QVBoxLayout(summary);
    sc->setContentsMargins(px(16), px(14), px(16), px(14));
    sc->setSpacing(px(4));
    auto* top = new QHBoxLayout();
    QLabel* caps = record_kit::label(QStringLiteral("COMMISSIONE DOVUTA"), 11, 800, ClientColors::textTertiary(), false, summary);
    top->addWidget(caps, 1);
    QColor pillTint = amber;
    pillTint.setAlphaF(0.18);
    auto* pill = new TintedBox({.fill = pillTint, .radius = 999}, summary);
    auto* pl = new QHBoxLayout(pill);
    pl->setContentsMargins(px(9), px(2), px(9), px(2));
    QLabel* rate = record_kit::label(ratePill(amountOf(s, "commission_rate")), 12, 800, amber, false, pill);
    rate->setObjectName(QStringLiteral("commissionsRate"));
    pl->addWidget(rate);
    top->addWidget(pill);
    sc->addLayout(top);
    // The amount due is taken from the reply as it stands and is not worked out here from the rate
    // and the revenue.
    QLabel* due = record_kit::label(euro(amountOf(s, "commission_due")), 28, 800, ClientColors::textPrimary(), false, summary);
    due->setObjectName(QStringLiteral("commissionsDue"));
    sc->addWidget(due);
    QLabel* total = record_kit::label(QStringLiteral("su ") + number_text::priceOfEuros(amountOf(s, "total_revenue")) +
                                          QStringLiteral(" di ricavi totali"),
                                      12.5, 500, ClientColors::textSecondary(), false, summary);
    total->setObjectName(QStringLiteral("commissionsTotal"));
    sc->addWidget(total);
    m_column->addWidget(summary);

    m_column->addLayout(periodSelector());

    QWidget* breakdown = commissionsCard(this, QStringLiteral("commissionsBreakdown"));
    auto* bc = new QVBoxLayout(breakdown);
    bc->setContentsMargins(px(14), px(8), px(14), px(8));
    bc->setSpacing(px(4));
    bc->addWidget(commissionsRow(QColor(0x3B, 0x82, 0xF6), countOf(s, "appt_count"), QStringLiteral("person"), QStringLiteral("Appuntamenti 1-on-1"),
                                 amountOf(s, "appt_revenue"), QStringLiteral("commissionsAppointments")));
    auto* rule = new QWidget(breakdown);
    rule->setFixedHeight(1);
    // A plain QWidget does not paint its own background, so without this the palette colour set
    // below would not show and the dividing line would be invisible.
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.08));
    rule->setPalette(pal);
    bc->addWidget(rule);
    bc->addWidget(commissionsRow(QColor(0x8B, 0x5C, 0xF6), countOf(s, "sub_count"), QStringLiteral("arrow-repeat"),
                                 QStringLiteral("Abbonamenti clienti"), amountOf(s, "sub_revenue"), QStringLiteral("commissionsSubscriptions")));
    m_column->addWidget(breakdown);
}
