#pragma once
// The small views of the trainer library that several of its parts share:
// the sheet wrapper (a centred card on every width unless asked otherwise),
// the action line, the meta chip, the empty-list holder, the action sheet
// made of action lines, the folder deletion question and the folder and
// split pick sheets.

#include "icons/app_glyph.h"
#include "widgets/app_button.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace library_sheets {

// A full-width row: icon and label in the colour (the strong ink when none);
// a tap anywhere on it, Return or Space (or a screen reader's press: it is a
// push button named by its label) runs the action.
class ActionRow : public KitPressable {
    Q_OBJECT
public:
    ActionRow(const AppGlyph& icon, const QString& label, std::optional<QColor> color, std::function<void()> onTap,
              QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString accessibleLabel() const override { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;
    // The row draws its own ring while it has the focus.
    bool paintsOwnFocusRing() const override { return true; }

private:
    AppGlyph m_icon;
    QString m_label;
    QColor m_color;
};

// A small muted icon and text.
QWidget* metaChip(const AppGlyph& icon, const QString& text, QWidget* parent = nullptr);
// A list that always scrolls, holding the element centred with wide margins.
QWidget* emptyTabNote(QWidget* element, QWidget* parent = nullptr);

struct Action {
    QString label;
    AppGlyph icon;
    std::optional<QColor> color;
    QString key;
};
// The title (18 px bold) and one action line per action; the chosen key,
// none when dismissed.
QCoro::Task<std::optional<QString>> showActionSheet(QWidget* context, QString title, QList<Action> actions);

// The deletion question of folders: none (cancelled), false (the folders
// only) or true (also the items inside, with the mark on).
QCoro::Task<std::optional<bool>> confirmFoldersDelete(QWidget* context, int inside, QString what, QString keepNote, QString title);

// The folder pick sheet ("Aggiungi" / "Salta"): the chosen ids in the order
// they entered the selection; none for "Salta" or a dismissal.
QCoro::Task<std::optional<QStringList>> pickFoldersSheet(QWidget* context, QList<QJsonObject> folders, QStringList preselected,
                                                         QString title);
// The split pick sheet ("Salva").
QCoro::Task<std::optional<QStringList>> pickSplitsSheet(QWidget* context, QList<QJsonObject> splits, QStringList preselected,
                                                        QString title);

}  // namespace library_sheets
