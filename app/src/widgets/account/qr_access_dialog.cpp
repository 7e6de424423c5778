/*
 * Shows a member's access code and keeps it fresh until the gate answers. Token replies, clock
 * ticks and websocket verdicts write their results into shared state fields; view() ranks those
 * fields to pick one view, and render() rebuilds the body only when the view or its text has
 * changed. _generate() starts each round: it clears the old results, shows the skeleton and
 * requests a token, whose answer fills the code view and starts the countdown. The countdown ends
 * in a short delay and another _generate(), unless a verdict stops both timers first.
 */
#include "widgets/account/qr_access_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/websocket_service.h"
#include "utils/gate_reasons.h"
#include "utils/qr_code.h"
#include "utils/reply_details.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_route.h"
#include "widgets/skeleton.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

// Unscaled sizes: the card is 220 + 2 * 16 = 252 a side before px(), and paintEvent takes the
// margin off again, which leaves 220 for the code.
constexpr double kQrCodeSide = 220;
constexpr double kQrCardMargin = 16;

// The Italian text is itself the lookup key, so it must match the translation table letter for
// letter. It is read as UTF-8 because some texts hold characters such as "—".
QString qrLang(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// The member as the code names them: the "name", else "first_name" and
// "last_name", else the "username"; none when the reply carries none.
std::optional<QString> qrMemberName(const QJsonObject& reply) {
    // A missing or null field reads as empty, and so does one made of blanks, which lets the next
    // choice take over.
    const auto textAt = [&reply](const char* key) {
        const QJsonValue v = reply.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() ? QString() : json::textOf(v).trimmed();
    };
    if (const QString name = textAt("name"); !name.isEmpty()) return name;
    // With only one of the two names present the join leaves a blank at one end; the outer trim
    // removes it, and with both missing it leaves nothing at all.
    const QString full = QString(textAt("first_name") + QLatin1Char(' ') + textAt("last_name")).trimmed();
    if (!full.isEmpty()) return full;
    // The last resort is taken as it comes, neither trimmed nor tested for emptiness, so the
    // result can hold an empty text.
    const QJsonValue username = reply.value(QLatin1String("username"));
    return username.isUndefined() || username.isNull() ? std::nullopt : std::optional<QString>(json::textOf(username));
}

// Wraps and centres its own text, so the label is meant to span the column's width; qrColumn
// leaves labels unaligned for that reason.
QLabel* qrText(const QString& text, const ui::TextStyle& style, const char* name) {
    QLabel* label = ui::text(text, style);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// The QR code on its white card.
class QrCodeCard : public QWidget {
public:
    // The payload is encoded once here and painted from m_code afterwards. When encoding fails
    // m_code stays empty: the card keeps its size and shows plain white, and the log line leaves
    // the payload out.
    explicit QrCodeCard(const QString& payload) : m_code(encodeQr(payload)) {
        setObjectName(QStringLiteral("qrAccessCode"));
        setProperty("payload", payload);
        const int side = px(kQrCodeSide + 2 * kQrCardMargin);
        setFixedSize(side, side);
        if (!m_code) core::logLine(QStringLiteral("[QR] the access code could not be encoded"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // White whatever the theme, since the code needs a light ground and a light margin around
        // it to be readable.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), pxF(14), pxF(14));
        if (m_code) paintQr(p, QRectF(rect()).adjusted(pxF(kQrCardMargin), pxF(kQrCardMargin), -pxF(kQrCardMargin), -pxF(kQrCardMargin)), *m_code);
    }

private:
    std::optional<QrModules> m_code;
};

// The amber box of grace-period notices: one line a warning.
class QrWarningStrip : public QWidget {
public:
    // Reads the warnings only while building; a changed list needs a new strip, which render()
    // brings about by having the warnings in its key.
    explicit QrWarningStrip(const QList<QJsonObject>& warnings) {
        setObjectName(QStringLiteral("qrAccessWarnings"));
        setProperty("qrFullWidth", true);
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 12, 10);
        ui::spacing(column, 8);
        const QColor amber = ClientColors::amber();
        for (const QJsonObject& w : warnings) {
            auto* icon = new AppGlyphIcon(AppIcons::warning, 16, amber);
            QLabel* line = ui::text(QrAccessDialog::_warningText(w), ui::TextStyle::of(12.5, 600, amber));
            line->setObjectName(QStringLiteral("qrAccessWarningLine"));
            line->setWordWrap(true);
            auto* row = ui::hbox({icon, ui::gap(8), line});
            // The icon stays beside the first line when the text wraps. Index 2 is the text, after
            // the icon and the gap, so it takes the spare width.
            row->setAlignment(icon, Qt::AlignTop);
            row->setStretch(2, 1);
            column->addLayout(row);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = ClientColors::amber();
        fill.setAlphaF(0.12f);
        QColor border = ClientColors::amber();
        border.setAlphaF(0.35f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // Half a pixel inward on each side keeps the 1-wide border, which is drawn centred on the
        // path, inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
    }
};

// A column of centred pieces.
QWidget* qrColumn(std::initializer_list<ui::Item> items) {
    auto* view = new QWidget;
    auto* column = ui::vbox(items);
    column->setAlignment(Qt::AlignTop);
    view->setLayout(column);
    // Aligning a widget in a box layout shrinks it to its size hint, so labels and widgets marked
    // "qrFullWidth" are left out and keep the full width. The loop sees only the pieces passed in:
    // whatever a caller adds later must be aligned by that caller, as denialView does with its
    // button.
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* w = column->itemAt(i)->widget())
            if (!qobject_cast<QLabel*>(w) && !w->property("qrFullWidth").toBool())
                column->setAlignment(w, Qt::AlignHCenter);
    return view;
}

// Only 1 takes the singular, which carries its own number; `many` starts with a blank because it
// is joined straight to the digits: 3 gives "3 giorni".
QString qrDays(int n, const char* one, const char* many) {
    return n == 1 ? QString::fromUtf8(one) : QString::number(n) + QString::fromUtf8(many);
}

// The end of a grace notice: how long entry still works, and what to renew.
QString qrGraceTail(int daysLeft, bool feminine) {
    // `feminine` follows the noun of the sentence before: the card is "rinnovala", the
    // subscription "rinnovalo". Zero or fewer days left means that today is the last day.
    if (daysLeft > 0)
        return QStringLiteral("Potrai accedere ancora per ") + qrDays(daysLeft, "1 giorno", " giorni") +
               QStringLiteral(": ") + (feminine ? QStringLiteral("rinnovala") : QStringLiteral("rinnovalo")) +
               QStringLiteral(" alla reception.");
    return feminine ? QString::fromUtf8("Oggi è il tuo ultimo giorno di accesso: rinnovala subito alla reception.")
                    : QString::fromUtf8("Oggi è il tuo ultimo giorno di accesso: rinnovalo subito alla reception.");
}

// A JSON null counts as absent, just like a missing key; an empty string counts as present.
bool qrHas(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// The outcome of one token request.
struct QrTokenOutcome {
    // At most one of expiredCode and error is set. With neither, the request succeeded and `reply`
    // holds the answer.
    QJsonObject reply;
    std::optional<QString> expiredCode;
    std::optional<QString> error;
};

QrTokenOutcome qrOutcomeOfFailure(std::exception_ptr failure) {
    QrTokenOutcome out;
    const std::optional<int> status = replyStatusOf(failure);
    // 402 is the lapsed subscription, kept apart because its view offers no retry. The detail of
    // the reply is the reason code that later picks title and hint; without one,
    // "subscription_expired" stands in.
    if (status && *status == 402) {
        out.expiredCode = replyDetailOf(failure).value_or(QStringLiteral("subscription_expired"));
    } else if (status && *status > 0) {
        // A positive status means that the server did answer; no status, or one of 0 or less,
        // falls through to the network text below.
        out.error = qrLang("Registrati a una palestra Movara per usare il codice di accesso");
    } else {
        out.error = qrLang("Errore di rete — riprova");
    }
    return out;
}

// Failures come back as an outcome and are not thrown on, so the caller has a single path after
// its co_await. The service is taken by value: the coroutine's own share keeps it alive while the
// request is pending.
QCoro::Task<QrTokenOutcome> qrRequestToken(std::shared_ptr<ClientService> service) {
    QrTokenOutcome out;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> request = service->generateAccessToken();
        out.reply = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        core::logLine(QStringLiteral("[QR] access token not issued, status=") +
                      (replyStatusOf(failure) ? QString::number(*replyStatusOf(failure)) : QStringLiteral("none")));
        co_return qrOutcomeOfFailure(failure);
    }
    co_return out;
}

}  // namespace

// --- QrCountdownBar ------------------------------------------------------------

QrCountdownBar::QrCountdownBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qrAccessCountdownBar"));
    setFixedHeight(px(8));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each step of the tween moves the fill from m_from to m_target. At 900 ms a motion ends
    // before the next one-second tick sets another target.
    m_tween = new AppTween(
        this, kMotionMs,
        [this](double t) {
            m_shown = AppAnim::lerp(m_from, m_target, t);
            update();
        },
        QEasingCurve::Linear);
}

void QrCountdownBar::setTarget(double share, const QColor& color) {
    share = std::clamp(share, 0.0, 1.0);
    m_color = color;
    // The same share comes again whenever a fresh code view is updated right after jumpTo; only
    // the colour may differ then, and restarting would run a motion that goes nowhere.
    if (share == m_target) {
        update();
        return;
    }
    // Starts from where the fill stands now, not from the old target, so a change in mid-motion
    // does not make it jump. From 30 to 29 seconds the fill goes from 1.0 to about 0.967.
    m_from = m_shown;
    m_target = share;
    m_tween->restart();
}

void QrCountdownBar::jumpTo(double share, const QColor& color) {
    // The tween stops first, otherwise a motion still running would overwrite m_shown at its next
    // step.
    m_tween->stop();
    m_color = color;
    m_from = m_target = m_shown = std::clamp(share, 0.0, 1.0);
    update();
}

QSize QrCountdownBar::sizeHint() const { return {px(200), px(8)}; }

void QrCountdownBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    p.setBrush(ClientColors::fg(0.08));
    p.drawRoundedRect(track, radius, radius);
    // At zero only the faint track remains.
    if (m_shown <= 0) return;
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_shown, track.height()), radius, radius);
}

