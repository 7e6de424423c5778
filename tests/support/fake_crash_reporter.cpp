/*
 * Keeps each call's name in one shared log and its arguments in fields, so that a test can check
 * both order and content.
 */
#include "fake_crash_reporter.h"

#include <stdexcept>

namespace testsupport {

void FakeCrashReporter::recordError(const platform::CrashReport& report) {
    m_calls.append(QStringLiteral("recordError"));
    m_reports.append(report);
}

void FakeCrashReporter::setUserIdentifier(const QString& identifier) {
    m_calls.append(QStringLiteral("setUserIdentifier"));
    m_userIdentifier = identifier;
}

void FakeCrashReporter::setCustomKey(const QString& key, const QString& value) {
    m_calls.append(QStringLiteral("setCustomKey"));
    m_customKeys.insert(key, value);
}

QCoro::Task<void> FakeCrashReporter::setCrashlyticsCollectionEnabled(bool enabled) {
    // The call is logged before the failure is thrown, so a refused switch still shows in the log
    // and leaves the stored state as it was.
    m_calls.append(QStringLiteral("setCrashlyticsCollectionEnabled"));
    if (m_collectionFailure) throw std::runtime_error(m_collectionFailure->toStdString());
    m_collectionEnabled = enabled;
    co_return;
}

}  // namespace testsupport
