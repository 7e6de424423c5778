/*
 * Shows staff one of three member lists behind a permission gate, with count tiles that double as
 * filters and a search box over the rows. Once the rights allow it, applyGate() starts the data
 * watches and places the narrow or the wide layout. Provider changes, mode switches and filter
 * presses lead to rebuild(), which remakes the toggle and the counts and then has refreshRows()
 * fill the rows, while typing goes straight to refreshRows(). A new documents list first passes
 * through readMembersList(), which counts and sorts it on a worker and leaves the outcome in
 * m_membersRead for buildCounts() and currentRows() to reuse. Mode, filters and search are fields
 * of the screen, so they survive a change of layout.
 */
#include "screens/desk/staff_documents_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/async_value.h"
#include "core/ordered_worker.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "screens/shell/page_registry.h"
#include "screens/desk/staff_documents_list.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/client_record/certificate_detail_sheet.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/focus_keep.h"
#include "widgets/glass.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/scroll_away_bar.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"
#include "widgets/desk/subscription_detail_sheet.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"

#include <memory>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using staff_docs::Mode;

namespace {

// The constant exists for the side effect of its initialiser: the page registers itself during
// static initialisation, with no call from elsewhere in this file. The name given here is the key
// of the registration.
const bool kStaffDocumentsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("StaffDocumentsScreen"), [](const PageArgs& args) -> QWidget* {
        return new StaffDocumentsScreen(args.container);
    });
    return true;
}();

// Compared with a strict "greater than" against the logical width of the whole window, not of this
// page: 1024 still gives the narrow layout, 1025 the wide one.
constexpr int kDocsWideAbove = 1024;

// The colour comes by value, so the caller's own copy keeps its alpha; this also lets Qt::black
// and Qt::white convert on the way in.
QColor docsAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}
// The look is asked for at the call. A widget given the result holds a plain colour and picks up
// another look only when it is built again.
QColor docsNeutralGrey() {
    return ClientColors::isLight() ? docsAlpha(Qt::black, 0.40) : docsAlpha(Qt::white, 0.33);
}
QColor docsSecondaryInk() {
    return ClientColors::isLight() ? docsAlpha(Qt::black, 0.60) : docsAlpha(Qt::white, 0.55);
}

// The numbers are the last argument of the add() calls in buildCounts(), so the two must change
// together. A number outside 0 to 7 falls back to the document glyph, the same one as 3.
AppGlyph docsGlyph(int which) {
    switch (which) {
    case 0: return AppIcons::tickCircle;
    case 1: return AppIcons::attention;
    case 2: return AppIcons::warning;
    case 3: return AppIcons::documentText;
    case 4: return AppIcons::calendar;
    case 5: return AppIcons::redo;
    case 6: return AppIcons::wallet;
    case 7: return AppIcons::cardEdit;
    default: return AppIcons::documentText;
    }
}


// The wide layout's count tile: a left bar in the colour, the icon box, the count over the label.
// A press (a tap, Return, Enter, Space, a screen reader's press) filters the
// rows by it, a second one shows them all again; read as "Validi, 12",
// checked while it filters.
class DocStatTile : public KitPressable {
public:
    // Count, label and selection are fixed for the life of the tile: a press changes the screen's
    // filter, and rebuild() then puts a new tile in its place. The dynamic properties repeat the
    // same values so that they can be read from outside the class.
    DocStatTile(AppGlyph glyph, QColor color, int count, const QString& label, bool selected, std::function<void()> onTap)
        : m_color(color), m_selected(selected), m_label(label + QStringLiteral(", ") + QString::number(count)) {
        setObjectName(QStringLiteral("docStatTile"));
        setProperty("count", count);
        setProperty("label", label);
        setProperty("selected", selected);
        setFocusPolicy(Qt::TabFocus);
        setOnPressed(std::move(onTap));
        setFixedHeight(px(72));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(15), px(12), px(12), px(12));
        row->setSpacing(px(12));
        auto* box = new TintedBox({.fill = docsAlpha(color, 0.14), .border = Qt::transparent, .borderWidth = 0, .radius = 8}, this);
        box->setFixedSize(px(30), px(30));
        // A click on the icon box falls through to the tile, so the whole surface acts as one
        // press target.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new AppAnyIcon(glyph, std::nullopt, 16, color, box), 0, Qt::AlignCenter);
        row->addWidget(box, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        QLabel* number = ui::text(QString::number(count), ui::TextStyle::of(22, 800, ClientColors::textPrimary()), this);
        number->setObjectName(QStringLiteral("docStatCount"));
        texts->addWidget(number);
        QLabel* l = ui::text(label, ui::TextStyle::of(11, 500, docsSecondaryInk()), this);
        texts->addWidget(l);
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Insetting by half a pixel keeps the outline's antialiased stroke inside the widget; on
        // the bare rect its outer half would be cut off at the edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(r, pxF(12), pxF(12));
        // The clip makes the square-ended colour bar follow the rounded corners on the left. It is
        // lifted before the outline is drawn, since a stroke centred on that same path would lose
        // its outer half.
        p.setClipPath(clip);
        p.fillRect(r, m_selected ? docsAlpha(m_color, 0.10) : ClientColors::fg(0.03));
        p.fillRect(QRectF(r.left(), r.top(), pxF(3), r.height()), m_color);
        p.setClipping(false);
        p.setPen(QPen(m_selected ? docsAlpha(m_color, 0.55) : ClientColors::fg(0.12), pxF(0.8)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, pxF(12), pxF(12));
    }
    double focusRingRadius() const override { return pxF(12); }

public:
    QString accessibleLabel() const override { return m_label; }
    std::optional<bool> accessibleChecked() const override { return m_selected; }

private:
    QColor m_color;
    bool m_selected;
    QString m_label;
};

// One segment of a mode switch: a tab of the switch, the chosen one read as
// selected; a press (a tap, Return, Enter, Space, a screen reader's press)
// shows its mode.
class DocsModeSegment : public KitPressable {
public:
    // The callers give either a glyph or an asset and leave the other empty. In the narrow switch
    // the segments share the width equally, so a stretch on both sides centres icon and text; in
    // the wide one a segment is as wide as its content and needs none.
    DocsModeSegment(const QString& label, std::optional<AppGlyph> glyph, std::optional<QString> asset, bool selected, bool wide,
                    std::function<void()> onTap)
        : m_label(label), m_selected(selected), m_wide(wide) {
        setObjectName(QStringLiteral("docsModeSegment"));
        setProperty("label", label);
        setProperty("selected", selected);
        // rebuild() replaces the segments, so the keyboard focus is found again by this key and
        // not by the widget. The label is part of it and has to differ between the segments of a
        // switch.
        focus_keep::setKey(this, QStringLiteral("docsMode:") + label);
        kit_accessible::setPressableTab(this, selected);
        setFocusPolicy(Qt::TabFocus);
        setOnPressed(std::move(onTap));
        const QColor ink = selected ? AppColors::primary() : (wide ? docsSecondaryInk() : ClientColors::softInk(ClientColors::textPrimary()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(14), px(8), px(14), px(8));
        row->setSpacing(px(6));
        if (!wide) row->addStretch();
        auto* icon = new AppAnyIcon(glyph, asset, 14, selected ? AppColors::primary() : docsNeutralGrey(), this);
        icon->setObjectName(QStringLiteral("docsModeIcon"));
        row->addWidget(icon);
        QLabel* l = ui::text(label, ui::TextStyle::of(12, 600, ink), this);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(l);
        if (!wide) row->addStretch();
    }
    QString accessibleLabel() const override { return m_label; }

protected:
    double focusRingRadius() const override { return pxF(7); }
    void paintEvent(QPaintEvent*) override {
        // An unchosen segment paints no background, so the fill of the strip behind it shows
        // through.
        if (!m_selected) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(docsAlpha(AppColors::primary(), 0.18));
        p.drawRoundedRect(QRectF(rect()), pxF(7), pxF(7));
    }

private:
    QString m_label;
    bool m_selected;
    bool m_wide;
};

// The skeleton of the rows while a mode loads for the first time.
QWidget* docsSkeleton(int rows, double height) {
    // The column starts without a parent and is handed to the shimmer wrapper that is returned.
    // refreshRows() asks for 8 bars of 44 in the wide layout and 6 of 72 in the narrow one, near
    // the size of the rows to come.
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("docsSkeleton"));
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(8));
    for (int i = 0; i < rows; ++i) v->addWidget(ShimmerBox::filling(height, 10));
    return new ShimmerWrap(column);
}

