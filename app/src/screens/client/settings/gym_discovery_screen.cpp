/*
 * Builds the page header once and swaps the list below it whenever the state changes. The position
 * step, the search field and the clear button all end in _loadGyms, which stores the rows and
 * redraws; a tap on a card goes through _joinGym, which changes the joining state and redraws too.
 * rebuildList draws from m_loading, m_gyms, m_joiningCode and m_joinRunning, so a change to one of
 * these shows only after another rebuildList. The coroutines hold a QPointer to the page and test
 * it after waiting, because the page can be closed while a reply is on its way.
 */
#include "screens/client/settings/gym_discovery_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/geolocation.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "utils/image_urls.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/glass.h"
#include "widgets/gym/join_gym_dialog.h"
#include "widgets/json_row_list.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/community/panel_button.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A key's value as text; empty when missing or null.
QString gymText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

// Plain text is forced because gym names and cities come from the server: by default QLabel
// guesses the format, and a name containing tags would be drawn as rich text. Without a name the
// label keeps an empty object name.
QLabel* gymLabel(const QString& text, double size, int weight, const QColor& color, const char* name = nullptr) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The gym's logo: 52 px with corners of radius 14, the dumbbell without one.
QWidget* gymLogo(const QString& logo) {
    // Both branches leave a widget in view, and the fixed size set at the end applies to either,
    // so cards line up whether or not a gym has a logo.
    QWidget* view = nullptr;
    if (!logo.isEmpty()) {
        NetImageOptions options;
        options.url = resolveImageUrl(logo);
        options.radius = 14;
        options.size = NetImageSize::avatarMd;
        view = new NetImage(options);
    } else {
        auto* box = new QWidget();
        box->setAttribute(Qt::WA_StyledBackground);
        box->setObjectName(QStringLiteral("gymLogoFallback"));
        // The id selector keeps the tint on this box, so the glyph inside does not take the
        // background as well. HexArgb writes the alpha into the colour text; the default name()
        // would drop it and give a solid fill.
        box->setStyleSheet(QStringLiteral("#gymLogoFallback { background: %1; border-radius: %2px; }")
                               .arg(colors::withAlpha(AppColors::primary(), 0.12).name(QColor::HexArgb))
                               .arg(px(14)));
        auto* c = new QVBoxLayout(box);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(new AppGlyphIcon(AppIcons::workout, 24, AppColors::primary()), 0, Qt::AlignCenter);
        view = box;
    }
    view->setFixedSize(px(52), px(52));
    return view;
}

}  // namespace

// Metres are rounded to whole numbers: 0.4 gives "400 m" and 0.1234 gives "123 m". From 1 on,
// QString::number writes no trailing zeros, so 3.0 shows as "3 km" and 2.5 as "2.5 km".
QString gymDistanceLabel(double km) {
    if (km < 1) return QString::number(qRound64(km * 1000)) + QStringLiteral(" m");
    return QString::number(km) + QStringLiteral(" km");
}

// Only exactly 1 takes the singular, so 0 would read "0 membri"; gymCard leaves the line out for
// 0.
QString gymMembersLabel(int count) {
    return QString::number(count) + QLatin1Char(' ') +
           (count == 1 ? AppLang::t(QStringLiteral("membro")) : AppLang::t(QStringLiteral("membri")));
}

