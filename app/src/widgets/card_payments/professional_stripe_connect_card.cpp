/*
 * Draws the card through which a professional sets up, follows and drops a card-payments account,
 * and runs the requests behind it. State flows one way: _checkStatus stores the server's answer in
 * the member flags, starts or stops the poll and calls rebuild, which replaces the whole card with
 * one drawn from those flags. The buttons start coroutines that fetch a link for the browser or,
 * after a disconnection, read the status again. m_loading is shared by these paths and takes the
 * actions off the setup and disconnect controls. Each coroutine tests a guarded pointer after its
 * request, as the card may be gone by then.
 */
#include "widgets/card_payments/professional_stripe_connect_card.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "providers/swr.h"
#include "services/api_client.h"
#include "services/deep_link_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/external_links.h"
#include "widgets/receipts/fiscal_receipt_block.h"
#include "widgets/layout.h"
#include "widgets/card_payments/quorin_data_summary.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor kConnectPurple(0x63, 0x5B, 0xFF);
const QColor kConnectGreen(0x22, 0xC5, 0x5E);
const QColor kConnectYellow(0xFA, 0xCC, 0x15);

// "detail" of a map body, else the whole body as text, else the error's text.
QString connectErrorText(std::exception_ptr error, bool wholeBody) {
    // An exception_ptr cannot be inspected directly, so it is rethrown here and sorted by the
    // catch clauses. The HTTP error comes first because it is the one that may carry a server
    // answer to quote.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response()) {
            const QJsonValue data = e.response()->data;
            // A null detail counts as absent and falls through to the body or the error's own
            // text.
            if (data.isObject() && data.toObject().contains(QLatin1String("detail")) && !data.toObject().value(QLatin1String("detail")).isNull())
                return apiErrorText(error);
            // Onboarding passes true and may show the raw body; the disconnection passes false and
            // goes straight to the error's text. An empty body is skipped, as it would leave the
            // toast without a reason.
            if (wholeBody && !e.response()->bytes.isEmpty()) return QString::fromUtf8(e.response()->bytes);
        }
        return QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore sconosciuto");
    }
}


}  // namespace

// Sent as return_url when the onboarding starts. The host comes from DeepLinkService, so this
// address follows it.
QString ProfessionalStripeConnectCard::onboardingReturnUrl() {
    return QStringLiteral("https://") + DeepLinkService::webHost() + QStringLiteral("/?stripe_connect=success");
}

// Same host and path as the return address; the different stripe_connect value is what tells the
// two ways back apart.
QString ProfessionalStripeConnectCard::onboardingRefreshUrl() {
    return QStringLiteral("https://") + DeepLinkService::webHost() + QStringLiteral("/?stripe_connect=refresh");
}

