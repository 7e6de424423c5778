#pragma once
// One running program per user. The first launch listens on a local socket
// that only the same user can reach; a later launch hands its arguments
// (absolute file paths and links) to it and exits.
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
    QLocalServer* m_server;
};
