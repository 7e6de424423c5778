#pragma once
// The pieces that show a staff member's roles and rights:
// - StaffRoleChip: a rounded chip 30 px high with the role's colour dot and
//   name; a selected chip is tinted with its colour (14 %) with a 55 % border,
//   others have a plain border and dimmed text; with a tap action it shows
//   the click cursor.
// - StaffPermissionSummary: up to three lines, "Modifica", "Vede" and "Non
//   vede", each with the areas at that level in the areas' order; a level
//   without areas takes no line.

#include "models/staff_permissions.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class StaffRoleChip : public QWidget {
    Q_OBJECT
public:
    StaffRoleChip(const QString& name, const QColor& color, bool selected, std::function<void()> onTap = {},
                  QWidget* parent = nullptr);

    QString name() const { return m_name; }
    bool selected() const { return m_selected; }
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

private:
    QStringList m_lines;
};
