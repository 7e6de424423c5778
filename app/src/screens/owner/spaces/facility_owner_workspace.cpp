/*
 * Shows an owner's spaces as a foldable list beside a right pane that holds the all-facilities
 * screen, an invitation to create a space, or the selected space's detail in four tabs. The
 * selected id drives both sides: changing it rebuilds the list for the highlight, then picks the
 * page on the right. Space edits are laid over the stored data as overrides, drawn at once and
 * then sent to the service. A successful save asks the host to reload and new data clears the
 * overrides, while a failed one takes the override away again. Panes are filled while detached and
 * then swapped in, so a tap handler can trigger a rebuild of the pane it sits in.
 */
#include "screens/owner/spaces/facility_owner_workspace.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "screens/owner/spaces/facility_place_views.h"
#include "screens/owner/facilities/owner_facilities_screen.h"
#include "screens/courses/trainer_courses_screen.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/profile_tab_strip.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fp = facility_places;
namespace fv = facility_place_views;

namespace {

using L = QLatin1StringView;

// The constructor reads this key and _setListOpen writes it, so a changed string forgets the
// choice users have already saved.
const QString kSpacesListOpenKey = QStringLiteral("owner_spaces_list_open");

QColor workspaceAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// List rows, override keys and the selected id all use this text form. An id taken from the JSON
// in another way might not compare equal to m_selectedId.
QString idOf(const QJsonObject& space) { return fp::textOf(space.value(L("id"))); }

// Only a JSON true counts. A missing key, null, the number 1 or the string "true" all read as off.
bool exactlyTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }

// A scrolling pane's content made afresh: filled while it is not shown, then
// set (shown at once: one layout pass, not one per row added to a shown
// pane); the old content is hidden and goes on the next turn of the loop (a
// tap inside it may still be running).
QVBoxLayout* freshPaneBox(const QMargins& margins, int spacing) {
    // The content has no parent yet, so nobody owns it until the caller puts it into a scroll area
    // or a stack. Callers reach it through box->parentWidget().
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(margins);
    box->setSpacing(spacing);
    return box;
}

void setPaneContent(QScrollArea* scroll, QVBoxLayout* box) {
    // The pane stays where it was scrolled to (a switch far down the plans, say).
    const int y = scroll->verticalScrollBar()->value();
    // The focus leaves the old content first (else it would jump to the next control with a focus ring).
    if (QWidget* focused = QApplication::focusWidget(); focused && scroll->widget() && scroll->widget()->isAncestorOf(focused))
        scroll->setFocus(Qt::OtherFocusReason);
    // takeWidget hands the old content back to us. Without it, setWidget below would delete that
    // content on the spot, together with the row or switch whose handler may have started this
    // rebuild.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(box->parentWidget());
    // The scroll bar clamps the value, so when the new content is shorter the pane ends up at its
    // bottom and not past it.
    scroll->verticalScrollBar()->setValue(y);
}

QMargins listPaneMargins() { return QMargins(px(14), px(12), px(12), px(14)); }
QMargins tabPaneMargins() { return QMargins(0, px(8), 0, px(16)); }

// A list entry: tinted and outlined in the accent colour when selected.
KitTapRow* workspaceEntry(bool selected, std::function<void()> onTap) {
    auto* entry = new KitTapRow(std::move(onTap));
    const QColor accent = AppColors::primary();
    if (selected) entry->setLook(workspaceAlpha(accent, 0.08), workspaceAlpha(accent, 0.45), 14);
    else entry->setLook(ClientColors::fg(0.03), ClientColors::fg(0.07), 14);
    entry->setProperty("selected", selected);
    return entry;
}

