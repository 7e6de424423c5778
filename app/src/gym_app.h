#pragma once
// The root view: a bare loader while the stored session is read, then the
// routed application (one router for the life of the view). It runs the
// reactions to sign-in (router refresh, a document waiting for sign-in,
// the translation role, crash-report tags), connects the deep-link and
// opened-file services to navigation, schedules the desktop update check,
// and recreates every page when the language, accent or date format changes.

#include "core/router.h"
#include "providers/auth_state.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QStackedLayout;
class AppLifecycleObserver;
class DeepLinkService;

namespace core {
class ProviderContainer;
}
namespace platform {
class CrashReporter;
class FirebaseApp;
}

class GymApp : public QWidget {
    Q_OBJECT
public:
    struct Options {
        platform::FirebaseApp* firebase = nullptr;       // none: no crash-report tags
        platform::CrashReporter* crashReporter = nullptr;
        bool connectServices = true;                     // deep links, opened files, update checks
    };

    GymApp(core::ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~GymApp() override;

    // The router; none while the session is still being read.
    core::Router* router() const { return m_router; }
    static QString _homeForRole(const std::optional<QString>& role);

    // Navigation that waits for the root navigator: tried after each frame,
    // at most 20 times.
    void deferredGo(const QString& location);
    // A document opened with the program: opened when signed in, else kept
    // until sign-in (tried after each frame, at most 40 times).
    void openDocument(const QString& path);

    // A one-time sign-in link. While another account is signed in the user is
    // asked first (a link never replaces the session silently); while the
    // stored session is still being read, it waits for that to end.
    void openOneTimeLink(const QString& token, bool verified);
    // Gives the links' actions of the service to this app: a one-time
    // sign-in link asks, a post, shared plan or invite link goes to its page
    // (each page holds the signed-in role's rights). The program's own service
    // gets them at start; tests give theirs.
    void installLinkActions(DeepLinkService& links);

    static constexpr int kNavigationTries = 20;
    static constexpr int kDocumentTries = 40;
    static constexpr int kPendingDocumentDelayMs = 2000;
    // After a sign-in, on the program clock: finished workouts whose save was
    // never confirmed are sent again in the background.
    static constexpr int kStoredFinishDelayMs = 1500;
    static constexpr int kFirstUpdateCheckMs = 3000;
    static constexpr int kWakeUpdateCheckMs = 20000;

    // Imports a library backup file: the library backup flow
    // (widgets/library/library_backup_flow) unless replaced.
    using BackupOpener = std::function<QCoro::Task<bool>(QWidget* context, core::ProviderContainer&, QString path)>;
    static BackupOpener& openBackupFile();
    static BackupOpener defaultBackupOpener();

    // The number of tries the last deferred request made (tests).
    int lastTries() const { return m_lastTries; }

Q_SIGNALS:
    void routerCreated(core::Router* router);
    void documentDropped(const QString& path);

private:
    void onSession(const AuthState& previous, const AuthState& next);
    void showForState(const AuthState& state);
    void ensureRouter(const AuthState& state);
    QWidget* wrapPage(QWidget* page);
    void tryNavigate(QString location, int tries);
    void tryOpenDocument(QString path, int tries);
    void setUpServices();
    QCoro::Task<void> _checkForDesktopUpdate();
    QCoro::Task<void> _confirmAccountSwitch(QString token, bool verified);
    // "Accedere come {utente}?" before a one-time sign-in that nobody asked for here.
    static QCoro::Task<bool> confirmOneTimeSignIn(QPointer<GymApp> app, QString username);
    void scheduleStoredFinishes(const AuthState& state);
    QCoro::Task<void> _resendStoredFinishes(QString userId);
    void tagCrashReports(const AuthState& previous, const AuthState& next);
    // Tells the user of queued actions the backend refused (once each).
    void tellRejectedQueueItems();
    void closeAccountOverlays();

    core::ProviderContainer& m_container;
    Options m_options;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loader = nullptr;
    QPointer<core::Router> m_router;
    QWidget* m_routed = nullptr;
    bool m_updateSheetOpen = false;
    int m_lastTries = 0;
    // Stored finishes already sent again in this run (their entry keys).
    std::shared_ptr<QSet<QString>> m_finishesTried = std::make_shared<QSet<QString>>();
    struct OneTimeLink {
        QString token;
        bool verified = false;
    };
    std::optional<OneTimeLink> m_waitingOneTimeLink;
};