// --- QrAccessDialog --------------------------------------------------------------

QrAccessDialog::QrAccessDialog(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("qrAccessDialog"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The three timers must exist before the _generate() at the end of the constructor, which
    // stops two of them straight away. They are separate because a verdict has to stop the count
    // and the renewal while the closing delay starts.
    core::Clock& clock = core::Clock::instance();
    m_countdown = clock.createTimer(this);
    m_countdown->setSingleShot(false);
    connect(m_countdown, &core::ClockTimer::timeout, this, &QrAccessDialog::onTick);
    m_renewTimer = clock.createTimer(this);
    m_renewTimer->setSingleShot(true);
    connect(m_renewTimer, &core::ClockTimer::timeout, this, &QrAccessDialog::_generate);
    m_closeTimer = clock.createTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &core::ClockTimer::timeout, this, [this] { OverlayRoute::pop(this); });

    // The verdicts first, then the first token.
    try {
        // Without a socket the dialog still works: it shows and renews codes but hears no verdict.
        // The shared pointer is kept as a member so that the service lives as long as the
        // connection to it is needed.
        m_socket = m_container.read(websocketServiceProvider);
        if (m_socket) connect(m_socket.get(), &WebSocketService::gateResults, this, &QrAccessDialog::_onGateResult);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[QR] no live connection for the gate's verdicts: ") + QString::fromUtf8(e.what()));
    }
    _generate();
}

