#pragma once
// The professionals' own agendas on the fake backend: "/api/pro/agenda"
// (what each role's data adds, plus the busy blocks), the busy blocks
// ("/api/pro/busy", its PUT and DELETE honouring "scope" and "date", warnings
// for overlaps), and the personal calendar feed: "/api/pro/calendar-feed",
// its rotation, and "/api/calendar/feed/<token>.ics", a real iCalendar file
// (an unknown or rotated-away token is refused with 404).

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace fake {

class FakeGym;
struct GymAccount;

// A role's own agenda entries for an account and a range (none: not this
// source's account).
using ProAgendaSource = std::function<std::optional<QList<QJsonObject>>(const GymAccount&, const QDate&, const QDate&)>;

// Registers the routes (once per gym; later calls only add the source).
void addProAgendaSource(FakeGym& gym, ProAgendaSource source);

// A busy block kept for the account, as the demo seeds them: weekly from
// `first` (until `until` when given) or once.
struct ProBusySeed {
    QString id;
    QString title;
    QString description;
    bool isPrivate = false;
    QDate first;
    QString start;
    QString end;
    bool weekly = false;
    std::optional<QDate> until;
};
void seedProBusy(FakeGym& gym, const QString& userId, const QList<ProBusySeed>& blocks);

// The account's busy block occurrences in the range (agenda event maps).
QList<QJsonObject> proBusyEvents(const FakeGym& gym, const QString& userId, const QDate& from, const QDate& to);

}  // namespace fake
