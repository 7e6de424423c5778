#pragma once
// Links that open the program — the app's own scheme "movarafit" and https
// links on the app's web host — become one of four actions that the root app
// installs: one-time sign-in, open post, open shared plan, open trainer
// invite. The service only parses and forwards.

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class LinkSource;

class DeepLinkService {
public:
    // The process-wide service, reading ProgramLinkSource::instance().
    static DeepLinkService& instance();
    explicit DeepLinkService(LinkSource* source);
    ~DeepLinkService();
    DeepLinkService(const DeepLinkService&) = delete;
    DeepLinkService& operator=(const DeepLinkService&) = delete;

    // The web application's host name: MOVARA_WEB_HOST, else "movara.fit".
    static QString webHost();
    // A link of the app's scheme or an http(s) link on the web host.
    static bool isAppLink(const QUrl& link);

    // Handles the launch link, then listens to incoming links.
    QCoro::Task<void> init();
    // Stops listening.
    QCoro::Task<void> dispose();

    // Parses and dispatches one link. The path is cut into segments before
    // each segment is decoded, and a value (post id, plan token, invite code,
    // one-time token) is used only when it is made of A-Z, a-z, 0-9, "_" and
    // "-": any other link is ignored.
    void _handle(const QUrl& link);
    // The value part of a link (see the .cpp), decoded, or none.
    static std::optional<QString> _tailId(const QUrl& link, bool webLink);
    // A code, token or id a link may carry: 1 to 512 of [A-Za-z0-9_-].
    static bool isSafeLinkValue(const QString& value);

    // The link source (tests give their own; not owned).
    void setLinkSource(LinkSource* source);
    bool launchLinkHandled() const { return m_launchLinkHandled; }

    // The actions; each does nothing until installed.
    std::function<void(const QString& token, bool verified)> onOneTimeLogin;
    std::function<void(const QString& postId)> onOpenPost;
    std::function<void(const QString& token)> onOpenSharedPlan;
    std::function<void(const QString& code)> onOpenTrainerInvite;

private:
    void onIncoming(const QUrl& link);
    void cancelSubscription();

    LinkSource* m_source;
    bool m_launchLinkHandled = false;
    QMetaObject::Connection m_linkSubscription;
    QMetaObject::Connection m_errorSubscription;
};
