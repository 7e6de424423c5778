/*
 * Opens panels, chats, sheets, dialogs and booking views from a widget in the page, and picks how
 * each one appears. The side panel kinds and a single chat dock in the panel when docksInSidePanel
 * finds the window wide enough; otherwise they become a pushed page or, for friends, a bottom
 * sheet. Content is asked of SurfaceViews by name, and a neutral view under the title stands in
 * where none is registered. Most openers are coroutines that stay suspended while their surface is
 * presented, so code after a co_await runs late and has to expect widgets to be gone by then.
 */
#include "widgets/shell/surface_openers.h"

#include "config/client_colors.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/push_intents.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/shell/booking_surface.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/surface_views.h"
#include "widgets/top_surface.h"
#include "config/window_metrics.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pushes a page on a navigator and waits until it has gone.
QCoro::Task<void> pushAndWait(core::Navigator* navigator, QWidget* page) {
    co_await presentRoute(navigator, AppAnim::pageRoute(page));
}

// A widget that sits in no navigator, such as one in the window's own frame, falls back to the
// root one.
core::Navigator* nearestNavigator(QWidget* context) {
    if (core::Navigator* n = core::Navigator::of(context)) return n;
    return rootNavigator();
}

// On a wide window the kind docks in the side panel; otherwise its page goes
// on the root navigator (onRoot) or on the nearest one.
QCoro::Task<void> dockOrPushWith(QWidget* context, core::ProviderContainer& container, SidePanel kind, bool onRoot,
                                 QVariantMap values, QString title) {
    // The task ends at once without a context, since neither the window width nor a navigator
    // could be found from it.
    if (!context) co_return;
    if (docksInSidePanel(context)) {
        // The docked branch passes the kind alone: values and title reach just the pushed page.
        co_await showSidePanelHost(context, container, kind);
        co_return;
    }
    // The insert replaces a "docked" entry the caller may have set. For the challenges the map
    // ends as embedded false, docked false.
    values.insert(QStringLiteral("docked"), false);
    if (title.isEmpty()) title = sidePanelTitle(kind);
    core::Navigator* navigator = onRoot ? rootNavigator() : nearestNavigator(context);
    co_await pushAndWait(navigator, surfacePage(sidePanelBodyName(kind), title, values, container));
}

// A plain function that hands back the other's task. The empty map and string are taken by value
// there, so the coroutine keeps its own copies and nothing here has to outlive the call.
QCoro::Task<void> dockOrPush(QWidget* context, core::ProviderContainer& container, SidePanel kind, bool onRoot) {
    return dockOrPushWith(context, container, kind, onRoot, QVariantMap(), QString());
}

// The tab strip's openers are these functions.
const bool openersInstalled = [] {
    // Runs during static initialisation, so the opener is in place without a call from elsewhere.
    // The lambda drops the tasks it gets: a QCoro task starts at once and runs on when its handle
    // is destroyed, so the surfaces still open.
    setSidePanelOpener([](QWidget* context, core::ProviderContainer& container, SidePanel kind) {
        switch (kind) {
        case SidePanel::notifiche: showNotificationsSheet(context, container); break;
        case SidePanel::messaggi:
        // A chat kind arrives here without a conversation, so it opens the list, from which one
        // can be chosen.
        case SidePanel::chat: showConversationsSheet(context, container); break;
        case SidePanel::richieste: showTrainerRequestsPanel(context, container); break;
        case SidePanel::amici: showFriendsSheet(context, container); break;
        case SidePanel::sfide: showGymChallengesPanel(context, container); break;
        case SidePanel::veyla: showVeylaPanel(context, container); break;
        }
    });
    return true;
}();

