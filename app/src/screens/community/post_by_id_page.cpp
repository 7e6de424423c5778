/*
 * Turns a post id into one of several views inside m_box: a spinner, a message, the full
 * PostDetailPage or the visitor's preview. access() derives from the session and the staff rights
 * whether reading may begin, loadWhenAllowed() starts load() once per attempt, and load() leaves
 * its outcome in the member fields before calling render(). render() names the state those fields
 * describe and rebuilds the box when the name changes. The two provider watchers call
 * loadWhenAllowed() before render(), because render() reads the m_noRight set there.
 */
#include "screens/community/post_by_id_page.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/community_rules.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/staff_permissions_provider.h"
#include "screens/community/post_detail_page.h"
#include "screens/community/public_post_preview.h"
#include "screens/shell/page_registry.h"
#include "widgets/sign_up_cta_buttons.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/community/comment_body.h"
#include "widgets/community/post_media.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/layout.h"
#include "widgets/plan_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// The constant exists for its initializer, which registers the page factory during static
// initialization, before any route asks for the name.
const bool kPostByIdPageRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("PostByIdPage"), [](const PageArgs& args) -> QWidget* {
        const QVariant resume = args.values.value(QStringLiteral("resumeVideoAtMs"));
        bool ok = false;
        const qlonglong ms = resume.toLongLong(&ok);
        // A missing or non-numeric value becomes nullopt, while 0 stays a real position, so "no
        // resume" and "resume from the start" remain distinct.
        const std::optional<qint64> at = resume.isValid() && ok ? std::optional<qint64>(ms) : std::nullopt;
        return new PostByIdPage(args.container, args.values.value(QStringLiteral("id")).toString(), at);
    });
    return true;
}();

}  // namespace