// The async value of the current mode, in one shape.
struct ModeState {
    bool loading = false;  // first load, nothing yet
    // Set when a read has failed and no new attempt is running. A failure that is being retried
    // counts as loading if there is no value, and otherwise leaves the old rows on show.
    std::optional<QString> error;
    QList<QJsonObject> rows;
};

}  // namespace

// Builds the three pages of the gate in the order applyGate() counts on: 0 the spinner, 1 the
// locked notice, 2 the content. The content page stays empty until placeLayout() puts a body into
// it, so no member data is read for a role without the right.
StaffDocumentsScreen::StaffDocumentsScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("staffDocumentsScreen"));
    m_gateStack = new QStackedLayout(this);
    auto* spinner = new QWidget(this);
    spinner->setObjectName(QStringLiteral("docsGateLoading"));
    auto* sv = new QVBoxLayout(spinner);
    sv->addStretch();
    sv->addWidget(new KitSpinner(26, AppColors::primary(), 2.5, spinner), 0, Qt::AlignCenter);
    sv->addStretch();
    m_gateStack->addWidget(spinner);
    auto* locked = new QWidget(this);
    locked->setObjectName(QStringLiteral("docsLocked"));
    auto* lv = new QVBoxLayout(locked);
    lv->setSpacing(px(10));
    lv->addStretch();
    lv->addWidget(new AppAnyIcon(AppIcons::shieldLock, std::nullopt, 44, ClientColors::fg(0.35), locked), 0, Qt::AlignCenter);
    QLabel* lt = ui::text(QStringLiteral("Accesso ai documenti non consentito"), ui::TextStyle::of(16, 700, ClientColors::textPrimary()), locked);
    lt->setObjectName(QStringLiteral("docsLockedTitle"));
    lv->addWidget(lt, 0, Qt::AlignCenter);
    QLabel* ls = ui::text(QStringLiteral("Il tuo ruolo non include l'area Documenti. Chiedi al titolare della palestra di abilitarla."),
                          ui::TextStyle::of(13, 500, docsSecondaryInk()), locked);
    ls->setWordWrap(true);
    ls->setAlignment(Qt::AlignCenter);
    ls->setMaximumWidth(px(420));
    lv->addWidget(ls, 0, Qt::AlignCenter);
    lv->addStretch();
    m_gateStack->addWidget(locked);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("docsContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_gateStack->addWidget(m_content);

    // The rights are the one source watched from the start. The callback ignores the value it is
    // given, because applyGate() reads the provider itself.
    m_container.watch(myStaffPermissionsProvider, this, [this](const auto&) { applyGate(); });
}

StaffDocumentsScreen::~StaffDocumentsScreen() = default;

// Loading is tested before the right itself, so a role whose rights have not arrived sees the
// spinner and not the locked notice for a moment. The watches and the layout follow only on a
// change to open; a repeated "open" ends at the early return.
void StaffDocumentsScreen::applyGate() {
    const core::AsyncValue<StaffPermissions> rights = m_container.read(myStaffPermissionsProvider);
    Gate gate = Gate::open;
    if (staffPermissionsLoading(rights)) gate = Gate::loading;
    else if (!staffPermissionsOf(rights).canView(QStringLiteral("documents"))) gate = Gate::locked;
    // Until a layout is placed, any result counts as a change. Without that part, a first "open"
    // equal to the value m_gate already holds would return early and leave the content page empty.
    const bool changed = gate != m_gate || !m_placed;
    m_gate = gate;
    m_gateStack->setCurrentIndex(gate == Gate::loading ? 0 : gate == Gate::locked ? 1 : 2);
    if (gate != Gate::open || !changed) return;
    // The data is read only once the right is there.
    m_container.watch(staffGymInfoProvider, this, [this](const auto&) {
        // A callback can come before placeLayout() below has built the body; there is nothing to
        // rebuild then, and the placing itself reads the current values.
        if (m_placed) rebuild();
    });
    // This list is watched in every mode, unlike the other two sources, and its changes go through
    // readMembersList() so that the heavy work leaves the UI thread.
    m_container.watch(staffMembersDocumentsProvider, this, [this](const auto&) {
        if (m_placed) readMembersList();
    });
    watchModeSource();
    // Forced, because rebuild() does nothing while the gate is closed: a body placed earlier may
    // be out of date even though the window is still on the same side of the width limit.
    placeLayout(true);
}

// The gym's data may not have arrived, in which case there is no value to judge by. The answer can
// therefore change later; the watch on the same provider then rebuilds the page, toggle included.
bool StaffDocumentsScreen::cardModeOffered() const {
    const core::AsyncValue<QJsonObject> info = m_container.read(staffGymInfoProvider);
    return staff_docs::cardModeOffered(info.valueOpt());
}

