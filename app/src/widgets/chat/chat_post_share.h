#pragma once
// Sending a community post into chats: the forward picker in its grid with
// a note and two side actions ("Copia link", "Condividi"); each chosen chat
// gets a "post" message linking to the post ("kalvo://post/<id>"), then the
// note as a plain message. The sends run one after another, never stop at a
// failure and end in one toast that counts the chats reached, the ones not
// reached and the notes that did not go. A post message queued offline is
// mirrored in the local store with the preview "📌 Post".

#include <QJsonObject>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

// shareExternally: the caller's own sharing of the post's link outside the app.
QCoro::Task<void> sendPostToChat(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                 std::function<void()> shareExternally);
