/*
 * Runs the page of one training session. The controller holds the session state; the page draws it
 * and sends changes back. A press calls a session method, which returns an outcome naming the
 * touched entries; act() adds the cards whose open state changed and hands it to the controller,
 * whose signals lead to refreshCards(), refreshChrome() or rebuildList(). build() sets the widgets
 * up anew when the session opens, closes or turns out empty. Dialogs are coroutines: after a wait
 * they check that the page still exists before touching it, and those about one exercise find it
 * again by uid.
 */
#include "screens/client/workout/workout_view.h"

#include "screens/client/workout/workout_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/workout_session_providers.h"
#include "services/client_service.h"
#include "services/workout_session_store.h"
#include "utils/api_error_text.h"
#include "utils/cardio.h"
#include "utils/exercise_helpers.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/focus_mark.h"
#include "widgets/layout.h"
#include "widgets/search_field.h"
#include "widgets/workout/cardio_panel.h"
#include "widgets/workout/exercise_card.h"
#include "widgets/workout/set_input.h"
#include "widgets/workout/workout_complete_page.h"
#include "widgets/workout_glyphs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

using workout::Outcome;
using workout::WorkoutSession;

// The floating main action: rest countdown, next exercise, complete set, finish.
class WorkoutActionBar : public KitPressable {
public:
    // The look selects fill, ink and glyph together in paintEvent(). next and complete share the
    // primary colour and differ in glyph; finish and complete share the check mark and differ in
    // colour.
    enum class Look { rest, finish, next, complete };
    explicit WorkoutActionBar(QWidget* parent) : KitPressable(parent) {
        setObjectName(QStringLiteral("WorkoutActionBar"));
        setFixedHeight(px(56));
    }
    // The label is painted by hand, so it is also set as the accessible name; without that,
    // assistive tools would find a button with no text. update() asks for the repaint, since
    // changing the two fields alone draws nothing.
    void set(const QString& label, Look look) {
        m_label = label;
        m_look = look;
        setAccessibleName(label);
        update();
    }
    QString label() const { return m_label; }

protected:
    // Half the height matches the pill drawn in paintEvent(), so the focus ring follows its round
    // ends.
    double focusRingRadius() const override { return height() / 2.0; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = m_look == Look::rest     ? ClientColors::surface()
                      : m_look == Look::finish ? ClientColors::success()
                                               : AppColors::primary();
        if (isHovered()) fill = fill.lighter(108);
        const QColor ink = m_look == Look::rest ? ClientColors::textPrimary() : QColor(Qt::white);
        p.setPen(m_look == Look::rest ? QPen(ClientColors::inkA(0.14), 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        QFont f = ui::TextStyle::of(15.5, 800).font();
        const int textW = QFontMetrics(f).horizontalAdvance(m_label);
        const int icon = px(20);
        // Icon, gap and label are centred as one block. With px() at 1:1 and a label 100 wide,
        // total is 130; around a centre of 200 the icon starts at 135 and the text at 165.
        const int total = textW + icon + px(10);
        const int x0 = int(box.center().x() - total / 2.0);
        const WorkoutGlyph glyph = m_look == Look::rest   ? WorkoutGlyph::clock
                                   : m_look == Look::next ? WorkoutGlyph::arrowRight
                                                          : WorkoutGlyph::check;
        paintWorkoutGlyph(p, QRectF(x0, box.center().y() - icon / 2.0, icon, icon), glyph, ink, px(2.2));
        p.setPen(ink);
        p.setFont(f);
        p.drawText(QRect(x0 + icon + px(10), 0, textW + px(4), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QString m_label;
    Look m_look = Look::complete;
};

namespace {

// The empty session: nothing assigned for today.
QWidget* noWorkoutView(WorkoutView* view) {
    // A child of the view, which is why the handlers may hold the bare view pointer: the buttons
    // are destroyed with it. The router is looked up at the press and not here, because build()
    // also runs in the view's constructor, when the view may not yet stand under a router.
    auto* w = new QWidget(view);
    w->setObjectName(QStringLiteral("NoWorkoutView"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(24), px(20), px(24), px(24));
    auto* back = new GlyphButton(WorkoutGlyph::chevronRight, 40, [view] {
        if (core::Router* r = workoutRouterOf(view)) r->go(QStringLiteral("/home"));
    }, w);
    // The glyph points right; half a turn makes it the back arrow.
    back->setRotation(180);
    back->setColors(ClientColors::inkA(0.06), ClientColors::textPrimary());
    back->setToolTip(AppLang::t(QStringLiteral("Indietro")));
    col->addWidget(back, 0, Qt::AlignLeft);
    col->addStretch(1);
    auto* tile = new QWidget(w);
    tile->setFixedSize(px(80), px(80));
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                            .arg(alphaOf(AppColors::primary(), 0.14).name(QColor::HexArgb))
                            .arg(px(22)));
    auto* tl = new QVBoxLayout(tile);
    // Used as a picture: no handler, no focus and no mouse events, so it neither reacts nor takes
    // a Tab stop.
    auto* icon = new GlyphButton(WorkoutGlyph::dumbbell, 44, {}, tile);
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setColors(Qt::transparent, AppColors::primary());
    tl->addWidget(icon, 0, Qt::AlignCenter);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(px(16));
    auto* title = ui::text(AppLang::t(QStringLiteral("Nessun Allenamento")), ui::TextStyle::of(22, 800, ClientColors::textPrimary()), w);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* text = ui::text(AppLang::t(QStringLiteral("Il tuo trainer non ha ancora assegnato\nun allenamento per oggi.")),
                          ui::TextStyle::of(14, 500, ClientColors::textSecondary()), w);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addSpacing(px(20));
    auto* create = new PrimaryButton(AppLang::t(QStringLiteral("Crea Allenamento")), [view] {
        // Pushed without a workout, this address leads to the client's library unless trainer mode
        // is set.
        if (core::Router* r = workoutRouterOf(view)) r->push(QStringLiteral("/workouts"));
    }, w);
    create->setIcon(AppIcons::add);
    create->setFullWidth(true);
    col->addWidget(create);
    col->addStretch(2);
    return w;
}

}  // namespace

// ---------------------------------------------------------------- page

WorkoutView::WorkoutView(core::ProviderContainer& container, WorkoutSessionOptions options, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("WorkoutView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    m_controller = std::make_unique<WorkoutSessionController>(container, std::move(options), this);
    // start() runs before the connections below, so a signal sent directly from inside it doesn't
    // reach this page. build(), at the end, picks up whatever state it left.
    m_controller->start();
    // The store can be null or its provider can throw; in both cases the page opens without the
    // notice. The answer is kept until showEvent(), since a page still under construction isn't on
    // screen to show a toast.
    try {
        if (const std::shared_ptr<WorkoutSessionStore> store = container.read(workoutSessionStoreProvider))
            m_storeNoticePending = store->takeInMemoryNotice();
    } catch (const std::exception&) {
        // The controller logged it.
    }
    // The signals come in three sizes. Changed entries redraw their cards, a changed structure
    // rebuilds the list, and a change between open and closed rebuilds the whole page, because an
    // open session has a header, video and action bar where a closed one has a banner. Clock and
    // rest signals touch just the labels and the main action.
    connect(m_controller.get(), &WorkoutSessionController::entriesChanged, this,
            [this](const QList<quint64>& uids) { refreshCards(uids); });
    connect(m_controller.get(), &WorkoutSessionController::structureChanged, this, [this] { rebuildList(); });
    connect(m_controller.get(), &WorkoutSessionController::clockTicked, this, [this] { refreshChrome(); });
    connect(m_controller.get(), &WorkoutSessionController::restChanged, this, [this] { refreshChrome(); });
    connect(m_controller.get(), &WorkoutSessionController::videosReadyChanged, this, [this] { refreshVideo(); });
    connect(m_controller.get(), &WorkoutSessionController::closedChanged, this, [this] {
        build();
    });
    connect(m_controller.get(), &WorkoutSessionController::partnerFinished, this,
            [this] { platform::runDetached(showCoopDialog()); });
    connect(m_controller.get(), &WorkoutSessionController::finishStateChanged, this, [this] { refreshBanner(); });
    build();
    // A finish that was not confirmed before the program ended goes out again
    // as soon as the page stands.
    if (m_controller->hasPendingFinish())
        QMetaObject::invokeMethod(this, [this] { platform::runDetached(finish()); }, Qt::QueuedConnection);
}

WorkoutView::~WorkoutView() = default;

// Takes the old widgets down, then builds from the session's present state. The old ones go by
// deleteLater(), because the call may come from a signal of one of them. refreshChrome(),
// refreshBanner() and refreshVideo() read a null pointer as "this state has no such part", so a
// pointer they test has to be cleared here. For an empty session the method returns early, before
// a list is made.
void WorkoutView::build() {
    // The chrome (tabs, header or banner, video, cardio) and the list are
    // built here once per state of the session (open / closed / empty).
    const int scrollAt = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
    }
    m_empty = nullptr;
    if (QLayout* old = layout()) {
        // The layout is deleted at once, unlike the widgets: a QWidget accepts a new layout only
        // after the old one is gone. The items are emptied first because deleting a layout doesn't
        // delete the widgets it arranged.
        QLayoutItem* item;
        while ((item = old->takeAt(0))) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        delete old;
    }
    // The main action may be the one being pressed right now: it goes later.
    if (m_action) {
        m_action->hide();
        m_action->deleteLater();
    }
    m_action = nullptr;
    m_tabs = m_header = m_banner = nullptr;
    m_bannerStatus = nullptr;
    m_retry = nullptr;
    m_clock = nullptr;
    m_chevron = nullptr;
    m_videoBox = nullptr;
    m_video = nullptr;
    // -1 matches no exercise index, so refreshVideo() makes a new player for the new box.
    m_videoKey = -1;
    m_cardio = nullptr;
    m_progress = nullptr;
    m_scroll = nullptr;
    m_list = nullptr;
    m_cards.clear();

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    WorkoutSession& s = m_controller->session();
    // rebuildList() sends an empty list here, and this branch returns without calling it back,
    // which keeps the two from calling each other forever.
    if (s.exercises.isEmpty() || s.activeList().isEmpty()) {
        m_empty = noWorkoutView(this);
        outer->addWidget(m_empty);
        return;
    }
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("WorkoutColumn"));
    page->setMaximumWidth(px(820));
    // The column grows up to px(820); on a wider page the spacers on both sides take the rest and
    // keep it centred.
    outer->addStretch(0);
    outer->addWidget(page, 1);
    outer->addStretch(0);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(px(20), px(16), px(20), 0);
    m_column->setSpacing(px(12));
    const bool closed = s.completed;

    // Tab 0 is the client's own list, tab 1 the partner's. The variants set here are the starting
    // look; rebuildList() sets them again when the tab changes and tells the two buttons apart by
    // object name, so "CoopTabPartner" must stay the same in both places.
    if (m_controller->isCoopMode()) {
        m_tabs = new QWidget(page);
        m_tabs->setObjectName(QStringLiteral("CoopTabs"));
        m_tabs->setStyleSheet(QStringLiteral("QWidget#CoopTabs{background:rgba(0,0,0,102);border-radius:%1px;}").arg(px(16)));
        auto* row = new QHBoxLayout(m_tabs);
        row->setContentsMargins(px(4), px(4), px(4), px(4));
        row->setSpacing(px(4));
        const QString partner = m_controller->options().partnerName.value_or(QString());
        for (int index = 0; index < 2; ++index) {
            const QString label = index == 0 ? QStringLiteral("Tu") : (partner.isEmpty() ? QStringLiteral("Partner") : partner);
            auto* tab = new AppActionButton(label, [this, index] { m_controller->switchCoopTab(index); },
                                            s.coopTab == index ? AppActionVariant::primary : AppActionVariant::neutral, m_tabs);
            tab->setObjectName(index == 0 ? QStringLiteral("CoopTabOwn") : QStringLiteral("CoopTabPartner"));
            row->addWidget(tab, 1);
        }
        m_column->addWidget(m_tabs);
    }

    // A closed session trades the header, video and cardio panel for the banner. Its close button
    // leaves directly, while the one of an open session asks first through confirmExit().
    if (closed) {
        m_banner = new QWidget(page);
        m_banner->setObjectName(QStringLiteral("ClosedBanner"));
        m_banner->setMinimumHeight(px(160));
        auto* b = new QVBoxLayout(m_banner);
        b->setContentsMargins(px(12), px(12), px(12), px(16));
        auto* close = new GlyphButton(WorkoutGlyph::close, 40, [this] { leave(); }, m_banner);
        close->setObjectName(QStringLiteral("SessionClose"));
        close->setColors(ClientColors::inkA(0.08), ClientColors::textPrimary());
        close->setToolTip(AppLang::t(QStringLiteral("Chiudi")));
        b->addWidget(close, 0, Qt::AlignLeft);
        auto* title = ui::text(s.title.isEmpty() ? QStringLiteral("Workout") : s.title,
                               ui::TextStyle::of(24, 900, ClientColors::textPrimary()), m_banner);
        title->setAlignment(Qt::AlignCenter);
        m_bannerStatus = ui::text(QString(), ui::TextStyle::of(14, 800, AppColors::primary()), m_banner);
        m_bannerStatus->setObjectName(QStringLiteral("ClosedStatus"));
        m_bannerStatus->setAlignment(Qt::AlignCenter);
        m_bannerStatus->setWordWrap(true);
        // Goes through the same finish() as the main action, which a closed page doesn't have.
        // refreshBanner() shows the button while a finish is pending and not on its way.
        m_retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [this] { platform::runDetached(finish()); },
                                      AppActionVariant::primary, m_banner);
        m_retry->setObjectName(QStringLiteral("FinishRetry"));
        b->addWidget(title);
        b->addWidget(m_bannerStatus);
        b->addWidget(m_retry, 0, Qt::AlignHCenter);
        b->addStretch(1);
        m_column->addWidget(m_banner);
    } else {
        m_header = new QWidget(page);
        auto* row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        auto* close = new GlyphButton(WorkoutGlyph::close, 40, [this] { platform::runDetached(confirmExit()); }, m_header);
        close->setObjectName(QStringLiteral("SessionClose"));
        close->setColors(ClientColors::inkA(0.07), ClientColors::textPrimary());
        close->setToolTip(AppLang::t(QStringLiteral("Esci dall'allenamento")));
        row->addWidget(close);
        row->addStretch(1);
        m_clock = new ClockLabel(m_header);
        ui::TextStyle::of(16, 800, ClientColors::textPrimary()).apply(m_clock);
        m_clock->setObjectName(QStringLiteral("SessionClock"));
        m_clock->setAlignment(Qt::AlignCenter);
        m_clock->setMinimumWidth(px(108));
        m_clock->setFixedHeight(px(36));
        m_clock->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;padding:0 %3px;}")
                                   .arg(ClientColors::inkA(0.07).name(QColor::HexArgb))
                                   .arg(px(18))
                                   .arg(px(14)));
        m_clock->setMinimumWidth(px(124));
        row->addWidget(m_clock);
        row->addStretch(1);
        m_chevron = new GlyphButton(WorkoutGlyph::chevronDown, 40, [this] { setVideoOpen(!m_videoOpen); }, m_header);
        m_chevron->setObjectName(QStringLiteral("VideoToggle"));
        m_chevron->setColors(ClientColors::inkA(0.07), ClientColors::textPrimary());
        m_chevron->setToolTip(AppLang::t(QStringLiteral("Video esercizio")));
        m_chevron->setRotation(m_videoOpen ? 180 : 0);
        row->addWidget(m_chevron);
        m_column->addWidget(m_header);

        m_videoBox = new QWidget(page);
        m_videoBox->setObjectName(QStringLiteral("VideoPanel"));
        // The height starts from m_videoOpen, which outlives a rebuild, so an open video stays
        // open. px(292) is also the target in setVideoOpen(); the two must agree, or the panel
        // would end at another height after the next toggle.
        m_videoBox->setFixedHeight(m_videoOpen ? px(292) : 0);
        auto* vb = new QVBoxLayout(m_videoBox);
        vb->setContentsMargins(0, 0, 0, 0);
        m_column->addWidget(m_videoBox);

        m_cardio = new CardioPanel(*this, page);
        m_column->addWidget(m_cardio);
    }

    auto* progressRow = new QHBoxLayout();
    progressRow->addWidget(ui::text(QStringLiteral("Routine"), ui::TextStyle::of(17, 800, ClientColors::textPrimary()), page));
    progressRow->addStretch(1);
    m_progress = ui::text(QString(), ui::TextStyle::of(13.5, 800, AppColors::primary()), page);
    m_progress->setObjectName(QStringLiteral("SessionProgress"));
    progressRow->addWidget(m_progress);
    m_column->addLayout(progressRow);

    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("ExerciseList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget();
    m_list->setObjectName(QStringLiteral("ExerciseListContent"));
    m_list->setAutoFillBackground(false);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(px(10));
    m_scroll->setWidget(m_list);
    m_column->addWidget(m_scroll, 1);

    if (!closed) {
        // The bar is a child of the page itself and lies in no layout: it floats over the list
        // where placeActionBar() puts it. That is also why build() has to remove it by hand.
        // show() is needed because Qt doesn't show a child that is added after its parent became
        // visible.
        m_action = new WorkoutActionBar(this);
        m_action->setOnPressed([this] { mainAction(); });
        m_action->show();
    }
    rebuildList();
    m_scroll->verticalScrollBar()->setValue(scrollAt);
    refreshVideo();
    refreshBanner();
}

void WorkoutView::refreshBanner() {
    // An open session has no banner. m_bannerStatus and m_retry are created and cleared together,
    // so this one test covers both.
    if (!m_bannerStatus) return;
    // A closed session is saved, on its way, or waiting for a new attempt.
    const bool pending = m_controller->hasPendingFinish();
    const bool sending = m_controller->isSendingFinish();
    // Three states come from two flags: nothing pending reads as completed, pending and sending as
    // being saved, and pending alone as not yet saved. Just the last one offers the retry button.
    m_bannerStatus->setText(!pending  ? AppLang::t(QStringLiteral("Completato"))
                            : sending ? AppLang::t(QStringLiteral("Salvataggio in corso…"))
                                      : AppLang::t(QStringLiteral("Non ancora salvato: il server non ha confermato")));
    m_retry->setVisible(pending && !sending);
}

void WorkoutView::rebuildList() {
    if (!m_listColumn) return;
    WorkoutSession& s = m_controller->session();
    if (s.activeList().isEmpty()) {
        build();
        return;
    }
    // Tabs change the list shown: rebuild the cards (the scroll position stays).
    QLayoutItem* item;
    // The old cards go by deleteLater(), since the control that led here may sit on one of them.
    // The map is cleared along with them, so that no lookup returns a card on its way out.
    while ((item = m_listColumn->takeAt(0))) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    m_cards.clear();
    const auto& list = s.activeList();
    // An ungrouped exercise gets a card; a group gets one block, made at its first member and
    // entered in m_cards under the uid of each member. A list of A, B1, B2, C with B1 and B2
    // grouped gives card, block, card: index 2 isn't a group start and is skipped, yet the uid of
    // B2 still finds the block.
    for (int i = 0; i < list.size(); ++i) {
        const QString group = list[i].groupId();
        if (!group.isEmpty()) {
            if (!s.isGroupStart(i)) {
                // A member without its first (cannot happen after flattening) draws nothing.
                continue;
            }
            auto* block = new GroupBlock(*this, group, m_list);
            for (int k : s.groupMembers(i)) m_cards.insert(list[k].uid, block);
            block->refresh(s, i);
            m_listColumn->addWidget(block);
            continue;
        }
        auto* card = new ExerciseCard(*this, list[i].uid, m_list);
        m_cards.insert(list[i].uid, card);
        card->refresh(s);
        m_listColumn->addWidget(card);
    }
    // Room for the floating action bar. It is px(56) high and ends px(16) above the bottom, 72 in
    // all, so the last card can be scrolled clear of it.
    m_listColumn->addSpacing(px(100));
    m_listColumn->addStretch(1);
    if (m_tabs) {
        const auto tabs = m_tabs->findChildren<AppActionButton*>();
        // The button whose two answers agree is lit. On tab 1 the partner button compares true
        // with true and the other false with true; on tab 0 the own button compares false with
        // false.
        for (AppActionButton* t : tabs)
            t->setVariant((t->objectName() == QLatin1String("CoopTabPartner")) == (s.coopTab == 1) ? AppActionVariant::primary
                                                                                                 : AppActionVariant::neutral);
    }
    refreshChrome();
    refreshVideo();
}

void WorkoutView::refreshCards(const QList<quint64>& uids) {
    WorkoutSession& s = m_controller->session();
    // Members of a group share one block, so several uids can lead to the same widget; the set
    // keeps it from being refreshed twice. A uid without a card is passed over.
    QSet<QWidget*> done;
    for (quint64 uid : uids) {
        QWidget* w = m_cards.value(uid);
        if (!w || done.contains(w)) continue;
        done.insert(w);
        if (auto* card = qobject_cast<ExerciseCard*>(w)) {
            card->refresh(s);
        } else if (auto* block = qobject_cast<GroupBlock*>(w)) {
            // The block is refreshed from the index of its first member. The loop walks back while
            // the entry before has the same group id: for a group at 3 to 5 and a change at 5 it
            // stops at 3. A negative index, for a uid not in the list, leads to no refresh.
            const int i = s.indexOfUid(uid);
            int first = i;
            while (first > 0 && s.activeList()[first - 1].groupId() == block->groupId()) --first;
            if (first >= 0) block->refresh(s, first);
        }
    }
    refreshVideo();
}

// Callers pass the result of a session method, so the session has already changed by now and the
// change still has to be announced. A session method called without this step would leave the
// cards as they were last drawn.
void WorkoutView::act(const Outcome& outcome) {
    // The pointer may have moved to another card: that one needs its rows too.
    WorkoutSession& s = m_controller->session();
    const int before = s.clampedCurrent();
    Q_UNUSED(before);
    QList<quint64> touched = outcome.touched;
    // Say the pointer moves from uid 11 to uid 12 and the outcome names just 11: card 12 is closed
    // but should be open, so it is added. In a completed session no card should be open. Group
    // blocks fail the cast and depend on the outcome's own list.
    for (QWidget* w : std::as_const(m_cards)) {
        if (auto* card = qobject_cast<ExerciseCard*>(w)) {
            const int i = s.indexOfUid(card->uid());
            const bool shouldOpen = !s.completed && i == s.clampedCurrent();
            if (card->isOpen() != shouldOpen && !touched.contains(card->uid())) touched.append(card->uid());
        }
    }
    // A group's pointer move (own list) changes which card is current.
    workout::Outcome o = outcome;
    o.touched = touched;
    m_controller->apply(o);
    refreshChrome();
    refreshCardio();
}

void WorkoutView::refreshChrome() {
    WorkoutSession& s = m_controller->session();
    // This runs at each clock signal, so it keeps to labels and the action bar. A closed session
    // has no clock and no action, and an empty one has no progress label either, hence the tests.
    if (m_clock) m_clock->setText(workout::formatElapsed(s.elapsedMs / 1000));
    if (m_progress)
        m_progress->setText(QString::number(std::lround(s.progressPct())) + QStringLiteral("% Complete"));
    if (m_action) {
        m_action->setVisible(true);
        const auto& list = s.activeList();
        const int i = s.pointerExercise();
        // The order of the branches mirrors mainAction(), and the two must change together, or the
        // label would promise something other than the press does. Rest comes first. Then, in a
        // list of 3, a finished exercise at index 2 reads as workout completed and one at index 0
        // or 1 as next exercise. An unfinished one names its set, counted from 1. An index outside
        // the list hides the bar.
        if (s.resting) {
            m_action->set(QString::number(s.restLeft) + QStringLiteral("s  ·  Salta riposo"), WorkoutActionBar::Look::rest);
        } else if (i < 0 || i >= list.size()) {
            m_action->setVisible(false);
        } else if (list[i].allDone() && i == list.size() - 1) {
            m_action->set(AppLang::t(QStringLiteral("Allenamento completato")), WorkoutActionBar::Look::finish);
        } else if (list[i].allDone()) {
            m_action->set(AppLang::t(QStringLiteral("Prossimo esercizio")), WorkoutActionBar::Look::next);
        } else {
            m_action->set(AppLang::tArgs(QStringLiteral("Completa serie {n}"), {{QStringLiteral("n"), s.pointerSet() + 1}}),
                          WorkoutActionBar::Look::complete);
        }
        placeActionBar();
    }
}

// Empty while the bar is hidden. isVisible() is also false while the page itself isn't shown, so
// the label is empty then too.
QString WorkoutView::mainActionLabel() const { return m_action && m_action->isVisible() ? m_action->label() : QString(); }

void WorkoutView::mainAction() {
    WorkoutSession& s = m_controller->session();
    // m_busy is set while finish() waits for its answer, so a press in that time can't change a
    // set or the pointer.
    if (s.completed || m_busy) return;
    if (s.resting) {
        platform::runDetached(skipRestMaybe());
        return;
    }
    const auto& list = s.activeList();
    const int i = s.pointerExercise();
    if (i < 0 || i >= list.size()) return;
    if (list[i].allDone() && i == list.size() - 1) {
        platform::runDetached(finish());
    } else if (list[i].allDone()) {
        act(s.nextExercise());
        // Moves the list on by px(78), or less when its end is nearer. The animation and its
        // handler belong to the scroll bar, so a rebuild that removes the list ends them too.
        if (m_scroll) {
            auto* bar = m_scroll->verticalScrollBar();
            auto* anim = new QVariantAnimation(bar);
            anim->setDuration(320);
            anim->setEasingCurve(QEasingCurve::OutCubic);
            anim->setStartValue(bar->value());
            anim->setEndValue(std::clamp(bar->value() + px(78), 0, bar->maximum()));
            connect(anim, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else {
        // The weight is tested before the set is toggled. When it is lacking, holdForMissing() has
        // already told the client, and the set must be left as it is.
        if (holdForMissing(i, s.pointerSet())) return;
        act(s.toggleActiveSet());
    }
}

// Returns true when the set must stay open. The card is looked up just for the focus: an exercise
// inside a group is held by a block, the cast fails, and the client gets the toast alone.
bool WorkoutView::holdForMissing(int exerciseIndex, int setIndex) {
    WorkoutSession& s = m_controller->session();
    if (!s.lacksWeight(exerciseIndex, setIndex)) return false;
    // The set stays open; its weight field takes the focus.
    showAppToast(this, AppLang::t(QStringLiteral("Inserisci il peso della serie (0 se a corpo libero)")), ToastOptions::notice());
    const workout::ExerciseList& list = s.activeList();
    if (auto* card = qobject_cast<ExerciseCard*>(cardFor(list[exerciseIndex].uid))) {
        const QList<SetRow*> rows = card->rows();
        if (setIndex < rows.size()) {
            const QList<SetInput*> inputs = rows[setIndex]->findChildren<SetInput*>();
            // The second input found in a row is taken as the weight field, so the order in which
            // a row creates its inputs matters here.
            if (inputs.size() >= 2) inputs[1]->editor()->setFocus(Qt::OtherFocusReason);
        }
    }
    return true;
}

QCoro::Task<void> WorkoutView::skipRestMaybe() {
    // The page can be closed while a coroutine waits. The QPointer turns null then and tells the
    // code after co_await not to touch the members. The other coroutines of this page that go on
    // after a wait use the same guard.
    QPointer<WorkoutView> alive(this);
    const int left = m_controller->session().restLeft;
    // 20 seconds or less are skipped at once; from 21 the client is asked. The text keeps the
    // number from the moment of the press, and a dialog closed without a choice counts as no.
    if (left <= 20) {
        m_controller->skipRest();
        co_return;
    }
    auto* content = ui::text(AppLang::tArgs(QStringLiteral("Mancano ancora {s}s. Il riposo aiuta il recupero."),
                                            {{QStringLiteral("s"), left}}),
                             ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    content->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        return QList<QWidget*>{new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); }),
                               new AppActionButton(AppLang::t(QStringLiteral("Salta")), [route] { route.pop(true); },
                                                   AppActionVariant::primary)};
    };
    const QString title = AppLang::t(QStringLiteral("Saltare il riposo?"));
    const auto answer = co_await showAppDialog<bool>(this, title, content, std::move(options));
    if (!alive) co_return;
    if (answer.value_or(false)) m_controller->skipRest();
}

void WorkoutView::setVideoOpen(bool open) {
    if (open == m_videoOpen || !m_videoBox) return;
    m_videoOpen = open;
    if (m_chevron) m_chevron->setRotation(open ? 180 : 0);
    if (m_videoAnim) m_videoAnim->stop();
    // Starting from the present height lets a toggle in mid-motion turn round without a jump:
    // stopped at 120 on the way up, the panel closes from 120 to 0. The QPointer in the step
    // function covers a rebuild that removes the box while the animation runs.
    const int from = m_videoBox->height();
    const int to = open ? px(292) : 0;
    QPointer<QWidget> box(m_videoBox);
    m_videoAnim = AppAnim::run(m_videoBox, 220, [box, from, to](double t) {
        if (box) box->setFixedHeight(int(std::lround(AppAnim::lerp(from, to, t))));
    }, QEasingCurve::OutCubic);
    refreshVideo();
}

void WorkoutView::collapseVideoForTyping() {
    if (m_videoOpen) setVideoOpen(false);
}

void WorkoutView::refreshVideo() {
    // Cardio comes first because the returns below concern the video alone: a session whose videos
    // aren't ready still needs its cardio panel brought up to date.
    refreshCardio();
    if (!m_videoBox) return;
    WorkoutSession& s = m_controller->session();
    // Until the videos are ready no player is created; the videosReadyChanged signal then calls
    // this method again.
    if (!m_controller->videosReady()) return;
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp is undefined when the
    // upper bound lies below the lower one.
    const int current = std::clamp(s.currentExercise, 0, std::max(0, int(s.exercises.size()) - 1));
    const int shown = s.clampedCurrent();
    if (shown < 0) return;
    const auto& e = s.activeList()[shown];
    const QString url = exercise::playerVideoUrl(e.data);
    // A new exercise index gets a new player; the same index keeps its player, which just takes
    // the current address and open state. The second path serves a toggle of the panel and an
    // exercise swapped in place.
    if (m_videoKey != current || !m_video) {
        if (m_video) {
            m_videoBox->layout()->removeWidget(m_video);
            m_video->hide();
            m_video->deleteLater();
        }
        m_video = new ExerciseVideoView(url, m_videoOpen, m_videoBox);
        m_video->setObjectName(QStringLiteral("video_ex_%1").arg(current));
        m_videoBox->layout()->addWidget(m_video);
        m_videoKey = current;
        core::logLine(QStringLiteral("[VIDEO] Playing: ") + url + QStringLiteral(" (video_id=") + e.text("video_id") +
                      QStringLiteral(")"));
    } else {
        m_video->setInputs(url, m_videoOpen);
    }
}

void WorkoutView::refreshCardio() {
    if (!m_cardio) return;
    WorkoutSession& s = m_controller->session();
    const int i = s.clampedCurrent();
    // The index is tested before the list is read, since it is negative when there is no current
    // exercise. The panel then shows just for a cardio exercise in an open session.
    if (s.completed || i < 0 || !s.activeList()[i].isCardio()) {
        m_cardio->hide();
        return;
    }
    m_cardio->refresh();
}

void WorkoutView::placeActionBar() {
    if (!m_action) return;
    const int side = px(20);
    // At 1:1 scaling a page 900 wide gives 860, cut to 780, so the bar starts at 60; a page 400
    // wide gives 360 with 20 left on each side. The bar is raised at the end because sibling
    // widgets created after it would otherwise lie on top.
    int w = width() - 2 * side;
    if (w > px(780)) w = px(780);
    m_action->setGeometry((width() - w) / 2, height() - px(16) - m_action->height(), w, m_action->height());
    m_action->raise();
}

void WorkoutView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeActionBar();
}

void WorkoutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A workout past the session's limits was cut when it opened: say so once.
    if (m_toldTrimmed || !m_controller->session().trimmed) {
        // A session box kept in memory: said once per run (after a cut workout's notice, at the next showing).
        if (m_storeNoticePending) {
            // Cleared before the timer fires, so another showing in between doesn't repeat the
            // notice. The toast waits for the event loop, when this show event has been dealt
            // with, and is dropped if the page is gone by then.
            m_storeNoticePending = false;
            QTimer::singleShot(0, this, [this] { showAppToast(this, WorkoutSessionStore::inMemoryNoticeText(), ToastOptions::notice()); });
        }
        return;
    }
    m_toldTrimmed = true;
    core::logLine(QStringLiteral("[Workout] the workout holds more than %1 exercises or %2 sets of one exercise: cut to that")
                      .arg(workout::kMaxExercisesPerWorkout)
                      .arg(workout::kMaxSetsPerExercise));
    showAppToast(this,
                 AppLang::tArgs(QStringLiteral("Questo workout supera i limiti: mostro al massimo {e} esercizi e {s} serie per esercizio"),
                                {{QStringLiteral("e"), workout::kMaxExercisesPerWorkout}, {QStringLiteral("s"), workout::kMaxSetsPerExercise}}),
                 ToastOptions::errorIf(true));
}


