/*
 * Shows one gym's public page and keeps it in step with the backend. load reads the profile as one
 * JSON object into m_profile, and rebuild turns that object, or its absence, into a skeleton, an
 * error view or a body that replaces the previous content in the stack. Follows, likes, saves and
 * deletions patch m_profile, then rebuild the page or update the card concerned. Posts become
 * cards in batches as the scroll nears the end, in the order of the profile's posts array.
 * Requests are coroutines that can outlive the page, so they hold a QPointer to it and test that
 * after waiting, before they touch members again. The expansion and busy flags live on the screen
 * because a rebuild replaces the widgets that show them.
 */
#include "screens/profiles/gym_profile_screen.h"

#include "screens/profiles/followers_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/gym_hours.h"
#include "models/gym_page_rules.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/session_toggles.h"
#include "providers/follow_providers.h"
#include "providers/gym_providers.h"
#include "providers/intent_providers.h"
#include "providers/refresh_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "screens/community/post_by_id_page.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/optimistic_toggle.h"
#include "utils/image_urls.h"
#include "utils/reply_details.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/gym/gym_profile_editor_dialog.h"
#include "widgets/app_anim.h"
#include "widgets/load_error_view.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/community/banner_cta_router.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_card.h"
#include "widgets/account/email_verification.h"
#include "widgets/external_links.h"
#include "widgets/gym/gym_members_sheet.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/page_focus.h"
#include "widgets/community/panel_button.h"
#include "widgets/card_payments/promo_detail_sheet.h"
#include "widgets/skeleton.h"
#include "utils/api_error_text.h"
#include "widgets/shell/surface_openers.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace {

using L1 = QLatin1StringView;

// Callers test the result with isEmpty, so a field whose text comes out empty is treated like one
// that is not there.
QString profileText(const QJsonObject& o, const char* key) { return json::textOf(o.value(L1(key))); }

QLabel* profileLabel(const QString& text, double size, int weight, const QColor& color, const char* name = nullptr) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    // Names, bios and other texts come from the backend. QLabel's default format guesses whether a
    // text is rich text, so without this a bio containing tags would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(QLatin1String(name));
    return label;
}

// One counter: the value above its label, tappable only with an action.
QWidget* gymStat(const QString& value, const QString& label, std::function<void()> onTap, const char* name) {
    auto* box = new ChatTapBox(std::move(onTap));
    box->setObjectName(QLatin1String(name));
    if (box->isTappable()) box->setCursor(Qt::PointingHandCursor);
    auto* column = ui::vbox({});
    QLabel* v = profileLabel(value, 18, 800, ClientColors::textPrimary());
    // The value label gets its own name derived from the counter's: "gymStatMembers" gives
    // "gymStatMembersValue".
    v->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
    v->setAlignment(Qt::AlignCenter);
    QLabel* l = profileLabel(label, 12, 500, ClientColors::textSecondary());
    l->setAlignment(Qt::AlignCenter);
    column->addWidget(v);
    column->addWidget(l);
    box->setLayout(column);
    return box;
}

// Builds a round avatar whose fallback is a letter: the label is handed to NetAvatar, and an empty
// picture is passed as no URL at all. Sizes follow the radius, so a radius of 40 gives an 80 by 80
// box with a letter of size 32.
QWidget* initialAvatar(const QString& picture, const QString& letter, double radius, NetImageSize size) {
    QLabel* initial = ui::text(letter, ui::TextStyle::of(radius * 0.8, 800, AppColors::primary()));
    initial->setAlignment(Qt::AlignCenter);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : resolveImageUrl(picture), radius, size,
                                 colors::withAlpha(AppColors::primary(), 0.15), initial);
    avatar->setFixedSize(px(radius * 2), px(radius * 2));
    return avatar;
}

// "anna" gives "A"; an empty name gives "?", so the avatar has something to draw in either case.
QString letterOf(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

// The week's hours: one row per day, today in the accent colour.
QWidget* openingHoursCard(const GymWeek& week, int today) {
    auto* card = new QWidget();
    card->setObjectName(QStringLiteral("gymHoursCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card, because a style sheet without one would also reach the labels
    // inside it and give each of them the same background and corners.
    card->setStyleSheet(QStringLiteral("#gymHoursCard { background: %1; border-radius: %2px; }")
                            .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                            .arg(px(12)));
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 14, 12);
    column->setSpacing(px(6));
    column->addLayout(ui::hbox({new AppGlyphIcon(AppIcons::calendarPending, 16, AppColors::primary()), ui::gap(8),
                                profileLabel(AppLang::t(QStringLiteral("Orari di apertura")), 14, 700, ClientColors::textPrimary()),
                                ui::stretch()}));
    for (const GymDayHours& d : week) {
        // Keeps the day within 0 to 6 before it is compared with today and used in the object
        // name. The weekday helper counts from 1, so index 0 asks it for day 1 and index 6 for day
        // 7.
        const int index = std::clamp(d.day, 0, 6);
        const bool isToday = index == today;
        const QColor dayColor = isToday ? AppColors::primary() : ClientColors::textPrimary();
        QLabel* name = profileLabel(calendar_names::weekday(index + 1, AppLang::isEnglish(), calendar_names::Form::full, calendar_names::Case::capitalised), 13.5, isToday ? 700 : 500, dayColor);
        // A closed day shows one word in the faintest colour even when it is today, where only the
        // weight changes. An open day joins its two times, and a missing one leaves its side of
        // the dash blank.
        QLabel* hours = d.closed ? profileLabel(AppLang::t(QStringLiteral("Chiuso")), 13.5, isToday ? 700 : 500, ClientColors::textTertiary())
                                 : profileLabel(d.open.value_or(QString()) + QStringLiteral(" – ") + d.close.value_or(QString()), 13.5,
                                            isToday ? 700 : 500, isToday ? AppColors::primary() : ClientColors::textSecondary());
        hours->setObjectName(QStringLiteral("gymHoursDay%1").arg(index));
        column->addLayout(ui::hbox({name, ui::stretch(), hours}));
    }
    return card;
}

// The first four trainers overlapping, then "+n".
QWidget* trainerStackView(const QJsonArray& trainers) {
    // The split between avatars and the "+n" bubble, and the width of the whole strip, come from
    // gym_page::trainerStack; the loop below just places what it decided.
    const gym_page::TrainerStack stack = gym_page::trainerStack(int(trainers.size()));
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("gymTrainerStack"));
    host->setFixedSize(px(stack.width), px(22));
    const QColor ring = ClientColors::background();
    // One extra turn draws the "+n" bubble when trainers are left over: with 4 avatars and 3 more,
    // i runs from 0 to 4 and the last turn takes the else branch.
    for (int i = 0; i < stack.avatars + (stack.more > 0 ? 1 : 0); ++i) {
        QWidget* bubble = nullptr;
        if (i < stack.avatars) {
            const QJsonObject t = trainers.at(i).toObject();
            bubble = initialAvatar(profileText(t, "profile_picture"), letterOf(profileText(t, "username")), 11, NetImageSize::avatarSm);
        } else {
            QLabel* more = profileLabel(QStringLiteral("+%1").arg(stack.more), 9, 800, AppColors::primary());
            more->setAlignment(Qt::AlignCenter);
            more->setObjectName(QStringLiteral("gymTrainerMore"));
            more->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                    .arg(colors::withAlpha(AppColors::primary(), 0.18).name(QColor::HexArgb))
                                    .arg(px(11)));
            bubble = more;
        }
        // The parent is set before the move because setParent puts a widget back at (0, 0).
        // Bubbles are 22 wide but step by 14, so each covers 8 of the one before; a fifth bubble
        // starts at 56 and ends at 78.
        bubble->setParent(host);
        bubble->setFixedSize(px(22), px(22));
        bubble->move(px(14 * i), 0);
        // Added to the style sheet already there, so the "+n" bubble keeps its fill and rounding.
        // The ring has the page's background colour, which makes overlapping bubbles look cut
        // apart.
        bubble->setStyleSheet(bubble->styleSheet() + QStringLiteral("border: %1px solid %2;").arg(px(1.5)).arg(ring.name()));
    }
    return host;
}

