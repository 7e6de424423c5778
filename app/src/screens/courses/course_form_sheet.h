#pragma once
// The form in which a trainer, an owner or a staff member creates a recurring
// group course or edits one: type (or a custom type with its icon), name and
// description, weekdays, start time, duration and repetition end, trailer
// (a link or an uploaded video), visibility, facility and trainer, places,
// booking and waiting list, the QR grace for course-only members, playlists
// and uploaded tracks, and the exercise sequence. It hands one course body to
// its save action and closes when that succeeds; a refusal keeps everything
// typed and shows the server's words. Music and trailer files are uploaded
// while the form is open.

#include "screens/courses/course_form_model.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;
class AppActionButton;
class AppDropdown;
class AppSwitch;
class AudioDropZone;
class CourseIconGrid;
class CourseNumberStepper;
class CoursePill;
class CourseRightCard;
class CourseTimeField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
struct DirectUploadResult;

struct CourseFormInputs {
    std::optional<QJsonObject> course;  // none: a new course
    // Creates or updates the course; fails with the request's error.
    std::function<QCoro::Task<void>(QJsonObject)> onSave;
    QList<QJsonObject> exerciseLibrary;
    QList<QJsonObject> trainers;    // owners only
    QList<QJsonObject> facilities;
    std::optional<QString> initialFacilityId;
    QString role;                   // the signed-in user's
    std::shared_ptr<ApiClient> api; // uploads go through it
    // Creates a library exercise (the picker's "Crea").
    std::function<QCoro::Task<QJsonObject>(QJsonObject)> onCreateExercise;
};

class CourseFormSheet : public QWidget {
    Q_OBJECT
public:
    CourseFormSheet(CourseFormInputs inputs, std::function<void(bool saved)> onClose, QWidget* parent = nullptr);
    ~CourseFormSheet() override;

    const course_form::FormState& state() const { return m_state; }
    bool isEditing() const { return m_inputs.course.has_value(); }
    bool isSaving() const { return m_saving; }
    bool isUploadingAudio() const { return m_uploadingAudio; }
    bool isUploadingTrailer() const { return m_uploadingTrailer; }
    bool isWideLayout() const { return m_wide; }
    QString titleText() const;
    QString subtitleText() const;
    QString nameErrorText() const;
    QString saveErrorText() const;
    QString scheduleSummaryText() const;
    QString repeatSummaryText() const;
    bool saveEnabled() const;
    AudioDropZone* dropZone() const { return m_dropZone; }

    QCoro::Task<void> save();
    QCoro::Task<void> pickAndUploadMp3();
    QCoro::Task<void> uploadDroppedAudio(QStringList paths);
    QCoro::Task<void> pickAndUploadTrailer();
    QCoro::Task<void> openExercisePicker();
    QCoro::Task<void> pickRepeatEnd();
    void close(bool saved = false);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QWidget* buildHeader();
    QWidget* buildLeftColumn(QWidget* parent);
    QWidget* buildRightColumn(QWidget* parent);
    QWidget* buildFooter();
    void applyLayout(bool wide);
    void refresh();
    void rebuildTrailer();
    void rebuildCapacity();
    void rebuildMusic();
    void appendMusicRows(int upTo);
    void rebuildExercises();
    void appendExerciseChips(int upTo);
    void buildRemainingRows();
    void setNameError(const QString& text);
    QCoro::Task<DirectUploadResult> uploadAudioBytes(QByteArray bytes, QString name);

    CourseFormInputs m_inputs;
    std::function<void(bool)> m_onClose;
    course_form::FormState m_state;
    bool m_saving = false;
    bool m_uploadingAudio = false;
    bool m_uploadingTrailer = false;
    bool m_closed = false;
    bool m_wide = true;
    bool m_columnsPlaced = false;  // the columns are in their scroll areas (from the first show)
    // A long course's music rows and exercises beyond the first few are
    // built after the form's first frame, a few per turn (at 828 px the
    // right column shows three music rows; the exercises start lower).
    static constexpr int kMusicRowsBeforeFrame = 3;
    static constexpr int kExercisesBeforeFrame = 2;
    static constexpr int kRowsPerTurn = 12;
    bool m_rowsWaitForFrame = true;
    bool m_rowsScheduled = false;
    int m_musicShown = 0;
    int m_exercisesShown = 0;

    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QScrollArea* m_leftScroll = nullptr;
    QScrollArea* m_rightScroll = nullptr;
    QScrollArea* m_singleScroll = nullptr;
    QWidget* m_single = nullptr;
    QList<CoursePill*> m_typePills;
    QWidget* m_customBox = nullptr;
    QLineEdit* m_customLabel = nullptr;
    CourseIconGrid* m_iconGrid = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QList<CoursePill*> m_dayPills;
    CourseTimeField* m_time = nullptr;
    CourseNumberStepper* m_duration = nullptr;
    QList<CoursePill*> m_repeatChips;  // "Senza fine", the four presets, the date chip
    QLabel* m_repeatSummary = nullptr;
    QVBoxLayout* m_trailerBox = nullptr;
    QLineEdit* m_trailerLink = nullptr;
    CourseRightCard* m_visibility = nullptr;
    QLabel* m_visibilityLine = nullptr;
    AppSwitch* m_privateSwitch = nullptr;
    QLabel* m_approvalLine = nullptr;
    AppDropdown* m_facility = nullptr;
    AppDropdown* m_trainer = nullptr;
    QVBoxLayout* m_capacityBox = nullptr;
    QLabel* m_bookingLine = nullptr;
    AppSwitch* m_bookingSwitch = nullptr;
    QWidget* m_waitlistRow = nullptr;
    AppSwitch* m_waitlistSwitch = nullptr;
    QLineEdit* m_grace = nullptr;
    CoursePill* m_addLink = nullptr;
    CoursePill* m_addMp3 = nullptr;
    QVBoxLayout* m_musicBox = nullptr;
    AudioDropZone* m_dropZone = nullptr;
    CoursePill* m_exerciseCount = nullptr;
    QVBoxLayout* m_exerciseBox = nullptr;
    QLabel* m_footerSummary = nullptr;
    QLabel* m_saveError = nullptr;
    AppActionButton* m_cancel = nullptr;
    AppActionButton* m_submit = nullptr;
};

// Opens the form over the window: centred and at most 1080 px wide from a
// window of 600 px, else as a sheet from the bottom. True when it saved.
QCoro::Task<bool> showCourseForm(QWidget* context, CourseFormInputs inputs);
