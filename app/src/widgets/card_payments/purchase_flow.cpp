/*
 * Takes a purchase from the request for its checkout page to a payment read as confirmed, and runs
 * cancellations behind a blocking overlay. The work is done by coroutines that present a modal or
 * overlay on the window's host, wait for it, and return whether the action succeeded. The kept
 * purchase is a loop over KeptStep, and the intent in MoneyIntentStore is the state that outlives
 * one call: a later call with the same intent starts from a question instead of a new request. The
 * calling widget may be destroyed during a wait, so it is held in a QPointer and tested again
 * after the wait. The intent is resolved before the success modal opens.
 */
#include "widgets/card_payments/purchase_flow.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "l10n/app_lang.h"
#include "services/money_intents.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/external_links.h"
#include "widgets/overlay_host.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace purchase_flow {

// Looks for a text in a fixed order: the server's own words in the response body, then the kind of
// transport failure, then the status code, then a general sentence. The more specific source wins,
// so a new case belongs before the more general ones.
QString humanizeError(std::exception_ptr error) {
    try {
        // Rethrowing is how a stored exception gets its type back. A null pointer throws nothing
        // and falls through to the general sentence at the end.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // A failure without a response gives a null value here, which is not an object, so the
        // body is skipped and the kind of failure decides.
        const QJsonValue data = e.response() ? e.response()->data : QJsonValue();
        if (data.isObject()) {
            const QJsonObject body = data.toObject();
            const QJsonValue detail = body.value(QLatin1String("detail"));
            // A list in "detail" is read as field errors, and its first entry alone is shown. An
            // empty list, or one whose first entry is not an object, falls through to the plain
            // text fields below.
            if (detail.isArray() && !detail.toArray().isEmpty() && detail.toArray().first().isObject()) {
                const QJsonObject item = detail.toArray().first().toObject();
                const QJsonValue msg = item.value(QLatin1String("msg"));
                const QString m = msg.isUndefined() || msg.isNull() ? QStringLiteral("campo non valido")
                                                                    : (msg.isString() ? msg.toString() : QString::number(msg.toDouble()));
                const QJsonValue loc = item.value(QLatin1String("loc"));
                // The last element of the location names the field: ["body", "card", "cvc"] gives
                // f = "cvc", and ["body", "items", 2] gives f = "2". With fewer than two elements
                // no field is named and the message is returned alone.
                if (loc.isArray() && loc.toArray().size() >= 2) {
                    const QJsonValue last = loc.toArray().last();
                    const QString f = last.isString() ? last.toString() : QString::number(last.toDouble());
                    return AppLang::tArgs(QStringLiteral("Campo \"{f}\" non valido: {m}"), {{QStringLiteral("f"), f}, {QStringLiteral("m"), m}});
                }
                return m;
            }
            // The first of the three that holds more than spaces wins, so a blank "detail" does
            // not hide a filled "message". Trimming serves the test; the text itself is returned
            // as it came.
            for (const char* key : {"detail", "message", "error"}) {
                const QJsonValue v = body.value(QLatin1String(key));
                if (v.isString() && !v.toString().trimmed().isEmpty()) return v.toString();
            }
            // The loop above takes strings only, so an error of the form {"error": {"message":
            // "..."}} arrives here.
            const QJsonValue err = body.value(QLatin1String("error"));
            if (err.isObject() && err.toObject().value(QLatin1String("message")).isString())
                return err.toObject().value(QLatin1String("message")).toString();
        }
        // Reached when the body offered no text. Kinds not listed leave the switch and may still
        // be described by their status code.
        switch (e.kind()) {
        case http::ErrorKind::connectionTimeout:
        case http::ErrorKind::sendTimeout:
        case http::ErrorKind::receiveTimeout:
            return AppLang::t(QStringLiteral("Connessione lenta o assente. Verifica la rete e riprova."));
        case http::ErrorKind::connectionError:
            return AppLang::t(QStringLiteral("Impossibile contattare il server. Verifica la connessione."));
        default:
            break;
        }
        // A 502 whose body is a page of HTML, for example, has no object to read and gives the
        // sentence with c = 502.
        if (e.response())
            return AppLang::tArgs(QStringLiteral("Errore {c} dal server. Riprova tra qualche istante."),
                                  {{QStringLiteral("c"), QString::number(e.response()->statusCode)}});
    } catch (...) {
    }
    // Left for a null pointer, an exception that is not an HttpError, and an HttpError that has
    // neither a response nor one of the kinds above.
    return AppLang::t(QStringLiteral("Errore durante il pagamento. Riprova."));
}

