#pragma once
// Finished workouts whose save the backend never confirmed (the program
// ended, crashed or lost the reply while the completion was out) are sent
// again in the background after the same account signs in: each stored
// record once per run, with its own payload and idempotency key. A 2xx
// removes the stored copy, a definite refusal drops the record (the copy
// stays, so the next opening of that workout lets the user change it), and
// anything else keeps it for the next start or the player's "Riprova".
// Another account's records are never read or sent.

#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

class QObject;
namespace core {
class ProviderContainer;
}
namespace workout {
struct PendingFinish;
}

// Sends a finished session on its road and throws the request's error. True
// when the solo road put it in the durable request queue instead.
QCoro::Task<bool> sendPendingFinish(core::ProviderContainer& container, workout::PendingFinish pending);

// A definite refusal: the same payload will never be taken (a 4xx other
// than 401, 408 and 429). Anything else may have reached the backend or may
// be taken later.
bool isFinalFinishRefusal(std::exception_ptr error);

struct StoredFinishReport {
    int confirmed = 0;
    int refused = 0;
    int kept = 0;
    QStringList refusals;  // the backend's words for each refusal
};

// True when `userId` has stored records not yet tried in this run: only then
// is a resend worth waking up for.
bool hasStoredFinishesToSend(core::ProviderContainer& container, const QString& userId, const QSet<QString>& tried);

// Sends the stored records of `userId` not yet tried in this run (`tried`
// holds the entry keys already taken). Stops when `context` goes or another
// account is signed in.
QCoro::Task<StoredFinishReport> resendStoredFinishes(core::ProviderContainer& container, QObject* context,
                                                     QString userId, std::shared_ptr<QSet<QString>> tried);
