/*
 * Shows the day's quests in a collapsible section and lets the client tick them off, with the gem
 * count moving before the server has answered. The section watches the fetched quests and shows
 * them as rows, or as one message while loading, on error or when there are none. A row's toggle
 * changes its look and two shared gem providers first and then sends the request; success
 * invalidates the data providers, failure takes back just that row's amount. Once a server count
 * has caught up with the pending amount, reconcileGems clears both gem providers, so the same gems
 * are not added twice.
 */
#include "screens/client/home/leaderboard_quests.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/client_service_replies.h"
#include "widgets/app_anim.h"
#include "widgets/layout.h"

#include <QGraphicsOpacityEffect>
#include <limits>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

const core::FutureProvider<QList<QJsonObject>> rawClientDataProvider(
    [](core::Ref& ref) -> QCoro::Task<QList<QJsonObject>> {
        const auto service = ref.read(clientServiceProvider);
        const QJsonObject reply = co_await ref.guard(client_replies::asObject(service->api().get(QStringLiteral("/api/client/data"))));
        QList<QJsonObject> out;
        // Entries that are not objects are dropped, and a missing or non-array "daily_quests"
        // gives an empty list, which the section shows as "no quests" and not as an error. A
        // quest's position in this list becomes its row index, which toggle sends to the service.
        for (const QJsonValue& q : reply.value(QLatin1String("daily_quests")).toArray())
            if (q.isObject()) out.append(q.toObject());
        co_return out;
    },
    {.autoDispose = true, .name = "rawClientDataProvider"});

// Sum of the gem changes shown ahead of the server, shared by all rows. Completing a quest adds
// its xp, undoing it subtracts the same amount.
const core::StateProvider<int> optimisticGemsDeltaProvider(0, {.autoDispose = true, .name = "optimisticGemsDeltaProvider"});

// The gem count known when the first pending change was made; nullopt while nothing is pending.
// Later toggles leave it alone, because the delta adds up from this one starting point.
const core::StateProvider<std::optional<int>> baselineGemsProvider(std::nullopt,
                                                                   {.autoDispose = true, .name = "baselineGemsProvider"});

namespace quests {

// Whether the server count has reached base + delta in the direction of the change. With base 100,
// a delta of 20 is caught up from 120 upwards and a delta of -20 from 80 downwards; a delta of 0
// never is. The sum is made in qint64 so that two large ints cannot overflow.
bool caughtUp(qint64 g, int base, int delta) {
    const qint64 target = qint64(base) + delta;
    return (delta > 0 && g >= target) || (delta < 0 && g <= target);
}

// Does nothing without a server count, a baseline or a pending delta, and keeps the pending state
// while the count still lags behind. Delta and baseline are cleared together: a baseline left
// behind would be reused by the next toggle as its starting point.
void reconcileGems(core::ProviderContainer& c, std::optional<qint64> serverGems) {
    const int delta = c.read(optimisticGemsDeltaProvider);
    const std::optional<int> base = c.read(baselineGemsProvider);
    if (!serverGems || !base || delta == 0) return;
    if (!caughtUp(*serverGems, *base, delta)) return;
    c.notifier(optimisticGemsDeltaProvider).set(0);
    c.notifier(baselineGemsProvider).set(std::nullopt);
}

qint64 shownGems(core::ProviderContainer& c, qint64 serverGems) {
    // The server's count may sit anywhere in qint64: the sum stops at its ends.
    const qint64 delta = c.read(optimisticGemsDeltaProvider);
    // The limit is moved to the other side of the comparison, since testing the sum itself would
    // already overflow. The delta comes from an int, so max - delta and min - delta both stay in
    // range.
    if (delta > 0 && serverGems > std::numeric_limits<qint64>::max() - delta) return std::numeric_limits<qint64>::max();
    if (delta < 0 && serverGems < std::numeric_limits<qint64>::min() - delta) return std::numeric_limits<qint64>::min();
    return serverGems + delta;
}

// A double holds the sum of two ints exactly, so the addition cannot overflow before the result is
// clamped back to an int.
int addedGems(int total, int delta) { return json::clampToInt(double(total) + double(delta)); }

}  // namespace quests

