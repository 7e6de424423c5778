/*
 * Shows a row for each turnstile with a button to open it and a line for the result. The loader
 * fills the device list, start triggers the first load, and each finished opening triggers
 * another. Opening attempts and their results are kept by device id apart from that list, so they
 * survive a reload; rebuild combines the three into fresh rows. The changed signal goes out when a
 * load ends, when an attempt ends and when a result line expires.
 */
#include "widgets/turnstile_open_panel.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Below this width the button goes on its own line under the name.
constexpr int kTurnstileNarrowBelow = 300;

// A failed tone leaves the switch and shares the last return, which also covers a value outside
// the enumerators.
QColor turnstileToneColor(TurnstileOpenPanel::Tone tone) {
    switch (tone) {
    case TurnstileOpenPanel::Tone::ok: return ClientColors::success();
    case TurnstileOpenPanel::Tone::sent: return ClientColors::warning();
    case TurnstileOpenPanel::Tone::failed: break;
    }
    return ClientColors::danger();
}

}  // namespace

// Construction loads nothing; that waits for start. Either callback may be empty: load and open
// then return without doing anything.
TurnstileOpenPanel::TurnstileOpenPanel(Loader loader, Opener opener, qint64 outcomeMs, QWidget* parent)
    : QWidget(parent), m_loader(std::move(loader)), m_opener(std::move(opener)), m_outcomeMs(outcomeMs) {
    setObjectName(QStringLiteral("turnstileOpenPanel"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(px(8));
    hide();  // no room until a device is known
}

TurnstileOpenPanel::~TurnstileOpenPanel() = default;

// There is no result while an attempt runs, since open removes the previous one, nor after the
// line's time is up.
std::optional<TurnstileOpenPanel::Outcome> TurnstileOpenPanel::outcomeOf(const QString& deviceId) const {
    const auto it = m_outcomes.constFind(deviceId);
    if (it == m_outcomes.constEnd()) return std::nullopt;
    return *it;
}

// Only a JSON true in "ok" counts as opened. Otherwise {"ok": false, "status": "sent"} gives the
// warning tone and any other status the failed one. The reply's own message is preferred in all
// three cases, with a fixed text when it is empty.
TurnstileOpenPanel::Outcome TurnstileOpenPanel::outcomeOfReply(const QJsonObject& reply) {
    const QString message = json::textOf(reply.value(QLatin1StringView("message")));
    if (reply.value(QLatin1StringView("ok")) == QJsonValue(true))
        return {Tone::ok, message.isEmpty() ? QStringLiteral("Tornello aperto") : message};
    const bool sent = json::textOf(reply.value(QLatin1StringView("status"))) == QLatin1String("sent");
    return {sent ? Tone::sent : Tone::failed, message.isEmpty() ? QStringLiteral("Apertura non riuscita, riprova") : message};
}

// Rethrows the stored exception to sort it by type. Whatever yields no better text, including a
// null pointer, drops through to the general message at the end.
TurnstileOpenPanel::Outcome TurnstileOpenPanel::outcomeOfFailure(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // An HTTP error that carries no response is reported as a missing connection.
        if (!e.response()) return {Tone::failed, QStringLiteral("Nessuna connessione con il server")};
        if (e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1StringView("detail"));
            // The server's explanation is shown as it is: a body of {"detail": "Tornello
            // occupato"} gives exactly that line. A null or empty detail falls back to the general
            // message.
            if (!(detail.isNull() || detail.isUndefined()) && !json::textOf(detail).isEmpty())
                return {Tone::failed, json::textOf(detail)};
        }
    } catch (...) {
    }
    return {Tone::failed, QStringLiteral("Apertura non riuscita, riprova")};
}

void TurnstileOpenPanel::start() {
    // Later calls do nothing, even if the first load failed; after that, only open loads again.
    if (m_loadStarted) return;
    m_loadStarted = true;
    load();
}

void TurnstileOpenPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < px(kTurnstileNarrowBelow);
    // Rebuilds only when the width crosses the limit, not at every step of a resize. The new state
    // is stored first, so that a resize caused by the rebuild finds nothing changed.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        rebuild();
    }
}

