#pragma once
// The owner dashboard's "Team" zone and the team's sheets and dialogs:
// the members who work for the gym (trainers, nutritionists, front desk)
// with their revenue figures, grouped by gym for owners of several gyms;
// the banner of sign-ups awaiting approval; a member's sheet (figures,
// staff roles, gyms of work, one-to-one rate, chat, the right to plan
// shifts, password reset and username change); "Gestione Team" with the
// gym code; the invitation of a new member (an account at once, or a
// single-use code shared by WhatsApp); the trainers' commissions by period.
//
// The zone keeps, next to the bundle, its own copy of the member maps and
// commission rows: the actions write small changes into them in place (the
// one-to-one rate, the shift right, a commission rate) and reload the
// bundle after every change the backend confirmed; a new bundle replaces
// the copies. Requests that change something run one at a time per button:
// approve and reject per member, the two invitation buttons together.
// Temporary passwords go on the clipboard as secrets (taken off after
// 60 s) and are never logged.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "widgets/kit_accessible.h"

#include <qcoro/qcorotask.h>

class OwnerDashboardContext;
class QVBoxLayout;

namespace team_zone {

// One entry of the zone's list: a member map, a group header or the family-team link.
struct TeamEntry {
    enum class Kind { member, header, familyLink };
    Kind kind = Kind::member;
    QJsonObject member;
    QString text;  // the header's label; kFamilyTeamLink for the link
};
inline const QString kFamilyTeamLink = QStringLiteral("__family_team_link__");

// The zone's state that outlives a rebuild of the page.
struct TeamZoneState {
    QList<QJsonObject> seenMembers;      // the bundle's "trainers" the copies follow
    QList<QJsonObject> members;          // the zone's member maps (changed in place)
    QList<QJsonObject> seenCommissions;  // the bundle's "commissions" the copies follow
    QList<QJsonObject> commissions;      // the rows shown (replaced by the commissions sheet)
    QString period = QStringLiteral("month");
    quint64 periodRequest = 0;           // the newest period request; older answers are dropped
    QSet<QString> deciding;              // pending ids whose approval or rejection runs
    bool inviting = false;               // an invitation request runs
};
TeamZoneState& state(OwnerDashboardContext& ctx);
// The member map with this id in the zone's copy, or nullptr.
QJsonObject* memberById(OwnerDashboardContext& ctx, const QString& id);

// --- rules (no view) ---------------------------------------------------------------------

// Headers and the family-team link only for owners of several gyms or with
// members who work in several gyms ("team_scope" "multi").
QList<TeamEntry> _buildTeamList(const QList<QJsonObject>& members, bool severalGyms);
// The first row whose "trainer_id", else whose "id", equals the member's "id" (JSON equality).
std::optional<QJsonObject> _commissionFor(const QJsonObject& member, const QList<QJsonObject>& commissions);
// The same lookup for many members over one list of rows: built once, each
// lookup a hash read (the first row by "trainer_id" or by "id", whichever comes first).
class CommissionIndex {
public:
    explicit CommissionIndex(const QList<QJsonObject>& commissions);
    std::optional<QJsonObject> find(const QJsonObject& member) const;
    // A JSON value as a key that keeps its type (the text "7" is not the number 7).
    static QString keyOf(const QJsonValue& value);

private:
    const QList<QJsonObject>& m_rows;
    QHash<QString, int> m_byTrainerId;
    QHash<QString, int> m_byId;
};
struct RowFigures {
    double revenue = 0;
    double due = 0;
    qint64 clients = 0;
};
// "total_revenue", "commission_due", "client_count" (else "sub_count"); 0 when absent.
RowFigures rowFigures(const std::optional<QJsonObject>& commission);
// The member row's rate pill ("13%"), none without a rate.
std::optional<QString> ratePill(const QJsonObject& member);
// "€" and the amount rounded to whole euros.
QString wholeEuros(double amount);
// The text of a failed team request: the reply's "detail"; the fallback and
// " (errore N)"; the fallback and " (connessione non riuscita)"; the fallback.
QString _teamErr(std::exception_ptr error, const QString& fallback);
// One team request that changes something: `call(service)` runs (a missing
// service fails as "Servizio non disponibile"); `error` holds the failure,
// empty on success (a task's value cannot be an exception_ptr). Both are
// taken by reference (GCC 12 may destroy a by-value temporary of an
// awaiting expression twice): name the call before awaiting.
//   const auto approve = [id](OwnerService& s) { return s.approveTrainer(id); };
//   const TeamRequestOutcome outcome = co_await teamRequest(service, approve);
struct TeamRequestOutcome {
    std::exception_ptr error;
};
template <class Service, class Call>
QCoro::Task<TeamRequestOutcome> teamRequest(const std::shared_ptr<Service>& service, const Call& call) {
    TeamRequestOutcome outcome;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        co_await call(*service);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// "€12,50": two decimals, decimal comma.
QString _eurLabel(double amount);
// "€1250.50": two decimals, decimal point, half-way cents away from zero.
QString _eur(double amount);
// A whole number, half-way away from zero (12.5 gives 13).
qint64 roundHalfAway(double value);

// The one-to-one rate typed: a comma reads as a point; empty removes it.
struct RateInput {
    bool valid = false;
    std::optional<double> rate;  // none: remove the rate
};
RateInput parseSessionRate(const QString& text);
// A commission rate typed (a comma reads as a point): 0..100, else none.
std::optional<double> parseCommissionRate(const QString& text);
// How a row shows a person: the first of the given keys holding a text
// that is not blank ("name", and a commission row's "trainer_name" before
// it), else "username"; empty when none.
QString teamPersonName(const QJsonObject& row, std::initializer_list<const char*> nameKeys = {"name"});
// The line of the gym-scope section.
QString teamScopeLine(const QJsonObject& member);
// "Nutrizionista", "Trainer+Nutri", "Trainer" from "sub_role", else "role".
QString roleBadgeText(const QJsonObject& member);
// "Trainer", "Nutrizionista", "Staff".
QString credentialsRoleLabel(const QString& role);
// The invitation's share message, and the WhatsApp link carrying it.
QString inviteShareMessage(const QString& code, const QString& label, const QString& role);
QString inviteShareUrl(const QString& code, const QString& label, const QString& role);
// The two lines "Copia tutto" copies.
QString credentialsText(const QString& username, const QString& password);
// The sheet's period keys and chip labels, in chip order.
const QList<std::pair<QString, QString>>& commissionPeriods();

// --- views and actions ---------------------------------------------------------------------

// The zone's list, painted in one view (only the entries in sight are
// drawn): member rows, group headers and the family-team link.
// Screen readers find each row: a member (pressable, opens the member), a
// group's header, the other gyms' team (pressable).
class TeamListView : public QWidget, public kit_accessible::PaintedItems {
public:
    TeamListView(const QList<TeamEntry>& entries, const QList<QJsonObject>& commissions,
                 std::function<void(const QString&)> onMember, std::function<void()> onFamilyLink);
    // Other entries in the same view (its height follows; repainted).
    void setEntries(const QList<TeamEntry>& entries, const QList<QJsonObject>& commissions);
    int contentHeight() const { return m_height; }
    // Member ids, upper-case headers and "link", in list order.
    QStringList shape() const;
    std::optional<QRect> rectOf(const QString& memberId) const;
    std::optional<QRect> familyLinkRect() const;
    // "name" (as shown), "username", "ratePill", "figures" of a member's row.
    QVariantMap rowInfo(const QString& memberId) const;

    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int entryAt(const QPoint& pos) const;
    std::shared_ptr<void> m_entries;  // the painted entries
    int m_height = 0;
    std::function<void(const QString&)> m_onMember;
    std::function<void()> m_onFamilyLink;
};


QWidget* _buildTeamZone(OwnerDashboardContext& ctx, bool collapsible);
// A new bundle shown by the zone _buildTeamZone built, in the same widgets
// (the list takes its new entries); false when the zone must be built again.
bool _updateTeamZone(QWidget* zone, OwnerDashboardContext& ctx);
QWidget* _buildPendingBanner(OwnerDashboardContext& ctx);
// The round initial of a username ("?" when empty) on the accent at 20 %.
QWidget* teamAvatar(const QString& username, double size);
// The card of the team's own dialogs (credentials, invitation, code): 460 px at most, corners of 20.
QWidget* newTeamDialogCard(const QString& objectName);
// The credentials and invite-code dialogs' card (newTeamDialogCard) with its
// column (padded 24) and its head: the check on an accent tile beside the
// column for the title lines, left for the caller to fill.
struct TeamCheckDialog {
    QWidget* card = nullptr;
    QVBoxLayout* column = nullptr;
    QVBoxLayout* titles = nullptr;
};
TeamCheckDialog newTeamCheckDialog(const QString& objectName);
// The role badge of a pending or active member.
QWidget* _buildRoleBadge(const QJsonObject& member);

void _showTrainerDetailSheet(OwnerDashboardContext& ctx, const QString& memberId);
QCoro::Task<void> _toggleShiftPermission(OwnerDashboardContext& ctx, QString memberId);
QCoro::Task<void> _openChatWithTrainer(OwnerDashboardContext& ctx, QString memberId, QString username,
                                       std::optional<QString> picture);
QCoro::Task<void> _changeTeamMemberUsername(OwnerDashboardContext& ctx, QString memberId, QString username);
QCoro::Task<void> _resetTeamMemberPassword(OwnerDashboardContext& ctx, QString memberId, QString username, QString role);
void _showCredentialsDialog(OwnerDashboardContext& ctx, const QString& displayName, const QString& password,
                            const QString& role, const QString& username, const QString& title = QString(),
                            const QString& subtitle = QString());
void _showTeamResult(OwnerDashboardContext& ctx, const QString& message, bool isError);

QCoro::Task<void> _showTrainersModal(OwnerDashboardContext& ctx);
QCoro::Task<void> _approveTrainer(OwnerDashboardContext& ctx, QString memberId);
QCoro::Task<void> _rejectTrainer(OwnerDashboardContext& ctx, QString memberId, QString username);
void _openShiftPlanner(OwnerDashboardContext& ctx, std::optional<QString> memberId = std::nullopt);
void _openTeamAgenda(OwnerDashboardContext& ctx);
QCoro::Task<void> _openFamilyTeam(OwnerDashboardContext& ctx);

void _showInviteStaffDialogFromCoach(OwnerDashboardContext& ctx);
void _showInviteStaffDialog(OwnerDashboardContext& ctx);
void _showInviteCodeDialog(OwnerDashboardContext& ctx, const QString& code, const QString& label, const QString& role);

QCoro::Task<void> _showCommissionsModal(OwnerDashboardContext& ctx);
// The commissions sheet's view over the zone's rows and period.
QWidget* _buildCommissionsSheet(OwnerDashboardContext& ctx);
// Loads a period's rows into the zone (the newest request wins).
QCoro::Task<bool> loadCommissionPeriod(OwnerDashboardContext& ctx, QString period);
QCoro::Task<void> saveCommissionRate(OwnerDashboardContext& ctx, QString trainerId, QString text);

}  // namespace team_zone
