/*
 * Every operation first appends itself to the call list, then lets maybeFail throw, and only after
 * that changes state. A refused call is therefore still listed, while the maps, the counter and
 * the default action stay as they were. The exception is raised inside a coroutine, so it travels
 * in the returned task and reaches whoever awaits it.
 */
#include "support/fake_notification_center.h"

#include <stdexcept>

namespace testsupport {

void FakeNotificationCenter::maybeFail(const QString& kind) {
    // An unknown kind is inserted with 0 here, so nothing fails unless failNext asked for it.
    int& left = m_failures[kind];
    if (left <= 0) return;
    --left;
    throw std::runtime_error(QString(kind + QStringLiteral(" refused")).toStdString());
}

QCoro::Task<void> FakeNotificationCenter::initialize(QString defaultActionName) {
    calls.append(QStringLiteral("initialize"));
    maybeFail(QStringLiteral("initialize"));
    ++initializeCount;
    defaultAction = defaultActionName;
    co_return;
}

QCoro::Task<void> FakeNotificationCenter::show(platform::LocalNotice notice) {
    calls.append(QStringLiteral("show %1").arg(notice.id));
    maybeFail(QStringLiteral("show"));
    shown.insert(notice.id, notice);
    co_return;
}

QCoro::Task<void> FakeNotificationCenter::schedule(platform::LocalNotice notice, QDateTime at) {
    calls.append(QStringLiteral("schedule %1").arg(notice.id));
    maybeFail(QStringLiteral("schedule"));
    scheduled.insert(notice.id, {notice, at});
    co_return;
}

QCoro::Task<void> FakeNotificationCenter::cancel(qint64 id) {
    calls.append(QStringLiteral("cancel %1").arg(id));
    maybeFail(QStringLiteral("cancel"));
    shown.remove(id);
    scheduled.remove(id);
    co_return;
}

void FakeNotificationCenter::click(qint64 id) {
    // An id that is merely scheduled is ignored, as is a cancelled one.
    if (shown.contains(id)) Q_EMIT tapped(shown.value(id).payload);
}

}  // namespace testsupport
