/*
 * Lays out a community tab with two pages, one with upcoming events and suggested people and one
 * with search results, and switches between them by the length of the search text. Suggestions are
 * requested once from the constructor, events come from a watched provider, and typed text passes
 * through a debounce timer before runSearch asks for users and then gyms. Replies land in member
 * lists, and the two rebuild methods discard their page and draw it again from those lists and the
 * chosen filter. A search generation counter keeps late replies out, and the discover page is laid
 * out only while the tab is visible. Callbacks and coroutines hold a QPointer to the tab and check
 * it before touching members.
 */
#include "screens/community/discover_tab.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/discover_people.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/follow_providers.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/suggested_person_card.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"
#include "widgets/skeleton.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// The alpha is a fraction from 0 to 1 and replaces whatever alpha the colour had, it does not
// multiply it. With 0.06 the result is about 15 out of 255, a faint wash of the same hue.
QColor discoverTint(const QColor& c, double alpha) {
    QColor out = c;
    out.setAlphaF(alpha);
    return out;
}

// A tappable rounded box: a pill, a chip, a result tile.
class DiscoverTap final : public QWidget {
public:
    // The radius is given unscaled and goes through px() when painting. An empty onTap is allowed:
    // the box then keeps the normal cursor and ignores clicks, which the result tiles use for
    // entries without an id.
    DiscoverTap(std::function<void()> onTap, QColor fill, double radius, QColor border = QColor())
        : m_onTap(std::move(onTap)), m_fill(fill), m_border(border), m_radius(radius) {
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill);
        // The half pixel inset centres the one pixel border on whole pixels inside the widget.
        // Without it the outer half of the line would fall outside the rectangle and be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(m_radius), px(m_radius));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release and only inside the box, so pressing and then dragging off
        // cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QColor m_fill;
    QColor m_border;
    double m_radius;
};

// An upcoming event: the picture under a dark gradient, or the accent gradient.
class DiscoverEventCard final : public QWidget {
public:
    DiscoverEventCard(const QString& image, std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(px(280), px(168));
        if (!image.isEmpty()) {
            NetImageOptions options;
            options.url = image;
            options.size = NetImageSize::feed;
            options.fit = NetImageFit::cover;
            m_image = new NetImage(options, this);
            // The picture covers the card as a child widget, so without this flag it could take
            // the clicks meant for the card's own mouseReleaseEvent.
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_image->setGeometry(rect());
            // The labels that eventCard adds later are siblings of the picture, which has to stay
            // at the bottom of the stack for them to be readable.
            m_image->lower();
        }
    }
    bool hasImage() const { return m_image != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), px(16), px(16));
        p.setClipPath(clip);
        QLinearGradient g;
        if (m_image) {
            g = QLinearGradient(0, 0, 0, height());
            g.setColorAt(0, QColor(0, 0, 0, 13));
            g.setColorAt(1, QColor(0, 0, 0, 191));
        } else {
            g = QLinearGradient(0, 0, width(), height());
            g.setColorAt(0, discoverTint(AppColors::primary(), 0.22));
            g.setColorAt(1, ClientColors::surface());
            p.fillRect(rect(), ClientColors::surface());
        }
        p.fillRect(rect(), g);
    }
    // The picture is not in the card's layout, which holds only the texts, so its geometry has to
    // follow the card by hand.
    void resizeEvent(QResizeEvent*) override {
        if (m_image) m_image->setGeometry(rect());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    NetImage* m_image = nullptr;
};

QLabel* discoverPill(const QString& text, const QColor& fill, const QColor& ink) {
    auto* pill = ui::text(text, ui::TextStyle::of(10.5, 800, ink));
    pill->setAttribute(Qt::WA_StyledBackground);
    // HexArgb writes the colour with its alpha first. The plain name() drops alpha, and a tinted
    // fill such as the 0.14 role pill would come out solid.
    pill->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                            .arg(fill.name(QColor::HexArgb))
                            .arg(px(9))
                            .arg(px(3))
                            .arg(px(8)));
    return pill;
}

// The height is unscaled. The area is ten units taller than asked, so the event row with its 168
// high cards gets 178 and leaves a strip free where the horizontal bar can appear. The content
// must already have its layout when it is passed in, and the scroll area then owns it.
QScrollArea* discoverRowScroll(QWidget* content, int height) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(px(height) + px(10));
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    return scroll;
}

// The value itself carries nothing: running the initialiser at program start is what makes the
// page known under its name. If the argument "onOpenProfile" is missing, value() yields a
// default-constructed function, which is why the cards test m_openProfile before calling it.
const bool kDiscoverTabRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("DiscoverTab"), [](const PageArgs& args) -> QWidget* {
        const auto open = args.values.value(QStringLiteral("onOpenProfile")).value<community_open::OpenProfileFn>();
        return new DiscoverTab(args.container, open);
    });
    return true;
}();

}  // namespace

