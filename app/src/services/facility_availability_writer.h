#pragma once
// The one writer of a facility's weekly opening hours. The backend keeps
// them as one list that a writer reads, changes and posts back whole
// (GET/POST "/api/owner/facilities/<id>/availability"), without a version:
// two read-and-write cycles that overlap would lose one change. Every
// writer of the hours (the calendar's dialogs, the removal of hours, the
// spaces screen's hours tab) goes through here: the writes of one facility
// run one at a time, each reading the list after the previous write ended.

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class ApiClient;

class FacilityAvailabilityWriter : public QObject {
    Q_OBJECT
public:
    // The new list from the one read now; may throw to give up (nothing is posted).
    using Change = std::function<QJsonArray(const QJsonArray& current)>;

    // The run's writer.
    static FacilityAvailabilityWriter& shared();

    // Waits for the facility's earlier writes, reads its list, posts what
    // `change` makes of it. Throws what the requests or the change threw, and
    // json::JsonTypeError (posting nothing) when the read is not a list of objects.
    QCoro::Task<void> write(std::shared_ptr<ApiClient> api, QString facilityId, Change change);
    // Posts a whole new list in turn with the other writes.
    QCoro::Task<void> replace(std::shared_ptr<ApiClient> api, QString facilityId, QJsonArray slots);

    bool isWriting(const QString& facilityId) const { return m_busy.contains(facilityId); }

Q_SIGNALS:
    void released(const QString& facilityId);

private:
    QCoro::Task<void> acquire(QString facilityId);
    void release(const QString& facilityId);
    std::shared_ptr<void> holdTurn(const QString& facilityId);
    QSet<QString> m_busy;
};
