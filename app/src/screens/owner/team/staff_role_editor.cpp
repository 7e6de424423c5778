/*
 * Lets an owner edit one staff role: its name, colour, permission level per area, holders, whether
 * new members start from it, and its duplication or deletion. The data comes from
 * staffRolesProvider; each new bundle runs refresh and then _rebuildSections, which updates
 * widgets in place and rebuilds a section only when the key of what it shows has changed. Edits
 * travel the other way through _send into StaffRoleSaves, a queue shared through the container
 * that can outlive the editor. Queued work therefore captures values and the container, while its
 * callbacks reach the editor through a QPointer. Level changes and busy members are shown ahead of
 * the reply and cleared when their save ends.
 */
#include "screens/owner/team/staff_role_editor.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/staff_permissions_provider.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/staff_roles_kit.h"
#include "widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>

namespace {

// Shared by the name field's input limit and by staffRoleDuplicateName, so a generated copy name
// also fits the field.
constexpr int kRoleNameMax = 30;
// How long "Salvato" stays on screen after the last save ends well.
constexpr qint64 kRoleSavedMs = 2000;
constexpr int kRoleAreaPickerBeside = 460;  // from this width the picker stands beside the texts
constexpr int kRoleEditorMaxWidth = 640;
// Painting, hit testing, accessibility rectangles and the list's fixed height all derive from this
// one value, so rows must stay equally tall.
constexpr int kRoleMemberRowHeight = 52;

QLabel* roleEditorText(const QString& text, double size, int weight, const QColor& color) {
    return ui::text(text, ui::TextStyle::of(size, weight, color));
}

QString roleQuoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A 32 px circle: a disc of its colour inside a 2 px ring (the main text
// colour when selected); a tap acts only when not selected.
class RoleSwatch : public QWidget {
public:
    RoleSwatch(const QColor& color, bool selected, std::function<void()> onTap)
        : m_color(color), m_selected(selected), m_onTap(std::move(onTap)) {
        setFixedSize(px(32), px(32));
        setCursor(Qt::PointingHandCursor);
        // The painting reads the members; these dynamic properties only expose the same state to
        // whoever inspects the widget. Both are set once, so a change of selection needs a new
        // swatch, which _rebuildSections makes.
        setProperty("selected", selected);
        setProperty("color", staffRoleHex(color));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 2 px pen is centred on the ellipse's edge, so the 1 px inset keeps the whole stroke
        // inside the widget. At scale 1 the ellipse is 30 px wide, the ring covers diameters 28 to
        // 32 and the disc is 30 - 8 = 22 px, which leaves a 3 px gap between them.
        const QRectF r = QRectF(rect()).adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1));
        if (m_selected) {
            p.setPen(QPen(ClientColors::textPrimary(), pxF(2)));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(r.adjusted(pxF(4), pxF(4), -pxF(4), -pxF(4)));
    }
    // The release has to land inside the square, so pressing and dragging off cancels the tap. The
    // selected swatch ignores taps because its colour is already the role's.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && !m_selected && m_onTap) m_onTap();
    }

private:
    QColor m_color;
    bool m_selected;
    std::function<void()> m_onTap;
};

// An area's label and hint with its level picker: beside them from 460 px, below them under that.
class RoleAreaRow : public QWidget {
public:
    RoleAreaRow(const StaffArea& area, StaffLevel shown, std::function<void(StaffLevel)> onChanged) {
        setObjectName(QStringLiteral("roleArea_") + area.key);
        setProperty("level", staffLevelName(shown));
        m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(px(10));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(roleEditorText(area.title, 14, 600, ClientColors::textPrimary()));
        QLabel* hint = roleEditorText(area.description, 12, 400, ClientColors::textTertiary());
        hint->setWordWrap(true);
        texts->addWidget(hint);
        // Stretch 1 gives the texts all the width the picker leaves, so the hint wraps instead of
        // pushing the picker out.
        m_box->addLayout(texts, 1);
        m_picker = new StaffLevelPicker(shown, std::move(onChanged));
        m_picker->setObjectName(QStringLiteral("roleAreaPicker"));
        m_box->addWidget(m_picker, 0, Qt::AlignVCenter | Qt::AlignLeft);
    }
    // Moves the picker and the "level" property together; the row keeps no level of its own.
    void setShown(StaffLevel level) {
        m_picker->setLevel(level);
        setProperty("level", staffLevelName(level));
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // At a logical width of 460 the picker stands beside the texts, at 459 it goes below them.
        // The direction is set only when it differs, so ordinary resizing does not restart the
        // layout.
        const bool beside = WindowMetrics::logicalWidth(this) >= kRoleAreaPickerBeside;
        const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_box->direction() != direction) m_box->setDirection(direction);
        setProperty("pickerBeside", beside);
    }

private:
    QBoxLayout* m_box;
    StaffLevelPicker* m_picker = nullptr;
};

}  // namespace

// --- Pure helpers -----------------------------------------------------------

const QList<QColor>& staffRolePalette() {
    // The order matters: staffRoleFreeColor hands out the first free entry and falls back to the
    // last one. These colours are opaque, and comparisons elsewhere use rgba(), so a role colour
    // with another alpha would match no entry.
    static const QList<QColor> palette{QColor(0x3B82F6), QColor(0x22C55E), QColor(0xA855F7), QColor(0xF59E0B),
                                       QColor(0xEF4444), QColor(0xEC4899), QColor(0x14B8A6), QColor(0x06B6D4),
                                       QColor(0x6366F1), QColor(0x8E8E93)};
    return palette;
}

