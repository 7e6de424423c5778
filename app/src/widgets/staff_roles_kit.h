#pragma once
// The pieces that show a staff member's roles and rights, shared by the
// desk's own-roles card, a team member's sheet and the role editor:
// - StaffRoleChip: a pill 30 px high with the role's colour dot (8 px) and
//   name (13 px, 600); selected: tinted with its colour (14 %) and a 55 %
//   border, the text in the main colour; otherwise no fill, the control
//   border, the dot at 45 % and dim text. With a tap action it shows the
//   click cursor.
// - StaffPermissionSummary: up to three lines, "Modifica" (accent), "Vede"
//   and "Non vede" (dim) in a 72 px column, each followed by the areas at
//   that level in the areas' order; a level without areas takes no line.
// - StaffRoleDot, StaffSectionLabel, StaffBox: a filled dot, a section
//   title with an optional trailing view, a rounded box whose children are
//   split by hairlines.
// - StaffLevelPicker: the three levels side by side (78 × 32 segments); the
//   selected one has no tap action.
// - staffRolesAfterToggle and staffRoleError: a member's role list after one
//   role is switched, and the text of a failed roles request.

#include "models/staff_permissions.h"
#include "widgets/kit_accessible.h"

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;
#include <exception>
#include <functional>
#include <optional>

class StaffRoleChip : public QWidget {
    Q_OBJECT
public:
    StaffRoleChip(const QString& name, const QColor& color, bool selected, std::function<void()> onTap = {},
                  QWidget* parent = nullptr);

    QString name() const { return m_name; }
    bool selected() const { return m_selected; }
    bool tappable() const { return bool(m_onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    bool m_selected;
    std::function<void()> m_onTap;
};

class StaffPermissionSummary : public QWidget {
    Q_OBJECT
public:
    explicit StaffPermissionSummary(const StaffLevelMap& levels, QWidget* parent = nullptr);

    // The lines shown, as "Modifica: Clienti, Ingressi".
    QStringList lines() const { return m_lines; }
    // The label of an area key ("Clienti", … "Profilo palestra"); the key itself when unknown.
    static QString areaLabel(const QString& key);
    // The summary's word for a level: "Modifica", "Vede", "Non vede".
    static QString levelLabel(StaffLevel level);

private:
    QStringList m_lines;
};

class StaffRoleDot : public QWidget {
    Q_OBJECT
public:
    StaffRoleDot(const QColor& color, double size, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    // Repaints only when the colour changed.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

// The label (12.5 px, 700, secondary colour) and the trailing view at the right; 8 px below.
class StaffSectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit StaffSectionLabel(const QString& label, QWidget* trailing = nullptr, QWidget* parent = nullptr);
};

// Radius 14, the ink at 2.5 %, the theme's border; children at full width,
// each inside `insets` (logical px), a hairline between two of them.
class StaffBox : public QWidget {
    Q_OBJECT
public:
    explicit StaffBox(const QList<QWidget*>& children, QMargins insets = QMargins(14, 12, 14, 12), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_look;
    QString m_lookKey;
};

// For a screen reader three radio buttons named by the area's label and the
// level ("Clienti: Vede"), the selected one checked, pressed as a tap.
class StaffLevelPicker : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    StaffLevelPicker(StaffLevel level, std::function<void(StaffLevel)> onChanged, QWidget* parent = nullptr);
    StaffLevel level() const { return m_level; }
    // Shows another selected level (an owner's view that follows a new bundle).
    void setLevel(StaffLevel level) {
        if (level == m_level) return;
        m_level = level;
        update();
    }
    // What a tap on a segment does (nothing on the selected one).
    void tapSegment(StaffLevel level);
    // The picker's word for a level: "No", "Vede", "Modifica".
    static QString pickerLabel(StaffLevel level);
    QSize sizeHint() const override;

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Grouping; }
    int accessibleItemCount() const override { return 3; }
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picker as it looks at its level (what the kept copy is drawn from).
    void paintLook(QPainter& p) const;

    StaffLevel m_level;
    std::function<void(StaffLevel)> m_onChanged;
};

// The member's role ids after the role is switched: added at the end, or
// removed; removing the only role gives the bundle's default role alone
// when that is another role; none when the member would keep no role.
std::optional<QStringList> staffRolesAfterToggle(const StaffRolesData& bundle, const StaffRoleMember& member,
                                                 const QString& roleId);
// The refusal shown when staffRolesAfterToggle answers none.
inline const QString kStaffLastRoleRefusal =
    QStringLiteral("Ogni membro dello staff ha almeno un ruolo: dagliene un altro prima di togliere questo.");
// The reply's "detail" as text when the failure is an HTTP reply whose body
// is a map holding a non-null "detail"; the fallback otherwise.
QString staffRoleError(std::exception_ptr error, const QString& fallback);
