/*
 * Shows a phone session's address as a QR code and asks the service for the photo until one
 * arrives or the wait ends. startWaiting opens a round and arms a single-shot timer; _poll sends
 * one ask and then arms the timer again, shows a notice through showState, or pops the dialog with
 * the photo. A notice carries a button that runs retry, which fetches a new session and starts the
 * next round. The view can be destroyed while a coroutine waits, so retry and _poll hold a
 * QPointer to it and test that before touching a member.
 */
#include "widgets/cert_phone_photo_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "services/staff_service.h"
#include "utils/certificate_upload.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/qr_panel.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {


// True only for an HttpError with status 404 or 410. An absent status compares unequal to both,
// and other exceptions fall to the catch-all, so _poll takes them for passing trouble and asks
// again.
bool phoneSessionGone(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const http::HttpError& error) {
        const std::optional<int> status = error.statusCode();
        return status == 404 || status == 410;
    } catch (...) {
    }
    return false;
}

}  // namespace

CertPhonePhotoView::CertPhonePhotoView(QString token, QString url, std::shared_ptr<StaffService> service, QWidget* parent)
    : QWidget(parent), m_token(std::move(token)), m_url(std::move(url)), m_service(std::move(service)) {
    setObjectName(QStringLiteral("certPhonePhoto"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    column->addWidget(new AppAnyIcon(AppIcons::camera, std::nullopt, 32, AppColors::primary()), 0, Qt::AlignHCenter);
    m_body = new QVBoxLayout();
    m_body->setSpacing(px(12));
    column->addLayout(m_body);
    m_timer = core::Clock::instance().createTimer(this);
    // Single-shot, so the next ask is timed from the end of the last one: a slow answer delays the
    // next ask instead of overlapping it.
    m_timer->setSingleShot(true);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { _poll(); });
    startWaiting();
}

CertPhonePhotoView::~CertPhonePhotoView() { m_polling = false; }

void CertPhonePhotoView::startWaiting() {
    // Marks a new round: an answer to an ask of an earlier round finds another number in _poll and
    // is dropped.
    ++m_generation;
    m_startedAt = core::Clock::instance().monotonicMs();
    // Checked at the start of each round, since retry brings a new address; on failure the timer
    // is not armed and no ask is sent.
    if (!isSafePhoneAddress()) {
        showState(State::unsafeAddress);
        return;
    }
    showState(State::waiting);
    m_timer->start(kPollMs);
}

bool CertPhonePhotoView::isSafePhoneAddress() const {
    const QUrl u(m_url);
    return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

void CertPhonePhotoView::showState(State state) {
    m_state = state;
    setProperty("state", int(state));
    ui::clear(m_body);
    QPointer<CertPhonePhotoView> self(this);
    if (state == State::waiting) {
        QLabel* text = ui::text(QStringLiteral("Scansiona il QR code con il telefono per scattare una foto."),
                                ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        m_body->addWidget(text);
        m_body->addWidget(qrPanel(m_url, 200, QStringLiteral("certPhonePhotoQr")), 0, Qt::AlignCenter);
        auto* waiting = new QHBoxLayout();
        waiting->setSpacing(px(8));
        waiting->addStretch();
        waiting->addWidget(new KitSpinner(16, AppColors::primary(), 2));
        QLabel* wait = ui::text(QStringLiteral("In attesa della foto..."), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        wait->setObjectName(QStringLiteral("certPhonePhotoStatus"));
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
        title = QStringLiteral("Nessuna foto ricevuta");
        detail = QStringLiteral("Sono passati 10 minuti senza una foto dal telefono.");
        break;
    case State::invalidPhoto:
        title = QStringLiteral("Foto non valida");
        detail = QStringLiteral("Il telefono ha inviato un file che non è una foto JPG o PNG sotto i 10 MB.");
        break;
    case State::unsafeAddress:
        title = QStringLiteral("Indirizzo non sicuro");
        detail = QStringLiteral("Il server non ha fornito un indirizzo https per il telefono.");
        break;
    // Handled above by the early return; listed so that the switch names every State and a
    // compiler can warn when one is added.
    case State::waiting: break;
    }
    m_body->addWidget(new AppAnyIcon(AppIcons::warning, std::nullopt, 40, ClientColors::warning()), 0, Qt::AlignHCenter);
    QLabel* t = ui::text(title, ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    t->setObjectName(QStringLiteral("certPhonePhotoStatus"));
    t->setAlignment(Qt::AlignCenter);
    m_body->addWidget(t);
    QLabel* d = ui::text(detail, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    d->setWordWrap(true);
    d->setAlignment(Qt::AlignCenter);
    m_body->addWidget(d);
    auto* again = new AppActionButton(QStringLiteral("Riprova"), [self] {
        if (self) self->retry();
    }, AppActionVariant::primary);
    again->setObjectName(QStringLiteral("certPhonePhotoRetry"));
    m_body->addWidget(again, 0, Qt::AlignHCenter);
}

QCoro::Task<void> CertPhonePhotoView::retry() {
    QPointer<CertPhonePhotoView> self(this);
    // A reference of its own, so the service outlives the request even if the view is closed
    // meanwhile.
    std::shared_ptr<StaffService> service = m_service;
    QJsonObject reply;
    try {
        reply = co_await service->createPhotoSnapSession();
    } catch (...) {
        co_return;  // the notice stays; "Riprova" can be pressed again
    }
    if (!self) co_return;
    const QString token = json::textOf(reply.value(QLatin1StringView("token")));
    // Without a token there is nothing to poll, so the old token, address and notice stay as they
    // are.
    if (token.isEmpty()) co_return;
    m_token = token;
    m_url = json::textOf(reply.value(QLatin1StringView("url")));
    startWaiting();
}

QCoro::Task<void> CertPhonePhotoView::_poll() {
    if (!m_polling || m_asking || m_state != State::waiting) co_return;
    QPointer<CertPhonePhotoView> self(this);
    // Measured from the start of the round and tested before each ask: with a round begun at 5000,
    // a timer at 604999 still asks and one at 605000 gives up. An ask sent just before the limit
    // may be answered after it and still counts.
    if (core::Clock::instance().monotonicMs() - m_startedAt >= kGiveUpMs) {
        showState(State::timedOut);
        co_return;
    }
    const int generation = m_generation;
    m_asking = true;
    ++m_polls;
    std::shared_ptr<StaffService> service = m_service;
    const QString token = m_token;
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        reply = co_await service->pollPhotoSnapSession(token);
    } catch (...) {
        // Kept for later, because the view must be found alive before either outcome may touch it.
        failure = std::current_exception();
    }
    if (!self || !m_polling) co_return;  // closed meanwhile: the late answer is dropped
    m_asking = false;
    if (generation != m_generation || m_state != State::waiting) co_return;
    if (failure) {
        if (phoneSessionGone(failure)) {
            showState(State::expired);
            co_return;
        }
        m_timer->start(kPollMs);
        co_return;
    }
    const QJsonValue data = reply.value(QLatin1StringView("photo_data"));
    // Not uploaded yet, or uploaded with no data so far: both count as still waiting. Only a
    // present value goes on to the photo check, where one that is not a string ends the round.
    if (json::textOf(reply.value(QLatin1StringView("status"))) != QLatin1String("uploaded") || data.isUndefined() || data.isNull()) {
        m_timer->start(kPollMs);
        co_return;
    }
    if (!data.isString() || !cert_upload::isValidPhonePhoto(data.toString())) {
        showState(State::invalidPhoto);
        co_return;
    }
    // Set before the pop, so that a timer which still fires while the dialog closes sends no ask.
    m_polling = false;
    OverlayRoute::pop(this, QVariant(data.toString()));
}

QCoro::Task<std::optional<QString>> showCertPhonePhotoDialog(QWidget* context, QString token, QString url,
                                                             std::shared_ptr<StaffService> service) {
    auto* view = new CertPhonePhotoView(token, url, service);
    AppDialogOptions<QString> options;
    options.maxWidth = 380;
    options.barrierDismissible = false;
    options.actionsBuilder = [](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("certPhonePhotoCancel"));
        return QList<QWidget*>{cancel};
    };
    const QString title = QStringLiteral("Foto dal Telefono");
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(context, title, view, options);
    std::optional<QString> data = co_await std::move(dialog);
    // An empty answer counts as none, so a caller that gets a value has a non-empty string.
    if (data && data->isEmpty()) co_return std::nullopt;
    co_return data;
}