// A collapsible section: the header row and its child, built when first expanded.
class GymSection : public QWidget {
public:
    // The section does not keep track of whether it is open. A tap on the header runs onTap, where
    // the screen flips its own flag and calls setExpanded back, so the state survives a rebuild
    // that replaces this widget.
    GymSection(std::function<QWidget*()> makeChild, AppGlyph icon, const QString& title, QWidget* trailing,
               std::function<void()> onTap, const char* name)
        : m_makeChild(std::move(makeChild)) {
        setObjectName(QLatin1String(name));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(px(8));
        auto* header = new ChatTapBox(std::move(onTap));
        header->setObjectName(QLatin1String(name) + QStringLiteral("Header"));
        header->setCursor(Qt::PointingHandCursor);
        auto* line = ui::hbox({new AppGlyphIcon(icon, 18, AppColors::primary()), ui::gap(10),
                               profileLabel(title, 14.5, 700, ClientColors::textPrimary()), ui::stretch()});
        if (trailing) line->addWidget(trailing);
        line->addSpacing(px(8));
        m_chevron = new AppGlyphIcon(AppIcons::chevronDown, 16, ClientColors::textTertiary());
        line->addWidget(m_chevron);
        ui::padding(line, 0, 6);
        header->setLayout(line);
        m_column->addWidget(header);
    }
    // On a shown page the child grows to its height (or shrinks away) while
    // it fades in (or out): 300 ms, ease-out cubic.
    void setExpanded(bool expanded) {
        const bool built = m_child != nullptr;
        // A section that is never opened never builds its child: the call made with false right
        // after construction leaves m_child null and returns a few lines below, after setting the
        // chevron.
        if (expanded && !m_child && m_makeChild) {
            m_child = m_makeChild();
            // Hidden before it joins the layout, so it does not flash at full height and the
            // visibility test below sees a child that still has to open.
            m_child->setVisible(false);
            m_column->addWidget(m_child);
        }
        m_chevron->setGlyph(expanded ? AppIcons::chevronUp : AppIcons::chevronDown);
        if (!m_child) return;
        if (m_motion) m_motion->stop();
        // While the screen builds a page, the section is not visible yet, so an open section is
        // settled at once and a rebuild does not replay the motion. A tap during opening closes
        // from the height reached; a tap during closing finds the child still visible and settles
        // it open directly.
        const bool animate = isVisible() && (built || expanded) && m_child->isVisible() != expanded;
        if (!animate) {
            settle(expanded);
            return;
        }
        // Wrapped content has a height that depends on the width, so it is asked for the section's
        // current width; other content gives its size hint. At least 1, so the target is never
        // zero or negative.
        const int full = std::max(1, m_child->hasHeightForWidth() ? m_child->heightForWidth(width()) : m_child->sizeHint().height());
        const int from = m_child->isVisible() ? m_child->height() : 0;
        auto* fade = new QGraphicsOpacityEffect(m_child);
        fade->setOpacity(expanded ? 0.0 : 1.0);
        // The child takes ownership of the effect and deletes the one it had, so a motion that was
        // interrupted leaves no older effect behind.
        m_child->setGraphicsEffect(fade);
        // Set before the child is made visible, otherwise the first layout would show it at full
        // height for a moment.
        m_child->setMaximumHeight(from);
        m_child->setVisible(true);
        QPointer<QWidget> child(m_child);
        m_motion = AppAnim::run(this, 300, [this, child, from, full, expanded](double t) {
            if (!child) return;
            const int to = expanded ? full : 0;
            // The maximum height is what moves, and the layout follows it. Opening from 0 to a
            // full height of 200 gives 100 at t = 0.5; closing goes from the current height
            // towards 0.
            child->setMaximumHeight(int(std::lround(AppAnim::lerp(from, to, t))));
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect()))
                effect->setOpacity(expanded ? t : 1.0 - t);
            if (t >= 1.0) settle(expanded);
        }, QEasingCurve::OutCubic);
    }

private:
    // Ends a motion or replaces it. Removing the effect and the height limit lets the child take
    // its natural size again when its content or the width changes. It needs m_child to be set,
    // which setExpanded checks before both ways of getting here.
    void settle(bool expanded) {
        m_child->setGraphicsEffect(nullptr);
        m_child->setMaximumHeight(QWIDGETSIZE_MAX);
        m_child->setVisible(expanded);
    }

    // A QPointer, so it reads as null once the animation object is gone and setExpanded does not
    // stop a deleted one.
    QPointer<QVariantAnimation> m_motion;
    std::function<QWidget*()> m_makeChild;
    QVBoxLayout* m_column = nullptr;
    AppGlyphIcon* m_chevron = nullptr;
    // Null until the first expansion. Afterwards it stays, hidden or shown, so reopening reuses
    // the same widget.
    QWidget* m_child = nullptr;
};

}  // namespace