// One space of the list, painted in one widget (a list of many spaces stays
// light): picture, accent dot and name, type and lessons, the access line.
class SpaceListRow : public KitTapRow {
public:
    SpaceListRow(const QJsonObject& space, const fp::Access& access, QString meta, bool selected, std::function<void()> onTap)
        : KitTapRow(std::move(onTap)),
          m_name(fp::textOf(space.value(L("name")))),
          m_meta(std::move(meta)),
          m_access(access),
          m_accent(fv::spaceAccent(space)) {
        const QColor accent = AppColors::primary();
        if (selected) setLook(workspaceAlpha(accent, 0.08), workspaceAlpha(accent, 0.45), 14);
        else setLook(ClientColors::fg(0.03), ClientColors::fg(0.07), 14);
        setProperty("selected", selected);
        setProperty("name", m_name);
        setProperty("access", m_access.label);
        setProperty("meta", m_meta);
        // Its lines are painted: a screen reader reads them from the name
        // (a type that repeats the name once).
        QStringList lines{m_name};
        // A space named "Yoga" of type "Yoga" without lessons has the meta line "Yoga", which is
        // read once. With three lessons the meta is "Yoga · 3 lezioni", which differs from the
        // name, so both are read.
        for (const QString& line : {m_meta, m_access.label})
            if (!line.isEmpty() && !lines.contains(line)) lines.append(line);
        setAccessibleName(lines.join(QStringLiteral(", ")));
        // The height follows the number of painted lines, 19 units each: two lines take 38 of 62,
        // three take 57 of 72. A change to the line height in paintEvent has to be matched here.
        setFixedHeight(px(m_meta.isEmpty() ? 62 : 72));
        // A picture is a child that loads it; the initial tile is painted here.
        if (!fv::spacePictureUrl(space).isEmpty()) {
            m_photo = fv::spacePhoto(space, 44);
            m_photo->setParent(this);
        } else {
            // The space is kept only when there is no picture, because paintEvent then needs it on
            // each repaint. With a picture, m_space stays empty and is not read.
            m_space = space;
            m_initialFont = fv::spaceInitialFont(44);
        }
        m_nameFont = ui::TextStyle::of(14, 600).font();
        m_metaFont = ui::TextStyle::of(12, 400).font();
        m_accessFont = ui::TextStyle::of(12.5, 500).font();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        KitTapRow::resizeEvent(e);
        // The row has no layout, so the picture is placed by hand. The inset of 10 and the
        // vertical centring match the place where paintEvent draws the initial tile.
        if (m_photo) m_photo->move(px(10), (height() - m_photo->height()) / 2);
    }
    void paintEvent(QPaintEvent* e) override {
        KitTapRow::paintEvent(e);
        QPainter p(this);
        if (!m_photo) fv::paintSpaceInitial(p, QRectF(pxF(10), (height() - pxF(44)) / 2, pxF(44), pxF(44)), m_space, m_initialFont);
        p.setRenderHint(QPainter::Antialiasing);
        // Text starts after the inset of 10, the picture of 44 and a gap of 12, so 66 units in.
        // This holds for the photo and for the painted tile alike.
        const double left = pxF(10 + 44 + 12);
        const double right = width() - pxF(10);
        const double lineH = pxF(19);
        // Centres the block of lines in the row: three lines in a row of 72 start at (72 - 57) / 2
        // = 7.5, two lines in a row of 62 start at 12.
        double y = (height() - lineH * (m_meta.isEmpty() ? 2 : 3)) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(m_accent);
        p.drawEllipse(QPointF(left + pxF(3.5), y + lineH / 2), pxF(3.5), pxF(3.5));
        // It captures y by reference, so it draws at the line the caller has reached, and the
        // caller moves y on afterwards. The box width is held at zero or more for a row narrower
        // than its insets, and longer text is elided to it.
        const auto line = [&](const QString& text, const QFont& font, const QColor& color, double x) {
            p.setFont(font);
            p.setPen(color);
            const QRectF box(x, y, std::max(0.0, right - x), lineH);
            p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
        };
        line(m_name, m_nameFont, ClientColors::textPrimary(), left + pxF(13));
        y += lineH;
        if (!m_meta.isEmpty()) {
            line(m_meta, m_metaFont, ClientColors::textSecondary(), left);
            y += lineH;
        }
        const QColor color = m_access.color();
        if (m_access.locked) {
            IconLibrary::paintTinted(p, QRectF(left, y + (lineH - pxF(13)) / 2, pxF(13), pxF(13)),
                                     IconLibrary::setIconPath(QStringLiteral("lock-fill")), color);
        } else {
            // Drawing the meta or name line left a text pen set, which would outline the dot.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(left + pxF(3.5), y + lineH / 2), pxF(3.5), pxF(3.5));
        }
        // The label clears its marker by 6 units: the lock is 13 wide, so the text starts at 19,
        // and the dot is 7 wide, so it starts at 13.
        line(m_access.label, m_accessFont, color, left + pxF(m_access.locked ? 19 : 13));
    }

private:
    QString m_name;
    QString m_meta;
    fp::Access m_access;
    QColor m_accent;
    QWidget* m_photo = nullptr;
    QJsonObject m_space;  // for the painted initial tile
    QFont m_initialFont;
    QFont m_nameFont, m_metaFont, m_accessFont;
};

// A plan of the plans tab: name and price painted, its switch on the right.
class OwnerPlanRow : public QWidget {
public:
    OwnerPlanRow(const QJsonObject& plan, bool included, std::function<void(bool)> onChange) {
        const QString name = plan.value(L("name")).toString();
        m_name = name.isEmpty() ? QStringLiteral("Piano") : name;
        m_price = fp::planPriceText(plan);
        setProperty("name", m_name);
        setProperty("price", m_price);
        setFixedHeight(px(52));
        m_switch = new AppSwitch(included, this);
        m_switch->setObjectName(QStringLiteral("planSwitch-") + fp::textOf(plan.value(L("id"))));
        // The plan's name is painted beside it: the switch is called by it.
        m_switch->setAccessibleName(m_name);
        m_switch->setOnToggled(std::move(onChange));
        // The row has no layout, so the switch must get its size here. Both resizeEvent, which
        // aligns it to the right edge, and paintEvent, which ends the price before it, rely on
        // that size.
        m_switch->resize(m_switch->sizeHint());
        m_nameFont = ui::TextStyle::of(14, 600).font();
        m_priceFont = ui::TextStyle::of(13.5, 500).font();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        m_switch->move(width() - px(14) - m_switch->width(), (height() - m_switch->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // (Outlined as fills: a stroke along a wide rounded card costs the rasteriser far more.)
        rounded_outline::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), ClientColors::fg(0.03), ClientColors::fg(0.09), 1);
        // Laid out from the right, starting at the place resizeEvent gave the switch. In a row 400
        // wide with a switch of 40, the switch sits at 346 and the price ends at 334. A price 60
        // wide then starts at 274, and the name gets 334 - 60 - 26 = 248, from 14 to 262. The 26
        // is the left inset of 14 plus a gap of 12, so a long name is elided before it reaches the
        // price.
        const double priceRight = m_switch->x() - pxF(12);
        const double priceWidth = QFontMetricsF(m_priceFont).horizontalAdvance(m_price);
        p.setFont(m_priceFont);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRectF(priceRight - priceWidth, 0, priceWidth, height()), Qt::AlignVCenter | Qt::AlignRight, m_price);
        const QRectF nameBox(pxF(14), 0, std::max(0.0, priceRight - priceWidth - pxF(26)), height());
        p.setFont(m_nameFont);
        p.setPen(ClientColors::textPrimary());
        p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(m_nameFont).elidedText(m_name, Qt::ElideRight, nameBox.width()));
    }