// ---------------------------------------------------------------- leaving and finishing

void WorkoutView::leave() {
    // A page opened on top of another goes back to it. One that can't be popped is replaced by the
    // schedule for a trainer or by the home for a client.
    if (core::Navigator* nav = core::Navigator::of(this); nav && nav->canPop()) {
        nav->pop();
        return;
    }
    if (core::Router* r = workoutRouterOf(this))
        r->go(m_controller->isTrainer() ? QStringLiteral("/trainer/schedule") : QStringLiteral("/home"));
}

QCoro::Task<void> WorkoutView::confirmExit() {
    QPointer<WorkoutView> alive(this);
    // From three exercises worked the dialog offers to save; with two it has just the buttons to
    // continue and to exit, and its text warns that the progress will be lost.
    const int n = m_controller->session().exercisesWorked();
    const bool canSave = n >= 3;
    auto* content = ui::text(canSave ? AppLang::tArgs(QStringLiteral("Hai completato {n} esercizi: puoi salvare la sessione come "
                                                                     "allenamento fatto, oppure uscire senza salvare."),
                                                      {{QStringLiteral("n"), n}})
                                     : AppLang::t(QStringLiteral("I progressi di questa sessione andranno persi. Vuoi uscire comunque?")),
                             ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    content->setWordWrap(true);
    AppDialogOptions<QString> options;
    // The buttons answer with a word that is compared after the wait: "save" and "exit" act, while
    // "stay" matches neither and changes nothing, as does closing the dialog without a choice.
    options.actionsBuilder = [canSave](const DialogRoute<QString>& route) {
        QList<QWidget*> actions{
            new AppActionButton(AppLang::t(QStringLiteral("Continua")), [route] { route.pop(QStringLiteral("stay")); }),
            new AppActionButton(AppLang::tIn("workout-exit", QStringLiteral("Esci")), [route] { route.pop(QStringLiteral("exit")); },
                                AppActionVariant::danger)};
        if (canSave)
            actions.append(new AppActionButton(AppLang::t(QStringLiteral("Salva ed esci")),
                                               [route] { route.pop(QStringLiteral("save")); }, AppActionVariant::primary));
        for (QWidget* a : actions) a->setObjectName(QStringLiteral("ExitChoice"));
        return actions;
    };
    const QString title = AppLang::t(QStringLiteral("Uscire dall'allenamento?"));
    const auto choice = co_await showAppDialog<QString>(this, title, content, std::move(options));
    if (!alive || !choice) co_return;
    if (*choice == QLatin1String("save")) {
        co_await finish();
    } else if (*choice == QLatin1String("exit")) {
        // The session is discarded before leaving, since leave() may destroy the page and its
        // controller.
        m_controller->discard();
        leave();
    }
}

QCoro::Task<void> WorkoutView::finish() {
    // One finish at a time: the main action, the retry button, the exit dialog and a pending
    // finish resumed at opening can each arrive here. The flag goes back before the result is
    // shown, so a failed finish can be tried again. If the page was closed during the wait, the
    // flag is gone with it and must not be written.
    if (m_busy) co_return;
    m_busy = true;
    QPointer<WorkoutView> alive(this);
    const FinishResult r = co_await m_controller->finishWorkout();
    if (!alive) co_return;
    m_busy = false;
    switch (r.kind) {
    case FinishResult::trainerSaved:
        showCompletion(r.durationSeconds, true);
        break;
    case FinishResult::soloSaved:
        showCompletion(r.durationSeconds, false);
        break;
    // A workout queued for later still gets the completion page, like a saved one; the toast adds
    // that it waits for the network.
    case FinishResult::soloQueued:
        showCompletion(r.durationSeconds, false);
        showAppToast(this, AppLang::t(QStringLiteral("Workout salvato offline — sincronizza quando torni online")));
        break;
    case FinishResult::coopSaved:
        co_await showCoopDialog();
        break;
    case FinishResult::unconfirmed:
    case FinishResult::failed:
        showAppToast(this, AppLang::tArgs(QStringLiteral("Errore nel completamento: {e}"), {{QStringLiteral("e"), r.error}}),
                     ToastOptions::errorIf(true));
        break;
    case FinishResult::notStarted:
        break;
    }
}

void WorkoutView::showCompletion(qint64 seconds, bool trainer) {
    const bool isTrainer = trainer;
    // The router is resolved now, while this view is still in the widget tree; by the time of the
    // press the view may be gone. The QPointer covers a router that has been destroyed by then.
    auto goHome = [router = QPointer<core::Router>(workoutRouterOf(this)), isTrainer] {
        if (router) router->go(isTrainer ? QStringLiteral("/trainer/schedule") : QStringLiteral("/home"));
    };
    auto* page = new WorkoutCompletePage(seconds, isTrainer, nullptr);
    page->setOnContinue([page, goHome] {
        // The pop destroys the page and this function with it: keep what runs after.
        const auto leave = goHome;
        // A page that was pushed is popped. Deleting it directly serves the fallback below, where
        // it was laid over the window without a navigator. The bare page pointer holds because the
        // handler belongs to the page.
        if (core::Navigator* nav = core::Navigator::of(page); nav && nav->canPop())
            nav->pop();
        else
            page->deleteLater();
        leave();
    });
    // The root navigator comes first and the one nearest to this view second. With neither, the
    // page becomes a plain child of the window, sized to cover it.
    auto* root = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget());
    if (!root) root = core::Navigator::of(this);
    if (root) {
        root->pushPage(page, QStringLiteral("zoom"));
    } else {
        page->setParent(window());
        page->setGeometry(window()->rect());
        page->show();
        page->raise();
    }
}