// Each mode has its own filter field, and an empty optional means that all its rows show. Tiles
// and banners compare their key with this to decide whether they look selected.
std::optional<QString> StaffDocumentsScreen::currentFilter() const {
    switch (m_mode) {
    case Mode::documents: return m_docFilter;
    case Mode::subscriptions: return m_subsFilter;
    case Mode::tesseramenti: return m_tessFilter;
    }
    return std::nullopt;
}

// Works out the rows for the current mode, filter and search. For documents it first tries the
// worker's result, which fits only if list, filter and search are all the same.
QList<QJsonObject> StaffDocumentsScreen::currentRows() const {
    switch (m_mode) {
    case Mode::documents: {
        const QList<QJsonObject> members = m_container.read(staffMembersDocumentsProvider).valueOr({});
        // Copies of a QList share one buffer until one is changed, so equal address and size
        // identify the same list without comparing thousands of objects. m_membersRead holds a
        // copy itself, which keeps that buffer alive, so its address cannot be taken by a
        // different list meanwhile.
        if (m_membersRead && m_membersRead->members.constData() == members.constData() && m_membersRead->members.size() == members.size() &&
            m_membersRead->filter == m_docFilter && m_membersRead->search == m_search)
            return m_membersRead->rows;
        // Reached when a filter or a search has changed since the worker ran: with rows worked out
        // for an empty search, typing "ro" fails the comparison above and the list is filtered
        // here, in the same call.
        return staff_docs::docRows(members, m_docFilter, m_search);
    }
    case Mode::subscriptions:
        return staff_docs::subRows(m_container.read(staffSubscriptionBucketsProvider).valueOr({}), m_subsFilter, m_search);
    case Mode::tesseramenti:
        return staff_docs::cardRows(m_container.read(staffMembersTesseramentoProvider).valueOr({}), m_tessFilter, m_search);
    }
    return {};
}

// Moves the mode's watch to the source now on show. The old one is closed first, or changes in a
// list that is no longer shown would go on rebuilding the page. In documents mode m_modeWatch
// stays null, as applyGate() already watches that list.
void StaffDocumentsScreen::watchModeSource() {
    if (m_modeWatch) m_modeWatch->close();
    m_modeWatch = nullptr;
    const auto onChange = [this](const auto&) {
        if (m_placed) rebuild();
    };
    if (m_mode == Mode::subscriptions) m_modeWatch = m_container.watch(staffSubscriptionBucketsProvider, this, onChange);
    else if (m_mode == Mode::tesseramenti) m_modeWatch = m_container.watch(staffMembersTesseramentoProvider, this, onChange);
}

void StaffDocumentsScreen::selectMode(Mode mode) {
    // Pressing the segment of the current mode changes nothing, so its filter and search are kept.
    if (mode == m_mode) return;
    m_mode = mode;
    m_docFilter.reset();
    m_subsFilter.reset();
    m_tessFilter.reset();
    m_search.clear();
    if (m_searchInput) {
        // With its signals on, clearing the input would call setSearchText() and fill the rows
        // once more, ahead of the rebuild() below that fills them anyway.
        const QSignalBlocker quiet(m_searchInput);
        m_searchInput->clear();
    }
    watchModeSource();
    rebuild();
}

// A tile or banner works as a switch. Pressing "valid" and then "expired" leaves "expired";
// pressing "expired" again leaves no filter. An empty optional does not equal any key, so the
// first press always sets one.
void StaffDocumentsScreen::toggleFilter(const QString& key) {
    std::optional<QString>* filter = m_mode == Mode::documents       ? &m_docFilter
                                     : m_mode == Mode::subscriptions ? &m_subsFilter
                                                                     : &m_tessFilter;
    if (*filter == key) filter->reset();
    else *filter = key;
    rebuild();
}

// Serves both the input's own change signal and a caller that sets the text from code. It ends in
// refreshRows() and not in rebuild(), because the counts cover the whole list and do not depend on
// the search.
void StaffDocumentsScreen::setSearchText(const QString& text) {
    m_search = text;
    // When the call comes from typing, the input already holds this text and is left alone, as
    // setText() would move the cursor to the end. When it comes from code, the blocker stops the
    // change from calling back into this method.
    if (m_searchInput && m_searchInput->text() != text) {
        const QSignalBlocker quiet(m_searchInput);
        m_searchInput->setText(text);
    }
    // The button exists only in the narrow body; in the wide one the lookup gives null and the
    // step is skipped.
    if (m_body)
        if (auto* clear = m_body->findChild<QWidget*>(QStringLiteral("docsSearchClear"))) clear->setVisible(!text.isEmpty());
    refreshRows();
}

// Reloads the source of the mode current at the call and finishes after the awaited read, so
// whoever awaits the task waits as long as the reload does. The new data reaches the page through
// the provider watches, not through this method.
QCoro::Task<void> StaffDocumentsScreen::reloadMode() {
    QPointer<StaffDocumentsScreen> self(this);
    // Taken before the first suspension, so the code that resumes after the wait uses this local
    // and does not go through a screen that may be gone by then.
    core::ProviderContainer& c = m_container;
    switch (m_mode) {
    case Mode::documents:
        c.invalidate(staffMembersDocumentsProvider);
        co_await core::settledRead(c, staffMembersDocumentsProvider);
        break;
    case Mode::subscriptions:
        c.invalidate(staffSubscriptionBucketsProvider);
        co_await core::settledRead(c, staffSubscriptionBucketsProvider);
        break;
    case Mode::tesseramenti:
        c.invalidate(staffMembersTesseramentoProvider);
        co_await core::settledRead(c, staffMembersTesseramentoProvider);
        break;
    }
    if (!self) co_return;
}

// Null before a layout is placed, and also while the skeleton or an error stands in for the rows,
// since refreshRows() drops the view then. Callers have to test it.
DocsListView* StaffDocumentsScreen::rowsView() const {
    if (m_wide) return m_table ? m_table->view() : nullptr;
    return m_tiles;
}

void StaffDocumentsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // While the gate is closed a resize needs no work: applyGate() measures the window itself when
    // it opens.
    if (m_gate == Gate::open) placeLayout();
}

// Swaps the whole body when the window crosses the width limit. Going from 1300 to 1100 stays wide
// and returns at once; going on to 1000 discards the wide body and builds the narrow one. With
// force the body is remade at the same width too.
void StaffDocumentsScreen::placeLayout(bool force) {
    const bool wide = WindowMetrics::logicalWidth(window()) > kDocsWideAbove;
    if (m_placed && wide == m_wide && !force) return;
    m_wide = wide;
    m_placed = true;
    // These pointers lead into the body being discarded. Null tells the later steps to create
    // things anew: rebuild() and refreshRows() take a null table or tile view as the sign that the
    // layout has no rows yet.
    if (m_body) ui::discard(m_body);
    m_body = nullptr;
    m_scroll = nullptr;
    m_pull = nullptr;
    m_tiles = nullptr;
    m_table = nullptr;
    m_searchInput = nullptr;
    m_body = wide ? buildWide() : buildNarrow();
    m_contentLayout->addWidget(m_body);
    rebuild();
}

