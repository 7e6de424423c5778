/*
 * Checks each link that reaches the program and passes the one value it carries to a callback.
 * Control starts in init, which awaits the launch link, dispatches it and only then subscribes to
 * the source; later links arrive through onIncoming and end in the same _handle. Callbacks should
 * be installed before init runs, because a link whose callback is empty is dropped and not kept
 * for later. The subscriptions hold a pointer to the service, so they are cut on disposal, on a
 * change of source and in the destructor.
 */
#include "services/deep_link_service.h"

#include "build_settings.h"

#include "core/http_types.h"

#include "core/log.h"
#include "services/link_source.h"

#include <QObject>
#include <QUrlQuery>

#include <algorithm>
#include <exception>

namespace {

const QString appScheme = QStringLiteral("movarafit");

// The path cut into segments on its raw (encoded) form, then each segment
// decoded: an encoded "/" or "?" stays inside its segment.
QStringList pathSegments(const QUrl& link) {
    const QString raw = link.path(QUrl::FullyEncoded);
    QStringList segments;
    // Empty pieces are skipped, so "//post///x/" gives the same two segments as "/post/x".
    for (const QString& piece : raw.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(piece.toUtf8()));
    return segments;
}

bool isWebLink(const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    // The whole host must match, so a subdomain of the web host is not accepted.
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           link.host().compare(DeepLinkService::webHost(), Qt::CaseInsensitive) == 0;
}

}  // namespace

DeepLinkService& DeepLinkService::instance() {
    static DeepLinkService service(&ProgramLinkSource::instance());
    return service;
}

DeepLinkService::DeepLinkService(LinkSource* source) : m_source(source) {}

DeepLinkService::~DeepLinkService() { cancelSubscription(); }

QString DeepLinkService::webHost() {
    // Read on every call, and a value of blanks counts as unset.
    const QString fromEnv = qEnvironmentVariable("MOVARA_WEB_HOST").trimmed();
    return fromEnv.isEmpty() ? QStringLiteral(MOVARA_WEB_HOST) : fromEnv;
}

bool DeepLinkService::isAppLink(const QUrl& link) {
    return link.scheme().compare(appScheme, Qt::CaseInsensitive) == 0 || isWebLink(link);
}

void DeepLinkService::setLinkSource(LinkSource* source) {
    // The old source is let go first. Nothing listens to the new one until init is called again.
    cancelSubscription();
    m_source = source;
}

QCoro::Task<void> DeepLinkService::init() {
    LinkSource* source = m_source;
    if (!source) co_return;
    std::optional<QUrl> initial;
    try {
        initial = co_await source->getInitialLink();
    } catch (...) {
        core::logLine(QStringLiteral("[DeepLink] getInitialLink failed: ") + http::errorTextForLog(std::current_exception()));
    }
    if (initial) {
        m_launchLinkHandled = true;
        _handle(*initial);
    }
    // Makes a second init harmless: without it each link would be delivered once per subscription.
    cancelSubscription();
    // The source is the context object, so the connection ends by itself when the source is
    // destroyed. It does not end with this service, which must disconnect.
    m_linkSubscription =
        QObject::connect(source, &LinkSource::linkReceived, source, [this](const QUrl& link) { onIncoming(link); });
    m_errorSubscription = QObject::connect(source, &LinkSource::streamError, source, [](const QString& error) {
        core::logLine(QStringLiteral("[DeepLink] stream error: ") + error);
    });
}

QCoro::Task<void> DeepLinkService::dispose() {
    cancelSubscription();
    co_return;
}

void DeepLinkService::cancelSubscription() {
    QObject::disconnect(m_linkSubscription);
    QObject::disconnect(m_errorSubscription);
    m_linkSubscription = {};
    m_errorSubscription = {};
}

void DeepLinkService::onIncoming(const QUrl& link) {
    // The source repeats the launch link on its stream: skip that one.
    if (m_launchLinkHandled) {
        // Cleared at once, so just one link is skipped and the same link opened again later is
        // handled.
        m_launchLinkHandled = false;
        return;
    }
    _handle(link);
}

void DeepLinkService::_handle(const QUrl& link) {
    core::logLine(QStringLiteral("[DeepLink] received: ") + link.toString());
    const bool custom = link.scheme().compare(appScheme, Qt::CaseInsensitive) == 0;
    const bool web = !custom && isWebLink(link);
    if (!custom && !web) return;

    const QStringList segments = pathSegments(link);
    QString kind;
    if (custom && !link.host().isEmpty()) {
        kind = link.host();
    } else if (!segments.isEmpty()) {
        kind = segments.first();
    }

    if (kind == QLatin1String("login")) {
        // Sign-in is handled apart from the other kinds because its token is in the query and not
        // in the path.
        const QUrlQuery query(link);
        const QString token = query.queryItemValue(QStringLiteral("one_time"), QUrl::FullyDecoded);
        if (token.isEmpty() || !isSafeLinkValue(token)) return;
        const bool verified = query.queryItemValue(QStringLiteral("verified")) == QLatin1String("1");
        if (onOneTimeLogin) onOneTimeLogin(token, verified);
        return;
    }

    // Points at the callback member, so the value is cut out and checked in one place for three
    // kinds.
    std::function<void(const QString&)>* action = nullptr;
    if (kind == QLatin1String("post") || kind == QLatin1String("p")) {
        action = &onOpenPost;
    } else if (kind == QLatin1String("plan")) {
        action = &onOpenSharedPlan;
    } else if (kind == QLatin1String("t")) {
        action = &onOpenTrainerInvite;
    } else {
        return;
    }
    const std::optional<QString> value = _tailId(link, web);
    if (!value || value->isEmpty() || !isSafeLinkValue(*value)) return;
    if (*action) (*action)(*value);
}

bool DeepLinkService::isSafeLinkValue(const QString& value) {
    if (value.isEmpty() || value.size() > 512) return false;
    // The ranges are spelled out because QChar::isLetterOrNumber would also accept letters and
    // digits of other scripts.
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    });
}

// Web link: the second path segment (kind and value are two segments; more
// are ignored). Custom-scheme link: the last path segment, else the path
// without its leading slashes.
std::optional<QString> DeepLinkService::_tailId(const QUrl& link, bool webLink) {
    const QStringList segments = pathSegments(link);
    if (webLink) {
        if (segments.size() >= 2) return segments.at(1);
        return std::nullopt;
    }
    if (!segments.isEmpty()) return segments.last();
    return std::nullopt;
}
