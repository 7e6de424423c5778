/*
 * Shows a trainer's clients in one of two layouts, a list beside a detail pane on wide windows and
 * a list of cards on narrow ones. A watch on trainerDataProvider stores each loaded bundle and
 * hands it to onBundle, which picks a layout, builds it on first use and fills it. The search
 * text, filter key, direct hires, selected client and pending scope are members shared by both
 * layouts; a tap changes one of them and calls the refresh methods that read it. Requests and
 * menus are coroutines that hold a QPointer to the screen and test it after waiting, before they
 * touch members again.
 */
#include "screens/trainer/trainer_dashboard_screen.h"

#include "platform/crash_reporting.h"
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_svg_icon.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/auth_notifier.h"
#include "providers/auth_state.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/shell/page_registry.h"
#include "screens/trainer/client_share_sheet.h"
#include "screens/trainer/client_workout_log_panel.h"
#include "screens/trainer/trainer_client_list_view.h"
#include "services/client_service.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/dashboard_slots.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/filter_lines_button.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/overlay_host.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"
#include "widgets/pro/trainer_invite_link_sheet.h"
#include "widgets/plain_text.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/page_focus.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tc = trainer_clients;

namespace {

// The constant exists to run the lambda during static initialisation. The registry is given a
// factory, so registering the name builds no screen.
const bool kTrainerDashboardRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerDashboardScreen"),
                               [](const PageArgs& args) -> QWidget* { return new TrainerDashboardScreen(args.container); });
    return true;
}();

using DashLook = TintedBox::Look;

// Replaces the alpha rather than scaling it: 0.14 gives 14% opacity whatever the colour had
// before. The colour comes by value, so the caller's copy stays as it was. The range is 0 to 1.
QColor dashTint(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// The record sheet of a client (its one opener for this screen).
void dashOpenRecord(QWidget* context, core::ProviderContainer& container, const TrainerClient& client) {
    // Only the id is handed over, not this screen's copy of the client.
    showClientFullDetailsSheet(context, container, client.id);
}

// A client's avatar: the picture when there is one, else the initial on the avatar colour.
class DashInitialAvatar : public QWidget {
public:
    // Size and radius come in design units. The size is scaled here, while the radius stays
    // unscaled until paintEvent passes it through pxF, so scaling it here as well would count
    // twice.
    DashInitialAvatar(TrainerClient client, double size, double radius) : m_client(std::move(client)), m_radius(radius) {
        setFixedSize(px(size), px(size));
        // Clicks fall through to whatever holds the avatar, so it leaves no dead spot there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintClientAvatar(p, QRectF(rect()), m_client, pxF(m_radius));
    }

private:
    // A copy, so painting does not depend on the caller's object still being alive.
    TrainerClient m_client;
    double m_radius;
};

// A missing picture and an empty picture address are treated alike: both give the drawn avatar.
// With a picture, the same drawn avatar goes along to NetImage at equal size and radius, so either
// one fits the same box.
QWidget* dashAvatar(const TrainerClient& client, double size, double radius) {
    if (client.profilePicture && !client.profilePicture->isEmpty()) {
        NetImageOptions o;
        o.url = client.profilePicture;
        o.size = NetImageSize::avatarMd;
        o.width = px(size);
        o.height = px(size);
        o.radius = pxF(radius);
        auto* image = new NetImage(o, nullptr, new DashInitialAvatar(client, size, radius));
        // The fixed size keeps the surrounding layout steady whatever the dimensions of the
        // picture.
        image->setFixedSize(px(size), px(size));
        return image;
    }
    return new DashInitialAvatar(client, size, radius);
}

// The header's "Altro": the kit's icon button with three dots.
class DashMoreButton : public AppActionIconButton {
public:
    // No icon is given to the base class, because paintEvent draws the dots itself.
    explicit DashMoreButton(std::function<void()> onTap) : AppActionIconButton(std::nullopt, std::move(onTap)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base paints first; drawn in the other order, the button's own look would cover the
        // dots.
        AppActionIconButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors().content);
        const QPointF c = QRectF(rect()).center();
        // The steps -1, 0 and 1 put the centres 5 units left of the middle, on it and 5 units
        // right. With a radius of 1.7 each dot is 3.4 wide, which leaves a gap of 1.6 between
        // neighbours.
        for (int i = -1; i <= 1; ++i) p.drawEllipse(c + QPointF(i * pxF(5), 0), pxF(1.7), pxF(1.7));
    }
};

// The removable chip of an active scope or filter.
QWidget* dashFilterChip(const QString& label, std::function<void()> onTap, const QString& name) {
    auto* chip = new TintedBox(DashLook{dashTint(AppColors::primary(), 0.14), dashTint(AppColors::primary(), 0.45), AppBorder::width(), 999});
    chip->setObjectName(name);
    chip->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 10, 5);
    row->setSpacing(px(5));
    QLabel* l = ui::text(label, ui::TextStyle::of(12, 700, AppColors::primary()));
    // The label's name is derived from the chip's: scopeChip holds scopeChipLabel.
    l->setObjectName(name + QStringLiteral("Label"));
    row->addWidget(l);
    row->addWidget(new AppAnyIcon(AppIcons::close, std::nullopt, 11, AppColors::primary()));
    // The chip keeps the size of its content instead of being stretched by the layout that holds
    // it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// Builds the rich text for the counts line: 12, 9 and 3 read as "12 clienti · ● 9 attivi · ● 3
// inattivi", with a green and a red dot. The at-risk count is the one shown under the word for
// inactive.
QString dashCountsText(int clients, int active, int atRisk) {
    // HexRgb writes the colour as #rrggbb without alpha, a form the style attribute below accepts.
    const QString green = ClientColors::success().name(QColor::HexRgb);
    const QString red = ClientColors::danger().name(QColor::HexRgb);
    // Each arg call fills the lowest marker still left, so the calls below must stay in the order
    // of the numbers. Swapping two of them would put a count where a colour belongs.
    return QStringLiteral("%1 %2 · <span style='color:%3'>●</span> %4 %5 · <span style='color:%6'>●</span> %7 %8")
        .arg(clients)
        .arg(AppLang::t(QStringLiteral("clienti")))
        .arg(green)
        .arg(active)
        .arg(AppLang::t(QStringLiteral("attivi")))
        .arg(red)
        .arg(atRisk)
        .arg(AppLang::t(QStringLiteral("inattivi")));
}

// This and the two helpers below keep a message key next to the named placeholder it needs. The
// name in braces and the name in the argument list must match, or the value has no place to go.
QString dashScopeError(const QString& e) { return AppLang::tArgs(QStringLiteral("Impossibile cambiare vista: {e}"), {{QStringLiteral("e"), e}}); }
QString dashChatError(const QString& e) { return AppLang::tArgs(QStringLiteral("Errore apertura chat: {e}"), {{QStringLiteral("e"), e}}); }
QString dashLastSession(const QString& d) { return AppLang::tArgs(QStringLiteral("Ultima sessione: {d}"), {{QStringLiteral("d"), d}}); }