namespace quests_view {

// The value shown on the row and the amount toggle adds to the gems both come from here, so they
// agree. A missing xp counts as 0, and the result is kept within 0..kMaxQuestXp.
int xpOf(const QJsonObject& quest) { return json::clampToInt(json::numberOr(quest, QLatin1String("xp"), 0), 0, quests::kMaxQuestXp); }
bool completedOf(const QJsonObject& quest) { return quest.value(QLatin1String("completed")).toBool(false); }
QColor tickInk() { return ClientColors::isLight() ? QColor(0xFF141414) : QColor(Qt::white); }

// The small ring that turns while the quests load.
class SmallSpinner : public QWidget {
public:
    SmallSpinner() {
        setObjectName(QStringLiteral("questsSpinner"));
        setFixedSize(px(20), px(20));
        m_loop = new AppLoop(this, 900);
        connect(m_loop, &AppLoop::tick, this, [this](double ph) {
            m_phase = ph;
            update();
        });
        m_loop->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::primary(), pxF(2), Qt::SolidLine, Qt::RoundCap));
        const QRectF r = QRectF(rect()).adjusted(pxF(2), pxF(2), -pxF(2), -pxF(2));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so the
        // minus sign makes the ring turn clockwise. A phase of 0.25 starts the arc at -90 degrees,
        // six o'clock; the arc always spans three quarters of the circle.
        p.drawArc(r, int(-m_phase * 360 * 16), 270 * 16);
    }

private:
    AppLoop* m_loop;
    double m_phase = 0;
};