QCoro::Task<void> WorkoutView::showCoopDialog() {
    QPointer<WorkoutView> alive(this);
    const QString partner = m_controller->options().partnerName.value_or(QString());
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    auto* line = ui::text(QStringLiteral("con ") + (partner.isEmpty() ? QStringLiteral("Partner") : partner),
                          ui::TextStyle::of(15, 700, ClientColors::textSecondary()), content);
    line->setAlignment(Qt::AlignCenter);
    col->addWidget(line);
    AppDialogOptions<bool> options;
    // The client can't click past this dialog, and its answer isn't read: once it closes, the page
    // moves on to the schedule or the home.
    options.barrierDismissible = false;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* b = new AppActionButton(QStringLiteral("CONTINUA"), [route] { route.pop(true); }, AppActionVariant::primary);
        b->setObjectName(QStringLiteral("CoopContinue"));
        return QList<QWidget*>{b};
    };
    const QString title = AppLang::t(QStringLiteral("CO-OP Completato!"));
    co_await showAppDialog<bool>(this, title, content, std::move(options));
    if (!alive) co_return;
    if (core::Router* r = workoutRouterOf(this))
        r->go(m_controller->isTrainer() ? QStringLiteral("/trainer/schedule") : QStringLiteral("/home"));
}

// ---------------------------------------------------------------- dialogs of the cards