private:
    QString m_name;
    QString m_price;
    AppSwitch* m_switch = nullptr;
    QFont m_nameFont, m_priceFont;
};

// A figure of the overview: label, value, caption.
QWidget* workspaceTile(const fp::OverviewTile& t) {
    auto* tile = fv::borderedBox(nullptr, 14);
    tile->setObjectName(QStringLiteral("overviewTile-") + t.label);
    auto* col = new QVBoxLayout(tile);
    ui::padding(col, 14, 12);
    col->setSpacing(px(4));
    ui::TextStyle label = ui::TextStyle::of(11, 700, ClientColors::textSecondary());
    label.upperCase = true;
    label.letterSpacing = 0.6;
    col->addWidget(ui::text(t.label, label));
    QLabel* value = ui::text(t.value, ui::TextStyle::of(22, 600, ClientColors::textPrimary()));
    value->setObjectName(QStringLiteral("overviewValue"));
    col->addWidget(value);
    QLabel* caption = fv::mutedText(t.caption, 12, QStringLiteral("overviewCaption"));
    caption->setWordWrap(false);
    col->addWidget(caption);
    return tile;
}

}  // namespace

FacilityOwnerWorkspace::FacilityOwnerWorkspace(core::ProviderContainer& container, QList<QJsonObject> spaces, QList<QJsonObject> plans,
                                               QList<QJsonObject> lessons, FacilityWorkspaceCallbacks callbacks, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_spaces(std::move(spaces)),
      m_plans(std::move(plans)),
      m_lessons(std::move(lessons)),
      m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("ownerSpacesWorkspace"));
    try {
        // Read before the column is built, since the column and the peek button both take their
        // starting state from m_listOpen. A missing store or a value never saved keeps the
        // member's default.
        if (std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider))
            if (const std::optional<bool> open = prefs->getBool(kSpacesListOpenKey)) m_listOpen = *open;
    } catch (...) {
        // An unreadable preference leaves the list open.
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // buildListPane also creates m_listScroll, without which rebuildList returns at once. The
    // column therefore has to exist before the first rebuildList at the end of the constructor.
    m_column = new CollapsibleSideColumn(m_listOpen, 341, buildListPane());
    m_column->setObjectName(QStringLiteral("spacesListColumn"));
    row->addWidget(m_column);
    m_rightStack = new QStackedWidget;
    m_rightStack->setObjectName(QStringLiteral("spacesRight"));
    // The horizontal size hint is ignored, so a page with a wide hint takes what the list leaves
    // over and does not push the row wider.
    m_rightStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_rightStack, 1);

    // No space with the selected id: an invitation to create the first.
    m_empty = new QWidget;
    auto* emptyCol = new QVBoxLayout(m_empty);
    emptyCol->addStretch(1);
    QLabel* none = fv::mutedText(QStringLiteral("Ancora nessuno spazio."), 14, QStringLiteral("spacesNone"));
    none->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(none);
    emptyCol->addSpacing(px(10));
    // The button callbacks hold this guarded pointer instead of a bare this. It turns null when
    // the workspace is destroyed, and they test it before they touch a member or a host callback.
    QPointer<FacilityOwnerWorkspace> self(this);
    auto* first = new AppActionButton(QStringLiteral("Crea il primo"), [self] {
        if (self && self->m_callbacks.create) self->m_callbacks.create();
    }, AppActionVariant::primary);
    first->setObjectName(QStringLiteral("spacesCreateFirst"));
    first->setIcon(AppIcons::add);
    emptyCol->addWidget(first, 0, Qt::AlignHCenter);
    emptyCol->addStretch(1);
    m_rightStack->addWidget(m_empty);

    // A child of the workspace but not in its layout, because it floats over the left edge.
    // placePeek gives it its geometry, and it is visible just when the list is folded away.
    m_peek = new EdgePeekButton(QStringLiteral("Mostra spazi"), [self] {
        if (self) self->_setListOpen(true);
    }, this);
    m_peek->setObjectName(QStringLiteral("spacesShowList"));
    m_peek->setVisible(!m_listOpen);
    // The workspace filters its own events, so its resize and show events reach eventFilter, which
    // repositions the peek button.
    installEventFilter(this);
    // Both rebuilds come last: they need the list's scroll area, and rebuildRight may have to show
    // m_empty, which must already be in the stack.
    rebuildList();
    rebuildRight();
}