QString staffRoleMembersLabel(qint64 count) {
    // Zero and negative counts share the "nobody" text, 1 has its own singular, and 5 gives "5
    // membri".
    if (count <= 0) return QStringLiteral("Nessun membro");
    if (count == 1) return QStringLiteral("1 membro");
    return QString::number(count) + QStringLiteral(" membri");
}

// Takes the first palette colour that no role uses. With 0x3B82F6 and 0x22C55E taken the result is
// 0xA855F7; with all of them taken it is the last entry, so the result can repeat a used colour.
QColor staffRoleFreeColor(const StaffRolesData& bundle) {
    QSet<QRgb> taken;
    for (const StaffRole& r : bundle.roles) taken.insert(r.color.rgba());
    for (const QColor& c : staffRolePalette())
        if (!taken.contains(c.rgba())) return c;
    return staffRolePalette().constLast();
}

// Tries " copia", then " copia 2", " copia 3" and so on until no role has the name, ignoring case.
// With "Bar" and "bar copia" present, duplicating "Bar" gives "Bar copia 2". The loop ends because
// the taken names are finite and the number keeps growing.
QString staffRoleDuplicateName(const StaffRolesData& bundle, const QString& name) {
    QSet<QString> taken;
    for (const StaffRole& r : bundle.roles) taken.insert(r.name.toLower());
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QStringLiteral(" copia") : QStringLiteral(" copia ") + QString::number(n);
        QString base = name;
        // The base is cut, not the suffix, so the number that tells copies apart survives. A
        // 30-character name keeps 24 characters before " copia" (6) and 22 before " copia 2" (8),
        // giving 30 in both cases.
        if (base.size() + suffix.size() > kRoleNameMax) base = base.left(std::max<qsizetype>(0, kRoleNameMax - suffix.size()));
        const QString candidate = base + suffix;
        if (!taken.contains(candidate.toLower())) return candidate;
    }
}

QString staffRoleDeleteTitle(const QString& roleName) {
    return QStringLiteral("Eliminare ") + roleQuoted(roleName) + QLatin1Char('?');
}

// Tells the owner beforehand who will be moved. A member whose list is just this role counts as
// alone and is announced as passing to the default role; one who holds this role and another is
// not counted, since the other role remains.
QString staffRoleDeleteBody(const StaffRolesData& bundle, const QString& roleId) {
    const std::optional<StaffRole> fallback = bundle.defaultRole();
    const QString defaultName = fallback ? fallback->name : QString();
    qint64 alone = 0;
    for (const StaffRoleMember& m : bundle.members)
        if (m.roleIds.size() == 1 && m.roleIds.constFirst() == roleId) ++alone;
    if (alone == 0) return QStringLiteral("Chi ha questo ruolo perde i permessi che gli dava. Gli altri suoi ruoli restano.");
    if (alone == 1) return QStringLiteral("1 membro ha solo questo ruolo: passerà a ") + roleQuoted(defaultName) + QLatin1Char('.');
    return QString::number(alone) + QStringLiteral(" membri hanno solo questo ruolo: passeranno a ") + roleQuoted(defaultName) +
           QLatin1Char('.');
}

// --- Member rows ------------------------------------------------------------

StaffRoleMemberList::StaffRoleMemberList(std::function<void(QString)> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("roleMemberList"));
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // follow the rows on hover.
    setMouseTracking(true);
    // The height follows from the number of rows, so the layout must neither stretch nor squeeze
    // it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StaffRoleMemberList::setRows(QList<Row> rows) {
    // Every bundle and every local change passes through here, so equal rows return early and cost
    // no repaint and no accessibility notice.
    if (rows == m_rows) return;
    const bool resized = rows.size() != m_rows.size();
    m_rows = std::move(rows);
    if (resized) {
        // Height depends on the row count alone: 3 rows of 52 px make 156 px. A changed tick, name
        // or detail needs only the repaint below.
        setFixedHeight(px(kRoleMemberRowHeight) * int(m_rows.size()));
        updateGeometry();
    }
    update();
    kit_accessible::itemsChanged(this);
}

// The rows are painted, not child widgets, so assistive tools learn about them from here. Each is
// described as a checkbox whose name joins the member's name and detail, and a busy row is
// reported as not pressable.
kit_accessible::PaintedItems::Item StaffRoleMemberList::accessibleItem(int index) const {
    const Row& row = m_rows.at(index);
    Item item;
    item.name = row.detail.isEmpty() ? row.name : row.name + QStringLiteral(", ") + row.detail;
    item.rect = rowRect(index);
    item.role = QAccessible::CheckBox;
    item.pressable = !row.busy && bool(m_onTap);
    item.checked = row.ticked;
    return item;
}

void StaffRoleMemberList::pressAccessibleItem(int index) {
    // Repeats the conditions of a mouse tap and also checks the index, since the rows may have
    // changed since the item was described.
    if (index < 0 || index >= m_rows.size() || m_rows.at(index).busy || !m_onTap) return;
    // The callback receives its own copy of the id. That matters because toggleMember replaces
    // m_rows while it is still running, and a reference into the row would then dangle.
    m_onTap(m_rows.at(index).id);
}

// Used by both painting and accessibility, so the two agree on where a row lies.
QRect StaffRoleMemberList::rowRect(int index) const {
    return QRect(0, index * px(kRoleMemberRowHeight), width(), px(kRoleMemberRowHeight));
}

QSize StaffRoleMemberList::sizeHint() const { return QSize(px(300), px(kRoleMemberRowHeight) * int(m_rows.size())); }
QSize StaffRoleMemberList::minimumSizeHint() const { return QSize(px(160), sizeHint().height()); }

