#pragma once
// The shift planner's sheets: the shift editor (a new shift, possibly a
// weekly series, or an existing one with the choice of scope), the pending
// change requests with their decision, the right to plan, and the rows of
// the month view's day sheet. The sheets never write a shift themselves:
// the editor answers what to send and the planner sends it; the requests
// list hands each decision to the planner; only the permission switches
// save one member at a time.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class AppDropdown;
class AppActionIconButton;
class AppSwitch;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace core {
class ProviderContainer;
class Subscription;
}

namespace owner_shifts {

// What the editor shows and what the person entered (kept across a refusal).
struct EditorDraft {
    QString memberId;
    QDate date;
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("13:00");
    QString label;
    QString assignee;
    QString note;
    bool repeat = false;
    std::optional<QDate> until;
};

// The editor's answer: the body to send, its scope and whether the shift is cancelled.
struct EditorResult {
    QJsonObject body;
    QString scope = QStringLiteral("this");
    bool deleted = false;
    EditorDraft draft;
};

class ShiftEditorSheet : public QWidget {
    Q_OBJECT
public:
    // `error`: the refusal of the previous attempt, shown above the actions.
    ShiftEditorSheet(QList<QJsonObject> team, std::optional<QJsonObject> existing, EditorDraft draft, QString error,
                     std::function<void(const EditorResult&)> onDone, std::function<void()> onClose,
                     QWidget* parent = nullptr);

    const EditorDraft& draft() const { return m_draft; }
    void setMember(const QString& id);
    void setDate(const QDate& date);
    void setTimes(const QString& start, const QString& end);
    void setRepeat(bool on, std::optional<QDate> until = std::nullopt);
    QString durationLine() const;
    bool isEdit() const { return m_existing.has_value(); }
    bool isRecurring() const;
    // "Annulla turno" on a row of its own (the bar is under 340 wide, scaled).
    bool cancelOnOwnRow() const;
    QSize sizeHint() const override;

    QCoro::Task<void> _submit();
    QCoro::Task<void> _delete();

private:
    QCoro::Task<void> _pickDate(bool until);
    QCoro::Task<void> _pickTime(bool start);
    void rebuildValues();
    void fitHeight();
    void readFields();

    QList<QJsonObject> m_team;
    std::optional<QJsonObject> m_existing;
    EditorDraft m_draft;
    std::function<void(const EditorResult&)> m_onDone;
    std::function<void()> m_onClose;
    AppDropdown* m_member = nullptr;
    QLineEdit* m_assignee = nullptr;
    QLineEdit* m_label = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QVBoxLayout* m_values = nullptr;  // the date and time boxes, the duration and the repetition
    QWidget* m_actions = nullptr;
};

// Opens the editor as a sheet; none when it is closed without an answer.
QCoro::Task<std::optional<EditorResult>> showShiftEditor(QWidget* context, const QList<QJsonObject>& team,
                                                         const std::optional<QJsonObject>& existing, const EditorDraft& draft,
                                                         const QString& error);
// The answer of a save (or a cancellation): the body in the order user,
// date, times, texts (trimmed), then for a new shift "repeat_weekly" and,
// when repeating with an end, "repeat_until"; an existing shift's body
// without "date" for a scope other than "this".
EditorResult editorResult(const EditorDraft& draft, bool existing, const QString& scope, bool deleted);
// "Solo questo turno" (this), "Da qui in poi" (future), "Tutti i turni della serie" (all); none when closed.
QCoro::Task<std::optional<QString>> askScope(QWidget* context, const QString& title);

// The pending requests of `ownerShiftRequestsProvider`, each with "Rifiuta"
// and "Approva"; the buttons are inactive while `busy` says so (refresh()
// after a change of it).
class RequestsList : public QWidget {
    Q_OBJECT
public:
    using Decide = std::function<void(const QJsonObject& request, bool approve)>;
    RequestsList(core::ProviderContainer& container, Decide decide, std::function<bool()> busy, QWidget* parent = nullptr);
    void refresh();

private:
    void rebuild();
    void fitHeight();
    core::ProviderContainer& m_container;
    Decide m_decide;
    std::function<bool()> m_busy;
    core::Subscription* m_subscription = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<AppActionButton*> m_buttons;
};

// The optional reason of a refusal, trimmed (possibly empty); none when cancelled.
QCoro::Task<std::optional<QString>> askRejectNote(QWidget* context);

// One switch per member (the owner left out); each change is saved at once.
class PermissionsList : public QWidget {
    Q_OBJECT
public:
    PermissionsList(core::ProviderContainer& container, QList<QJsonObject> members, QWidget* parent = nullptr);
    bool allowed(const QString& memberId) const { return m_allowed.value(memberId, false); }
    bool saving(const QString& memberId) const { return m_saving.contains(memberId); }
    QCoro::Task<void> _toggle(QJsonObject member, bool value);

private:
    void refreshSwitches();
    core::ProviderContainer& m_container;
    QList<QJsonObject> m_members;
    QHash<QString, bool> m_allowed;
    QSet<QString> m_saving;
    QHash<QString, AppSwitch*> m_switches;
};

// The requests button of the bar with the pending count as a badge.
class RequestsButton : public QWidget {
    Q_OBJECT
public:
    RequestsButton(int pending, std::function<void()> onPressed, QWidget* parent = nullptr);
    QString badge() const;
    AppActionIconButton* button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int m_pending;
    AppActionIconButton* m_button;
    QLabel* m_badge = nullptr;
};

// One row of the day sheet: the avatar, the person, the times and label, a repeat mark.
QWidget* daySheetRow(const QJsonObject& shift, std::function<void()> onTap);

}  // namespace owner_shifts

Q_DECLARE_METATYPE(owner_shifts::EditorResult)