// A surface shown in a dialog: the registered content, or the neutral one.
QCoro::Task<void> surfaceDialog(QWidget* context, core::ProviderContainer& container, QString viewName, QString title,
                                QVariantMap values) {
    if (!context) co_return;
    QWidget* content = SurfaceViews::build(viewName, values, container);
    AppDialogOptions<bool> options;
    // Just the neutral content gets the OK button; a registered view is shown with the default
    // options.
    if (!content) {
        content = SurfaceViews::neutralView(title, false);
        content->setMinimumHeight(px(160));
        // The button's action captures the route by value, because the reference is not valid
        // after this builder returns.
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            return QList<QWidget*>{new AppActionButton(QStringLiteral("OK"), [route] { route.dismiss(); })};
        };
    }
    co_await showAppDialog<bool>(context, title, content, std::move(options));
}

}  // namespace

// Tells whether nothing that blocks input lies over the surface holding the context. The tests go
// from the innermost host outwards: side panel, overlay, page; a widget in none of them counts as
// topmost.
bool isTopmostSurface(const QWidget* context) {
    if (!context) return false;
    if (SidePanelHostScope::maybeOf(context)) return true;
    if (OverlayRoute* overlay = OverlayRoute::of(context)) {
        QWidget* entry = overlay->entry();
        OverlayHost* host = entry ? OverlayHost::of(entry) : nullptr;
        if (!host) return true;
        const QList<QWidget*> entries = host->entries();
        // Later entries lie above earlier ones, and just those with a barrier cover this one. With
        // entries A, B, C, where C alone has a barrier, A at index 0 passes B, meets C and gives
        // false, while C itself gives true. An entry not in the list gives -1, so the scan starts
        // at index 0.
        const qsizetype at = entries.indexOf(entry);
        for (qsizetype i = at + 1; i < entries.size(); ++i)
            if (host->barrierOf(entries.at(i))) return false;
        return true;
    }
    if (core::PageRoute* route = core::PageRoute::of(context)) return isTopMostPage(route->page());
    return true;
}

// Measures the whole window in logical pixels, not the context's own width, so a narrow widget in
// a wide window still docks. A null context never docks.
bool docksInSidePanel(const QWidget* context) {
    return context && WindowMetrics::logicalWidth(context->window()) >= kSidePanelMinWindowWidth;
}

// A registered view is returned as it is, without a bar or background, so it has to bring its own;
// the title serves the neutral page alone.
QWidget* surfacePage(const QString& viewName, const QString& title, const QVariantMap& values,
                     core::ProviderContainer& container) {
    if (QWidget* view = SurfaceViews::build(viewName, values, container)) return view;
    auto* page = new QWidget();
    // presentBookingSurface recognises the neutral page by this object name, so the two strings
    // have to stay the same.
    page->setObjectName(QStringLiteral("surfacePage"));
    page->setProperty("surfaceName", viewName);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    // Window is the palette role that the automatic background fill paints with, so both settings
    // are needed for an opaque page.
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppModuleBar(title, QString(), {}, {}, page));
    column->addWidget(SurfaceViews::neutralView(title, false), 1);
    return page;
}

// The conversation is taken by value, so the coroutine owns it whatever the caller does with its
// own object.
QCoro::Task<void> showChatSheet(QWidget* context, core::ProviderContainer& container, QJsonObject conversation) {
    if (!context) co_return;
    if (docksInSidePanel(context)) {
        co_await openSidePanelChat(context, container, std::move(conversation));
        co_return;
    }
    // The whole conversation goes to the view as a nested map under "chat", next to the flag that
    // says it is not docked.
    const QVariantMap values{{QStringLiteral("chat"), conversation.toVariantMap()}, {QStringLiteral("docked"), false}};
    co_await pushAndWait(rootNavigator(), surfacePage(sidePanelBodyName(SidePanel::chat),
                                                      sidePanelTitle(SidePanel::chat), values, container));
}

QCoro::Task<void> showConversationsSheet(QWidget* context, core::ProviderContainer& container) {
    co_await dockOrPush(context, container, SidePanel::messaggi, false);
}

void closeHostSurface(QWidget* context) {
    // The side panel comes first: its content closes through the scope, and popping a route from
    // there would instead take away the page beside it.
    if (SidePanelHostScope* scope = SidePanelHostScope::maybeOf(context)) {
        scope->close();
        return;
    }
    // Only the surface on top closes: a page under a dialog stays.
    if (isTopmostSurface(context)) popRoute(context);
}