// Builds the parts that last as long as the screen, the title bar and an empty stack, then lets
// rebuild fill the stack. With an initial profile the body shows at once and no request is sent;
// without one the skeleton shows and a first load starts.
GymProfileScreen::GymProfileScreen(core::ProviderContainer& container, Params params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    setObjectName(QStringLiteral("gymProfileScreen"));
    setProperty("surfaceName", QStringLiteral("GymProfileScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The callbacks below can be called after the screen has been closed, so they capture this
    // pointer and test it rather than capturing this.
    QPointer<GymProfileScreen> self(this);
    auto* bar = new QHBoxLayout();
    ui::padding(bar, m_params.showBack ? 8 : 16, 8, 12, 8);
    bar->setSpacing(px(6));
    if (m_params.showBack) {
        // Going back tries four ways in order and stops at the first that applies: the caller's
        // onClose, popping the route this page was pushed on, popping the router, and last the
        // community page when the router has nothing to pop.
        auto* back = PanelButton::glyph(AppIcons::arrowBack, ClientColors::textPrimary(), 20, std::nullopt, ClientColors::fg(0.06), [self] {
            if (!self) return;
            if (self->m_params.onClose) {
                self->m_params.onClose();
                return;
            }
            if (popRoute(self)) return;
            if (core::Router* router = community_open::routerOf(self)) {
                if (router->canPop()) {
                    router->pop();
                } else {
                    router->go(QStringLiteral("/community"));
                }
            }
        });
        back->setObjectName(QStringLiteral("gymProfileBack"));
        back->setToolTip(AppLang::t(QStringLiteral("Indietro")));
        bar->addWidget(back);
    }
    m_title = profileLabel(AppLang::t(QStringLiteral("Palestra")), 18, 800, ClientColors::textPrimary(), "gymProfileTitle");
    bar->addWidget(m_title, 1);
    // The extra actions are ready-made widgets; adding them to the bar gives them to this screen,
    // which then owns them.
    for (QWidget* action : std::as_const(m_params.extraActions)) bar->addWidget(action);
    outer->addLayout(bar);

    auto* stackHost = new QWidget();
    m_stack = new QStackedLayout(stackHost);
    outer->addWidget(stackHost, 1);
    const bool held = m_params.initialProfile.has_value();
    if (held) {
        m_profile = m_params.initialProfile;
        // Cleared before the first rebuild. The ready profile would win over the flag anyway, but
        // m_loading has to say that no first load is pending.
        m_loading = false;
    }
    rebuild();

    // A raised revision means the gym was changed elsewhere. The reload passes false, so the page
    // on show is kept until the answer comes and a failure gives no more than a toast.
    container.listen(gymProfileRevisionProvider, this, [self](int previous, int next) {
        if (self && next != previous) platform::runDetached(self->load(false));
    });
    // Follow taps made here come back through this provider too, so this is the one place where
    // the follow button and the follower count change between loads.
    container.listen(followChangeProvider, this, [self](const std::optional<FollowChange>& change) {
        if (self && change) self->applyFollowChange(*change);
    });
    if (!held) platform::runDetached(load(true));
}

GymProfileScreen::~GymProfileScreen() = default;

// A profile that is held wins over the other states, so a reload, or a reload that failed, still
// counts as "body". "error" stands for having neither a profile nor a load in progress.
QString GymProfileScreen::view() const {
    if (m_loading && !m_profile) return QStringLiteral("loading");
    if (!m_profile) return QStringLiteral("error");
    return QStringLiteral("body");
}

QCoro::Task<void> GymProfileScreen::reload() {
    // A reload asked for while one runs joins it.
    if (m_reading) {
        // load clears m_reading and emits loadEnded on success and on failure alike, so a caller
        // that joined is released whichever way the request ends.
        co_await qCoro(this, &GymProfileScreen::loadEnded);
        co_return;
    }
    co_await load(false);
}

// Reads the gym and replaces m_profile as a whole. Failures are handled here and not passed on, so
// callers may run it detached. showErrorView marks a load with nothing yet to fall back on; when a
// profile is held all the same, the failure is told in a toast and the page stays.
QCoro::Task<void> GymProfileScreen::load(bool showErrorView) {
    QPointer<GymProfileScreen> self(this);
    // The service and the id are locals, so the request does not depend on the screen's members
    // while it is waiting.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_params.gymId;
    // Set before the first wait, so that a reload asked for in the meantime sees it and joins.
    m_reading = true;
    try {
        const QJsonObject profile = co_await service->getGymProfile(id);
        // The screen may have been closed during the request. From here on members are touched, so
        // this test has to come first.
        if (!self) co_return;
        m_reading = false;
        m_profile = profile;
        m_error.reset();
        m_loading = false;
        rebuild();
        Q_EMIT loadEnded();
    } catch (...) {
        // A time-out or a server out of reach says so (not only "could not load").
        const QString failure = loadFailureText(std::current_exception(), AppLang::t(QStringLiteral("Impossibile caricare la palestra")));
        if (!self) co_return;
        m_reading = false;
        m_loading = false;
        // What was loaded stays on screen; the error view is for a page with nothing to show.
        if (m_profile && !showErrorView) {
            toast(failure, false);
            Q_EMIT shownChanged();
            Q_EMIT loadEnded();
            co_return;
        }
        m_error = failure;
        // With no profile the rebuild swaps the skeleton for the error view, which reads m_error;
        // that is why the text is stored on the line before.
        if (!m_profile) rebuild();
        else toast(*m_error, false);
        Q_EMIT shownChanged();
        Q_EMIT loadEnded();
    }
}

namespace {
// Describes the signed-in user for the permission rules in gym_page, or nothing when nobody is
// signed in. The staff gym is filled in for the "staff" role alone, and stays unset while
// staffGymInfoProvider has no value or its gym_id is empty.
std::optional<gym_page::Viewer> viewerOf(core::ProviderContainer& c) {
    const std::optional<User> user = c.read(currentUserProvider);
    if (!user) return std::nullopt;
    gym_page::Viewer v{user->id, user->role, std::nullopt};
    if (user->role == L1("staff")) {
        const QJsonObject info = c.read(staffGymInfoProvider).valueOr(QJsonObject());
        const QString gym = profileText(info, "gym_id");
        if (!gym.isEmpty()) v.staffGymId = gym;
    }
    return v;
}
}  // namespace

// This and the next two answer false until a profile is loaded. They read the current user again
// at each call, so a rebuild picks up a changed role.
bool GymProfileScreen::isManager() const { return m_profile && gym_page::isManager(*m_profile, viewerOf(m_container)); }
bool GymProfileScreen::canEditSite() const { return m_profile && gym_page::canEditSite(*m_profile, viewerOf(m_container)); }
bool GymProfileScreen::canEditBrand() const { return m_profile && gym_page::canEditBrand(*m_profile, viewerOf(m_container)); }

// Builds the content anew from the current state and swaps it in. Anything that has to outlive a
// rebuild must be kept in a member, since the old widgets are discarded with all they hold.
void GymProfileScreen::rebuild() {
    refreshHeaderTexts();
    // A page built again (a follow, a busy button, the showcase arriving) stays where it was scrolled.
    const int scrolled = m_scroll && m_profile ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget* next = nullptr;
    if (m_loading && !m_profile) {
        next = dashboardShimmer();
        next->setObjectName(QStringLiteral("gymProfileSkeleton"));
    } else if (!m_profile) {
        next = buildErrorState();
    } else {
        next = buildBody();
    }
    // The new content is added and made current before the old one leaves, so the stack is at no
    // time without a page.
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (m_content) {
        m_stack->removeWidget(m_content);
        ui::discard(m_content);
    }
    m_content = next;
    if (scrolled > 0 && m_scroll && m_profile) {
        // Until the new page is tall enough, or the user scrolls it.
        QPointer<QScrollBar> bar(m_scroll->verticalScrollBar());
        // The two handles are shared because both callbacks cut both connections, and a handle
        // exists only after its connect has returned. The callbacks therefore hold the box and not
        // the value.
        auto range = std::make_shared<QMetaObject::Connection>();
        auto moved = std::make_shared<QMetaObject::Connection>();
        *range = connect(bar, &QScrollBar::rangeChanged, bar, [bar, scrolled, range, moved](int, int maximum) {
            if (!bar) return;
            // The new page starts with one batch of cards and is often too short. With 900 to
            // restore and a maximum of 500, the bar goes to 500; that is close to the end, so more
            // cards are appended and the range grows. Once the maximum reaches 900 the position is
            // restored and both connections end.
            bar->setValue(std::min(scrolled, maximum));
            if (maximum >= scrolled) {
                QObject::disconnect(*range);
                QObject::disconnect(*moved);
            }
        });
        *moved = connect(bar, &QScrollBar::actionTriggered, bar, [range, moved](int) {
            // actionTriggered reports slider actions such as wheel, key or drag, and is not sent
            // by the setValue above. The restoring thus does not cancel itself, while the user's
            // own scrolling does.
            QObject::disconnect(*range);
            QObject::disconnect(*moved);
        });
    }
    Q_EMIT shownChanged();
}

void GymProfileScreen::refreshHeaderTexts() {
    if (!m_title) return;
    // Tested for being a string, so a name that is missing, null or a number gives the general
    // title instead.
    const QJsonValue name = m_profile ? m_profile->value(L1("name")) : QJsonValue();
    m_title->setText(name.isString() ? name.toString() : AppLang::t(QStringLiteral("Palestra")));
}

QWidget* GymProfileScreen::buildErrorState() {
    LoadErrorView::Options look;
    look.icon = AppIcons::cloudWarning;
    look.messageName = QStringLiteral("gymProfileErrorText");
    look.retryName = QStringLiteral("gymProfileRetry");
    look.retryIcon = AppIcons::redo;
    auto* box = new LoadErrorView(m_error.value_or(QString()), look);
    box->setObjectName(QStringLiteral("gymProfileError"));
    QPointer<GymProfileScreen> self(this);
    connect(box, &LoadErrorView::retryRequested, this, [self] {
        if (!self) return;
        // With no profile held, this flag is what makes rebuild choose the skeleton over the error
        // view, so it is set before the rebuild. The load that follows clears it again.
        self->m_loading = true;
        self->m_error.reset();
        self->rebuild();
        platform::runDetached(self->load(true));
    });
    return box;
}

// Builds the whole scrolling page from m_profile, which must be set. Besides the widget it
// returns, it renews m_scroll, m_showcaseSlot, m_postsColumn, m_cards and m_cardsShown, so the
// methods that later add to the page work on the new one.
QWidget* GymProfileScreen::buildBody() {
    // A reference into m_profile, which the next load overwrites. Callbacks that run later
    // therefore capture copies of the strings they need, never p itself.
    const QJsonObject& p = *m_profile;
    QPointer<GymProfileScreen> self(this);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("gymProfileScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_scroll = scroll;
    auto* page = new QWidget();
    page->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, px(AppBottomNav::kPageEndRoom));
    column->setSpacing(px(12));
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("gymProfileColumn"));
    inner->setLayout(column);
    // In a window wider than 1024 the column is limited to 600, otherwise it may fill the width.
    // The choice is made while the page is built.
    inner->setMaximumWidth(window() && window()->width() > px(1024) ? px(600) : QWIDGETSIZE_MAX);
    centre->addStretch(1);
    // The column has 100 parts of the stretch against 1 on either side, so it takes nearly all the
    // width until it meets its maximum; the sides then share the rest. On a 1400 wide page with
    // the 600 limit, 400 is left on each side.
    centre->addWidget(inner, 100);
    centre->addStretch(1);
    scroll->setWidget(page);
    ui::clearScrollArea(scroll);
    // Pulled past the top, the page reads the gym again; what is shown stays until the answer.
    WheelPullRefresh::whileRunning(scroll, scroll, [self]() -> QCoro::Task<void> {
        // Goes through reload and not load, so a pull made while a read is running waits for that
        // one instead of sending a second.
        if (self) co_await self->reload();
    });

    const QString cover = profileText(p, "cover_image");
    if (!cover.isEmpty()) {
        NetImageOptions options;
        options.url = resolveImageUrl(cover);
        options.size = NetImageSize::feed;
        auto* image = new NetImage(options);
        image->setObjectName(QStringLiteral("gymCover"));
        image->setFixedHeight(px(180));
        column->addWidget(image);
    }
    auto* padded = new QVBoxLayout();
    // The cover image brings its own spacing, so the text column adds 8 above itself just when
    // there is no cover.
    ui::padding(padded, 16, cover.isEmpty() ? 8 : 0, 16, 0);
    padded->setSpacing(px(12));
    column->addLayout(padded);

    const QJsonValue nameValue = p.value(L1("name"));
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("Palestra");
    const QString ownerId = profileText(p, "owner_id");
    const QJsonArray posts = p.value(L1("posts")).toArray();
    // A count that is missing or not a number reads as 0 here, which for members also leaves the
    // counter without a tap action.
    const qint64 members = json::clampToInt64(p.value(L1("member_count")).toDouble(0), 0);
    const qint64 followers = json::clampToInt64(p.value(L1("follower_count")).toDouble(0), 0);
    auto* stats = new QHBoxLayout();
    stats->setSpacing(px(8));
    stats->addWidget(initialAvatar(profileText(p, "logo"), letterOf(name), 40, NetImageSize::avatarLg));
    stats->addWidget(gymStat(QString::number(posts.size()), AppLang::t(QStringLiteral("Post")), {}, "gymStatPosts"), 1);
    // Left empty for a gym without members, which makes gymStat build a counter that cannot be
    // tapped.
    std::function<void()> openMembers;
    if (members >= 1)
        openMembers = [self, ownerId, name] {
            if (self)
                platform::runDetached(showGymMembersSheet(self, self->m_container,
                                                          ownerId.isEmpty() ? std::nullopt : std::optional<QString>(ownerId), name));
        };
    stats->addWidget(gymStat(QString::number(members), AppLang::t(QStringLiteral("Membri")), openMembers, "gymStatMembers"), 1);
    std::function<void()> openFollowers;
    // The followers belong to the owner's account, so without an owner id there is no list to open
    // and the counter is not tappable.
    if (!ownerId.isEmpty())
        openFollowers = [self, ownerId, name] {
            if (!self) return;
            // Tab 0 is asked for, and the gym's name is passed where the followers screen takes a
            // username.
            platform::runDetached(pushInPlaceRaw(self, new FollowersScreen(self->m_container, ownerId, name, 0)));
        };
    stats->addWidget(gymStat(gym_page::formatCount(followers), AppLang::t(QStringLiteral("Follower")), openFollowers, "gymStatFollowers"), 1);
    padded->addLayout(stats);

    QLabel* nameLabel = profileLabel(name, 20, 800, ClientColors::textPrimary(), "gymName");
    nameLabel->setWordWrap(true);
    padded->addWidget(nameLabel);
    const QString bio = profileText(p, "bio");
    if (!bio.isEmpty()) {
        QLabel* b = profileLabel(bio, 14, 400, ClientColors::textSecondary(), "gymBio");
        b->setWordWrap(true);
        padded->addWidget(b);
    }
    const bool manager = isManager();
    // A manager who may not edit the brand is told where it is edited. Managers with that right,
    // and visitors, do not get this box.
    if (manager && !canEditBrand()) {
        auto* hint = new QWidget();
        hint->setObjectName(QStringLiteral("gymBrandHint"));
        hint->setAttribute(Qt::WA_StyledBackground);
        hint->setStyleSheet(QStringLiteral("#gymBrandHint { border: 1px solid %1; border-radius: %2px; }")
                                .arg(ClientColors::border().name(QColor::HexArgb))
                                .arg(px(12)));
        auto* hintColumn = new QVBoxLayout(hint);
        ui::padding(hintColumn, 12, 10);
        QLabel* text = profileLabel(AppLang::tArgs(QStringLiteral("Le tue palestre hanno un solo profilo nella community: nome, logo, "
                                                              "copertina e bio si modificano da {name}."),
                                               {{QStringLiteral("name"), name}}),
                                13, 500, ClientColors::textSecondary(), "gymBrandHintText");
        text->setWordWrap(true);
        hintColumn->addWidget(text);
        const std::optional<User> user = m_container.read(currentUserProvider);
        // The button is for an owner who has the brand's gym in the list of their own gyms. The
        // loop compares each gym's id with owner_id and skips the others, so without a match the
        // hint stays text.
        if (user && user->role == L1("owner") && !ownerId.isEmpty()) {
            for (const GymInfo& gym : user->gyms) {
                if (gym.id != ownerId) continue;
                // Copied, because the tap comes long after the local user object and its list are
                // gone.
                const GymInfo target = gym;
                auto* open = PanelButton::text(AppLang::tArgs(QStringLiteral("Apri {name}"), {{QStringLiteral("name"), name}}),
                                               AppColors::primary(), ClientColors::fg(0.06), [self, target] {
                                                   if (!self) return;
                                                   // The gym to switch to is stored before the route
                                                   // changes, so it is already in place when the
                                                   // loading route starts.
                                                   self->m_container.notifier(pendingGymSwitchProvider).set(target);
                                                   if (core::Router* router = community_open::routerOf(self))
                                                       router->go(QStringLiteral("/loading"));
                                               });
                open->setObjectName(QStringLiteral("gymBrandOpen"));
                hintColumn->addWidget(open, 0, Qt::AlignLeft);
            }
        }
        padded->addWidget(hint);
    }
    const QString address = profileText(p, "address");
    const QString city = profileText(p, "city");
    if (!address.isEmpty() || !city.isEmpty()) {
        const QString site = profileText(p, "site_name");
        // The site name goes first when there is one, and the city stands in for a missing
        // address: site "Centro" and address "Via Roma 1" give "Centro · Via Roma 1", and a city
        // alone gives just the city.
        const QString where = (site.isEmpty() ? QString() : site + QStringLiteral(" · ")) + (address.isEmpty() ? city : address);
        auto* chip = new ChatTapBox([self] {
            if (self) self->openInMaps();
        });
        chip->setObjectName(QStringLiteral("gymLocation"));
        chip->setCursor(Qt::PointingHandCursor);
        QLabel* whereLabel = profileLabel(where, 13.5, 500, ClientColors::textSecondary(), "gymLocationText");
        whereLabel->setMinimumWidth(0);
        // With the Ignored policy the text's natural width no longer counts, so a long address is
        // cut off rather than pushing the column wider than the screen.
        whereLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        chip->setLayout(ui::hbox({new AppGlyphIcon(AppIcons::pin, 16, AppColors::primary()), ui::gap(6), whereLabel}));
        padded->addWidget(chip);
    }
    // Both builders return null when they have nothing to show, and then nothing is added, not
    // even spacing.
    if (QWidget* actions = buildActionRow()) padded->addWidget(actions);
    if (QWidget* sections = buildSections()) padded->addWidget(sections);

    auto* divider = new QWidget();
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
    column->addWidget(divider);
    // The showcase's place: filled now when it is known, else when it comes
    // (the page is not built again for it).
    auto* slot = new QWidget();
    slot->setObjectName(QStringLiteral("gymShowcaseSlot"));
    auto* wrap = new QVBoxLayout(slot);
    ui::padding(wrap, 12, 0);
    // Kept so that placeShowcase can find the slot of the page now on show when the posts arrive
    // late.
    m_showcaseSlot = slot;
    // An empty slot is hidden, because a visible one would still take the column's spacing on both
    // sides.
    if (QWidget* showcase = buildShowcase()) wrap->addWidget(showcase);
    else slot->hide();
    column->addWidget(slot);
    auto* postsColumn = new QVBoxLayout();
    postsColumn->setSpacing(0);
    m_postsColumn = postsColumn;
    column->addLayout(postsColumn);
    // The old cards belong to the page being replaced. List and counter start again from zero
    // together, before the first batch is added, because appendCards continues from the counter.
    m_cards.clear();
    m_cardsShown = 0;
    if (posts.isEmpty()) {
        QLabel* none = profileLabel(AppLang::t(QStringLiteral("Nessun post ancora")), 14, 500, ClientColors::textTertiary(), "gymNoPosts");
        none->setAlignment(Qt::AlignCenter);
        postsColumn->addSpacing(px(24));
        postsColumn->addWidget(none);
    } else {
        appendCards(kCardBatch);
    }
    column->addStretch(1);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->maybeAppendCards();
    });
    // Adding cards changes the range, which asks again without any scrolling. On a tall screen the
    // batches therefore go on until the end is more than 400 away or the posts run out.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self) self->maybeAppendCards();
    });
    return scroll;
}

