// The keychain module's store (platform/keychain_secure_store): QtKeychain's
// jobs, run on a thread of the store's own.

#include "platform/secure_store.h"

#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QCoreApplication>
#include <QThread>

#include <qcoro/qcorofuture.h>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

class QtKeychainStore final : public SecureStore {
public:
    explicit QtKeychainStore(const QString& service) : m_service(service) {}

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

    struct Outcome;
    enum class Operation { read, write, remove };

private:
    QCoro::Task<Outcome> runOnKeychainThread(Operation operation, QString key, QString value);

    QString m_service;
};

struct QtKeychainStore::Outcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

const char* operationName(QtKeychainStore::Operation operation) {
    switch (operation) {
    case QtKeychainStore::Operation::read: return "reading";
    case QtKeychainStore::Operation::write: return "writing";
    case QtKeychainStore::Operation::remove: return "removing";
    }
    return "using";
}

// Prepares a job of the keychain, never in clear, on the keychain thread.
QKeychain::Job* makeKeychainJob(QtKeychainStore::Operation operation, const QString& service, const QString& key,
                                const QString& value) {
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case QtKeychainStore::Operation::read: job = new QKeychain::ReadPasswordJob(service); break;
    case QtKeychainStore::Operation::write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case QtKeychainStore::Operation::remove: job = new QKeychain::DeletePasswordJob(service); break;
    }
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// The message names the operation and the key, never the value.
[[noreturn]] void failKeychainJob(QtKeychainStore::Operation operation, const QString& key,
                                  const QtKeychainStore::Outcome& outcome) {
    throw SecureStoreError(QStringLiteral("keychain: %1 \"%2\" failed (%3): %4")
                               .arg(QLatin1StringView(operationName(operation)), key, QString::number(int(outcome.error)),
                                    outcome.errorString));
}

// The keychain's thread, with an object of its own that the jobs are made
// from. Both last until the application ends; a job still under way then is
// dropped and its caller answered with a failure.
QObject* keychainThreadAnchor() {
    static QObject* anchor = [] {
        static QThread* thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        auto* object = new QObject;
        object->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, object, &QObject::deleteLater);
        thread->start();
        qAddPostRoutine([] {
            thread->quit();
            thread->wait();
        });
        return object;
    }();
    return anchor;
}

// Each operation copies its arguments before the first suspension: the
// caller's references need not outlive it.

QCoro::Task<QtKeychainStore::Outcome> QtKeychainStore::runOnKeychainThread(Operation operation, QString key,
                                                                                   QString value) {
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> answer = promise->future();
    promise->start();
    // The job is made, started and ended on the keychain's thread; only its outcome crosses back.
    QObject* anchor = keychainThreadAnchor();
    QMetaObject::invokeMethod(
        anchor,
        [anchor, promise, operation, service = m_service, key, value] {
            QKeychain::Job* job = makeKeychainJob(operation, service, key, value);
            job->setParent(anchor);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise, job, operation] {
                Outcome outcome{job->error(), job->errorString(), {}};
                if (operation == Operation::read && job->error() == QKeychain::NoError)
                    outcome.text = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
                promise->addResult(std::move(outcome));
                promise->finish();
                job->deleteLater();
            });
            job->start();
        },
        Qt::QueuedConnection);
    const QFuture<void> done(answer);
    co_await done;
    if (answer.resultCount() == 0) co_return Outcome{QKeychain::OtherError, QStringLiteral("the keychain was closed"), {}};
    co_return answer.result();
}

QCoro::Task<std::optional<QString>> QtKeychainStore::read(const QString& keyRef) {
    const QString key = keyRef;
    const Outcome outcome = co_await runOnKeychainThread(Operation::read, key, {});
    switch (outcome.error) {
    case QKeychain::NoError: co_return outcome.text;
    case QKeychain::EntryNotFound: co_return std::nullopt;
    default: failKeychainJob(Operation::read, key, outcome);
    }
}

QCoro::Task<void> QtKeychainStore::write(const QString& keyRef, const QString& valueRef) {
    const QString key = keyRef;
    const Outcome outcome = co_await runOnKeychainThread(Operation::write, key, valueRef);
    if (outcome.error != QKeychain::NoError) failKeychainJob(Operation::write, key, outcome);
}

QCoro::Task<void> QtKeychainStore::remove(const QString& keyRef) {
    const QString key = keyRef;
    const Outcome outcome = co_await runOnKeychainThread(Operation::remove, key, {});
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        failKeychainJob(Operation::remove, key, outcome);
}

}  // namespace

}  // namespace platform

extern "C" Q_DECL_EXPORT platform::SecureStore* movaraCreateKeychainStore(const QString& service) {
    return new platform::QtKeychainStore(service);
}