// An intent that is not held and one held as ready both count as not pending, so runKeptPurchase
// sends straight away. Any other state makes it ask "Verifica" first.
bool purchasePending(const MoneyIntentStore& store, const QString& intent) {
    const std::optional<MoneyIntentStore::Intent> held = store.find(intent);
    return held && held->state != MoneyIntentStore::State::ready;
}

}  // namespace purchase_flow

using namespace purchase_flow;

// The widget does not close itself: onCancel goes to the button as it is, and the callback has to
// close the route, as the one from showProcessingOverlay does through dismiss().
PurchaseProcessingOverlay::PurchaseProcessingOverlay(const QString& title, const QString& message, std::function<void()> onCancel,
                                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("purchaseProcessingOverlay"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* text = record_kit::label(message, 13.5, 400, ClientColors::textSecondary(), false);
    text->setObjectName(QStringLiteral("purchaseOverlayMessage"));
    text->setWordWrap(true);
    AppDialogBoxOptions box;
    box.leading = new KitSpinner(20, AppColors::primary(), 2);
    box.maxWidth = 440;
    box.dismissible = false;
    // An empty function tests as false, and the dialog then has no button. Such an overlay stays
    // until the code that showed it dismisses it.
    if (onCancel) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), onCancel, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("purchaseOverlayCancel"));
        box.actions = {cancel};
    }
    auto* dialog = new AppDialogBox(title, text, box, this);
    column->addWidget(dialog);
}

