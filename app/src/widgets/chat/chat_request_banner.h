#pragma once
// The strip under the messages of a one-to-one chat that is still a message
// request: who asked whom and where it stands; to the receiver of an open
// request it offers "Rifiuta" and "Accetta". The class also holds the two
// rules of the request record ("chat_request" of the conversation data):
// what it parses to and whether it locks the composer.
//
//   direction "incoming"                 "{n} vuole scriverti. …", buttons unless declined
//   direction "outgoing", status rejected "{n} ha rifiutato la tua richiesta di messaggio."
//   direction "outgoing", otherwise       "Richiesta inviata: potrai scrivere ancora quando {n} la accetta."

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppActionButton;

class ChatRequestBanner : public QWidget {
    Q_OBJECT
public:
    ChatRequestBanner(const QJsonObject& request, const QString& otherName, bool busy, std::function<void()> onAccept,
                      std::function<void()> onDecline, QWidget* parent = nullptr);

    // A copy of the value when it is a map; none otherwise.
    static std::optional<QJsonObject> parse(const QJsonValue& value);
    // True for an outgoing request, open or declined: its sender cannot write until it is accepted.
    static bool locksComposer(const std::optional<QJsonObject>& request);
    static bool isIncoming(const QJsonObject& request);
    static bool isRejected(const QJsonObject& request);
    // The banner's sentence for a request and a name.
    static QString textFor(const QJsonObject& request, const QString& otherName);

    QString text() const { return m_text; }
    // The buttons (nullptr when the banner shows none).
    AppActionButton* acceptButton() const { return m_accept; }
    AppActionButton* declineButton() const { return m_decline; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    AppActionButton* m_accept = nullptr;
    AppActionButton* m_decline = nullptr;
};
