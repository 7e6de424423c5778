#pragma once
// The action of the "Continua con Apple" button: it makes the raw nonce, asks
// the Apple sign-in layer for a credential carrying the nonce's SHA-256 digest
// and hands the identity token, the name and the raw nonce to
// `AuthNotifier::loginWithApple`.

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

// Toasts go to `context` while it is shown; never throws.
QCoro::Task<void> signInWithApple(QWidget* context, core::ProviderContainer& container);