void WorkoutView::openSwap(int index) { platform::runDetached(showSwapDialog(index)); }
void WorkoutView::openNote(int index) { platform::runDetached(showNoteDialog(index)); }
void WorkoutView::openActions(int index) { platform::runDetached(showActions(index)); }

QCoro::Task<void> WorkoutView::showNoteDialog(int index) {
    QPointer<WorkoutView> alive(this);
    WorkoutSession& s = m_controller->session();
    if (index < 0 || index >= s.activeList().size()) co_return;
    // The uid is remembered rather than the index: the list may change while the dialog is open,
    // and the index could then point at another exercise. If the uid is gone at the end, the text
    // is dropped.
    const quint64 uid = s.activeList()[index].uid;
    const QString name = s.activeList()[index].name();
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QPlainTextEdit(s.activeList()[index].text("note"), content);
    edit->setObjectName(QStringLiteral("NoteEditor"));
    edit->setPlaceholderText(AppLang::t(QStringLiteral("Es. sedile al 4, presa stretta...")));
    edit->setFixedHeight(px(88));
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;border:1px solid %2;border-radius:%3px;color:%4;"
                                       "font-size:%5px;padding:%6px;}QPlainTextEdit:focus{border:2px solid %7;}")
                            .arg(ClientColors::inkA(0.05).name(QColor::HexArgb), ClientColors::inkA(0.12).name(QColor::HexArgb))
                            .arg(px(12))
                            .arg(ClientColors::textPrimary().name())
                            .arg(px(14))
                            .arg(px(6))
                            .arg(AppColors::primary().name()));
    auto* counter = ui::text(QString(), ui::TextStyle::of(11.5, 600, ClientColors::textSecondary()), content);
    counter->setAlignment(Qt::AlignRight);
    // QPlainTextEdit has no length limit of its own, so the text is cut by hand. After pasting 250
    // characters, setPlainText() with the first 200 fires textChanged and runs this again, which
    // finds 200 and goes no deeper. The cursor is then moved to the end, because setPlainText()
    // puts it at the start. The size counts UTF-16 units, so many emoji take two.
    auto recount = [edit, counter] {
        QString t = edit->toPlainText();
        if (t.size() > 200) {
            t.truncate(200);
            edit->setPlainText(t);
            edit->moveCursor(QTextCursor::End);
        }
        counter->setText(QStringLiteral("%1/200").arg(t.size()));
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, counter, recount);
    recount();
    col->addWidget(edit);
    col->addWidget(counter);
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    AppDialogOptions<QString> options;
    options.actionsBuilder = [edit](const DialogRoute<QString>& route) {
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [route, edit] { route.pop(edit->toPlainText()); },
                                         AppActionVariant::primary);
        save->setObjectName(QStringLiteral("NoteSave"));
        return QList<QWidget*>{new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); }), save};
    };
    const QString title = AppLang::tArgs(QStringLiteral("Nota — {n}"),
                                         {{QStringLiteral("n"), name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name}});
    const auto text = co_await showAppDialog<QString>(this, title, content, std::move(options));
    // Cancelling gives no value and ends here, whereas saving an emptied field gives an empty
    // text, which does reach setNote().
    if (!alive || !text) co_return;
    const int i = m_controller->session().indexOfUid(uid);
    if (i >= 0) act(m_controller->session().setNote(i, *text));
}

