#pragma once
// The desk's workspace on windows wider than 1024 px: on the left the day's
// operations (date, own shifts, figures, check-in by search, today's
// appointments, the latest check-ins, the trainers; the blocks under the
// check-in by search are made one a turn from the turn after the column's
// first paint),
// on the right the
// register of clients (actions by right, search, filter chips with counts,
// the resizable table). Quick check-ins run one per member at a time; today's
// check-ins are read again every 10 s and after every live check-in.

#include "models/desk_member.h"

#include <QColor>
#include <QMargins>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class ClockTimer;
}
class QLabel;
class QLayout;
class QVBoxLayout;
class QHBoxLayout;
class AppSearchField;
class DeskClientTable;

class StaffService;

// All of today's check-ins (GET "/api/staff/checkins/today?limit=0"), read
// once when the dialog opens; a tap on a member's row hands it to onOpenChat.
class DeskTodayCheckinsView : public QWidget {
    Q_OBJECT
public:
    explicit DeskTodayCheckinsView(std::shared_ptr<StaffService> service, QWidget* parent = nullptr);
    bool loaded() const { return m_loaded; }
    std::function<void(const QJsonObject&)> onOpenChat;
    QSize sizeHint() const override;

private:
    QCoro::Task<void> load();
    void setTitle(const QString& text);
    std::shared_ptr<StaffService> m_service;
    QVBoxLayout* m_rows = nullptr;
    bool m_loaded = false;
};

class TintedBox;

// A filter chip of the desk's workspace with its count: tinted with its
// colour when selected, its label and count then in the colour as it reads
// on those tints. Named "deskFilterChip" (the count "deskChipCount").
// How a desk filter chip is drawn: its object name, its border's strength
// when chosen, and its margins (unscaled).
struct DeskChipLook {
    QString objectName;
    double borderAlpha;
    QMargins margins;
};
// The tinted chip with its label every desk filter chip starts from: the
// tone's tint when chosen, a faint one otherwise, the label inked to read on
// it; its row (QHBoxLayout) takes what the chip adds after the label.
TintedBox* deskChipBox(const DeskChipLook& look, const QString& label, const QColor& color, bool selected);
TintedBox* deskWorkspaceChip(const QString& label, const QColor& color, bool selected, int count);