// Chooses one of three results. A visitor gets follow and message, provided the gym has an owner
// id; someone with editing rights gets the edit button; anybody else gets null and no row.
QWidget* GymProfileScreen::buildActionRow() {
    const QJsonObject& p = *m_profile;
    QPointer<GymProfileScreen> self(this);
    const QString ownerId = profileText(p, "owner_id");
    if (!isManager() && !ownerId.isEmpty()) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("gymVisitorActions"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(px(8));
        // True just for the JSON value true. A missing field, null or the number 1 counts as not
        // following.
        const bool following = p.value(L1("is_following")) == QJsonValue(true);
        auto* follow = new AppActionButton(following ? AppLang::t(QStringLiteral("Seguito")) : AppLang::t(QStringLiteral("Segui")),
                                           [self] {
                                               if (self) platform::runDetached(self->toggleFollow());
                                           },
                                           following ? AppActionVariant::neutral : AppActionVariant::primary);
        if (following) follow->setTone(AppColors::primary(), AppToneStyle::outlined);
        follow->setObjectName(QStringLiteral("gymFollow"));
        follow->setFixedHeight(px(38));
        auto* message = new AppActionButton(AppLang::t(QStringLiteral("Messaggio")), [self] {
            if (self) platform::runDetached(self->messageGym());
        }, AppActionVariant::primary);
        message->setIcon(AppIcons::message);
        message->setObjectName(QStringLiteral("gymMessage"));
        // messageGym rebuilds the page to show its progress, so the new button has to be given the
        // busy state again.
        message->setBusy(m_messageBusy);
        message->setFixedHeight(px(38));
        line->addWidget(follow, 1);
        line->addWidget(message, 1);
        return row;
    }
    const StaffPermissions rights = staffPermissionsOf(m_container.read(myStaffPermissionsProvider));
    // Two conditions have to hold: the gym rules must allow editing the brand or the site, and the
    // staff permissions must include "gym_profile".
    if ((canEditBrand() || canEditSite()) && rights.canEdit(QStringLiteral("gym_profile"))) {
        auto* edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica profilo")), [self] {
            if (self) platform::runDetached(self->openProfileEditor());
        });
        edit->setIcon(AppIcons::pen);
        edit->setObjectName(QStringLiteral("gymEditProfile"));
        return edit;
    }
    return nullptr;
}