FacilityOwnerWorkspace::~FacilityOwnerWorkspace() = default;

// It only observes: the result is the base class's, so the resize or show event still goes on to
// the workspace itself.
bool FacilityOwnerWorkspace::eventFilter(QObject* watched, QEvent* e) {
    if (watched == this && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) placePeek();
    return QWidget::eventFilter(watched, e);
}

// Puts the button at the left edge, centred vertically: 80 high in a workspace of 600 gives y =
// 260. Raising it keeps it above siblings that occupy the same area.
void FacilityOwnerWorkspace::placePeek() {
    if (!m_peek) return;
    const QSize size = m_peek->sizeHint();
    m_peek->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
    m_peek->raise();
}

// The new lists go in first, because _selected looks the id up in m_spaces. If the selected space
// is gone from them, the selection falls back to all spaces, so a deleted space does not leave the
// right pane on the empty page. The overrides are dropped before the redraw, which then shows the
// new data alone.
void FacilityOwnerWorkspace::setData(QList<QJsonObject> spaces, QList<QJsonObject> plans, QList<QJsonObject> lessons) {
    m_spaces = std::move(spaces);
    m_plans = std::move(plans);
    m_lessons = std::move(lessons);
    m_overrides.clear();
    if (m_selectedId != QLatin1String(fp::kAllSpaces) && !_selected()) m_selectedId = QString::fromLatin1(fp::kAllSpaces);
    rebuildList();
    rebuildRight();
}

// The id is taken as it is: one that matches no space leads rebuildRight to the empty page,
// without the fallback of setData. A list row may call this from its own tap, since the old rows
// are only hidden until the event loop's next turn and the id they hold stays valid until then.
void FacilityOwnerWorkspace::select(const QString& id) {
    m_selectedId = id;
    rebuildList();
    rebuildRight();
}

int FacilityOwnerWorkspace::tab() const { return m_tab; }

// Valid indexes are 0 to 3, in the order of the pages added in ensureDetail; others are ignored.
// Before the detail exists only m_tab is stored, and ensureDetail starts from it. The hours are
// refreshed when their tab is opened and not with each rebuild.
void FacilityOwnerWorkspace::setTab(int index) {
    if (index < 0 || index > 3) return;
    m_tab = index;
    if (m_tabStrip) m_tabStrip->setSelected(index);
    if (m_tabViews) m_tabViews->setCurrentIndex(index);
    if (index == 3) refreshHours();
}

void FacilityOwnerWorkspace::_setListOpen(bool open) {
    m_listOpen = open;
    // Folding the list away takes the focus out of it quietly (else it jumps to the detail's first button, ringed).
    if (QWidget* focused = QApplication::focusWidget(); !open && focused && m_column && m_column->isAncestorOf(focused)) {
        // Click focus lets the workspace hold the focus without becoming a Tab stop. This has to
        // come before the column folds, because Qt passes the focus on by itself once the focused
        // widget is hidden.
        setFocusPolicy(Qt::ClickFocus);
        setFocus(Qt::OtherFocusReason);
    }
    if (m_column) m_column->setOpen(open);
    if (m_peek) {
        m_peek->setVisible(!open);
        placePeek();
    }
    // The view has already changed at this point, so a failing store affects the next start and
    // not the present one.
    try {
        if (std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider)) prefs->setBool(kSpacesListOpenKey, open);
    } catch (...) {
        // A preference that cannot be written is only not remembered.
    }
}

// Returns the stored space with its override on top and leaves m_spaces untouched. With
// requires_booking false in the store and true in the override, callers see true; taking the
// override away brings back the stored value.
QJsonObject FacilityOwnerWorkspace::_live(const QJsonObject& space) const {
    const auto it = m_overrides.constFind(idOf(space));
    return it == m_overrides.constEnd() ? space : fp::laidOver(space, *it);
}

// Gives no value both for the all-spaces entry and for an id that matches nothing. rebuildRight
// tells the two apart by testing for the all-spaces id first.
std::optional<QJsonObject> FacilityOwnerWorkspace::_selected() const {
    if (m_selectedId == QLatin1String(fp::kAllSpaces)) return std::nullopt;
    for (const QJsonObject& space : m_spaces)
        if (idOf(space) == m_selectedId) return _live(space);
    return std::nullopt;
}

fp::Access FacilityOwnerWorkspace::_ownerAccess(const QJsonObject& space) const { return fp::ownerAccess(space, m_plans); }

QList<QJsonObject> FacilityOwnerWorkspace::lessonsIn(const QJsonObject& space) const { return fp::lessonsOf(space, m_lessons); }

// ---- list pane ----

QWidget* FacilityOwnerWorkspace::buildListPane() {
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("spacesListPane"));
    pane->setFixedWidth(px(340));
    auto* outer = new QHBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // This first box stays empty and only gives the scroll area a content widget. rebuildList
    // replaces it, and m_listBox always has to follow the latest box, as the earlier one is
    // deleted soon after the swap.
    m_listBox = freshPaneBox(listPaneMargins(), px(6));
    m_listScroll = fv::scrolling(m_listBox->parentWidget(), QStringLiteral("spacesList"));
    outer->addWidget(m_listScroll, 1);
    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground, true);
    // HexArgb keeps the colour's transparency, which the plain name() would drop.
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    outer->addWidget(divider);
    return pane;
}

