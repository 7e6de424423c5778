/*
 * Runs one QR hand-off from session to result. runPhoneHandoff awaits the session, checks its
 * token and url, and opens a dialog around a PhoneHandoffView. The view arms a single-shot timer,
 * poll() asks with the token, and judge() turns a completing reply into the result that closes the
 * route. m_state, m_generation and m_done decide whether a tick or a late reply still counts, so
 * poll() looks at them again after its co_await. retry() swaps in a new token and url and starts
 * the wait over.
 */
#include "widgets/client_record/phone_handoff.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "icons/app_svg_icon.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/certificate_upload.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/client_record/qr_panel.h"
#include "widgets/tinted_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// A session the backend no longer knows: it will never complete.
bool handoffSessionGone(const std::exception_ptr& e) {
    // An exception_ptr can't be inspected directly; rethrowing it here lets the catch clauses sort
    // it by type.
    try {
        std::rethrow_exception(e);
    } catch (const http::HttpError& error) {
        // An error without a status code compares unequal to both numbers, so it counts as "not
        // gone" and poll() asks again.
        const std::optional<int> status = error.statusCode();
        return status == 404 || status == 410;
    } catch (...) {
    }
    return false;
}

// The session's "token" and "url", both non-empty texts; throws otherwise.
std::pair<QString, QString> handoffSessionOf(const QJsonObject& reply) {
    const QJsonValue t = reply.value(QLatin1StringView("token"));
    const QJsonValue u = reply.value(QLatin1StringView("url"));
    // A number is refused too, not converted to text. The throw ends as Kind::failed in
    // runPhoneHandoff and as a toast in retry().
    if (!t.isString() || !u.isString() || t.toString().isEmpty() || u.toString().isEmpty())
        throw std::runtime_error("sessione non valida");
    return {t.toString(), u.toString()};
}

}  // namespace

// The arguments are moved into the members, so the body must read m_setup; `setup` no longer holds
// the values.
PhoneHandoffView::PhoneHandoffView(QString token, QString url, PhoneHandoffSetup setup, QWidget* parent)
    : QWidget(parent), m_token(std::move(token)), m_url(std::move(url)), m_setup(std::move(setup)) {
    setObjectName(m_setup.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    if (m_setup.icon) column->addWidget(new AppAnyIcon(*m_setup.icon, std::nullopt, 32, AppColors::primary()), 0, Qt::AlignHCenter);
    // A layout of its own, so that showState can empty it while the icon above stays.
    m_body = new QVBoxLayout();
    m_body->setSpacing(px(12));
    column->addLayout(m_body);
    m_timer = core::Clock::instance().createTimer(this);
    // Single shot: each tick is armed by startWaiting or by the end of the previous ask, so a slow
    // reply delays the next ask instead of overlapping it.
    m_timer->setSingleShot(true);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { poll(); });
    startWaiting();
}

// QPointers to the view are cleared by the base destructors, which run after this body; until then
// m_done is what stops a poll or a retry.
PhoneHandoffView::~PhoneHandoffView() { m_done = true; }