QWidget* GymProfileScreen::buildSections() {
    const QJsonObject& p = *m_profile;
    const std::optional<GymWeek> week = parseGymHours(p.value(L1("opening_hours")));
    const QJsonArray trainers = p.value(L1("trainers")).toArray();
    // Hours that cannot be parsed count as no hours. With no trainers either, there is no box at
    // all.
    if (!week && trainers.isEmpty()) return nullptr;
    QPointer<GymProfileScreen> self(this);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("gymSections"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    if (week) {
        // Worked out once per build and used both for the summary in the header and for the
        // highlighted row, so the two cannot name different days.
        const int today = gym_page::todayIndex(core::currentDate().dayOfWeek());
        QLabel* summary = profileLabel(gym_page::todayHoursLabel(week->at(today)), 13, 600, ClientColors::textSecondary(), "gymTodayHours");
        // The card is made at the first expansion, when the local week no longer exists, so the
        // callback keeps its own copy.
        const GymWeek days = *week;
        auto* hours = new GymSection([days, today] { return openingHoursCard(days, today); }, AppIcons::calendarPending,
                                     AppLang::t(QStringLiteral("Orari di apertura")), summary,
                                     [self] {
                                         if (self) self->setHoursExpanded(!self->m_hoursExpanded);
                                     },
                                     "gymHoursSection");
        // Applies the flag kept from the page before. The section is not on screen yet, so it
        // opens without the motion.
        hours->setExpanded(m_hoursExpanded);
        column->addWidget(hours);
    }
    if (week && !trainers.isEmpty()) {
        auto* line = new QWidget();
        line->setFixedHeight(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
        column->addWidget(line);
    }
    if (!trainers.isEmpty()) {
        // Run when the section is first opened, so a page with many trainers does not build their
        // cards or ask for the larger pictures before that. It holds the array by value because
        // the profile may have been replaced by then.
        const auto makeStrip = [self, trainers]() -> QWidget* {
        auto* strip = new QScrollArea();
        strip->setObjectName(QStringLiteral("gymTrainerStrip"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setFixedHeight(px(132) + px(8));
        strip->viewport()->setAutoFillBackground(false);
        auto* row = new QWidget();
        row->setAutoFillBackground(false);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(px(10));
        for (const QJsonValue& v : trainers) {
            const QJsonObject t = v.toObject();
            const QString id = profileText(t, "id");
            // A trainer without an id gets an empty action: the card is drawn but leads nowhere,
            // and below it does not get the hand cursor.
            auto* card = new ChatTapBox(id.isEmpty() ? std::function<void()>() : [self, id] {
                if (self) platform::runDetached(community_open::openUserProfile(self, self->m_container, id));
            });
            card->setObjectName(QStringLiteral("gymTrainerCard"));
            card->setFill(ClientColors::fg(0.04), 12);
            card->setFixedSize(px(110), px(132));
            if (!id.isEmpty()) card->setCursor(Qt::PointingHandCursor);
            auto* c = new QVBoxLayout(card);
            ui::padding(c, 8, 8);
            c->setSpacing(px(4));
            c->addWidget(initialAvatar(profileText(t, "profile_picture"), letterOf(profileText(t, "username")), 28, NetImageSize::avatarMd), 0,
                         Qt::AlignHCenter);
            QLabel* who = profileLabel(QString(), 12.5, 700, ClientColors::textPrimary());
            // The label is created empty first because its own font is needed to measure the text.
            // The 94 is the card's width of 110 less the padding of 8 on both sides.
            who->setText(who->fontMetrics().elidedText(profileText(t, "username"), Qt::ElideRight, px(94)));
            who->setAlignment(Qt::AlignCenter);
            c->addWidget(who);
            QString specialties = profileText(t, "specialties").trimmed();
            // Tested after trimming, so specialties made of spaces also fall back to the general
            // word.
            if (specialties.isEmpty()) specialties = QStringLiteral("Trainer");
            QLabel* what = profileLabel(specialties, 11, 500, ClientColors::textSecondary());
            what->setAlignment(Qt::AlignCenter);
            what->setWordWrap(true);
            what->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            // Limits the text to two lines, so long specialties are cut instead of running past
            // the card's fixed height.
            what->setMaximumHeight(what->fontMetrics().lineSpacing() * 2 + px(2));
            c->addWidget(what);
            c->addStretch(1);
            line->addWidget(card);
        }
        line->addStretch(1);
        strip->setWidget(row);
        strip->setWidgetResizable(true);
        ui::clearScrollArea(strip);
        return strip;
        };
        auto* section = new GymSection(makeStrip, AppIcons::users, AppLang::t(QStringLiteral("I nostri trainer")), trainerStackView(trainers),
                                       [self] {
                                           if (self) self->setTrainersExpanded(!self->m_trainersExpanded);
                                       },
                                       "gymTrainersSection");
        section->setExpanded(m_trainersExpanded);
        column->addWidget(section);
    }
    return box;
}

// Returns the pinned posts' widget, or null in three cases: no id to ask with, no value yet, or no
// posts. In the second case it also leaves a watcher that has placeShowcase try again.
QWidget* GymProfileScreen::buildShowcase() {
    const QJsonObject& p = *m_profile;
    // The site's own id comes first, with the brand's id as the fallback, so a gym with several
    // sites shows the pins of the site being viewed.
    QString key = profileText(p, "site_owner_id");
    if (key.isEmpty()) key = profileText(p, "owner_id");
    if (key.isEmpty()) return nullptr;
    const core::AsyncValue<QJsonObject> value = m_container.read(pinnedShowcaseProvider(key));
    if (!value.hasValue()) {
        // Shown once it arrives.
        QPointer<GymProfileScreen> self(this);
        // Shared by the copies of the callback, so that later changes of the provider do not place
        // the showcase again through this watcher.
        auto sub = std::make_shared<bool>(false);
        m_container.watch(pinnedShowcaseProvider(key), this, [self, sub](const core::AsyncValue<QJsonObject>& next) {
            if (!self || *sub || !next.hasValue()) return;
            *sub = true;
            // Put off to a later turn of the event loop, so widgets are not created inside the
            // provider's notification.
            QMetaObject::invokeMethod(self, [self] { if (self) self->placeShowcase(); }, Qt::QueuedConnection);
        });
        return nullptr;
    }
    QList<QJsonObject> posts;
    for (const QJsonValue& v : value.value().value(L1("posts")).toArray())
        if (v.isObject()) posts.append(v.toObject());
    if (posts.isEmpty()) return nullptr;
    QPointer<GymProfileScreen> self(this);
    PinnedShowcaseConfig config;
    config.posts = posts;
    const QString gymId = m_params.gymId;
    config.onOpenPost = [self, gymId](const QJsonObject& post) {
        if (!self) return;
        const QJsonValue link = post.value(L1("banner_cta_target"));
        const std::optional<QString> target = link.isString() ? std::optional<QString>(link.toString()) : std::nullopt;
        // The call to action is tried first. Its false result means it led nowhere, and the post
        // then opens in the promo sheet. A target that is not a string is passed on as none.
        if (!routeBannerCta(self, self->m_container, QJsonObject{{QStringLiteral("owner_id"), gymId}}, post, target))
            platform::runDetached(showPromoDetailSheet(self, self->m_container, post));
    };
    auto* showcase = new PinnedShowcase(config);
    showcase->setObjectName(QStringLiteral("gymShowcase"));
    return showcase;
}

void GymProfileScreen::placeShowcase() {
    QWidget* slot = m_showcaseSlot;
    // A slot that already holds something is left alone. Several rebuilds before the answer can
    // leave several watchers, and the first to get here fills the slot while the others stop on
    // this test.
    if (!m_profile || !slot || !slot->layout() || slot->layout()->count() > 0) return;
    QWidget* showcase = buildShowcase();
    // Also null when the answer came with no posts; the slot then stays hidden.
    if (!showcase) return;
    slot->layout()->addWidget(showcase);
    slot->show();
    // Made after the page: its chips go where the showcase stands, after the sections.
    page_focus::placeInTabOrder(slot);
    Q_EMIT shownChanged();
}

// Builds one card and ties its actions to the post's id, not to the JSON it was made from. Each
// action that needs the post looks it up again, so it sees likes and saves patched since the card
// was built.
PostCard* GymProfileScreen::postCard(const QJsonObject& post) {
    const QString id = json::textOf(post.value(L1("id")));
    QPointer<GymProfileScreen> self(this);
    PostCardActions actions;
    const auto openDetail = [self, id] {
        if (!self || id.isEmpty()) return;
        platform::runDetached(pushInPlace<bool>(self, new PostByIdPage(self->m_container, id, std::nullopt)));
    };
    actions.onLike = [self, id] {
        if (self) platform::runDetached(self->togglePostLike(id));
    };
    actions.onComment = openDetail;
    actions.onOpen = openDetail;
    actions.onSave = [self, id] {
        if (!self || id.isEmpty()) return;
        // Read before the toggle, because showing the tap patches the same flag in the profile.
        // The notice is thus given when a post becomes saved and not when the mark is taken off.
        const bool wasSaved = self->postById(id).value(L1("is_saved_by_me")) == QJsonValue(true);
        platform::runDetached(self->togglePostSave(id));
        if (!wasSaved) post_actions::showPostSavedSnack(self, self->m_container);
    };
    actions.onDelete = [self, id] {
        if (self) platform::runDetached(self->deleteGymPost(id));
    };
    actions.onShare = [self, id] {
        if (!self) return;
        // The copy and the service are taken at the tap and handed to the inner callback by value,
        // so sharing works with the post as it was when the user chose it.
        const QJsonObject copy = gym_page::cardCopy(self->postById(id));
        const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
        QPointer<GymProfileScreen> again = self;
        platform::runDetached(community_open::sendPostToChat(self, self->m_container, copy, [again, copy, service] {
            if (again) platform::runDetached(post_actions::sharePost(again, copy, service));
        }));
    };
    actions.onOpenProfile = [self](const QString& kind, const QString& who) {
        // Other kinds of profile are ignored, so a tap on the gym's own name does not open its
        // page on top of itself.
        if (self && kind == L1("user")) platform::runDetached(community_open::openUserProfile(self, self->m_container, who));
    };
    auto* card = new PostCard(m_container, gym_page::cardCopy(post), QStringLiteral("local"), isManager(), std::move(actions));
    card->setProperty("postId", id);
    return card;
}

// Continues where the last batch ended. With 12 cards shown out of 14 and a count of 5, until is
// 14 and the loop makes cards 12 and 13.
void GymProfileScreen::appendCards(int count) {
    if (!m_profile || !m_postsColumn) return;
    const QJsonArray posts = m_profile->value(L1("posts")).toArray();
    const int until = std::min<int>(int(posts.size()), m_cardsShown + count);
    for (int i = m_cardsShown; i < until; ++i) {
        // The line goes above a card, so the very first has none, while the first card of a later
        // batch still gets one because i counts across batches.
        if (i > 0) {
            auto* line = new QWidget();
            line->setFixedHeight(1);
            line->setAttribute(Qt::WA_StyledBackground);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
            m_postsColumn->addWidget(line);
        }
        PostCard* card = postCard(posts.at(i).toObject());
        // One card is added per entry of the posts array, in the same order, so m_cards.at(i)
        // belongs to posts.at(i). patchPost relies on this.
        m_cards.append(card);
        m_postsColumn->addWidget(card);
    }
    m_cardsShown = until;
}

void GymProfileScreen::maybeAppendCards() {
    // The next batch comes on a later turn of the event loop, so that one
    // turn never builds more than a few cards.
    if (m_appendQueued || !m_scroll || !m_profile) return;
    const int total = int(m_profile->value(L1("posts")).toArray().size());
    if (m_cardsShown >= total) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The remaining distance is compared with 400: at position 700 of a maximum of 1000, 300 is
    // left and the next batch is due. A page that does not scroll has 0 left and so also
    // qualifies.
    if (bar->maximum() - bar->value() > px(400)) return;
    // Scroll and range signals can come many times before the queued call runs; the flag turns
    // them into a single batch.
    m_appendQueued = true;
    QPointer<GymProfileScreen> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        // Cleared before the cards are added, so the range change they cause is free to queue
        // another batch.
        self->m_appendQueued = false;
        self->appendCards(kCardBatch);
    }, Qt::QueuedConnection);
}

QList<PostCard*> GymProfileScreen::cards() const {
    QList<PostCard*> out;
    // The list holds QPointers, and one whose card has been destroyed reads as null and is left
    // out.
    for (const QPointer<PostCard>& c : m_cards)
        if (c) out.append(c);
    return out;
}

namespace {
void expandSection(QWidget* page, const char* name, bool expanded) {
    // GymSection has no Q_OBJECT macro, so findChild cannot tell it from other widgets. It is
    // looked up by object name as a QWidget and then cast; when the page has no such section,
    // nothing happens.
    if (auto* section = dynamic_cast<GymSection*>(page->findChild<QWidget*>(QLatin1String(name)))) section->setExpanded(expanded);
}
}  // namespace

void GymProfileScreen::setHoursExpanded(bool expanded) {
    // The flag is set even when no section is on show, and the next buildSections applies it.
    m_hoursExpanded = expanded;
    if (m_content) expandSection(m_content, "gymHoursSection", expanded);
    Q_EMIT shownChanged();
}

void GymProfileScreen::setTrainersExpanded(bool expanded) {
    m_trainersExpanded = expanded;
    if (m_content) expandSection(m_content, "gymTrainersSection", expanded);
    Q_EMIT shownChanged();
}

// Gives an empty object when there is no profile or no match. Flags read from that compare unequal
// to true, so callers treat such a post as neither liked nor saved.
QJsonObject GymProfileScreen::postById(const QString& id) const {
    if (!m_profile) return {};
    for (const QJsonValue& v : m_profile->value(L1("posts")).toArray())
        if (v.isObject() && json::textOf(v.toObject().value(L1("id"))) == id) return v.toObject();
    return {};
}

bool GymProfileScreen::saveInFlight(const QString& postId) const {
    // Asks the session's toggles and not the screen, so a save started from another view of the
    // same post counts as well.
    return session_toggles::of(m_container, session_toggles::Kind::postSave)->busy(postId);
}

// Writes the patch into the profile first and then into the card. A post whose card has not been
// made yet is therefore right when its batch comes.
void GymProfileScreen::patchPost(const QString& id, const QJsonObject& patch) {
    if (!m_profile) return;
    QJsonArray posts = m_profile->value(L1("posts")).toArray();
    for (qsizetype i = 0; i < posts.size(); ++i) {
        if (!posts.at(i).isObject()) continue;
        QJsonObject post = posts.at(i).toObject();
        if (json::textOf(post.value(L1("id"))) != id) continue;
        // Keys in the patch overwrite those of the post, and its other keys stay as they are.
        for (auto it = patch.begin(); it != patch.end(); ++it) post.insert(it.key(), it.value());
        posts.replace(i, post);
        // posts is a copy of the array, so the change takes effect only once it is put back into
        // the profile.
        m_profile->insert(QStringLiteral("posts"), posts);
        // Fewer cards than posts may exist, since they come in batches, and a card may be gone;
        // both are checked before it is updated.
        if (i < m_cards.size() && m_cards.at(i)) m_cards.at(i)->setPost(gym_page::cardCopy(post));
        break;
    }
    Q_EMIT shownChanged();
}

// Takes the id by value, because a coroutine that waits would otherwise be left with a reference
// to a string that may no longer exist.
QCoro::Task<void> GymProfileScreen::togglePostLike(QString postId) {
    if (postId.isEmpty()) co_return;
    QPointer<GymProfileScreen> self(this);
    const QJsonObject post = postById(postId);
    const bool liked = post.value(L1("is_liked_by_me")) == QJsonValue(true);
    const int count = json::clampToInt(gym_page::cardCopy(post).value(L1("like_count")).toDouble());
    // The session's toggle: the newest tap is sent also after the page
    // closed, and what it shows reaches every view of the post.
    const QPointer<core::ProviderContainer> container(&m_container);
    optimistic::ToggleHooks hooks;
    hooks.show = [self, container, postId](bool state, int n) {
        const QJsonObject patch{{QStringLiteral("id"), postId},
                                {QStringLiteral("is_liked_by_me"), state},
                                {QStringLiteral("like_count"), n},
                                {QStringLiteral("likes_count"), n}};
        // The page is patched if it still exists, and the change is published either way as long
        // as the container lives. This is how a tap reaches other views after the page has closed.
        if (self) self->patchPost(postId, patch);
        if (container && !container->isDisposed()) publishPostStatsPatch(*container, patch);
    };
    const std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    // Holds the mutations object and not the screen, so sending goes on without it.
    hooks.send = [mutations, postId](bool next) -> QCoro::Task<void> { co_await mutations->toggleLike(next, postId); };
    hooks.refused = refusedChangeSayer(this, m_container);
    const optimistic::Shown shown{liked, count};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postLike, postId, shown, std::move(hooks));
    co_await std::move(tapping);
}

QCoro::Task<void> GymProfileScreen::togglePostSave(QString postId) {
    // One save request per post at a time (a tap while it runs flips what
    // is wanted next), so the undo of a refusal can never leave the mark
    // opposite to what the server holds.
    if (postId.isEmpty()) co_return;
    QPointer<GymProfileScreen> self(this);
    const bool saved = postById(postId).value(L1("is_saved_by_me")) == QJsonValue(true);
    const QPointer<core::ProviderContainer> container(&m_container);
    optimistic::ToggleHooks hooks;
    hooks.show = [self, container, postId](bool on, int) {
        const QJsonObject patch{{QStringLiteral("id"), postId}, {QStringLiteral("is_saved_by_me"), on}};
        // Published before the test of self, because a closed page must not keep the other views
        // from learning of the change.
        if (container && !container->isDisposed()) publishPostStatsPatch(*container, patch);
        if (!self) return;
        self->patchPost(postId, patch);
        Q_EMIT self->shownChanged();
    };
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    hooks.send = [service, postId](bool on) -> QCoro::Task<void> { co_await service->toggleSavePost(postId, on); };
    hooks.refused = refusedChangeSayer(this, m_container);
    // A save has no counter, so the count is a plain 0 and the show hook ignores its second
    // argument.
    const optimistic::Shown shown{saved, 0};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postSave, postId, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    // A tap that joined a running request emits nothing here. The call that owns the request
    // reports its end, which is when saveInFlight can change for listeners.
    if (self && !outcome.joined) Q_EMIT self->shownChanged();
}

// Unlike likes and saves, a deletion shows only after the backend has accepted it. A refusal
// leaves the list untouched and, if the page is still there, gives a toast.
QCoro::Task<void> GymProfileScreen::deleteGymPost(QString postId) {
    if (postId.isEmpty()) co_return;
    QPointer<GymProfileScreen> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        co_await service->deleteCommunityPost(postId);
    } catch (...) {
        if (self) toast(AppLang::t(QStringLiteral("Eliminazione non riuscita")), false);
        co_return;
    }
    if (!self) co_return;
    if (m_profile) {
        // A new array is filled with all entries but the deleted one; entries that are not objects
        // are kept, so nothing else disappears from the profile.
        QJsonArray kept;
        for (const QJsonValue& v : m_profile->value(L1("posts")).toArray())
            if (!v.isObject() || json::textOf(v.toObject().value(L1("id"))) != postId) kept.append(v);
        m_profile->insert(QStringLiteral("posts"), kept);
        rebuild();
    }
    const int revision = m_container.read(communityPostsRevisionProvider);
    // Raising the number tells whoever listens to the community posts that their lists are out of
    // date.
    m_container.notifier(communityPostsRevisionProvider).set(revision + 1);
}

