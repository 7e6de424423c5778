/*
 * Polls the notification list on a clock timer and turns the first usable credentials item into a
 * dialog for the desk. Each run is a coroutine: it fetches, picks an offer from the reply, shows
 * the dialog, marks the item read, then opens the link or explains why it cannot. The run awaits
 * this whole chain, so one busy flag covers both the request and the dialogs, and ticks that land
 * meanwhile are only counted. The poll is a child of its view and may be destroyed during any
 * wait, so the code after a wait checks a guarded pointer before it touches members.
 */
#include "screens/desk/staff_credentials_poll.h"

#include "config/api_config.h"
#include "config/client_colors.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "utils/web_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "widgets/secret_clipboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>

namespace {

// These two tones only tint the dialog's leading icon; the method sent with the notification picks
// between them.
const QColor kCredentialsWhatsAppGreen(0xFF25D366);
const QColor kCredentialsSmsBlue(0xFF60A5FA);

// The data of a notification: a map, or a text holding one.
std::optional<QJsonObject> credentialsDataOf(const QJsonValue& data) {
    if (data.isObject()) return data.toObject();
    if (data.isString()) {
        // Text that does not parse gives a null document, and text holding a list gives one that
        // is not an object; both end as no data, and firstIn then skips the item.
        const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8());
        if (doc.isObject()) return doc.object();
    }
    return std::nullopt;
}

// A missing key and a value that is not text both come back empty, so callers need a single check.
// Numbers are not converted here, unlike the link in firstIn.
QString credentialsTextOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

}  // namespace

std::optional<CredentialsLinkOffer> CredentialsLinkOffer::firstIn(const QJsonArray& notifications) {
    for (const QJsonValue& item : notifications) {
        if (!item.isObject()) continue;
        const QJsonObject n = item.toObject();
        if (n.value(QStringLiteral("type")).toString() != QLatin1String("send_credentials_link")) continue;
        // Only the boolean true counts as read. An item whose flag is missing, null or the text
        // "true" is still treated as unread.
        if (n.value(QStringLiteral("read")) == QJsonValue(true)) continue;
        const std::optional<QJsonObject> data = credentialsDataOf(n.value(QStringLiteral("data")));
        if (!data) continue;
        const QJsonValue link = data->value(QStringLiteral("link"));
        const QString linkText = link.isString() ? link.toString().trimmed() : json::textOf(link).trimmed();
        // Tested after trimming, so a link made of spaces is skipped and the search goes on to the
        // next item instead of ending with an empty offer.
        if (link.isUndefined() || link.isNull() || linkText.isEmpty()) continue;
        CredentialsLinkOffer offer;
        if (const std::optional<QString> id = json::optId(n, QLatin1String("id"))) offer.notificationId = *id;
        offer.link = linkText;
        offer.method = credentialsTextOf(*data, "method");
        const QString name = credentialsTextOf(*data, "client_name").trimmed();
        // The fallback is lower case because it lands in the middle of a sentence: "Apri WhatsApp
        // per mandare le credenziali a cliente."
        offer.clientName = name.isEmpty() ? QStringLiteral("cliente") : name;
        return offer;
    }
    return std::nullopt;
}

bool isOpenableCredentialsLink(const QUrl& url) { return web_links::isMessagingLink(url); }

StaffCredentialsPoll::StaffCredentialsPoll(QWidget* view, core::ProviderContainer& container)
    : QObject(view), m_view(view), m_container(container) {
    setObjectName(QStringLiteral("staffCredentialsPoll"));
}

StaffCredentialsPoll::~StaffCredentialsPoll() = default;

void StaffCredentialsPoll::start() {
    // A second call does nothing, so one timer drives the poll and the running interval is not
    // restarted.
    if (m_timer) return;
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { onTick(); });
    m_timer->start(kIntervalMs);
}

void StaffCredentialsPoll::onTick() {
    if (m_busy) {
        ++m_skipped;
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // its handle. Its errors must therefore be handled inside the run, as nobody awaits it here.
    _checkForActionableNotifications();
}

QCoro::Task<void> StaffCredentialsPoll::_checkForActionableNotifications() {
    // Repeats the test of onTick because this method can also be called directly. Such a refused
    // call adds to neither counter.
    if (m_busy) co_return;
    QPointer<StaffCredentialsPoll> self(this);
    m_busy = true;
    ++m_runs;
    core::logLine(QStringLiteral("[StaffNotifPoll] Checking..."));
    std::optional<CredentialsLinkOffer> found;
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        if (!api) throw std::runtime_error("no backend client");
        const QString path = QStringLiteral("/api/notifications");
        http::QueryParameters query{{QStringLiteral("limit"), QStringLiteral("5")}};
        QCoro::Task<http::HttpResponse> request = api->get(path, query);
        const http::HttpResponse response = co_await std::move(request);
        if (!self) co_return;
        // A null body passes and becomes an empty list, meaning nothing to offer. Any other body
        // that is not a list throws, so it reaches the log below instead of looking like an empty
        // reply.
        if (!response.data.isNull() && !response.data.isArray())
            throw json::JsonTypeError(QStringLiteral("notifications: a list was expected, not ") + json::typeName(response.data));
        found = CredentialsLinkOffer::firstIn(response.data.toArray());
    } catch (const std::exception& e) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[StaffNotifPoll] Error: ") + QString::fromUtf8(e.what()));
    }
    // Awaited, not detached, so the busy flag stays set while a dialog is open. A dialog left for
    // its full 15 s spans about three 5 s ticks, which onTick counts as skipped.
    if (found && m_view) co_await offer(*found);
    if (self) self->m_busy = false;
}