QCoro::Task<void> WorkoutView::showActions(int index) {
    QPointer<WorkoutView> alive(this);
    WorkoutSession& s = m_controller->session();
    if (index < 0 || index >= s.activeList().size() || s.completed) co_return;
    const QJsonObject entry = s.activeList()[index].data;
    const quint64 uid = s.activeList()[index].uid;
    const bool hasNote = !exercise::valueText(entry.value(QLatin1String("note"))).isEmpty();
    // The row is offered under the condition that removeExercise() tests again, so a session keeps
    // at least one exercise.
    const bool canRemove = s.activeList().size() >= 2;
    std::optional<QJsonObject> grant;
    if (!m_controller->isTrainer()) {
        // The shared exercises are read as they stand, not awaited: if they haven't arrived, the
        // save row is left out and the sheet opens at once. A grant that is saved already is
        // cleared to the same effect.
        const auto grants = m_container.read(sharedExercisesProvider);
        if (grants.hasValue()) {
            grant = sharedGrantFor(grants.value(), entry);
            if (grant && isSharedGrantSaved(grant)) grant.reset();
        }
    }
    const QString name = exercise::valueText(entry.value(QLatin1String("name")));
    // The builder captures by value because it is moved into the sheet. Its row helper captures by
    // reference, which holds because it is called just while the builder runs; the button handlers
    // it creates outlive that and so copy the route and the value.
    std::function<QWidget*(const DialogRoute<QString>&)> build = [=](const DialogRoute<QString>& route) -> QWidget* {
        auto* w = new QWidget();
        w->setObjectName(QStringLiteral("ExerciseActions"));
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(px(18), px(14), px(18), px(18));
        col->setSpacing(px(4));
        auto* head = new QHBoxLayout();
        head->setSpacing(px(12));
        auto* icon = new GlyphButton(WorkoutGlyph::dumbbell, 34, {}, w);
        icon->setFocusPolicy(Qt::NoFocus);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setColors(alphaOf(AppColors::primary(), 0.14), AppColors::primary());
        head->addWidget(icon);
        auto* title = new ElidedLabel(name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name, w);
        ui::TextStyle::of(16, 800, ClientColors::textPrimary()).apply(title);
        head->addWidget(title, 1);
        col->addLayout(head);
        col->addSpacing(px(8));
        auto row = [&](const QString& label, const QString& value, bool danger) {
            auto* b = new AppActionButton(label, [route, value] { route.pop(value); },
                                          danger ? AppActionVariant::danger : AppActionVariant::neutral, w);
            b->setObjectName(QStringLiteral("Action_") + value);
            col->addWidget(b);
        };
        if (grant) row(AppLang::t(QStringLiteral("Salva nei miei esercizi")), QStringLiteral("save"), false);
        row(AppLang::t(hasNote ? QStringLiteral("Modifica nota") : QStringLiteral("Aggiungi nota")), QStringLiteral("note"), false);
        if (canRemove) row(AppLang::t(QStringLiteral("Rimuovi esercizio")), QStringLiteral("remove"), true);
        return w;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 420;
    const auto choice = co_await showAppBottomSheet<QString>(this, std::move(build), ClientColors::surface(), options);
    if (!alive || !choice) co_return;
    const int i = m_controller->session().indexOfUid(uid);
    if (i < 0) co_return;
    if (*choice == QLatin1String("save"))
        co_await saveSharedExercise(entry);
    else if (*choice == QLatin1String("note"))
        co_await showNoteDialog(i);
    else if (*choice == QLatin1String("remove"))
        co_await removeExercise(i);
}

QCoro::Task<void> WorkoutView::removeExercise(int index) {
    QPointer<WorkoutView> alive(this);
    WorkoutSession& s = m_controller->session();
    if (s.completed || s.activeList().size() < 2 || index < 0 || index >= s.activeList().size()) co_return;
    const quint64 uid = s.activeList()[index].uid;
    const QString name = s.activeList()[index].name();
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Rimuovi"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Rimuovere l'esercizio?"));
    const QString text = QLatin1Char('"') + (name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name) +
                         QStringLiteral("\" verrà rimosso solo da questa sessione. La scheda non cambia.");
    const auto ok = co_await showConfirmDialog(this, title, text, options);
    if (!alive || !ok.value_or(false)) co_return;
    const int i = m_controller->session().indexOfUid(uid);
    if (i >= 0) act(m_controller->session().removeExercise(i));
}

