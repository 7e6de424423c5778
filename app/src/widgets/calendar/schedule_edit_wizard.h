#pragma once
// The question a calendar asks before it applies staged lesson changes:
// how far they reach. The first page sums the changes up and, when one of
// the lessons belongs to a weekly course, asks whether only these lessons
// change or the later dates too; the second page picks until when (a week
// to a year from the anchor, an exact date, or for ever). The dialog only
// decides; the calendar sends. A click outside it does nothing.
//
//   ScheduleEditWizardInputs in{moved, removed, reassigned, recurring, reason, anchor};
//   const std::optional<ScheduleEditDecision> d = co_await showScheduleEditWizard(this, in);

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class AppDialogBox;
class KitPressable;
class QLabel;
class QVBoxLayout;

struct ScheduleEditWizardInputs {
    int moved = 0;
    int removed = 0;
    int reassigned = 0;
    bool touchesRecurring = false;
    std::optional<QString> foreverBlockedReason;  // none: "Per sempre" is offered
    std::optional<QDate> anchor;                  // the latest day the lessons had
};

// The answer: discard everything, or apply up to a date (for a number of
// days from the anchor, or to a picked date), for ever, or only to these
// lessons (nothing set).
struct ScheduleEditDecision {
    bool discard = false;
    std::optional<QDate> until;
    std::optional<int> repeatDays;
    bool forever = false;
    bool operator==(const ScheduleEditDecision&) const = default;
};

// "1 lezione spostata · 3 trainer cambiati": the counts that are not 0.
QString scheduleEditSummary(int moved, int removed, int reassigned);

class ScheduleEditWizard : public QWidget {
    Q_OBJECT
public:
    struct Horizon {
        const char* label;
        int days;
    };
    // "1 settimana" 7 … "1 anno" 365; the third is chosen at first.
    static const QList<Horizon>& horizons();

    // onDone: the decision, or none for "Continua a modificare".
    ScheduleEditWizard(ScheduleEditWizardInputs inputs, std::function<void(std::optional<ScheduleEditDecision>)> onDone,
                       QWidget* parent = nullptr);

    int step() const { return m_step; }
    bool appliesToFuture() const { return m_future; }
    bool foreverSelected() const { return m_forever; }
    std::optional<int> horizonIndex() const { return m_horizon; }
    std::optional<QDate> customUntil() const { return m_customUntil; }
    // The day horizons count from: the anchor, or today when it is missing or earlier.
    QDate anchorDay() const;
    // The picked date, else the anchor plus the chosen horizon.
    QDate until() const;
    QString titleText() const;
    QString summaryText() const;
    // What the shown page says under its choices ("Modifiche applicate fino al …").
    QString reachText() const;
    QStringList actionLabels() const;
    // The decision "Conferma" or "Applica" gives now.
    ScheduleEditDecision decision() const;

    // What the controls do.
    void setAppliesToFuture(bool future);
    void goForward();
    void goBack();
    void chooseHorizon(int index);
    void chooseForever();
    void chooseDate(const QDate& day);
    QCoro::Task<void> pickDate();
    void confirm();

    QSize sizeHint() const override;

private:
    void rebuild();
    void finish(std::optional<ScheduleEditDecision> decision);

    ScheduleEditWizardInputs m_inputs;
    std::function<void(std::optional<ScheduleEditDecision>)> m_onDone;
    int m_step = 0;
    bool m_future = false;
    bool m_forever = false;
    std::optional<int> m_horizon = 2;
    std::optional<QDate> m_customUntil;
    bool m_done = false;
    AppDialogBox* m_box = nullptr;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
};

// Shows the wizard as a modal dialog (at most 460 wide); none when the user
// chose to go on editing or the window went away.
QCoro::Task<std::optional<ScheduleEditDecision>> showScheduleEditWizard(QWidget* context, ScheduleEditWizardInputs inputs);