// The conversation of the client: the first whose other user is the client, or a new one.
QJsonObject dashConversationFor(const QJsonArray& conversations, const TrainerClient& client) {
    for (const QJsonValue& v : conversations) {
        const QJsonObject c = v.toObject();
        const QJsonValue other = c.value(QLatin1String("other_user_id"));
        // The id may arrive as a JSON number or as a string, while client.id is text. A number 42
        // becomes "42" here, so both forms can be compared; a missing id becomes an empty string.
        const QString otherId = other.isDouble() ? QString::number(other.toInteger()) : other.toVariant().toString();
        // The first match wins, so the order of the incoming array decides if a client appears in
        // it twice.
        if (otherId == client.id) return c;
    }
    // Uses the same other_user_id key that the loop above compares, so a new conversation names
    // its client the way a loaded one does.
    QJsonObject fresh{{"id", QString()}, {"other_user_id", client.id}, {"other_user_name", client.name}};
    // Without a picture the key is left out altogether, rather than being stored as null.
    if (client.profilePicture) fresh.insert(QStringLiteral("other_user_profile_picture"), *client.profilePicture);
    return fresh;
}

// A button of the action modal: accent when highlighted, else the card's surface with a faint border.
QWidget* dashModalButton(const QString& label, const QString& iconName, bool highlighted, std::function<void()> onTap, const QString& name) {
    // The accent look passes an invalid colour and zero width for the border, since the fill alone
    // sets it apart. Both looks share one corner radius, so highlighting does not change the
    // shape.
    auto* button = new TintedBox(highlighted ? DashLook{AppColors::primary(), QColor(), 0, 18}
                                             : DashLook{ClientColors::surface(), ClientColors::fg(0.08), 1, 18});
    button->setObjectName(name);
    button->setOnTap(std::move(onTap));
    button->setFixedHeight(px(46));
    auto* row = new QHBoxLayout(button);
    ui::padding(row, 10, 0);
    row->setSpacing(px(8));
    // This stretch and the one after the label share the spare width, which centres the icon and
    // text as a group.
    row->addStretch();
    const QColor ink = highlighted ? QColor(Qt::white) : ClientColors::textPrimary();
    row->addWidget(new IconsaxIcon(iconName, 18, ink));
    row->addWidget(ui::text(label, ui::TextStyle::of(13, 700, ink)));
    row->addStretch();
    return button;
}

// The compact client page: back, the client's name and the record, then the panel.
class ClientDetailsMobilePage : public QWidget {
public:
    // The page takes its own share of the service, so the panel's requests do not depend on the
    // dashboard for it. The container is only referenced and must outlive the page.
    ClientDetailsMobilePage(core::ProviderContainer& container, const TrainerClient& client, std::shared_ptr<TrainerService> service) {
        setObjectName(QStringLiteral("clientDetailsMobilePage"));
        // A plain child widget lets its parent show through. The page covers the dashboard in
        // place, so it has to fill its own background, using the Window colour set below.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* top = new QHBoxLayout();
        ui::padding(top, 10, 10);
        top->setSpacing(px(10));
        auto* back = new AppActionIconButton(AppIcons::arrowBack, [this] { popRoute(this); }, AppIconButtonLook{false, true, false});
        back->setObjectName(QStringLiteral("clientPageBack"));
        back->setTip(AppLang::t(QStringLiteral("Indietro")));
        top->addWidget(back);
        top->addWidget(dashAvatar(client, 38, 11));
        QLabel* name = ui::text(client.name, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("clientPageName"));
        // An explicit minimum lets the label become narrower than its text. Without it a long name
        // would push the record button out or force the page wider.
        name->setMinimumWidth(px(40));
        top->addWidget(name, 1);
        // The client is captured by value because the constructor's reference may be gone by the
        // time of the tap; the container is captured by reference.
        auto* record = new AppActionIconButton(AppIcons::documentText, [this, &container, client] { dashOpenRecord(this, container, client); });
        record->setObjectName(QStringLiteral("clientPageRecord"));
        record->setTip(AppLang::t(QStringLiteral("Anagrafica e documenti")));
        top->addWidget(record);
        col->addLayout(top);
        col->addWidget(ui::hairline());
        // The fourth argument is true here and false for the panel in the desktop pane; the two
        // uses differ in this flag.
        m_panel = new ClientWorkoutLogPanel(container, client, std::move(service), true, this);
        col->addWidget(m_panel, 1);
    }

private:
    // Owned through the Qt parent, not through this pointer. The member is private, so
    // openClientProgramme finds the panel with findChild to set its tab.
    ClientWorkoutLogPanel* m_panel;
};

