#pragma once
// A poll in a chat message (the message's "poll" map): what its bubble
// shows and the user's vote applied to it before the backend answers.
//
//   "question": text; "options": [{"id": integer, "text"}] in display order;
//   "multiple": bool; "votes": {user id: option id | [option ids]}.
//
// Entries of the wrong type are ignored everywhere: a "votes" that is not a
// map counts as no votes, option ids and votes that are not numbers count
// for nothing.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace chat_polls {

struct OptionView {
    qint64 id = 0;      // 0 when the option has none
    QString text;
    int count = 0;      // ballots naming it
    double fraction = 0;  // count / voters, 0..1 (0 without voters)
    bool mine = false;  // among the viewer's own choices
};

struct PollView {
    QString question;
    QList<OptionView> options;
    int voters = 0;  // people (entries of "votes"), not ballots
    bool multiple = false;
};

// The tallied poll as the viewer (me: the signed-in user's id, "" for none) sees it.
PollView pollViewOf(const QJsonObject& poll, const QString& me);

// The viewer's vote for optionId: in a multiple-choice poll the option is
// added to or removed from the own choices (none left: the entry goes);
// in a single-choice poll it replaces the choice, or withdraws it when it
// was the chosen one. Returns the poll with the new "votes".
QJsonObject withVote(const QJsonObject& poll, const QString& me, qint64 optionId);

// "1 voto" or "<n> voti" (never translated).
QString votersText(int voters);

}  // namespace chat_polls