int StaffRoleMemberList::rowAt(int y) const {
    // With 52 px rows, y = 130 gives row 2. A y of -5 would also divide to 0, hence the separate
    // test for y >= 0 below; a y past the last row gives -1. The max keeps the divisor from being
    // zero.
    const int i = y / std::max(1, px(kRoleMemberRowHeight));
    return (y >= 0 && i < m_rows.size()) ? i : -1;
}

void StaffRoleMemberList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = px(kRoleMemberRowHeight);
    // Only rows touched by the dirty area are painted: with 52 px rows, an area from y = 110 to
    // 210 covers rows 2 to 4. With no rows, last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / h);
    const int last = std::min(int(m_rows.size()) - 1, event->rect().bottom() / h);
    QFont nameFont = font();
    nameFont.setPixelSize(px(14));
    nameFont.setWeight(QFont::DemiBold);
    QFont detailFont = font();
    detailFont.setPixelSize(px(12));
    QFont letterFont = font();
    letterFont.setPixelSize(px(13));
    letterFont.setWeight(QFont::Bold);
    const QColor accent = AppColors::primary();
    for (int i = first; i <= last; ++i) {
        const Row& row = m_rows.at(i);
        const QRect r = rowRect(i);
        // The line is drawn at the top of each row except the first, so it separates rows without
        // doubling the edge of the box around them.
        if (i > 0) {
            p.setPen(QPen(AppBorder::color(), std::max(1.0, pxF(AppBorder::width()))));
            p.drawLine(r.topLeft(), r.topRight());
        }
        const int pad = px(14);
        const QRectF avatar(r.left() + pad, r.center().y() - pxF(15), pxF(30), pxF(30));
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.08));
        p.drawEllipse(avatar);
        p.setPen(ClientColors::textSecondary());
        p.setFont(letterFont);
        // The avatar shows the first letter of the trimmed name, or "?" when the name is blank.
        const QString letter = row.name.trimmed().isEmpty() ? QStringLiteral("?") : row.name.trimmed().left(1).toUpper();
        p.drawText(avatar, Qt::AlignCenter, letter);
        // The tick box at the right.
        const double box = pxF(22);
        const QRectF check(r.right() - pad - box, r.center().y() - box / 2, box, box);
        // Only the tick box fades while the member's save is under way. The opacity is put back to
        // 1 before the texts, which stay fully readable.
        p.setOpacity(row.busy ? 0.5 : 1.0);
        const double border = std::max(1.0, pxF(AppBorder::width() * 3));
        if (row.ticked) {
            p.setPen(QPen(accent, border));
            p.setBrush(accent);
        } else {
            p.setPen(QPen(AppBorder::controlColor(), border));
            p.setBrush(Qt::NoBrush);
        }
        // Pulling the rectangle in by half the border keeps the whole stroke inside the box, so
        // ticked and empty boxes have the same outer size.
        p.drawRoundedRect(check.adjusted(border / 2, border / 2, -border / 2, -border / 2), pxF(7), pxF(7));
        if (row.ticked) {
            QPainterPath tick;
            // The points are fractions of the box side, so the tick keeps its shape at every
            // scale.
            tick.moveTo(check.left() + box * 0.27, check.top() + box * 0.52);
            tick.lineTo(check.left() + box * 0.44, check.top() + box * 0.68);
            tick.lineTo(check.left() + box * 0.74, check.top() + box * 0.34);
            p.setPen(QPen(Qt::white, pxF(2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        p.setOpacity(1.0);
        const int textLeft = int(avatar.right()) + px(12);
        // What remains between avatar and tick box, with 12 px of air on both sides; longer texts
        // are elided to this width.
        const int textWidth = int(check.left()) - px(12) - textLeft;
        const QFontMetrics nameMetrics(nameFont);
        p.setFont(nameFont);
        p.setPen(ClientColors::textPrimary());
        // A name alone is centred in the row. With a detail it starts 8 px from the top, so the
        // second line fits underneath.
        const int nameTop = row.detail.isEmpty() ? r.center().y() - nameMetrics.height() / 2 : r.top() + px(8);
        p.drawText(QRect(textLeft, nameTop, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(row.name, Qt::ElideRight, textWidth));
        if (!row.detail.isEmpty()) {
            const QFontMetrics detailMetrics(detailFont);
            p.setFont(detailFont);
            p.setPen(ClientColors::textTertiary());
            p.drawText(QRect(textLeft, nameTop + nameMetrics.height() + px(1), textWidth, detailMetrics.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(row.detail, Qt::ElideRight, textWidth));
        }
    }
}

void StaffRoleMemberList::mouseMoveEvent(QMouseEvent* event) {
    const int i = rowAt(event->position().toPoint().y());
    // Busy rows show the plain arrow, matching mouseReleaseEvent, which ignores them.
    setCursor(i >= 0 && !m_rows.at(i).busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StaffRoleMemberList::leaveEvent(QEvent*) { unsetCursor(); }

void StaffRoleMemberList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The whole row acts as the target, not just the tick box, since only y is looked at.
    const int i = rowAt(event->position().toPoint().y());
    if (i < 0 || m_rows.at(i).busy || !m_onTap) return;
    m_onTap(m_rows.at(i).id);
}

// --- The editor -------------------------------------------------------------

StaffRoleEditor::StaffRoleEditor(core::ProviderContainer& container, QString roleId, std::function<void()> onDeleted,
                                 std::function<void(QString)> onDuplicated, QWidget* parent)
    : QWidget(parent), m_container(container), m_roleId(std::move(roleId)), m_onDeleted(std::move(onDeleted)),
      m_onDuplicated(std::move(onDuplicated)) {
    // Builds the frame and the parts that live as long as the editor: name field, level rows,
    // status label and member list. The colour and tail slots start empty and are filled by
    // _rebuildSections once the role is known.
    setObjectName(QStringLiteral("staffRoleEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("roleEditorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    outer->addWidget(scroll);
    auto* holder = new QWidget();
    holder->setAutoFillBackground(false);
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(px(24), px(20), px(24), px(28));
    m_content = new QWidget();
    m_content->setMaximumWidth(px(kRoleEditorMaxWidth));
    holderRow->addWidget(m_content, 1);  // at most 640 px, from the left; the rest stays empty
    holderRow->addStretch(0);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const std::optional<StaffRolesData> bundle = _bundle();
    const std::optional<StaffRole> role = bundle ? bundle->role(m_roleId) : std::nullopt;

    // 1. Name.
    column->addWidget(new StaffSectionLabel(QStringLiteral("Nome")));
    // The field is filled here, and afterwards only saveName writes to it. A bundle arriving while
    // someone types does not overwrite the text.
    m_name = formField(QStringLiteral("Nome del ruolo"), role ? role->name : QString());
    m_name->setObjectName(QStringLiteral("roleNameField"));
    m_name->setAccessibleName(QStringLiteral("Nome del ruolo"));
    m_name->setMaxLength(kRoleNameMax);
    QPointer<StaffRoleEditor> self(this);
    // Qt emits editingFinished on Return and also when the field loses focus, so saveName has to
    // accept calls where nothing changed.
    connect(m_name, &QLineEdit::editingFinished, this, [self] {
        if (self) self->saveName();
    });
    auto* nameRow = new QWidget();
    auto* nameLine = new QHBoxLayout(nameRow);
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(px(10));
    m_colorSlot = new QVBoxLayout();  // the dot beside the field follows the role's colour
    m_colorSlot->setContentsMargins(0, 0, 0, 0);
    nameLine->addLayout(m_colorSlot);
    nameLine->addWidget(m_name, 1);
    column->addWidget(nameRow);
    column->addSpacing(px(20));

    // 2. Colour, rebuilt from each bundle.
    auto* colours = new QWidget();
    // Despite its name, this slot holds the colour section; the permission areas have their own
    // column below and are not rebuilt.
    m_areasSlot = new QVBoxLayout(colours);
    m_areasSlot->setContentsMargins(0, 0, 0, 0);
    m_areasSlot->setSpacing(0);
    column->addWidget(colours);

    // 3. Levels: built once, their pickers follow each bundle.
    m_status = roleEditorText(QString(), 12.5, 600, ClientColors::textTertiary());
    m_status->setObjectName(QStringLiteral("roleSaveStatus"));
    auto* levels = new QWidget();
    auto* levelsColumn = new QVBoxLayout(levels);
    levelsColumn->setContentsMargins(0, 0, 0, 0);
    levelsColumn->setSpacing(0);
    // The status label sits in this section's heading but reports every save of the role,
    // including name, colour and members.
    levelsColumn->addWidget(new StaffSectionLabel(QStringLiteral("Permessi"), m_status));
    QLabel* hint = roleEditorText(QStringLiteral("No: l'area non compare. Vede: la apre ma non cambia nulla. Modifica: ci lavora."), 12.5,
                                  400, ClientColors::textSecondary());
    hint->setWordWrap(true);
    levelsColumn->addWidget(hint);
    levelsColumn->addSpacing(px(10));
    QList<QWidget*> areaRows;
    for (const StaffArea& area : staffAreas()) {
        const QString key = area.key;
        // Rows start at none as a placeholder; _rebuildSections sets the real level. The key is
        // captured by value because each callback outlives the loop.
        auto* row = new RoleAreaRow(area, StaffLevel::none, [self, key](StaffLevel level) {
            if (self) self->setLevel(key, level);
        });
        m_areaRows.insert(key, row);
        areaRows << row;
    }
    levelsColumn->addWidget(new StaffBox(areaRows));
    levelsColumn->addSpacing(px(22));
    column->addWidget(levels);

    // 4.–6. Rebuilt from each bundle.
    auto* tail = new QWidget();
    m_tailSlot = new QVBoxLayout(tail);
    m_tailSlot->setContentsMargins(0, 0, 0, 0);
    m_tailSlot->setSpacing(0);
    column->addWidget(tail);
    column->addStretch(1);

    // The count label and the member list are created without a parent. _rebuildSections puts them
    // into the tail and takes them out again before each clearing, and the destructor covers the
    // time in between.
    m_membersCount = roleEditorText(QString(), 12.5, 600, ClientColors::textTertiary());
    m_membersCount->setObjectName(QStringLiteral("roleMembersCount"));
    m_members = new StaffRoleMemberList([self](const QString& memberId) {
        if (self) self->toggleMember(memberId);
    });

    m_container.watch(staffRolesProvider, this, [self](const core::AsyncValue<StaffRolesData>&) {
        if (self) self->refresh();
    });
    // Saves of this role made by an editor that went before they ended show here too.
    connect(&StaffRoleSaves::of(m_container), &StaffRoleSaves::saveEnded, this, [this](const QString& roleId, bool ok) {
        // StaffRoleSaves is shared by the whole container, so the signal also arrives for other
        // roles and must be filtered. With this as context, Qt drops the connection when the
        // editor goes.
        if (roleId == m_roleId) _saveEnded(ok);
    });
}

// Qt deletes children through their parent, so a kept piece without one would leak. This happens
// to the list when the staff is empty and to both pieces when the role is missing; those with a
// parent are left to Qt, which avoids deleting them twice.
StaffRoleEditor::~StaffRoleEditor() {
    // The pieces kept across rebuilds may be out of the layout at this moment.
    for (QWidget* kept : {static_cast<QWidget*>(m_membersCount), static_cast<QWidget*>(m_members)})
        if (kept && !kept->parent()) delete kept;
}

// Returns nothing while the provider holds no value. Callers treat that like a missing role and do
// nothing or hide the content.
std::optional<StaffRolesData> StaffRoleEditor::_bundle() const {
    const core::AsyncValue<StaffRolesData> value = m_container.read(staffRolesProvider);
    if (!value.hasValue()) return std::nullopt;
    return value.value();
}

// The level chosen but not yet confirmed for an area, or nothing when the stored level is what the
// picker shows.
std::optional<StaffLevel> StaffRoleEditor::levelOverride(const QString& areaKey) const {
    const auto it = m_overrides.constFind(areaKey);
    if (it == m_overrides.constEnd()) return std::nullopt;
    return *it;
}

// Asks the shared queue, not a counter of its own, so saves begun by an earlier editor of the same
// role are counted too.
int StaffRoleEditor::pendingSaves() const { return StaffRoleSaves::of(m_container).pending(m_roleId); }

QString StaffRoleEditor::statusText() const {
    // Pending work wins over "Salvato": with two saves queued, the end of the first does not yet
    // announce success.
    if (pendingSaves() > 0) return QString::fromUtf8("Salvataggio…");
    if (m_saved) return QStringLiteral("Salvato");
    return {};
}

void StaffRoleEditor::_updateStatus() {
    if (!m_status) return;
    const QString text = statusText();
    // Text and palette are written only when they differ, because this runs on every rebuild and
    // every save.
    if (m_status->text() != text) m_status->setText(text);
    const QColor tone = pendingSaves() > 0 ? ClientColors::textTertiary() : ClientColors::success();
    if (m_status->palette().color(QPalette::WindowText) != tone) {
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::WindowText, tone);
        m_status->setPalette(palette);
    }
}

void StaffRoleEditor::refresh() {
    const std::optional<StaffRolesData> bundle = _bundle();
    const std::optional<StaffRole> role = bundle ? bundle->role(m_roleId) : std::nullopt;
    // Hides everything when the role is not in the bundle, for instance after its deletion.
    m_content->setVisible(bool(role));
    _rebuildSections();
}

// Brings the widgets in line with the current bundle plus the local state in m_overrides and
// m_busyMembers. It may run at any time, also with no role, and repeated calls with the same data
// leave the sections standing.
void StaffRoleEditor::_rebuildSections() {
    const std::optional<StaffRolesData> bundle = _bundle();
    const std::optional<StaffRole> role = bundle ? bundle->role(m_roleId) : std::nullopt;
    if (!role) {
        // Keep the pieces that live across rebuilds out of the clearing.
        for (QWidget* kept : {static_cast<QWidget*>(m_membersCount), static_cast<QWidget*>(m_members)}) kept->setParent(nullptr);
        ui::clear(m_areasSlot);
        ui::clear(m_colorSlot);
        ui::clear(m_tailSlot);
        // The slots are now empty, so the keys must be forgotten too. Otherwise a role that comes
        // back unchanged would match its old key and its sections would stay blank.
        m_colourKey.clear();
        m_tailKey.clear();
        return;
    }
    QPointer<StaffRoleEditor> self(this);

    // 2. Colour: built again only when the role's colour changed.
    const QString colourKey = staffRoleHex(role->color);
    if (colourKey != m_colourKey) {
        m_colourKey = colourKey;
        ui::clear(m_areasSlot);
        ui::clear(m_colorSlot);
        m_colorSlot->addWidget(new StaffRoleDot(role->color, 12), 0, Qt::AlignVCenter);
        m_areasSlot->addWidget(new StaffSectionLabel(QStringLiteral("Colore")));
        auto* swatches = new QWidget();
        swatches->setObjectName(QStringLiteral("roleSwatches"));
        auto* flow = new WrapLayout(px(8), px(8), swatches);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QColor& c : staffRolePalette()) {
            // A tap only sends the colour; the ring moves when the bundle returns with it and the
            // key above changes.
            flow->addWidget(new RoleSwatch(c, c.rgba() == role->color.rgba(), [self, c] {
                if (self) self->setColor(c);
            }));
        }
        m_areasSlot->addWidget(swatches);
        m_areasSlot->addSpacing(px(22));
    }

    // 3. Levels.
    _updateStatus();
    for (const StaffArea& area : staffAreas()) {
        // A level whose save is pending covers the stored one. Without this, a bundle brought by
        // another save would flip the picker back to the old level for a moment.
        const StaffLevel shown = m_overrides.contains(area.key) ? m_overrides.value(area.key) : role->levels.level(area.key);
        // The cast holds because the constructor puts nothing but RoleAreaRow objects into
        // m_areaRows.
        if (RoleAreaRow* row = static_cast<RoleAreaRow*>(m_areaRows.value(area.key))) row->setShown(shown);
    }

    // 4. Members: their rows and count follow each reply in place.
    qint64 holders = 0;
    for (const StaffRoleMember& m : bundle->members)
        if (m.roleIds.contains(m_roleId)) ++holders;
    const QString count = staffRoleMembersLabel(holders);
    if (m_membersCount->text() != count) m_membersCount->setText(count);
    QList<StaffRoleMemberList::Row> rows;
    rows.reserve(bundle->members.size());
    // Each role's place in the bundle: a member's other roles are named in bundle order.
    QHash<QString, int> rolePlace;
    rolePlace.reserve(bundle->roles.size());
    for (int i = 0; i < bundle->roles.size(); ++i) rolePlace.insert(bundle->roles.at(i).id, i);
    for (const StaffRoleMember& m : bundle->members) {
        StaffRoleMemberList::Row row;
        row.id = m.id;
        row.name = m.shownName();
        row.ticked = m.roleIds.contains(m_roleId);
        // Half-faded and untappable from toggleMember until that member's save ends, whatever its
        // result.
        row.busy = m_busyMembers.contains(m.id);
        if (!m.approved) {
            row.detail = QStringLiteral("In attesa di approvazione");
        } else {
            QVarLengthArray<int, 4> places;
            for (const QString& id : m.roleIds) {
                const auto at = rolePlace.constFind(id);
                // Skips this role itself, ids the bundle does not know and repeated ids. With
                // bundle order A, this role, C and a member holding C, this role and A, the places
                // are 2 and 0, sorted to 0 and 2, and the detail reads "Anche A, C".
                if (id != m_roleId && at != rolePlace.constEnd() && !places.contains(*at)) places.append(*at);
            }
            std::sort(places.begin(), places.end());
            for (int place : places)
                row.detail += (row.detail.isEmpty() ? QStringLiteral("Anche ") : QStringLiteral(", ")) + bundle->roles.at(place).name;
        }
        rows.append(row);
    }
    m_members->setRows(std::move(rows));

    // 4.–6. Built again only when what they show of the role changed.
    const QString tailKey = QLatin1Char(role->isDefault ? 'd' : '-') + QLatin1Char(bundle->members.isEmpty() ? 'e' : 'm');
    if (tailKey == m_tailKey) {
        // A refused "ruolo dei nuovi" puts the switch back.
        if (m_defaultSwitch && m_defaultSwitch->isOn() != role->isDefault) m_defaultSwitch->setOn(role->isDefault);
        return;
    }
    m_tailKey = tailKey;
    // Both pieces sit inside widgets that the next line clears, so they must be detached first or
    // they would go with them.
    for (QWidget* kept : {static_cast<QWidget*>(m_membersCount), static_cast<QWidget*>(m_members)}) kept->setParent(nullptr);
    ui::clear(m_tailSlot);
    m_tailSlot->addWidget(new StaffSectionLabel(QStringLiteral("Chi ha questo ruolo"), m_membersCount));
    if (bundle->members.isEmpty()) {
        QLabel* none = roleEditorText(QStringLiteral("Non c'è ancora nessuno nello staff. Invitalo dalla sezione Team: partirà dal "
                                                     "ruolo dei nuovi membri."),
                                      13, 400, ClientColors::textSecondary());
        none->setObjectName(QStringLiteral("roleNoMembers"));
        none->setWordWrap(true);
        m_tailSlot->addWidget(none);
    } else {
        m_tailSlot->addWidget(new StaffBox({m_members}, QMargins()));
    }
    m_tailSlot->addSpacing(px(18));

    // 5. Role of new members.
    auto* defaultLine = new QWidget();
    defaultLine->setObjectName(QStringLiteral("roleDefaultLine"));
    auto* dh = new QHBoxLayout(defaultLine);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->setSpacing(px(12));
    auto* dt = new QVBoxLayout();
    dt->setSpacing(px(2));
    dt->addWidget(roleEditorText(QStringLiteral("Ruolo dei nuovi membri"), 14, 600, ClientColors::textPrimary()));
    QLabel* dsub = roleEditorText(role->isDefault ? QStringLiteral("Chi entra nello staff parte da qui. Per cambiare, accendilo su un altro ruolo.")
                                                  : QStringLiteral("Accendilo per far partire da qui chi entra nello staff."),
                                  12, 400, ClientColors::textSecondary());
    dsub->setWordWrap(true);
    dt->addWidget(dsub);
    dh->addLayout(dt, 1);
    auto* toggle = new AppSwitch(role->isDefault);
    toggle->setObjectName(QStringLiteral("roleDefaultSwitch"));
    m_defaultSwitch = toggle;
    // The default role cannot be switched off here, only replaced by turning another role on, so
    // the switch is locked while on.
    toggle->setEnabled(!role->isDefault);
    // Only turning on sends a save. Turning the switch back off after a refusal comes through here
    // with false at most, and does nothing.
    toggle->setOnToggled([self](bool on) {
        if (self && on) self->makeDefault();
    });
    dh->addWidget(toggle, 0, Qt::AlignVCenter);
    m_tailSlot->addWidget(new StaffBox({defaultLine}));
    m_tailSlot->addSpacing(px(18));

    // 6. Duplicate and delete.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    auto* duplicateButton = new AppActionButton(QStringLiteral("Duplica"), [self] {
        if (self) platform::runDetached(self->duplicate());
    }, AppActionVariant::neutral);
    duplicateButton->setObjectName(QStringLiteral("roleDuplicate"));
    duplicateButton->setIcon(AppIcons::copy);
    auto* deleteButton = new AppActionButton(QStringLiteral("Elimina"), [self] {
        if (self) platform::runDetached(self->remove());
    }, AppActionVariant::danger);
    deleteButton->setObjectName(QStringLiteral("roleDelete"));
    deleteButton->setIcon(AppIcons::trash);
    // Matches the check in remove(), which also refuses the default role.
    deleteButton->setEnabledOverride(!role->isDefault);
    buttons->addWidget(duplicateButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch(1);
    m_tailSlot->addLayout(buttons);
    if (role->isDefault) {
        m_tailSlot->addSpacing(px(8));
        QLabel* note = roleEditorText(QStringLiteral("Il ruolo dei nuovi membri non si elimina."), 12, 400, ClientColors::textTertiary());
        note->setObjectName(QStringLiteral("roleDefaultNote"));
        m_tailSlot->addWidget(note);
    }
}

// --- Saves ------------------------------------------------------------------

void StaffRoleEditor::_send(std::function<QCoro::Task<void>()> action, QString failureText, std::function<void(bool)> done) {
    // The common path of every edit: the action goes into the queue under this role's id, a
    // failure is shown as a toast, and done hears whether it went well. A new save withdraws an
    // earlier "Salvato" at once.
    m_saved = false;
    QPointer<StaffRoleEditor> self(this);
    QPointer<QWidget> shownIn(window());
    // The queue outlives this editor: a save that ends after it went still
    // says when it failed, in the window that showed it.
    StaffRoleSaves::of(m_container)
        .enqueue(m_roleId, std::move(action), [self, shownIn, failureText, done](std::exception_ptr failure) {
            if (failure) {
                const QString text = staffRoleError(failure, failureText);
                // The toast goes to the editor if it still exists, else to the window remembered
                // at the start, else to the global one, so a failure is reported in each case.
                if (QWidget* context = self ? static_cast<QWidget*>(self.data()) : shownIn.data())
                    showAppToast(context, text, ToastOptions::errorIf(true));
                else
                    showAppToastGlobal(text, true);
            }
            // done works on the editor's own state, so it is skipped when the editor is gone. It
            // is also optional: setColor passes none.
            if (self && done) done(!failure);
        });
    // After enqueue, so that the pending count can already include this save.
    _updateStatus();
}

void StaffRoleEditor::_saveEnded(bool ok) {
    // Success shows only once nothing else is pending; a failed last save leaves the status empty.
    m_saved = ok && pendingSaves() == 0;
    // Each ended save gets a number so that an older timer cannot cut a newer message short. If
    // saves end well at 0 and 1500 ms, the timer at 2000 ms finds number 2 instead of 1 and does
    // nothing; the one at 3500 ms clears the text.
    const int seq = ++m_savedSeq;
    if (m_saved) {
        QPointer<StaffRoleEditor> self(this);
        core::Clock::instance().singleShot(kRoleSavedMs, this, [self, seq] {
            if (!self || self->m_savedSeq != seq) return;
            self->m_saved = false;
            self->_updateStatus();
        });
    }
    _updateStatus();
}

// Runs when editing ends. An unchanged name sends nothing and an empty one is replaced by the
// stored name, so a role cannot be saved from here without a name.
void StaffRoleEditor::saveName() {
    const std::optional<StaffRolesData> bundle = _bundle();
    const std::optional<StaffRole> role = bundle ? bundle->role(m_roleId) : std::nullopt;
    if (!role) return;
    const QString name = m_name->text().trimmed();
    if (name == role->name) return;
    if (name.isEmpty()) {
        m_name->setText(role->name);
        return;
    }
    // A refusal puts back the name the role had when this save began: an
    // earlier rename still in the queue may have been accepted meanwhile.
    auto before = std::make_shared<QString>(role->name);
    core::ProviderContainer* container = &m_container;
    const QString id = m_roleId;
    QPointer<StaffRoleEditor> self(this);
    // Read when the save starts, not when it is queued. Renaming "Bar" to "Cassa" and then to
    // "Sala", if "Cassa" is accepted and "Sala" refused, brings back "Cassa" and not "Bar". The
    // shared string carries that value from the action to the callback.
    _send([container, id, name, before]() -> QCoro::Task<void> {
              const core::AsyncValue<StaffRolesData> now = container->read(staffRolesProvider);
              if (now.hasValue())
                  if (const std::optional<StaffRole> stored = now.value().role(id)) *before = stored->name;
              StaffRolesNotifier::RoleChange change;
              change.name = name;
              co_await container->notifier(staffRolesProvider).updateRole(id, change);
          },
          QStringLiteral("Nome non salvato"), [self, before](bool ok) {
              if (self && !ok) self->m_name->setText(*before);
          });
}

void StaffRoleEditor::setLevel(const QString& areaKey, StaffLevel level) {
    // Set before the rebuild so that the picker shows the choice at once instead of waiting for
    // the reply.
    m_overrides.insert(areaKey, level);
    _rebuildSections();
    core::ProviderContainer* container = &m_container;
    const QString id = m_roleId;
    QPointer<StaffRoleEditor> self(this);
    _send([container, id, areaKey, level]() -> QCoro::Task<void> {
              // The change carries only the touched area, so edits to two areas do not send each
              // other's levels.
              StaffLevelMap one;
              one.set(areaKey, level);
              StaffRolesNotifier::RoleChange change;
              change.levels = one;
              co_await container->notifier(staffRolesProvider).updateRole(id, change);
          },
          QStringLiteral("Permesso non salvato"), [self, areaKey, level](bool) {
              if (!self) return;
              const auto it = self->m_overrides.constFind(areaKey);
              // Drops the override only if it is still the level this save carried. After choosing
              // "Vede" and then "Modifica", the end of the first save finds "Modifica" and leaves
              // it. The result does not matter: after a refusal the picker falls back to the
              // stored level.
              if (it != self->m_overrides.constEnd() && *it == level) {
                  self->m_overrides.remove(areaKey);
                  self->_rebuildSections();
              }
          });
}

// Nothing is changed on screen ahead of the reply, so a refusal has nothing to put back and no
// done callback is needed.
void StaffRoleEditor::setColor(const QColor& color) {
    core::ProviderContainer* container = &m_container;
    const QString id = m_roleId;
    _send([container, id, color]() -> QCoro::Task<void> {
              StaffRolesNotifier::RoleChange change;
              change.color = color;
              co_await container->notifier(staffRolesProvider).updateRole(id, change);
          },
          QStringLiteral("Colore non salvato"));
}

// Sends isDefault as true and has no counterpart for false: a role stops being the default when
// another takes its place.
void StaffRoleEditor::makeDefault() {
    core::ProviderContainer* container = &m_container;
    const QString id = m_roleId;
    QPointer<StaffRoleEditor> self(this);
    _send([container, id]() -> QCoro::Task<void> {
              StaffRolesNotifier::RoleChange change;
              change.isDefault = true;
              co_await container->notifier(staffRolesProvider).updateRole(id, change);
          },
          QStringLiteral("Modifica non salvata"), [self](bool ok) {
              // The user has already moved the switch while the role's data stayed the same, so
              // the tail key still matches and the rebuild takes the branch that resets the switch
              // in place.
              if (self && !ok) self->_rebuildSections();  // the switch goes back off
          });
}

void StaffRoleEditor::toggleMember(const QString& memberId) {
    const std::optional<StaffRolesData> bundle = _bundle();
    // One change per member at a time. The save sends the member's full role list, so a second one
    // computed from the old bundle would undo the first.
    if (!bundle || m_busyMembers.contains(memberId)) return;
    const std::optional<StaffRoleMember> member = bundle->member(memberId);
    if (!member) return;
    // No list comes back when the toggle is refused, and the refusal text is about the member's
    // last role. This is settled before anything is marked busy or sent.
    const std::optional<QStringList> next = staffRolesAfterToggle(*bundle, *member, m_roleId);
    if (!next) {
        showAppToast(this, kStaffLastRoleRefusal, ToastOptions::errorIf(true));
        return;
    }
    // Marked before the rebuild, so the row fades and stops taking taps at once.
    m_busyMembers.insert(memberId);
    _rebuildSections();
    core::ProviderContainer* container = &m_container;
    const QStringList roleIds = *next;
    QPointer<StaffRoleEditor> self(this);
    _send([container, memberId, roleIds]() -> QCoro::Task<void> {
              co_await container->notifier(staffRolesProvider).setMemberRoles(memberId, roleIds);
          },
          QStringLiteral("Ruolo non assegnato"), [self, memberId](bool) {
              if (!self) return;
              // Cleared after success and failure alike; otherwise a refused change would leave
              // the row locked. The tick then follows whatever the bundle holds.
              self->m_busyMembers.remove(memberId);
              self->_rebuildSections();
          });
}

// Queues the creation and finishes without waiting for it; the outcome arrives in the callback.
// The copy's name is chosen from the bundle as it stands at the tap.
QCoro::Task<void> StaffRoleEditor::duplicate() {
    const std::optional<StaffRolesData> bundle = _bundle();
    const std::optional<StaffRole> role = bundle ? bundle->role(m_roleId) : std::nullopt;
    if (!role) co_return;
    const QString name = staffRoleDuplicateName(*bundle, role->name);
    core::ProviderContainer* container = &m_container;
    const QString from = m_roleId;
    // Written by the action and read by the callback, which run separately, so the id lives in a
    // shared string owned by both.
    auto newId = std::make_shared<QString>();
    QPointer<StaffRoleEditor> self(this);
    _send([container, name, from, newId]() -> QCoro::Task<void> {
              *newId = co_await container->notifier(staffRolesProvider).createRole(name, from);
          },
          QStringLiteral("Ruolo non duplicato"), [self, newId](bool ok) {
              // Opening the copy needs an editor that still exists, a successful save and a real
              // id; if one is missing, the callback is not called.
              if (self && ok && !newId->isEmpty() && self->m_onDuplicated) self->m_onDuplicated(*newId);
          });
}

// Asks first, then queues the deletion. The texts use the bundle read before the dialog opened, so
// the number of affected members is the one from that moment.
QCoro::Task<void> StaffRoleEditor::remove() {
    const std::optional<StaffRolesData> bundle = _bundle();
    const std::optional<StaffRole> role = bundle ? bundle->role(m_roleId) : std::nullopt;
    if (!role || role->isDefault) co_return;
    QLabel* body = roleEditorText(staffRoleDeleteBody(*bundle, m_roleId), 13.5, 400, ClientColors::textSecondary());
    body->setObjectName(QStringLiteral("roleDeleteBody"));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("roleDeleteCancel"));
        auto* confirm = new AppActionButton(QStringLiteral("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("roleDeleteConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    const QString title = staffRoleDeleteTitle(role->name);
    QPointer<StaffRoleEditor> self(this);
    const std::optional<bool> yes = co_await showAppDialog<bool>(this, title, body, std::move(options));
    // The editor may have gone while the dialog was open, so this check must come before any use
    // of its members. Closing without an answer counts the same as "Annulla".
    if (!self || !yes || !*yes) co_return;
    core::ProviderContainer* container = &m_container;
    const QString id = m_roleId;
    // Copied because the toast is shown after the deletion, when the name can no longer be looked
    // up in the bundle.
    const QString roleName = role->name;
    self->_send([container, id]() -> QCoro::Task<void> { co_await container->notifier(staffRolesProvider).deleteRole(id); },
                QStringLiteral("Ruolo non eliminato"), [self, roleName](bool ok) {
                    // After a failure _send has already shown its toast, and the editor stays open
                    // on the role.
                    if (!self || !ok) return;
                    showAppToastGlobal(QStringLiteral("Ruolo ") + roleQuoted(roleName) + QStringLiteral(" eliminato"));
                    // Comes last, since the owner of the callback may take the editor away and
                    // nothing after it touches the editor.
                    if (self->m_onDeleted) self->m_onDeleted();
                });
}