DiscoverTab::DiscoverTab(core::ProviderContainer& container, OpenProfile openProfile, QWidget* parent)
    : QWidget(parent), m_container(container), m_openProfile(std::move(openProfile)) {
    setObjectName(QStringLiteral("discoverTabView"));
    // The lambdas below capture this guarded pointer instead of a bare this, so a callback that
    // arrives after the tab is destroyed finds null and does nothing.
    QPointer<DiscoverTab> self(this);
    QWidget* column = ui::centredColumn(this, 600);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(px(16), px(12), px(16), 0);
    box->setSpacing(px(12));

    // The search field with its icon and clear mark.
    auto* field = new QWidget();
    field->setObjectName(QStringLiteral("discoverSearch"));
    field->setAttribute(Qt::WA_StyledBackground);
    field->setStyleSheet(QStringLiteral("#discoverSearch { background: %1; border-radius: %2px; }")
                             .arg(discoverTint(ClientColors::textPrimary(), 0.06).name(QColor::HexArgb))
                             .arg(px(14)));
    m_search = new QLineEdit();
    m_search->setObjectName(QStringLiteral("discoverSearchField"));
    m_search->setPlaceholderText(AppLang::t(QStringLiteral("Cerca trainer, workout, atleti...")));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(ClientColors::textPrimary().name()));
    m_search->setFont(ui::TextStyle::of(14.5, 500, ClientColors::textPrimary()).font());
    auto* clear = new DiscoverTap([self] {
        if (self) self->clearSearch();
    }, QColor(0, 0, 0, 0), 10);
    clear->setObjectName(QStringLiteral("discoverSearchClear"));
    clear->setFixedSize(px(28), px(28));
    auto* clearRow = new QHBoxLayout(clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addWidget(new PlanSetIcon(QStringLiteral("x-circle-fill"), 15, ClientColors::textTertiary()), 0, Qt::AlignCenter);
    clear->hide();
    m_clear = clear;
    auto* fieldRow = ui::hbox({new PlanSetIcon(QStringLiteral("search"), 16, ClientColors::textSecondary()), ui::gap(10), m_search,
                               ui::gap(4), clear});
    // Index 2 is the line edit, after the icon and the gap. It takes the spare width and keeps the
    // clear mark at the right edge, so reordering the row means changing this index.
    fieldRow->setStretch(2, 1);
    ui::padding(fieldRow, 14, 8, 8, 8);
    field->setLayout(fieldRow);
    box->addWidget(field);
    // textChanged also fires for changes made in code, so the clear() in clearSearch passes
    // through onSearchChanged too and hides the clear mark there.
    connect(m_search, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (self) self->onSearchChanged(text);
    });

    m_views = new QStackedWidget();
    // Makes one scrolling page and hands its inner layout back through the reference, so
    // m_discoverBox and m_resultsBox get set here. Both must exist before the first rebuild, which
    // clears and refills them.
    const auto scrollOf = [](QVBoxLayout*& inner, const QString& name) {
        auto* content = new QWidget();
        content->setObjectName(name);
        inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(px(12));
        auto* scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        ui::clearScrollArea(scroll);
        return scroll;
    };
    // The order is fixed: discover is index 0 and results index 1, and both showView and shownView
    // rely on those numbers.
    m_views->addWidget(scrollOf(m_discoverBox, QStringLiteral("discoverLayout")));
    m_views->addWidget(scrollOf(m_resultsBox, QStringLiteral("discoverResults")));
    box->addWidget(m_views, 1);

    // The timer comes from the container's clock, so its delay follows that clock. It is single
    // shot, and each timeout searches m_pendingQuery as it stands at that moment, which is the
    // last text long enough to search.
    m_debounce = m_container.clock().createTimer(this);
    m_debounce->setSingleShot(true);
    connect(m_debounce, &core::ClockTimer::timeout, this, [self] {
        if (self) platform::runDetached(self->runSearch(self->m_pendingQuery));
    });
    container.watch(upcomingEventsProvider, this, [self](const core::AsyncValue<QList<QJsonObject>>&) {
        if (self) self->rebuildDiscover();
    });
    // Applies a follow or unfollow to the three suggestion lists first, then brings the visible
    // cards in line with them. An empty change is ignored, and if no list holds the person nothing
    // is redrawn.
    container.watch(followChangeProvider, this, [self](const std::optional<FollowChange>& change) {
        if (!self || !change) return;
        bool any = false;
        for (QList<QJsonObject>* list : {&self->m_trainers, &self->m_nutritionists, &self->m_athletes}) {
            bool changed = false;
            QList<QJsonObject> next = discover::peopleWithFollow(*list, change->userId, change->following, &changed);
            if (changed) {
                *list = next;
                any = true;
            }
        }
        if (!any) return;
        // The cards shown take their changed person in place (a follow under way stays busy).
        const QList<QJsonObject> shown = self->suggestions(self->m_peopleFilter);
        // Cards and shown people are matched by position, which works because rebuildDiscover
        // appends one card per person in list order. Code that sorts or skips people there would
        // break this pairing.
        QList<SuggestedPersonCard*> cards = self->personCards();
        // The counts differ when the cards have not been laid out yet. With four trainers loaded
        // while the tab is hidden there are 0 cards against 4 people, and rebuildDiscover then
        // just marks the page stale until it is shown.
        if (cards.size() != shown.size()) {
            self->rebuildDiscover();
            return;
        }
        for (int i = 0; i < cards.size(); ++i)
            if (cards.at(i)->person() != shown.at(i)) cards.at(i)->setPerson(shown.at(i));
    });
    // The tab is not visible yet during construction, so this call leaves the page marked stale
    // and showEvent does the first real layout. The results page has no such delay and is built at
    // once.
    rebuildDiscover();
    rebuildResults();
    showView();
    // The request starts before the tab is first shown, so the suggestions may already be there
    // when the page is laid out.
    platform::runDetached(loadSuggestions());
}

