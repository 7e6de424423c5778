#pragma once
// One running program per user. The first launch listens on a local socket
// that only the same user can reach; a later launch hands its arguments
// (absolute file paths and links, one-time sign-in links among them) to it
// and exits.
//
// The socket lives in a folder only its user can enter: $XDG_RUNTIME_DIR
// when it is the user's own and closed to others, else "<temp>/movara-<uid>",
// made 0700 and used only while it is a real folder of the user closed to
// others (a folder somebody else made first there is never used: the
// program then runs without the hand-over, and says so in the log). A launch
// hands its arguments only to a socket of its own user: the socket file and
// the peer at its other end (its credentials) must both be of the same uid;
// the listening side likewise answers only its own user.
//
// The socket name comes from the user id ("movara-<uid>"), unless
// MOVARA_INSTANCE_KEY names another one (tests use it so that they never meet
// a real running program).

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static QString defaultKey();
    // The folder the sockets live in (see above); empty when no safe one can be had.
    static QString socketFolder();
    // The socket's path for a key (empty without a safe folder).
    static QString socketPath(const QString& key);

    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    const QString& key() const { return m_key; }

    // Hands `arguments` to the instance listening on `key`. Blocks for at most
    // timeoutMs; true when that instance confirmed them. Safe on any thread.
    static bool forwardArguments(const QString& key, const QStringList& arguments, int timeoutMs = 3000);

    // Becomes the listening instance. A socket file left behind by a program
    // that ended without closing it is removed first; false when another
    // instance answers on it or listening fails.
    bool listen();
    bool isListening() const;
    // The socket's full name (its path on Unix).
    QString serverName() const;

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);

private:
    void acceptConnections();

    QString m_key;
    QString m_path;
    QLocalServer* m_server;
};
