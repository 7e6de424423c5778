#pragma once
// "Modifica sfida": the owner changes an existing gym challenge (title,
// description, gems per winner, end date, how many can win and, for a
// challenge confirmed by hand, the trainers who may confirm). The cost line
// shows the points the prizes need against the gym's balance; the backend
// decides and its "detail" is shown, the sheet keeping what was typed.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace core {
class ProviderContainer;
}

namespace gym_challenge_editor {

// What the sheet edits, set up from a challenge record.
struct EditorForm {
    bool manual = false;   // "verification" is exactly "manual"
    int winnersSoFar = 0;  // "winners_count" as a whole number, 0 when missing
    QString title;
    QString description;
    QString reward;      // the field's text ("0" when the record has none)
    QString maxWinners;  // the field's text ("10" when the record has none)
    bool unlimited = true;
    std::optional<QDate> end;
    QStringList confirmers;  // trainer ids in the order they were chosen
};

EditorForm formFromChallenge(const QJsonObject& challenge);
// A field's whole number, 0 when it is not one.
int fieldInt(const QString& text);
// The first rule the form breaks, in the order they are checked: the
// winners (none or 0, then below the winners so far), then the title.
std::optional<QString> validationError(const EditorForm& form);
// The PUT body: "title", "description", "reward", "ends_at" ("" without an
// end), "max_winners" (null when unlimited) and, only for a challenge
// confirmed by hand, "confirmers".
QJsonObject saveBody(const EditorForm& form);
// "La sfida si chiude da sola…" when unlimited, else "Servono 500 punti in
// totale (hai 300 punti). Il saldo si riadatta al salvataggio."
QString costLine(const EditorForm& form, qint64 balance);
// The trainers whose "username" holds the search (trimmed, any case); all
// of them for an empty search, in the order received.
QList<QJsonObject> filteredTrainers(const QList<QJsonObject>& trainers, const QString& search);
// Every trainer chosen (and there is at least one).
bool allSelected(const QList<QJsonObject>& trainers, const QStringList& confirmers);
// The ids of all trainers, the ones a search hides included.
QStringList allTrainerIds(const QList<QJsonObject>& trainers);
// The day the date picker opens on: the end date, but today when the end
// is before today (the first day offered) and the last day when after it;
// today plus 7 days without an end.
QDate pickerInitial(const std::optional<QDate>& end, const QDate& today);
// "2025-03-07".
QString dateText(const QDate& date);

}  // namespace gym_challenge_editor

// Opens the sheet after reading the balance and, for a challenge confirmed by
// hand, the trainers; answers true when a change was saved.
QCoro::Task<bool> showEditGymChallengeSheet(QWidget* context, core::ProviderContainer& container, QJsonObject challenge);
