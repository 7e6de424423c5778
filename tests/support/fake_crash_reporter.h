#pragma once
// A crash reporter a test inspects: records every report, the user
// identifier and custom keys, and can make switching collection on fail.

#include "platform/crash_reporting.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <optional>

namespace testsupport {

class FakeCrashReporter final : public platform::CrashReporter {
public:
    bool isAvailable() const override { return true; }
    void recordError(const platform::CrashReport& report) override;
    void setUserIdentifier(const QString& identifier) override;
    void setCustomKey(const QString& key, const QString& value) override;
    QCoro::Task<void> setCrashlyticsCollectionEnabled(bool enabled) override;

    // While set, setCrashlyticsCollectionEnabled throws std::runtime_error(message).
    void setCollectionFailure(std::optional<QString> message) { m_collectionFailure = std::move(message); }

    const QList<platform::CrashReport>& reports() const { return m_reports; }
    std::optional<QString> userIdentifier() const { return m_userIdentifier; }
    const QMap<QString, QString>& customKeys() const { return m_customKeys; }
    std::optional<bool> collectionEnabled() const { return m_collectionEnabled; }
    // "recordError", "setUserIdentifier", "setCustomKey", "setCrashlyticsCollectionEnabled" in call order.
    const QStringList& calls() const { return m_calls; }

private:
    QList<platform::CrashReport> m_reports;
    std::optional<QString> m_userIdentifier;
    QMap<QString, QString> m_customKeys;
    std::optional<bool> m_collectionEnabled;
    std::optional<QString> m_collectionFailure;
    QStringList m_calls;
};

}  // namespace testsupport