// The chevron of the header, turned by a fraction of a full turn.
class TurnedChevron : public QWidget {
public:
    TurnedChevron() {
        setObjectName(QStringLiteral("questsChevron"));
        setFixedSize(px(20), px(20));
    }
    void setTurns(double t) {
        m_turns = t;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so that the rotation turns the chevron in place
        // and not around the widget's corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turns * 360);
        const double s = width() * 0.22;
        p.setPen(QPen(ClientColors::softInk(ClientColors::textSecondary()), pxF(1.8), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        // Drawn pointing down at 0 turns, so half a turn points it up. setExpanded uses 0.5 for
        // the open list and 0 for the closed one.
        p.drawPolyline(QPolygonF{QPointF(-s * 1.4, -s * 0.6), QPointF(0, s * 0.8), QPointF(s * 1.4, -s * 0.6)});
    }

private:
    double m_turns = 0.5;
};

// The target glyph before "SFIDE GIORNALIERE".
class QuestIcon : public QWidget {
public:
    QuestIcon() { setFixedSize(px(16), px(16)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // The radius leaves one unit free at the edge, more than half of the 1.6 wide pen, so the
        // outer ring is not cut off.
        const double r = width() / 2.0 - pxF(1);
        p.setPen(QPen(AppColors::primary(), pxF(1.6)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.55, r * 0.55);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawEllipse(c, r * 0.2, r * 0.2);
    }
};

}  // namespace quests_view

// --- row ---------------------------------------------------------------------------

QuestRow::QuestRow(core::ProviderContainer& container, const QJsonObject& quest, int index, QWidget* parent)
    : QWidget(parent), m_container(container), m_quest(quest), m_index(index), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("questRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent picks the fill by
    // underMouse().
    setAttribute(Qt::WA_Hover);
    m_completed = quests_view::completedOf(quest);
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 14);
    row->setSpacing(0);
    row->addSpacing(px(22 + 12));  // the check circle is painted here
    m_text = ui::text(quest.value(QLatin1String("text")).toString(), ui::TextStyle::of(14, 500, ClientColors::softInk(ClientColors::textPrimary())));
    m_text->setObjectName(QStringLiteral("questText"));
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    row->addSpacing(px(8));
    m_xp = ui::text(QStringLiteral("+") + QString::number(quests_view::xpOf(quest)), ui::TextStyle::of(12, 700, AppColors::primary()));
    m_xp->setObjectName(QStringLiteral("questXp"));
    row->addWidget(m_xp);
    applyLook();
}

QuestRow::~QuestRow() { *m_alive = false; }

// Updates a reused row in place. The tick follows the new data only if the server's own state
// changed since the last data: a row just ticked by the client stays ticked when a reload still
// says false, as it did before. While a request is running the tick is left to toggle.
void QuestRow::setQuest(const QJsonObject& quest) {
    const bool before = quests_view::completedOf(m_quest);
    m_quest = quest;
    m_text->setText(quest.value(QLatin1String("text")).toString());
    m_xp->setText(QStringLiteral("+") + QString::number(quests_view::xpOf(quest)));
    if (!m_busy && quests_view::completedOf(quest) != before) {
        m_completed = quests_view::completedOf(quest);
        applyLook();
    }
}

void QuestRow::applyLook() {
    setProperty("completed", m_completed);
    update();
}

// Flips the quest at once, then asks the server. The row can be deleted during the wait, so what
// is needed afterwards is copied to locals first, and members are touched later only behind
// *alive. The container is used after the wait too, so it must outlive the call. Further toggles
// of the same row are ignored while m_busy is set, but other rows may have requests running at the
// same time.
QCoro::Task<void> QuestRow::toggle() {
    if (m_busy) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer& c = m_container;
    const bool previous = m_completed;
    const bool next = !previous;
    const int xp = quests_view::xpOf(m_quest);
    const int d = next ? xp : -xp;
    const int index = m_index;
    m_completed = next;
    m_busy = true;
    applyLook();
    // Stored before the delta changes, so that a pending delta has a starting point to be compared
    // with. If the client's data has not loaded, the baseline is 0.
    if (!c.read(baselineGemsProvider)) {
        const core::AsyncValue<ClientProfile> data = c.read(clientDataProvider);
        c.notifier(baselineGemsProvider).set(json::clampToInt(double(data.hasValue() ? data.value().gems : 0)));
    }
    c.notifier(optimisticGemsDeltaProvider).update([d](int v) { return quests::addedGems(v, d); });
    bool ok = true;
    try {
        const auto service = c.read(clientServiceProvider);
        co_await service->setQuestCompletion(index, next);
    } catch (...) {
        ok = false;
    }
    if (c.isDisposed()) co_return;
    if (ok) {
        c.invalidate(leaderboardProvider);
        c.invalidate(clientDataProvider);
        c.invalidate(rawClientDataProvider);
    } else {
        // The providers are gone with the page when nothing watches them any more.
        if (c.exists(optimisticGemsDeltaProvider)) {
            // Subtracts only this row's share, since other rows may still be pending: with +20 and
            // +10 under way, a failure of the first leaves 10 and keeps the baseline. The baseline
            // goes only when the delta is back at 0.
            c.notifier(optimisticGemsDeltaProvider).update([d](int v) { return quests::addedGems(v, -d); });
            if (c.read(optimisticGemsDeltaProvider) == 0) c.notifier(baselineGemsProvider).set(std::nullopt);
        }
        if (*alive) {
            m_completed = previous;
            applyLook();
        }
    }
    if (*alive) {
        m_busy = false;
        applyLook();
    }
}

void QuestRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = pxF(AppBorder::width());
    // A pen is drawn centred on its path, so the box shrinks by half the border width to keep the
    // whole border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QColor border = m_completed ? AppColors::primary() : ClientColors::fg(0.06);
    if (m_completed) border.setAlphaF(0.3);
    p.setBrush(ClientColors::fg(underMouse() ? 0.06 : 0.04));
    p.setPen(QPen(border, bw));
    p.drawRoundedRect(box, pxF(16), pxF(16));
    if (hasFocus()) {
        p.setPen(QPen(AppColors::primary(), pxF(1.5)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1)), pxF(15), pxF(15));
    }
    const double d = pxF(22);
    // The circle's left edge and size repeat the 14 padding and the 22 reserved in the
    // constructor's layout. Change them together, or the circle runs into the text.
    const QRectF circle(px(14), height() / 2.0 - d / 2, d, d);
    if (m_completed) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawEllipse(circle);
        p.setPen(QPen(quests_view::tickInk(), pxF(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = circle.center();
        const double s = pxF(14) / 2;
        p.drawPolyline(QPolygonF{QPointF(c.x() - s * 0.75, c.y()), QPointF(c.x() - s * 0.2, c.y() + s * 0.55),
                                 QPointF(c.x() + s * 0.8, c.y() - s * 0.5)});
    } else {
        p.setBrush(Qt::NoBrush);
        QColor ring = ClientColors::fg(AppBorder::opacity() * 2.5);
        // The ring is twice the border width but at least one unit, so it still shows with a very
        // thin border.
        p.setPen(QPen(ring, std::max(pxF(1), bw * 2)));
        p.drawEllipse(circle.adjusted(bw, bw, -bw, -bw));
    }
}

void QuestRow::mouseReleaseEvent(QMouseEvent* e) {
    // A release outside the row does not count, so a press can be cancelled by dragging away.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
    QWidget::mouseReleaseEvent(e);
}

void QuestRow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The focus ring is drawn by paintEvent, so gaining or losing focus asks for a repaint.
void QuestRow::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void QuestRow::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

// --- section -------------------------------------------------------------------------

DailyQuestsSection::DailyQuestsSection(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("dailyQuests"));
    auto* col = new QVBoxLayout(this);
    ui::padding(col, 16, 16, 16, 0);
    col->setSpacing(0);

    m_header = new QWidget();
    m_header->setObjectName(QStringLiteral("dailyQuestsHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain QWidget, so its clicks are caught in this section's eventFilter.
    m_header->installEventFilter(this);
    ui::TextStyle label = ui::TextStyle::of(12, 700, ClientColors::textSecondary());
    label.letterSpacing = 1.2;
    m_badge = new QLabel();
    m_badge->setObjectName(QStringLiteral("questProgressBadge"));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px %4px; }")
                               .arg(QColor::fromRgbF(AppColors::primary().redF(), AppColors::primary().greenF(),
                                                     AppColors::primary().blueF(), 0.2)
                                        .name(QColor::HexArgb))
                               .arg(px(10))
                               .arg(px(2))
                               .arg(px(8)));
    ui::TextStyle::of(10, 700, AppColors::primary()).apply(m_badge);
    auto* chevron = new quests_view::TurnedChevron();
    // setExpanded casts m_chevron back to TurnedChevron without a check, so nothing else may be
    // stored here.
    m_chevron = chevron;
    auto* headerRow = ui::hbox({new quests_view::QuestIcon(), ui::gap(8), ui::text(QStringLiteral("SFIDE GIORNALIERE"), label), ui::gap(8),
                                m_badge, ui::stretch(), chevron});
    ui::padding(headerRow, 0, 12, 0, 12);
    m_header->setLayout(headerRow);
    col->addWidget(m_header);

    m_list = new QWidget();
    m_list->setObjectName(QStringLiteral("questList"));
    m_listBox = new QVBoxLayout(m_list);
    m_listBox->setContentsMargins(0, 0, 0, 0);
    m_listBox->setSpacing(px(8));
    col->addWidget(m_list);

    // Comes last because showList writes to the badge and the list layout, which must exist by
    // then.
    container.watch(rawClientDataProvider, this,
                    [this](const core::AsyncValue<QList<QJsonObject>>& v) { showList(v); });
}

QString DailyQuestsSection::badgeText() const { return m_badge->text(); }

// Replaces all rows and any earlier message by one view, which the layout then gives to m_list as
// its child. Rows are deleted at once; a toggle still waiting in one finds *alive false and leaves
// the row alone, yet still settles the shared gem state.
void DailyQuestsSection::setMessage(const QString& state, QWidget* view) {
    qDeleteAll(m_rows);
    m_rows.clear();
    if (m_message) m_message->deleteLater();
    m_message = view;
    m_state = state;
    if (view) m_listBox->addWidget(view);
}

void DailyQuestsSection::showList(const core::AsyncValue<QList<QJsonObject>>& v) {
    int done = 0, total = 0;
    if (v.hasValue()) {
        total = int(v.value().size());
        for (const QJsonObject& q : v.value()) done += q.value(QLatin1String("completed")) == QJsonValue(true) ? 1 : 0;
    }
    // Without a value, while loading or after an error, the badge reads 0/0. Only a "completed"
    // that is exactly true counts as done.
    m_badge->setText(QString::number(done) + QLatin1Char('/') + QString::number(total));

    auto message = [](const QString& text, const QColor& color, const char* name) {
        auto* holder = new QWidget();
        holder->setObjectName(QString::fromLatin1(name));
        auto* box = new QVBoxLayout(holder);
        ui::padding(box, 16);
        QLabel* l = ui::text(text, ui::TextStyle::of(13, 400, color));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        box->addWidget(l);
        return holder;
    };
    if (v.hasValue()) {
        const QList<QJsonObject>& list = v.value();
        if (list.isEmpty()) {
            setMessage(QStringLiteral("empty"), message(AppLang::t(QStringLiteral("Nessuna sfida oggi")),
                                                        ClientColors::softInk(ClientColors::textSecondary()), "questsEmpty"));
            return;
        }
        if (m_message) {
            m_message->deleteLater();
            m_message = nullptr;
        }
        m_state = QStringLiteral("list");
        while (m_rows.size() > list.size()) delete m_rows.takeLast();
        for (int i = 0; i < list.size(); ++i) {
            // Rows are reused by position, which keeps their focus and any running request.
            // Surplus rows were taken from the end, so row i still stands for quest i and its
            // stored index stays right: going from three quests to two deletes the last row and
            // updates the others.
            if (i < m_rows.size()) {
                m_rows[i]->setQuest(list.at(i));
            } else {
                auto* row = new QuestRow(m_container, list.at(i), i);
                m_rows.append(row);
                m_listBox->addWidget(row);
            }
        }
    } else if (v.hasError()) {
        setMessage(QStringLiteral("error"), message(AppLang::t(QStringLiteral("Errore caricamento sfide")),
                                                    ClientColors::textSecondary(), "questsError"));
    } else {
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("questsLoading"));
        auto* box = new QVBoxLayout(holder);
        ui::padding(box, 16);
        box->addWidget(new quests_view::SmallSpinner(), 0, Qt::AlignCenter);
        setMessage(QStringLiteral("loading"), holder);
    }
}