namespace {

// What the person chose on a failure: "Riprova" or to close.
enum class PurchaseOutcome { cancelled, retry };

// A short burst of confetti from the top centre (2 s on the program clock).
class ConfettiBurst : public QWidget {
public:
    explicit ConfettiBurst(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("purchaseConfetti"));
        // The burst is raised above the modal, so without this it would take the clicks meant for
        // the success button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QList<QColor> colors{AppColors::primary(), QColor(0xF5, 0x9E, 0x0B), QColor(0x22, 0xC5, 0x5E), QColor(0x3B, 0x82, 0xF6),
                                   QColor(0xEC, 0x48, 0x99), QColor(0xA8, 0x55, 0xF7)};
        // The seed is fixed, so each burst has the same pattern.
        QRandomGenerator random(7);
        for (int i = 0; i < 80; ++i) {
            // Each bit gets a direction anywhere round the circle and a speed from 220 up to 600
            // pixels per second, stored as its two components so that painting needs no
            // trigonometry. The six colours are dealt out in turn.
            const double angle = random.bounded(2.0 * M_PI);
            const double speed = 220 + random.bounded(380.0);
            m_bits.append({std::cos(angle) * speed, std::sin(angle) * speed, colors.at(i % colors.size()), 4 + random.bounded(5.0)});
        }
        m_start = core::Clock::instance().monotonicMs();
        m_timer = core::Clock::instance().createTimer(this);
        connect(m_timer, &core::ClockTimer::timeout, this, [this] {
            // After two seconds the timer stops and the widget hides, but it is not deleted here:
            // showSuccessModal does that when its modal closes.
            if (core::Clock::instance().monotonicMs() - m_start > 2000) {
                m_timer->stop();
                hide();
            }
            update();
        });
        m_timer->start(33);
    }
    bool playing() const { return m_timer->isActive(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Seconds since the start, held at 2 so that a late frame paints the end of the burst and
        // nothing beyond it. Positions follow from the time alone, so skipped frames do not slow
        // the movement.
        const double t = std::min<double>(2.0, double(core::Clock::instance().monotonicMs() - m_start) / 1000.0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF origin(width() / 2.0, height() * 0.12);
        for (const Bit& b : m_bits) {
            // The quadratic term pulls the bits down, since y grows downwards. With vy = -300, a
            // bit is 75 pixels above the origin at 0.5 s (-150 + 75) and back at its height at 1 s
            // (-300 + 300).
            const QPointF at = origin + QPointF(b.vx * t, b.vy * t + 300 * t * t);
            QColor c = b.color;
            // Fades evenly to nothing: the opacity is 0.75 at 0.5 s and 0 at 2 s.
            c.setAlphaF(std::max(0.0, 1.0 - t / 2.0));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(QRectF(at, QSizeF(b.size, b.size * 0.6)));
        }
    }

private:
    struct Bit {
        double vx, vy;
        QColor color;
        double size;
    };
    QList<Bit> m_bits;
    qint64 m_start = 0;
    core::ClockTimer* m_timer = nullptr;
};

QWidget* resultIcon(const QString& name, const QColor& color) { return record_kit::icon(name, 22, color); }

// Returns null for an empty message, so callers test the result before adding it to a layout.
QLabel* resultMessage(const QString& message) {
    if (message.isEmpty()) return nullptr;
    QLabel* text = record_kit::label(message, 13.5, 400, ClientColors::textSecondary(), false);
    text->setObjectName(QStringLiteral("purchaseResultMessage"));
    text->setWordWrap(true);
    return text;
}

// The dialog into its modal's holder, already on show (the route and its
// buttons need the holder presented first). Added to a shown layout it would
// show only a turn of the event loop later: until then the modal would show
// its title without its message and buttons, placed as if empty.
void showPurchaseBox(QVBoxLayout* layout, QWidget* dialog) {
    layout->addWidget(dialog);
    dialog->show();
}

// A modal that a tap outside does not close; true only from the retry button.
QCoro::Task<bool> showResultModal(QWidget* context, QString icon, QColor color, QString message, QString title,
                                  std::optional<QString> retryLabel = std::nullopt) {
    OverlayHost* host = dialog_detail::hostFor(context);
    // Without a mounted host nothing is shown and the answer is false, the same as a press on
    // "Chiudi". Callers therefore treat a modal that could not open as a decision not to go on.
    if (!host || !host->isMounted()) co_return false;
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("purchaseResultModal"));
    holder->setProperty("modalTitle", title);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    OverlayRoute* route = dialog_detail::presentModal(host, holder, false);
    if (!route) co_return false;
    // The buttons hold the route weakly: a press that arrives after the route has gone does
    // nothing.
    QPointer<OverlayRoute> r(route);
    AppDialogBoxOptions box;
    box.leading = resultIcon(icon, color);
    box.maxWidth = 440;
    box.dismissible = false;
    // With a label there are two buttons, and only the retry one closes with true. Without it a
    // single "OK" closes with false, so the result says nothing for a modal that merely informs.
    if (retryLabel) {
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [r] { if (r) r->close(false); }, AppActionVariant::neutral);
        close->setObjectName(QStringLiteral("purchaseResultClose"));
        auto* retry = new AppActionButton(*retryLabel, [r] { if (r) r->close(true); }, AppActionVariant::primary);
        retry->setObjectName(QStringLiteral("purchaseResultRetry"));
        box.actions = {close, retry};
    } else {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [r] { if (r) r->close(false); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("purchaseResultOk"));
        box.actions = {ok};
    }
    QLabel* text = resultMessage(message);
    // The text sits in a wrapper so that the dialog gets a content widget even when the message is
    // empty and there is no label.
    auto* content = new QWidget();
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    if (text) cl->addWidget(text);
    showPurchaseBox(layout, new AppDialogBox(title, content, box, holder));
    // The holder was presented while still empty, so the host has to place it again now that it
    // has its real size.
    host->relayout();
    QCoro::Task<std::optional<QVariant>> closing = route->result();
    const std::optional<QVariant> value = co_await std::move(closing);
    // A route that ends without a value, or with false, counts as no retry.
    co_return value && value->toBool();
}