DiscoverTab::~DiscoverTab() = default;

QString DiscoverTab::shownView() const {
    return m_views->currentIndex() == 0 ? QStringLiteral("discover") : QStringLiteral("results");
}

// Any key other than "nutritionist" and "athlete" falls back to the trainers, so an unknown filter
// still gives a valid list.
QList<QJsonObject> DiscoverTab::suggestions(const QString& kind) const {
    if (kind == L1("nutritionist")) return m_nutritionists;
    if (kind == L1("athlete")) return m_athletes;
    return m_trainers;
}

// Returns the cards in layout order, which the follow handler needs to pair them with the people
// in the list.
QList<SuggestedPersonCard*> DiscoverTab::personCards() const {
    QList<SuggestedPersonCard*> out;
    for (QWidget* w : m_personCards)
        if (auto* card = qobject_cast<SuggestedPersonCard*>(w)) out.append(card);
    return out;
}

// Gives an empty string while results or the loading placeholder are shown, since rebuildResults
// then leaves m_emptyResults null.
QString DiscoverTab::emptyResultsText() const { return m_emptyResults ? m_emptyResults->text() : QString(); }

// Switching the filter sends no request: the three lists are already held, so the page is drawn
// again from them.
void DiscoverTab::setPeopleFilter(const QString& key) {
    m_peopleFilter = key;
    rebuildDiscover();
}

// This also works during a running search. The chips are redrawn with the new choice, the
// placeholder stays, and the filter applies when the reply arrives.
void DiscoverTab::setSearchFilter(const QString& key) {
    m_searchFilter = key;
    rebuildResults();
}

// The length is counted after trimming, the same test onSearchChanged uses, so a field holding
// nothing but spaces stays on the discover page.
void DiscoverTab::showView() { m_views->setCurrentIndex(m_search->text().trimmed().size() >= kMinQuery ? 1 : 0); }

// Stops both a waiting and a running search before emptying the lists. If the field had text,
// clear() also runs onSearchChanged, which does the same reset. If it was already empty no signal
// comes, so the rebuild and the page switch are still done here.
void DiscoverTab::clearSearch() {
    m_debounce->stop();
    ++m_searchGeneration;  // a search under way no longer fills the lists
    m_searching = false;
    m_users.clear();
    m_gyms.clear();
    m_search->clear();
    rebuildResults();
    showView();
}

void DiscoverTab::onSearchChanged(const QString& text) {
    m_clear->setVisible(!text.isEmpty());
    // Each keystroke restarts the delay, so a quick run of typing leads to one search for its last
    // text and not one per letter.
    m_debounce->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= kMinQuery) {
        m_pendingQuery = trimmed;
        m_debounce->start(kSearchDelayMs);
    } else {
        // Text that is too short ends the search altogether. Raising the generation makes a
        // request under way drop its reply, which would otherwise refill the lists just emptied.
        // m_searching must be reset here because the dropped search returns before it would do so.
        ++m_searchGeneration;
        m_searching = false;
        m_users.clear();
        m_gyms.clear();
        rebuildResults();
    }
    showView();
}