// Each run starts from the present angle and opacity, so a click during a fade turns back without
// a jump: reopening at opacity 0.4 goes from 0.4 to 1.
void DailyQuestsSection::setExpanded(bool expanded) {
    if (m_expanded == expanded) return;
    m_expanded = expanded;
    const double fromTurns = m_turns, toTurns = expanded ? 0.5 : 0.0;
    const double fromOpacity = m_opacity, toOpacity = expanded ? 1.0 : 0.0;
    if (expanded) {
        // The list must be shown before its opacity is set: setListOpacity treats a hidden list as
        // at rest and would add no effect, so the list would flash at full strength.
        m_list->show();
        setListOpacity(m_opacity);  // from where it is (hidden: 0) until the first step
    }
    // The steps run later and may outlive the section; the guarded pointer turns them into no-ops
    // then.
    QPointer<DailyQuestsSection> self(this);
    auto step = [self, fromTurns, toTurns, fromOpacity, toOpacity](double t) {
        if (!self) return;
        self->m_turns = fromTurns + (toTurns - fromTurns) * t;
        static_cast<quests_view::TurnedChevron*>(self->m_chevron)->setTurns(self->m_turns);
        // Checks the present state, so a closing run that ends after the list was reopened does
        // not hide it. Hiding comes before setListOpacity, which then sees a hidden list and
        // removes the effect.
        if (t >= 1.0 && !self->m_expanded) self->m_list->hide();
        self->setListOpacity(t >= 1.0 ? toOpacity : fromOpacity + (toOpacity - fromOpacity) * t);
    };
    // With animations off, one step at 1.0 goes straight to the end state, through the same code.
    if (!AppAnim::enabled()) {
        step(1.0);
        return;
    }
    AppAnim::run(this, 300, step);
}

// Keeps the opacity effect on the list only during a fade. Removing it makes Qt delete it, so the
// next fade builds a new one. m_opacity is stored even when no effect is set, because the next
// setExpanded starts from it.
void DailyQuestsSection::setListOpacity(double opacity) {
    m_opacity = opacity;
    if (opacity >= 1.0 || m_list->isHidden()) {
        // At rest: shown as it is, or hidden.
        if (m_fade) m_list->setGraphicsEffect(nullptr);
        return;
    }
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_list);
        m_list->setGraphicsEffect(m_fade);
    }
    m_fade->setOpacity(opacity);
}

bool DailyQuestsSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) setExpanded(!m_expanded);
    }
    // The event is passed on, not consumed, so the header still handles it as usual.
    return QWidget::eventFilter(watched, event);
}
