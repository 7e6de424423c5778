/*
 * Arms a fake backend to lose one reply, then judges the program by what reached that backend. The
 * constructor notes how many requests were sent and keys applied so far, and the later checks
 * count only from there. A test therefore builds the object before the program sends, reads the
 * key while a single request is out, and calls one of the two settling checks after the lookup.
 * The title reader is separate and looks only at the window.
 */
#include "support/lost_reply.h"

#include "support/fake_backend.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

QString purchaseModalTitle(const QWidget* window) {
    if (!window) return {};
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || (w->objectName() != QLatin1String("purchaseResultModal") && w->objectName() != QLatin1String("purchaseSuccessModal")))
            continue;
        // The title as its dialog shows it: the dialog, with its message and
        // buttons, is on show, not only the modal that will hold it.
        for (const QLabel* title : w->findChildren<QLabel*>(QStringLiteral("appDialogTitle")))
            if (title->isVisible()) return title->text();
    }
    return {};
}

LostReply::LostReply(fake::FakeBackend& backend, QString method, QString path, Way way)
    : m_backend(backend), m_method(std::move(method)), m_path(std::move(path)), m_way(way) {
    // Both counts are taken before the fault is armed; they are the baseline of each later check,
    // so earlier traffic on the same path does not disturb them.
    m_sentBefore = m_backend.count(m_method, m_path);
    m_appliedBefore = m_backend.appliedKeys(m_method, m_path);
    switch (m_way) {
    case Way::droppedAfterApplying: m_backend.faultAfterApplying(m_method, m_path, fake::AfterApply::drop); break;
    case Way::badGatewayAfterApplying: m_backend.faultAfterApplying(m_method, m_path, fake::AfterApply::badGateway); break;
    case Way::droppedBeforeHandling: m_backend.script(m_method, m_path, fake::Reply::dropped(), 1); break;
    }
}

QJsonObject LostReply::onlyRequest() const {
    // With two requests sent before arming and three now, only the third is left here.
    const QList<fake::RecordedRequest> sent = m_backend.requests(m_method, m_path).mid(m_sentBefore);
    EXPECT_EQ(sent.size(), 1) << "one request before the lookup: " << m_path.toStdString();
    // The expectation above does not stop the test, so a wrong count still returns, with an empty
    // object whose key reads as empty.
    return sent.size() == 1 ? sent.first().jsonObject() : QJsonObject();
}

QString LostReply::onlyKeySent() const { return onlyRequest().value(QLatin1String("idempotency_key")).toString(); }

void LostReply::expectSettledWith(const QString& key) const {
    const QList<fake::RecordedRequest> sent = m_backend.requests(m_method, m_path).mid(m_sentBefore);
    // When the backend made the thing, the lookup finds it and one request is enough; when it did
    // not, a second must follow.
    EXPECT_EQ(sent.size(), made() ? 1 : 2) << "sent again only when nothing was made";
    // Each request is compared, so a retry under a fresh key fails even when the number of
    // requests is right.
    for (const fake::RecordedRequest& r : sent) EXPECT_EQ(r.jsonObject().value(QLatin1String("idempotency_key")).toString(), key);
    EXPECT_EQ(m_backend.appliedKeys(m_method, m_path) - m_appliedBefore, 1) << "made once";
}

// Unlike expectSettledWith, the count here is two whether or not the lost request made something,
// because the asking again is itself the lookup.
void LostReply::expectSettledAskingAgainWith(const QString& key) const {
    const QList<fake::RecordedRequest> sent = m_backend.requests(m_method, m_path).mid(m_sentBefore);
    // The backend gives back what it made under the key, or makes it now
    // when the lost request made nothing.
    EXPECT_EQ(sent.size(), 2) << "asked once more with its key";
    for (const fake::RecordedRequest& r : sent) EXPECT_EQ(r.jsonObject().value(QLatin1String("idempotency_key")).toString(), key);
    // Two requests under one key still add one: from 3 applied before arming, the total must be 4.
    EXPECT_EQ(m_backend.appliedKeys(m_method, m_path) - m_appliedBefore, 1) << "made once";
}

}  // namespace testsupport