// rebuild() calls this when the card mode is on show but no longer offered. The switch waits for
// the next turn of the event loop, since it ends in rebuild() itself and would otherwise run
// inside the one in progress. The flag folds several requests into one.
void StaffDocumentsScreen::leaveCardModeLater() {
    if (m_leaveScheduled) return;
    m_leaveScheduled = true;
    QPointer<StaffDocumentsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_leaveScheduled = false;
        // Asked again, because the user may have changed mode or the gym's data may offer the
        // cards again before the timer fires.
        if (self->m_mode != Mode::tesseramenti || self->cardModeOffered()) return;
        // Only the mode changes: the filters and the search stay.
        self->m_mode = Mode::documents;
        // The mode was set directly and not through selectMode(), so the watch has to be moved by
        // hand before the page is rebuilt.
        self->watchModeSource();
        self->rebuild();
    });
}

// ---- building ----

QWidget* StaffDocumentsScreen::buildNarrow() {
    // Lays out the empty frame of the narrow page: title, subtitle and the holders for toggle,
    // counts and rows. The texts and contents come from rebuild(), which placeLayout() calls
    // afterwards.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("docsNarrow"));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("docsNarrowScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setSpacing(px(12));
    QLabel* subtitle = ui::text(QString(), ui::TextStyle::of(13, 500, docsSecondaryInk()), content);
    // rebuild() finds this label by its object name, as it does docsTitle and docsToggleHolder.
    // Both layouts have to use the same three names; a lookup that finds nothing is skipped
    // without notice and the part would stay empty.
    subtitle->setObjectName(QStringLiteral("docsSubtitle"));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    auto* toggle = new QWidget(content);
    toggle->setObjectName(QStringLiteral("docsToggleHolder"));
    // A layout constructed on a widget installs itself there and belongs to it, so no pointer is
    // kept; later code reaches it through layout().
    new QVBoxLayout(toggle);
    toggle->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(toggle);
    m_countsHolder = new QWidget(content);
    m_countsHolder->setObjectName(QStringLiteral("docsCounts"));
    new QVBoxLayout(m_countsHolder);
    m_countsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_countsHolder);
    // The clear button shows only while there is a search.
    auto* clear = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 999});
    clear->setObjectName(QStringLiteral("docsSearchClear"));
    clear->setFixedSize(px(24), px(24));
    auto* cl = new QHBoxLayout(clear);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new AppAnyIcon(AppIcons::close, std::nullopt, 14, ClientColors::fg(0.45), clear), 0, Qt::AlignCenter);
    clear->setCursor(Qt::PointingHandCursor);
    clear->hide();
    QPointer<StaffDocumentsScreen> self(this);
    QPointer<QWidget> clearRef(clear);
    auto* search = new AppSearchField(QStringLiteral("Cerca clienti..."), [self, clearRef](const QString& text) {
        if (clearRef) clearRef->setVisible(!text.isEmpty());
        if (self) self->setSearchText(text);
    }, clear);
    search->setObjectName(QStringLiteral("docsSearch"));
    m_searchInput = search->input();
    m_searchInput->setText(m_search);
    clear->setVisible(!m_search.isEmpty());
    clear->setOnTap([self] {
        if (self && self->m_searchInput) self->m_searchInput->clear();
    });
    column->addWidget(search);
    m_rowsHolder = new QWidget(content);
    m_rowsHolder->setObjectName(QStringLiteral("docsRows"));
    new QVBoxLayout(m_rowsHolder);
    m_rowsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_rowsHolder);
    column->addStretch();
    // The scroll area takes ownership of the content widget here. The content already has its
    // layout by now, which QScrollArea needs in order to size it.
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    // The title bar scrolls away with the list and comes back on the way up.
    QLabel* title = ui::text(QString(), ui::TextStyle::of(24, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("docsTitle"));
    auto* titleBar = new ScrollAwayBar(m_scroll, title, QMargins(16, 12, 16, 0));
    titleBar->setObjectName(QStringLiteral("docsTitleBar"));
    // The title bar takes part of the top of the scrolled area, so the column starts below it: the
    // bar's height plus a gap of 4. The margins are set this late because the height is known only
    // once the bar exists.
    column->setContentsMargins(px(16), titleBar->height() + px(4), px(16), px(32));
    outer->addWidget(m_scroll);
    m_pull = WheelPullRefresh::whileRunning(m_scroll, page, [self]() -> QCoro::Task<void> {
        // This lambda is not a coroutine itself and must still return a task, so with the screen
        // gone it returns that of an empty coroutine, which is already finished.
        if (!self) return []() -> QCoro::Task<void> { co_return; }();
        return self->reloadMode();
    });
    return page;
}