// Sends the tap with the state now on show and changes nothing on the page itself. Without a
// profile or an owner id there is nobody to follow and the tap is dropped.
QCoro::Task<void> GymProfileScreen::toggleFollow() {
    if (!m_profile) co_return;
    const QString ownerId = profileText(*m_profile, "owner_id");
    if (ownerId.isEmpty()) co_return;
    QPointer<GymProfileScreen> self(this);
    const bool following = m_profile->value(L1("is_following")) == QJsonValue(true);
    // What shows follows followChangeProvider (applyFollowChange), the newest tap wins.
    // Named: no temporary lives inside the co_await.
    std::function<void(std::exception_ptr)> refused = [self](std::exception_ptr) {
        if (self) self->toast(AppLang::t(QStringLiteral("Operazione non riuscita")), false);
    };
    QCoro::Task<optimistic::TapOutcome> tapping = tapFollow(m_container, ownerId, following, std::move(refused));
    co_await std::move(tapping);
}

void GymProfileScreen::applyFollowChange(const FollowChange& change) {
    if (!m_profile || change.userId.isEmpty() || change.userId != profileText(*m_profile, "owner_id")) return;
    const bool following = m_profile->value(L1("is_following")) == QJsonValue(true);
    // A change that the page already shows is ignored, otherwise the same follow announced twice
    // would be counted twice.
    if (following == change.following) return;
    const qint64 count = json::clampToInt64(m_profile->value(L1("follower_count")).toDouble(0), 0);
    m_profile->insert(QStringLiteral("is_following"), change.following);
    // The count moves by one with the follow: 10 becomes 11 or 9. It stops at 0 when an unfollow
    // meets a count of 0, and at the upper limit written here.
    m_profile->insert(QStringLiteral("follower_count"),
                      double(change.following ? std::min<qint64>(count + 1, 1073741824) : std::max<qint64>(0, count - 1)));
    rebuild();
}

