#pragma once
// The sheet in which a professional writes one busy block of their agenda:
// title, description, privacy, day, start and end and, for a new block, a
// weekly repetition and how long it lasts. It sends nothing: "Salva" checks
// the block (at least 15 minutes; a repetition "Scegli una data" needs its
// date), asks which occurrences an edit of a repeating block applies to
// ("Applica la modifica a"), and closes with the payload and the scope;
// "Elimina" asks (the scope for a repeating block, else "Eliminare
// l'impegno?") and closes with a deletion. Any other way of closing gives
// no result.

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class AppActionButton;

struct BusyEditorResult {
    QJsonObject payload;
    QString scope = QStringLiteral("this");
    bool deleted = false;
};

namespace busy_editor {

struct State {
    std::optional<QJsonObject> existing;
    QString title;
    QString description;
    bool isPrivate = false;
    QDate date;
    QString start = QStringLiteral("09:00");
    QString end = QStringLiteral("10:00");
    bool weekly = false;
    QString repeat = QStringLiteral("14");  // "14", "30", "91", "182", "date", "forever"
    std::optional<QDate> until;

    bool isEdit() const { return existing.has_value(); }
    bool isRecurring() const;
    int duration() const;
};

// The six repeat choices with their labels, in order.
const QList<std::pair<QString, QString>>& repeatChoices();
// What stops "Salva": "L'impegno deve durare almeno 15 minuti", "Scegli fino
// a quando ripetere l'impegno"; none when the block can be saved.
std::optional<QString> refusal(const State& state);
// The block's fields as they are sent ("date" of an edited block only when
// it moved; repetition keys for new blocks only).
QJsonObject payload(const State& state);
// The end after a new start: the same duration when it is positive, else an
// hour, never past 24:00.
QString endAfterStart(int newStartMinute, int currentDuration);
// "Durata 45 min", or "La fine deve essere dopo l'inizio".
QString durationLine(const State& state);
// "Ogni Martedì dalle 09:00 alle 10:00".
QString repeatLine(const State& state);

}  // namespace busy_editor

// Which occurrences: "this", "future" or "all"; none when dismissed.
QCoro::Task<std::optional<QString>> askBusyScope(QWidget* context, QString title);

class BusyBlockEditor : public QWidget {
    Q_OBJECT
public:
    BusyBlockEditor(std::optional<QJsonObject> existing, QDate date, QString start, QString end, QWidget* parent = nullptr);

    std::function<void(const BusyEditorResult&)> onDone;
    std::function<void()> onClose;

    const busy_editor::State& state() const { return m_state; }
    QLineEdit* titleField() const { return m_title; }
    AppActionButton* saveButton() const { return m_save; }
    void setDate(const QDate& date);
    void setStart(const QString& start);
    void setEnd(const QString& end);
    void setWeekly(bool on);
    QCoro::Task<void> chooseRepeat(QString choice);
    QCoro::Task<void> submit();
    QCoro::Task<void> remove();

private:
    void rebuild();
    QCoro::Task<void> pickDate(bool until);
    QCoro::Task<void> pickTime(bool start);

    busy_editor::State m_state;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QVBoxLayout* m_dynamic = nullptr;
    AppActionButton* m_save = nullptr;
};

// The editor as a scroll-controlled bottom sheet; none when closed without a result.
QCoro::Task<std::optional<BusyEditorResult>> showBusyBlockEditor(QWidget* context, std::optional<QJsonObject> existing, QDate date,
                                                                 QString start, QString end);