QCoro::Task<void> StaffCredentialsPoll::offer(CredentialsLinkOffer found) {
    QPointer<StaffCredentialsPoll> self(this);
    // The method only decides wording and colour. What may be opened is decided later in openLink,
    // from the link itself.
    const bool whatsApp = found.whatsApp();
    const QColor tone = whatsApp ? kCredentialsWhatsAppGreen : kCredentialsSmsBlue;
    const QString text = (whatsApp ? QStringLiteral("Apri WhatsApp per mandare le credenziali a ")
                                   : QStringLiteral("Apri SMS per mandare le credenziali a ")) +
                         found.clientName + QLatin1Char('.');
    QLabel* body = ui::text(text, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("credentialsLinkText"));
    const QString openLabel = whatsApp ? QStringLiteral("Apri WhatsApp") : QStringLiteral("Apri SMS");
    AppDialogOptions<int> options;
    options.leading = new AppGlyphIcon(AppIcons::message, 20, tone);
    options.actionsBuilder = [openLabel](const DialogRoute<int>& route) {
        auto* later = new AppActionButton(QStringLiteral("Più tardi"), [route] { route.pop(0); });
        later->setObjectName(QStringLiteral("credentialsLater"));
        auto* open = new AppActionButton(openLabel, [route] { route.pop(1); }, AppActionVariant::primary);
        open->setIcon(AppIcons::message);
        open->setObjectName(QStringLiteral("credentialsOpen"));
        // The dialog closes by itself when nobody answers.
        core::Clock::instance().singleShot(kDialogMs, open, [route] { route.dismiss(); });
        return QList<QWidget*>{later, open};
    };
    const QString title = QStringLiteral("Invia credenziali");
    QCoro::Task<std::optional<int>> dialog = showAppDialog<int>(m_view, title, body, options);
    const std::optional<int> answer = co_await std::move(dialog);
    if (!self || !answer) co_return;  // closed by itself or dismissed: offered again later
    // Both answers, 0 for later and 1 for open, mark the item read before anything is opened. A
    // failed mark is only logged by markRead, so the link still opens after it.
    QCoro::Task<void> read = markRead(found.notificationId);
    co_await std::move(read);
    if (!self || *answer != 1) co_return;
    QCoro::Task<void> opened = openLink(found);
    co_await std::move(opened);
}

// The id is taken by reference, so the caller must keep it alive while this runs; offer does,
// since it awaits this with the id in its own frame. An item without an id cannot be marked and is
// left as it is.
QCoro::Task<void> StaffCredentialsPoll::markRead(const std::optional<QString>& id) {
    if (!id) co_return;
    QPointer<StaffCredentialsPoll> self(this);
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        if (!api) co_return;
        const QString path = ApiConfig::notificationRead(*id);
        QCoro::Task<http::HttpResponse> request = api->post(path);
        co_await std::move(request);
    } catch (const std::exception& e) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[StaffNotifPoll] Error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> StaffCredentialsPoll::openLink(CredentialsLinkOffer found) {
    if (!m_view) co_return;
    const QUrl url(found.link, QUrl::StrictMode);
    if (!isOpenableCredentialsLink(url)) {
        // Only the scheme goes to the log, never the link, because the link can carry a password.
        core::logLine(QStringLiteral("[StaffNotifPoll] link refused (scheme \"") + url.scheme() + QStringLiteral("\")"));
        showAppToast(m_view, QStringLiteral("Il link ricevuto non è valido: non lo apro."), ToastOptions::errorIf(true));
        co_return;
    }
    if (openExternally(url)) co_return;
    // No application for the link here: say so and let the desk copy it.
    const bool sms = url.scheme().compare(QLatin1String("sms"), Qt::CaseInsensitive) == 0;
    QLabel* body = ui::text(sms ? QStringLiteral("Su questo computer non c'è un'app per gli SMS. Copia il link e "
                                                 "mandalo dal telefono della reception.")
                                : QStringLiteral("Non riesco ad aprire il link su questo computer. Copialo e "
                                                 "aprilo da un altro dispositivo."),
                            ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("credentialsNoApp"));
    AppDialogOptions<bool> options;
    const QString link = found.link;
    // The link is copied into the buttons' closures, so they do not reach back into the poll. This
    // dialog sets no closing timer of its own, and the poll stays busy until it is answered or
    // dismissed.
    options.actionsBuilder = [link](const DialogRoute<bool>& route) {
        auto* close = new AppActionButton(QStringLiteral("Chiudi"), [route] { route.dismiss(); });
        auto* copy = new AppActionButton(
            QStringLiteral("Copia link"),
            [route, link] {
                copySecretToClipboard(link);  // such a link often carries the member's first password
                route.pop(true);
            },
            AppActionVariant::primary);
        copy->setIcon(AppIcons::copy);
        copy->setObjectName(QStringLiteral("credentialsCopy"));
        return QList<QWidget*>{close, copy};
    };
    // A local copy of the guarded pointer, since the poll itself may be gone after the wait and
    // m_view with it.
    QPointer<QWidget> view = m_view;
    const QString title = sms ? QStringLiteral("Nessuna app per gli SMS") : QStringLiteral("Link non aperto");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(m_view, title, body, options);
    const std::optional<bool> copied = co_await std::move(dialog);
    if (view && copied.value_or(false)) showAppToast(view, QStringLiteral("Link copiato"));
}
