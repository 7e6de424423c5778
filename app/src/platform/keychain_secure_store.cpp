#include "platform/keychain_secure_store.h"

#include <QMetaObject>
#include <memory>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// Prepares a job of the keychain: owned by the caller, never in clear.
template <typename JobT>
std::unique_ptr<JobT> makeKeychainJob(const QString& service, const QString& key) {
    auto job = std::make_unique<JobT>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end. The start is queued so that the
// awaiter is connected to finished() before the job can emit it.
QCoro::Task<void> runKeychainJob(QKeychain::Job* job) {
    QMetaObject::invokeMethod(job, [job] { job->start(); }, Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}

// The message names the operation and the key, never the value.
[[noreturn]] void failKeychainJob(const char* operation, const QString& key, const QKeychain::Job& job) {
    throw SecureStoreError(QStringLiteral("keychain: %1 \"%2\" failed (%3): %4")
                               .arg(QLatin1StringView(operation), key, QString::number(int(job.error())),
                                    job.errorString()));
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(const QString& service) : m_service(service) {}

// Each operation copies its arguments before the first suspension: the
// caller's references need not outlive it.

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString& keyRef) {
    const QString key = keyRef;
    const auto job = makeKeychainJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await runKeychainJob(job.get());
    switch (job->error()) {
    case QKeychain::NoError: co_return job->textData();
    case QKeychain::EntryNotFound: co_return std::nullopt;
    default: failKeychainJob("reading", key, *job);
    }
}

QCoro::Task<void> KeychainSecureStore::write(const QString& keyRef, const QString& value) {
    const QString key = keyRef;
    const auto job = makeKeychainJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await runKeychainJob(job.get());
    if (job->error() != QKeychain::NoError) failKeychainJob("writing", key, *job);
}

QCoro::Task<void> KeychainSecureStore::remove(const QString& keyRef) {
    const QString key = keyRef;
    const auto job = makeKeychainJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runKeychainJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) failKeychainJob("removing", key, *job);
}

}  // namespace platform
