#pragma once
// The workout session player page: co-op tabs, the header with its elapsed
// clock (or the closed banner), the video panel, the cardio panel, the
// progress row, the exercise list and the floating main action. It draws
// from the session controller and redraws only the cards a change touched.

#include "widgets/workout/workout_player_host.h"
#include "widgets/workout/workout_session_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class GlyphButton;
class CardioPanel;
class ExerciseVideoView;
class WorkoutActionBar;
namespace core {
class ProviderContainer;
}

class WorkoutView : public QWidget, public WorkoutPlayerHost {
    Q_OBJECT
public:
    WorkoutView(core::ProviderContainer& container, WorkoutSessionOptions options, QWidget* parent = nullptr);
    ~WorkoutView() override;

    WorkoutSessionController& controller() override { return *m_controller; }
    void act(const workout::Outcome& outcome) override;
    void collapseVideoForTyping() override;
    void openSwap(int exerciseIndex) override;
    void openNote(int exerciseIndex) override;
    void openActions(int exerciseIndex) override;
    bool holdForMissing(int exerciseIndex, int setIndex) override;

    // The main action (what a tap on the bottom button does).
    void mainAction();
    QString mainActionLabel() const;
    bool videoOpen() const { return m_videoOpen; }
    void setVideoOpen(bool open);
    QWidget* cardFor(quint64 uid) const { return m_cards.value(uid); }
    int builtCards() const { return int(m_cards.size()); }
    // Asks before leaving (the header's close button).
    QCoro::Task<void> confirmExit();
    QCoro::Task<void> finish();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void build();
    void rebuildList();
    void refreshCards(const QList<quint64>& uids);
    void refreshChrome();
    void refreshBanner();
    void refreshVideo();
    void refreshCardio();
    void placeActionBar();
    void leave();
    QCoro::Task<void> skipRestMaybe();
    QCoro::Task<void> showSwapDialog(int index);
    QCoro::Task<void> showNoteDialog(int index);
    QCoro::Task<void> showActions(int index);
    QCoro::Task<void> removeExercise(int index);
    QCoro::Task<void> saveSharedExercise(QJsonObject exercise);
    QCoro::Task<void> showCoopDialog();
    void showCompletion(qint64 seconds, bool trainer);

    core::ProviderContainer& m_container;
    std::unique_ptr<WorkoutSessionController> m_controller;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_tabs = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerStatus = nullptr;
    QWidget* m_retry = nullptr;
    QLabel* m_clock = nullptr;
    GlyphButton* m_chevron = nullptr;
    QWidget* m_videoBox = nullptr;
    ExerciseVideoView* m_video = nullptr;
    int m_videoKey = -1;
    QPointer<QVariantAnimation> m_videoAnim;
    CardioPanel* m_cardio = nullptr;
    QLabel* m_progress = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    WorkoutActionBar* m_action = nullptr;
    QWidget* m_empty = nullptr;
    QHash<quint64, QWidget*> m_cards;  // entry uid → its card or its group's block
    bool m_videoOpen = false;
    bool m_busy = false;
    bool m_toldTrimmed = false;
    // The session box lives in memory only: told once per run, when first shown.
    bool m_storeNoticePending = false;
};