QCoro::Task<void> GymProfileScreen::messageGym() {
    // The busy flag stops a second tap from opening a second conversation while the first request
    // runs.
    if (!m_profile || m_messageBusy) co_return;
    // Messages go to the site being viewed when it has its own id, and otherwise to the brand's
    // account.
    QString userId = profileText(*m_profile, "site_owner_id");
    if (userId.isEmpty()) userId = profileText(*m_profile, "owner_id");
    if (userId.isEmpty()) co_return;
    QPointer<GymProfileScreen> self(this);
    m_messageBusy = true;
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QJsonObject conversation = co_await service->openConversationWith(userId);
        if (!self) co_return;
        // Cleared before the chat opens, since the wait below lasts as long as the sheet does and
        // the button should be usable again by then.
        m_messageBusy = false;
        rebuild();
        co_await showChatSheet(this, m_container, conversation);
    } catch (...) {
        if (!self) co_return;
        m_messageBusy = false;
        rebuild();
        toast(AppLang::t(QStringLiteral("Impossibile aprire la conversazione")), false);
    }
}

void GymProfileScreen::openInMaps() {
    if (!m_profile) return;
    const std::optional<QString> text = gym_page::mapsSearchText(*m_profile);
    // No text means the profile has nothing to search a map for, and the tap does nothing.
    if (!text) return;
    if (!openExternally(QUrl(gym_page::mapsSearchLink(*text))))
        toast(AppLang::t(QStringLiteral("Impossibile aprire la mappa")), false);
}