// Unlike the narrow page, this one has no scroll area around it: the rows holder takes the height
// that is left and the table's view scrolls inside it. The frame is filled by rebuild() through
// the same object names as in the narrow layout.
QWidget* StaffDocumentsScreen::buildWide() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("docsWide"));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* strip = new QWidget(page);
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(px(24), px(12), px(24), px(12));
    QLabel* crumb = ui::text(QStringLiteral("Staff · Documenti"), ui::TextStyle::of(13, 500, ClientColors::fg(0.55)), strip);
    crumb->setObjectName(QStringLiteral("docsBreadcrumb"));
    sl->addWidget(crumb);
    sl->addStretch();
    outer->addWidget(strip);
    outer->addWidget(ui::hairline());
    auto* area = new QWidget(page);
    QWidget* col = ui::centredColumn(area, 1280);
    auto* column = new QVBoxLayout(col);
    column->setContentsMargins(px(24), px(20), px(24), px(20));
    column->setSpacing(px(14));
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    QLabel* title = ui::text(QString(), ui::TextStyle::of(22, 800, ClientColors::textPrimary()), col);
    title->setObjectName(QStringLiteral("docsTitle"));
    titles->addWidget(title);
    QLabel* subtitle = ui::text(QString(), ui::TextStyle::of(12, 500, docsSecondaryInk()), col);
    subtitle->setObjectName(QStringLiteral("docsSubtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* toggle = new QWidget(col);
    toggle->setObjectName(QStringLiteral("docsToggleHolder"));
    new QVBoxLayout(toggle);
    toggle->layout()->setContentsMargins(0, 0, 0, 0);
    header->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(header);
    m_countsHolder = new QWidget(col);
    m_countsHolder->setObjectName(QStringLiteral("docsCounts"));
    // The height of one count tile. It keeps the row's place while buildCounts() returns an empty
    // block, so the search box and the table do not jump when the counts arrive.
    m_countsHolder->setMinimumHeight(px(72));
    new QVBoxLayout(m_countsHolder);
    m_countsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_countsHolder);
    // The search box: no clear button of its own.
    auto* box = new TintedBox({.fill = ClientColors::isLight() ? QColor(0xFFF1F1EF) : QColor(0xFF141414),
                               .border = ClientColors::fg(0.12), .borderWidth = 0.5, .radius = 8}, col);
    box->setObjectName(QStringLiteral("docsSearch"));
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(px(12), px(2), px(12), px(2));
    bl->setSpacing(px(8));
    bl->addWidget(new AppAnyIcon(AppIcons::search, std::nullopt, 16, ClientColors::fg(0.35), box));
    m_searchInput = new QLineEdit(box);
    m_searchInput->setObjectName(QStringLiteral("docsSearchInput"));
    m_searchInput->setFrame(false);
    m_searchInput->setFont(ui::TextStyle::of(13, 500).font());
    m_searchInput->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:%1px 0;color:%2;}")
                                     .arg(px(10))
                                     .arg(ClientColors::textPrimary().name(QColor::HexArgb)));
    // Done before textChanged is connected below, so restoring the search after a change of layout
    // does not run setSearchText() on a page that is still being built.
    m_searchInput->setText(m_search);
    bl->addWidget(m_searchInput, 1);
    QPointer<StaffDocumentsScreen> self(this);
    connect(m_searchInput, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (self) self->setSearchText(text);
    });
    column->addWidget(box);
    m_rowsHolder = new QWidget(col);
    m_rowsHolder->setObjectName(QStringLiteral("docsRows"));
    new QVBoxLayout(m_rowsHolder);
    m_rowsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_rowsHolder, 1);
    outer->addWidget(area, 1);
    // The wrapper becomes m_body and the page its descendant; findChild() searches all levels, so
    // the lookups by name still work. The task from reloadMode() is not awaited: a QCoro task
    // starts at the call and runs on by itself.
    return new RefreshShortcut([self] {
        if (self) self->reloadMode();
    }, page);
}

// Made anew at every rebuild(), so the chosen segment and the choice of modes follow the current
// state. The caller puts the returned strip into a layout, which gives it its parent.
QWidget* StaffDocumentsScreen::buildModeToggle(bool wide) {
    auto* strip = new TintedBox({.fill = wide ? (ClientColors::isLight() ? QColor(0xFFEDEDEA) : QColor(0xFF1A1A1A)) : Qt::transparent,
                                 .border = ClientColors::fg(0.12), .borderWidth = wide ? 0.5 : 1, .radius = 10});
    strip->setObjectName(wide ? QStringLiteral("docsDesktopModeToggle") : QStringLiteral("docsModeToggle"));
    kit_accessible::markTabList(strip, QStringLiteral("Vista"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(px(wide ? 3 : 4), px(wide ? 3 : 4), px(wide ? 3 : 4), px(wide ? 3 : 4));
    row->setSpacing(px(2));
    QPointer<StaffDocumentsScreen> self(this);
    // This helper may capture by reference because it is used up before the method returns. The
    // press callback inside it outlives the call and therefore copies the mode and holds the
    // screen by a QPointer.
    const auto add = [&](Mode mode, const QString& label, std::optional<AppGlyph> glyph, std::optional<QString> asset) {
        auto* seg = new DocsModeSegment(label, glyph, asset, m_mode == mode, wide, [self, mode] {
            if (self) self->selectMode(mode);
        });
        row->addWidget(seg, wide ? 0 : 1);
    };
    add(Mode::documents, QStringLiteral("Documenti"), AppIcons::documentText, std::nullopt);
    // The subscriptions' segment draws the wallet-check vector icon.
    add(Mode::subscriptions, QStringLiteral("Abbonamenti"), std::nullopt, AppSvgIcons::walletCheck);
    // If the offer ends while the card mode is on show, no segment is marked as chosen until
    // leaveCardModeLater() has moved the page to documents.
    if (cardModeOffered()) add(Mode::tesseramenti, QStringLiteral("Tesseramenti"), AppIcons::cardEdit, std::nullopt);
    return strip;
}

// One count in the form its layout needs: the wide tile takes presses itself, while the narrow
// StatCard is wrapped in a box that does. Both end in toggleFilter() and carry the same focus key,
// such as "docsFilter:valid".
QWidget* StaffDocumentsScreen::countTile(bool wide, const QString& key, const QString& label, int count, const QColor& color,
                                         int glyph) {
    const bool selected = currentFilter() == key;
    QPointer<StaffDocumentsScreen> self(this);
    const auto tap = [self, key] {
        if (self) self->toggleFilter(key);
    };
    if (wide) {
        auto* tile = new DocStatTile(docsGlyph(glyph), color, count, label, selected, tap);
        tile->setProperty("filterKey", key);
        focus_keep::setKey(tile, QStringLiteral("docsFilter:") + key);
        return tile;
    }
    StatCardOptions o;
    o.glyph = docsGlyph(glyph);
    o.color = color;
    o.highlighted = selected;
    auto* card = new StatCard(label, QString::number(count), o);
    card->setObjectName(QStringLiteral("docStatCard"));
    card->setProperty("filterKey", key);
    card->setProperty("count", count);
    card->setProperty("selected", selected);
    card->setCursor(Qt::PointingHandCursor);
    auto* tapBox = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 16});
    tapBox->setObjectName(QStringLiteral("docStatTap"));
    tapBox->setProperty("filterKey", key);
    auto* l = new QVBoxLayout(tapBox);
    l->setContentsMargins(0, 0, 0, 0);
    // The card covers the whole tap box, so without this the press would land on the card and not
    // on the box that has the callback.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(card);
    tapBox->setOnTap(tap);
    // Read as "Validi, 12", checked while it filters.
    tapBox->setAccessibleName(label + QStringLiteral(", ") + QString::number(count));
    kit_accessible::setPressableChecked(tapBox, selected);
    focus_keep::setKey(tapBox, QStringLiteral("docsFilter:") + key);
    return tapBox;
}