ProfessionalStripeConnectCard::ProfessionalStripeConnectCard(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("professionalStripeConnectCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The previous state is ignored: each change is reduced to whether the program is now resumed.
    m_container.listen(appLifecycleProvider, this, [this](AppLifecycleState, AppLifecycleState next) {
        didChangeAppLifecycleState(next == AppLifecycleState::resumed);
    });
    // Needs m_column, so it comes after the layout is made. It draws the spinner, as m_loading
    // starts true, and the status answer redraws the card later.
    rebuild();
    _checkStatus();
}

ProfessionalStripeConnectCard::~ProfessionalStripeConnectCard() { stopPolling(); }

// The pointer is null while no poll is set up, hence the first test.
bool ProfessionalStripeConnectCard::polling() const { return m_poll && m_poll->isActive(); }

// Taking payments wins over being connected: with both flags true the pill reads "Attivo", with
// the connected flag alone "In corso". rebuild picks the pill's colour in the same order, so
// change both together.
QString ProfessionalStripeConnectCard::pillText() const {
    if (m_canReceivePayments) return QStringLiteral("Attivo");
    if (m_connected) return QStringLiteral("In corso");
    return QStringLiteral("Non configurato");
}

// Onboarding and dashboard run in the browser, so the return to the program is a moment when the
// account may have changed.
void ProfessionalStripeConnectCard::didChangeAppLifecycleState(bool resumed) {
    if (resumed) _checkStatus();
}

// Can run inside the timer's own timeout handler, so the timer is stopped at once but deleted
// later, after the handler has returned. Nulling the pointer makes a second call do nothing.
void ProfessionalStripeConnectCard::stopPolling() {
    if (!m_poll) return;
    m_poll->stop();
    m_poll->deleteLater();
    m_poll = nullptr;
}

// Callers may drop the returned task, since a QCoro coroutine starts at once and runs on without
// it. The poll, the foreground event and the disconnection can overlap here; the generation number
// decides which answer counts.
QCoro::Task<void> ProfessionalStripeConnectCard::_checkStatus() {
    QPointer<ProfessionalStripeConnectCard> self(this);
    // Taken before sending. If request 4 is still out when request 5 starts, the counter stands at
    // 5 and the answer to 4 is dropped, whichever arrives first.
    const quint64 generation = ++m_statusGeneration;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    QJsonObject body;
    bool failed = false;
    try {
        QCoro::Task<http::HttpResponse> reading = api->get(QStringLiteral("/api/professional/stripe-connect/status"));
        const http::HttpResponse response = co_await std::move(reading);
        // A body that is not an object becomes an empty one, and both flags then read false.
        body = response.data.toObject();
    } catch (...) {
        // No toast is shown for a failed read. Flags, name and poll stay as they were, so a short
        // network drop does not make a connected account look unconfigured.
        failed = true;
    }
    // Must come before any member is read, the generation included, because the card may have been
    // destroyed during the wait.
    if (!self) co_return;
    // An older answer arriving after a newer request is dropped.
    if (generation != m_statusGeneration) co_return;
    // Cleared after a failure too; otherwise the spinner would stay and the setup button would
    // have no action.
    m_loading = false;
    if (!failed) {
        // Equal only to a JSON true: a missing field, null, the number 1 or the text "true" all
        // count as false.
        m_connected = body.value(QLatin1String("connected")) == QJsonValue(true);
        m_canReceivePayments = body.value(QLatin1String("can_receive_payments")) == QJsonValue(true);
        const QJsonValue name = body.value(QLatin1String("business_name"));
        const QString trimmed = name.isString() ? name.toString().trimmed() : QString();
        // A name made of spaces is stored as no name, which makes rebuild show the default one
        // with its edit link.
        m_businessName = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        // Comes after the flags are stored, because _ensurePolling decides from the new
        // m_canReceivePayments.
        if (m_connected) _ensurePolling();
        else stopPolling();
    }
    rebuild();
}

void ProfessionalStripeConnectCard::_ensurePolling() {
    if (m_canReceivePayments) {
        stopPolling();
        return;
    }
    // A running timer is kept, so the answers it brings in do not restart its interval.
    if (m_poll && m_poll->isActive()) return;
    stopPolling();
    m_poll = core::Clock::instance().createTimer(this);
    // The flags are tested again at each tick, before another request goes out.
    connect(m_poll, &core::ClockTimer::timeout, this, [this] {
        if (m_canReceivePayments || !m_connected) {
            stopPolling();
            return;
        }
        _checkStatus();
    });
    m_poll->start(5000);
}

// Serves both a first setup and the resumption of an unfinished one. It changes none of the
// account flags itself; a later status read does.
QCoro::Task<void> ProfessionalStripeConnectCard::_startOnboarding() {
    // As m_loading starts true, this also refuses a start before the first status answer has
    // arrived.
    if (m_loading) co_return;
    QPointer<ProfessionalStripeConnectCard> self(this);
    m_loading = true;
    rebuild();
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QString> failure;
    QJsonValue url;
    try {
        const QJsonObject payload{{QStringLiteral("return_url"), onboardingReturnUrl()},
                                  {QStringLiteral("refresh_url"), onboardingRefreshUrl()}};
        QCoro::Task<http::HttpResponse> sending = api->post(QStringLiteral("/api/professional/stripe-connect/onboard"), payload);
        const http::HttpResponse response = co_await std::move(sending);
        url = response.data.toObject().value(QLatin1String("onboarding_url"));
    } catch (...) {
        failure = connectErrorText(std::current_exception(), true);
    }
    if (!self) co_return;
    // A link that openWebLink turns down becomes a failure like a failed request, so one toast
    // below serves both.
    if (!failure && url.isString() && !openWebLink(url.toString())) failure = QStringLiteral("indirizzo di configurazione non valido");
    if (failure) showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
    m_loading = false;
    rebuild();
}

// Used by the dashboard button and by the "Modifica" link beside a missing business name. It
// leaves m_loading alone, so the card is not redrawn while the link is fetched.
QCoro::Task<void> ProfessionalStripeConnectCard::_openDashboard() {
    QPointer<ProfessionalStripeConnectCard> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QString> failure;
    QJsonValue url;
    try {
        QCoro::Task<http::HttpResponse> reading = api->get(QStringLiteral("/api/professional/stripe-connect/dashboard"));
        const http::HttpResponse response = co_await std::move(reading);
        url = response.data.toObject().value(QLatin1String("dashboard_url"));
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (!failure && url.isString() && !openWebLink(url.toString())) failure = QStringLiteral("indirizzo della dashboard non valido");
    if (failure) showAppToast(this, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
}

QCoro::Task<void> ProfessionalStripeConnectCard::_disconnect() {
    QPointer<ProfessionalStripeConnectCard> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Disconnetti");
    options.cancelLabel = QStringLiteral("Annulla");
    options.danger = true;
    const QString title = QStringLiteral("Disconnetti Quorin?");
    const QString message = QString::fromUtf8(
        "Non potrai più ricevere pagamenti dai tuoi clienti tramite questa piattaforma. Eventuali pagamenti in sospeso resteranno "
        "disponibili nella tua Dashboard Stripe. Puoi riconnettere Quorin più tardi se cambi idea.");
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(this, title, message, options);
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty answer differs from true just as false does, so anything but an explicit yes leaves
    // the account alone.
    if (!self || answer != true) co_return;
    m_loading = true;
    rebuild();
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QString> failure;
    QJsonValue note;
    try {
        QCoro::Task<http::HttpResponse> sending = api->del(QStringLiteral("/api/professional/stripe-connect"));
        const http::HttpResponse response = co_await std::move(sending);
        note = response.data.toObject().value(QLatin1String("note"));
    } catch (...) {
        failure = connectErrorText(std::current_exception(), false);
    }
    if (!self) co_return;
    // The account flags are untouched here, so the card returns to its connected look and the link
    // can be tapped again.
    if (failure) {
        m_loading = false;
        rebuild();
        showAppToast(this, *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Nothing polls an account that is going away.
    stopPolling();
    showAppToast(this, note.isString() ? note.toString() : QStringLiteral("Quorin disconnesso"));
    // m_loading is still true at this point; this read clears it and redraws the card, whether it
    // succeeds or fails, unless a newer read has taken over.
    QCoro::Task<void> checking = _checkStatus();
    co_await std::move(checking);
}

void ProfessionalStripeConnectCard::rebuild() {
    if (m_content) {
        // Hidden at once because deleteLater waits for the event loop and the old card would still
        // show beside the new one. A direct delete would be wrong here: a tap on one of its own
        // buttons can lead to this call.
        m_content->hide();
        m_content->deleteLater();
    }
    QColor border = ClientColors::inkA(0.08);
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = border, .borderWidth = 1, .radius = 16}, this);
    m_content = card;
    m_column->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(16), px(14), px(16), px(14));
    column->setSpacing(px(12));
    auto* header = new QHBoxLayout();
    header->setSpacing(px(12));
    QColor tint = kConnectPurple;
    tint.setAlphaF(0.14);
    auto* tile = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 10}, card);
    tile->setFixedSize(px(40), px(40));
    auto* th = new QHBoxLayout(tile);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(record_kit::icon(QStringLiteral("credit-card-2-front"), 20, kConnectPurple, tile), 0, Qt::AlignCenter);
    header->addWidget(tile);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    titles->addWidget(record_kit::label(QStringLiteral("Quorin"), 15, 800, ClientColors::textPrimary(), false, card));
    QLabel* subtitle = record_kit::label(m_canReceivePayments ? QStringLiteral("Pagamenti automatici attivi")
                                                              : QStringLiteral("Ricevi pagamenti diretti"),
                                         12, 500, ClientColors::textSecondary(), false, card);
    subtitle->setObjectName(QStringLiteral("connectSubtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // The spinner takes the pill's place, so no state is claimed while a request is out.
    if (m_loading) {
        auto* spinner = new KitSpinner(16, QColor(), 2, card);
        spinner->setObjectName(QStringLiteral("connectLoading"));
        header->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        const QColor pillColor = m_canReceivePayments ? kConnectGreen : m_connected ? kConnectYellow : ClientColors::textTertiary();
        QWidget* pill = record_kit::pill(pillText(), pillColor, card);
        pill->setObjectName(QStringLiteral("connectPill"));
        header->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    // The tap actions hold this guarded pointer, so one that fires after the card is gone does
    // nothing.
    QPointer<ProfessionalStripeConnectCard> self(this);
    // Shared by the two connected layouts. It captures locals by reference, which holds because it
    // is called within this method and not stored.
    const auto disconnectLink = [&] {
        QColor danger = ClientColors::danger();
        danger.setAlphaF(0.85);
        auto* link = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 8}, card);
        link->setObjectName(QStringLiteral("connectDisconnect"));
        link->setProperty("enabled", !m_loading);
        auto* lh = new QHBoxLayout(link);
        lh->setContentsMargins(0, px(6), 0, px(6));
        lh->addWidget(record_kit::label(QStringLiteral("Disconnetti Quorin"), 12.5, 600, danger, false, link), 0, Qt::AlignCenter);
        // While loading, the link is still drawn but gets no action; the rebuild at the end of the
        // request gives it back.
        if (!m_loading)
            link->setOnTap([self] {
                if (self) self->_disconnect();
            });
        column->addWidget(link);
    };
    if (!m_connected) {
        QLabel* text = record_kit::label(QStringLiteral("Collega il tuo conto bancario per ricevere automaticamente i pagamenti delle sessioni."),
                                         12.5, 400, ClientColors::textSecondary(), false, card);
        text->setWordWrap(true);
        column->addWidget(text);
        auto* setup = new AppActionButton(QStringLiteral("Configura Pagamenti"), {}, AppActionVariant::primary, card);
        setup->setObjectName(QStringLiteral("connectSetup"));
        if (!m_loading)
            setup->setOnPressed([self] {
                if (self) self->_startOnboarding();
            });
        column->addWidget(setup);
        return;
    }
    if (m_canReceivePayments) {
        // Without a business name the receipts row shows the default one, turns yellow and offers
        // an edit link, which opens the dashboard.
        const bool named = m_businessName.has_value();
        QColor rowBorder = named ? ClientColors::inkA(0.08) : kConnectYellow;
        auto* nameRow = new TintedBox({.fill = ClientColors::inkA(0.03), .border = rowBorder, .borderWidth = 1, .radius = 10}, card);
        nameRow->setObjectName(QStringLiteral("connectReceiptName"));
        auto* nh = new QHBoxLayout(nameRow);
        nh->setContentsMargins(px(12), px(8), px(12), px(8));
        auto* nv = new QVBoxLayout();
        nv->setSpacing(px(2));
        nv->addWidget(record_kit::label(QStringLiteral("Sulle ricevute:"), 11, 500, ClientColors::textSecondary(), false, nameRow));
        QLabel* name = record_kit::label(named ? *m_businessName : QStringLiteral("Kalvo (predefinito)"), 13, 700,
                                         named ? ClientColors::textPrimary() : QColor(0xCA, 0x8A, 0x04), false, nameRow);
        name->setObjectName(QStringLiteral("connectBusinessName"));
        nv->addWidget(name);
        nh->addLayout(nv, 1);
        if (!named) {
            auto* edit = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 6}, nameRow);
            edit->setObjectName(QStringLiteral("connectEditName"));
            auto* eh = new QHBoxLayout(edit);
            eh->setContentsMargins(px(6), px(4), px(6), px(4));
            eh->addWidget(record_kit::label(QStringLiteral("Modifica"), 12, 700, QColor(0xCA, 0x8A, 0x04), false, edit));
            edit->setOnTap([self] {
                if (self) self->_openDashboard();
            });
            nh->addWidget(edit, 0, Qt::AlignVCenter);
        }
        column->addWidget(nameRow);
        column->addWidget(QuorinDataSummary::professional(m_container, card));
        auto* dashboard = new AppActionButton(QStringLiteral("Dashboard Pagamenti"), [self] {
            if (self) self->_openDashboard();
        }, AppActionVariant::neutral, card);
        dashboard->setObjectName(QStringLiteral("connectDashboard"));
        column->addWidget(dashboard);
        disconnectLink();
        return;
    }
    // What remains is a connected account that cannot take payments yet, the state in which the
    // poll runs.
    QLabel* text = record_kit::label(QStringLiteral("La configurazione non è completa. Clicca per continuare."), 12.5, 400,
                                     ClientColors::textSecondary(), false, card);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* resume = new AppActionButton(QStringLiteral("Completa Configurazione"), {}, AppActionVariant::primary, card);
    resume->setObjectName(QStringLiteral("connectResume"));
    resume->setTone(ClientColors::warning());
    if (!m_loading)
        resume->setOnPressed([self] {
            if (self) self->_startOnboarding();
        });
    column->addWidget(resume);
    disconnectLink();
}