QCoro::Task<void> GymProfileScreen::openProfileEditor() {
    if (!m_profile) co_return;
    QPointer<GymProfileScreen> self(this);
    QCoro::Task<GymProfileEditOutcome> shown = showGymProfileEditor(this, m_container, canEditBrand(), canEditSite(), *m_profile);
    const GymProfileEditOutcome outcome = co_await std::move(shown);
    // Closing the editor without a change costs no request. Any other outcome reloads the page,
    // while the toast below is kept for "saved".
    if (!self || outcome == GymProfileEditOutcome::unchanged) co_return;
    co_await load(false);
    if (!self) co_return;
    m_container.invalidate(staffGymInfoProvider);
    // Invalidated without a key, so this covers the showcases of all gyms and not just the one on
    // this page.
    m_container.invalidate(pinnedShowcaseProvider);
    if (outcome == GymProfileEditOutcome::saved) toast(AppLang::t(QStringLiteral("Modifiche salvate")), true);
    // An owner's gym list carries the name and logo: the dashboard title and
    // the gym switcher show the new ones (nothing for the other roles).
    QCoro::Task<void> refreshed = m_container.notifier(authProvider).refreshGyms();
    co_await std::move(refreshed);
}

void GymProfileScreen::toast(const QString& message, bool ok) {
    // A page that is not on show stays silent, so a background reload that fails does not put a
    // message over another page.
    if (!isVisible()) return;
    showAppToast(this, message, ToastOptions::errorIf(!ok));
}

namespace {

// The constant exists for the effect of its initialiser: it runs when the program starts and
// registers the page by name, so the page can be opened without the caller including this class.
const bool kGymProfileRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("GymProfileScreen"), [](const PageArgs& args) -> QWidget* {
        GymProfileScreen::Params params;
        params.gymId = args.values.value(QStringLiteral("id")).toString();
        // The back button is shown unless the caller turns it off.
        params.showBack = args.values.value(QStringLiteral("showBack"), true).toBool();
        // Without an "onClose" value this gives an empty function, and the back button then goes
        // on to its other ways of leaving.
        params.onClose = args.values.value(QStringLiteral("onClose")).value<std::function<void()>>();
        return new GymProfileScreen(args.container, std::move(params));
    });
    return true;
}();

}  // namespace