// A wide strip in the narrow layout that filters by a key, as the tiles do. Where a tile has the
// same key, as "expiring" has in the card mode, both show as selected together.
QWidget* StaffDocumentsScreen::banner(const QString& key, const QString& text, const QColor& color) {
    const bool selected = currentFilter() == key;
    // The fill's opacity, 0.20 when selected and 0.08 otherwise, is given again to badgeInk()
    // below, which works out the text colour for that tint. The two places have to change
    // together.
    auto* box = new TintedBox({.fill = docsAlpha(color, selected ? 0.20 : 0.08), .border = docsAlpha(color, selected ? 0.60 : 0.30),
                               .borderWidth = 1, .radius = 12});
    box->setObjectName(QStringLiteral("docsBanner"));
    box->setProperty("filterKey", key);
    box->setProperty("text", text);
    box->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(14), px(10), px(12), px(10));
    row->setSpacing(px(10));
    row->addWidget(new AppAnyIcon(AppIcons::attention, std::nullopt, 18, color, box));
    // The colour as it reads on the banner's tint (the yellows and the orange darkened in the light look).
    QLabel* l = ui::text(text, ui::TextStyle::of(13, 700, text_inks::badgeInk(color, selected ? 0.20 : 0.08)), box);
    l->setObjectName(QStringLiteral("docsBannerText"));
    row->addWidget(l, 1);
    row->addWidget(new AppAnyIcon(AppIcons::chevronRight, std::nullopt, 16, color, box));
    QPointer<StaffDocumentsScreen> self(this);
    box->setOnTap([self, key] {
        if (self) self->toggleFilter(key);
    });
    kit_accessible::setPressableChecked(box, selected);
    // The prefix differs from the tiles' one, so a banner and a tile with the same filter key keep
    // separate places for the focus.
    focus_keep::setKey(box, QStringLiteral("docsBanner:") + key);
    return box;
}

// Makes the banner, if there is one, and the row of tiles for the current mode. The block comes
// back empty when the source has no value or its last read failed for good; a reload that still
// has its old value keeps the old counts on show.
QWidget* StaffDocumentsScreen::buildCounts(bool wide) {
    auto* block = new QWidget();
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    // Owned here until it joins the column: a count that has not loaded returns early without it.
    auto row = std::make_unique<QHBoxLayout>();
    row->setSpacing(px(10));
    const auto add = [&](const QString& key, const QString& label, int count, const QColor& color, int glyph) {
        row->addWidget(countTile(wide, key, label, count, color, glyph), 1);
    };
    const QColor neutral = docsNeutralGrey();
    if (m_mode == Mode::documents) {
        const core::AsyncValue<QList<QJsonObject>> v = m_container.read(staffMembersDocumentsProvider);
        if (!v.hasValue() || (v.hasError() && !v.isLoading())) return block;
        const QList<QJsonObject> members = v.value();
        // The worker's counts are reused if they were made from this same list and for this
        // layout, as wide and narrow count with different functions. Filter and search are not
        // compared, because the counts cover every member. After a change of layout the test fails
        // and the counts are worked out here.
        const bool worked = m_membersRead && m_membersRead->members.constData() == members.constData() &&
                            m_membersRead->members.size() == members.size() && m_membersRead->wide == wide;
        const staff_docs::DocCounts n = worked ? m_membersRead->counts
                                        : wide ? staff_docs::desktopDocCounts(members)
                                               : staff_docs::docCounts(members);
        // Shown only when there is something to verify, so at a count of 0 the narrow page has
        // neither a banner nor a tile for this filter.
        if (!wide && n.pending > 0) column->addWidget(banner(QStringLiteral("pending"), staff_docs::pendingBannerText(n.pending), QColor(staff_docs::kAmber)));
        add(QStringLiteral("valid"), QStringLiteral("Validi"), n.valid, ClientColors::success(), 0);
        add(QStringLiteral("expiring"), QStringLiteral("In scadenza"), n.expiring, ClientColors::warning(), 1);
        add(QStringLiteral("expired"), QStringLiteral("Scaduti"), n.expired, ClientColors::danger(), 2);
        add(QStringLiteral("missing"), QStringLiteral("Mancanti"), n.missing, wide ? neutral : AppColors::primary(), 3);
        // The wide layout has no banner: the certificates to verify have their own tile.
        if (wide) add(QStringLiteral("pending"), QStringLiteral("Da verificare"), n.pending, QColor(staff_docs::kAmber), 1);
    } else if (m_mode == Mode::subscriptions) {
        const core::AsyncValue<QJsonObject> v = m_container.read(staffSubscriptionBucketsProvider);
        if (!v.hasValue() || (v.hasError() && !v.isLoading())) return block;
        const QJsonObject reply = v.value();
        const auto count = [&](const char* k) { return staff_docs::bucketCount(reply, QString::fromLatin1(k)); };
        // The banner carries the "expiring" filter in the narrow layout, whose tiles give that
        // place to the three-month subscriptions. The wide layout does the reverse: it has a tile
        // for "expiring" and none for "trimester".
        if (!wide && count("expiring") > 0)
            column->addWidget(banner(QStringLiteral("expiring"), staff_docs::subBannerText(count("expiring")), QColor(0xFFFB923C)));
        add(QStringLiteral("annual"), QStringLiteral("Annuali"), count("annual"), QColor(0xFF60A5FA), 4);
        add(QStringLiteral("semester"), QStringLiteral("Semestrali"), count("semester"), QColor(0xFF2DD4BF), 5);
        if (wide) add(QStringLiteral("expiring"), QStringLiteral("In scadenza"), count("expiring"), QColor(0xFFFB923C), 1);
        else add(QStringLiteral("trimester"), QStringLiteral("Trimestrali"), count("trimester"), QColor(0xFFFACC15), 6);
        add(QStringLiteral("expired"), QStringLiteral("Scaduti"), count("expired"), QColor(0xFF6B7280), 2);
    } else {
        const core::AsyncValue<QJsonObject> v = m_container.read(staffMembersTesseramentoProvider);
        if (!v.hasValue() || (v.hasError() && !v.isLoading())) return block;
        const staff_docs::CardCounts n = staff_docs::cardCounts(v.value());
        if (!wide && n.expiring > 0)
            column->addWidget(banner(QStringLiteral("expiring"), staff_docs::cardBannerText(n.expiring), ClientColors::warning()));
        add(QStringLiteral("valid"), QStringLiteral("Validi"), n.valid, ClientColors::success(), 0);
        add(QStringLiteral("expiring"), QStringLiteral("In scadenza"), n.expiring, ClientColors::warning(), 1);
        add(QStringLiteral("expired"), QStringLiteral("Scaduti"), n.expired, ClientColors::danger(), 2);
        add(QStringLiteral("missing"), QStringLiteral("Mancanti"), n.missing, wide ? QColor(0xFF6B7280) : neutral, 7);
    }
    // From here the column owns the row, so the unique_ptr has to let go of it; otherwise it would
    // be deleted twice.
    column->addLayout(row.release());
    return block;
}