// Builds the whole list anew in a detached box and swaps it in at the end, so the count, the
// highlight and the access lines come from the same state. Nothing added after setPaneContent
// would benefit from the single layout pass.
void FacilityOwnerWorkspace::rebuildList() {
    if (!m_listScroll) return;
    m_listBox = freshPaneBox(listPaneMargins(), px(6));
    QPointer<FacilityOwnerWorkspace> self(this);
    // Header: count, "Nuovo spazio", hide.
    auto* header = new QHBoxLayout;
    header->setSpacing(px(8));
    QLabel* count = fv::mutedText(QString::number(m_spaces.size()) + QStringLiteral(" spazi"), 13, QStringLiteral("spacesCount"));
    count->setWordWrap(false);
    header->addWidget(count, 1);
    auto* add = new AppActionButton(QStringLiteral("Nuovo spazio"), [self] {
        if (self && self->m_callbacks.create) self->m_callbacks.create();
    }, AppActionVariant::primary);
    add->setObjectName(QStringLiteral("spacesNew"));
    add->setIcon(AppIcons::add);
    header->addWidget(add);
    auto* hide = new SideCollapseButton([self] {
        if (self) self->_setListOpen(false);
    }, QStringLiteral("Nascondi"));
    hide->setObjectName(QStringLiteral("spacesHideList"));
    header->addWidget(hide);
    m_listBox->addLayout(header);
    m_listBox->addSpacing(px(6));

    // "Tutte le strutture".
    const bool allSelected = m_selectedId == QLatin1String(fp::kAllSpaces);
    KitTapRow* all = workspaceEntry(allSelected, [self] {
        if (self) self->select(QString::fromLatin1(fp::kAllSpaces));
    });
    all->setObjectName(QStringLiteral("spacesAll"));
    auto* allRow = new QHBoxLayout(all);
    ui::padding(allRow, 10, 10);
    allRow->setSpacing(px(12));
    allRow->addWidget(fv::iconTile(QStringLiteral("buildings"), 44, AppColors::primary()));
    auto* allTexts = new QVBoxLayout;
    allTexts->setSpacing(px(2));
    allTexts->addWidget(fv::bodyText(QStringLiteral("Tutte le strutture"), 14, 600));
    QLabel* allLine = fv::elided(QStringLiteral("Occupazione, presenze e tornelli · ") + QString::number(m_spaces.size()) +
                                     QStringLiteral(" spazi"),
                                 12, 400, ClientColors::textSecondary());
    allTexts->addWidget(allLine);
    allRow->addLayout(allTexts, 1);
    m_listBox->addWidget(all);

    // Lessons are counted on the same live spaces that the rows show, so an unsaved change, for
    // instance to the reserve course room, enters the counts as well.
    QList<QJsonObject> live;
    live.reserve(m_spaces.size());
    for (const QJsonObject& stored : m_spaces) live.append(_live(stored));
    const QHash<QString, int> lessonCounts = fp::lessonCounts(live, m_lessons);
    for (const QJsonObject& space : live) {
        const QString id = idOf(space);
        QStringList meta;
        const QString type = fp::textOf(space.value(L("activity_type_name")));
        if (!type.isEmpty()) meta.append(type);
        // A space without an entry counts as 0 and gets no lesson text. Type "Sala" with 3 lessons
        // gives "Sala · 3 lezioni"; no type and no lessons give an empty meta line and with it the
        // lower, two-line row.
        const int lessons = lessonCounts.value(id);
        if (lessons > 0) meta.append(QString::number(lessons) + QStringLiteral(" lezioni"));
        auto* entry = new SpaceListRow(space, _ownerAccess(space), meta.join(QStringLiteral(" · ")), id == m_selectedId, [self, id] {
            if (self) self->select(id);
        });
        entry->setObjectName(QStringLiteral("spaceRow-") + id);
        m_listBox->addWidget(entry);
    }
    m_listBox->addStretch(1);
    setPaneContent(m_listScroll, m_listBox);
}

// ---- right pane ----

void FacilityOwnerWorkspace::rebuildRight() {
    if (m_selectedId == QLatin1String(fp::kAllSpaces)) {
        // Created when first needed and kept in the stack afterwards, so going to a space and back
        // shows the same screen again instead of a new one.
        if (!m_allFacilities) {
            m_allFacilities = new OwnerFacilitiesScreen(m_container, false, true);
            m_allFacilities->setObjectName(QStringLiteral("spacesAllFacilities"));
            m_rightStack->addWidget(m_allFacilities);
        }
        m_rightStack->setCurrentWidget(m_allFacilities);
        return;
    }
    if (!_selected()) {
        m_rightStack->setCurrentWidget(m_empty);
        return;
    }
    rebuildDetail();
}