// The card of the client action modal.
class ClientActionCard : public QWidget {
public:
    // The card carries out no action itself. Each button closes the overlay with a key as its
    // result, and _showClientActionModal, which waits for that result, does the work. Whether
    // sharing is offered is decided by the caller.
    ClientActionCard(const TrainerClient& client, bool canShare) {
        setObjectName(QStringLiteral("clientActionModal"));
        setFixedWidth(px(320));
        auto* col = new QVBoxLayout(this);
        ui::padding(col, 18, 16, 18, 18);
        col->setSpacing(px(12));
        auto* top = new QHBoxLayout();
        top->setSpacing(px(10));
        if (client.profilePicture && !client.profilePicture->isEmpty()) {
            top->addWidget(new NetAvatar(client.profilePicture, pxF(22)));
        } else {
            auto* initial = new TintedBox(DashLook{dashTint(AppColors::primary(), 0.15), QColor(), 0, 22});
            initial->setFixedSize(px(44), px(44));
            auto* irow = new QHBoxLayout(initial);
            irow->setContentsMargins(0, 0, 0, 0);
            // Uses the first letter of the trimmed name in upper case, so " mario rossi" gives
            // "M". A name that is empty or only spaces gives "?".
            QLabel* letter = ui::text(client.name.trimmed().isEmpty() ? QStringLiteral("?") : client.name.trimmed().left(1).toUpper(),
                                      ui::TextStyle::of(17, 800, AppColors::primary()));
            irow->addWidget(letter, 0, Qt::AlignCenter);
            top->addWidget(initial);
        }
        QLabel* name = ui::text(client.name, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("actionModalName"));
        name->setMinimumWidth(px(40));
        top->addWidget(name, 1);
        // Closes without a key, unlike the action buttons, so no action is picked.
        top->addWidget(new AppCloseButton([this] { OverlayRoute::pop(this); }));
        col->addLayout(top);
        col->addWidget(ui::hairline());

        // Two statuses, at_risk and inactive, share the red look and the at-risk label. Anything
        // else, an empty or unknown status included, is shown as active.
        const bool risky = client.status == QLatin1String("at_risk") || client.status == QLatin1String("inactive");
        const QColor statusInk = risky ? ClientColors::danger() : ClientColors::success();
        auto* status = new TintedBox(DashLook{ClientColors::fg(0.04), QColor(), 0, 14});
        auto* srow = new QHBoxLayout(status);
        ui::padding(srow, 14, 10);
        srow->setSpacing(px(8));
        auto* caption = new QVBoxLayout();
        caption->setSpacing(px(3));
        ui::TextStyle caps = ui::TextStyle::of(10, 800, ClientColors::textSecondary());
        caps.letterSpacing = 1.4;
        caption->addWidget(ui::text(QStringLiteral("STATO"), caps));
        auto* line = new QHBoxLayout();
        line->setSpacing(px(6));
        line->addWidget(ui::dot(8, statusInk));
        QLabel* statusLabel = ui::text(risky ? AppLang::t(QStringLiteral("A Rischio")) : AppLang::t(QStringLiteral("Attivo")),
                                       ui::TextStyle::of(13.5, 700, statusInk));
        statusLabel->setObjectName(QStringLiteral("actionModalStatus"));
        // Keeps the ink readable from outside as a property of the label, without having to take
        // its style apart.
        statusLabel->setProperty("statusColor", statusInk);
        line->addWidget(statusLabel);
        line->addStretch();
        caption->addLayout(line);
        srow->addLayout(caption, 1);
        auto* stats = new TintedBox(DashLook{ClientColors::fg(0.06), QColor(), 0, 999});
        auto* strow = new QHBoxLayout(stats);
        ui::padding(strow, 10, 5);
        strow->setSpacing(px(5));
        strow->addWidget(new IconsaxIcon(QStringLiteral("chart"), 13, ClientColors::textSecondary()));
        strow->addWidget(ui::text(AppLang::t(QStringLiteral("Statistiche")), ui::TextStyle::of(11.5, 600, ClientColors::textSecondary())));
        srow->addWidget(stats, 0, Qt::AlignVCenter);
        col->addWidget(status);

        // The key does double duty: it names the button, as in action_details, and it is the
        // result the overlay closes with. Each key must therefore match a branch in
        // _showClientActionModal; one without a branch would close the card and do nothing.
        const auto add = [this, col](const QString& label, const QString& icon, bool highlighted, const QString& key) {
            col->addWidget(dashModalButton(label, icon, highlighted, [this, key] { OverlayRoute::pop(this, key); }, QStringLiteral("action_") + key));
        };
        add(AppLang::t(QStringLiteral("Visualizza Dettagli")), QStringLiteral("profile"), false, QStringLiteral("details"));
        add(AppLang::t(QStringLiteral("Vedi Programma")), QStringLiteral("dumbbell"), false, QStringLiteral("program"));
        add(AppLang::t(QStringLiteral("Prenota Appuntamento")), QStringLiteral("calendar"), false, QStringLiteral("book"));
        add(AppLang::t(QStringLiteral("Messaggia Cliente")), QStringLiteral("conversation-box"), true, QStringLiteral("chat"));
        // Left out rather than disabled, so "share" can be a result only when the caller allowed
        // it.
        if (canShare) add(AppLang::t(QStringLiteral("Condividi con un altro trainer")), QStringLiteral("user-add"), false, QStringLiteral("share"));
    }
    // The width repeats the fixed width set in the constructor, so change both together. The
    // height follows the layout and grows by one button when the share action is there.
    QSize sizeHint() const override { return QSize(px(320), layout()->sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke is kept at half a pixel or more, however small the scaled border width turns
        // out.
        p.setPen(QPen(AppBorder::color(), std::max(0.5, pxF(AppBorder::width()))));
        p.setBrush(ClientColors::surface());
        // A stroke is centred on its path, so half of it would fall outside the widget and be cut
        // off. The inset of half a pixel on each side keeps a one-pixel border whole.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(22), pxF(22));
    }
};

}  // namespace

// ---- Screen ----

TrainerDashboardScreen::TrainerDashboardScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(trainerServiceProvider)) {
    setObjectName(QStringLiteral("trainerDashboard"));
    // Ignored means the screen's size hints do not count: it takes the room it is given and cannot
    // hold the window at a minimum size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // Holds the placeholder, the error view and up to two layouts. The layouts are added when
    // first needed, so pages are picked by pointer rather than by index.
    m_stack = new QStackedWidget(this);
    page_focus::keepThroughPageChange(m_stack);
    col->addWidget(m_stack);

    // The first load's placeholder.
    auto* shimmerInner = new QWidget();
    auto* shimmerCol = new QVBoxLayout(shimmerInner);
    ui::padding(shimmerCol, 24);
    ui::spacing(shimmerCol, 12);
    shimmerCol->addWidget(new ShimmerBox(160, 26, 8));
    for (int i = 0; i < 6; ++i) shimmerCol->addWidget(ShimmerBox::filling(46, 10));
    shimmerCol->addStretch();
    m_loadingView = new ShimmerWrap(shimmerInner);
    m_loadingView->setObjectName(QStringLiteral("trainerDashboardShimmer"));
    m_stack->addWidget(m_loadingView);

    LoadErrorView::Options errorLook;
    errorLook.messageName = QStringLiteral("trainerDashboardErrorText");
    errorLook.retryName = QStringLiteral("trainerDashboardRetry");
    // Made with no message, because the watch below sets the text anew on each failure.
    m_errorView = new LoadErrorView(QString(), errorLook);
    m_errorView->setObjectName(QStringLiteral("trainerDashboardError"));
    // Retry only marks the data as stale. The views are not switched here; the watch below does
    // that when the provider reports its next state.
    connect(m_errorView, &LoadErrorView::retryRequested, this, [this] { m_container.invalidate(trainerDataProvider); });
    m_stack->addWidget(m_errorView);

    // Set up after the stack, the placeholder and the error view, since the callback uses all
    // three. A value is tested before an error, so a state that carries both still shows the
    // clients instead of the error page.
    m_container.watch(trainerDataProvider, this, [this](const core::AsyncValue<TrainerProfile>& v) {
        if (v.hasValue()) {
            // Stored before onBundle runs, because onBundle returns early while the screen is
            // hidden. The stored bundle is then picked up by showEvent.
            m_bundle = v.value();
            onBundle();
            return;
        }
        if (v.hasError()) {
            bool expired = false;
            try {
                // An exception_ptr can only be inspected by throwing it again. Errors that are not
                // HttpError land in the second handler and leave expired false.
                std::rethrow_exception(v.error());
            } catch (const http::HttpError& e) {
                // A 401 is the one status treated as an expired session. It changes the message
                // and takes the retry button away.
                expired = e.statusCode() == 401;
            } catch (...) {
            }
            m_errorView->setMessage(expired ? AppLang::t(QStringLiteral("Sessione scaduta. Reindirizzamento al login..."))
                                            : loadFailureText(v.error(), AppLang::tArgs(QStringLiteral("Errore di caricamento [{c}]"),
                                                                                        {{QStringLiteral("c"), shortErrorCode(v.error())}})));
            // Set in both directions because the view is reused: after a 401 hid the button, a
            // later failure of another kind has to bring it back.
            m_errorView->retryButton()->setVisible(!expired);
            m_stack->setCurrentWidget(m_errorView);
            return;
        }
        // Reached with neither a value nor an error, as during the first load.
        m_stack->setCurrentWidget(m_loadingView);
    });
    // Runs beside the bundle's load, and either may finish first. If the direct hires come first,
    // refreshLists returns for lack of a bundle and the later onBundle reads m_directRows; if they
    // come last, they refresh the lists themselves.
    _loadDirectHire();
}