// Brings the placed body up to date with mode, filters and data. Toggle and counts are replaced;
// the search input stays, and so does the row view as long as there are rows to show, which
// preserves typing and spares creating the view again.
void StaffDocumentsScreen::rebuild() {
    if (!m_body || m_gate != Gate::open) return;
    // The list a worker is counting now: its result rebuilds the page.
    if (m_mode == Mode::documents && m_membersReading) {
        const core::AsyncValue<QList<QJsonObject>> read = m_container.read(staffMembersDocumentsProvider);
        // A filter pressed during this wait is stored but not yet drawn. When the worker is done
        // the page is rebuilt, and currentRows() sees that the result was made for another filter
        // and works the rows out itself.
        if (read.hasValue() && read.value().constData() == m_membersReading->constData()) return;
    }
    // A mode or a filter chosen from the keyboard keeps the focus on its new self.
    focus_keep::Rebuild keepFocus(this);
    const bool offered = cardModeOffered();
    // The rest of this run still draws the card mode; the change to documents comes one turn
    // later.
    if (m_mode == Mode::tesseramenti && !offered) leaveCardModeLater();
    const staff_docs::ModeTexts texts = staff_docs::modeTexts(m_mode);
    if (auto* t = m_body->findChild<QLabel*>(QStringLiteral("docsTitle"))) t->setText(texts.title);
    if (auto* s = m_body->findChild<QLabel*>(QStringLiteral("docsSubtitle"))) s->setText(texts.subtitle);
    // Only the wide input takes its hint from the mode; the narrow field got a fixed one when it
    // was built.
    if (m_wide && m_searchInput) {
        m_searchInput->setPlaceholderText(texts.searchHint);
        m_searchInput->setAccessibleName(texts.searchHint);
    }
    if (auto* holder = m_body->findChild<QWidget*>(QStringLiteral("docsToggleHolder"))) {
        ui::clear(holder->layout());
        holder->layout()->addWidget(buildModeToggle(m_wide));
    }
    ui::clear(m_countsHolder->layout());
    m_countsHolder->layout()->addWidget(buildCounts(m_wide));
    // The layout's first rows under counts made now: the counts are shown,
    // laid out and painted first, the rows (a tall view of every member)
    // on the turn after that paint, not all of it in one stretch.
    const bool firstRows = !(m_wide ? static_cast<QWidget*>(m_table) : static_cast<QWidget*>(m_tiles));
    // A hidden page might wait long for a paint, so it fills its rows at once. So does a source
    // without a usable value, where the skeleton or the error should show straight away.
    if (firstRows && isVisible() && modeListed()) {
        refreshRowsAfterCountsPaint();
        return;
    }
    refreshRows();
}

// Tells whether the current source has a value to draw, by the same rule as buildCounts(): a value
// whose last read failed counts as none, unless a new read is running. The lambda is generic
// because the providers hold different types.
bool StaffDocumentsScreen::modeListed() const {
    const auto listed = [](const auto& v) { return v.hasValue() && !(v.hasError() && !v.isLoading()); };
    switch (m_mode) {
    case Mode::documents: return listed(m_container.read(staffMembersDocumentsProvider));
    case Mode::subscriptions: return listed(m_container.read(staffSubscriptionBucketsProvider));
    case Mode::tesseramenti: return listed(m_container.read(staffMembersTesseramentoProvider));
    }
    return false;
}

// Puts the rows off until the counts have been painted. A second request while one is waiting is
// dropped, as the waiting one reads the state of the moment when it runs.
void StaffDocumentsScreen::refreshRowsAfterCountsPaint() {
    if (m_rowsWaiting) return;
    m_rowsWaiting = true;
    // Remembered to detect a refresh in between: with the counter at 4 now, a search typed before
    // the paint raises it to 5, and the callback then leaves the rows as they are.
    const quint64 refreshes = m_rowRefreshes;
    QPointer<StaffDocumentsScreen> self(this);
    ui::afterNextPaintOf(m_countsHolder, this, [self, refreshes] {
        if (!self) return;
        self->m_rowsWaiting = false;
        // A search or a filter meanwhile placed the rows already.
        if (self->m_rowRefreshes == refreshes) self->refreshRows();
    });
}

// Runs when the members list changes and decides whether the worker is needed. The provider's
// callback does not await the task, so everything after the suspension has to check that the
// screen still exists and that the result is still wanted.
QCoro::Task<void> StaffDocumentsScreen::readMembersList() {
    const QPointer<StaffDocumentsScreen> self(this);
    const core::AsyncValue<QList<QJsonObject>> read = m_container.read(staffMembersDocumentsProvider);
    const bool listed = read.hasValue() && !(read.hasError() && !read.isLoading());
    // Another mode shows nothing of the list but its mode toggle; a list
    // loading or failed has no counts or rows; the same list again (its
    // loading step, a refresh) has them worked out already.
    if (m_mode != Mode::documents || !listed ||
        (m_membersRead && m_membersRead->members.constData() == read.value().constData() && m_membersRead->members.size() == read.value().size() &&
         m_membersRead->wide == m_wide && m_membersRead->filter == m_docFilter && m_membersRead->search == m_search)) {
        rebuild();
        co_return;
    }
    // Five thousand members' certificates sorted and counted are a frame's
    // work: done off the UI thread, the page keeps what it shows until then.
    const quint64 turn = ++m_membersReadTurn;
    // Set before the suspension: while it holds the provider's current list, rebuild() returns
    // early and the page keeps what it shows.
    m_membersReading = read.value();
    // A snapshot by value, so the worker touches no field of the screen. The list's copy shares
    // its buffer and costs little. Filter and search are stored with the result so that
    // currentRows() can tell later whether it still fits.
    MembersRead worked{.members = read.value(), .wide = m_wide, .counts = {}, .filter = m_docFilter, .search = m_search, .rows = {}};
    // The job writes the counts and rows into its own captured copy, which is why the lambda is
    // mutable.
    auto job = [worked]() mutable {
        worked.counts = worked.wide ? staff_docs::desktopDocCounts(worked.members) : staff_docs::docCounts(worked.members);
        worked.rows = staff_docs::docRows(worked.members, worked.filter, worked.search);
        return worked;
    };
    MembersRead done = co_await core::inOrderOffThread(std::move(job));
    // The order matters: the turn is a field of the screen and may be read only after the pointer
    // has shown that the screen is still there.
    if (!self || turn != m_membersReadTurn) co_return;
    // Must come before rebuild(), whose guard would otherwise still find this list marked as being
    // read and return without drawing the result.
    m_membersReading.reset();
    m_membersRead = std::move(done);
    rebuild();
}

