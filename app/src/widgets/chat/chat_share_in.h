#pragma once
// Content another application handed over through the system's share
// function: texts and links go as one plain message, photos and videos and
// documents as chat uploads, to every person picked in the forward picker
// (one-to-one chats only). Photos over 1 MiB are compressed off the UI
// thread first; a video gets a still of its first frame when one can be
// made. One toast counts every item sent and not sent, with the last
// failure's reason.

#include "models/shared_cards.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

QCoro::Task<void> showIncomingSharePicker(QWidget* context, core::ProviderContainer& container,
                                          QList<shared_cards::ShareInItem> items);
