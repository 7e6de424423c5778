#pragma once
// What a group course is, for one of its lessons, as a gym member reads it:
// picture or trailer, type and duration, name, the lesson's day and time,
// room, how long the course runs, description, the trainer (a tap opens the
// trainer's profile) and the trailer. Read-only: the day sheet's lesson rows
// open it, booking stays there.

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

namespace client_course {
// The chip of the course's type: a custom type's trimmed label (else
// "Personalizzato"), a known type's label, none for an unknown type.
std::optional<QString> typeLabel(const QJsonObject& detail);
// "lesson_duration", else "duration", in minutes.
std::optional<int> durationMinutes(const QJsonObject& detail);
// The icon of the hero without a picture, by the lower-cased type.
QString heroIcon(const QJsonObject& detail);
// The trimmed "trailer_url" (empty: no trailer).
QString trailerUrl(const QJsonObject& detail);
}  // namespace client_course

class ClientCourseDetailSheet : public QWidget {
    Q_OBJECT
public:
    ClientCourseDetailSheet(core::ProviderContainer& container, QString courseId, qint64 lessonId, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return m_error; }
    std::optional<QJsonObject> detail() const { return m_data; }

    QSize sizeHint() const override;

    QCoro::Task<void> _load();
    QCoro::Task<void> _openTrailer();

private:
    void rebuild();
    QWidget* _buildContent();
    QWidget* _buildHero();
    QWidget* _buildTrainerCard();

    core::ProviderContainer& m_container;
    QString m_courseId;
    qint64 m_lessonId;
    std::optional<QJsonObject> m_data;
    bool m_loading = true;
    bool m_error = false;
    std::exception_ptr m_failure;  // the failed read, for the error view's words
    QVBoxLayout* m_column = nullptr;
};

// Opens the sheet for a course and one of its lessons; ends when it closes.
QCoro::Task<void> showCourseDetailSheet(QWidget* context, core::ProviderContainer& container, QString courseId, qint64 lessonId);