// Shows the skeleton, the error or the rows for the current state, reusing the existing view where
// it can. Each run raises the counter by which a refresh waiting for a paint learns that it is no
// longer needed.
void StaffDocumentsScreen::refreshRows() {
    if (!m_rowsHolder) return;
    ++m_rowRefreshes;
    ModeState state;
    const auto take = [&state](const auto& v) {
        // A failure with no retry running wins, even over an older value. A failed read that is
        // being retried shows the old rows if there is a value and the skeleton if not.
        if (v.hasError() && !v.isLoading()) state.error = core::errorText(v.error());
        else if (!v.hasValue()) state.loading = true;
    };
    switch (m_mode) {
    case Mode::documents: take(m_container.read(staffMembersDocumentsProvider)); break;
    case Mode::subscriptions: take(m_container.read(staffSubscriptionBucketsProvider)); break;
    case Mode::tesseramenti: take(m_container.read(staffMembersTesseramentoProvider)); break;
    }
    auto* layout = static_cast<QVBoxLayout*>(m_rowsHolder->layout());
    QWidget* keep = m_wide ? static_cast<QWidget*>(m_table) : static_cast<QWidget*>(m_tiles);
    if (state.loading || state.error) {
        // Clearing without a widget to keep removes the view as well, so both pointers have to be
        // reset. The next run with data creates a new view, and rebuild() treats those as first
        // rows again.
        ui::clear(layout);
        m_tiles = nullptr;
        m_table = nullptr;
        if (state.loading) {
            layout->addWidget(docsSkeleton(m_wide ? 8 : 6, m_wide ? 44 : 72));
        } else {
            QLabel* e = ui::text(QStringLiteral("Errore: ") + *state.error, ui::TextStyle::of(13, 600, ClientColors::danger()));
            e->setObjectName(QStringLiteral("docsError"));
            e->setWordWrap(true);
            e->setAlignment(Qt::AlignCenter);
            layout->addStretch();
            layout->addWidget(e);
            layout->addStretch();
        }
        return;
    }
    QList<QJsonObject> rows = currentRows();
    QPointer<StaffDocumentsScreen> self(this);
    if (m_wide) {
        // No table yet, so what the holder contains is a skeleton, an error or nothing. Once made,
        // the table is reused and gets new content, and it shows the empty state by itself.
        if (!keep) {
            ui::clear(layout);
            m_table = new DocsTable(m_rowsHolder);
            m_table->view()->onRowClicked = [self](const QJsonObject& row) {
                if (self) self->openRow(row);
            };
            layout->addWidget(m_table, 1);
        }
        m_table->setContent(m_mode, std::move(rows));
        return;
    }
    // Narrow: the tiles, or the empty state.
    ui::clear(layout, keep);
    if (!m_tiles) {
        m_tiles = new DocsListView(false, m_rowsHolder);
        // The page scrolls as a whole here, so the view grows to the height of all its rows
        // instead of scrolling inside the page.
        m_tiles->setFitsContent(true);
        m_tiles->onRowClicked = [self](const QJsonObject& row) {
            if (self) self->openRow(row);
        };
    }
    if (rows.isEmpty()) {
        // The view is hidden and emptied but not deleted: a search with no match can be undone by
        // the next keystroke, which then finds the same view again.
        m_tiles->hide();
        m_tiles->rowsModel()->setRows(m_mode, {});
        const DocsEmptyLook look = docsEmptyLook(m_mode);
        auto* empty = new QWidget(m_rowsHolder);
        empty->setObjectName(QStringLiteral("docsEmpty"));
        auto* v = new QVBoxLayout(empty);
        v->setContentsMargins(0, px(40), 0, px(40));
        v->setSpacing(px(10));
        v->addWidget(new AppAnyIcon(look.icon == QLatin1String("wallet") ? AppIcons::wallet
                                  : look.icon == QLatin1String("card") ? AppIcons::cardEdit
                                                                       : AppIcons::documentText,
                                    std::nullopt, 56, ClientColors::fg(0.2), empty),
                     0, Qt::AlignCenter);
        QLabel* t = ui::text(look.text, ui::TextStyle::of(14, 600, docsSecondaryInk()), empty);
        t->setObjectName(QStringLiteral("docsEmptyText"));
        v->addWidget(t, 0, Qt::AlignCenter);
        layout->addWidget(m_tiles);
        layout->addWidget(empty);
        return;
    }
    // A view made in this run is not in the layout yet, while a kept one is and must not be added
    // twice. The show() after it undoes the hide() of an earlier empty state.
    if (layout->indexOf(m_tiles) < 0) layout->addWidget(m_tiles);
    m_tiles->show();
    m_tiles->rowsModel()->setRows(m_mode, std::move(rows));
}

// ---- opening a row ----

void StaffDocumentsScreen::openRow(const QJsonObject& row) {
    // The rows of each mode are JSON objects from a different source, so the mode decides which
    // sheet can read them. The view's rows are set together with the mode, which keeps the two in
    // step.
    switch (m_mode) {
    case Mode::documents: _openCertificateSheet(row); break;
    case Mode::subscriptions: _openSubscriptionDetail(row); break;
    case Mode::tesseramenti: _openClientRecord(row); break;
    }
}

// The member is taken by value, because a coroutine copies its parameters into its frame; a
// reference to the clicked row could be invalid after the first suspension.
QCoro::Task<void> StaffDocumentsScreen::_openCertificateSheet(QJsonObject member) {
    // The sheet's callback holds the container and not the screen, so it does not depend on the
    // page still being there. Invalidating the list makes it load again, and the watch then brings
    // the new data to the page.
    core::ProviderContainer* c = &m_container;
    QCoro::Task<void> sheet =
        showMemberCertificateSheet(this, m_container, std::move(member), [c] { c->invalidate(staffMembersDocumentsProvider); });
    co_await std::move(sheet);
}

// Works like the certificate sheet, with the subscription buckets as the source to reload. In
// subscriptions mode the mode's watch picks up the change and rebuilds counts and rows.
QCoro::Task<void> StaffDocumentsScreen::_openSubscriptionDetail(QJsonObject item) {
    core::ProviderContainer* c = &m_container;
    QCoro::Task<void> sheet = showSubscriptionDetailSheet(this, m_container, item, [c] { c->invalidate(staffSubscriptionBucketsProvider); });
    co_await std::move(sheet);
}

QCoro::Task<void> StaffDocumentsScreen::_openClientRecord(QJsonObject member) {
    const QString id = staff_docs::textOf(member.value(QLatin1StringView("id")));
    // Without an id there is no record to ask for, so the press does nothing.
    if (id.isEmpty()) co_return;
    // The record is opened over the whole window and not just over this page, and it needs only
    // the id from the row.
    QCoro::Task<void> record = showClientFullDetailsSheet(window(), m_container, id);
    co_await std::move(record);
}
