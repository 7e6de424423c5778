#include "platform/firebase_app.h"

namespace platform {

QCoro::Task<void> DefaultFirebaseApp::initializeApp() {
    throw FirebaseError("Firebase is not available on this platform");
    co_return;
}

FirebaseApp& firebaseApp() {
    static auto* app = new DefaultFirebaseApp();  // lives for the whole process
    return *app;
}

}  // namespace platform
