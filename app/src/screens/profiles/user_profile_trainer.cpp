/*
 * Builds the trainer part of a profile from one trainer JSON object and opens what its counters,
 * cards and launcher lead to. TrainerCredentialsSection lays out its blocks once in the
 * constructor; taps start detached coroutines that fetch through TrainerService and then show a
 * preview or the ClientStatMembersSheet. The counter index 0 to 2 travels unchanged from counter
 * to sheet tab, so the order current, trained, active must agree in the values, the labels and the
 * sheet's keys. Widgets can be destroyed while a request runs, so callbacks and coroutines hold a
 * QPointer and look at it before touching members again.
 */
#include "screens/profiles/user_profile_trainer.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/profiles/user_profile_screen.h"
#include "services/trainer_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/community/community_openers.h"
#include "widgets/layout.h"
#include "widgets/profile_kit.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"
#include "widgets/profile_tab_strip.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The view does not copy its characters, so it is meant for literals and other strings that
// outlive the lookup.
inline QLatin1StringView uptL1(const char* s) { return QLatin1StringView(s); }

// Reads a JSON value leniently: a string comes back unchanged and the number 42 becomes "42". A
// boolean, null, array, object or missing key gives an empty string, which the callers treat as
// "not there".
QString uptText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// Tint of a split card without a picture; other kinds take the app's primary colour.
constexpr QRgb kSplitPurple = 0xFFA855F7;

// One showcased programme: picture or gradient, a dark shade, kind, title and subtitle.
class UpShowcaseCard : public QWidget {
public:
    // The text sits at the bottom: a stretch comes first in the column, then the kind line, the
    // title and the optional subtitle. The fixed size has to be set before the picture is made,
    // because the picture copies rect() and is not managed by the layout.
    UpShowcaseCard(const QJsonObject& item, std::function<void()> onTap) : m_item(item), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("showcaseCard-") + uptText(item.value(uptL1("id"))));
        setFixedSize(px(170), px(120));
        setCursor(Qt::PointingHandCursor);
        const QString url = uptText(item.value(uptL1("image_url"))).trimmed();
        if (!url.isEmpty()) {
            NetImageOptions o;
            o.url = url;
            o.size = NetImageSize::feed;
            o.radius = 12;
            auto* picture = new NetImage(o, this);
            picture->setGeometry(rect());
            // Keeps the picture beneath the labels, which are siblings in the same widget.
            picture->lower();
        }
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 10, 10, 10, 10);
        column->setSpacing(0);
        column->addStretch();
        // Whatever is not exactly "split" is drawn as a workout, a missing kind included.
        // openShowcaseItem() makes the same choice for the preview.
        const bool split = uptText(item.value(uptL1("kind"))) == QLatin1String("split");
        auto* kind = new QHBoxLayout();
        kind->setSpacing(px(4));
        QColor ink = Qt::white;
        ink.setAlphaF(0.7f);
        kind->addWidget(new PlanSetIcon(split ? QStringLiteral("calendar-week") : QStringLiteral("lightning-charge"), 12, ink));
        ui::TextStyle kindStyle = ui::TextStyle::of(9, 900, ink);
        kindStyle.letterSpacing = 0.6;
        kind->addWidget(ui::text(split ? QStringLiteral("SPLIT") : QStringLiteral("WORKOUT"), kindStyle));
        kind->addStretch();
        column->addLayout(kind);
        column->addSpacing(px(3));
        QLabel* title = ui::text(uptText(item.value(uptL1("title"))), ui::TextStyle::of(13, 900, Qt::white));
        title->setObjectName(QStringLiteral("showcaseTitle"));
        // The title is data, so it is fixed to plain text; left to detect the format itself,
        // QLabel would render markup found in it.
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        // Caps the wrapped title at two lines plus a small margin: with a line spacing of 17 and
        // px() leaving numbers as they are, 2 * 17 + 2 = 36. A longer title is cut there instead
        // of pushing the kind line out of the fixed-height card.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + px(2));
        column->addWidget(title);
        const QString subtitle = user_profile::showcaseSubtitle(item);
        // Without a subtitle the gap is left out too, so the title moves down to the bottom
        // padding.
        if (!subtitle.isEmpty()) {
            column->addSpacing(px(2));
            QColor soft = Qt::white;
            soft.setAlphaF(0.85f);
            QLabel* s = ui::text(subtitle, ui::TextStyle::of(11, 600, soft));
            s->setObjectName(QStringLiteral("showcaseSubtitle"));
            s->setTextFormat(Qt::PlainText);
            column->addWidget(s);
        }
        m_split = split;
        m_picture = !url.isEmpty();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards on each side, so that the 1 px border drawn along this box stays
        // wholly within the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(box, pxF(12), pxF(12));
        p.setClipPath(clip);
        // The gradient is only for cards without a picture. The surface colour goes down first
        // because both gradient stops are translucent, 30 % at the top left and 6 % at the bottom
        // right.
        if (!m_picture) {
            const QColor kindColor = m_split ? QColor::fromRgba(kSplitPurple) : AppColors::primary();
            p.fillRect(box, ClientColors::surface());
            QLinearGradient g(box.topLeft(), box.bottomRight());
            QColor a = kindColor;
            a.setAlphaF(0.30f);
            QColor b = kindColor;
            b.setAlphaF(0.06f);
            g.setColorAt(0, a);
            g.setColorAt(1, b);
            p.fillRect(box, g);
        }
        QLinearGradient shade(box.topLeft(), box.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 184));
        p.fillRect(box, shade);
        // Clipping ends before the border is stroked; the clip path runs along the middle of that
        // line and would cut off its outer half.
        p.setClipping(false);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, pxF(12), pxF(12));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (m_onTap) m_onTap();
    }