// The widgets are made in the order they need each other: the clear button before the search field
// that takes it, and the subtitle, locate button and list slot before refreshHeader and
// rebuildList, which use them without a null check.
GymDiscoveryScreen::GymDiscoveryScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("gymDiscoveryScreen"));
    setProperty("surfaceName", QStringLiteral("GymDiscoveryScreen"));
    QVBoxLayout* outer = rowListPageColumn(this);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("gymDiscoveryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* page = new QWidget();
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    ui::padding(column, 20, 16, 20, 0);
    column->setSpacing(px(10));

    // Button callbacks capture this guarded pointer instead of the raw one, so a callback that
    // runs after the page is gone does nothing.
    QPointer<GymDiscoveryScreen> self(this);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(px(6));
    auto* back = PanelButton::glyph(AppIcons::arrowBack, ClientColors::textPrimary(), 20, std::nullopt, ClientColors::fg(0.06),
                                    [self] {
                                        if (self) popRoute(self);
                                    });
    back->setObjectName(QStringLiteral("gymDiscoveryBack"));
    back->setToolTip(AppLang::t(QStringLiteral("Indietro")));
    titleRow->addWidget(back);
    titleRow->addWidget(gymLabel(AppLang::t(QStringLiteral("Trova la tua palestra")), 24, 800, ClientColors::textPrimary(),
                                 "gymDiscoveryTitle"),
                        1);
    column->addLayout(titleRow);
    m_subtitle = gymLabel(QString(), 13.5, 400, ClientColors::textSecondary(), "gymDiscoverySubtitle");
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    column->addSpacing(px(4));

    // The button's callback uses m_search, which is assigned only further down. That works because
    // the callback runs on a click, after the constructor has finished.
    m_clear = PanelButton::glyph(AppIcons::close, ClientColors::textSecondary(), 16, std::nullopt, ClientColors::fg(0.06),
                                 [self] {
                                     if (!self) return;
                                     self->m_search->setText(QString());
                                     platform::runDetached(self->_loadGyms(std::nullopt));
                                 });
    m_clear->setObjectName(QStringLiteral("gymDiscoveryClear"));
    m_clear->setFixedSize(px(28), px(28));
    // Hidden at first because the field starts empty; from then on the field's text callback shows
    // it for non-empty text and hides it again.
    m_clear->hide();
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca per nome o città...")),
                                  [self](const QString& text) {
                                      if (self) self->m_clear->setVisible(!text.isEmpty());
                                  },
                                  m_clear);
    m_search->setObjectName(QStringLiteral("gymDiscoverySearch"));
    connect(m_search->input(), &QLineEdit::returnPressed, this, [self] {
        if (self) self->submitSearch();
    });
    column->addWidget(m_search);

    auto* locate = new AppActionButton(AppLang::t(QStringLiteral("Attiva posizione")), [self] {
        if (self) platform::runDetached(self->_requestLocationAndLoad());
    });
    locate->setIcon(AppIcons::pin);
    locate->setObjectName(QStringLiteral("gymDiscoveryLocate"));
    locate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_locate = locate;
    column->addWidget(locate);
    auto* code = PanelButton::text(AppLang::t(QStringLiteral("Hai un codice? Inseriscilo qui")), AppColors::primary(),
                                   colors::withAlpha(AppColors::primary(), 0.08), [self] {
                                       if (self) platform::runDetached(showJoinGymDialog(self, self->m_container));
                                   });
    code->setObjectName(QStringLiteral("gymDiscoveryCode"));
    column->addWidget(code, 0, Qt::AlignLeft);
    column->addSpacing(px(4));

    m_listSlot = new QVBoxLayout();
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_listSlot, 1);
    // m_loading starts as true, so this first drawing shows the loading placeholder and not the
    // "no gyms" text while the position and the first list are still awaited.
    refreshHeader();
    rebuildList();
    platform::runDetached(_requestLocationAndLoad());
}

// Blank text counts as no search: "  " becomes an empty optional and loads the list without a
// filter, while " Roma " searches for "Roma".
void GymDiscoveryScreen::submitSearch() {
    const QString text = m_search->text().trimmed();
    platform::runDetached(_loadGyms(text.isEmpty() ? std::nullopt : std::optional<QString>(text)));
}

// The subtitle and the locate button both follow m_located, so whoever changes that flag has to
// call this afterwards.
void GymDiscoveryScreen::refreshHeader() {
    m_subtitle->setText(m_located ? AppLang::t(QStringLiteral("Palestre vicino a te"))
                                  : AppLang::t(QStringLiteral("Attiva la posizione per trovare le palestre più vicine")));
    m_locate->setVisible(!m_located);
}

