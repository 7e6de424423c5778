/*
 * Draws one row per turnstile and runs the openings started from those rows. Rows are not patched
 * in place: the methods change the members first and then call rebuild(), which throws the widgets
 * away and creates them again from those members. start() leads to load(), which fills the device
 * list; a click leads to open(), which awaits the opener, stores an outcome and calls load()
 * again. Both coroutines may resume after the panel is gone, so they hold a QPointer and test it
 * before touching members. Two counters, one for reads and one per device for outcomes, make late
 * results and old timers harmless.
 */
#include "widgets/desk/turnstile_open_panel.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/staff_permissions_provider.h"
#include "widgets/app_button.h"
#include "widgets/client_record_kit.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Below this width (times the text scale) the button goes on its own line under the name.
constexpr int kTurnstileNarrowBelow = 300;
// The indent of the compact button and of the outcome line (past the icon).
constexpr int kTurnstileIndent = 28;

// Error leaves the switch and shares the last return, so a value outside the enum would also get
// the danger colour. darker(165) divides the colour's brightness by 1.65, so 255 becomes about
// 154.
QColor turnstileToneColor(TurnstileOpenPanel::Tone tone) {
    switch (tone) {
    case TurnstileOpenPanel::Tone::ok: return ClientColors::success();
    // The warning yellow is kept; on the light look's white a deeper shade of it stays readable.
    case TurnstileOpenPanel::Tone::warn: return ClientColors::isLight() ? ClientColors::warning().darker(165) : ClientColors::warning();
    case TurnstileOpenPanel::Tone::error: break;
    }
    return ClientColors::danger();
}

// The line is created without a parent; the card's layout takes it over when rebuild() adds it.
QWidget* turnstileHairline() {
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("turnstileDivider"));
    // At least one pixel, in case the scaled border width comes out as 0.
    line->setFixedHeight(std::max(1, px(AppBorder::width())));
    line->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the border colour's alpha, which the default name() would drop.
    line->setStyleSheet(QStringLiteral("background:%1;").arg(AppBorder::color().name(QColor::HexArgb)));
    return line;
}

}  // namespace

// The loader is not called here. m_rows is created once and stays; rebuild() only empties and
// refills it.
TurnstileOpenPanel::TurnstileOpenPanel(Loader loader, Opener opener, qint64 outcomeMs, QWidget* parent)
    : QWidget(parent), m_loader(std::move(loader)), m_opener(std::move(opener)), m_outcomeMs(outcomeMs) {
    setObjectName(QStringLiteral("turnstileOpenPanel"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(px(8));
    hide();  // no room until a device is known
}

TurnstileOpenPanel::~TurnstileOpenPanel() = default;

std::optional<TurnstileOpenPanel::Outcome> TurnstileOpenPanel::outcomeOf(const QString& deviceId) const {
    const auto it = m_outcomes.constFind(deviceId);
    if (it == m_outcomes.constEnd()) return std::nullopt;
    return *it;
}

// Comparing with QJsonValue(true) is strict about the type. A reply with "ok" as the text "true"
// and "status" "sent" therefore ends as a warning, with the fallback text if it has no message. A
// message in the reply wins over the fixed text for every tone.
TurnstileOpenPanel::Outcome TurnstileOpenPanel::outcomeOfReply(const QJsonObject& reply) {
    const QString message = json::textOf(reply.value(QLatin1StringView("message")));
    if (reply.value(QLatin1StringView("ok")) == QJsonValue(true))
        return {Tone::ok, message.isEmpty() ? QStringLiteral("Tornello aperto") : message};
    const bool sent = reply.value(QLatin1StringView("status")) == QJsonValue(QStringLiteral("sent"));
    return {sent ? Tone::warn : Tone::error, message.isEmpty() ? QStringLiteral("Apertura non riuscita, riprova") : message};
}

// Rethrowing is the way to learn the type behind an exception_ptr. A null pointer, any other
// exception, or a "detail" that is not a non-empty string (a list, for example) falls through to
// the general text at the end.
TurnstileOpenPanel::Outcome TurnstileOpenPanel::outcomeOfFailure(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response()) return {Tone::error, QStringLiteral("Nessuna connessione con il server")};
        if (e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1StringView("detail"));
            if (detail.isString() && !detail.toString().isEmpty()) return {Tone::error, detail.toString()};
        }
    } catch (...) {
    }
    return {Tone::error, QStringLiteral("Apertura non riuscita, riprova")};
}

// The flag guards only this entry; open() calls load() directly and may read as often as it needs.
// The returned task can be dropped because a QCoro task starts at once and runs on without its
// handle.
void TurnstileOpenPanel::start() {
    if (m_loadStarted) return;
    m_loadStarted = true;
    load();
}