private:
    QJsonObject m_item;
    std::function<void()> m_onTap;
    bool m_split = false;
    bool m_picture = false;
};

// The members sheet with its open action: close the sheet, then the member's
// page on the navigator of the counter (made outside the coroutine that shows it).
std::function<QWidget*(const DialogRoute<bool>&)> membersSheetBuilder(QWidget* counterContext, core::ProviderContainer* c,
                                                                     QMap<QString, QList<QJsonObject>> loaded, int index) {
    // Guarded because the builder and the open action can outlive the counter's page. The
    // container is a plain pointer, so it has to outlive the sheet.
    QPointer<QWidget> context(counterContext);
    return [loaded, index, c, context](const DialogRoute<bool>& route) -> QWidget* {
        return new ClientStatMembersSheet(loaded, index, [route, c, context](const QString& userId) {
            // The sheet is dismissed before the page is checked, so it closes even when the
            // profile beneath it has gone and no member page can be opened.
            route.dismiss();
            if (!context) return;
            core::Navigator* navigator = core::Navigator::of(context);
            // A context outside a nested navigator falls back to the root one.
            if (!navigator) navigator = rootNavigator();
            platform::runDetached(presentRoute(navigator, AppAnim::pageRoute(new UserProfileScreen(*c, userId))));
        });
    };
}

}  // namespace