// Every way through this method that finds the page still open ends in _loadGyms: without a
// geolocation service, with services off, after a refusal or without a position, the list still
// loads. The coordinates are stored before that call because _loadGyms reads them from the fields.
// The shared pointer in the coroutine's frame keeps the geolocation object alive during the waits.
QCoro::Task<void> GymDiscoveryScreen::_requestLocationAndLoad() {
    QPointer<GymDiscoveryScreen> self(this);
    std::shared_ptr<platform::Geolocation> geo;
    // A provider that throws leaves geo null, which is then handled like a computer without
    // location services.
    try {
        geo = m_container.read(geolocationProvider);
    } catch (...) {
    }
    if (geo && geo->isLocationServiceEnabled()) {
        // The permission is asked for only when it is neither granted nor refused for good; with
        // deniedForever the code goes straight on to the list.
        platform::LocationPermission permission = geo->checkPermission();
        if (!platform::allowsPosition(permission) && permission != platform::LocationPermission::deniedForever)
            permission = co_await geo->requestPermission();
        if (!self) co_return;
        if (platform::allowsPosition(permission)) {
            // m_located follows the permission, not a position that was read. It is set before the
            // position is awaited, so the header changes at once; if the wait then runs out, the
            // coordinates keep the values they had.
            self->m_located = true;
            self->refreshHeader();
            const std::optional<platform::GeoPoint> where = co_await geo->currentPosition(kPositionTimeoutMs);
            if (!self) co_return;
            if (where) {
                self->m_latitude = where->latitude;
                self->m_longitude = where->longitude;
            } else {
                core::logLine(QStringLiteral("[Palestre] no position within the time limit"));
            }
        }
    }
    if (!self) co_return;
    co_await self->_loadGyms(std::nullopt);
}

QCoro::Task<void> GymDiscoveryScreen::_loadGyms(std::optional<QString> query) {
    QPointer<GymDiscoveryScreen> self(this);
    // Gives this load a number so that a late reply can be recognised. If search 1 answers after
    // search 2 has started, m_loadSeq is 2, the numbers differ and reply 1 is dropped. The dropped
    // load leaves m_loading alone, because the newer one still needs the placeholder and will
    // clear it.
    const quint64 seq = ++m_loadSeq;
    m_loading = true;
    rebuildList();
    QList<QJsonObject> rows;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        rows = co_await service->discoverGyms(m_latitude, m_longitude, query);
    } catch (...) {
        // A failed request is logged and becomes an empty list, so the page shows the same text as
        // for a search without matches.
        core::logLine(QStringLiteral("[Palestre] the gym list did not load"));
        rows.clear();
    }
    // Gone, or a newer search has started: its answer is the one to show.
    if (!self || self->m_loadSeq != seq) co_return;
    self->m_gyms = rows;
    self->m_loading = false;
    self->rebuildList();
}

QCoro::Task<void> GymDiscoveryScreen::_joinGym(QString code) {
    // One join at a time.
    if (m_joinRunning) co_return;
    // The code comes in by value because rebuildList below replaces the card whose button started
    // the join.
    QPointer<GymDiscoveryScreen> self(this);
    core::ProviderContainer* c = &m_container;
    m_joiningCode = code;
    m_joinRunning = true;
    rebuildList();
    // An empty result means the gym was joined; otherwise it holds the text to show in the error
    // toast.
    const std::optional<QString> refused = co_await joinGymByCode(*c, code, AppLang::t(QStringLiteral("Errore")));
    if (!self) co_return;
    self->m_joinRunning = false;
    if (!refused) {
        // The joined card keeps its spinner; the others can join again.
        self->rebuildList();
        showAppToast(self, AppLang::t(QStringLiteral("Iscritto alla palestra!")));
        co_return;
    }
    // Forgetting the code takes the spinner off the refused card, and with m_joinRunning already
    // false the redraw enables its button for another try.
    self->m_joiningCode.reset();
    self->rebuildList();
    ToastOptions error;
    error.isError = true;
    showAppToast(self, *refused, error);
}