TrainerDashboardScreen::~TrainerDashboardScreen() = default;

// Follows m_desktop, so it must be asked after that flag is set. The field belongs to a layout
// that may not be built yet, hence the null test in chooseLayout.
AppSearchField* TrainerDashboardScreen::searchField() const { return m_desktop ? m_desktopSearch : m_mobileSearch; }

// A scope being switched to wins over the one in the bundle, so the controls react at the tap.
// With a bundle saying false and a pending true, the answer is true until the pending value is
// cleared. With neither, it is false.
bool TrainerDashboardScreen::effectiveViewAll() const {
    if (m_pendingScope) return *m_pendingScope;
    return m_bundle && m_bundle->viewAllClients;
}

QString TrainerDashboardScreen::allScopeLabel() const {
    const AuthState auth = m_container.read(authProvider);
    // With nobody signed in, the label is made for zero gyms.
    return tc::allScopeLabel(auth.user ? int(auth.user->gyms.size()) : 0);
}

// The cards merge the bundle's clients with the direct hires before search and filter are applied,
// so both kinds are narrowed by the same rules.
QList<tc::ClientEntry> TrainerDashboardScreen::mobileEntries() const {
    if (!m_bundle) return {};
    return tc::filterUnified(tc::buildUnifiedClientList(m_bundle->clients, m_directRows), m_search, m_filterKey);
}

// Works on the bundle's clients alone; the direct hires appear only in the cards of the narrow
// layout.
QList<TrainerClient> TrainerDashboardScreen::desktopClients() const {
    if (!m_bundle) return {};
    return tc::filterClients(m_bundle->clients, m_search, m_filterKey);
}

// Counted before search and filter, so the numbers in the mobile filter menu do not shrink while
// the trainer types.
tc::MobileCounts TrainerDashboardScreen::counts() const {
    if (!m_bundle) return {};
    return tc::mobileCounts(tc::buildUnifiedClientList(m_bundle->clients, m_directRows));
}

// Reached from three places: a new bundle, the screen being shown, and a resize that crosses from
// one layout to the other.
void TrainerDashboardScreen::onBundle() {
    // Laid out for the window it is shown in (showEvent comes back here).
    if (!isVisible()) return;
    // The page pointers are noted before chooseLayout so that a page built by that call can be
    // told from one that was kept. Only a new page gets the staged first paint below.
    QWidget* const desktopBefore = m_desktopPage;
    QWidget* const mobileBefore = m_mobilePage;
    chooseLayout();
    m_stack->setCurrentWidget(m_desktop ? m_desktopPage : m_mobilePage);
    // A layout made now: the window's next paint draws its frame, search and
    // counts; the client list (every row's texts shaped for the first time)
    // is drawn on the turn after it. Its place, focus and names are there at once.
    const bool made = m_desktop ? m_desktopPage != desktopBefore : m_mobilePage != mobileBefore;
    if (made) ui::paintInTurns(this, {m_desktop ? static_cast<QWidget*>(m_rows) : static_cast<QWidget*>(m_cards)});
}

void TrainerDashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Lays out a bundle that arrived while the screen was hidden, and refreshes an existing layout
    // when the screen comes back.
    if (m_bundle) onBundle();
}

void TrainerDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a bundle the placeholder or the error view is up, and those need no choice of
    // layout.
    if (!m_bundle) return;
    const QWidget* win = window();
    // Compares the layout the window now calls for with the one in use, so an ordinary resize
    // rebuilds nothing. The window's width decides, not this widget's, so panels beside the screen
    // do not affect the choice.
    if (desktopFor(win ? WindowMetrics::logicalWidth(win) : width()) != m_desktop) onBundle();
}

void TrainerDashboardScreen::chooseLayout() {
    const QWidget* win = window();
    // Set first, because searchField and refreshLists below both read this flag to know which
    // layout they serve.
    m_desktop = desktopFor(win ? WindowMetrics::logicalWidth(win) : width());
    // Each layout is built at most once and then kept, so returning to it keeps its widgets. Since
    // the hidden one is not kept fully up to date, the refresh calls below run on each switch.
    if (m_desktop && !m_desktopPage) buildDesktop();
    if (!m_desktop && !m_mobilePage) buildMobile();
    // The search text follows the trainer from one layout to the other.
    if (AppSearchField* field = searchField(); field && field->input()->text().toLower() != m_search) field->setText(m_search);
    refreshLists();
    if (m_desktop) {
        refreshDesktopChrome();
        refreshRightPane();
    } else {
        refreshMobileChrome();
    }
}

void TrainerDashboardScreen::setSearchText(const QString& text) {
    const QString lower = text.toLower();
    // The search is stored in lower case, so a change of capitals alone does no work. The same
    // test stops the echo when chooseLayout copies the stored text into the other layout's field.
    if (lower == m_search) return;
    m_search = lower;
    refreshLists();
}

// The key is shared by both layouts. The lists refresh only for the one in use, while the filter
// buttons and chips are updated in each layout that exists.
void TrainerDashboardScreen::setFilterKey(const QString& key) {
    m_filterKey = key;
    refreshLists();
    if (m_desktopPage) refreshDesktopChrome();
    if (m_mobilePage) refreshMobileChrome();
}

// Fills only the list on show. The other list may hold old entries until chooseLayout calls this
// again after a switch.
void TrainerDashboardScreen::refreshLists() {
    if (!m_bundle) return;
    const QString emptyText = m_search.isEmpty() ? AppLang::t(QStringLiteral("Nessun cliente")) : AppLang::t(QStringLiteral("Nessun risultato"));
    if (m_rows && m_desktop) {
        const QList<TrainerClient> clients = desktopClients();
        QList<tc::ClientEntry> entries;
        entries.reserve(clients.size());
        for (const TrainerClient& c : clients) entries.append({c, false});
        m_rows->clientModel()->setEntries(std::move(entries));
        // Selection is kept by id and applied again after the entries are replaced, so it does not
        // depend on the client's row number. No selection is passed as an empty id.
        m_rows->clientModel()->setSelectedId(m_selected ? m_selected->id : QString());
        m_rowsEmpty->setText(emptyText);
        // List and message are shown in turn: one is visible exactly when the other is hidden.
        m_rowsEmpty->setVisible(clients.isEmpty());
        m_rows->setVisible(!clients.isEmpty());
    }
    if (m_cards && !m_desktop) {
        QList<tc::ClientEntry> entries = mobileEntries();
        // Read before the move on the next line, after which the local list can no longer tell
        // whether it was empty.
        const bool none = entries.isEmpty();
        m_cards->clientModel()->setEntries(std::move(entries));
        m_cardsEmpty->setText(emptyText);
        m_cardsEmpty->setVisible(none);
        m_cards->setVisible(!none);
    }
}

// Keeps a copy of the client, and the right pane draws from that copy rather than from the list.
// The list is marked only if it has been built.
void TrainerDashboardScreen::selectClient(const TrainerClient& client) {
    m_selected = client;
    if (m_rows) m_rows->clientModel()->setSelectedId(client.id);
    refreshRightPane();
}