namespace user_profile {

// Only a JSON number counts as days for a split: 4 gives "4 giorni/sett.", while the string "4" or
// a missing key gives "-". The workout branch goes through uptText() and so accepts strings and
// numbers alike.
QString showcaseSubtitle(const QJsonObject& item) {
    if (uptText(item.value(uptL1("kind"))) == QLatin1String("split")) {
        const QJsonValue days = item.value(uptL1("days_per_week"));
        const QString n = days.isDouble() ? QString::number(json::clampToInt64(days.toDouble())) : QStringLiteral("-");
        return n + QStringLiteral(" giorni/sett.");
    }
    QStringList parts;
    // Empty parts are dropped before joining, so no stray separator appears: duration "45 min"
    // with a blank difficulty gives just "45 min", and with neither the result is empty and the
    // card shows no subtitle.
    for (const char* key : {"duration", "difficulty"}) {
        const QString t = uptText(item.value(uptL1(key))).trimmed();
        if (!t.isEmpty()) parts.append(t);
    }
    return parts.join(QStringLiteral(" · "));
}

// The result has three entries whatever the input, because a bad value becomes 0 instead of being
// skipped. The constructor relies on this when it reads positions 0 to 2. A count sent as the
// string "12" is not a number here and gives 0.
QList<int> trainerCounters(const QJsonObject& trainer) {
    QList<int> out;
    for (const char* key : {"clients_chosen", "clients_trained", "clients_active"}) {
        const QJsonValue v = trainer.value(uptL1(key));
        // The finite check comes before the conversion to int, since an infinite or NaN double has
        // no integer value.
        out.append(v.isDouble() && std::isfinite(v.toDouble()) ? json::clampToInt(v.toDouble()) : 0);
    }
    return out;
}

// Keeps the order and any duplicates of the input. A "specialties" value that is not an array
// reads as an empty one, which hides the whole chips block.
QStringList trainerSpecialties(const QJsonObject& trainer) {
    QStringList out;
    for (const QJsonValue& v : trainer.value(uptL1("specialties")).toArray()) {
        const QString t = uptText(v).trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

}  // namespace user_profile

// ---- TrainerCredentialsSection ----

TrainerCredentialsSection::TrainerCredentialsSection(core::ProviderContainer& container, Args args, QWidget* parent)
    : QWidget(parent), m_container(container), m_args(std::move(args)) {
    // Lays out, from top to bottom, the plans button, the counters, the specialties and the
    // showcase. The blocks are built once from m_args and not refreshed, so changed trainer data
    // needs a new section.
    setObjectName(QStringLiteral("trainerCredentials"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(12), 0, 0);
    column->setSpacing(0);
    // The callbacks below hold this guard instead of a bare pointer, as a tap can lead to the
    // section being torn down.
    QPointer<TrainerCredentialsSection> self(this);
    if (m_args.hasPlans) {
        auto* plans = new AppActionButton(AppLang::t(QStringLiteral("Vedi piani")), [self] {
            if (self && self->m_args.showPlans) self->m_args.showPlans();
        }, AppActionVariant::neutral);
        plans->setObjectName(QStringLiteral("trainerSeePlans"));
        plans->setIcon(AppIcons::workout);
        // Stays null for a trainer without plans, so users of plansButton() have to check it.
        m_plans = plans;
        column->addWidget(plans);
        column->addSpacing(px(12));
    }

    const TintedBox::Look boxLook = faintCardLook(14);
    auto* counters = new TintedBox(boxLook);
    counters->setObjectName(QStringLiteral("trainerCounters"));
    auto* row = new QHBoxLayout(counters);
    ui::padding(row, 6, 14, 6, 14);
    row->setSpacing(0);
    const QList<int> values = user_profile::trainerCounters(m_args.trainer);
    const QStringList labels{QStringLiteral("Clienti attuali"), QStringLiteral("Clienti allenati"), QStringLiteral("Attivi ora")};
    // The loop index ties together three things: the value from trainerCounters(), the label and
    // the tab that opens. Reordering one of them without the others would open the wrong list of
    // clients.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            auto* divider = new QWidget();
            divider->setFixedSize(px(1), px(30));
            divider->setAutoFillBackground(true);
            QPalette pal = divider->palette();
            pal.setColor(QPalette::Window, ClientColors::border());
            divider->setPalette(pal);
            row->addWidget(divider, 0, Qt::AlignVCenter);
        }
        // Left empty on someone else's page, so the counter is handed no action there. The member
        // lists come from getMyClientStatMembers(), which takes no trainer id and so could not
        // serve another trainer.
        std::function<void()> onTap;
        if (m_args.isSelf)
            onTap = [self, i] {
                if (self) platform::runDetached(self->openMembersSheet(i));
            };
        QWidget* counter = profileCounter(QString::number(values.at(i)), AppLang::t(labels.at(i)), onTap,
                                          QStringLiteral("trainerCounter%1").arg(i), nullptr, 11.5);
        m_counters.append(counter);
        row->addWidget(counter, 1);
    }
    column->addWidget(counters);

    const QStringList specialties = user_profile::trainerSpecialties(m_args.trainer);
    // The hairline and spacings belong to the block, so with no specialties they disappear
    // together with the chips.
    if (!specialties.isEmpty()) {
        column->addSpacing(px(14));
        column->addWidget(ui::hairline());
        column->addSpacing(px(12));
        auto* chips = new QWidget();
        chips->setObjectName(QStringLiteral("trainerSpecialties"));
        auto* wrap = new WrapLayout(px(6), px(6), chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& s : specialties) {
            TintedBox::Look look;
            look.fill = Qt::transparent;
            look.border = ClientColors::border();
            look.borderWidth = 1;
            look.radius = 20;
            auto* chip = new TintedBox(look);
            chip->setObjectName(QStringLiteral("trainerSpecialty"));
            auto* inner = new QHBoxLayout(chip);
            ui::padding(inner, 10, 5, 10, 5);
            QLabel* t = ui::text(s, ui::TextStyle::of(12, 600, ClientColors::textPrimary()));
            // Same reason as for the card title: specialties are free text and must not be read as
            // markup.
            t->setTextFormat(Qt::PlainText);
            inner->addWidget(t);
            wrap->addWidget(chip);
        }
        column->addWidget(chips);
    }

    // Entries that are not objects are dropped first, so a list holding nothing usable leaves out
    // the heading as well.
    QList<QJsonObject> showcase;
    for (const QJsonValue& v : m_args.trainer.value(uptL1("showcase")).toArray())
        if (v.isObject()) showcase.append(v.toObject());
    if (!showcase.isEmpty()) {
        column->addSpacing(px(14));
        column->addWidget(ui::hairline());
        column->addSpacing(px(12));
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Programmi in evidenza")), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())));
        column->addSpacing(px(10));
        auto* strip = new QScrollArea();
        strip->setObjectName(QStringLiteral("trainerShowcase"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The cards are 120 high, so 132 leaves 12 over for the horizontal scroll bar that appears
        // when they do not fit the width.
        strip->setFixedHeight(px(132));
        auto* inner = new QWidget();
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(px(10));
        for (const QJsonObject& item : showcase) {
            // The item is captured by value because the showcase list is local to this constructor
            // and gone by the time of the tap.
            auto* card = new UpShowcaseCard(item, [self, item] {
                if (self) platform::runDetached(self->openShowcaseItem(item));
            });
            m_cards.append(card);
            line->addWidget(card);
        }
        line->addStretch();
        // Handed over only once the cards are in its layout: the area is not set to resize its
        // widget, so the widget takes its size from the layout at this point.
        strip->setWidget(inner);
        ui::clearScrollArea(strip);
        column->addWidget(strip);
    }
}

// Fetches the programme's detail and shows it as a preview. The item is taken by value, since the
// coroutine goes on after the caller's copy may have gone.
QCoro::Task<void> TrainerCredentialsSection::openShowcaseItem(QJsonObject item) {
    // One preview at a time: a second tap on this or another card is ignored until the first run
    // has ended.
    if (m_busy) co_return;
    const QString kind = uptText(item.value(uptL1("kind"))).isEmpty() ? QStringLiteral("workout") : uptText(item.value(uptL1("kind")));
    const QString id = uptText(item.value(uptL1("id")));
    // Checked before m_busy is set; leaving after that point would have to clear the flag, or the
    // cards would stay dead.
    if (id.isEmpty()) co_return;
    m_busy = true;
    QPointer<TrainerCredentialsSection> self(this);
    // The shared pointer in the coroutine's frame keeps the service alive across the waits, even
    // if the section goes away.
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    bool failed = false;
    try {
        const QJsonObject detail = co_await service->getTrainerShowcaseDetail(m_args.trainerId, kind, id);
        // The section may have been destroyed during the request, in which case its members,
        // m_busy included, are no longer there to touch.
        if (!self) co_return;
        // The request uses the kind as it came, but the preview knows two types: an unknown kind
        // is still asked for under its own name and then opened as a workout.
        const QString type = kind == QLatin1String("split") ? QStringLiteral("split") : QStringLiteral("workout");
        co_await community_open::showPlanImportSheet(self, self->m_container, false, type, QString(), detail, std::nullopt);
    } catch (...) {
        // Reached by a failed request and equally by an exception from the preview sheet, so both
        // lead to the same message.
        failed = true;
    }
    if (!self) co_return;
    if (failed) showAppToast(self, AppLang::t(QStringLiteral("Programma non più disponibile")), ToastOptions::errorIf(true));
    // Cleared after the awaited sheet has finished, not when the detail arrives, so taps stay
    // blocked for the whole run.
    self->m_busy = false;
}

// One request brings the lists of the three tabs together; the index only selects the tab shown
// first, and switching tabs later needs no further request.
QCoro::Task<void> TrainerCredentialsSection::openMembersSheet(int index) {
    QPointer<TrainerCredentialsSection> self(this);
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    // The optional separates a failed request from an answer without clients. Failure shows a
    // toast and no sheet, while an empty map still opens the sheet with its "Nessun cliente" text.
    std::optional<QMap<QString, QList<QJsonObject>>> members;
    try {
        members = co_await service->getMyClientStatMembers();
    } catch (...) {
    }
    if (!self) co_return;
    if (!members) {
        showAppToast(self, AppLang::t(QStringLiteral("Impossibile caricare la lista")), ToastOptions::errorIf(true));
        co_return;
    }
    std::function<QWidget*(const DialogRoute<bool>&)> build = membersSheetBuilder(self, &self->m_container, *members, index);
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(self, build, background, options);
}

// ---- ClientStatMembersSheet ----

ClientStatMembersSheet::ClientStatMembersSheet(QMap<QString, QList<QJsonObject>> members, int initialTab,
                                               std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent), m_members(std::move(members)), m_open(std::move(open)) {
    setObjectName(QStringLiteral("clientStatMembersSheet"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // At least 56 % of the available screen height (0.7 * 0.8): 560 on a screen with 1000
    // available. With no screen reported, 900 stands in, which gives 504.
    setMinimumHeight(int((screen ? screen->availableGeometry().height() : 900) * 0.7 * 0.8));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(10), 0, 0);
    column->setSpacing(0);
    auto* handle = new QWidget();
    handle->setFixedSize(px(40), px(4));
    handle->setAutoFillBackground(true);
    QPalette pal = handle->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.15));
    handle->setPalette(pal);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(px(8));
    ProfileTabStrip::Options options;
    options.textSize = 13.5;
    QPointer<ClientStatMembersSheet> self(this);
    // Out-of-range tabs are pulled to 0 or 2. The labels with their counts are computed here once,
    // which holds because m_members does not change after construction.
    m_tabs = new ProfileTabStrip(tabLabels(), std::clamp(initialTab, 0, 2), [self](int) {
        if (self) self->fill();
    }, options);
    m_tabs->setObjectName(QStringLiteral("clientStatTabs"));
    column->addWidget(m_tabs);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the area, so rows span the sheet and scroll vertically.
    scroll->setWidgetResizable(true);
    auto* body = new QWidget();
    m_rows = new QVBoxLayout(body);
    ui::padding(m_rows, 16, 10, 16, 10);
    m_rows->setSpacing(0);
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    // The first fill needs both the strip, which tells the tab, and m_rows, which receives the
    // rows, so it comes after both exist.
    fill();
}

// The strip is the single holder of the selected tab; nothing is mirrored here that could drift
// from it.
int ClientStatMembersSheet::tab() const { return m_tabs->selected(); }

// Refills the rows itself, so they match the new tab whether or not the strip reports a selection
// made from code.
void ClientStatMembersSheet::setTab(int tab) {
    m_tabs->setSelected(std::clamp(tab, 0, 2));
    fill();
}

// The keys match those in fill() and are in the same order. A key missing from the map counts as
// an empty list: three current clients and nothing else gives "Attuali (3)", "Allenati (0)" and
// "Attivi (0)".
QStringList ClientStatMembersSheet::tabLabels() const {
    const QList<std::pair<const char*, QString>> tabs{
        {"attuali", QStringLiteral("Attuali")}, {"allenati", QStringLiteral("Allenati")}, {"attivi", QStringLiteral("Attivi")}};
    QStringList out;
    for (const auto& [key, label] : tabs)
        out.append(AppLang::t(label) + QStringLiteral(" (") + QString::number(m_members.value(QString::fromLatin1(key)).size()) +
                   QLatin1Char(')'));
    return out;
}

QStringList ClientStatMembersSheet::shownIds() const { return m_shown; }

// Rebuilds the rows of the selected tab from scratch. m_shown is cleared along with the layout, so
// shownIds() describes exactly the rows now on display, and stays empty when the tab has no
// clients.
void ClientStatMembersSheet::fill() {
    ui::clear(m_rows);
    m_shown.clear();
    // Position is the tab index, hence also the counter index that opened the sheet.
    static const char* const keys[] = {"attuali", "allenati", "attivi"};
    const QList<QJsonObject> list = m_members.value(QString::fromLatin1(keys[std::clamp(tab(), 0, 2)]));
    if (list.isEmpty()) {
        QLabel* empty = ui::text(AppLang::t(QStringLiteral("Nessun cliente")), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("clientStatEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // A stretch on either side centres the text vertically in the body.
        m_rows->addStretch();
        m_rows->addWidget(empty);
        m_rows->addStretch();
        return;
    }
    for (const QJsonObject& m : list) {
        const QString id = uptText(m.value(uptL1("id")));
        const QString username = uptText(m.value(uptL1("username")));
        // The name falls back to the username. With neither, the title stays empty and the avatar
        // takes "?" as its letter.
        const QString name = uptText(m.value(uptL1("name"))).isEmpty() ? username : uptText(m.value(uptL1("name")));
        const TintedBox::Look look = plainTapLook(12);
        auto* row = new TintedBox(look);
        row->setObjectName(QStringLiteral("clientStatRow-") + id);
        auto* line = new QHBoxLayout(row);
        ui::padding(line, 4, 8, 4, 8);
        line->setSpacing(0);
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.15f);
        auto* initial = new InitialAvatar(name.isEmpty() ? QStringLiteral("?") : name, 38, fill, AppColors::primary());
        const QString picture = uptText(m.value(uptL1("profile_picture"))).trimmed();
        // A blank picture address is passed on as no value at all, together with the lettered
        // avatar made above.
        line->addWidget(new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 19, NetImageSize::avatarMd,
                                      std::nullopt, initial));
        line->addSpacing(px(12));
        auto* names = new QVBoxLayout();
        names->setSpacing(px(1));
        QLabel* title = ui::text(name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        title->setTextFormat(Qt::PlainText);
        names->addWidget(title);
        if (!username.isEmpty()) {
            QLabel* handle = ui::text(QStringLiteral("@") + username, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
            handle->setTextFormat(Qt::PlainText);
            names->addWidget(handle);
        }
        line->addLayout(names, 1);
        line->addWidget(new PlanSetIcon(QStringLiteral("chevron-right"), 14, ClientColors::textSecondary()));
        // A member without an id is still listed, but the row gets no action because there is no
        // page to open.
        if (!id.isEmpty()) {
            // The row takes its own copy of the action: opening a member dismisses this sheet, so
            // the handler must not depend on the sheet's field.
            const auto open = m_open;
            row->setOnTap([open, id] {
                if (open) open(id);
            });
        }
        m_shown.append(id);
        m_rows->addWidget(row);
    }
    // Takes up the remaining height, so a short list stays at the top instead of being spread out.
    m_rows->addStretch();
}

// ---- TrainerRequestsLauncher ----

TrainerRequestsLauncher::TrainerRequestsLauncher(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    // The whole card is one tap target that opens the requests panel; the badge is fed separately
    // by the provider watched at the end.
    setObjectName(QStringLiteral("trainerRequestsLauncher"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const TintedBox::Look look = faintCardLook(14);
    auto* card = new TintedBox(look);
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 14, 12, 14, 12);
    row->setSpacing(px(12));
    TintedBox::Look tileLook;
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.14f);
    tileLook.fill = tint;
    tileLook.radius = 10;
    auto* tile = new TintedBox(tileLook);
    tile->setFixedSize(px(34), px(34));
    auto* tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(0, 0, 0, 0);
    tileColumn->addWidget(new PlanSetIcon(QStringLiteral("inbox"), 17, AppColors::primary()), 0, Qt::AlignCenter);
    row->addWidget(tile);
    row->addWidget(ui::text(AppLang::t(QStringLiteral("Richieste e incassi")), ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
    QLabel* badge = ui::text(QString(), ui::TextStyle::of(11.5, 800, Qt::white));
    badge->setObjectName(QStringLiteral("trainerRequestsBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;padding:1px %3px;")
                             .arg(ClientColors::danger().name())
                             .arg(px(9))
                             .arg(px(7)));
    // Hidden until the provider delivers at least one request, so no empty pill shows while the
    // first value is on its way.
    badge->setVisible(false);
    row->addWidget(badge);
    row->addWidget(new PlanSetIcon(QStringLiteral("chevron-right"), 14, ClientColors::textSecondary()));
    QPointer<TrainerRequestsLauncher> self(this);
    card->setOnTap([self] {
        if (self) platform::runDetached(showTrainerRequestsPanel(self, self->m_container));
    });
    // The badge has its own guard beside the launcher's, as it is a child that could be destroyed
    // first during teardown.
    QPointer<QLabel> shown(badge);
    m_container.watch(trainerPendingAppointmentsProvider, this, [self, shown](const core::AsyncValue<QList<QJsonObject>>& v) {
        if (!self || !shown) return;
        // While loading without a value, or after an error without one, the count is 0 and the
        // badge is hidden. badge() returns the same number, so the two agree after each update.
        self->m_count = v.hasValue() ? int(v.value().size()) : 0;
        shown->setText(QString::number(self->m_count));
        shown->setVisible(self->m_count >= 1);
    });
}
