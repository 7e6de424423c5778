#pragma once
// "Nuova Chat": the sheet of the user's friends the inbox opens to start a
// one-to-one conversation, with a search over their names, and "Nuovo
// gruppo". Picking a friend closes the sheet with the friend's map; "Nuovo
// gruppo" with {"__create_group__": true}.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

// The sheet's content: grab bar, title, search and the friend list.
class NewChatSheet : public QWidget {
    Q_OBJECT
public:
    NewChatSheet(const QJsonArray& friends, std::function<void(const QJsonObject&)> onPick, QWidget* parent = nullptr);
    void setQuery(const QString& text);
    // The friends shown (the search applied).
    QList<QJsonObject> filtered() const;

private:
    void rebuild();
    QList<QJsonObject> m_friends;
    QString m_query;
    std::function<void(const QJsonObject&)> m_onPick;
    QVBoxLayout* m_rows = nullptr;
};

// The display name of a friend map: "name", else "username", else "Utente".
QString friendNameOf(const QJsonObject& friendMap);
// The conversation map of a picked friend (no "id": the chat finds it by the other user).
QJsonObject newChatConversationFor(const QJsonObject& friendMap);
// Shows the sheet; the picked friend, or none when dismissed.
QCoro::Task<std::optional<QJsonObject>> showNewChatSheet(QWidget* context, QJsonArray friends);