// Returns no value, because the purchase is already settled by now. It finishes when the modal
// closes, so a caller that awaits it goes on only after the person has pressed the button.
QCoro::Task<void> showSuccessModal(QWidget* context, QString buttonLabel, QString message, QString title) {
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host || !host->isMounted()) co_return;
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("purchaseSuccessModal"));
    holder->setProperty("modalTitle", title);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    dialog_detail::ModalPresentation how;
    how.barrierDismissible = false;
    OverlayRoute* route = dialog_detail::presentModal(host, holder, how);
    if (!route) co_return;
    QPointer<OverlayRoute> r(route);
    AppDialogBoxOptions box;
    box.leading = resultIcon(QStringLiteral("check-circle-fill"), ClientColors::success());
    box.maxWidth = 440;
    box.dismissible = false;
    auto* done = new AppActionButton(buttonLabel, [r] { if (r) r->close(true); }, AppActionVariant::primary);
    done->setObjectName(QStringLiteral("purchaseSuccessButton"));
    box.actions = {done};
    auto* content = new QWidget();
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 0, 0, 0);
    if (QLabel* text = resultMessage(message)) cl->addWidget(text);
    showPurchaseBox(layout, new AppDialogBox(title, content, box, holder));
    // The confetti over the whole window, for as long as the modal is open.
    QPointer<ConfettiBurst> confetti(new ConfettiBurst(host));
    confetti->setGeometry(host->rect());
    confetti->show();
    confetti->raise();
    host->relayout();
    QCoro::Task<std::optional<QVariant>> closing = route->result();
    co_await std::move(closing);
    // The confetti is a child of the host and may have been destroyed with it during the wait; the
    // QPointer is then null.
    if (confetti) confetti->deleteLater();
}

// The processing overlay of one attempt, closed at most once.
struct OverlayHandle {
    QPointer<OverlayRoute> route;
    bool dismissed = false;
    void dismiss() {
        // The flag is more than a guard against closing twice: pollPaid reads it as the sign that
        // "Annulla" was pressed. It is therefore set even when there is no route to close, and
        // before close() runs.
        if (dismissed) return;
        dismissed = true;
        if (route) route->close();
    }
};

// Returns a handle in every case. When no host is mounted its route stays null, so callers can
// dismiss it without a test and their work goes on without an overlay.
std::shared_ptr<OverlayHandle> showProcessingOverlay(QWidget* context, const QString& title, const QString& message, bool cancellable) {
    auto handle = std::make_shared<OverlayHandle>();
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host || !host->isMounted()) return handle;
    // The button does not keep the handle alive: once the flow has let go of it, a press finds
    // nothing to dismiss.
    std::weak_ptr<OverlayHandle> weak = handle;
    std::function<void()> onCancel;
    if (cancellable)
        onCancel = [weak] {
            if (auto h = weak.lock()) h->dismiss();
        };
    auto* view = new PurchaseProcessingOverlay(title, message, onCancel);
    dialog_detail::ModalPresentation how;
    how.barrierDismissible = false;
    how.dim = QColor(0, 0, 0, 222);  // black 87 %
    handle->route = dialog_detail::presentModal(host, view, how);
    host->relayout();
    return handle;
}

// The caller treats the three ends differently: paid resolves the intent, cancelled leaves it held
// and returns, and deadline goes back to the "Verifica" question.
enum class PollEnd { paid, cancelled, deadline };