// Builds the frame of the detail once; later calls return at once. Header, overview and plans are
// refilled inside it on each rebuildDetail, so the tab strip and the chosen tab outlive a change
// of space.
void FacilityOwnerWorkspace::ensureDetail() {
    if (m_detail) return;
    m_detail = new QWidget;
    m_detail->setObjectName(QStringLiteral("spaceDetail"));
    auto* col = new QVBoxLayout(m_detail);
    ui::padding(col, 24, 16, 24, 0);
    col->setSpacing(px(12));
    m_headerBox = new QVBoxLayout;
    m_headerBox->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_headerBox);
    QPointer<FacilityOwnerWorkspace> self(this);
    m_tabStrip = new ProfileTabStrip({QStringLiteral("Panoramica"), QStringLiteral("Corsi"), QStringLiteral("Piani"), QStringLiteral("Orari")},
                                     m_tab, [self](int i) {
                                         if (self) self->setTab(i);
                                     },
                                     ProfileTabStrip::Options{});
    m_tabStrip->setObjectName(QStringLiteral("spaceTabs"));
    m_tabStrip->setFixedWidth(px(4 * 120));
    col->addWidget(m_tabStrip, 0, Qt::AlignLeft);
    m_tabViews = new QStackedWidget;
    // The box is passed as a reference to the member pointer, so the fill methods find the box
    // made here. A scrolling tab carries its object name on the scroll area, the other one on the
    // content itself.
    const auto host = [this](QVBoxLayout*& box, const char* name, bool scrolls) -> QScrollArea* {
        box = freshPaneBox(tabPaneMargins(), px(10));
        QWidget* content = box->parentWidget();
        if (!scrolls) {
            content->setObjectName(QLatin1String(name));
            m_tabViews->addWidget(content);
            return nullptr;
        }
        QScrollArea* scroll = fv::scrolling(content, QLatin1String(name));
        m_tabViews->addWidget(scroll);
        return scroll;
    };
    // The pages must be added in the order of the strip's labels, because both are addressed by
    // the same index. setTab(2) for the plans and the test for 3 for the hours depend on it too.
    m_overviewScroll = host(m_overviewBox, "spaceOverview", true);
    // Courses get no scroll area: the embedded calendar is added with a stretch and fills the
    // tab's height.
    host(m_coursesBox, "spaceCourses", false);
    m_plansScroll = host(m_plansBox, "spacePlans", true);
    host(m_hoursBox, "spaceHours", true);
    // Has to follow the pages, since a stack ignores an index it does not have yet and makes the
    // first page added the current one.
    m_tabViews->setCurrentIndex(m_tab);
    col->addWidget(m_tabViews, 1);
    m_rightStack->addWidget(m_detail);
}

// Does nothing without a selected space. _update relies on this after a failed save: if the user
// has moved to all spaces by then, the right pane stays as it is.
void FacilityOwnerWorkspace::rebuildDetail() {
    const std::optional<QJsonObject> space = _selected();
    if (!space) return;
    ensureDetail();
    fillHeader(*space);
    fillOverview(*space);
    fillCourses(*space);
    fillPlans(*space);
    m_rightStack->setCurrentWidget(m_detail);
    if (m_tab == 3) refreshHours();
}