// Runs one search from placeholder to results. The query is taken by value because the coroutine
// outlives the call that started it, while m_pendingQuery may change during the wait.
QCoro::Task<void> DiscoverTab::runSearch(QString query) {
    QPointer<DiscoverTab> self(this);
    // Takes a number of its own and outdates earlier searches. If "ann" runs as 5 and "anna"
    // starts as 6, the first one wakes up, sees 5 against 6 and returns, leaving the lists and
    // m_searching to the second.
    const quint64 generation = ++m_searchGeneration;
    m_searching = true;
    rebuildResults();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QList<QJsonObject> users;
    QList<QJsonObject> gyms;
    // The two requests fail separately. If the user search throws, users stays empty and the gyms
    // are still asked for, so one failure does not cost the other half of the results.
    try {
        QCoro::Task<QList<QJsonObject>> finding = service->searchUsers(query);
        users = co_await std::move(finding);
    } catch (...) {
        core::logLine(QStringLiteral("[Scopri] searchUsers failed: ") + apiErrorText(std::current_exception()));
    }
    // The pointer is tested first, because reading m_searchGeneration on a destroyed tab would be
    // invalid. Checking between the requests also spares the second one when the search is already
    // outdated.
    if (!self || generation != m_searchGeneration) co_return;
    try {
        const std::optional<QString> named = query;
        QCoro::Task<QJsonObject> finding = service->discoverWithFriends(named);
        const QJsonObject reply = co_await std::move(finding);
        for (const QJsonValue& v : reply.value(L1("gyms")).toArray())
            if (v.isObject()) gyms.append(v.toObject());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        core::logLine(QStringLiteral("[Scopri] discoverGyms failed: ") + apiErrorText(error));
        // When the error carries a reply status, the reply text is logged as well, or its detail
        // if there is no text, or the word "null" if there is neither.
        if (replyStatusOf(error))
            core::logLine(QStringLiteral("[Scopri] response: ") + replyTextOf(error).value_or(replyDetailOf(error).value_or(QStringLiteral("null"))));
    }
    // Only the newest search fills the lists.
    if (!self || generation != m_searchGeneration) co_return;
    // Both lists change together, with no wait between here and the rebuild, so the page cannot
    // show the users of one query beside the gyms of another.
    m_users = users;
    m_gyms = gyms;
    m_searching = false;
    rebuildResults();
}

// Calls the same service method as the gym search but without a name, and reads the people from
// the reply. On failure the reply stays empty, all three lists end up empty and the loading flag
// still clears, so the page shows its empty text and not an endless placeholder.
QCoro::Task<void> DiscoverTab::loadSuggestions() {
    QPointer<DiscoverTab> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> reply;
    try {
        const std::optional<QString> none;
        QCoro::Task<QJsonObject> loading = service->discoverWithFriends(none);
        reply = co_await std::move(loading);
    } catch (...) {
        core::logLine(QStringLiteral("[Scopri] loadSuggested failed: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    // A missing key gives an empty array and entries that are not objects are skipped, so the
    // cards can count on getting objects.
    const auto listOf = [&](const char* key) {
        QList<QJsonObject> out;
        if (reply)
            for (const QJsonValue& v : reply->value(QLatin1StringView(key)).toArray())
                if (v.isObject()) out.append(v.toObject());
        return out;
    };
    m_trainers = listOf("trainers");
    m_nutritionists = listOf("nutritionists");
    m_athletes = listOf("athletes");
    m_suggestionsLoading = false;
    rebuildDiscover();
}

// Waits until the sheet is done and then invalidates the events, since the participation shown on
// the card may have changed meanwhile. The event is a copy, so a rebuild of the page during the
// wait does not affect it.
QCoro::Task<void> DiscoverTab::openEvent(QJsonObject event) {
    QPointer<DiscoverTab> self(this);
    QCoro::Task<void> showing = community_open::showEventDetailSheet(this, m_container, event);
    co_await std::move(showing);
    if (self) m_container.invalidate(upcomingEventsProvider);
}

// Builds one card from the event's JSON. The banner picture is preferred, then the plain picture,
// and without either the text uses the normal theme colours in place of white.
QWidget* DiscoverTab::eventCard(const QJsonObject& event) {
    QPointer<DiscoverTab> self(this);
    QString image = posts::text(event, L1("banner_image_url"));
    if (image.isEmpty()) image = posts::text(event, L1("image_url"));
    auto* card = new DiscoverEventCard(image, [self, event] {
        if (self) platform::runDetached(self->openEvent(event));
    });
    card->setObjectName(QStringLiteral("discoverEvent"));
    const bool onImage = card->hasImage();
    const QColor ink = onImage ? QColor(Qt::white) : ClientColors::textPrimary();
    const QColor muted = onImage ? QColor(255, 255, 255, 200) : ClientColors::textSecondary();
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 14, 12, 14, 12);
    column->setSpacing(px(4));
    auto* top = new QHBoxLayout();
    top->addWidget(discoverPill(QStringLiteral("EVENTO"), AppColors::primary(), Qt::white));
    top->addStretch(1);
    if (const std::optional<QString> date = discover::eventDatePill(event, AppLang::isEnglish())) {
        auto* pill = discoverPill(*date, QColor(0, 0, 0, 150), Qt::white);
        pill->setObjectName(QStringLiteral("discoverEventDate"));
        top->addWidget(pill);
    }
    column->addLayout(top);
    column->addStretch(1);
    auto* title = ui::text(discover::eventCardTitle(event), ui::TextStyle::of(15.5, 800, ink));
    title->setObjectName(QStringLiteral("discoverEventTitle"));
    title->setWordWrap(true);
    // Word wrap alone would let a long title grow and push the lines below it out of the fixed
    // height card. The cap is two lines plus 2 pixels, so a line spacing of 20 gives 42.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title);
    // Place and author are joined only where present: both give "Parco · @user", one gives just
    // that part, and with neither the line is left out.
    QStringList where;
    if (const QString place = posts::text(event, L1("event_location")); !place.isEmpty()) where << place;
    if (const QString user = posts::text(event, L1("username")); !user.isEmpty()) where << QLatin1Char('@') + user;
    if (!where.isEmpty()) {
        auto* line = ui::text(where.join(QStringLiteral(" · ")), ui::TextStyle::of(12, 500, muted));
        line->setTextFormat(Qt::PlainText);
        column->addWidget(line);
    }
    // A missing or non-numeric count reads as 0, and the clamp keeps a huge number within the
    // range of int.
    const int count = json::clampToInt(event.value(L1("participant_count")).toDouble());
    const bool joined = event.value(L1("is_participating")).isBool() && event.value(L1("is_participating")).toBool();
    auto* people = ui::text(discover::participantsLabel(count), ui::TextStyle::of(12, 600, muted));
    people->setObjectName(QStringLiteral("discoverEventPeople"));
    // The pill on the right only reflects whether the user has joined. It is a plain label, so a
    // click on it reaches the card and opens the event sheet like a click anywhere else.
    auto* bottom = ui::hbox({new PlanSetIcon(QStringLiteral("people"), 14, muted), ui::gap(6), people, ui::stretch(),
                             joined ? discoverPill(AppLang::t(QStringLiteral("Iscritto")), discoverTint(ink, 0.12), ink)
                                    : discoverPill(AppLang::t(QStringLiteral("Partecipa")) + QStringLiteral(" →"),
                                                   AppColors::primary(), Qt::white)});
    column->addLayout(bottom);
    return card;
}

// Does the layout that rebuildDiscover put off while the tab was hidden. If nothing came in
// meanwhile the page is kept as it is, with its cards and scroll position.
void DiscoverTab::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_discoverStale) rebuildDiscover();
}