// The host is checked as well, since a url with the https scheme and no host can still parse as
// valid.
bool PhoneHandoffView::isSafePhoneAddress() const {
    const QUrl u(m_url);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

// Begins a wait for the current token and url, from the constructor and after each successful
// retry. The new generation outdates a reply still under way, and the new start time gives the new
// code the full time limit. With a refused address the timer is not started, so nothing is asked.
void PhoneHandoffView::startWaiting() {
    ++m_generation;
    m_startedAt = core::Clock::instance().monotonicMs();
    if (!isSafePhoneAddress()) {
        showState(State::unsafeAddress);
        return;
    }
    showState(State::waiting);
    m_timer->start(kPollMs);
}

void PhoneHandoffView::showState(State state) {
    m_state = state;
    // The state as a number in enum order, readable from outside as a property: waiting is 0,
    // expired 1, unsafeAddress 4.
    setProperty("state", int(state));
    ui::clear(m_body);
    QPointer<PhoneHandoffView> self(this);
    if (state == State::waiting) {
        QLabel* text = ui::text(m_setup.intro, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        m_body->addWidget(text);
        m_body->addWidget(qrPanel(m_url, 200, m_setup.name + QStringLiteral("Qr")), 0, Qt::AlignCenter);
        auto* link = new TintedBox({.fill = ClientColors::inkA(0.05), .border = ClientColors::inkA(0.12), .borderWidth = 1, .radius = 999});
        link->setObjectName(m_setup.name + QStringLiteral("Link"));
        auto* linkLine = new QHBoxLayout(link);
        linkLine->setContentsMargins(px(12), px(6), px(12), px(6));
        linkLine->setSpacing(px(6));
        QLabel* address = ui::text(QString(), ui::TextStyle::of(11, 500, AppColors::primary()));
        address->setObjectName(m_setup.name + QStringLiteral("Address"));
        address->setMinimumWidth(px(40));
        // Measured with the label's own styled font. Only the shown text is cut to 280 px; the
        // tooltip and the clipboard get the whole address.
        const QFontMetrics metrics(address->font());
        address->setText(metrics.elidedText(m_url, Qt::ElideRight, px(280)));
        address->setToolTip(m_url);
        linkLine->addWidget(address, 1);
        linkLine->addWidget(new AppAnyIcon(AppIcons::copy, std::nullopt, 14, AppColors::primary()));
        link->setCursor(Qt::PointingHandCursor);
        link->setOnTap([self] {
            if (!self) return;
            if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(self->m_url);
            showAppToast(self, QStringLiteral("Link copiato!"));
        });
        m_body->addWidget(link);
        auto* waiting = new QHBoxLayout();
        waiting->setSpacing(px(8));
        waiting->addStretch();
        waiting->addWidget(new KitSpinner(14, AppColors::primary(), 2));
        QLabel* wait = ui::text(m_setup.waiting, ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
        wait->setObjectName(m_setup.name + QStringLiteral("Waiting"));
        waiting->addWidget(wait);
        waiting->addStretch();
        m_body->addLayout(waiting);
        return;
    }
    QString title, detail;
    switch (state) {
    case State::expired:
        title = QStringLiteral("Codice QR scaduto");
        detail = QStringLiteral("La sessione del telefono non è più valida. Genera un nuovo codice per riprovare.");
        break;
    case State::timedOut:
        title = m_setup.timedOutTitle;
        detail = m_setup.timedOutDetail;
        break;
    case State::refused:
        title = m_setup.refusedTitle;
        detail = m_setup.refusedDetail;
        break;
    case State::unsafeAddress:
        title = QStringLiteral("Indirizzo non sicuro");
        detail = QStringLiteral("Il server non ha fornito un indirizzo https per il telefono.");
        break;
    // Handled by the early return above; listed so that the switch names every state and a new one
    // stands out.
    case State::waiting: break;
    }
    m_body->addWidget(new AppAnyIcon(AppIcons::warning, std::nullopt, 40, ClientColors::warning()), 0, Qt::AlignHCenter);
    QLabel* t = ui::text(title, ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    t->setObjectName(m_setup.name + QStringLiteral("Status"));
    t->setAlignment(Qt::AlignCenter);
    m_body->addWidget(t);
    QLabel* d = ui::text(detail, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    d->setWordWrap(true);
    d->setAlignment(Qt::AlignCenter);
    m_body->addWidget(d);
    // Without renew there is no way to get another session, so the notice stands without a button.
    if (!m_setup.renew) return;
    auto* again = new AppActionButton(QStringLiteral("Riprova"), [self] {
        if (self) self->retry();
    }, AppActionVariant::primary);
    again->setObjectName(m_setup.name + QStringLiteral("Retry"));
    m_body->addWidget(again, 0, Qt::AlignHCenter);
}

QCoro::Task<void> PhoneHandoffView::retry() {
    // m_renewing keeps a second press from opening another session while the first is still being
    // created.
    if (!m_setup.renew || m_renewing || m_done) co_return;
    QPointer<PhoneHandoffView> self(this);
    m_renewing = true;
    // A copy in the coroutine's frame: the function and what it captured outlive the view if the
    // dialog closes during the await.
    const auto renew = m_setup.renew;
    std::pair<QString, QString> session;
    std::optional<QString> failure;
    try {
        const QJsonObject reply = co_await renew();
        session = handoffSessionOf(reply);
    } catch (...) {
        // The text is taken here, where current_exception() still holds the error; showing it
        // waits until the view is known to exist.
        failure = apiErrorText(std::current_exception());
    }
    // The view may have been deleted during the await, so no member may be touched before this
    // check.
    if (!self) co_return;
    m_renewing = false;
    if (m_done) co_return;
    if (failure) {
        // The notice stays; "Riprova" can be pressed again.
        showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Replaced together and only on success; a failed renewal leaves the old pair and the notice
    // in place.
    m_token = session.first;
    m_url = session.second;
    startWaiting();
}

std::optional<PhoneHandoffResult> PhoneHandoffView::judge(const QJsonObject& reply, const PhoneHandoffSetup& setup) {
    // Blank data is settled before `accepts` is asked. With status "uploaded" and photo_data "",
    // the certificate setup gives nullopt and waits on, while the plain photo setup gives
    // Kind::empty.
    const QJsonValue value = reply.value(setup.dataKey);
    const QString data = value.isString() ? value.toString() : json::textOf(value);
    if (data.trimmed().isEmpty()) {
        if (setup.waitForData) return std::nullopt;
        return PhoneHandoffResult{PhoneHandoffResult::Kind::empty, {}};
    }
    // With a check set, a value that isn't a JSON string is refused even if its text would pass;
    // without one, any non-blank text is kept.
    if (setup.accepts && (!value.isString() || !setup.accepts(data))) return PhoneHandoffResult{PhoneHandoffResult::Kind::unreadable, {}};
    return PhoneHandoffResult{PhoneHandoffResult::Kind::data, data};
}

QCoro::Task<void> PhoneHandoffView::poll() {
    if (m_done || m_asking || m_state != State::waiting || !m_setup.poll) co_return;
    QPointer<PhoneHandoffView> self(this);
    // The limit is tested at a tick, before asking, so a request already under way is not cut
    // short and its reply still counts.
    if (m_setup.giveUpMs > 0 && core::Clock::instance().monotonicMs() - m_startedAt >= m_setup.giveUpMs) {
        showState(State::timedOut);
        co_return;
    }
    const int generation = m_generation;
    m_asking = true;
    ++m_polls;
    // ask and token live in the coroutine's frame, since the view can go away and retry() can
    // replace m_token while the request runs.
    const auto ask = m_setup.poll;
    const QString token = m_token;
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        reply = co_await ask(token);
    } catch (...) {
        failure = std::current_exception();
    }
    // self comes first: m_done belongs to the view and can't be read once that is deleted.
    if (!self || m_done) co_return;  // closed meanwhile: the late answer is dropped
    // Cleared before the generation check, so that an outdated reply also frees the way for the
    // next ask.
    m_asking = false;
    if (generation != m_generation || m_state != State::waiting) co_return;
    if (failure) {
        // Only 404 and 410 end the wait; a 500 or a lost connection arms the timer again.
        if (handoffSessionGone(failure)) showState(State::expired);
        else m_timer->start(kPollMs);  // the next ask 2 s after this reply
        co_return;
    }
    std::optional<PhoneHandoffResult> result;
    if (json::textOf(reply.value(QLatin1StringView("status"))) == m_setup.doneStatus) result = judge(reply, m_setup);
    // Reached with any other status, or with the done status but no data under waitForData.
    if (!result) {
        m_timer->start(kPollMs);
        co_return;
    }
    // m_done stays false here, so "Riprova" still works. Without a refusedTitle the result falls
    // through and closes the dialog as unreadable.
    if (result->kind == PhoneHandoffResult::Kind::unreadable && !m_setup.refusedTitle.isEmpty()) {
        showState(State::refused);
        co_return;
    }
    // Set before the closing delay, so that neither poll() nor retry() can start anything in that
    // half second.
    m_done = true;
    const PhoneHandoffResult done = *result;
    core::Clock::instance().singleShot(kCloseDelayMs, this, [self, done] {
        if (self) OverlayRoute::pop(self, QVariant::fromValue(done));
    });
}

QCoro::Task<PhoneHandoffResult> showPhoneHandoffDialog(QWidget* context, QString token, QString url, PhoneHandoffSetup setup) {
    // Copied out before setup is moved into the view; the title and the cancel button's name are
    // needed afterwards.
    const QString name = setup.name;
    const QString title = setup.title;
    auto* view = new PhoneHandoffView(std::move(token), std::move(url), std::move(setup));
    AppDialogOptions<PhoneHandoffResult> options;
    options.maxWidth = 440;
    // A tap outside does not end the wait; "Annulla" and the header's close do.
    options.barrierDismissible = false;
    options.closeButton = true;
    options.actionsBuilder = [name](const DialogRoute<PhoneHandoffResult>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(name + QStringLiteral("Cancel"));
        return QList<QWidget*>{cancel};
    };
    QCoro::Task<std::optional<PhoneHandoffResult>> dialog = showAppDialog<PhoneHandoffResult>(context, title, view, options);
    const std::optional<PhoneHandoffResult> result = co_await std::move(dialog);
    // A dismissed dialog gives no value, and the default result has Kind::cancelled.
    co_return result.value_or(PhoneHandoffResult{});
}

QCoro::Task<PhoneHandoffResult> runPhoneHandoff(QWidget* context, QCoro::Task<QJsonObject> session, PhoneHandoffSetup setup) {
    // The caller's widget can be destroyed while the session is being created; the pointer then
    // turns null and the hand-off ends as cancelled without a dialog.
    QPointer<QWidget> at(context);
    std::pair<QString, QString> opened;
    try {
        const QJsonObject reply = co_await std::move(session);
        opened = handoffSessionOf(reply);
    } catch (...) {
        co_return PhoneHandoffResult{PhoneHandoffResult::Kind::failed, apiErrorText(std::current_exception())};
    }
    if (!at) co_return PhoneHandoffResult{};
    QCoro::Task<PhoneHandoffResult> dialog = showPhoneHandoffDialog(at.data(), opened.first, opened.second, std::move(setup));
    co_return co_await std::move(dialog);
}

// Sets no `accepts` and no time limit, so any non-blank photo_data is returned as it came. Both
// lambdas hold the shared_ptr, which keeps the service alive as long as the setup or a copy of it.
PhoneHandoffSetup photoHandoffSetup(std::shared_ptr<StaffService> service) {
    PhoneHandoffSetup setup;
    setup.name = QStringLiteral("remotePhotoSnap");
    setup.title = QStringLiteral("Foto dal Telefono");
    setup.intro = QStringLiteral("Scansiona il QR code con il telefono per scattare una foto del cliente.");
    setup.waiting = QStringLiteral("In attesa della foto...");
    setup.doneStatus = QStringLiteral("uploaded");
    setup.dataKey = QStringLiteral("photo_data");
    setup.poll = [service](const QString& token) { return service->pollPhotoSnapSession(token); };
    setup.renew = [service] { return service->createPhotoSnapSession(); };
    return setup;
}

PhoneHandoffSetup certificatePhotoHandoffSetup(std::shared_ptr<StaffService> service) {
    // Title, waiting text, status, data key and both service calls carry over from the photo
    // setup; changing them there changes them here.
    PhoneHandoffSetup setup = photoHandoffSetup(std::move(service));
    setup.name = QStringLiteral("certPhonePhoto");
    setup.intro = QStringLiteral("Scansiona il QR code con il telefono per scattare una foto.");
    setup.icon = AppIcons::camera;
    setup.accepts = [](const QString& data) { return cert_upload::isValidPhonePhoto(data); };
    setup.refusedTitle = QStringLiteral("Foto non valida");
    setup.refusedDetail = QStringLiteral("Il telefono ha inviato un file che non è una foto JPG o PNG sotto i 10 MB.");
    setup.waitForData = true;
    // 600000 ms. With 2000 ms between asks and instant replies, ticks 1 to 299 ask and the 300th
    // gives up.
    setup.giveUpMs = 10 * 60 * 1000;
    setup.timedOutTitle = QStringLiteral("Nessuna foto ricevuta");
    setup.timedOutDetail = QStringLiteral("Sono passati 10 minuti senza una foto dal telefono.");
    return setup;
}

PhoneHandoffSetup signingHandoffSetup(std::shared_ptr<StaffService> service, const QString& name, const QString& text) {
    PhoneHandoffSetup setup;
    setup.name = QStringLiteral("remoteSigning");
    setup.title = QStringLiteral("Firma dal Telefono");
    setup.intro = QStringLiteral("Scansiona il QR code con il telefono e passa il dispositivo al cliente per firmare.");
    // A name of blanks counts as empty and reads "cliente". The trimming is for display; renew
    // passes the name on as given.
    setup.waiting = QStringLiteral("In attesa della firma di ") + (name.trimmed().isEmpty() ? QStringLiteral("cliente") : name.trimmed()) +
                   QStringLiteral("...");
    setup.doneStatus = QStringLiteral("signed");
    setup.dataKey = QStringLiteral("signature_data");
    // No refusedTitle goes with this check, so a signature that fails it closes the dialog as
    // unreadable.
    setup.accepts = [](const QString& data) { return enrolment::isDecodableImageDataUrl(data); };
    setup.poll = [service](const QString& token) { return service->pollSigningSession(token); };
    setup.renew = [service, name, text] { return service->createSigningSession(name, text); };
    return setup;
}