QCoro::Task<void> showVeylaPanel(QWidget* context, core::ProviderContainer& container) {
    co_await dockOrPush(context, container, SidePanel::veyla, true);
}

QCoro::Task<void> showNotificationsSheet(QWidget* context, core::ProviderContainer& container) {
    co_await dockOrPush(context, container, SidePanel::notifiche, false);
}

// Does not go through dockOrPush because a narrow window gets a draggable bottom sheet here, not a
// page.
QCoro::Task<void> showFriendsSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    if (docksInSidePanel(context)) {
        co_await showSidePanelHost(context, container, SidePanel::amici);
        co_return;
    }
    // The builder keeps a pointer to the container, which therefore has to outlive the sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) {
        const QVariantMap values{{QStringLiteral("docked"), false}};
        QWidget* body = SurfaceViews::buildOrNeutral(sidePanelBodyName(SidePanel::amici),
                                                     sidePanelTitle(SidePanel::amici), values, *c);
        return body;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    // A draggable height: 75 % of the window at first, between 40 % and 90 %.
    options.extent = SheetExtent{0.75, 0.4, 0.9};
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
}

QCoro::Task<void> showTrainerRequestsPanel(QWidget* context, core::ProviderContainer& container) {
    co_await dockOrPush(context, container, SidePanel::richieste, true);
}

QCoro::Task<void> showGymChallengesPanel(QWidget* context, core::ProviderContainer& container) {
    const QVariantMap values{{QStringLiteral("embedded"), false}};
    // Given explicitly, so the pushed page does not take its title from sidePanelTitle.
    const QString title = QStringLiteral("Sfide palestra");
    co_await dockOrPushWith(context, container, SidePanel::sfide, true, values, title);
}

QCoro::Task<void> showQrAccessDialog(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    // The registered view is the whole dialog (its frame, header and close
    // button); it lives over the page on a darker barrier, and the opener does
    // not wait for it.
    QWidget* view = SurfaceViews::build(QStringLiteral("QrAccessDialog"), {}, container);
    // Without a registered view the neutral dialog is awaited instead, so in that case the task
    // lasts as long as the dialog.
    if (!view) {
        co_await surfaceDialog(context, container, QStringLiteral("QrAccessDialog"),
                               AppLang::t(QStringLiteral("Accesso Palestra")), {});
        co_return;
    }
    dialog_detail::ModalPresentation how;
    how.dim = QColor(0, 0, 0, 217);  // black 85 %
    // 0.85 x 255 is 216.75, rounded to an alpha of 217.
    how.barrierDismissible = true;
    OverlayHost* host = dialog_detail::hostFor(context);
    // The layout is run again just when the modal was really presented and there is a host to do
    // it.
    if (dialog_detail::presentModal(host, view, how) && host) host->relayout();
}

namespace {

// A booking view by name in the booking dialog or page; until its view is
// registered, the neutral page with its header (its corners left to the card).
QCoro::Task<void> presentBookingSurface(QWidget* context, core::ProviderContainer& container, QString viewName,
                                        QString title, QVariantMap values, BookingDialogLook look) {
    if (!context) co_return;
    QWidget* view = surfacePage(viewName, title, values, container);
    // Applies to the neutral page in a dialog alone: pushed as a page it keeps its opaque fill,
    // and a registered view is left untouched.
    if (bookingOpensAsDialog(context) && view->objectName() == QLatin1String("surfacePage")) view->setAutoFillBackground(false);
    QCoro::Task<void> shown = presentBookingView(context, view, look);
    co_await std::move(shown);
}

}  // namespace