QCoro::Task<void> TurnstileOpenPanel::load() {
    if (!m_loader) co_return;
    QPointer<TurnstileOpenPanel> self(this);
    QJsonObject reply;
    try {
        reply = co_await m_loader();
    } catch (...) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[DESK] Turnstiles could not be read"));
        // A failed load counts as done and is announced too, so a listener waiting for the end of
        // a load is not left hanging.
        ++self->m_loadsDone;
        Q_EMIT self->changed();
        co_return;  // the previous list stays
    }
    if (!self) co_return;
    QList<QJsonObject> devices;
    // A reply without a "devices" array reads as an empty list, which hides the panel; only a load
    // that throws keeps the old rows.
    for (const QJsonValue& v : reply.value(QLatin1StringView("devices")).toArray()) {
        const QJsonObject d = v.toObject();
        const QJsonValue id = d.value(QLatin1StringView("id"));
        // The id is the key for opening and for the result line, so a device without one gets no
        // row.
        if (id.isUndefined() || id.isNull() || json::textOf(id).isEmpty()) continue;
        devices.append(d);
    }
    m_devices = devices;
    ++m_loadsDone;
    rebuild();
    Q_EMIT changed();
}

// Takes the id by value, because the first rebuild clears the row whose button callback holds it.
// A second press while the same device is opening is ignored; other devices can be opened
// meanwhile.
QCoro::Task<void> TurnstileOpenPanel::open(QString deviceId) {
    if (!m_opener || m_opening.contains(deviceId)) co_return;
    QPointer<TurnstileOpenPanel> self(this);
    // Both changes come before the rebuild, so that the row at once shows the opening state
    // without the previous result.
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
    // Numbers the finished attempts of a device. If attempt 2 ends before the timer of attempt 1
    // fires, that timer finds 2 instead of 1 and leaves the newer line to its own timer.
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
    // Reads the list again after failures as well, so the online state follows what happened to
    // the device.
    load();
}

void TurnstileOpenPanel::rebuild() {
    ui::clear(m_rows);
    // The panel takes up room only while there are devices to show.
    setVisible(!m_devices.isEmpty());
    for (const QJsonObject& d : m_devices) {
        const QString id = json::textOf(d.value(QLatin1StringView("id")));
        // The general name replaces a missing or null one; an empty string is shown as it is.
        const QString name = d.contains(QLatin1StringView("name")) && !d.value(QLatin1StringView("name")).isNull()
                                 ? json::textOf(d.value(QLatin1StringView("name")))
                                 : QStringLiteral("Tornello");
        const bool online = d.value(QLatin1StringView("online")) == QJsonValue(true);
        const bool opening = m_opening.contains(id);
        auto* box = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
        box->setObjectName(QStringLiteral("turnstileRow"));
        box->setProperty("deviceId", id);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(px(12), px(10), px(12), px(10));
        column->setSpacing(px(6));
        auto* line = new QHBoxLayout();
        line->setSpacing(px(10));
        line->addWidget(new AppGlyphIcon(AppIcons::accessGate, 18, online ? ClientColors::success() : record_kit::mutedText(), box));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        QLabel* title = record_kit::label(name, 13.5, 700, ClientColors::textPrimary(), false, box);
        title->setObjectName(QStringLiteral("turnstileName"));
        texts->addWidget(title);
        // A running attempt hides the online state in text and colour until it ends.
        QLabel* state = record_kit::label(opening ? QString::fromUtf8("Apertura…") : online ? QStringLiteral("Online") : QStringLiteral("Offline"),
                                          11.5, 600, opening ? ClientColors::textSecondary() : online ? ClientColors::success() : record_kit::mutedText(), false, box);
        state->setObjectName(QStringLiteral("turnstileState"));
        texts->addWidget(state);
        line->addLayout(texts, 1);
        QPointer<TurnstileOpenPanel> self(this);
        auto* button = new AppActionButton(QStringLiteral("Apri tornello"), [self, id] {
            if (self) self->open(id);
        }, AppActionVariant::primary);
        button->setObjectName(QStringLiteral("turnstileOpen"));
        button->setIcon(AppIcons::accessGate);
        // Only a running attempt disables the button. An offline device can still be tried, and
        // the result line then tells how it went.
        button->setEnabledOverride(!opening);
        // On a narrow panel the button goes under the texts, left-aligned so that it keeps its own
        // width; otherwise it ends the same line. The result line follows below in both forms.
        if (m_narrow) {
            column->addLayout(line);
            column->addWidget(button, 0, Qt::AlignLeft);
        } else {
            line->addWidget(button);
            column->addLayout(line);
        }
        if (const auto outcome = outcomeOf(id)) {
            QLabel* result = record_kit::label(outcome->text, 12, 600, turnstileToneColor(outcome->tone), false, box);
            result->setObjectName(QStringLiteral("turnstileOutcome"));
            result->setWordWrap(true);
            column->addWidget(result);
        }
        m_rows->addWidget(box);
    }
}
