#pragma once
// Our layer for the Firebase app that crash reporting and remote
// configuration hang on. This platform has no Firebase: the default app
// reports itself unavailable, so start-up logs the failed initialisation,
// crash reporting falls back to the contained hook and remote configuration
// keeps its in-app defaults.

#include <QString>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

class FirebaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FirebaseApp {
public:
    virtual ~FirebaseApp() = default;
    // Initialises the default app; raises FirebaseError when it cannot.
    virtual QCoro::Task<void> initializeApp() = 0;
    // Whether an app has been initialised.
    virtual bool hasApp() const = 0;
};

class DefaultFirebaseApp final : public FirebaseApp {
public:
    QCoro::Task<void> initializeApp() override;
    bool hasApp() const override { return false; }
};

// The process's Firebase layer (a DefaultFirebaseApp).
FirebaseApp& firebaseApp();

}  // namespace platform
