#pragma once
// Another member's profile in a bottom sheet (a centred card on wide
// windows): picture, name, user name, streak and gems, the text they wrote
// about themselves. The profile loads first; a failed load shows the toast
// "Errore caricamento profilo" and no sheet.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

QCoro::Task<void> showMemberProfileSheet(QWidget* context, core::ProviderContainer& container, QString userId);
