#pragma once
// The desktop register of clients as data: the rows it draws (read once from
// the member records, with their lower-cased search texts, so that a search
// keystroke over thousands of members only compares texts) and the four
// column weights, with their 70 px lower limit and their stored form.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <optional>

#include "models/desk_member.h"

namespace desk_register {

// One member as the register draws and filters it.
struct Row {
    QJsonObject record;
    QString id;  // "id", else "user_id"
    QString name;
    QString email;
    std::optional<QString> photo;
    desk_member::SubscriptionGroup group = desk_member::SubscriptionGroup::none;
    desk_member::Badge badge;
    desk_member::CertText cert;
    QString certState;
    bool checkedIn = false;
    // Lower-cased "name", "username", "email" (the client search).
    QString nameKey, usernameKey, emailKey;
};

Row rowOf(const QJsonObject& record);
QList<Row> rowsOf(const QList<QJsonObject>& records);
// The desktop filter and the client search of the member records, on rows.
bool passes(const Row& row, const std::optional<QString>& filter, const QString& lowerQuery, bool searching);
// Indexes of the rows that pass, in order.
QList<int> filtered(const QList<Row>& rows, const std::optional<QString>& filter, const QString& query);
// The row of the member a turnstile "client_checkin" frame names: by its id
// ("user_id", "client_id", "member_id"), else by its "username", else by a
// name ("name", "client_name", "member_name") that exactly one row has;
// none when the frame names nobody listed, or more than one member.
std::optional<int> rowOfCheckin(const QList<Row>& rows, const QJsonObject& frame);
// Whether a check-in frame names at least one listed member by the same keys
// (several rows of one name included): false for someone the rows do not list.
bool checkinNamesListed(const QList<Row>& rows, const QJsonObject& frame);
// The ids of the members in today's check-ins ({"recent": [{"member_id"}]}).
QSet<QString> checkedInIds(const QJsonObject& checkinsToday);
// Marks the rows of the members in `ids` as checked in today (the flag and
// the record's "checked_in_today"); the rows already marked stay as they are.
void markCheckedIn(QList<Row>& rows, const QSet<QString>& ids);

inline constexpr char kWeightsKey[] = "staff_clients_column_weights";
inline constexpr double kMinColumnPx = 70;
// The fixed parts of a line: 14 px insets, a 10 px gap after each column, the 64 px actions.
inline constexpr double kFixedPx = 132;

class ColumnWeights {
public:
    static constexpr std::array<double, 4> kDefaults{4, 5, 2, 3};

    ColumnWeights() : m_w(kDefaults) {}
    // The stored text (a JSON list of four texts); none, a wrong count, or any
    // entry that is not a finite number above 0 gives the defaults.
    static ColumnWeights fromStored(const std::optional<QString>& stored);
    // The stored text: four texts with four decimals.
    QString stored() const;

    const std::array<double, 4>& weights() const { return m_w; }
    double sum() const { return m_w[0] + m_w[1] + m_w[2] + m_w[3]; }
    // The four widths for a table of that width (none fits: all 0).
    std::array<double, 4> widths(double tableWidth) const;
    // Moves the border after column i (0..2) by dx px; false (nothing
    // changes) when either column would become narrower than 70 px.
    bool resize(int column, double dx, double tableWidth);

private:
    std::array<double, 4> m_w;
};

}  // namespace desk_register