class StaffDesktopMerged : public QWidget {
    Q_OBJECT
public:
    explicit StaffDesktopMerged(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffDesktopMerged() override;

    DeskClientTable* table() const { return m_table; }
    std::optional<QString> filter() const { return m_filter; }
    void setFilter(std::optional<QString> key);
    void setClientQuery(const QString& text);
    void setCheckinQuery(const QString& text);
    QString checkinQuery() const { return m_checkinQuery; }
    bool quickCheckInPending(const QString& id) const { return m_pending.contains(id); }

    QCoro::Task<void> _quickCheckIn(QString memberId, QString name, bool clearSearch);
    QCoro::Task<void> _openChat(QString memberId, QString name, QString picture);
    // The trainer's week and chat; one chat or trainer sheet at a time.
    QCoro::Task<void> _openTrainerProfile(QJsonObject trainer);
    // The dialog with all of today's check-ins ("Vedi tutti").
    QCoro::Task<void> _showAllToday();
    bool opening() const { return m_opening; }
    // Whether the blocks under the quick check-in (the desk's requests,
    // today's appointments, the recent check-ins, the trainers) are all made:
    // one a turn, from the turn after the operations column first paints.
    bool lowerBlocksBuilt() const { return m_trainers != nullptr; }
    // How many of those blocks are made so far (0 to 4).
    int lowerBlocksMade() const { return (m_requests ? 1 : 0) + (m_appointments ? 1 : 0) + (m_recent ? 1 : 0) + (m_trainers ? 1 : 0); }
    // How many times one of those blocks (today's appointments, the recent
    // check-ins, the trainers) has been filled with rows (a skeleton, an
    // error, the empty tile or its lines) since the workspace was made.
    int lowerBlockFills() const { return m_lowerBlockFills; }
    // Whether the register's first lines are on the page and not drawn yet.
    // Until the paint that draws them, the operations column's pieces (its
    // blocks, their rows, the request cards) wait: that paint is then a pass
    // of its own (with a block's rows or a card beside it, it went over a
    // frame at the sign-in).
    bool linesAhead() const;

    // "Sab 19 dicembre 2026".
    static QString italianDate(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLowerBlocks();
    void queueNextLowerBlock();
    void buildNextLowerBlock();
    void refreshRequestsBox();
    // A list read fills its block on a turn of its own: the first list due
    // on the next turn, each next one on the turn after the window has
    // painted the rows of the one before (the lists read together at the
    // sign-in made, showed, laid out and painted the rows of every block in
    // one turn). A list due again while it waits is filled once.
    void fillInTurn(void (StaffDesktopMerged::*fill)());
    void fillNextDue();
    // True when the register's first lines wait for their paint: `again`
    // then runs in the turn after the window's next paint (and asks again).
    // A register that never draws its lines (covered) lets the pieces go
    // after a few paints.
    bool waitForTheLines(std::function<void()> again);
    void rebuildMembers();
    // The register's rows and the chips' counts of a members list, read on
    // the worker (thousands of records at a large gym), then shown unless a
    // later list came meanwhile.
    QCoro::Task<void> placeMembers(quint64 turn, QList<QJsonObject> members);
    // The lines of the members in today's check-ins show the check-in.
    void showTodaysCheckins();
    void rebuildStats();
    void rebuildResults();
    void rebuildAppointments();
    void rebuildRecent();
    void rebuildTrainers();
    // Card `next` of the trainers, and those after it, one a turn (none once
    // another list is shown: `turn` counts the lists shown).
    void addTrainerCards(quint64 turn, QList<QJsonObject> trainers, int next);
    QWidget* trainerCard(const QJsonObject& trainer);
    void rebuildHeaderActions();
    void rebuildChips();
    void notAvailableYet(const QString& what);

    core::ProviderContainer& m_container;
    core::ClockTimer* m_refresh = nullptr;
    std::optional<QString> m_filter;
    QString m_clientQuery;
    QString m_checkinQuery;
    QSet<QString> m_pending;
    bool m_opening = false;
    DeskClientTable* m_table = nullptr;
    AppSearchField* m_checkinSearch = nullptr;
    AppSearchField* m_clientSearch = nullptr;
    QHBoxLayout* m_stats = nullptr;
    // What the figures and the recent check-ins were last built from: a
    // refresh that brings the same answer rebuilds (and repaints) nothing.
    QString m_statsShown;
    // A check-in came while the register was hidden: its lists are read when it shows.
    bool m_checkinsMissed = false;
    bool m_shownBefore = false;
    // The register has shown its lines once (the first ones are painted in a turn of their own).
    bool m_linesShown = false;
    QByteArray m_recentShown;
    QByteArray m_appointmentsShown;
    QByteArray m_trainersShown;
    QWidget* m_left = nullptr;
    // The register's panel: its titles, search, chips and table.
    QWidget* m_right = nullptr;
    QWidget* m_lower = nullptr;
    QWidget* m_requests = nullptr;
    QVBoxLayout* m_results = nullptr;
    QVBoxLayout* m_appointments = nullptr;
    QVBoxLayout* m_recent = nullptr;
    QVBoxLayout* m_trainers = nullptr;
    QLabel* m_trainersCount = nullptr;
    quint64 m_trainersTurn = 0;
    QList<void (StaffDesktopMerged::*)()> m_fillsDue;
    bool m_fillQueued = false;
    int m_linesWaits = 0;
    int m_lowerBlockFills = 0;
    QHBoxLayout* m_headerActions = nullptr;
    QLabel* m_total = nullptr;
    // Counts the members lists given to placeMembers; the counts of the list shown.
    quint64 m_membersTurn = 0;
    // Counts the answers of today's check-ins shown: a member list whose rows
    // were marked from the answer still shown is not marked again.
    quint64 m_checkinsTurn = 0;
    std::optional<desk_member::Counts> m_counts;
    QLayout* m_chips = nullptr;
    QWidget* m_tableArea = nullptr;
    QLabel* m_tableError = nullptr;
    QWidget* m_tableLoading = nullptr;
};