QCoro::Task<void> WorkoutView::saveSharedExercise(QJsonObject exercise) {
    QPointer<WorkoutView> alive(this);
    // The parameter doesn't get in the way of the namespace with the same name: a name before ::
    // is looked up among namespaces and types, not variables. It is passed by value so that the
    // coroutine owns its copy across the wait.
    const QString id = exercise::valueText(exercise.value(QLatin1String("exercise_id")));
    const QString name = exercise::valueText(exercise.value(QLatin1String("name")));
    if (id.isEmpty()) co_return;
    // Taken now: the session may be closed while the request runs.
    core::ProviderContainer& container = m_container;
    try {
        co_await container.read(clientServiceProvider)->saveSharedExercise(id);
        // This comes before the page test, so the shared exercises are marked as out of date even
        // when the client has left in the meantime.
        container.invalidate(sharedExercisesProvider);
        if (!alive) co_return;
        showAppToast(this, AppLang::tArgs(QStringLiteral("\"{n}\" salvato nei tuoi esercizi"), {{QStringLiteral("n"), name}}));
    } catch (...) {
        if (!alive) co_return;
        showAppToast(this,
                     AppLang::tArgs(QStringLiteral("Non salvato: {e}"), {{QStringLiteral("e"), apiErrorText(std::current_exception())}}),
                     ToastOptions::errorIf(true));
    }
}

