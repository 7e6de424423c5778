#pragma once
// The client's progress page ("I Miei Progressi"): body weight and strength
// over a week, a month, three months or a year. A header with the period
// selector and the weight log, the weight section and the strength section.
// From here the client sets the weight goal, logs a weight and, while there
// is no strength data yet, goes to the workout library.
//
// The page watches four sources under the selected period: the weight
// history and the profile (cached), the strength progress and the best
// lifts (dropped when the page goes). What each last delivered is kept, so
// a period change dims the previous cards until the new answers arrive and
// a failed refresh keeps the last good cards.

#include "widgets/progress/progress_parts.h"
#include "widgets/progress/progress_stats.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
}
class AppActionButton;
class ClockTween;
class HomeMotion;
class KitPressable;
class QScrollArea;
class QVBoxLayout;

// "Sett", "Mese", "Trimestre", "Anno" (anything else reads as the year).
QString progressPeriodChip(const QString& period);
// "Ultimi 7 giorni", "Ultimi 30 giorni", "Ultimi 3 mesi", "Ultimo anno".
QString progressPeriodLong(const QString& period);
// The four period keys in order.
QStringList progressPeriods();
// A goal typed by the client: "," or "." as decimal mark, 20 to 300 kg.
std::optional<double> parseGoalInput(const QString& text);

// The pill of four segments ("period-week" …); a tap on any segment, the
// selected one too, calls back with its key.
class PeriodSelector : public QWidget {
    Q_OBJECT
public:
    PeriodSelector(const QString& period, std::function<void(const QString&)> onChange, bool expand,
                   QWidget* parent = nullptr);
    QString period() const { return m_period; }
    // Selects another segment in place.
    void setPeriod(const QString& period);
    KitPressable* segment(const QString& key) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_period;
    bool m_expand;
};

class ProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPage(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~ProgressPage() override;

    QString period() const { return m_period; }
    // The period selector's change (also for the selected segment).
    void changePeriod(const QString& period);
    ProgressLayout layoutKind() const { return m_column.layout; }
    const ProgressColumn& column() const { return m_column; }
    // The body's opacity now (0.55 while a refresh runs) and where it heads.
    double bodyOpacity() const { return m_opacity; }
    double bodyTargetOpacity() const { return m_targetOpacity; }
    const WeightStats& weightStats() const { return m_stats; }
    const StrengthSummary& strengthSummary() const { return m_strength; }
    // How often each section showed new figures (a refresh with equal data
    // shows nothing new), and how often its cards were made anew for them:
    // figures of the same kind land on the cards on screen.
    int weightBuilds() const { return m_weightBuilds; }
    int strengthBuilds() const { return m_strengthBuilds; }
    int weightCreations() const { return m_weightCreations; }
    int strengthCreations() const { return m_strengthCreations; }

    // The page's actions, as its buttons run them.
    void _logWeight(std::optional<double> currentWeight);
    QCoro::Task<void> _editGoal(std::optional<double> goal);
    void _goWorkouts();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void onSources();
    void rebuild(bool force);
    void rebuildHeader();
    void placeColumn();
    void setDimmed(bool dimmed);

    core::ProviderContainer& m_container;
    QString m_period = QStringLiteral("month");
    HomeMotion* m_motion;
    ClockTween* m_entrance;
    ClockTween* m_fade;
    QList<QPointer<core::Subscription>> m_subscriptions;
    std::optional<QJsonObject> m_lastHistory;
    std::optional<QJsonObject> m_lastStrength;
    std::optional<QList<TopLift>> m_lastLifts;
    WeightStats m_stats;
    StrengthSummary m_strength;
    ProgressColumn m_column;
    bool m_hasColumn = false;

    QScrollArea* m_scroll;
    QWidget* m_content;
    QWidget* m_columnBox;
    QVBoxLayout* m_columnLayout;
    QWidget* m_header = nullptr;
    QWidget* m_body;
    class ProgressVeil* m_veil;
    QVBoxLayout* m_bodyLayout;
    ProgressSectionTitle* m_weightTitle = nullptr;
    QWidget* m_weightSlot = nullptr;
    ProgressSectionTitle* m_strengthTitle = nullptr;
    QWidget* m_strengthSlot = nullptr;
    QByteArray m_weightSignature;
    QByteArray m_strengthSignature;
    QString m_headerSignature;
    int m_weightBuilds = 0;
    int m_strengthBuilds = 0;
    int m_weightCreations = 0;
    int m_strengthCreations = 0;
    double m_opacity = 1;
    double m_fadeFrom = 1;
    double m_targetOpacity = 1;
    int m_insetTop = 0;
};

// The progress page ("I Miei Progressi"): weight and strength by period,
// pushed in place over the page holding `context`.
QCoro::Task<void> showProgressSheet(QWidget* context, core::ProviderContainer& container);
// The client's physique photos (widgets/progress/photos_gallery_page), the same way.
QCoro::Task<void> showPhotosGallery(QWidget* context, core::ProviderContainer& container);