// Asks checkPaid every 1.5 s until it says paid, "Annulla" was pressed (or
// the window went) or the time limit passed (failed reads ignored).
QCoro::Task<PollEnd> pollPaid(QPointer<QWidget> view, std::shared_ptr<OverlayHandle> overlay, CheckPaid checkPaid, qint64 pollTimeoutMs) {
    core::Clock& clock = core::Clock::instance();
    // The limit is tested between rounds and does not cut off a read under way. With 30000 ms and
    // answers that take no time, the reads fall at 1.5 s, 3 s and so on up to 30 s, twenty in all,
    // because the round begun at 28.5 s still runs.
    const qint64 deadline = clock.monotonicMs() + pollTimeoutMs;
    while (clock.monotonicMs() < deadline) {
        if (!view) co_return PollEnd::cancelled;
        // Ends with the window: nothing waits on the clock for a page that is gone.
        QCoro::Task<bool> waiting = clock.sleepFor(kPollIntervalMs, view);
        co_await std::move(waiting);
        // Tested after the wait and before the read, so a press on "Annulla" during the wait sends
        // no further request.
        if (overlay->dismissed || !view) co_return PollEnd::cancelled;
        try {
            QCoro::Task<bool> asking = checkPaid();
            // A payment that was read wins over "Annulla" pressed while the read was on its way:
            // this returns before the flag is looked at again.
            if (co_await std::move(asking)) co_return PollEnd::paid;
        } catch (...) {
        }
        // Covers a press during a read that said unpaid or failed, so the loop ends now and not
        // after another wait.
        if (overlay->dismissed) co_return PollEnd::cancelled;
    }
    co_return PollEnd::deadline;
}

// A window that has gone reads as cancelled, so the caller's loop ends instead of sending a
// request nobody asked for.
QCoro::Task<PurchaseOutcome> failureModal(QPointer<QWidget> context, QString message) {
    if (!context) co_return PurchaseOutcome::cancelled;
    const QString title = QStringLiteral("Pagamento non riuscito");
    const QString retryLabel = AppLang::t(QStringLiteral("Riprova"));
    QCoro::Task<bool> modal = showResultModal(context, QStringLiteral("x-circle-fill"), ClientColors::danger(), message, title, retryLabel);
    const bool retry = co_await std::move(modal);
    co_return retry ? PurchaseOutcome::retry : PurchaseOutcome::cancelled;
}

// Whether the checkout shown last was paid: read under the processing
// overlay (a failed read read again); none when no read succeeded.
QCoro::Task<std::optional<bool>> purchaseCheckedAgain(QPointer<QWidget> context, CheckPaid checkPaid) {
    std::shared_ptr<OverlayHandle> overlay =
        showProcessingOverlay(context, QString::fromUtf8("Verifica del pagamento…"), QString::fromUtf8("Controlliamo il pagamento precedente."), false);
    std::optional<bool> paid;
    // The condition tests whether there is an answer, not what it says: a read that returns false
    // fills the optional and ends the loop just as true does. Only failed reads are repeated, up
    // to three in all with 1.5 s between them.
    for (int attempt = 0; attempt < 3 && !paid; ++attempt) {
        if (attempt > 0) {
            // Leaves the loop instead of returning, so that the overlay is still dismissed below.
            if (!context) break;
            QCoro::Task<bool> waiting = core::Clock::instance().sleepFor(kPollIntervalMs, context);
            co_await std::move(waiting);
            if (!context) break;
        }
        try {
            QCoro::Task<bool> asking = checkPaid();
            paid = co_await std::move(asking);
        } catch (...) {
        }
    }
    overlay->dismiss();
    co_return paid;
}

}  // namespace