QCoro::Task<void> WorkoutView::showSwapDialog(int index) {
    QPointer<WorkoutView> alive(this);
    WorkoutSession& s = m_controller->session();
    if (s.completed || index < 0 || index >= s.activeList().size()) co_return;
    const quint64 uid = s.activeList()[index].uid;
    const QJsonObject entry = s.activeList()[index].data;
    const QString name = exercise::valueText(entry.value(QLatin1String("name")));
    const QString muscle = exercise::valueText(entry.value(QLatin1String("muscle_group")));
    // The exercise's own alternatives are offered when it has at least one; otherwise the choice
    // falls back to the library, which has to be loaded first. A missing or malformed field reads
    // as an empty array and leads to the same fallback.
    QList<QJsonObject> alternatives;
    for (const QJsonValue& v : entry.value(QLatin1String("alternatives")).toArray())
        if (v.isObject()) alternatives.append(v.toObject());
    const bool fromLibrary = alternatives.isEmpty();
    QList<QJsonObject> library;
    QStringList groups;
    if (fromLibrary) {
        const auto loaded = co_await m_controller->library();
        if (!alive) co_return;
        if (!loaded) {
            showAppToast(this, AppLang::t(QStringLiteral("Impossibile caricare gli esercizi")), ToastOptions::errorIf(true));
            co_return;
        }
        library = *loaded;
        QSet<QString> seen;
        for (const QJsonObject& e : library) {
            const QString g = exercise::valueText(e.value(QLatin1String("muscle_group")));
            if (!g.isEmpty() && !seen.contains(g)) {
                seen.insert(g);
                groups.append(g);
            }
        }
        groups.sort();
    }
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [=](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* w = new QWidget();
        w->setObjectName(QStringLiteral("SwapDialog"));
        w->setMinimumWidth(px(360));
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(px(18), px(16), px(18), px(18));
        col->setSpacing(px(10));
        auto* head = new QHBoxLayout();
        auto* icon = new GlyphButton(WorkoutGlyph::swap, 30, {}, w);
        icon->setFocusPolicy(Qt::NoFocus);
        icon->setColors(alphaOf(AppColors::primary(), 0.14), AppColors::primary());
        head->addWidget(icon);
        auto* title = new ElidedLabel(AppLang::tArgs(QStringLiteral("Sostituisci \"{n}\""), {{QStringLiteral("n"), name}}), w);
        ui::TextStyle::of(16, 800, ClientColors::textPrimary()).apply(title);
        head->addWidget(title, 1);
        head->addWidget(new AppCloseButton([route] { route.dismiss(); }, QString(), w));
        col->addLayout(head);
        auto* listBox = new QWidget(w);
        auto* listCol = new QVBoxLayout(listBox);
        listCol->setContentsMargins(0, 0, 0, 0);
        listCol->setSpacing(px(6));
        // One tile serves both lists. The exercise is copied into the handler, so the choice
        // doesn't depend on the list it came from.
        auto tile = [route](const QJsonObject& e, const QString& sub, QWidget* parent) {
            auto* b = new FocusPressable(parent);
            b->setObjectName(QStringLiteral("SwapChoice"));
            b->setCursor(Qt::PointingHandCursor);
            auto* r = new QHBoxLayout(b);
            r->setContentsMargins(px(8), px(6), px(8), px(6));
            r->setSpacing(px(10));
            auto* preview = new ExerciseVideoView(exercise::playerVideoUrl(e), false, b);
            preview->setFixedSize(px(44), px(44));
            r->addWidget(preview);
            auto* texts = new QVBoxLayout();
            auto* n = new ElidedLabel(exercise::valueText(e.value(QLatin1String("name"))), b);
            ui::TextStyle::of(14, 700, ClientColors::textPrimary()).apply(n);
            texts->addWidget(n);
            if (!sub.isEmpty()) {
                auto* m = new ElidedLabel(sub, b);
                ui::TextStyle::of(12, 600, ClientColors::textSecondary()).apply(m);
                texts->addWidget(m);
            }
            r->addLayout(texts, 1);
            b->setOnPressed([route, e] { route.pop(e); });
            return b;
        };
        // Alternatives are listed without search or chips. Their second line comes from "muscle",
        // while library entries use "muscle_group".
        if (!fromLibrary) {
            for (const QJsonObject& alt : alternatives)
                listCol->addWidget(tile(alt, exercise::valueText(alt.value(QLatin1String("muscle"))), listBox));
            col->addWidget(listBox);
            return w;
        }
        auto* search = new QLineEdit(w);
        search->setObjectName(QStringLiteral("SwapSearch"));
        search->setPlaceholderText(AppLang::t(QStringLiteral("Cerca esercizio...")));
        search->setFixedHeight(px(40));
        search->setStyleSheet(workoutFieldStyle(14, 500));
        col->addWidget(search);
        auto* chips = new QWidget(w);
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(px(6));
        auto* chipScroll = new QScrollArea(w);
        chipScroll->setWidget(chips);
        chipScroll->setWidgetResizable(true);
        chipScroll->setFrameShape(QFrame::NoFrame);
        chipScroll->setFixedHeight(px(46));
        chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        col->addWidget(chipScroll);
        auto* scroll = new QScrollArea(w);
        scroll->setWidget(listBox);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMinimumHeight(px(260));
        scroll->setMaximumHeight(px(380));
        col->addWidget(scroll);
        // Filter, query and fill are shared pointers because the builder returns while the chips
        // and the search field live on and use them later. The filter starts at the muscle group
        // of the exercise being replaced; an empty one lets every group through.
        auto filter = std::make_shared<QString>(muscle);
        auto query = std::make_shared<QString>();
        auto fill = std::make_shared<std::function<void()>>();
        *fill = [=] {
            QLayoutItem* it;
            while ((it = listCol->takeAt(0))) {
                if (it->widget()) it->widget()->deleteLater();
                delete it;
            }
            int shown = 0;
            for (const QJsonObject& e : library) {
                const QString n = exercise::valueText(e.value(QLatin1String("name")));
                const QString g = exercise::valueText(e.value(QLatin1String("muscle_group")));
                // The exercise being replaced is recognised by its name and left out. The query is
                // lower-cased by the search handler, so just the name is converted here.
                if (n == name) continue;
                if (!filter->isEmpty() && g != *filter) continue;
                if (!query->isEmpty() && !n.toLower().contains(*query)) continue;
                listCol->addWidget(tile(e, g, listBox));
                // A tile holds a video view, so the list stops at 200 entries; a search or another
                // group brings up later ones.
                if (++shown >= 200) break;
            }
            listCol->addStretch(1);
            // The chips are found among the children at each fill, so the first fill has to come
            // after the loop that creates them, or none would be lit when the dialog opens.
            for (auto* chip : chips->findChildren<AppActionButton*>())
                chip->setVariant(chip->property("value").toString() == *filter ? AppActionVariant::primary
                                                                                : AppActionVariant::neutral);
        };
        // The leading empty value becomes the "Tutti" chip and equals the empty filter.
        QStringList values{QString()};
        values += groups;
        for (const QString& g : values) {
            auto* chip = new AppActionButton(g.isEmpty() ? AppLang::t(QStringLiteral("Tutti")) : g,
                                             [filter, fill, g] {
                                                 *filter = g;
                                                 (*fill)();
                                             },
                                             AppActionVariant::neutral, chips);
            chip->setProperty("value", g);
            chipRow->addWidget(chip);
        }
        chipRow->addStretch(1);
        QObject::connect(search, &QLineEdit::textChanged, listBox, [query, fill](const QString& t) {
            *query = t.toLower();
            (*fill)();
        });
        (*fill)();
        return w;
    };
    const auto choice = co_await showAppDialogBox<QJsonObject>(this, std::move(build));
    if (!alive || !choice) co_return;
    const int i = m_controller->session().indexOfUid(uid);
    if (i < 0) co_return;
    act(m_controller->session().applySwap(i, *choice, fromLibrary));
    showAppToast(this, exercise::valueText(choice->value(QLatin1String("name"))) + QStringLiteral(" sostituito!"));
}