void FacilityOwnerWorkspace::fillHeader(const QJsonObject& space) {
    ui::clear(m_headerBox);
    QPointer<FacilityOwnerWorkspace> self(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(px(14));
    row->addWidget(fv::spacePhoto(space, 60), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(6));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(px(8));
    nameRow->addWidget(ui::dot(9, fv::spaceAccent(space)), 0, Qt::AlignVCenter);
    const QString name = fp::textOf(space.value(L("name")));
    auto* title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("spaceDetailName"));
    ui::TextStyle::of(18, 600, ClientColors::textPrimary()).apply(title);
    nameRow->addWidget(title, 0);
    const QString type = fp::textOf(space.value(L("activity_type_name")));
    // The type is left out when it merely repeats the name, whatever the case: name "Yoga" with
    // type "yoga" shows the name alone.
    if (!type.isEmpty() && type.compare(name, Qt::CaseInsensitive) != 0) {
        QLabel* typeLabel = fv::mutedText(QStringLiteral("  · ") + type, 14, QStringLiteral("spaceDetailType"));
        typeLabel->setWordWrap(false);
        nameRow->addWidget(typeLabel);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addWidget(fv::accessLine(_ownerAccess(space), QStringLiteral("spaceDetailAccess")));
    row->addLayout(texts, 1);
    // The callback keeps a copy of the live space, overrides included, as it was when the header
    // was filled. The header is refilled on each rebuildDetail, so the host edits the values
    // currently shown.
    auto* edit = new AppActionButton(QStringLiteral("Modifica"), [self, space] {
        if (self && self->m_callbacks.edit) self->m_callbacks.edit(space);
    });
    edit->setObjectName(QStringLiteral("spaceEdit"));
    edit->setIcon(NavIcons::pencil);
    row->addWidget(edit, 0, Qt::AlignVCenter);
    auto* remove = new AppActionIconButton(AppIcons::trash, [self, space] {
        if (self) platform::runDetached(self->_delete(space));
    }, AppIconButtonLook{.danger = true});
    remove->setObjectName(QStringLiteral("spaceDelete"));
    remove->setTip(QStringLiteral("Elimina spazio"));
    row->addWidget(remove, 0, Qt::AlignVCenter);
    m_headerBox->addLayout(row);
}

void FacilityOwnerWorkspace::fillOverview(const QJsonObject& space) {
    m_overviewBox = freshPaneBox(tabPaneMargins(), px(10));
    QPointer<FacilityOwnerWorkspace> self(this);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(px(10));
    for (const fp::OverviewTile& t : fp::overviewTiles(space, int(lessonsIn(space).size()))) tiles->addWidget(workspaceTile(t), 1);
    m_overviewBox->addLayout(tiles);
    const QString description = fp::textOf(space.value(L("description")));
    if (!description.isEmpty()) {
        QLabel* text = fv::bodyText(description, 14, 400, QStringLiteral("spaceDescription"));
        text->setWordWrap(true);
        m_overviewBox->addWidget(text);
    }
    m_overviewBox->addSpacing(px(6));
    m_overviewBox->addWidget(fv::bodyText(QStringLiteral("Regole"), 16, 700));
    m_overviewBox->addWidget(fv::switchRow(QStringLiteral("Serve la prenotazione"),
                                           QStringLiteral("Il tornello fa entrare solo chi ha prenotato il turno"),
                                           exactlyTrue(space.value(L("requires_booking"))),
                                           [self, space](bool on) {
                                               if (self)
                                                   platform::runDetached(self->_update(space, QJsonObject{{"requires_booking", on}}));
                                           },
                                           QStringLiteral("ruleBooking")));
    m_overviewBox->addWidget(fv::switchRow(QStringLiteral("Solo coi piani scelti"),
                                           QStringLiteral("Entra solo chi ha uno dei piani accesi nella scheda Piani"),
                                           exactlyTrue(space.value(L("plan_restricted"))),
                                           [self, space](bool on) {
                                               // Not sent directly like the other two rules:
                                               // turning this one on first needs at least one
                                               // chosen plan.
                                               if (self) self->_toggleRestricted(space, on);
                                           },
                                           QStringLiteral("ruleRestricted")));
    m_overviewBox->addWidget(fv::switchRow(
        QStringLiteral("Sala corsi di riserva"), QStringLiteral("Ospita le lezioni dei corsi che non indicano una struttura"),
        space.value(L("linked_calendar")).toString() == L("corsi"),
        [self, space](bool on) {
            if (!self) return;
            // Switching off sends an explicit null, because a change without the key would leave
            // the stored value in place. A null reads back as an empty string here, which differs
            // from "corsi", so the switch shows off.
            const QJsonObject change{{"linked_calendar", on ? QJsonValue(QStringLiteral("corsi")) : QJsonValue(QJsonValue::Null)}};
            platform::runDetached(self->_update(space, change));
        },
        QStringLiteral("ruleCourseRoom")));
    m_overviewBox->addStretch(1);
    setPaneContent(m_overviewScroll, m_overviewBox);
}

void FacilityOwnerWorkspace::fillCourses(const QJsonObject& space) {
    const bool unassigned = space.value(L("linked_calendar")).toString() == L("corsi");
    const QString key = QStringLiteral("corsi-") + idOf(space) + (unassigned ? QStringLiteral("-riserva") : QString());
    // The calendar is rebuilt only when its key changes. For id 7 the key is "corsi-7", or
    // "corsi-7-riserva" while the space takes unassigned lessons. A toggled booking rule rebuilds
    // the detail but keeps the calendar and its state, while the reserve room switch changes the
    // key and makes a new one.
    if (key == m_coursesKey && m_coursesBox->count() > 0) return;
    m_coursesKey = key;
    ui::clear(m_coursesBox);
    TrainerCoursesParams params;
    params.embedded = true;
    params.facilityId = idOf(space);
    params.includeUnassigned = unassigned;
    auto* calendar = new TrainerCoursesScreen(m_container, params);
    calendar->setObjectName(key);
    m_coursesBox->addWidget(calendar, 1);
}

void FacilityOwnerWorkspace::fillPlans(const QJsonObject& space) {
    m_plansBox = freshPaneBox(tabPaneMargins(), px(10));
    QPointer<FacilityOwnerWorkspace> self(this);
    QLabel* why = fv::mutedText(fp::ownerPlansExplanation(space), 13.5, QStringLiteral("spacePlansWhy"));
    m_plansBox->addWidget(why);
    if (m_plans.isEmpty()) {
        m_plansBox->addWidget(fv::mutedText(QStringLiteral("La palestra non ha ancora piani."), 13, QStringLiteral("spaceNoPlans")));
    }
    // The space passed in already includes its overrides, so a plan just toggled keeps its new
    // position when this tab is rebuilt before the save is finished.
    const QStringList included = fp::includedPlanIds(space);
    for (const QJsonObject& plan : m_plans) {
        const QString planId = fp::textOf(plan.value(L("id")));
        auto* card = new OwnerPlanRow(plan, included.contains(planId), [self, space, planId](bool on) {
            if (self) self->_togglePlan(space, planId, on);
        });
        card->setObjectName(QStringLiteral("ownerPlanRow-") + planId);
        m_plansBox->addWidget(card);
    }
    m_plansBox->addStretch(1);
    setPaneContent(m_plansScroll, m_plansBox);
}

// ---- changes ----

QCoro::Task<void> FacilityOwnerWorkspace::_update(QJsonObject space, QJsonObject changes) {
    QPointer<FacilityOwnerWorkspace> self(this);
    const QString id = idOf(space);
    // The change is merged into any override the space already has, so two quick edits both stay
    // visible: requires_booking first, then plan_restricted, gives an override with both keys. A
    // space without an override starts from an empty object. Only the new change is sent to the
    // service.
    m_overrides.insert(id, fp::laidOver(m_overrides.value(id), changes));
    rebuildList();
    rebuildDetail();
    bool saved = false;
    try {
        // Fetching the service is inside the try as well, so a failure there is handled like a
        // failed save.
        std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        QCoro::Task<void> put = service->updateFacility(id, changes);
        co_await std::move(put);
        saved = true;
    } catch (...) {
        core::logLine(QStringLiteral("[Spaces] change not saved: ") + id);
    }
    // The workspace may have been destroyed while the call was pending, so no member may be
    // touched before this test. The log line above uses only the coroutine's own copy of the id.
    if (!self) co_return;
    // After a save the override stays until setData clears it. Removing it here would bring back
    // the old stored value until new data arrives.
    if (saved) {
        if (m_callbacks.reload) m_callbacks.reload();
    } else {
        // Takes away everything laid over this space, so the list and the detail show the stored
        // values again.
        m_overrides.remove(id);
        rebuildList();
        rebuildDetail();
        showAppToast(this, QStringLiteral("Non salvato, riprova"), ToastOptions::errorIf(true));
    }
    // Sent after a saved and after a failed change, but not when the workspace is already gone.
    Q_EMIT changeSettled();
}

// Together with _togglePlan this keeps one rule: a restricted space has at least one included
// plan. Switching it on with none chosen sends nothing and opens the plans tab, index 2, where
// they are picked. Switching it off needs no condition.
void FacilityOwnerWorkspace::_toggleRestricted(const QJsonObject& space, bool on) {
    const QJsonObject live = _live(space);
    if (on && fp::includedPlanIds(live).isEmpty()) {
        setTab(2);
        showAppToast(this, QStringLiteral("Prima scegli i piani che possono entrare, qui nella scheda Piani."));
        return;
    }
    platform::runDetached(_update(space, QJsonObject{{"plan_restricted", on}}));
}

void FacilityOwnerWorkspace::_togglePlan(const QJsonObject& space, const QString& planId, bool on) {
    const QJsonObject live = _live(space);
    // Works from the live space, so a toggle made just before and not yet stored is part of the
    // list. With plans 3 and 5 included, switching 3 off leaves 5. If 3 is the only plan, the list
    // becomes empty, which is refused while the space is restricted and accepted otherwise.
    const QStringList ids = fp::toggledPlanIds(fp::includedPlanIds(live), planId, on);
    if (exactlyTrue(live.value(L("plan_restricted"))) && ids.isEmpty()) {
        showAppToast(this,
                     QStringLiteral("Lo spazio fa entrare solo coi piani scelti: lasciane almeno uno, o spegni la regola in Panoramica."),
                     ToastOptions::errorIf(true));
        return;
    }
    // The whole new list is sent, not the one plan that changed.
    platform::runDetached(_update(space, QJsonObject{{"included_plan_ids", QJsonArray::fromStringList(ids)}}));
}

// Unlike _update it shows nothing ahead of the service's answer: the space stays listed until the
// host's reload brings data without it. The parameter is a copy, because the header button that
// started this may be gone before the dialog closes.
QCoro::Task<void> FacilityOwnerWorkspace::_delete(QJsonObject space) {
    QPointer<FacilityOwnerWorkspace> self(this);
    const QString name = fp::textOf(space.value(L("name")));
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Elimina");
    options.cancelLabel = QStringLiteral("Annulla");
    options.danger = true;
    const QString title = QStringLiteral("Eliminare ") + name + QStringLiteral("?");
    const QString text =
        QStringLiteral("Lo spazio sparisce da prenotazioni e calendario. Le prenotazioni già fatte restano nello storico.");
    QCoro::Task<std::optional<bool>> ask = showConfirmDialog(this, title, text, options);
    const std::optional<bool> answer = co_await std::move(ask);
    // Anything but an explicit yes ends here, including a dialog that returns no answer.
    // changeSettled is not sent in that case, as no change was attempted.
    if (!self || answer != std::optional<bool>(true)) co_return;
    bool deleted = false;
    try {
        std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        QCoro::Task<void> del = service->deleteFacility(idOf(space));
        co_await std::move(del);
        deleted = true;
    } catch (...) {
        core::logLine(QStringLiteral("[Spaces] space not deleted: ") + idOf(space));
    }
    // Checked again after the second wait, for the same reason as after the dialog. The name for
    // the message was taken before either wait.
    if (!self) co_return;
    if (deleted) {
        showAppToast(this, name + QStringLiteral(" eliminato"));
        if (m_callbacks.reload) m_callbacks.reload();
    } else {
        showAppToast(this, QStringLiteral("Non eliminato, riprova"), ToastOptions::errorIf(true));
    }
    Q_EMIT changeSettled();
}
