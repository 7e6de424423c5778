/*
 * Climbs the parents of a widget to the nearest dialog box and toggles its close button; without a
 * box nothing changes.
 */
#include "widgets/dialog_close_control.h"

#include "widgets/app_dialogs.h"

#include <QWidget>

void showDialogCloseControl(QWidget* inside, bool shown) {
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w; w = w->parentWidget()) {
        auto* box = qobject_cast<AppDialogBox*>(w);
        if (!box) continue;
        if (QWidget* close = box->findChild<QWidget*>(QStringLiteral("appCloseButton"))) close->setVisible(shown);
        return;
    }
}