// The result tells whether cancelAction finished without throwing, not what was shown: if the
// window goes during the request, a successful cancellation still returns true.
QCoro::Task<bool> runCancelFlow(QWidget* context, std::function<void()> onDone, std::function<QCoro::Task<void>()> cancelAction,
                                QString busyLabel, QString successMessage, QString successTitle) {
    QPointer<QWidget> view(context);
    std::shared_ptr<OverlayHandle> overlay =
        showProcessingOverlay(context, busyLabel + QString::fromUtf8("…"), AppLang::t(QString::fromUtf8("Ci vuole un istante — non chiudere l'app.")), false);
    // The exception is stored because co_await is not allowed inside a catch handler, and the
    // failure modal has to be awaited.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> cancelling = cancelAction();
        co_await std::move(cancelling);
    } catch (...) {
        failure = std::current_exception();
    }
    // Dismissed on both paths before any result modal opens, so the two do not lie on top of each
    // other.
    overlay->dismiss();
    if (!failure) {
        if (view && onDone) onDone();
        // Tested again because onDone runs in between and may itself close the page.
        if (view) {
            QCoro::Task<bool> modal = showResultModal(view, QStringLiteral("check-circle-fill"), ClientColors::success(), successMessage, successTitle);
            co_await std::move(modal);
        }
        co_return true;
    }
    if (!view) co_return false;
    const QString message = humanizeError(failure);
    const QString title = QStringLiteral("Operazione non riuscita");
    QCoro::Task<bool> modal = showResultModal(view, QStringLiteral("x-circle-fill"), ClientColors::danger(), message, title);
    co_await std::move(modal);
    co_return false;
}

namespace {

// The steps of a purchase paid once.
enum class KeptStep {
    askPaid,     // "Esito non confermato": "Verifica" reads whether the checkout asked for was paid
    send,        // the checkout asked for under the intent's key
    askCreated,  // "Esito non confermato" after a lost reply: "Verifica" reads whether it was paid
    lookUp,      // read as not paid: the checkout made opens again (one never answered is asked for again)
    open,        // the checkout in the browser, read until paid
};

// The last text serves the remaining steps. runKeptPurchase also asks for the notice when it
// starts with send, but that path sets another one before any question is shown.
QString keptNotice(KeptStep step) {
    if (step == KeptStep::askCreated)
        return QString::fromUtf8("Non abbiamo ricevuto risposta, quindi non sappiamo se il pagamento è stato avviato. "
                                 "Premi «Verifica» per controllare: non ti verrà addebitato due volte.");
    if (step == KeptStep::open)
        return QString::fromUtf8("Non abbiamo ancora ricevuto conferma del pagamento. Se hai pagato, premi «Verifica» per "
                                 "controllare: non ti verrà addebitato due volte. Se hai annullato puoi chiudere.");
    return QString::fromUtf8("Hai già avviato il pagamento di questo acquisto e non sappiamo ancora se è andato a buon fine. "
                             "Premi «Verifica» per controllare prima di pagare di nuovo: non ti verrà addebitato due volte.");
}

QCoro::Task<bool> askVerifica(QPointer<QWidget> view, QString message) {
    if (!view) co_return false;
    QCoro::Task<bool> modal = showResultModal(view, QStringLiteral("hourglass-split"), ClientColors::warning(), message,
                                              money_intents::unknownTitle(), AppLang::t(money_intents::verifyLabel()));
    co_return co_await std::move(modal);
}

// onSuccess runs even when the window has gone, unlike onDone in runCancelFlow, because the
// purchase is confirmed either way. The window is tested after it, since the callback may close
// it.
QCoro::Task<void> celebrate(QPointer<QWidget> view, std::function<void()> onSuccess, QString buttonLabel, QString message, QString title) {
    if (onSuccess) onSuccess();
    if (!view) co_return;
    QCoro::Task<void> modal = showSuccessModal(view, buttonLabel, message, title);
    co_await std::move(modal);
}

// The checkout already made for the purchase, as its answer was kept: its
// address, or empty when none is known (its answer never came).
QString keptCheckoutUrl(const MoneyIntentStore& store, const QString& intent) {
    const std::optional<MoneyIntentStore::Intent> held = store.find(intent);
    // The address is taken from an applied intent alone. In any other state the result is empty,
    // which makes the lookUp step send the request again.
    if (!held || held->state != MoneyIntentStore::State::applied) return QString();
    return held->answer.value(QLatin1String("checkout_url")).toString();
}

// The checkout is taken by value: a coroutine keeps such parameters in its frame, so the shared
// pointers, path and body stay valid for the whole wait. The answer is returned without judging
// it; the caller's send step does that.
QCoro::Task<money_intents::Answer> sendCheckout(QPointer<QWidget> view, KeptCheckout checkout) {
    // Nothing closes it while the request is on the wire: "Annulla" comes with the page.
    std::shared_ptr<OverlayHandle> overlay = showProcessingOverlay(
        view, QString::fromUtf8("Stiamo elaborando il pagamento…"),
        QString::fromUtf8("Completa l'acquisto su Stripe e torna nell'app — aggiorneremo automaticamente non appena è confermato."), false);
    QCoro::Task<money_intents::Answer> sending =
        money_intents::send(checkout.api, checkout.store.get(), QStringLiteral("POST"), checkout.path, checkout.intent, checkout.body, true);
    const money_intents::Answer answer = co_await std::move(sending);
    overlay->dismiss();
    co_return answer;
}

}  // namespace

