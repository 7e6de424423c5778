// The real keychain store against a real Secret Service. Run under
// scripts/with-keyring, which starts a private one and sets
// MOVARA_KEYRING_AVAILABLE=1; without it the tests skip.

#include "platform/keychain_secure_store.h"
#include "support/test_util.h"


#include <QUuid>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

class KeychainSecureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("MOVARA_KEYRING_AVAILABLE") != "1")
            GTEST_SKIP() << "no Secret Service on a D-Bus session bus: run under scripts/with-keyring "
                            "(MOVARA_KEYRING_AVAILABLE is not 1)";
    }

    // A service name of its own, so that nothing else in the keyring is touched.
    platform::KeychainSecureStore m_store{QStringLiteral("MovaraTest-") + QUuid::createUuid().toString(QUuid::Id128)};
};

}  // namespace

TEST_F(KeychainSecureStoreTest, WriteReadOverwriteRemove) {
    const QString key = QStringLiteral("jwt_token");
    EXPECT_EQ(run(m_store.read(key)), std::nullopt);

    const QString first = QStringLiteral("eyJhbGciOi.first-\u00e8\u20ac");
    run(m_store.write(key, first));
    EXPECT_EQ(run(m_store.read(key)), first);

    const QString second = QString(2000, QLatin1Char('x'));
    run(m_store.write(key, second));
    EXPECT_EQ(run(m_store.read(key)), second);

    run(m_store.remove(key));
    EXPECT_EQ(run(m_store.read(key)), std::nullopt);
}

TEST_F(KeychainSecureStoreTest, KeysAndServicesAreSeparate) {
    platform::KeychainSecureStore other(m_store.service() + QStringLiteral("-other"));
    run(m_store.write(QStringLiteral("a"), QStringLiteral("1")));
    run(m_store.write(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(run(m_store.read(QStringLiteral("a"))), QStringLiteral("1"));
    EXPECT_EQ(run(m_store.read(QStringLiteral("b"))), QStringLiteral("2"));
    EXPECT_EQ(run(other.read(QStringLiteral("a"))), std::nullopt);

    run(m_store.remove(QStringLiteral("a")));
    EXPECT_EQ(run(m_store.read(QStringLiteral("b"))), QStringLiteral("2"));
    run(m_store.remove(QStringLiteral("b")));
}

TEST_F(KeychainSecureStoreTest, RemovingAMissingKeyIsFine) {
    EXPECT_NO_THROW(run(m_store.remove(QStringLiteral("never-written"))));
    EXPECT_EQ(run(m_store.read(QStringLiteral("never-written"))), std::nullopt);
}

TEST_F(KeychainSecureStoreTest, OperationsAskedTogetherRunInTheirOrder) {
    // The keychain's thread runs the jobs one by one, in the order asked:
    // a read asked right after two writes sees the second value, from this
    // store and from another store of the same service.
    const QString key = QStringLiteral("ordered");
    platform::KeychainSecureStore sameService(m_store.service());
    auto first = m_store.write(key, QStringLiteral("first"));
    auto second = sameService.write(key, QStringLiteral("second"));
    auto seen = m_store.read(key);
    auto removed = sameService.remove(key);
    auto afterRemoval = m_store.read(key);
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(run(std::move(seen)), QStringLiteral("second"));
    run(std::move(removed));
    EXPECT_EQ(run(std::move(afterRemoval)), std::nullopt);
}