QrAccessDialog::~QrAccessDialog() {
    // The service is shared and can outlive the dialog, so only the connections to this dialog are
    // cut.
    if (m_socket) disconnect(m_socket.get(), nullptr, this, nullptr);
}

// For the id "ab-12" and the token "xyz" this gives "GYMACCESSab12xyz": nothing separates the
// parts. The dashes of the token, if it has some, stay.
QString QrAccessDialog::payloadFor(const QString& userId, const QString& token) {
    QString id = userId;
    id.remove(QLatin1Char('-'));
    return QStringLiteral("GYMACCESS") + id + token;
}

QList<QJsonObject> QrAccessDialog::_parseWarnings(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The sentences are put together here without qrLang, so no translation applies. Missing day
// counts read as 0, that is "today" for days_past and "last day" for days_left.
QString QrAccessDialog::_warningText(const QJsonObject& warning) {
    const QString code = json::textOf(warning.value(QLatin1String("code")));
    const int past = json::clampToInt(json::numberOr(warning, QLatin1String("days_past"), 0));
    const int left = json::clampToInt(json::numberOr(warning, QLatin1String("days_left"), 0));
    const QString when = past == 0 ? QStringLiteral("oggi") : past == 1 ? QStringLiteral("ieri")
                                                                        : QString::number(past) + QStringLiteral(" giorni fa");
    // With days_past 3 and days_left 4: "Il tuo abbonamento è scaduto 3 giorni fa. Potrai accedere
    // ancora per 4 giorni: rinnovalo alla reception." With 0 days past the head says "scade oggi"
    // instead.
    if (code == QLatin1String("subscription_in_grace")) {
        const QString head = past != 0 ? QString::fromUtf8("Il tuo abbonamento è scaduto ") + when + QStringLiteral(". ")
                                        : QStringLiteral("Il tuo abbonamento scade oggi. ");
        return head + qrGraceTail(left, false);
    }
    if (code == QLatin1String("tesseramento_in_grace")) {
        const QString head = past != 0 ? QString::fromUtf8("La tua tessera EPS è scaduta ") + when + QStringLiteral(". ")
                                        : QStringLiteral("La tua tessera EPS scade oggi. ");
        return head + qrGraceTail(left, true);
    }
    // There is no card to have expired here, so days_past plays no part and the text speaks of
    // issuing one, not of renewing it.
    if (code == QLatin1String("tesseramento_missing_grace")) {
        if (left > 0)
            return QStringLiteral("Non risulta una tessera EPS attiva. Hai ") + qrDays(left, "1 giorno", " giorni") +
                   QStringLiteral(" per emetterla: passa in reception.");
        return QString::fromUtf8(
            "Non risulta una tessera EPS attiva. Oggi è il tuo ultimo giorno di accesso: emettila subito alla reception.");
    }
    if (code == QLatin1String("facility_walkin_booked")) {
        const QString facility = qrHas(warning, "facility_name")
                                     ? json::textOf(warning.value(QLatin1String("facility_name")))
                                     : QStringLiteral("la struttura");
        // The times appear only as a pair, for example " (18:00 – 19:00)"; with one of them
        // missing the sentence goes without both.
        QString times;
        if (qrHas(warning, "start_time") && qrHas(warning, "end_time"))
            times = QStringLiteral(" (") + json::textOf(warning.value(QLatin1String("start_time"))) +
                    QString::fromUtf8(" – ") + json::textOf(warning.value(QLatin1String("end_time"))) +
                    QStringLiteral(")");
        return QStringLiteral("Non avevi una prenotazione: ne abbiamo creata una per ") + facility + times +
               QStringLiteral(". La prossima volta prenota dall'app.");
    }
    // A code unknown to this program still gives a readable line, so new kinds of warning from the
    // backend do not leave an empty row.
    return QStringLiteral("Controlla il tuo abbonamento o la tua tessera alla reception.");
}

QColor QrAccessDialog::countdownColor(int secondsLeft) {
    if (secondsLeft > 20) return ClientColors::success();
    if (secondsLeft > 10) return ClientColors::amber();
    return ClientColors::danger();
}

// The order matters because several fields can be set together: a verdict that arrives over an
// error or an expired subscription leaves those fields alone and simply ranks above them. The code
// is what remains when nothing else holds.
QrAccessDialog::View QrAccessDialog::view() const {
    if (m_loading) return View::loading;
    if (m_grantedName) return View::granted;
    if (m_reason) return View::denied;
    if (m_expiredCode) return View::expiredSubscription;
    if (m_error) return View::error;
    return View::code;
}

void QrAccessDialog::_generate() {
    // Both timers stop first, so that a renewal already due cannot fire a second request beside
    // this one.
    m_countdown->stop();
    m_renewTimer->stop();
    m_loading = true;
    // Each result that ranks above the code in view() is cleared, or it would cover the new code
    // once loading ends. m_username stays, and a verdict without a name can still use it.
    m_error.reset();
    m_expiredCode.reset();
    m_reason.reset();
    m_grantedName.reset();
    m_grantWarnings.clear();
    render();
    // Each call takes a new number, and an answer that carries an older one is dropped. It is
    // raised before the service is looked up, so a late answer cannot replace the error shown
    // below either.
    const int seq = ++m_requestSeq;
    std::shared_ptr<ClientService> service;
    try {
        service = m_container.read(clientServiceProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[QR] no client service: ") + QString::fromUtf8(e.what()));
    }
    // Reached both when the read threw and when it gave null. Loading must end here too, since
    // view() would otherwise keep the skeleton up.
    if (!service) {
        m_loading = false;
        m_error = qrLang("Errore di rete — riprova");
        render();
        return;
    }
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension. QPointer turns null when the dialog is destroyed, which makes the test after the
    // wait possible.
    platform::runDetached([](QPointer<QrAccessDialog> self, int seq, std::shared_ptr<ClientService> service) -> QCoro::Task<void> {
        QCoro::Task<QrTokenOutcome> request = qrRequestToken(std::move(service));
        const QrTokenOutcome outcome = co_await std::move(request);
        // Closed meanwhile, or a newer request runs: nothing to show.
        if (!self || self->m_requestSeq != seq) co_return;
        self->m_loading = false;
        if (outcome.expiredCode || outcome.error) {
            self->m_expiredCode = outcome.expiredCode;
            self->m_error = outcome.error;
            self->render();
            co_return;
        }
        const QJsonObject& reply = outcome.reply;
        const QString token = json::textOf(reply.value(QLatin1String("token")));
        const QString userId = json::textOf(reply.value(QLatin1String("user_id")));
        self->m_username = qrMemberName(reply);
        self->m_payload = payloadFor(userId, token);
        // The count is set before render(), because codeView places the bar from it, and the timer
        // starts only after the view stands.
        self->m_secondsLeft = kTokenSeconds;
        self->m_tokenWarnings = _parseWarnings(reply.value(QLatin1String("warnings")));
        self->render();
        self->_startCountdown();
    }(QPointer<QrAccessDialog>(this), seq, std::move(service)));
}

void QrAccessDialog::_startCountdown() {
    m_countdown->stop();
    // The first tick comes a full second after the start, so 30 stays up for a second and 0 is
    // reached after 30 seconds.
    m_countdown->start(1000);
}

void QrAccessDialog::onTick() {
    // The count drops before it is drawn, so the tick that reaches 0 shows "Scaduto". That text
    // stays for the 500 ms until _generate brings the skeleton, about 30.5 seconds after the code
    // appeared.
    --m_secondsLeft;
    render();
    if (m_secondsLeft < 1) {
        m_countdown->stop();
        m_renewTimer->start(kRenewDelayMs);
    }
}

void QrAccessDialog::_onGateResult(const QJsonObject& frame) {
    // Only a JSON true lets the member in; a missing field, a number or the text "true" counts as
    // refused.
    const bool granted = frame.value(QLatin1String("access")) == QJsonValue(true);
    const QString reason = json::textOf(frame.value(QLatin1String("reason")));
    const QJsonValue nameValue = frame.value(QLatin1String("member_name"));
    const std::optional<QString> memberName =
        nameValue.isUndefined() || nameValue.isNull() ? std::nullopt : std::optional<QString>(json::textOf(nameValue));
    const QList<QJsonObject> warnings = _parseWarnings(frame.value(QLatin1String("warnings")));
    // A verdict of either kind stops the renewal of the code.
    m_countdown->stop();
    m_renewTimer->stop();
    if (granted) {
        // The name comes from the verdict, else from the token reply, else it is an empty text. It
        // must never be left unset, as a set m_grantedName is what makes view() answer granted;
        // grantedView leaves the line out when it is empty.
        m_grantedName = memberName ? memberName : m_username ? m_username : std::optional<QString>(QString());
        m_grantWarnings = warnings;
        m_reason.reset();
        _reasonLabel.reset();
        _reasonHint.reset();
    } else {
        // Set even when the frame gives no reason, since a set m_reason marks the refusal,
        // whatever text it holds.
        m_reason = reason;
        const auto trimmedOrNone = [&frame](const char* key) -> std::optional<QString> {
            const QJsonValue v = frame.value(QLatin1String(key));
            if (v.isUndefined() || v.isNull()) return std::nullopt;
            return json::textOf(v).trimmed();
        };
        _reasonLabel = trimmedOrNone("reason_label");
        _reasonHint = trimmedOrNone("reason_hint");
        m_grantedName.reset();
        m_grantWarnings.clear();
    }
    core::logLine(QStringLiteral("[QR] gate verdict: ") + (granted ? QStringLiteral("granted") : QStringLiteral("denied, reason=") + reason));
    render();
    // A refusal stays until the member acts; only a granted entry closes the dialog, and later
    // when there are warnings to read.
    if (granted) closeLater(warnings.isEmpty() ? kCloseAfterMs : kCloseAfterWarningsMs);
}

// Starts the delay afresh, so a second granted verdict counts from its own arrival.
void QrAccessDialog::closeLater(int ms) {
    m_closeTimer->stop();
    m_closeTimer->start(ms);
}

// --- display ---------------------------------------------------------------------

void QrAccessDialog::render() {
    const View v = view();
    // The key gathers the text that the view draws. Whatever a view shows in addition must go in
    // here, or a change to it would not reach the screen. The seconds are left out on purpose: a
    // tick then moves only the bar and the number, without encoding the QR code again.
    QString key;
    const auto warningsKey = [](const QList<QJsonObject>& list) {
        QJsonArray a;
        for (const QJsonObject& o : list) a.append(o);
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    };
    switch (v) {
    case View::loading: break;
    case View::granted: key = *m_grantedName + QLatin1Char('\n') + warningsKey(m_grantWarnings); break;
    case View::denied:
        key = *m_reason + QLatin1Char('\n') + _reasonLabel.value_or(QString()) + QLatin1Char('\n') + _reasonHint.value_or(QString());
        break;
    case View::expiredSubscription: key = *m_expiredCode; break;
    case View::error: key = *m_error; break;
    case View::code:
        key = m_payload.value_or(QString()) + QLatin1Char('\n') + m_username.value_or(QString()) + QLatin1Char('\n') +
              warningsKey(m_tokenWarnings);
        break;
    }
    // m_shown is empty before the first call, so that one builds in every case, even though the
    // loading view has an empty key.
    if (m_shown == v && key == m_shownKey) {
        if (v == View::code) updateCountdown();
        return;
    }
    m_shown = v;
    m_shownKey = key;
    buildView(v);
}

void QrAccessDialog::buildView(View v) {
    // A renewal keeps the dialog's height: the skeleton takes the room of the code it replaces.
    const int previousHeight = m_body ? m_body->height() : 0;
    if (m_body) {
        // deleteLater is needed because the call may come from the old body's own "Riprova"
        // button, which must live until its handler returns. Hiding takes the old body out of the
        // layout at once, so the two never stand one above the other.
        m_body->hide();
        m_body->deleteLater();
    }
    // Both point into the body being removed. They stay null in every view but the code, and
    // updateCountdown tests them.
    m_seconds = nullptr;
    m_bar = nullptr;
    QWidget* body = nullptr;
    switch (v) {
    case View::loading: {
        ShimmerWrap* shimmer = listShimmer(2);
        shimmer->setObjectName(QStringLiteral("qrAccessLoading"));
        body = new QWidget;
        auto* column = ui::vbox({shimmer, ui::stretch()});
        body->setLayout(column);
        body->setMinimumHeight(previousHeight);
        break;
    }
    case View::granted: body = grantedView(); break;
    case View::denied: {
        const QString code = *m_reason;
        // The verdict's own wording wins; when it is missing or was only blanks, the text is
        // looked up from the reason code. Title and hint are chosen apart, so one may come from
        // the gate and the other from the table.
        const QString title = _reasonLabel && !_reasonLabel->isEmpty() ? *_reasonLabel : gateReasonTitle(code);
        const QString hint = _reasonHint && !_reasonHint->isEmpty() ? *_reasonHint : gateReasonHint(code);
        body = denialView(title, hint, true);
        break;
    }
    case View::expiredSubscription:
        body = denialView(gateReasonTitle(*m_expiredCode), gateReasonHint(*m_expiredCode), false);
        break;
    case View::error: body = errorView(); break;
    case View::code: body = codeView(); break;
    }
    body->setProperty("qrView", int(v));
    m_body = body;
    m_column->addWidget(body);
    // Shown now, not on the next turn of the loop: no frame without a view.
    body->show();
    if (v == View::code) updateCountdown();
}

QWidget* QrAccessDialog::codeView() {
    auto* card = new QrCodeCard(m_payload.value_or(QString()));
    m_bar = new QrCountdownBar;
    // A plain label: the seconds keep the fixed-width face (text styles use the interface font).
    m_seconds = new QLabel;
    m_seconds->setObjectName(QStringLiteral("qrAccessSeconds"));
    m_seconds->setAlignment(Qt::AlignCenter);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(px(15));
    mono.setWeight(QFont::Bold);
    m_seconds->setFont(mono);
    QLabel* hint = qrText(qrLang("Scansiona al tornello per entrare"),
                               ui::TextStyle::of(13, 400, ClientColors::textSecondary()), "qrAccessHint");
    auto* view = qrColumn({card});
    // The cast relies on qrColumn giving its widget a vertical box layout; the other views do the
    // same.
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    if (m_username) {
        ui::add(column, {ui::gap(12), qrText(*m_username, ui::TextStyle::of(15, 600, ClientColors::textPrimary()),
                                                  "qrAccessUsername")});
    }
    ui::add(column, {ui::gap(16), m_bar, ui::gap(8), m_seconds, ui::gap(4), hint});
    if (!m_tokenWarnings.isEmpty()) ui::add(column, {ui::gap(12), new QrWarningStrip(m_tokenWarnings)});
    // The bar starts where the count is, without motion.
    m_bar->jumpTo(double(std::max(0, m_secondsLeft)) / kTokenSeconds, countdownColor(m_secondsLeft));
    return view;
}

void QrAccessDialog::updateCountdown() {
    if (!m_bar || !m_seconds) return;
    const QColor color = countdownColor(m_secondsLeft);
    m_bar->setTarget(double(std::max(0, m_secondsLeft)) / kTokenSeconds, color);
    // The share is held at 0 or more and the text changes below 1, so bar and label reach the end
    // on the same tick.
    m_seconds->setText(m_secondsLeft < 1 ? qrLang("Scaduto") : QString::number(m_secondsLeft) + QLatin1Char('s'));
    // The name carries the alpha as well, so a translucent colour keeps its opacity in the style
    // sheet.
    m_seconds->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

QWidget* QrAccessDialog::grantedView() {
    const QColor green = ClientColors::success();
    auto* icon = new AppGlyphIcon(AppIcons::tickCircle, 72, green);
    icon->setObjectName(QStringLiteral("qrAccessGrantedIcon"));
    QLabel* title = qrText(qrLang("Accesso concesso"), ui::TextStyle::of(20, 700, green), "qrAccessGranted");
    auto* view = qrColumn({ui::gap(8), icon, ui::gap(14), title});
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    // Reads m_grantedName without a test: buildView calls this only for View::granted, which
    // requires it to be set.
    if (!m_grantedName->isEmpty())
        ui::add(column, {ui::gap(6), qrText(*m_grantedName, ui::TextStyle::of(15, 500, ClientColors::textPrimary()),
                                                 "qrAccessMemberName")});
    if (!m_grantWarnings.isEmpty()) ui::add(column, {ui::gap(12), new QrWarningStrip(m_grantWarnings)});
    ui::add(column, {ui::gap(8)});
    return view;
}

// Serves both refusals: the gate's verdict with a retry, the lapsed subscription without one, as a
// new token request would not renew it.
QWidget* QrAccessDialog::denialView(const QString& title, const QString& hint, bool retry) {
    const QColor red = ClientColors::danger();
    auto* icon = new AppGlyphIcon(AppIcons::shieldLock, 56, red);
    auto* view = qrColumn({ui::gap(8), icon, ui::gap(14),
                                qrText(title, ui::TextStyle::of(17, 700, red), "qrAccessDenialTitle"), ui::gap(6),
                                qrText(hint, ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()),
                                            "qrAccessDenialHint")});
    view->setObjectName(QStringLiteral("qrAccessDenial"));
    auto* column = static_cast<QVBoxLayout*>(view->layout());
    if (retry) {
        auto* again = new AppActionButton(qrLang("Riprova"), [this] { _generate(); }, AppActionVariant::primary);
        again->setIcon(AppIcons::redo);
        again->setObjectName(QStringLiteral("qrAccessRetry"));
        ui::add(column, {ui::gap(18), again});
        // Needed here because the button joins after qrColumn has centred its pieces; without it
        // the button would not be centred like the icon above.
        column->setAlignment(again, Qt::AlignHCenter);
    }
    ui::add(column, {ui::gap(8)});
    return view;
}

QWidget* QrAccessDialog::errorView() {
    // The token could not be had: the kit's load error, its text and "Riprova".
    LoadErrorView::Options failed;
    failed.icon = AppIcons::warning;
    failed.dangerIcon = true;
    failed.messageName = QStringLiteral("qrAccessError");
    failed.retryName = QStringLiteral("qrAccessRetry");
    // Requires m_error, which holds whenever view() answers error.
    auto* view = new LoadErrorView(*m_error, failed);
    view->setObjectName(QStringLiteral("qrAccessErrorView"));
    connect(view, &LoadErrorView::retryRequested, this, [this] { _generate(); });
    return view;
}

QWidget* buildQrAccessDialogBox(core::ProviderContainer& container) {
    AppDialogBoxOptions options;
    options.maxWidth = 400;
    // The dialog's constructor already requests a token, so building the box starts the request
    // before anything is on screen. Build it only when it is about to be shown.
    auto* box = new AppDialogBox(AppLang::t(QStringLiteral("Accesso Palestra")), new QrAccessDialog(container), options);
    box->setProperty("surfaceName", QStringLiteral("QrAccessDialog"));
    return box;
}
