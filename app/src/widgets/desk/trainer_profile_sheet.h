#pragma once
// One professional of the gym as the front desk sees them: picture or
// initial, name and role, the sessions of the week (GET
// "/api/staff/trainer/<id>/schedule") grouped by weekday with today marked,
// and "Apri chat", which finds the conversation with them or starts one.
//
//   co_await showTrainerProfileSheet(this, container, picture, subRole, userId, name);
//
// A centred card at most 520 px wide on windows from 600 px, a bottom sheet
// to drag between 40 % and 92 % below that. The schedule is read once; a
// failure shows "Errore: " with the reason and the chat still works.
// Answers that arrive after the sheet closed change nothing.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QVBoxLayout;

// Who the sheet shows; fixed for its life.
struct TrainerProfileInput {
    QString userId;
    QString name;
    std::optional<QString> profilePicture;
    std::optional<QString> subRole;  // "trainer", "nutritionist" or "both"
};

namespace trainer_week {
// The week's sessions by weekday, 0 = Monday: "week_appointments" in reply
// order, items without a parseable "date" dropped.
std::array<QList<QJsonObject>, 7> groupedByWeekday(const QJsonObject& schedule);
// "03/11 – 09/11"; empty unless both dates parse.
QString range(const QString& start, const QString& end);
// Whether the day `index` after the week's start is the day of `now`.
bool isToday(const QString& weekStart, int index, const QDateTime& now);
// "Trainer", "Nutrizionista" or "Trainer / Nutrizionista": the given role,
// else the reply's "sub_role", else a trainer.
QString roleLabel(const std::optional<QString>& subRole, const std::optional<QJsonObject>& schedule);
// "1 sessione", "3 sessioni".
QString sessionsCount(int n);
}  // namespace trainer_week

class TrainerProfileSheet : public QWidget {
    Q_OBJECT
public:
    TrainerProfileSheet(core::ProviderContainer& container, TrainerProfileInput input, std::function<void()> close,
                        QWidget* parent = nullptr);
    ~TrainerProfileSheet() override;

    bool loading() const { return m_loading; }
    std::optional<QJsonObject> data() const { return m_data; }
    std::optional<QString> error() const { return m_error; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _openChat();

    QSize sizeHint() const override;

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildBody();

    core::ProviderContainer& m_container;
    TrainerProfileInput m_input;
    std::function<void()> m_close;
    std::optional<QJsonObject> m_data;
    bool m_loading = true;
    std::optional<QString> m_error;
    QLabel* m_barRole = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_host = nullptr;
};

// Opens the sheet; completes when it is closed.
QCoro::Task<void> showTrainerProfileSheet(QWidget* context, core::ProviderContainer& container, std::optional<QString> picture,
                                          std::optional<QString> subRole, QString userId, QString name);