void DiscoverTab::rebuildDiscover() {
    // Hidden behind the gym's feed, the tab lays out what came in once it is shown.
    if (!isVisible()) {
        m_discoverStale = true;
        return;
    }
    m_discoverStale = false;
    // Counts real layouts only, as a call that was put off has already returned above.
    ++m_discoverBuilds;
    // Clearing the layout discards its widgets, so the two card lists must be emptied with it.
    // Otherwise personCards would go through pointers to cards that are gone.
    ui::clear(m_discoverBox);
    m_eventCards.clear();
    m_personCards.clear();
    QPointer<DiscoverTab> self(this);
    const auto header = [self](const QString& title) {
        auto* label = ui::text(title, ui::TextStyle::of(12, 800, ClientColors::textSecondary()));
        auto* all = new DiscoverTap([self] {
            if (self) showAppToast(self, AppLang::t(QStringLiteral("Vedi tutti in arrivo")));
        }, QColor(0, 0, 0, 0), 8);
        auto* allRow = new QHBoxLayout(all);
        allRow->setContentsMargins(px(4), px(2), px(4), px(2));
        allRow->addWidget(ui::text(AppLang::t(QStringLiteral("Vedi tutti")), ui::TextStyle::of(12.5, 700, AppColors::primary())));
        return ui::hbox({label, ui::stretch(), all});
    };
    const core::AsyncValue<QList<QJsonObject>> events = m_container.read(upcomingEventsProvider);
    // Events that are loading or failed with no value count as an empty list, and the whole
    // section, heading included, is then left out.
    const QList<QJsonObject> eventList = events.hasValue() ? events.value() : QList<QJsonObject>();
    if (!eventList.isEmpty()) {
        m_discoverBox->addLayout(header(QStringLiteral("EVENTI IN ARRIVO")));
        auto* row = new QWidget();
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(px(12));
        for (const QJsonObject& e : eventList) {
            QWidget* card = eventCard(e);
            m_eventCards.append(card);
            h->addWidget(card);
        }
        h->addStretch(1);
        m_discoverBox->addWidget(discoverRowScroll(row, 168));
    }
    m_discoverBox->addLayout(header(AppLang::t(QStringLiteral("PERSONE DA SEGUIRE"))));
    // The people pills.
    auto* pills = new QHBoxLayout();
    pills->setSpacing(px(8));
    const QList<std::pair<QString, QString>> kinds{{QStringLiteral("trainer"), AppLang::t(QStringLiteral("Trainer consigliati"))},
                                                   {QStringLiteral("athlete"), AppLang::t(QStringLiteral("Atleti da seguire"))}};
    for (const auto& [key, label] : kinds) {
        const bool on = m_peopleFilter == key;
        const QColor ink = on ? QColor(Qt::white) : ClientColors::textSecondary();
        // The key is a reference into a list local to this method, while the tap comes long after
        // it has returned, so the lambda needs its own copy.
        const QString k = key;
        auto* pill = new DiscoverTap([self, k] {
            if (self) self->setPeopleFilter(k);
        }, on ? AppColors::primary() : discoverTint(ClientColors::textPrimary(), 0.06), 18);
        pill->setObjectName(QStringLiteral("discoverPeople-") + key);
        pill->setFixedHeight(px(36));
        auto* r = ui::hbox({new PlanSetIcon(key == L1("trainer") ? QStringLiteral("person") : QStringLiteral("trophy"), 14, ink),
                            ui::gap(6), ui::text(label, ui::TextStyle::of(13, 700, ink))});
        ui::padding(r, 14, 0, 14, 0);
        pill->setLayout(r);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    m_discoverBox->addLayout(pills);
    // The three lists arrive in one reply, so while it is pending the trainer list can speak for
    // the others, whichever filter is chosen. After the reply the flag is false and an empty list
    // leads to the text below.
    if (m_suggestionsLoading && m_trainers.isEmpty()) {
        m_discoverBox->addWidget(listShimmer(2));
    } else {
        const QList<QJsonObject> people = suggestions(m_peopleFilter);
        if (people.isEmpty()) {
            const QString text = m_peopleFilter == L1("nutritionist") ? AppLang::t(QStringLiteral("Suggerimenti nutrizionisti in arrivo"))
                                 : m_peopleFilter == L1("athlete")    ? AppLang::t(QStringLiteral("Suggerimenti atleti in arrivo"))
                                                                      : AppLang::t(QStringLiteral("Nessun suggerimento al momento"));
            auto* empty = ui::text(text, ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
            empty->setObjectName(QStringLiteral("discoverPeopleEmpty"));
            m_discoverBox->addWidget(empty);
        } else {
            auto* row = new QWidget();
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(px(10));
            for (const QJsonObject& person : people) {
                const QString id = posts::idText(person.value(L1("id")));
                // Without an id there is no profile to open, so the card gets an empty function.
                std::function<void()> open;
                if (!id.isEmpty())
                    open = [self, id] {
                        if (self && self->m_openProfile) self->m_openProfile(QStringLiteral("user"), id);
                    };
                auto* card = new SuggestedPersonCard(m_container, person, open);
                card->setObjectName(QStringLiteral("suggested-") + id);
                m_personCards.append(card);
                h->addWidget(card);
            }
            h->addStretch(1);
            m_discoverBox->addWidget(discoverRowScroll(row, 184));
        }
    }
    // The stretch takes up spare height and keeps the content at the top. The spacing after it
    // lets the last row scroll clear of the bottom navigation.
    m_discoverBox->addStretch(1);
    m_discoverBox->addSpacing(px(AppBottomNav::kPageEndRoom));
}

QWidget* DiscoverTab::userCard(const QJsonObject& user) {
    QPointer<DiscoverTab> self(this);
    const QString id = posts::idText(user.value(L1("id")));
    // An entry without an id gets an empty function, so its tile is shown without a hand cursor
    // and does not react. The id is copied into the lambda because the tap outlives this call.
    auto* tile = new DiscoverTap(id.isEmpty() ? std::function<void()>() : [self, id] {
        if (self && self->m_openProfile) self->m_openProfile(QStringLiteral("user"), id);
    }, ClientColors::surface(), 14, discoverTint(ClientColors::textPrimary(), 0.06));
    tile->setObjectName(QStringLiteral("discoverUser"));
    const QString username = posts::text(user, L1("username"));
    const QString picture = posts::text(user, L1("profile_picture"));
    // Passed to the avatar as its fallback: the first letter of the username in capitals, or "?"
    // when there is no username.
    auto* initial = ui::text(username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper(),
                             ui::TextStyle::of(15, 800, AppColors::primary()));
    initial->setAlignment(Qt::AlignCenter);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 20, NetImageSize::avatarSm,
                                 discoverTint(AppColors::primary(), 0.15), initial);
    QString name = posts::text(user, L1("name"));
    if (name.isEmpty()) name = username;
    auto* nameLabel = ui::text(name, ui::TextStyle::of(14.5, 800, ClientColors::textPrimary()));
    nameLabel->setTextFormat(Qt::PlainText);
    auto* first = ui::hbox({nameLabel});
    // A missing role is read as "client". userRoleTag decides whether a role gets a pill, and
    // without a tag the name stands alone.
    const QString role = user.value(L1("role")).toString(QStringLiteral("client"));
    if (const std::optional<QString> tag = discover::userRoleTag(role)) {
        auto* pill = discoverPill(*tag, discoverTint(AppColors::primary(), 0.14), AppColors::primary());
        pill->setObjectName(QStringLiteral("discoverUserRole"));
        ui::add(first, {ui::gap(6), pill});
    }
    if (user.value(L1("is_blocked_by_me")).toBool()) {
        auto* blocked = discoverPill(AppLang::t(QStringLiteral("Bloccato")), discoverTint(ClientColors::danger(), 0.14),
                                     ClientColors::danger());
        ui::add(first, {ui::gap(6), blocked});
    }
    first->addStretch(1);
    auto* texts = ui::vbox({first, ui::text(QLatin1Char('@') + username, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()))});
    if (const QString bio = posts::text(user, L1("bio")); !bio.isEmpty()) {
        auto* line = ui::text(bio, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        line->setTextFormat(Qt::PlainText);
        // A label that does not wrap asks for the full width of its text. An explicit minimum
        // replaces that demand, so a long bio is cut off in the tile. Otherwise it would widen the
        // row past the view, where the results page has no horizontal scrolling.
        line->setMinimumWidth(px(60));
        texts->addWidget(line);
    }
    if (const QString gym = posts::text(user, L1("gym_name")); !gym.isEmpty())
        texts->addWidget(ui::text(gym, ui::TextStyle::of(12, 600, ClientColors::textTertiary())));
    auto* row = ui::hbox({avatar, ui::gap(12), texts, ui::gap(8),
                          new PlanSetIcon(QStringLiteral("chevron-right"), 14, ClientColors::textTertiary())});
    // Index 2 is the text column, after the avatar and the gap. It takes the spare width, which
    // keeps the arrow at the right edge of every tile.
    row->setStretch(2, 1);
    row->setAlignment(avatar, Qt::AlignTop);
    ui::padding(row, 12, 10, 12, 10);
    tile->setLayout(row);
    return tile;
}

QWidget* DiscoverTab::gymCard(const QJsonObject& gym) {
    QPointer<DiscoverTab> self(this);
    const QString id = posts::idText(gym.value(L1("id")));
    auto* tile = new DiscoverTap(id.isEmpty() ? std::function<void()>() : [self, id] {
        if (self && self->m_openProfile) self->m_openProfile(QStringLiteral("gym"), id);
    }, ClientColors::surface(), 14, discoverTint(ClientColors::textPrimary(), 0.06));
    tile->setObjectName(QStringLiteral("discoverGym"));
    const QString logo = posts::text(gym, L1("logo"));
    NetImageOptions logoOptions;
    logoOptions.url = logo;
    logoOptions.size = NetImageSize::thumb;
    logoOptions.radius = 12;
    auto* logoView = new NetImage(logoOptions);
    logoView->setFixedSize(px(48), px(48));
    auto* logoBox = new QWidget();
    logoBox->setFixedSize(px(48), px(48));
    logoBox->setAttribute(Qt::WA_StyledBackground);
    logoBox->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                               .arg(discoverTint(AppColors::primary(), 0.14).name(QColor::HexArgb))
                               .arg(px(12)));
    auto* logoStack = new QVBoxLayout(logoBox);
    logoStack->setContentsMargins(0, 0, 0, 0);
    // Without a logo an icon fills the box. The image view was created beforehand and has no
    // parent yet, so it must be discarded here or nothing would ever delete it.
    if (logo.isEmpty()) {
        logoStack->addWidget(new PlanSetIcon(QStringLiteral("bicycle"), 22, AppColors::primary()), 0, Qt::AlignCenter);
        ui::discard(logoView);
    } else {
        logoStack->addWidget(logoView);
    }
    QString name = posts::text(gym, L1("name"));
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Palestra"));
    auto* texts = ui::vbox({ui::text(name, ui::TextStyle::of(14.5, 800, ClientColors::textPrimary()))});
    const QString place = discover::gymPlaceLine(posts::text(gym, L1("address")), posts::text(gym, L1("city")));
    if (!place.isEmpty()) texts->addWidget(ui::text(place, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())));
    auto* meta = ui::hbox({ui::text(AppLang::tArgs(QStringLiteral("{n} membri"),
                                                   {{QStringLiteral("n"), json::clampToInt(gym.value(L1("member_count")).toDouble())}}),
                                    ui::TextStyle::of(12, 600, ClientColors::textTertiary()))});
    // Each entry of the array is kept, and one that is not a string becomes an empty name.
    // gymFriendsLine receives these names with the separate friend count and may return nothing,
    // in which case the member count stands alone.
    QStringList friends;
    for (const QJsonValue& v : gym.value(L1("friend_names")).toArray()) friends << v.toString();
    if (const std::optional<QString> line = discover::gymFriendsLine(json::clampToInt(gym.value(L1("friends_here")).toDouble()), friends)) {
        auto* friendsLabel = ui::text(*line, ui::TextStyle::of(12, 700, AppColors::primary()));
        friendsLabel->setObjectName(QStringLiteral("discoverGymFriends"));
        ui::add(meta, {ui::text(QStringLiteral("  ·  "), ui::TextStyle::of(12, 600, ClientColors::textTertiary())),
                       new PlanSetIcon(QStringLiteral("people"), 12, AppColors::primary()), ui::gap(4), friendsLabel});
    }
    meta->addStretch(1);
    texts->addLayout(meta);
    auto* row = ui::hbox({logoBox, ui::gap(12), texts, ui::gap(8),
                          new PlanSetIcon(QStringLiteral("chevron-right"), 14, ClientColors::textTertiary())});
    row->setStretch(2, 1);
    ui::padding(row, 12, 10, 12, 10);
    tile->setLayout(row);
    return tile;
}