PostByIdPage::PostByIdPage(core::ProviderContainer& container, QString id, std::optional<qint64> resumeVideoAtMs,
                           QWidget* parent)
    : QWidget(parent), m_container(container), m_id(std::move(id)), m_resume(resumeVideoAtMs) {
    setObjectName(QStringLiteral("postByIdPage"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::isLight() ? QColor(0xF6, 0xF6, 0xF4) : QColor(0x0A, 0x0A, 0x0A));
    setPalette(pal);
    setAutoFillBackground(true);
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    // Read before the first load, since load() picks the signed-in or the public request from this
    // flag and the watcher below compares against it.
    m_signedIn = container.read(authProvider).status == AuthStatus::authenticated;
    QPointer<PostByIdPage> self(this);
    container.watch(authProvider, this, [self](const AuthState& state) {
        if (!self) return;
        const bool in = state.status == AuthStatus::authenticated;
        // Auth updates that keep the user on the same side of the session, such as a changed
        // profile, must not rebuild the view.
        if (in == self->m_signedIn) return;
        self->m_signedIn = in;
        self->loadWhenAllowed();
        self->render();
    });
    // A staff member's rights decide whether the post opens at all.
    container.watch(myStaffPermissionsProvider, this, [self](const core::AsyncValue<StaffPermissions>&) {
        if (!self) return;
        self->loadWhenAllowed();
        self->render();
    });
    loadWhenAllowed();
    render();
}

QString PostByIdPage::state() const { return m_shown; }

PostByIdPage::Access PostByIdPage::access() const {
    const AuthState auth = m_container.read(authProvider);
    // Visitors and all roles but staff pass here without looking at the permissions; the rest of
    // the method concerns staff alone.
    if (auth.status != AuthStatus::authenticated || !auth.user || auth.user->role != QLatin1String("staff")) return Access::open;
    const core::AsyncValue<StaffPermissions> rights = m_container.read(myStaffPermissionsProvider);
    if (staffPermissionsLoading(rights)) return Access::waiting;
    return staffPermissionsOf(rights).opensArea(QStringLiteral("community")) ? Access::open : Access::closed;
}

void PostByIdPage::loadWhenAllowed() {
    const Access now = access();
    // Recomputed on each call, so rights that arrive or change later can raise or lift the
    // "noRight" view.
    m_noRight = now == Access::closed;
    // While access is waiting nothing is marked as started; the permissions watcher calls again
    // when the rights arrive and the read begins then.
    if (now != Access::open || m_loadStarted) return;
    // Set before the request leaves, so a provider update during the read cannot send a second
    // one.
    m_loadStarted = true;
    platform::runDetached(load());
}

QCoro::Task<void> PostByIdPage::load() {
    QPointer<PostByIdPage> self(this);
    // The service, id and session flag are copied into the coroutine frame: the page can be
    // destroyed during the await, and the shared pointer keeps the service alive until the reply.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_id;
    const bool signedIn = m_signedIn;
    std::optional<QJsonObject> post;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> reading = signedIn ? service->getPostById(id) : service->getPublicPostById(id);
        post = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A reply without an id counts as no post. As no exception was caught either, it ends as
    // m_notFound rather than as a failure.
    if (post && posts::postId(*post).isEmpty()) post.reset();
    m_post = post;
    // At most one outcome holds: a 403 sets m_membersOnly, an empty reply sets m_notFound, and any
    // other error, say a 500, leaves both false so that render() chooses "failed".
    m_membersOnly = !post && failure && replyStatusOf(failure) == 403;
    m_notFound = !post && !failure;
    m_failure = post ? std::exception_ptr() : failure;
    m_loading = false;
    render();
}

void PostByIdPage::render() {
    QString next;
    // The missing right is tested before m_loading, which is still true when the read was never
    // allowed to start; the other order would show an endless spinner.
    if (m_noRight) {
        next = QStringLiteral("noRight");
    } else if (m_loading) {
        next = QStringLiteral("loading");
    } else if (!m_post) {
        next = m_membersOnly ? QStringLiteral("membersOnly") : m_notFound ? QStringLiteral("notFound") : QStringLiteral("failed");
    } else {
        next = m_signedIn ? QStringLiteral("post") : QStringLiteral("preview");
    }
    // An unchanged state keeps its widgets, so a PostDetailPage with a half-written comment
    // survives provider updates. "membersOnly" is rebuilt anyway because its sign-up buttons
    // depend on m_signedIn, which the name does not carry.
    if (next == m_shown && next != QLatin1String("membersOnly")) return;
    m_shown = next;
    ui::clear(m_box);
    if (m_noRight) {
        m_box->addWidget(failureView(), 1);
        return;
    }
    if (m_loading) {
        m_box->addStretch(1);
        m_box->addWidget(new KitSpinner(28, AppColors::primary(), 3), 0, Qt::AlignCenter);
        m_box->addStretch(1);
        return;
    }
    if (!m_post) {
        m_box->addWidget(failureView(), 1);
        return;
    }
    if (m_signedIn) {
        // onDelete and onAuthorTap stay empty, so the detail page built here has no options button
        // and its comment menu no profile entry.
        PostDetailParams params;
        params.post = *m_post;
        params.scope = QStringLiteral("local");
        params.resumeVideoAtMs = m_resume;
        m_box->addWidget(new PostDetailPage(m_container, params), 1);
        return;
    }
    m_box->addWidget(previewView(), 1);
}

QWidget* PostByIdPage::failureView() {
    auto* view = new QWidget();
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<PostByIdPage> self(this);
    // The destination is worked out when the button asks for it, not when it is built, so it
    // follows a session that changed in between.
    QWidget* back = postLinkBackButton(this, [self] {
        return self && self->m_signedIn ? QStringLiteral("/loading") : QStringLiteral("/login");
    });
    auto* bar = ui::hbox({back, ui::stretch()});
    ui::padding(bar, 8, 8, 8, 8);
    column->addLayout(bar);
    column->addStretch(1);
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(px(32), px(32), px(32), px(32));
    inner->addWidget(new PlanSetIcon(m_membersOnly || m_noRight ? QStringLiteral("lock") : QStringLiteral("exclamation-circle"), 36,
                                     ClientColors::textTertiary()),
                     0, Qt::AlignHCenter);
    inner->addSpacing(px(12));
    // The desk's texts are Italian (no role but staff meets the first one).
    auto* text = ui::text(m_noRight       ? QStringLiteral("Il tuo ruolo non include l'area Community")
                          : m_membersOnly ? AppLang::t(QStringLiteral("Riservato ai membri della palestra"))
                          : m_notFound    ? AppLang::t(QStringLiteral("Post non trovato"))
                                          // A time-out or a server out of reach says so; any other failure the page's words.
                                          : loadFailureText(m_failure, AppLang::t(QStringLiteral("Impossibile caricare il post"))),
                          ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("postLinkMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    inner->addWidget(text);
    if (m_noRight) {
        inner->addSpacing(px(8));
        auto* reason = ui::text(QStringLiteral("I post, i like e i commenti della Community non sono tra i permessi del tuo ruolo. "
                                               "Chiedi al titolare della palestra di abilitarli."),
                                ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        reason->setObjectName(QStringLiteral("postLinkReason"));
        reason->setAlignment(Qt::AlignCenter);
        reason->setWordWrap(true);
        inner->addWidget(reason);
    }
    if (!m_noRight && !m_membersOnly && !m_notFound) {
        // A failed read can be tried again from here.
        inner->addSpacing(px(16));
        auto* retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [self] {
            if (self) self->retry();
        });
        retry->setObjectName(QStringLiteral("postLinkRetry"));
        inner->addWidget(retry, 0, Qt::AlignHCenter);
    }
    if (m_membersOnly && !m_signedIn) {
        inner->addSpacing(px(16));
        QWidget* buttons = signUpCtaButtons(this);
        buttons->setMaximumWidth(px(360));
        inner->addWidget(buttons, 0, Qt::AlignHCenter);
    }
    column->addLayout(inner);
    column->addStretch(2);
    return view;
}

// Returns to the state before the first read. m_loadStarted has to be cleared before
// loadWhenAllowed(), which would otherwise return at its guard, and the spinner is drawn first so
// that the render() ending load() comes last.
void PostByIdPage::retry() {
    if (m_loading || m_noRight) return;
    m_loading = true;
    m_failure = nullptr;
    m_loadStarted = false;
    render();
    loadWhenAllowed();
}

// Dereferences m_post, so it may be called only once a post is held; render() gets here after its
// !m_post branch has returned.
QWidget* PostByIdPage::previewView() { return new PublicPostPreview(m_container, *m_post); }
