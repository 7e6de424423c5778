#pragma once
// A money request whose reply a test loses, in one of the three ways a reply
// is lost (dropped after the backend made what it asked, a 502 after that,
// or the request dropped before the backend took it), and the checks every
// such test makes of what reached the backend: before "Verifica", exactly one
// request carrying its idempotency key; after it, the same key again only
// when nothing was made, and what it asked applied once.
//
//   const testsupport::LostReply lost(backend, kPost, kPath, LostReply::Way::droppedAfterApplying);
//   ... the program sends, reads "Esito non confermato" ...
//   const QString key = lost.onlyKeySent();
//   ASSERT_FALSE(key.isEmpty());
//   ... "Verifica" ...
//   lost.expectSettledWith(key);

#include <QJsonObject>
#include <QString>

class QWidget;

namespace fake {
class FakeBackend;
}

namespace testsupport {

// The title of the purchase's result or success modal shown in the window
// ("Esito non confermato", "Pagamento autorizzato", …), read from its dialog
// on show (its message and buttons show with it); empty when none shows.
QString purchaseModalTitle(const QWidget* window);

class LostReply {
public:
    enum class Way { droppedAfterApplying, badGatewayAfterApplying, droppedBeforeHandling };

    // Arms the backend: the next request to method + path loses its reply
    // that way. What was sent and applied there before counts as before.
    LostReply(fake::FakeBackend& backend, QString method, QString path, Way way);

    Way way() const { return m_way; }
    // Whether the backend made what the lost request asked.
    bool made() const { return m_way != Way::droppedBeforeHandling; }

    // The body of the one request sent since arming; a test failure and an
    // empty object when not exactly one was sent.
    QJsonObject onlyRequest() const;
    // Its "idempotency_key"; empty (after a failure above) when none.
    QString onlyKeySent() const;
    // After a "Verifica" that reads what the request changes: sent twice
    // when nothing was made, once otherwise, every time with `key`; one key
    // applied since arming.
    void expectSettledWith(const QString& key) const;
    // After a "Verifica" that asks again with the key (a checkout): sent
    // twice, every time with `key`; one key applied since arming.
    void expectSettledAskingAgainWith(const QString& key) const;

private:
    fake::FakeBackend& m_backend;
    QString m_method, m_path;
    Way m_way;
    int m_sentBefore = 0;
    int m_appliedBefore = 0;
};

}  // namespace testsupport