// Each pass of the loop carries out one step and chooses the next. A first purchase goes send,
// open, paid; one left unpaid goes askPaid, lookUp, open. True is returned after a read that said
// paid, and false when a modal is closed, the window goes, "Annulla" is pressed or takeRefusal
// handles the refusal.
QCoro::Task<bool> runKeptPurchase(QWidget* context, KeptCheckout checkout, QString successButtonLabel, QString successMessage,
                                  QString successTitle, CheckPaid checkPaid, std::function<void()> onSuccess, qint64 pollTimeoutMs) {
    QPointer<QWidget> view(context);
    // The plain pointer stays valid because checkout, a parameter in this coroutine's frame, owns
    // the store.
    MoneyIntentStore* store = checkout.store.get();
    const QString intent = checkout.intent;
    KeptStep step = purchasePending(*store, intent) ? KeptStep::askPaid : KeptStep::send;
    QString notice = keptNotice(step);
    QString address;
    for (;;) {
        if (!view) co_return false;
        if (step == KeptStep::askPaid || step == KeptStep::askCreated) {
            // After a lost reply to the checkout's request (askCreated) whether it was
            // paid is read first as well (nobody saw its page, so it cannot have been),
            // then it is asked for again.
            const bool askedPaid = step == KeptStep::askPaid;
            QCoro::Task<bool> asking = askVerifica(view, notice);
            // Closing the question changes nothing in the store, so the purchase is not forgotten
            // by it.
            if (!co_await std::move(asking)) co_return false;
            if (!view) co_return false;
            // Only askPaid needs this test: askCreated follows a request that this run has already
            // awaited to its end.
            if (askedPaid && store->inFlight(intent)) {
                // The first request is still on its way: nothing is known yet.
                notice = QString::fromUtf8("La richiesta precedente è ancora in corso: premi «Verifica» tra poco.");
                continue;
            }
            // The payment is read before any checkout is opened or requested, which keeps a
            // purchase already paid from being offered for payment again.
            QCoro::Task<std::optional<bool>> checking = purchaseCheckedAgain(view, checkPaid);
            const std::optional<bool> paid = co_await std::move(checking);
            if (paid && *paid) {
                // Resolved before the celebration, which lasts until its button is pressed. If the
                // window went in the meantime, the purchase would otherwise still count as
                // pending.
                store->resolve(intent);
                QCoro::Task<void> done = celebrate(view, onSuccess, successButtonLabel, successMessage, successTitle);
                co_await std::move(done);
                co_return true;
            }
            // No answer is not the same as unpaid: only an explicit false may go on to lookUp,
            // where a page can open again.
            if (!paid) {
                // Not read: the same step asks again.
                notice = askedPaid ? QString::fromUtf8("Non è stato possibile verificare il pagamento: riprova «Verifica» tra poco, "
                                                       "prima di pagare di nuovo.")
                                   : QString::fromUtf8("Verifica non riuscita: l'esito del pagamento è ancora non confermato. "
                                                       "Riprova «Verifica» tra poco.");
                continue;
            }
            // Not paid: the checkout made opens again; one whose answer never came
            // was seen by nobody and cannot be paid, so it is asked for again with the same key.
            step = KeptStep::lookUp;
            continue;
        }
        // Shows nothing and waits for nothing: a kept address leads to open, and a missing one to
        // send.
        if (step == KeptStep::lookUp) {
            address = keptCheckoutUrl(*store, intent);
            if (!address.isEmpty()) {
                step = KeptStep::open;
                continue;
            }
            if (store->contains(intent)) store->markNotApplied(intent);
            step = KeptStep::send;
            continue;
        }
        if (step == KeptStep::send) {
            QCoro::Task<money_intents::Answer> sending = sendCheckout(view, checkout);
            const money_intents::Answer answer = co_await std::move(sending);
            if (!view) co_return false;
            // The address may be missing even from a confirmed answer; the open step tests for
            // that and shows the failure.
            if (answer.confirmed()) {
                address = answer.reply.value(QLatin1String("checkout_url")).toString();
                step = KeptStep::open;
                continue;
            }
            if (answer.unknown()) {
                notice = keptNotice(KeptStep::askCreated);
                step = KeptStep::askCreated;
                continue;
            }
            // Refused for good: the key ended with it; "Riprova" is a new request.
            if (checkout.takeRefusal && checkout.takeRefusal(answer)) co_return false;
            QCoro::Task<PurchaseOutcome> modal = failureModal(view, answer.detail);
            if (co_await std::move(modal) != PurchaseOutcome::retry) co_return false;
            step = KeptStep::send;
            continue;
        }
        // KeptStep::open
        QString failure;
        // The empty address is tested first, so openWebLink is not called with it. If the page
        // opens, failure stays empty and the polling begins.
        if (address.isEmpty()) failure = AppLang::t(QStringLiteral("Sessione di pagamento non disponibile."));
        else if (!openWebLink(address)) failure = AppLang::t(QStringLiteral("Impossibile aprire la pagina di pagamento."));
        if (!failure.isEmpty()) {
            // Nobody was shown that checkout, so nothing can be paid through it: its key ends.
            store->resolve(intent);
            QCoro::Task<PurchaseOutcome> modal = failureModal(view, failure);
            if (co_await std::move(modal) != PurchaseOutcome::retry) co_return false;
            step = KeptStep::send;
            continue;
        }
        // This overlay can be cancelled, since the checkout request has ended. Its button sets the
        // flag that pollPaid watches.
        std::shared_ptr<OverlayHandle> overlay = showProcessingOverlay(
            view, QString::fromUtf8("Stiamo elaborando il pagamento…"),
            QString::fromUtf8("Completa l'acquisto su Stripe e torna nell'app — aggiorneremo automaticamente non appena è confermato."), true);
        QCoro::Task<PollEnd> polling = pollPaid(view, overlay, checkPaid, pollTimeoutMs);
        const PollEnd end = co_await std::move(polling);
        // After "Annulla" the handle is already dismissed and this does nothing; it closes the
        // overlay for the other two ends.
        overlay->dismiss();
        // "Annulla": the page may still be paid in the browser, so the purchase stays to be verified.
        if (end == PollEnd::cancelled) co_return false;
        if (end == PollEnd::paid) {
            store->resolve(intent);
            QCoro::Task<void> done = celebrate(view, onSuccess, successButtonLabel, successMessage, successTitle);
            co_await std::move(done);
            co_return true;
        }
        // The deadline: the page may still be paid, so the outcome is not known.
        notice = keptNotice(KeptStep::open);
        // The next pass asks the question with this notice. If the payment then reads as unpaid,
        // lookUp takes the address from the store again instead of relying on the local variable.
        step = KeptStep::askPaid;
    }
}