// The selection is reset before refreshRightPane, which reads it to bring the placeholder back.
// The client pane is left in place for the next selection.
void TrainerDashboardScreen::clearSelection() {
    m_selected.reset();
    if (m_rows) m_rows->clientModel()->setSelectedId(QString());
    refreshRightPane();
}

// ---- Desktop ----

void TrainerDashboardScreen::buildDesktop() {
    // Made without a parent; adding it to the stack at the end hands over ownership. Counts,
    // button states and rows start out blank and are filled by the refresh methods, so this must
    // be followed by them.
    m_desktopPage = new QWidget();
    m_desktopPage->setObjectName(QStringLiteral("trainerDashboardDesktop"));
    // A layout kept for later never holds the window at its own minimum width.
    m_desktopPage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* page = new QVBoxLayout(m_desktopPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* band = new QHBoxLayout();
    ui::padding(band, 24, 20, 24, 16);
    auto* titles = new QWidget();
    // The band is padded by 24 on the left, so a width of 380 less 24 ends the titles where the
    // 380-wide list panel below ends. Subtracting two scaled values, instead of scaling 356, keeps
    // the edges together when scaling rounds.
    titles->setFixedWidth(px(380) - px(24));
    auto* tcol = new QVBoxLayout(titles);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(px(2));
    tcol->addWidget(ui::text(AppLang::t(QStringLiteral("Utenti")), ui::TextStyle::of(24, 900, ClientColors::textPrimary())));
    tcol->addWidget(ui::text(AppLang::t(QStringLiteral("Gestisci i tuoi clienti")), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
    // The own shifts of the coming days, flush with the band's bottom.
    QVariantMap shiftValues;
    shiftValues.insert(QStringLiteral("bottomGap"), 0.0);
    // The slot can yield no widget. The spacing is added inside this test so that no gap is left
    // then.
    if (QWidget* shifts = DashboardSlots::build(QString::fromLatin1(dashboard_slot::myShiftsCard), DashboardSlotArgs{m_container, shiftValues})) {
        tcol->addSpacing(px(10));
        tcol->addWidget(shifts);
    }
    band->addWidget(titles, 0, Qt::AlignTop);
    band->addStretch();
    page->addLayout(band);
    page->addWidget(ui::hairline());

    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    auto* listPanel = new QWidget();
    listPanel->setObjectName(QStringLiteral("trainerClientPanel"));
    listPanel->setFixedWidth(px(380));
    auto* lcol = new QVBoxLayout(listPanel);
    ui::padding(lcol, 14, 14, 14, 12);
    lcol->setSpacing(px(10));
    auto* countsRow = new QHBoxLayout();
    m_counts = ui::text(QString(), ui::TextStyle::of(11, 600, ClientColors::textSecondary()));
    // Lets the counts become narrower than their text, so the invite button beside them keeps its
    // full size.
    m_counts->setMinimumWidth(px(60));
    m_counts->setObjectName(QStringLiteral("clientCounts"));
    countsRow->addWidget(m_counts, 1);
    auto* invite = new AppActionButton(AppLang::t(QStringLiteral("Link invito")), [this] { openInviteLink(); }, AppActionVariant::primary);
    invite->setObjectName(QStringLiteral("inviteLinkButton"));
    invite->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    countsRow->addWidget(invite);
    lcol->addLayout(countsRow);
    auto* filter = new FilterLinesButton([this] { _openDesktopFilterMenu(); });
    filter->setObjectName(QStringLiteral("desktopFilterButton"));
    // Kept as the anchor for the filter menu and so that refreshDesktopChrome can update its state
    // and tooltip. The button itself is passed to the search field.
    m_desktopFilter = filter;
    m_desktopSearch = new AppSearchField(AppLang::t(QStringLiteral("Cerca clienti...")), [this](const QString& t) { setSearchText(t); }, filter);
    m_desktopSearch->setObjectName(QStringLiteral("desktopClientSearch"));
    lcol->addWidget(m_desktopSearch);
    m_rows = new TrainerClientListView(false);
    // One tap selects the client for the pane on the right; a double tap opens the action card
    // instead.
    m_rows->onTap = [this](const TrainerClient& c) { selectClient(c); };
    m_rows->onDoubleTap = [this](const TrainerClient& c) { _showClientActionModal(c); };
    lcol->addWidget(m_rows, 1);
    m_rowsEmpty = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    m_rowsEmpty->setObjectName(QStringLiteral("clientRowsEmpty"));
    m_rowsEmpty->setAlignment(Qt::AlignCenter);
    // Hidden until refreshLists knows whether there are rows. It has the same stretch as the list,
    // so it fills the same room when it takes the list's place.
    m_rowsEmpty->hide();
    lcol->addWidget(m_rowsEmpty, 1);
    lcol->addWidget(ui::hairline());
    auto* scopes = new QHBoxLayout();
    scopes->setSpacing(px(8));
    m_scopeMine = new AppActionButton(AppLang::t(QStringLiteral("Solo i miei")), [this] { _setClientScope(false); });
    m_scopeMine->setObjectName(QStringLiteral("scopeMine"));
    // The label depends on the signed-in user's gyms, so refreshDesktopChrome sets it again later.
    m_scopeAll = new AppActionButton(allScopeLabel(), [this] { _setClientScope(true); });
    m_scopeAll->setObjectName(QStringLiteral("scopeAll"));
    scopes->addWidget(m_scopeMine, 1);
    scopes->addWidget(m_scopeAll, 1);
    lcol->addLayout(scopes);
    row->addWidget(listPanel);
    auto* vline = new QWidget();
    vline->setFixedWidth(1);
    vline->setAutoFillBackground(true);
    QPalette vp = vline->palette();
    vp.setColor(QPalette::Window, ClientColors::fg(0.08));
    vline->setPalette(vp);
    row->addWidget(vline);

    m_rightPane = new QStackedWidget();
    m_rightPane->setObjectName(QStringLiteral("trainerRightPane"));
    m_placeholder = buildSelectionPlaceholder();
    m_rightPane->addWidget(m_placeholder);
    // Starts out empty. The header, the line and the panel are added by refreshRightPane at the
    // first selection, so none of them is made for a trainer who selects nobody.
    m_clientPane = new QWidget();
    m_clientPaneLayout = new QVBoxLayout(m_clientPane);
    m_clientPaneLayout->setContentsMargins(0, 0, 0, 0);
    m_clientPaneLayout->setSpacing(0);
    m_rightPane->addWidget(m_clientPane);
    row->addWidget(m_rightPane, 1);
    page->addLayout(row, 1);
    m_stack->addWidget(m_desktopPage);
}

// The stretches above and below the content keep it in the middle of the pane at any height.
QWidget* TrainerDashboardScreen::buildSelectionPlaceholder() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("clientSelectionPlaceholder"));
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    col->addWidget(new AppAnyIcon(AppIcons::users, std::nullopt, 40, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
    col->addSpacing(px(10));
    QLabel* title = ui::text(AppLang::t(QStringLiteral("Seleziona un cliente")), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    QLabel* line = ui::text(AppLang::t(QStringLiteral("Scegli un cliente dalla lista per vedere\nil suo split e i suoi dati.")),
                            ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    line->setAlignment(Qt::AlignCenter);
    col->addWidget(line);
    col->addStretch();
    return box;
}

void TrainerDashboardScreen::refreshDesktopChrome() {
    if (!m_desktopPage || !m_bundle) return;
    // The total is the length of the bundle's list, while the other two figures are fields of the
    // bundle. None of them follows the search or the filter.
    ui::setRichText(m_counts, dashCountsText(int(m_bundle->clients.size()), m_bundle->activeClients, m_bundle->atRiskClients));
    // The cast is unchecked. It holds because buildDesktop stores a FilterLinesButton in this
    // member.
    auto* filter = static_cast<FilterLinesButton*>(m_desktopFilter);
    // The key "all" stands for no filter, so any other key lights the button.
    filter->setActive(m_filterKey != QLatin1String("all"));
    QString tip = AppLang::t(QStringLiteral("Filtri"));
    if (m_filterKey == QLatin1String("with_plan")) tip = AppLang::t(QStringLiteral("Con scheda"));
    filter->setToolTip(tip);
    const bool all = effectiveViewAll();
    m_scopeAll->setLabel(allScopeLabel());
    // The filled look marks the scope in force, taken from effectiveViewAll, so it moves at the
    // tap and not when the server answers.
    m_scopeMine->setVariant(all ? AppActionVariant::neutral : AppActionVariant::primary);
    m_scopeAll->setVariant(all ? AppActionVariant::primary : AppActionVariant::neutral);
    // While a switch runs both buttons are forced off. Afterwards nullopt removes the override
    // instead of forcing them on.
    m_scopeMine->setEnabledOverride(m_switchRunning ? std::optional<bool>(false) : std::nullopt);
    m_scopeAll->setEnabledOverride(m_switchRunning ? std::optional<bool>(false) : std::nullopt);
}

// Built anew for each refresh of the pane. Its buttons capture the client by value, so they act on
// the person the header shows even if the selection has changed since.
QWidget* TrainerDashboardScreen::buildClientHeader(const TrainerClient& client) {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("clientHeader"));
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 24, 14, 20, 14);
    row->setSpacing(px(12));
    row->addWidget(dashAvatar(client, 40, 12));
    auto* col = new QVBoxLayout();
    col->setSpacing(px(3));
    auto* first = new QHBoxLayout();
    first->setSpacing(px(8));
    QLabel* name = ui::text(client.name, ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("clientHeaderName"));
    name->setMinimumWidth(px(40));
    first->addWidget(name);
    // A client whose plan has no badge gets no chip, and the status dot moves up next to the name.
    if (const auto badge = tc::clientPlanBadge(client.plan)) {
        auto* chip = new TintedBox(DashLook{dashTint(badge->color, 0.15), QColor(), 0, 999});
        chip->setObjectName(QStringLiteral("clientHeaderPlan"));
        auto* crow = new QHBoxLayout(chip);
        ui::padding(crow, 8, 2);
        // The ink is worked out for the same 0.15 tint used as the chip's fill above, so the two
        // values have to change together.
        crow->addWidget(ui::text(badge->label, ui::TextStyle::of(11, 700, text_inks::badgeInk(badge->color, 0.15))));
        chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        first->addWidget(chip);
    }
    first->addWidget(ui::dot(7, tc::statusColor(client.status)));
    first->addStretch();
    col->addLayout(first);
    QLabel* seen = ui::text(dashLastSession(client.lastSeen), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    seen->setObjectName(QStringLiteral("clientHeaderSeen"));
    col->addWidget(seen);
    row->addLayout(col, 1);
    auto* message = new AppActionButton(AppLang::t(QStringLiteral("Messaggio")), [this, client] { _openChatWithClient(client); });
    message->setObjectName(QStringLiteral("clientHeaderMessage"));
    message->setIcon(AppIcons::message);
    row->addWidget(message);
    auto* more = new DashMoreButton([this, client] { _showClientActionModal(client); });
    more->setObjectName(QStringLiteral("clientHeaderMore"));
    more->setTip(AppLang::t(QStringLiteral("Altro")));
    row->addWidget(more);
    auto* close = new AppCloseButton([this] { clearSelection(); });
    close->setObjectName(QStringLiteral("clientHeaderClose"));
    row->addWidget(close);
    return header;
}

void TrainerDashboardScreen::refreshRightPane() {
    // The pane exists only once the desktop layout is built; until then a selection is just
    // remembered.
    if (!m_rightPane) return;
    if (!m_selected) {
        m_rightPane->setCurrentWidget(m_placeholder);
        return;
    }
    // The header is replaced each time, while the panel below it is kept and given the new client.
    // The old header leaves the layout first, so it cannot take room beside the new one.
    if (m_header) {
        m_clientPaneLayout->removeWidget(m_header);
        ui::discard(m_header);
    }
    m_header = buildClientHeader(*m_selected);
    // Position 0 keeps the header on top, since from the second selection on the line and the
    // panel are already in the layout.
    m_clientPaneLayout->insertWidget(0, m_header);
    // The dividing line is added together with the panel, once only. Added on each call, the lines
    // would pile up.
    if (!m_panel) {
        m_clientPaneLayout->addWidget(ui::hairline());
        m_panel = new ClientWorkoutLogPanel(m_container, *m_selected, m_service, false);
        m_clientPaneLayout->addWidget(m_panel, 1);
    } else {
        m_panel->setClient(*m_selected);
    }
    m_rightPane->setCurrentWidget(m_clientPane);
}

// ---- Mobile ----

void TrainerDashboardScreen::buildMobile() {
    m_mobilePage = new QWidget();
    m_mobilePage->setObjectName(QStringLiteral("trainerDashboardMobile"));
    m_mobilePage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* col = new QVBoxLayout(m_mobilePage);
    // Free space under the invite button: the console's bottom bar floats there.
    ui::padding(col, 16, 14, 16, AppBottomNav::kPageEndRoom);
    col->setSpacing(px(10));
    // Today's shifts first; the strip takes no room when there are none.
    if (QWidget* today = DashboardSlots::build(QString::fromLatin1(dashboard_slot::todayShiftStrip), DashboardSlotArgs{m_container, {}})) {
        auto* todayRow = new QHBoxLayout();
        // The same 150 as on the search row below, so the strip also stays clear of the buttons
        // that float over the corner.
        todayRow->setContentsMargins(0, 0, px(150), 0);
        todayRow->addWidget(today);
        col->addLayout(todayRow);
    }
    auto* filter = new FilterLinesButton([this] { _openMobileFilterMenu(); });
    filter->setObjectName(QStringLiteral("mobileFilterButton"));
    m_mobileFilter = filter;
    m_mobileSearch = new AppSearchField(AppLang::t(QStringLiteral("Cerca clienti...")), [this](const QString& t) { setSearchText(t); }, filter);
    m_mobileSearch->setObjectName(QStringLiteral("mobileClientSearch"));
    // The console floats its notification, message and account buttons over
    // the page's top right corner on compact windows: the search keeps clear.
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(0, 0, px(150), 0);
    searchRow->addWidget(m_mobileSearch);
    col->addLayout(searchRow);
    m_chips = new QWidget();
    m_chips->setObjectName(QStringLiteral("mobileFilterChips"));
    // The pointer need not be kept: giving m_chips as parent installs the layout on it, and
    // refreshMobileChrome gets it back through m_chips->layout().
    new WrapLayout(px(8), px(8), m_chips);
    col->addWidget(m_chips);
    m_cards = new TrainerClientListView(true);
    // There is no pane beside the cards, so a single tap goes straight to the action card.
    m_cards->onTap = [this](const TrainerClient& c) { _showClientActionModal(c); };
    // Shift+R over the list reloads the clients and the direct hires together.
    col->addWidget(new RefreshShortcut([this] { _refreshMobile(); }, m_cards), 1);
    m_cardsEmpty = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    m_cardsEmpty->setObjectName(QStringLiteral("clientCardsEmpty"));
    m_cardsEmpty->setAlignment(Qt::AlignCenter);
    m_cardsEmpty->hide();
    col->addWidget(m_cardsEmpty, 1);
    auto* invite = new AppActionButton(AppLang::t(QStringLiteral("Invita un cliente con un link")), [this] { openInviteLink(); });
    invite->setObjectName(QStringLiteral("mobileInviteButton"));
    col->addWidget(invite);
    m_stack->addWidget(m_mobilePage);
}

void TrainerDashboardScreen::refreshMobileChrome() {
    if (!m_mobilePage || !m_bundle) return;
    const bool all = effectiveViewAll();
    // Either the wider scope or a filter lights the button, because the mobile menu holds both
    // choices. The desktop button looks at the filter alone.
    static_cast<FilterLinesButton*>(m_mobileFilter)->setActive(all || m_filterKey != QLatin1String("all"));
    QLayout* wrap = m_chips->layout();
    // takeAt passes ownership of the item to the caller and moves the rest up, so taking position
    // 0 repeatedly ends with null once the layout is empty. The item is deleted here, but its
    // widget goes to ui::discard, since this rebuild can be set off by a tap on one of these very
    // chips.
    while (QLayoutItem* item = wrap->takeAt(0)) {
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    // Tapping a chip undoes what it stands for: this one goes back to the trainer's own clients,
    // the next one back to the filter "all".
    if (all) wrap->addWidget(dashFilterChip(allScopeLabel(), [this] { _setClientScope(false); }, QStringLiteral("scopeChip")));
    if (m_filterKey != QLatin1String("all"))
        wrap->addWidget(dashFilterChip(tc::filterLabel(m_filterKey), [this] { setFilterKey(QStringLiteral("all")); }, QStringLiteral("filterChip")));
    // An empty row would still take up the column's spacing, so it is hidden when there are no
    // chips.
    m_chips->setVisible(all || m_filterKey != QLatin1String("all"));
}

QCoro::Task<void> TrainerDashboardScreen::_openMobileFilterMenu() {
    // Becomes null if the screen is destroyed while the menu is open.
    QPointer<TrainerDashboardScreen> self(this);
    const bool all = effectiveViewAll();
    // Taken once as the menu opens; data that arrives while it is open does not change the figures
    // shown.
    const tc::MobileCounts n = counts();
    const QColor accent = AppColors::primary();
    const auto marked = [&](bool on) {
        CtxMenuRowOptions o;
        if (on) o.color = accent;
        return o;
    };
    QList<AppMenuEntry> entries;
    entries << ctxMenuTitle(AppLang::t(QStringLiteral("Chi vedo")));
    // Scopes and filters share one menu and so one result. The "scope:" prefix tells them apart,
    // because any value without a known prefix is taken as a filter key below.
    entries << ctxMenuRow(AppLang::t(QStringLiteral("Solo i miei")), QStringLiteral("scope:mine"), marked(!all));
    entries << ctxMenuRow(allScopeLabel(), QStringLiteral("scope:all"), marked(all));
    entries << ctxMenuDivider() << ctxMenuTitle(AppLang::t(QStringLiteral("Stato")));
    // Adds one status row: "active" with 9 clients shows its label followed by " · 9" and returns
    // "active". The row whose key equals the current filter gets the accent colour.
    const auto status = [&](const char* key, int count) {
        const QString k = QString::fromLatin1(key);
        entries << ctxMenuRow(tc::filterLabel(k) + QStringLiteral(" · ") + QString::number(count), k, marked(m_filterKey == k));
    };
    status("all", n.total);
    status("active", n.active);
    status("inactive", n.inactive);
    // The row for direct hires is offered only when there are some.
    if (n.direct > 0) status("direct", n.direct);
    const QRect at = menuBelow(m_mobileFilter);
    const std::optional<AppMenuConstraints> limits = AppMenuConstraints{220, 300};
    const std::optional<QVariant> picked = co_await showAppMenu(m_mobileFilter, entries, at, limits);
    // Stops when the screen is gone or the menu was closed without a choice; the filter and scope
    // then stay as they were.
    if (!self || !picked) co_return;
    const QString value = picked->toString();
    if (value == QLatin1String("scope:mine")) _setClientScope(false);
    else if (value == QLatin1String("scope:all")) _setClientScope(true);
    else setFilterKey(value);
}

QCoro::Task<void> TrainerDashboardScreen::_openDesktopFilterMenu() {
    QPointer<TrainerDashboardScreen> self(this);
    // The scope is not listed, because the wide layout has its own two buttons for it. The first
    // of each pair is the key handed to setFilterKey.
    QList<QPair<QVariant, QString>> choices{{QStringLiteral("all"), AppLang::t(QStringLiteral("Tutti"))},
                                            {QStringLiteral("with_plan"), AppLang::t(QStringLiteral("Con scheda"))}};
    AnchoredMenuOptions options;
    options.selected = QVariant(m_filterKey);
    const std::optional<QVariant> picked = co_await showAnchoredMenu(m_desktopFilter, choices, options);
    if (!self || !picked) co_return;
    setFilterKey(picked->toString());
}

// ---- Requests ----

QCoro::Task<void> TrainerDashboardScreen::_loadDirectHire() {
    QPointer<TrainerDashboardScreen> self(this);
    // A share held by the coroutine keeps the service alive until the reply, even if the screen
    // goes away first.
    const std::shared_ptr<TrainerService> service = m_service;
    QList<QJsonObject> rows;
    // Tells a failed request from one that returned no rows. A failure is only logged and leaves
    // the rows already held, while an empty reply replaces them.
    bool ok = false;
    try {
        rows = co_await service->getDirectHireClients();
        ok = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Trainer] direct-hire clients: %1").arg(QString::fromUtf8(e.what())));
    }
    // The screen is tested first because the next lines write to its members, which must not
    // happen after it is destroyed.
    if (!self || !ok) co_return;
    m_directRows = rows;
    refreshLists();
    if (m_mobilePage) refreshMobileChrome();
}

QCoro::Task<void> TrainerDashboardScreen::_refreshMobile() {
    QPointer<TrainerDashboardScreen> self(this);
    core::ProviderContainer& c = m_container;
    // Invalidated before the future is taken, so the wait below is for the new load and not for
    // the data already held.
    c.invalidate(trainerDataProvider);
    QCoro::Task<TrainerProfile> bundle = c.future(trainerDataProvider);
    // Both loads are started before either is awaited, so they run side by side and the refresh
    // lasts as long as the slower one.
    QCoro::Task<void> direct = _loadDirectHire();
    try {
        // A failure is swallowed here because the constructor's watch already reports it on the
        // screen. Letting it out would also skip the wait for the direct hires.
        co_await std::move(bundle);
    } catch (const std::exception&) {
    }
    co_await std::move(direct);
}

QCoro::Task<void> TrainerDashboardScreen::_setClientScope(bool viewAll) {
    // One switch at a time. The flag is set before the first wait, so a second tap returns here;
    // this also covers the mobile chip and menu, which are not disabled meanwhile.
    if (m_switchRunning) co_return;
    QPointer<TrainerDashboardScreen> self(this);
    m_switchRunning = true;
    // From here on effectiveViewAll gives the new scope, and the two refreshes below show it
    // before the request is sent.
    m_pendingScope = viewAll;
    if (m_desktopPage) refreshDesktopChrome();
    if (m_mobilePage) refreshMobileChrome();
    // The container and the service are held in locals, so the steps between the waits do not go
    // through members of a screen that may be gone.
    core::ProviderContainer& c = m_container;
    const std::shared_ptr<TrainerService> service = m_service;
    std::optional<QString> failure;
    try {
        // The setting must be stored before the reload is asked for, or the new list could still
        // be made for the old scope.
        co_await service->setViewAllClients(viewAll);
        c.invalidate(trainerDataProvider);
        // Waiting for the reload keeps the pending scope until the bundle carries the new one.
        // Cleared earlier, it would let the buttons jump back to the old scope for a moment.
        co_await c.future(trainerDataProvider);
    } catch (...) {
        // Only the text is kept here, because the toast needs the screen and that is tested after
        // the handler.
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        // Dropping the pending scope makes the controls fall back to what the bundle says.
        m_pendingScope.reset();
        showAppToast(this, dashScopeError(*failure), ToastOptions::errorIf(true));
    }
    // Both members are cleared before the refreshes, which read them to enable the buttons and
    // mark the scope in force.
    m_switchRunning = false;
    m_pendingScope.reset();
    if (m_desktopPage) refreshDesktopChrome();
    if (m_mobilePage) refreshMobileChrome();
}

// The client is taken by value, since a reference could dangle once the caller has returned and
// the coroutine is still waiting.
QCoro::Task<void> TrainerDashboardScreen::_openChatWithClient(TrainerClient client) {
    QPointer<TrainerDashboardScreen> self(this);
    const std::shared_ptr<ClientService> chats = m_container.read(clientServiceProvider);
    std::optional<QString> failure;
    QJsonObject conversation;
    try {
        const QJsonArray all = co_await chats->getConversations(false);
        // Picks the existing conversation or makes a new one while still inside the try, so the
        // sheet is opened by one path in both cases.
        conversation = dashConversationFor(all, client);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Without the list no conversation is opened: going on could start a new one beside one that
    // already exists.
    if (failure) {
        showAppToast(this, dashChatError(*failure));
        co_return;
    }
    co_await showChatSheet(this, m_container, conversation);
}

bool TrainerDashboardScreen::_canShareClient(const TrainerClient& client) const {
    const AuthState auth = m_container.read(authProvider);
    // With nobody signed in there is no id or role to judge by, so sharing is not offered.
    if (!auth.user) return false;
    return tc::canShareClient(auth.user->id, auth.user->role, client);
}

// On a wide window this opens the record sheet, as the right pane already covers the rest; on a
// narrow one it opens a page in place. The width is measured anew rather than read from m_desktop.
void TrainerDashboardScreen::openClientDetails(const TrainerClient& client) {
    const QWidget* win = window();
    if (desktopFor(win ? WindowMetrics::logicalWidth(win) : width())) {
        dashOpenRecord(this, m_container, client);
        return;
    }
    pushInPlace<bool>(this, new ClientDetailsMobilePage(m_container, client, m_service));
}

void TrainerDashboardScreen::openClientProgramme(const TrainerClient& client) {
    // That client's "Allenamenti" tab: the assigned split and the weeks ahead.
    const QWidget* win = window();
    if (desktopFor(win ? WindowMetrics::logicalWidth(win) : width())) {
        // Selecting comes first because it creates the panel when there is none yet. The tab is
        // set afterwards, since a reused panel may have been left on another one.
        selectClient(client);
        if (m_panel) m_panel->setCurrentTab(0);
        return;
    }
    // The page is not kept in a member. Its tab is chosen before it is pushed, so it first appears
    // on the right one.
    auto* page = new ClientDetailsMobilePage(m_container, client, m_service);
    if (auto* panel = page->findChild<ClientWorkoutLogPanel*>()) panel->setCurrentTab(0);
    pushInPlace<bool>(this, page);
}

// Returns at once and leaves the sheet running on its own, so it can be called from a plain tap
// handler.
void TrainerDashboardScreen::openInviteLink() { platform::runDetached(showTrainerInviteLinkSheet(this, m_container)); }

QCoro::Task<void> TrainerDashboardScreen::_showClientActionModal(TrainerClient client) {
    QPointer<TrainerDashboardScreen> self(this);
    OverlayHost* host = dialog_detail::hostFor(this);
    // Without an overlay host there is nowhere to show the card, so the call ends with no effect.
    if (!host) co_return;
    dialog_detail::ModalPresentation how;
    // An alpha of 204 out of 255 covers the screen behind with 80% black.
    how.dim = QColor(0, 0, 0, 204);
    how.barrierDismissible = true;
    // Whether sharing is allowed is settled as the card opens and is not asked again when the
    // choice comes back.
    OverlayRoute* route = dialog_detail::presentModal(host, new ClientActionCard(client, _canShareClient(client)), how);
    if (!route) co_return;
    // Waits until the card is closed. A button gives its key; closing without one ends the method
    // at the next test.
    const std::optional<QVariant> picked = co_await route->result();
    if (!self || !picked) co_return;
    const QString key = picked->toString();
    if (key == QLatin1String("details")) {
        openClientDetails(client);
    } else if (key == QLatin1String("program")) {
        openClientProgramme(client);
    } else if (key == QLatin1String("book")) {
        core::Navigator* nav = core::Navigator::of(this);
        // With no navigator or no router around this screen, the choice does nothing.
        if (core::Router* router = nav ? nav->router() : nullptr) router->go(QStringLiteral("/trainer/schedule"));
    } else if (key == QLatin1String("chat")) {
        co_await _openChatWithClient(client);
    } else if (key == QLatin1String("share")) {
        co_await showClientShareSheet(this, m_container, client);
    }
}