// Replaces the whole list widget with one of three bodies: the placeholder while loading, the
// empty text without rows, or the cards. Loading is tested first, so rows from the previous search
// are not shown while a new one runs.
void GymDiscoveryScreen::rebuildList() {
    if (m_list) {
        // The old list is hidden at once and deleted later, because this can run from a click on a
        // button inside that very list, by way of _joinGym. Deleting it directly would destroy the
        // button during its own callback.
        m_list->hide();
        m_list->deleteLater();
    }
    QWidget* body = nullptr;
    if (m_loading) {
        ShimmerWrap* shimmer = listShimmer(6);
        shimmer->setObjectName(QStringLiteral("gymDiscoveryLoading"));
        body = shimmer;
    } else if (m_gyms.isEmpty()) {
        body = new QWidget();
        body->setObjectName(QStringLiteral("gymDiscoveryEmpty"));
        auto* c = new QVBoxLayout(body);
        c->setContentsMargins(0, px(48), 0, px(48));
        c->setSpacing(px(8));
        c->addWidget(new AppGlyphIcon(NavIcons::building, 44, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
        QLabel* title = gymLabel(AppLang::t(QStringLiteral("Nessuna palestra trovata")), 16, 700, ClientColors::textPrimary());
        title->setAlignment(Qt::AlignCenter);
        QLabel* line = gymLabel(AppLang::t(QStringLiteral("Prova a cercare per nome o inserisci un codice palestra")), 13,
                                400, ClientColors::textSecondary());
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        c->addWidget(title);
        c->addWidget(line);
        c->addStretch(1);
    } else {
        body = new QWidget();
        body->setObjectName(QStringLiteral("gymDiscoveryList"));
        auto* c = new QVBoxLayout(body);
        // The bottom margin leaves free room below the last card when the page is scrolled to its
        // end.
        c->setContentsMargins(0, 0, 0, px(100));
        c->setSpacing(px(10));
        for (const QJsonObject& gym : std::as_const(m_gyms)) c->addWidget(gymCard(gym));
        c->addStretch(1);
    }
    m_list = body;
    m_listSlot->addWidget(body);
    body->show();
    Q_EMIT shownChanged();
}

QWidget* GymDiscoveryScreen::gymCard(const QJsonObject& gym) {
    // Copied out of the row, since the button's callback keeps it after m_gyms may have been
    // replaced by another load.
    const QString code = gymText(gym, "gym_code");
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    row->addWidget(gymLogo(gymText(gym, "logo")), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout();
    text->setSpacing(px(3));
    const QString name = gymText(gym, "name");
    QLabel* title = gymLabel(name.isEmpty() ? AppLang::t(QStringLiteral("Palestra")) : name, 15.5, 700,
                             ClientColors::textPrimary(), "gymCardName");
    title->setWordWrap(false);
    text->addWidget(title);
    const QString city = gymText(gym, "city");
    const QJsonValue distance = gym.value(QLatin1String("distance_km"));
    // City and distance share one line: "Roma" with 2.5 gives "Roma · 2.5 km", and a missing part
    // takes its separator with it. A distance that is not a JSON number is left out, and the pin
    // is drawn only with a city.
    QString where;
    if (!city.isEmpty()) where = city;
    if (distance.isDouble())
        where += (city.isEmpty() ? QString() : QStringLiteral(" · ")) + gymDistanceLabel(distance.toDouble());
    if (!where.isEmpty()) {
        auto* line = new QHBoxLayout();
        line->setSpacing(px(4));
        if (!city.isEmpty()) line->addWidget(new AppGlyphIcon(AppIcons::pin, 13, ClientColors::textSecondary()));
        line->addWidget(gymLabel(where, 12.5, 500, ClientColors::textSecondary(), "gymCardWhere"), 1);
        text->addLayout(line);
    }
    // A missing count falls back to 0 and the line is then left out.
    const int members = json::clampToInt(json::numberOr(gym, QLatin1String("member_count"), 0));
    if (members > 0) {
        auto* line = new QHBoxLayout();
        line->setSpacing(px(4));
        line->addWidget(new AppGlyphIcon(AppIcons::users, 13, ClientColors::textSecondary()));
        line->addWidget(gymLabel(gymMembersLabel(members), 12.5, 500, ClientColors::textSecondary(), "gymCardMembers"), 1);
        text->addLayout(line);
    }
    row->addLayout(text, 1);
    QPointer<GymDiscoveryScreen> self(this);
    auto* join = new AppActionButton(AppLang::t(QStringLiteral("Iscriviti")), [self, code] {
        if (self) platform::runDetached(self->_joinGym(code));
    }, AppActionVariant::primary);
    join->setObjectName(QStringLiteral("gymCardJoin"));
    join->setProperty("gymCode", code);
    join->setFixedSize(px(72), px(34));
    // Matches the card by its gym code, so the spinner returns on the right card after rebuildList
    // has made new widgets.
    const bool joining = m_joiningCode && *m_joiningCode == code;
    join->setBusy(joining);
    // The joined (or joining) card stays disabled; while a join runs, the others wait their turn.
    join->setEnabledOverride(!joining && !m_joinRunning);
    row->addWidget(join, 0, Qt::AlignVCenter);
    GlassCardOptions options;
    options.padding = QMargins(px(14), px(12), px(14), px(12));
    options.radius = 18;
    auto* card = new GlassCard(inner, options);
    card->setObjectName(QStringLiteral("gymCard"));
    card->setProperty("gymCode", code);
    return card;
}
