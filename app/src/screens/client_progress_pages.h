#pragma once
// The client's progress pages that the home opens: the progress page (the
// weight over a week, a month or a year with its chart, the goal, the list
// of weigh-ins and the weight log), the physique photo gallery (every photo
// by date, opened large, deleted, a new one added) and the weight log
// dialog. They read the same providers as the dashboard's tiles, so a weight
// or a photo saved here shows on the home at once.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ClientSurfacePage;
class QLabel;
class QLineEdit;
class AppActionButton;

// The physique photo: the source sheet ("Foto Fisico": camera or gallery),
// the picture, its upload as today's photo and the photo lists reloaded.
// Cancelling anywhere does nothing; a failed upload shows the error toast.
QCoro::Task<void> takePhysiquePhoto(QWidget* context, core::ProviderContainer& container);

// The weight a person typed ("72,4", "72.4 kg"), or none when it is not a
// weight between 20 and 350 kg.
std::optional<double> parseWeightInput(const QString& text);
// "72,4 kg" (one decimal at most, the decimal comma in Italian).
QString weightLabel(double kg);
// "+1,2 kg", "−0,8 kg", "0 kg".
QString weightDeltaLabel(double kg);

// The weight line of the progress page: the points in date order, the goal
// as a dashed line, the first and last dates and the extremes on the axes.
class WeightChart : public QWidget {
    Q_OBJECT
public:
    struct Point {
        QString date;
        double weight = 0;
    };
    WeightChart(QList<Point> points, std::optional<double> goal, QWidget* parent = nullptr);
    const QList<Point>& points() const { return m_points; }
    // The value range drawn (goal included, padded).
    std::pair<double, double> range() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<Point> m_points;
    std::optional<double> m_goal;
};

class ProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPage(core::ProviderContainer& container, QWidget* parent = nullptr);
    // "week", "month" or "year".
    QString period() const { return m_period; }
    void setPeriod(const QString& period);
    // "loading", "error", "empty" or "data".
    QString shownState() const { return m_state; }

private:
    void rebuild();
    QWidget* periodRow();
    QWidget* summary(const QJsonObject& history);
    QWidget* historyList(const QJsonObject& history);
    void logWeight();
    void follow();

    core::ProviderContainer& m_container;
    ClientSurfacePage* m_frame;
    QPointer<QObject> m_following;  // the subscription to the shown period
    QString m_period = QStringLiteral("month");
    QString m_state;
};

// The weight log: the weight field (pre-filled with the latest weight), the
// save and cancel buttons. Saving sends the weight, reloads the weight
// history and the home bundle, and closes the dialog.
class LogWeightForm : public QWidget {
    Q_OBJECT
public:
    LogWeightForm(core::ProviderContainer& container, std::optional<double> currentWeight, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QCoro::Task<bool> save();

private:
    core::ProviderContainer& m_container;
    QLineEdit* m_field;
    QLabel* m_error;
    AppActionButton* m_save;
    bool m_saving = false;
};

class PhotosGalleryPage : public QWidget {
    Q_OBJECT
public:
    explicit PhotosGalleryPage(core::ProviderContainer& container, QWidget* parent = nullptr);
    // "loading", "error", "empty" or "photos".
    QString shownState() const { return m_state; }
    // The photos shown, newest first.
    const QList<QJsonObject>& photos() const { return m_photos; }
    // The large view of one photo, with its date and the delete action.
    QCoro::Task<void> openPhoto(QJsonObject photo);
    QCoro::Task<void> deletePhoto(QJsonObject photo);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    ClientSurfacePage* m_frame;
    QList<QJsonObject> m_photos;
    QString m_state;
};