QCoro::Task<void> showBookAppointmentSheet(QWidget* context, core::ProviderContainer& container,
                                           std::optional<QString> offerId) {
    QVariantMap values;
    // Without an offer the map has no "offerId" key at all, so the view can tell this from an
    // empty id.
    if (offerId) values.insert(QStringLiteral("offerId"), *offerId);
    co_await presentBookingSurface(context, container, QStringLiteral("BookAppointmentSheet"),
                                   AppLang::t(QStringLiteral("Prenota")), values, BookingDialogLook{});
}

QCoro::Task<void> showCourseBookingSheet(QWidget* context, core::ProviderContainer& container) {
    BookingDialogLook look;
    // Wide enough for a course name on two lines in half a day's column
    // (two lessons at the same hour) on a 1440 px window.
    look.card = QSize(1120, 760);
    look.durationMs = 220;
    look.besideSidebar = false;
    look.pageMaxWidth = 1024;
    co_await presentBookingSurface(context, container, QStringLiteral("CourseBookingSheet"),
                                   AppLang::t(QStringLiteral("Corsi")), QVariantMap(), look);
}

QCoro::Task<void> showFacilityBookingSheet(QWidget* context, core::ProviderContainer& container) {
    BookingDialogLook look;
    look.card = QSize(520, 680);
    look.durationMs = 220;
    look.besideSidebar = false;
    // pageMaxWidth keeps its default here, unlike in the course booking.
    co_await presentBookingSurface(context, container, QStringLiteral("FacilityBookingSheet"),
                                   AppLang::t(QStringLiteral("Struttura")), QVariantMap(), look);
}

QCoro::Task<void> showSurfaceSheet(QWidget* context, core::ProviderContainer& container, const QString& viewName,
                                   const QString& title) {
    co_await showSurfaceSheet(context, container, viewName, title, QVariantMap());
}

QCoro::Task<void> showSurfaceSheet(QWidget* context, core::ProviderContainer& container, const QString& viewName,
                                   const QString& title, QVariantMap values) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // A reference parameter may dangle once the coroutine has suspended. The title is copied here
    // and viewName is read before the first co_await; code added after it must not touch either.
    const QString heading = title;
    // The view is built first: it may ask for its presentation ("sheetHeld":
    // only its own controls close it, not a tap outside or Escape on the
    // barrier; "sheetMaxWidth": its widest on a desktop window).
    QPointer<QWidget> view(SurfaceViews::build(viewName, values, *c));
    std::function<QWidget*(const DialogRoute<bool>&)> build = [view, heading](const DialogRoute<bool>&) -> QWidget* {
        if (view) return view.data();
        auto* frame = new QWidget();
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new AppModuleBar(heading, QString(), {}, {}, frame));
        QWidget* neutral = SurfaceViews::neutralView(heading, false);
        neutral->setMinimumHeight(px(200));
        column->addWidget(neutral, 1);
        return frame;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    if (view) {
        // A view that sets neither property gives false and 0, so the sheet stays dismissible and
        // keeps its default width.
        options.isDismissible = !view->property("sheetHeld").toBool();
        if (const double widest = view->property("sheetMaxWidth").toDouble(); widest > 0) options.desktopMaxWidth = widest;
    }
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
    // Not shown (the window had gone): the view built for it goes too.
    if (view && !view->parentWidget()) delete view.data();
}

// --- PendingRequestsOpener -------------------------------------------------------

PendingRequestsOpener::PendingRequestsOpener(core::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("pendingRequestsOpener"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child) column->addWidget(child);
    container.listen(pendingOpenTrainerRequests, this, [this](int) { check(); });
    // Asked for before this view existed (a push tapped at launch).
    QTimer::singleShot(0, this, [this] { check(); });
}

void PendingRequestsOpener::check() {
    if (m_container.read(pendingOpenTrainerRequests) == 0) return;
    // Reset before the panel opens: if the change calls the listener again, that check reads 0 and
    // returns. Several requests waiting together, say a value of 2, open the panel once.
    m_container.notifier(pendingOpenTrainerRequests).set(0);
    ++m_opened;
    // The task is not awaited, so check returns while the panel is still open.
    showTrainerRequestsPanel(this, m_container);
}