// Draws the results page from m_users, m_gyms, m_searching and the filter. Whoever changes one of
// these has to call it afterwards, as nothing watches them.
void DiscoverTab::rebuildResults() {
    ui::clear(m_resultsBox);
    m_resultCards.clear();
    // The old label went with the cleared layout. The pointer has to be null on every path that
    // does not create a new one, because emptyResultsText reads through it.
    m_emptyResults = nullptr;
    QPointer<DiscoverTab> self(this);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(px(8));
    const QList<std::pair<QString, QString>> filters{{QStringLiteral("all"), AppLang::t(QStringLiteral("Tutti"))},
                                                     {QStringLiteral("gyms"), AppLang::t(QStringLiteral("Palestre"))},
                                                     {QStringLiteral("users"), AppLang::t(QStringLiteral("Utenti"))}};
    for (const auto& [key, label] : filters) {
        const bool on = m_searchFilter == key;
        const QString k = key;
        auto* chip = new DiscoverTap([self, k] {
            if (self) self->setSearchFilter(k);
        }, on ? AppColors::primary() : discoverTint(ClientColors::textPrimary(), 0.06), 15);
        chip->setObjectName(QStringLiteral("discoverFilter-") + key);
        chip->setFixedHeight(px(30));
        auto* r = ui::hbox({ui::text(label, ui::TextStyle::of(13, 700, on ? QColor(Qt::white) : ClientColors::textSecondary()))});
        ui::padding(r, 14, 0, 14, 0);
        chip->setLayout(r);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    m_resultsBox->addLayout(chips);
    // The chips above stay usable while the search runs. Returning here also keeps the results of
    // the previous query off the page until the new ones are in.
    if (m_searching) {
        m_resultsBox->addWidget(listShimmer(5));
        m_resultsBox->addStretch(1);
        return;
    }
    // A section needs both a fitting filter and some entries. With the filter "gyms", no gyms and
    // three users found, both flags are false and the empty text appears although users are held;
    // choosing "all" brings them up without a new search.
    const bool gymsShown = m_searchFilter != L1("users") && !m_gyms.isEmpty();
    const bool usersShown = m_searchFilter != L1("gyms") && !m_users.isEmpty();
    if (!gymsShown && !usersShown) {
        auto* empty = ui::vbox({ui::gap(40), new PlanSetIcon(QStringLiteral("search"), 34, ClientColors::textTertiary()), ui::gap(10)});
        m_emptyResults = ui::text(AppLang::t(QStringLiteral("Nessun risultato")), ui::TextStyle::of(14, 600, ClientColors::textSecondary()));
        m_emptyResults->setObjectName(QStringLiteral("discoverNoResults"));
        empty->addWidget(m_emptyResults);
        // Gaps are layout items without a widget, so they are skipped, and the icon and the text
        // are each centred.
        for (int i = 0; i < empty->count(); ++i)
            if (QWidget* w = empty->itemAt(i)->widget()) empty->setAlignment(w, Qt::AlignHCenter);
        m_resultsBox->addLayout(empty);
        m_resultsBox->addStretch(1);
        return;
    }
    const auto section = [](const QString& title) {
        return ui::text(title, ui::TextStyle::of(11.5, 800, ClientColors::textTertiary()));
    };
    // Gyms come before users whatever the filter. m_resultCards follows that same order, so its
    // first entries are the gym tiles when both sections are shown.
    if (gymsShown) {
        m_resultsBox->addWidget(section(AppLang::t(QStringLiteral("PALESTRE"))));
        for (const QJsonObject& g : std::as_const(m_gyms)) {
            QWidget* card = gymCard(g);
            m_resultCards.append(card);
            m_resultsBox->addWidget(card);
        }
        m_resultsBox->addSpacing(px(8));
    }
    if (usersShown) {
        m_resultsBox->addWidget(section(AppLang::t(QStringLiteral("UTENTI"))));
        for (const QJsonObject& u : std::as_const(m_users)) {
            QWidget* card = userCard(u);
            m_resultCards.append(card);
            m_resultsBox->addWidget(card);
        }
    }
    m_resultsBox->addStretch(1);
    m_resultsBox->addSpacing(px(AppBottomNav::kPageEndRoom));
}