// An unchanged pair is ignored, so repeated notifications neither recreate the rows nor emit
// changed(). Taking the right away does not cancel an opening already under way.
void TurnstileOpenPanel::setOpenRight(bool allowed, const QString& reason) {
    if (allowed == m_mayOpen && reason == m_refusal) return;
    m_mayOpen = allowed;
    m_refusal = reason;
    rebuild();
    Q_EMIT changed();
}

// open() asks this again even though the button is disabled, so a call from elsewhere meets the
// same conditions. An id that the latest read no longer lists is refused.
bool TurnstileOpenPanel::canOpen(const QString& deviceId) const {
    if (!m_mayOpen || m_opening.contains(deviceId)) return false;
    for (const QJsonObject& d : m_devices) {
        if (json::textOf(d.value(QLatin1StringView("id"))) != deviceId) continue;
        return true;
    }
    return false;
}

void TurnstileOpenPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At a text scale of 1, a width of 299 is narrow and 300 is not. Only crossing the limit
    // rebuilds, and since height plays no part, the taller compact rows do not flip the result.
    const bool narrow = event->size().width() < px(kTurnstileNarrowBelow);
    if (narrow != m_narrow) {
        m_narrow = narrow;
        rebuild();
    }
}

QCoro::Task<void> TurnstileOpenPanel::load() {
    if (!m_loader) co_return;
    QPointer<TurnstileOpenPanel> self(this);
    // With reads 1 and 2 under way, 2 is applied whenever it ends, and 1 then finds the counter at
    // 2 and is dropped. That holds even if 2 failed.
    const int seq = ++m_loadSeq;
    QJsonObject reply;
    try {
        reply = co_await m_loader();
    } catch (...) {
        if (!self) co_return;
        if (seq != self->m_loadSeq) co_return;  // a newer read is under way
        core::logLine(QStringLiteral("[DESK] Turnstiles could not be read"));
        // Counts failed reads as well as applied ones, but not those dropped as outdated.
        ++self->m_loadsDone;
        Q_EMIT self->changed();
        co_return;  // the previous list stays
    }
    if (!self) co_return;
    if (seq != m_loadSeq) co_return;  // an older read finishing late: the newest one decides
    // A reply without a "devices" array yields an empty list here, which hides the panel, unlike a
    // failed read.
    QList<QJsonObject> devices;
    for (const QJsonValue& v : reply.value(QLatin1StringView("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        const QJsonValue id = d.value(QLatin1StringView("id"));
        // The id as text is the key for openings, outcomes and canOpen(), so an item without one
        // could not be addressed.
        if (id.isUndefined() || id.isNull() || json::textOf(id).isEmpty()) continue;
        devices.append(d);
    }
    m_devices = devices;
    ++m_loadsDone;
    rebuild();
    Q_EMIT changed();
}

// The id is taken by value because it must outlive the await, while rebuild() below already
// discards the button whose click passed it in.
QCoro::Task<void> TurnstileOpenPanel::open(QString deviceId) {
    if (!m_opener || !canOpen(deviceId)) co_return;
    QPointer<TurnstileOpenPanel> self(this);
    // Marked before the await, so a second click during it fails canOpen().
    m_opening.insert(deviceId);
    m_outcomes.remove(deviceId);
    rebuild();
    Outcome outcome;
    try {
        const QJsonObject reply = co_await m_opener(deviceId);
        outcome = outcomeOfReply(reply);
    } catch (...) {
        outcome = outcomeOfFailure(std::current_exception());
    }
    if (!self) co_return;
    m_opening.remove(deviceId);
    m_outcomes.insert(deviceId, outcome);
    // If attempt 1 shows its line and attempt 2 ends before that line's time is up, the counter is
    // 2; timer 1 sees the difference and leaves the new line to timer 2.
    const int seq = ++m_outcomeSeq[deviceId];
    // The outcome line goes after its time; a later attempt's line stays.
    core::Clock::instance().singleShot(m_outcomeMs, this, [this, deviceId, seq] {
        if (m_outcomeSeq.value(deviceId) != seq) return;
        m_outcomes.remove(deviceId);
        rebuild();
        Q_EMIT changed();
    });
    rebuild();
    Q_EMIT changed();
    // Runs after a failure too. The outcome is already on screen and survives this read, since
    // load() does not touch m_outcomes.
    load();
}

// With no devices it stops after hiding the panel, so a refusal reason is not shown on its own
// either.
void TurnstileOpenPanel::rebuild() {
    ui::clear(m_rows);
    setVisible(!m_devices.isEmpty());
    if (m_devices.isEmpty()) return;
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = AppBorder::color(), .borderWidth = 1, .radius = 12});
    card->setObjectName(QStringLiteral("turnstileCard"));
    auto* list = new QVBoxLayout(card);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    bool first = true;
    for (const QJsonObject& d : m_devices) {
        const QString id = json::textOf(d.value(QLatin1StringView("id")));
        const QJsonValue rawName = d.value(QLatin1StringView("name"));
        const QString name = rawName.isUndefined() || rawName.isNull() ? QStringLiteral("Tornello") : json::textOf(rawName);
        const bool online = d.value(QLatin1StringView("online")) == QJsonValue(true);
        const bool opening = m_opening.contains(id);
        if (!first) list->addWidget(turnstileHairline());
        first = false;
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("turnstileRow"));
        row->setProperty("deviceId", id);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(px(12), px(10), px(12), px(10));
        column->setSpacing(px(6));
        auto* line = new QHBoxLayout();
        line->setSpacing(px(10));
        line->addWidget(new AppGlyphIcon(AppIcons::accessGate, 18, online ? ClientColors::success() : record_kit::mutedText(), row),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        // One line, cut with an ellipsis at the width the row leaves it.
        auto* title = new ElidedLabel(name, row);
        ui::TextStyle::of(14, 700, ClientColors::textPrimary()).apply(title);
        title->setObjectName(QStringLiteral("turnstileName"));
        title->setMinimumWidth(px(40));
        title->setToolTip(name);
        texts->addWidget(title);
        // Opening takes precedence over the online state, both in the text and in the muted
        // colour.
        const QString stateText = opening ? QString::fromUtf8("Apertura…") : online ? QStringLiteral("Online") : QStringLiteral("Offline");
        QLabel* state = record_kit::label(stateText, 12, 600, !opening && online ? ClientColors::success() : record_kit::mutedText(), false, row);
        state->setObjectName(QStringLiteral("turnstileState"));
        texts->addWidget(state);
        line->addLayout(texts, 1);
        QPointer<TurnstileOpenPanel> self(this);
        auto* button = new AppActionButton(QStringLiteral("Apri tornello"), [self, id] {
            if (self) self->open(id);
        }, AppActionVariant::neutral);
        button->setObjectName(QStringLiteral("turnstileOpen"));
        button->setIcon(AppIcons::accessGate);
        // Only the row being opened is blocked by its opening; a missing right blocks all rows.
        button->setEnabledOverride(!opening && m_mayOpen);
        if (!m_mayOpen) button->setToolTip(m_refusal);
        if (m_narrow) {
            column->addLayout(line);
            auto* under = new QHBoxLayout();
            // The icon's 18 plus the line's spacing of 10 give the indent of 28, which puts the
            // button under the name. Change them together.
            under->setContentsMargins(px(kTurnstileIndent), 0, 0, 0);
            under->addWidget(button, 0, Qt::AlignLeft);
            under->addStretch(1);
            column->addLayout(under);
        } else {
            line->addWidget(button, 0, Qt::AlignVCenter);
            column->addLayout(line);
        }
        if (const auto outcome = outcomeOf(id); outcome && !opening) {
            QLabel* result = record_kit::label(outcome->text, 12, 600, turnstileToneColor(outcome->tone), false, row);
            result->setObjectName(QStringLiteral("turnstileOutcome"));
            result->setWordWrap(true);
            result->setContentsMargins(px(kTurnstileIndent), 0, 0, 0);
            column->addWidget(result);
        }
        list->addWidget(row);
    }
    m_rows->addWidget(card);
    // Shown now, not on the layout's next turn, so that the size the embedding
    // view reads on changed() already counts the new rows.
    card->show();
    // Before the first setOpenRight() the reason is empty, so the buttons are disabled without a
    // line below the card.
    if (!m_mayOpen && !m_refusal.isEmpty()) {
        QLabel* why = record_kit::label(m_refusal, 12, 500, record_kit::mutedText(), false, this);
        why->setObjectName(QStringLiteral("turnstileRefusal"));
        why->setWordWrap(true);
        m_rows->addWidget(why);
        why->show();
    }
}

void bindTurnstileOpenRight(TurnstileOpenPanel* panel, core::ProviderContainer& container) {
    if (!panel) return;
    QPointer<TurnstileOpenPanel> target(panel);
    // The order of the tests matters: the rights themselves are consulted only once loading and
    // failure are ruled out. A value that counts as loading withdraws a right given earlier until
    // the next one arrives.
    container.watch(myStaffPermissionsProvider, panel, [target](const core::AsyncValue<StaffPermissions>& value) {
        if (!target) return;
        if (staffPermissionsLoading(value)) {
            target->setOpenRight(false, QString::fromUtf8("Verifico i permessi…"));
        } else if (value.hasError() || staffPermissionsUnavailable(value)) {
            target->setOpenRight(false, QStringLiteral("Permessi non disponibili: i tornelli restano chiusi finché non li rileggo."));
        } else if (!staffPermissionsOf(value).canEdit(QStringLiteral("checkin"))) {
            target->setOpenRight(false, QStringLiteral("Per aprire i tornelli serve il permesso Modifica su Ingressi."));
        } else {
            // The default empty reason also clears the previous refusal text.
            target->setOpenRight(true);
        }
    });
}
