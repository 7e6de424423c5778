/*
 * Builds the client's plan library, a page with a Workout tab and a Split tab, and the functions
 * that open the workout and split editors from here or from other screens. Provider states land in
 * m_value; render combines that with the current tab and search query and rebuilds the scrolled
 * list from scratch. Card menus run as detached coroutines that hold copies of the plan and check
 * that the view still exists before using it again after a wait. Backend changes go through
 * runPlanCall, which invalidates the providers so that the new plans come back through the same
 * watch. During static initialisation a handler is also registered that sends saved community
 * copies to the same editors.
 */
#include "screens/client/workout/workout_library.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/async_value.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/intent_providers.h"
#include "screens/client/workout/client_split_editor.h"
#include "screens/client/workout/plan_share_flows.h"
#include "screens/client/workout/workout_preview_page.h"
#include "screens/client/workout/workout_screen.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/community/source_preview_card.h"
#include "widgets/elided_label.h"
#include "widgets/focus_mark.h"
#include "providers/client_data_providers.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_widgets.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using client_plans::PlanTone;

// The literal is read as UTF-8 because some texts hold characters outside ASCII, such as the "…"
// of the search hint or the "—" of the editor error; a Latin-1 conversion would turn them into
// several wrong characters and change the text handed to AppLang.
QString t(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// A card's menu button, named by what it opens and for which plan ("Altre
// azioni, Petto forza"), its tip the short form.
void nameMenuButton(QWidget* more, const QString& plan) {
    more->setToolTip(AppLang::t(QStringLiteral("Altre azioni")));
    more->setAccessibleName(AppLang::tArgs(QStringLiteral("Altre azioni, {name}"), {{QStringLiteral("name"), plan}}));
}

// A card menu row, in the colour and with the icon given (none: the ink, no icon).
AppMenuEntry menuRow(const QString& label, const char* key, std::optional<QColor> color, const char* iconName = nullptr) {
    // The key comes back as the menu's result and is compared with literals such as "edit" or
    // "delete" in the card handlers, so a key changed here or at a caller must be changed in that
    // comparison too. It is read as Latin-1, which fits the plain ASCII keys in use.
    CtxMenuRowOptions options;
    options.color = color;
    // With no icon name the option keeps its default instead of receiving an empty string.
    if (iconName) options.iconName = QString::fromLatin1(iconName);
    return ctxMenuRow(label, QString::fromLatin1(key), options);
}

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a tone is added. The accent tone leaves the switch and shares the final return, which also gives
// a value outside the enum a usable colour.
QColor toneColor(PlanTone tone) {
    switch (tone) {
    case PlanTone::success: return ClientColors::success();
    case PlanTone::danger: return ClientColors::danger();
    case PlanTone::neutral: return ClientColors::textSecondary();
    case PlanTone::accent: break;
    }
    return AppColors::primary();
}

// The two tabs "Workout" and "Split"; the chosen one in the accent colour
// over an accent underline.
class LibraryTab : public FocusPressable {
public:
    LibraryTab(const QString& label, QWidget* parent) : FocusPressable(parent), m_label(label) {
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(px(42));
        setAccessibleName(label);
    }
    // Changes only the look of this tab. The view's setTab keeps the pair exclusive by calling it
    // on both tabs, so setting one tab directly could leave two marked.
    void setSelected(bool selected) {
        m_selected = selected;
        update();
    }
    bool selected() const { return m_selected; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Selection wins over hover: a chosen tab keeps the accent ink under the pointer, and only
        // an unselected one brightens.
        const QColor ink = m_selected ? AppColors::primary() : (isHovered() ? ClientColors::textPrimary() : ClientColors::textSecondary());
        QFont f = ui::TextStyle::of(14, m_selected ? 800 : 600).font();
        p.setFont(f);
        p.setPen(ink);
        // The text is centred in the area above the underline, in every state, so it doesn't jump
        // when the tab is selected. With the fixed height of 42 and an underline of 3, that area
        // is the upper 39 units.
        p.drawText(rect().adjusted(0, 0, 0, -px(3)), Qt::AlignCenter, m_label);
        p.fillRect(QRectF(0, height() - pxF(1), width(), pxF(1)), ClientColors::fg(0.08));
        // Drawn after the hairline because both touch the bottom edge: the 3 unit accent bar has
        // to cover the 1 unit line, not be crossed by it.
        if (m_selected) p.fillRect(QRectF(0, height() - pxF(3), width(), pxF(3)), AppColors::primary());
        paintFocusMark(p, QRectF(rect()).adjusted(1, 1, -1, -1), 10);
    }

private:
    QString m_label;
    bool m_selected = false;
};

// A card of the library: the rounded fill and border it is given, a focus
// mark from the keyboard, a tap that opens the plan.
class PlanCard : public FocusPressable {
public:
    PlanCard(QColor fill, QColor border, QWidget* parent) : FocusPressable(parent), m_fill(fill), m_border(border) {
        setFocusPolicy(Qt::StrongFocus);
        // Asks Qt to repaint the card when the pointer enters or leaves, the two moments at which
        // the hover tint in paintEvent changes.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen of width 1 is centred on the outline, so half of it would fall outside the widget
        // and be clipped. Moving each side in by half a pixel keeps it whole: for a width of 100
        // the outline runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = pxF(16);
        p.setPen(QPen(m_border, 1));
        p.setBrush(isHovered() ? AppAnim::mix(m_fill, ClientColors::fg(1), 0.03) : m_fill);
        p.drawRoundedRect(box, r, r);
        paintFocusMark(p, box, 16);
    }

private:
    QColor m_fill, m_border;
};

// The leading 44 px picture: the plan's cover, else its icon on a tint.
QWidget* planThumb(const QJsonObject& plan, const QColor& accent, const QString& iconName, QWidget* parent) {
    // A missing or non-string image_url reads as an empty string, which leaves the picture without
    // an address.
    const QString url = plan.value(QLatin1String("image_url")).toString();
    auto* icon = new IconsaxIcon(iconName, 20, accent);
    NetImageOptions o;
    // Trimming serves only the test for blank text; a usable address is passed on exactly as
    // stored.
    if (!url.trimmed().isEmpty()) o.url = url;
    o.size = NetImageSize::thumb;
    o.width = px(44);
    o.height = px(44);
    o.radius = pxF(12);
    // The tint is the accent colour at 15 percent opacity: 0.15 * 255 is 38.25, cut to an alpha of
    // 38. Building the colour from its channels replaces any alpha the accent already had.
    o.background = QColor(accent.red(), accent.green(), accent.blue(), int(0.15 * 255));
    // The icon is wrapped in a holder with a centring layout, so it keeps its own size of 20 in
    // the middle of the square. Adding it to that layout also gives it the holder as its parent.
    auto* holder = new QWidget();
    auto* center = new QHBoxLayout(holder);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(icon, 0, Qt::AlignCenter);
    auto* image = new NetImage(o, parent, holder);
    image->setFixedSize(px(44), px(44));
    image->setObjectName(QStringLiteral("planThumb"));
    return image;
}

// The view keeps no separate list of plans: workouts and splits are derived again from m_value on
// every render. A change to m_value, m_tab or m_query must therefore be followed by render, or the
// page keeps showing the earlier state.
class WorkoutLibraryView : public QWidget {
public:
    WorkoutLibraryView(core::ProviderContainer& container, WorkoutLibraryOptions options)
        : m_container(container), m_options(std::move(options)) {
        setObjectName(QStringLiteral("WorkoutListView"));
        QWidget* column = ui::centredColumn(this, 640);
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(px(16), px(14), px(16), px(16));
        col->setSpacing(px(10));

        // Top bar: back to the home (a location change, not a pop), centred title.
        auto* bar = planPageTopBar(t("I Miei Allenamenti"), [this] {
            if (core::Router* r = workoutRouterOf(this)) r->go(QStringLiteral("/home"));
        }, nullptr, column);
        col->addWidget(bar);

        // Tabs.
        m_tabs[0] = new LibraryTab(QStringLiteral("Workout"), column);
        m_tabs[1] = new LibraryTab(QStringLiteral("Split"), column);
        m_tabs[0]->setObjectName(QStringLiteral("libraryTabWorkouts"));
        m_tabs[1]->setObjectName(QStringLiteral("libraryTabSplits"));
        // The index is captured by value, since the loop variable is gone by the time a tab is
        // pressed.
        for (int i = 0; i < 2; ++i) m_tabs[i]->setOnPressed([this, i] { setTab(i); });
        col->addLayout(ui::hbox({m_tabs[0], m_tabs[1]}));

        // Search (workouts tab with at least one workout).
        m_clear = new AppActionIconButton(AppIcons::close, [this] {
            m_search->setText(QString());
            // Called directly so that clearing takes effect whether or not setText reports the
            // change itself. If it does report it, the second call finds the same query and stops
            // without another rebuild.
            onSearch(QString());
        },
                                          AppIconButtonLook{.ghost = true});
        m_clear->setObjectName(QStringLiteral("librarySearchClear"));
        m_clear->setTip(t("Cancella"));
        m_clear->setButtonSize(24);
        m_clear->setIconSize(14);
        m_search = new AppSearchField(t("Cerca allenamento…"), [this](const QString& text) { onSearch(text); }, m_clear,
                                      false, column);
        m_search->setObjectName(QStringLiteral("librarySearch"));
        m_clear->hide();
        col->addWidget(m_search);

        m_scroll = new QScrollArea(column);
        m_scroll->setObjectName(QStringLiteral("libraryScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The stretch factor gives the scroll area the height left by the other rows, which pins
        // the create button below it to the bottom of the page while the cards scroll.
        col->addWidget(m_scroll, 1);

        // One button per tab, with the same object name and the same handler. render shows at most
        // one of them, and handleCreate picks the action from m_tab, not from the button that was
        // pressed.
        for (int i = 0; i < 2; ++i) {
            m_create[i] = new PrimaryButton(i == 0 ? t("Crea Nuovo Workout") : t("Crea Nuovo Split"),
                                            [this] { handleCreate(); }, column);
            m_create[i]->setObjectName(QStringLiteral("createStickyButton"));
            m_create[i]->setFullWidth(true);
            col->addWidget(m_create[i]);
        }

        // Subscribed only after the search field, scroll area and create buttons exist, because
        // render uses all of them and has to work even if the callback arrives during this call.
        // New rows that render touches must be created above this point.
        m_container.watch(clientWorkoutsProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
            m_value = v;
            render();
        });
        // A request of the dashboard for the splits tab, before or while the screen is shown.
        if (takeShowSplitsTabRequest(m_container)) switchToSplitsLater();
        // The number delivered is ignored; takeShowSplitsTabRequest decides whether there is a
        // request to follow, as it does for the check made once before the subscription.
        m_container.listen(pendingShowSplitsTabProvider, this, [this](int) {
            if (takeShowSplitsTabRequest(m_container)) switchToSplitsLater();
        });
        // Marks the first tab as selected, which happens nowhere but in setTab, and draws the page
        // from whatever m_value holds at this point. A request found above runs later and so
        // overrides this choice.
        setTab(0);
    }

private:
    // Without a value this gives an empty object, so the list helpers can be called in every
    // state. An empty result alone doesn't mean that the client has no plans; render checks
    // hasValue to tell the two apart.
    QJsonObject bundle() const { return m_value.hasValue() ? m_value.value() : QJsonObject(); }
    QList<QJsonObject> workouts() const { return client_plans::libraryWorkouts(bundle()); }

    // Waits for the next turn of the event loop, so a request found in the constructor is applied
    // after its closing setTab(0) instead of being undone by it. The timer is bound to this view
    // and doesn't fire once the view is destroyed.
    void switchToSplitsLater() {
        QTimer::singleShot(0, this, [this] {
            if (m_tab != 1) setTab(1);
        });
    }

    // Expects 0 or 1, the positions of the Workout and Split tabs in m_tabs and m_create. Pressing
    // the tab that is already chosen rebuilds the list as well. The search query is left alone, so
    // the filter is still in force on returning to the workouts.
    void setTab(int tab) {
        m_tab = tab;
        for (int i = 0; i < 2; ++i) m_tabs[i]->setSelected(i == tab);
        render();
    }

    void onSearch(const QString& text) {
        // The clear button follows the raw text while the list follows the result of searchQuery.
        // It is updated before the early return, so it stays right even when an edit leaves the
        // query unchanged.
        m_clear->setVisible(!text.isEmpty());
        const QString query = client_plans::searchQuery(text);
        if (query == m_query) return;
        m_query = query;
        render();
    }

    // Sets the visibility of the fixed controls and then builds a new list body for exactly one
    // state: error, loading, workouts or splits. It is the common end of provider updates, tab
    // changes and searches.
    void render() {
        const QList<QJsonObject> all = workouts();
        const QList<QJsonObject> splits = client_plans::librarySplits(bundle());
        const bool data = m_value.hasValue();
        // The test uses the unfiltered workouts. With the search result instead, a query without
        // matches would hide the very field needed to change it.
        m_search->setVisible(data && m_tab == 0 && !all.isEmpty());
        // The fixed create button accompanies a list that has entries. An empty list shows its own
        // create button in the middle of the page, and while loading or after an error there is
        // neither.
        const bool listed = data && (m_tab == 0 ? !all.isEmpty() : !splits.isEmpty());
        m_create[0]->setVisible(listed && m_tab == 0);
        m_create[1]->setVisible(listed && m_tab == 1);

        auto* body = new QWidget();
        body->setObjectName(QStringLiteral("libraryBody"));
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(0, px(4), 0, px(8));
        col->setSpacing(px(10));
        // An error takes over the page only when there is no value. If the state carries both a
        // value and an error, the plans stay on screen.
        if (!data && m_value.hasError()) {
            auto* e = ui::text(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), m_value.errorText()}}),
                               ui::TextStyle::of(14, 500, ClientColors::textSecondary()), body);
            e->setObjectName(QStringLiteral("libraryError"));
            e->setAlignment(Qt::AlignCenter);
            e->setWordWrap(true);
            // The free height is split 1 to 2 around the message, which puts it a third of the way
            // down: with 300 pixels to spare, 100 go above and 200 below.
            col->addStretch(1);
            col->addWidget(e);
            col->addStretch(2);
        } else if (!data) {
            col->addWidget(listShimmer(6));
            col->addStretch(1);
        } else if (m_tab == 0) {
            buildWorkouts(col, body);
        } else {
            buildSplits(col, body, all, splits);
        }
        // The old body is taken out first because setWidget would delete it on the spot. render
        // can be reached from code started by a widget inside that body, so its deletion is left
        // to the event loop.
        QWidget* old = m_scroll->takeWidget();
        m_scroll->setWidget(body);
        if (old) old->deleteLater();
    }

    void buildWorkouts(QVBoxLayout* col, QWidget* body) {
        const QJsonObject b = bundle();
        // An empty library and an empty search result are different cases. This one looks at all
        // workouts and offers to create the first; the one below keeps the search field and only
        // says that nothing matches.
        if (workouts().isEmpty()) {
            col->addWidget(emptyState(QStringLiteral("dumbbell"), t("Nessun Allenamento"),
                                      t("Crea il tuo primo allenamento\nper iniziare ad allenarti."), t("Crea Allenamento"),
                                      [this] { openClientWorkoutBuilder(this); }, true, QString(), body));
            col->addStretch(1);
            return;
        }
        const QList<QJsonObject> shown = client_plans::shownWorkouts(b, m_query);
        if (shown.isEmpty()) {
            auto* none = ui::text(t("Nessun allenamento trovato"), ui::TextStyle::of(14, 500, ClientColors::textSecondary()), body);
            none->setObjectName(QStringLiteral("libraryNoMatch"));
            none->setAlignment(Qt::AlignCenter);
            col->addSpacing(px(40));
            col->addWidget(none);
        }
        // The body given to isTodayWorkout is the whole bundle, since whether a workout is today's
        // is judged against the client's data and not from the workout alone.
        for (const QJsonObject& w : shown) col->addWidget(workoutCard(w, client_plans::isTodayWorkout(b, w), body));
        col->addStretch(1);
    }

    // Receives both lists: a split card needs the workouts for its type label and for the editor
    // it opens, and without any workout a split can't be created from the empty state.
    void buildSplits(QVBoxLayout* col, QWidget* body, const QList<QJsonObject>& all, const QList<QJsonObject>& splits) {
        if (splits.isEmpty()) {
            // With no workouts the action is disabled and the note names the step to take first;
            // with at least one, the button works and the note is left out.
            const bool can = !all.isEmpty();
            col->addWidget(emptyState(QStringLiteral("calendar"), t("Nessuna Split"),
                                      t("Organizza i tuoi allenamenti\nin una programmazione settimanale."), t("Crea Split"),
                                      [this, all] { openSplitEditor(all, std::nullopt); }, can,
                                      can ? QString() : t("Crea prima un allenamento nella tab Workout"), body));
            col->addStretch(1);
            return;
        }
        for (const QJsonObject& s : splits) col->addWidget(splitCard(s, all, body));
        col->addStretch(1);
    }

    // Shared by both tabs. The texts arrive already translated, and an empty note produces no
    // label at all, so no gap is left under the button.
    QWidget* emptyState(const QString& iconName, const QString& title, const QString& text, const QString& action,
                        std::function<void()> onAction, bool enabled, const QString& note, QWidget* parent) {
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("libraryEmpty"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(px(12), px(48), px(12), px(12));
        col->setSpacing(px(10));
        auto* tile = new QWidget(box);
        tile->setFixedSize(px(72), px(72));
        // The colour is written as #AARRGGBB. The default form of name() drops the alpha, and the
        // tile would be painted in the solid accent instead of a 12 percent tint.
        tile->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                                .arg(planAlpha(AppColors::primary(), 0.12).name(QColor::HexArgb))
                                .arg(px(20)));
        auto* tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(0, 0, 0, 0);
        tileRow->addWidget(new IconsaxIcon(iconName, 32, AppColors::primary(), tile), 0, Qt::AlignCenter);
        col->addWidget(tile, 0, Qt::AlignHCenter);
        auto* head = ui::text(title, ui::TextStyle::of(18, 800, ClientColors::textPrimary()), box);
        head->setAlignment(Qt::AlignCenter);
        col->addWidget(head);
        auto* sub = ui::text(text, ui::TextStyle::of(14, 500, ClientColors::textSecondary()), box);
        sub->setAlignment(Qt::AlignCenter);
        col->addWidget(sub);
        col->addSpacing(px(6));
        // A disabled action is expressed by passing an empty callback in place of the real one, so
        // the press handler can't be reached through this button.
        auto* button = new PrimaryButton(action, enabled ? std::move(onAction) : std::function<void()>(), box);
        button->setObjectName(QStringLiteral("libraryEmptyAction"));
        button->setFullWidth(true);
        col->addWidget(button);
        if (!note.isEmpty()) {
            auto* n = ui::text(note, ui::TextStyle::of(12, 500, ClientColors::textTertiary()), box);
            n->setObjectName(QStringLiteral("libraryEmptyNote"));
            n->setAlignment(Qt::AlignCenter);
            n->setWordWrap(true);
            col->addWidget(n);
        }
        return box;
    }

    QWidget* workoutCard(const QJsonObject& w, bool today, QWidget* parent) {
        const QString rawTitle = w.value(QLatin1String("title")).toString();
        const QString title = rawTitle.isEmpty() ? t("Allenamento") : rawTitle;
        // The tone is taken from the title after the fallback is applied, so an untitled workout
        // is coloured by the substitute word that the card displays.
        const QColor accent = toneColor(client_plans::titleTone(title));
        const QColor fill = today ? planAlpha(AppColors::primary(), 0.05) : ClientColors::surface();
        const QColor border = today ? planAlpha(AppColors::primary(), 0.45) : ClientColors::fg(0.08);
        auto* card = new PlanCard(fill, border, parent);
        card->setObjectName(today ? QStringLiteral("workoutCardToday") : QStringLiteral("workoutCard"));
        card->setAccessibleName(title);
        // The workout is captured by value because the parameter refers to a list local to
        // buildWorkouts, which is gone before the card can be pressed.
        card->setOnPressed([this, w] { previewWorkout(w); });

        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(px(12), px(12), px(6), px(12));
        row->setSpacing(px(12));
        row->addWidget(planThumb(w, accent, QStringLiteral("dumbbell"), card), 0, Qt::AlignVCenter);

        auto* lines = new QVBoxLayout();
        lines->setSpacing(px(6));
        auto* first = new QHBoxLayout();
        first->setSpacing(px(8));
        if (today) first->addWidget(planBadge(QStringLiteral("OGGI"), AppColors::primary(), Qt::white, card));
        auto* name = new ElidedLabel(title, card);
        name->setObjectName(QStringLiteral("workoutCardTitle"));
        ui::TextStyle::of(15, 800, ClientColors::textPrimary()).apply(name);
        first->addWidget(name, 1);
        lines->addLayout(first);

        auto* second = new QHBoxLayout();
        second->setSpacing(px(6));
        const QString difficulty = w.value(QLatin1String("difficulty")).toString();
        if (!difficulty.isEmpty()) {
            const PlanTone tone = client_plans::difficultyTone(difficulty);
            const QColor ink = toneColor(tone);
            // The neutral pill uses a faint 6 percent foreground fill; the other tones use their
            // own ink at 15 percent, so text and fill stay in the same hue.
            const QColor pillFill = tone == PlanTone::neutral ? ClientColors::fg(0.06) : planAlpha(ink, 0.15);
            auto* pill = planBadge(AppLang::t(exercise_media::formatDifficulty(difficulty)), pillFill, ink, card);
            pill->setObjectName(QStringLiteral("workoutDifficulty"));
            second->addWidget(pill);
            second->addSpacing(px(2));
        }
        const QColor muted = ClientColors::textSecondary();
        second->addWidget(new PlanSetIcon(QStringLiteral("clock"), 13, muted, card));
        auto* duration = ui::text(client_plans::durationText(w.value(QLatin1String("duration"))),
                                  ui::TextStyle::of(12, 600, muted), card);
        duration->setObjectName(QStringLiteral("workoutDuration"));
        second->addWidget(duration);
        second->addSpacing(px(6));
        second->addWidget(new PlanSetIcon(QStringLiteral("list-ul"), 13, muted, card));
        // Counts the entries left by normalizeExercises, not the raw field, so a missing or
        // differently shaped list is reduced by the same rules before it is counted.
        const int n = int(client_plans::normalizeExercises(w.value(QLatin1String("exercises"))).size());
        auto* count = ui::text(AppLang::tArgs(QStringLiteral("{n} esercizi"), {{QStringLiteral("n"), n}}),
                               ui::TextStyle::of(12, 600, muted), card);
        count->setObjectName(QStringLiteral("workoutExerciseCount"));
        second->addWidget(count);
        second->addStretch(1);
        lines->addLayout(second);
        row->addLayout(lines, 1);

        const QString id = client_plans::idText(w.value(QLatin1String("id")));
        auto* more = new PlanMoreButton(card);
        more->setObjectName(QStringLiteral("workoutCardMenu"));
        nameMenuButton(more, title);
        more->setOnPressed([this, more, w, id] {
            QPointer<WorkoutLibraryView> self(this);
            // The lambda captures nothing and receives everything as parameters. Parameters are
            // copied into the coroutine frame, while captures would live in this temporary
            // closure, which is destroyed while the coroutine is still waiting for the menu.
            platform::runDetached([](QPointer<WorkoutLibraryView> self, QPointer<PlanMoreButton> more, QJsonObject w,
                                     QString id) -> QCoro::Task<void> {
                if (!more) co_return;
                const QList<AppMenuEntry> entries{
                    menuRow(t("Attiva per oggi"), "activate", AppColors::primary()),
                    menuRow(t("Modifica"), "edit", std::nullopt, "edit"),
                    menuRow(t("Condividi"), "share", std::nullopt, "send"),
                    menuRow(t("Elimina"), "delete", ClientColors::danger(), "trash")};
                QCoro::Task<std::optional<QVariant>> menu = showAppMenu(more, entries, planMenuPosition(more), AppMenuConstraints{200, 280});
                const std::optional<QVariant> chosen = co_await std::move(menu);
                // Ends when nothing was chosen or the view was closed in the meantime. The menu
                // button isn't needed from here on, and w and id are copies, so a choice still
                // works if a reload replaced the cards while the menu was open.
                if (!self || !chosen) co_return;
                const QString key = chosen->toString();
                if (key == QLatin1String("edit")) {
                    openClientWorkoutBuilder(self, w);
                } else if (key == QLatin1String("share")) {
                    QCoro::Task<void> step = shareWorkout(self, self->m_container, w);
                    co_await std::move(step);
                } else if (key == QLatin1String("activate")) {
                    QCoro::Task<void> step = activateWorkout(self, id);
                    co_await std::move(step);
                } else if (key == QLatin1String("delete")) {
                    QCoro::Task<void> step = deletePlan(self, id, false);
                    co_await std::move(step);
                }
            }(self, more, w, id));
        });
        row->addWidget(more, 0, Qt::AlignVCenter);
        return card;
    }

    QWidget* splitCard(const QJsonObject& s, const QList<QJsonObject>& all, QWidget* parent) {
        const bool active = s.value(QLatin1String("is_active")).toBool();
        const QColor accent = AppColors::primary();
        const QColor fill = active ? planAlpha(accent, 0.08) : ClientColors::surface();
        const QColor border = active ? accent : ClientColors::fg(0.08);
        auto* card = new PlanCard(fill, border, parent);
        card->setObjectName(active ? QStringLiteral("splitCardActive") : QStringLiteral("splitCard"));
        // A split opens directly in its editor, whereas a workout card opens a preview first. Both
        // arguments are captured by value, so the editor gets the workouts as they were when this
        // card was built.
        card->setOnPressed([this, s, all] { openSplitEditor(all, s); });
        const QString rawName = s.value(QLatin1String("name")).toString();
        card->setAccessibleName(rawName.isEmpty() ? QStringLiteral("Split") : rawName);

        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(px(12), px(12), px(6), px(12));
        col->setSpacing(px(10));
        auto* row = new QHBoxLayout();
        row->setSpacing(px(12));
        row->addWidget(planThumb(s, accent, QStringLiteral("calendar"), card), 0, Qt::AlignVCenter);
        auto* lines = new QVBoxLayout();
        lines->setSpacing(px(6));
        auto* first = new QHBoxLayout();
        first->setSpacing(px(8));
        auto* name = new ElidedLabel(rawName.isEmpty() ? QStringLiteral("Split") : rawName, card);
        name->setObjectName(QStringLiteral("splitCardTitle"));
        ui::TextStyle::of(15, 800, ClientColors::textPrimary()).apply(name);
        first->addWidget(name, 1);
        if (active) first->addWidget(planBadge(QStringLiteral("ATTIVA"), planAlpha(accent, 0.15), accent, card));
        lines->addLayout(first);
        auto* second = new QHBoxLayout();
        second->setSpacing(px(6));
        auto* type = planBadge(client_plans::splitTypeLabel(s, all), planAlpha(accent, 0.15), accent, card);
        type->setObjectName(QStringLiteral("splitType"));
        second->addWidget(type);
        second->addSpacing(px(2));
        const QColor muted = ClientColors::textSecondary();
        second->addWidget(new PlanSetIcon(QStringLiteral("calendar3"), 13, muted, card));
        auto* days = ui::text(QString::number(client_plans::trainingDayCount(s)) + QStringLiteral(" g/sett"),
                              ui::TextStyle::of(12, 600, muted), card);
        days->setObjectName(QStringLiteral("splitDayCount"));
        second->addWidget(days);
        second->addStretch(1);
        lines->addLayout(second);
        row->addLayout(lines, 1);

        const QString id = client_plans::idText(s.value(QLatin1String("id")));
        auto* more = new PlanMoreButton(card);
        more->setObjectName(QStringLiteral("splitCardMenu"));
        nameMenuButton(more, rawName.isEmpty() ? QStringLiteral("Split") : rawName);
        more->setOnPressed([this, more, s, all, id, active] {
            QPointer<WorkoutLibraryView> self(this);
            platform::runDetached([](QPointer<WorkoutLibraryView> self, QPointer<PlanMoreButton> more, QJsonObject s,
                                     QList<QJsonObject> all, QString id, bool active) -> QCoro::Task<void> {
                if (!more) co_return;
                QList<AppMenuEntry> entries;
                // The active split gets no row to activate it, so its menu has three entries and
                // that of any other split has four.
                if (!active)
                    entries << menuRow(t("Imposta come attiva"), "activate", AppColors::primary());
                entries << menuRow(t("Modifica"), "edit", std::nullopt, "edit")
                        << menuRow(t("Condividi"), "share", std::nullopt, "send")
                        << menuRow(t("Elimina"), "delete", ClientColors::danger(), "trash");
                QCoro::Task<std::optional<QVariant>> menu = showAppMenu(more, entries, planMenuPosition(more), AppMenuConstraints{200, 280});
                const std::optional<QVariant> chosen = co_await std::move(menu);
                if (!self || !chosen) co_return;
                const QString key = chosen->toString();
                if (key == QLatin1String("edit")) {
                    self->openSplitEditor(all, s);
                } else if (key == QLatin1String("share")) {
                    QCoro::Task<void> step = shareSplit(self, self->m_container, s);
                    co_await std::move(step);
                } else if (key == QLatin1String("activate")) {
                    QCoro::Task<void> step = activateSplit(self, id);
                    co_await std::move(step);
                } else if (key == QLatin1String("delete")) {
                    QCoro::Task<void> step = deletePlan(self, id, true);
                    co_await std::move(step);
                }
            }(self, more, s, all, id, active));
        });
        row->addWidget(more, 0, Qt::AlignVCenter);
        col->addLayout(row);

        // Week strip.
        auto* strip = new QHBoxLayout();
        // The card's right margin is 6 to let the menu button sit near the edge. The strip adds 6
        // of its own, 12 in total, and so lines up with the left margin of 12.
        strip->setContentsMargins(0, 0, px(6), 0);
        strip->setSpacing(px(6));
        const QStringList names = client_plans::weekdayShortNames(AppLang::isEnglish());
        const QStringList refs = client_plans::dayReferences(s);
        // Name and reference share the same index, so both lists must hold at least seven entries
        // in the same day order; at() doesn't tolerate an index out of range. A day whose
        // reference counts as training gets the accent ink, weight 800 and the 15 percent fill,
        // and any other day the faint look of a rest day.
        for (int d = 0; d < 7; ++d) {
            const bool training = client_plans::isTrainingReference(refs.at(d));
            auto* cell = ui::text(names.at(d), ui::TextStyle::of(11, training ? 800 : 600,
                                                                 training ? accent : ClientColors::textTertiary()), card);
            cell->setObjectName(training ? QStringLiteral("splitDayTraining") : QStringLiteral("splitDayRest"));
            cell->setAlignment(Qt::AlignCenter);
            cell->setFixedHeight(px(28));
            cell->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                                    .arg((training ? planAlpha(accent, 0.15) : ClientColors::fg(0.04)).name(QColor::HexArgb))
                                    .arg(px(8)));
            strip->addWidget(cell, 1);
        }
        col->addLayout(strip);
        return card;
    }

    // Acts on the tab shown at the time of the press. The check for workouts matters here because
    // the split button is visible whenever splits exist, even if no workout is left to put in a
    // new one; the toast then replaces an editor with nothing to choose from.
    void handleCreate() {
        if (m_tab == 1) {
            const QList<QJsonObject> all = workouts();
            if (all.isEmpty()) {
                showAppToast(this, t("Crea prima un allenamento"));
                return;
            }
            openSplitEditor(all, std::nullopt);
            return;
        }
        openClientWorkoutBuilder(this);
    }

    // Without an existing split the editor starts a new one. The route runs detached and its
    // result isn't used here.
    void openSplitEditor(const QList<QJsonObject>& all, const std::optional<QJsonObject>& existing) {
        platform::runDetached(presentRoute(core::Navigator::of(this),
                                           AppAnim::pageRoute(createSplitEditorPage(m_container, all, existing))));
    }

    void previewWorkout(const QJsonObject& w) {
        // The callback belongs to the preview page, which isn't owned by this view, so it goes
        // through a guarded pointer and does nothing if the view is gone when editing is
        // requested.
        QPointer<WorkoutLibraryView> self(this);
        QWidget* page = createWorkoutPreviewPage(w, [self, w] {
            if (self) openClientWorkoutBuilder(self, w);
        });
        platform::runDetached(presentRoute(core::Navigator::of(this), AppAnim::pageRoute(page)));
    }

    // Invalidating clientWorkoutsProvider renews the value this view watches, so no direct call to
    // render is needed. The other two feed screens that show the same plans.
    void reloadPlans() {
        m_container.invalidate(clientWorkoutsProvider);
        m_container.invalidate(clientDataProvider);
        // The home's week names the day's workout too (a workout set for today, a deleted one).
        m_container.invalidate(homeWeekScheduleProvider);
    }

    // Selects both the service call and the success message in runPlanCall. A new kind must be
    // added to the chain of conditions there, whose last branch otherwise treats it as the
    // deletion of a split.
    enum class PlanCall { activateWorkout, activateSplit, deleteWorkout, deleteSplit };

    // Runs one backend call of a card menu; on success (screen still shown)
    // reloads the plans and shows the toast, on failure the error toast.
    // (Tasks are made in statements of their own: no temporary argument
    // shares a full expression with a co_await.)
    static QCoro::Task<void> runPlanCall(QPointer<WorkoutLibraryView> self, PlanCall kind, QString id) {
        // Callers must pass a view that still exists, as self is used here before any check. The
        // shared pointer then keeps the service alive during the call, even if the view is closed
        // while it waits.
        const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
        std::exception_ptr failure;
        try {
            // Only the chosen branch of a conditional expression is evaluated, so exactly one
            // request is created.
            QCoro::Task<void> call = kind == PlanCall::activateWorkout ? service->activateWorkout(id)
                                     : kind == PlanCall::activateSplit ? service->activateSplit(id)
                                     : kind == PlanCall::deleteWorkout ? service->deleteClientWorkout(id)
                                                                       : service->deleteSplit(id);
            co_await std::move(call);
        } catch (...) {
            // The exception is stored instead of being reported in the handler, so success and
            // failure both pass the check below before the view is used for a toast.
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                         ToastOptions::errorIf(true));
            co_return;
        }
        self->reloadPlans();
        // Only the two activations are confirmed with a message; a deletion ends with the reload.
        if (kind == PlanCall::activateWorkout) showAppToast(self, t("Allenamento attivato per oggi"));
        if (kind == PlanCall::activateSplit) showAppToast(self, t("Split attiva impostata"));
    }

    // The guarded pointer and the id are taken by value so that the coroutine owns them across its
    // wait, independent of the menu coroutine's locals.
    static QCoro::Task<void> activateWorkout(QPointer<WorkoutLibraryView> self, QString id) {
        QCoro::Task<void> call = runPlanCall(self, PlanCall::activateWorkout, id);
        co_await std::move(call);
    }

    static QCoro::Task<void> activateSplit(QPointer<WorkoutLibraryView> self, QString id) {
        // Without an id there is nothing to address, so this ends with no request and no message.
        if (id.isEmpty()) co_return;
        QCoro::Task<void> call = runPlanCall(self, PlanCall::activateSplit, id);
        co_await std::move(call);
    }

    // Yields true only for a press on the delete button. Cancelling gives false, and a dialog
    // closed without an answer gives an empty optional, which also counts as false.
    static QCoro::Task<bool> confirmDelete(QPointer<WorkoutLibraryView> self, QString title, QString text) {
        auto* body = ui::text(text, ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        body->setWordWrap(true);
        AppDialogOptions<bool> options;
        // Each button captures its own copy of the route, because the reference passed to the
        // builder can't be relied on after it returns.
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            auto* cancel = new AppActionButton(t("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
            cancel->setObjectName(QStringLiteral("deleteCancel"));
            auto* confirm = new AppActionButton(t("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
            confirm->setObjectName(QStringLiteral("deleteConfirm"));
            return QList<QWidget*>{cancel, confirm};
        };
        QWidget* context = self;
        QCoro::Task<std::optional<bool>> asking = showAppDialog<bool>(context, title, body, options);
        const std::optional<bool> answer = co_await std::move(asking);
        co_return answer.value_or(false);
    }

    static QCoro::Task<void> deletePlan(QPointer<WorkoutLibraryView> self, QString id, bool split) {
        const QString title = split ? t("Elimina Split") : t("Elimina Allenamento");
        const QString text = split ? t("Sei sicuro di voler eliminare questa split?") : t("Sei sicuro di voler eliminare questo allenamento?");
        QCoro::Task<bool> asking = confirmDelete(self, title, text);
        const bool yes = co_await std::move(asking);
        // The view may have been closed while the question was open. This check is also what meets
        // the requirement of runPlanCall that the view exists when it starts.
        if (!yes || !self) co_return;
        QCoro::Task<void> call = runPlanCall(self, split ? PlanCall::deleteSplit : PlanCall::deleteWorkout, id);
        co_await std::move(call);
    }

    // Held by reference, so the container must outlive the view.
    core::ProviderContainer& m_container;
    WorkoutLibraryOptions m_options;
    // The latest provider state, written only by the watch callback. It can be without a value,
    // and reads go through bundle or check hasValue first.
    core::AsyncValue<QJsonObject> m_value;
    int m_tab = 0;
    // The query as returned by searchQuery, not the raw text of the field. It outlives tab changes
    // and reloads and is compared with each new query to avoid needless rebuilds.
    QString m_query;
    LibraryTab* m_tabs[2] = {nullptr, nullptr};
    AppSearchField* m_search = nullptr;
    AppActionIconButton* m_clear = nullptr;
    QScrollArea* m_scroll = nullptr;
    PrimaryButton* m_create[2] = {nullptr, nullptr};
};

}  // namespace

QWidget* createWorkoutLibraryView(core::ProviderContainer& container, WorkoutLibraryOptions options) {
    return new WorkoutLibraryView(container, std::move(options));
}

// Pushes the builder page and reports whether that was possible: false means that no router was
// found from the given widget and nothing happened. Without an existing workout the page is opened
// with neither id nor data.
bool openClientWorkoutBuilder(QWidget* from, const std::optional<QJsonObject>& existing) {
    core::Router* router = workoutRouterOf(from);
    if (!router) return false;
    QString location = QStringLiteral("/client-workout-builder");
    QVariant extra;
    if (existing) {
        const QString id = client_plans::idText(existing->value(QLatin1String("id")));
        // The id is percent-encoded so that reserved characters can't break up the query: an id of
        // "a/b" gives "?id=a%2Fb". A workout without an id keeps the plain location, and its
        // content still travels in extra.
        if (!id.isEmpty()) location += QStringLiteral("?id=") + QString::fromUtf8(QUrl::toPercentEncoding(id));
        extra = existing->toVariantMap();
    }
    router->push(location, extra);
    return true;
}

// Fetches the workouts first, because the editor needs them beside the split and the caller has
// only the split. The split is taken by value to survive the wait, but the container is a
// reference used again after it, so it must live until the editor has been created.
QCoro::Task<void> openClientSplitEditor(QWidget* context, core::ProviderContainer& container, QJsonObject split) {
    // Guarded before the first wait, since the screen that asked for the editor can be closed
    // while the workouts are loading.
    QPointer<QWidget> guard(context);
    const std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    QList<QJsonObject> workouts;
    bool failed = false;
    try {
        QCoro::Task<QJsonObject> reading = service->getClientWorkouts();
        const QJsonObject bundle = co_await std::move(reading);
        workouts = client_plans::libraryWorkouts(bundle);
    } catch (...) {
        // Only noted here; the message has to wait until the guard has been checked. It tells the
        // user that the plan itself was saved and only the editor couldn't be opened.
        failed = true;
    }
    if (!guard) co_return;
    if (failed) {
        showAppToast(guard, t("Piano salvato — impossibile aprire l'editor ora, riprova dai tuoi programmi"),
                     ToastOptions::errorIf(true));
        co_return;
    }
    const AppRoute route = AppAnim::pageRoute(createSplitEditorPage(container, workouts, split));
    QCoro::Task<std::optional<QVariant>> shown = presentRoute(core::Navigator::of(guard), route);
    co_await std::move(shown);
}

namespace {

// The saved copy of a plan shared in the community opens in the client's
// own editors.
const bool kSharedCopyEditorRegistered = [] {
    SourcePreviewCard::setCopyEditor([](QWidget* context, core::ProviderContainer& container, const QString& type,
                                        const QJsonObject& copy) {
        // Types other than "workout" and "split" are ignored, so a new kind of shared plan opens
        // nothing until it gets a branch here.
        if (type == QLatin1StringView("workout")) {
            openClientWorkoutBuilder(context, copy);
        } else if (type == QLatin1StringView("split")) {
            openClientSplitEditor(context, container, copy);
        }
    });
    return true;
}();

}  // namespace
