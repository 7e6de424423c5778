#pragma once
// The small pieces of the list sheets and panel bodies (the chat's, the
// booking's, the social, gym and membership sheets): the grab handle, the
// sheet title, the placeholder of an empty list, a toast shortcut, a sheet
// confined to one pane and the filled, pill and row buttons.

#include "widgets/app_button.h"

#include <QString>
#include <QVariant>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace chat_sheet {

// The kit's grab handle (sheetDragHandle), centred, then 16 px of space.
QWidget* sheetHandle();
// The title at 18 px bold in the primary text colour, then 16 px.
QWidget* sheetTitle(const QString& title);
// The icon (48 px) and the text, centred at the top of the area, 40 px in;
// the column fills the height it gets. icon: a name of the icon set.
QWidget* emptyState(const QString& text, const QString& icon);
// A toast with the text as given.
void showSnack(QWidget* context, const QString& message, bool isError = false);
// While a sheet saves, closing it without its answer (a tap beside it,
// Escape, dragging it down) is refused and says why; nothing half saved is
// left behind.
void holdWhileSaving(QWidget* sheet, bool saving);

// Shows child in a sheet over the pane of `pane` only (a scrim over exactly
// the pane, the sheet rising from its bottom over 240 ms, at most maxWidth
// wide, white or near-black with top corners of 24). Widgets inside close it
// with OverlayRoute::pop; the value, or none when dismissed.
QCoro::Task<std::optional<QVariant>> showConfinedSheet(QWidget* pane, QWidget* child, double maxWidth);

// The full-width filled button of the chat's sheets ("Crea sondaggio",
// "Inoltra", "Crea gruppo"…): the accent with white text, 46 px high, radius
// 14; while off the accent at 30 %; while busy a 20 px spinner instead of the
// label, and presses are ignored.
class FilledButton : public KitPressable {
    Q_OBJECT
public:
    FilledButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isActive() const override { return m_on && !m_busy && hasPressAction(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
    bool m_on = true;
    bool m_busy = false;
    int m_step = 0;
    class QTimer* m_spin = nullptr;
};

// A capsule of an icon and a label on a light tint of its colour (the pills
// of the contact card and the group sheet); none: the accent.
class PillButton : public KitPressable {
    Q_OBJECT
public:
    PillButton(const QString& icon, const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QString m_label;
};

// A row of a list sheet: a leading icon, a label, one tap target (the mute
// picker, the member actions); danger draws both in the danger colour.
class ListRow : public KitPressable {
    Q_OBJECT
public:
    ListRow(const QString& icon, const QString& label, std::function<void()> onPressed, bool danger = false,
            QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QString m_label;
    bool m_danger;
};

}  // namespace chat_sheet
