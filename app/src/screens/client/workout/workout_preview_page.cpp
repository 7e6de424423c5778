/*
 * Builds the read-only page of one workout. The page's constructor normalizes the exercises once,
 * decides from them whether the workout was trained (at least one exercise carries recorded sets),
 * and lays out the top bar, the pills, the last duration and one tile per exercise. Small text
 * helpers turn loose JSON values into labels, so numbers, texts and missing values take the same
 * path. Nothing is refreshed later: a changed workout needs a new page. Leaving for the editor
 * closes this page first and runs the callback afterwards.
 */
#include "screens/client/workout/workout_preview_page.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "models/workout_session.h"
#include "platform/crash_reporting.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/focus_mark.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/plan_widgets.h"
#include "widgets/wrap_layout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace workout_preview {

QString tp(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// A value shown as it came ("8-10" stays "8-10"); nothing for null.
QString shown(const QJsonValue& v) { return client_plans::idText(v); }

// Blank text counts as absent too, so a field that holds just spaces falls through to the next
// source like a missing one.
bool present(const QJsonValue& v) {
    const QString s = shown(v).trimmed();
    return !s.isEmpty();
}

// "80kg × 8  ·  RPE 8" for one set done (an entry that is not a map: "").
QString setResult(const QJsonValue& entry) {
    if (!entry.isObject()) return {};
    const QJsonObject e = entry.toObject();
    // The parts are joined with a space, so a missing one leaves no gap: weight 0 with 12 reps
    // gives "× 12". Just the exact text "0" stands for no weight; the same test below drops an RPE
    // of 0.
    QStringList parts;
    const QString weight = shown(e.value(QLatin1String("weight"))).trimmed();
    if (!weight.isEmpty() && weight != QLatin1String("0")) parts << weight + QStringLiteral("kg");
    const QString reps = shown(e.value(QLatin1String("reps"))).trimmed();
    if (!reps.isEmpty()) parts << QStringLiteral("× ") + reps;
    QString out = parts.join(QLatin1Char(' '));
    const QString rpe = shown(e.value(QLatin1String("rpe"))).trimmed();
    if (!rpe.isEmpty() && rpe != QLatin1String("0")) out += QStringLiteral("  ·  RPE ") + rpe;
    return out;
}

// A missing or non-array "performance" reads as an empty list, which is how the page and its tiles
// recognise an exercise with no recorded sets.
QJsonArray performanceOf(const QJsonObject& exercise) {
    const QJsonValue v = exercise.value(QLatin1String("performance"));
    return v.isArray() ? v.toArray() : QJsonArray();
}

// "L'ultima volta" takes whole seconds of at least one minute.
std::optional<QString> lastDurationLabel(const QJsonObject& workout) {
    const QJsonValue v = workout.value(QLatin1String("last_duration_seconds"));
    // A text such as "90" is not a JSON number and gives no line, as do zero and negative values.
    // The conversion then clamps, so an oversized number can't overflow the integer. 45 seconds
    // stops at the next test; 60 is the first whole number to be formatted.
    if (!v.isDouble() || v.toDouble() <= 0) return std::nullopt;
    const qint64 seconds = json::clampToInt64(v.toDouble());
    if (seconds < 60) return std::nullopt;
    return workout::fmtSessionDuration(seconds);
}

// position counts from 0 and is shown from 1. review speaks for the whole workout, not for this
// exercise, so both places that use it also ask whether this exercise has recorded sets: in a
// trained workout, an exercise that was left out still shows its planned sets, reps and rest.
QWidget* exerciseTile(int position, const QJsonObject& exercise, bool review, QWidget* parent) {
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("exercisePreviewTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the frame and background on the tile itself; a bare rule would cascade
    // to the labels inside and frame those as well.
    tile->setStyleSheet(QStringLiteral("QWidget#exercisePreviewTile{background:%1;border:1px solid %2;border-radius:%3px;}")
                            .arg(ClientColors::surface().name(), ClientColors::fg(0.08).name(QColor::HexArgb))
                            .arg(px(14)));
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(px(12), px(12), px(12), px(12));
    col->setSpacing(px(8));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    auto* number = ui::text(QString::number(position + 1), ui::TextStyle::of(14, 900, AppColors::primary()), tile);
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(px(32), px(32));
    number->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;border:none;")
                              .arg(planAlpha(AppColors::primary(), 0.15).name(QColor::HexArgb))
                              .arg(px(9)));
    row->addWidget(number, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(px(3));
    auto* name = ui::text(exercise.value(QLatin1String("name")).toString(), ui::TextStyle::of(15, 800, ClientColors::textPrimary()), tile);
    name->setObjectName(QStringLiteral("exercisePreviewName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    lines->addWidget(name);
    const QJsonArray performance = performanceOf(exercise);
    QString second;
    if (review && !performance.isEmpty()) {
        second = AppLang::tArgs(QStringLiteral("{n} serie svolte"), {{QStringLiteral("n"), int(performance.size())}});
    } else {
        // Reps come from the first source with text: "reps", then "target_reps", then 10. With
        // reps blank and target_reps "8-10" the line reads "8-10 rep"; with neither it reads "10
        // rep". Sets and rest have no such fallback and show what is stored.
        QString reps = shown(exercise.value(QLatin1String("reps")));
        if (!present(exercise.value(QLatin1String("reps")))) reps = shown(exercise.value(QLatin1String("target_reps")));
        if (reps.trimmed().isEmpty()) reps = QStringLiteral("10");
        second = AppLang::tArgs(QStringLiteral("{s} serie × {r} rep  •  {t}s riposo"),
                                {{QStringLiteral("s"), shown(exercise.value(QLatin1String("sets")))},
                                 {QStringLiteral("r"), reps},
                                 {QStringLiteral("t"), shown(exercise.value(QLatin1String("rest")))}});
    }
    auto* meta = ui::text(second, ui::TextStyle::of(12, 600, ClientColors::textSecondary()), tile);
    meta->setObjectName(QStringLiteral("exercisePreviewMeta"));
    meta->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    lines->addWidget(meta);
    row->addLayout(lines, 1);
    col->addLayout(row);
    if (review && !performance.isEmpty()) {
        auto* line = new QWidget(tile);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
        col->addWidget(line);
        // One row per recorded set, in stored order. An entry that isn't an object still takes its
        // row, with an empty result, so the numbers of the sets after it don't shift. The fixed
        // width of the first label lines the results up in a column.
        for (int i = 0; i < performance.size(); ++i) {
            auto* set = ui::text(QStringLiteral("Set ") + QString::number(i + 1), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), tile);
            set->setFixedWidth(px(54));
            set->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
            auto* result = ui::text(setResult(performance.at(i)), ui::TextStyle::of(13, 700, ClientColors::textPrimary()), tile);
            result->setObjectName(QStringLiteral("exercisePreviewSet"));
            result->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
            col->addLayout(ui::hbox({set, result, ui::stretch()}));
        }
    }
    return tile;
}

// The muted box that explains where sessions start.
class MobileStartBox : public FocusPressable {
public:
    explicit MobileStartBox(QWidget* parent) : FocusPressable(parent) {
        setObjectName(QStringLiteral("previewStart"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(px(52));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(16), 0, px(16), 0);
        row->setSpacing(px(8));
        row->addStretch(1);
        row->addWidget(new PlanSetIcon(QStringLiteral("phone"), 16, ClientColors::fg(0.5), this));
        row->addWidget(ui::text(tp("Apri sull'app mobile per iniziare"), ui::TextStyle::of(14, 700, ClientColors::fg(0.5)), this));
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inside the widget, the 1 px antialiased outline falls on whole pixels and
        // isn't cut off at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ClientColors::fg(0.1), 1));
        p.setBrush(isHovered() ? ClientColors::fg(0.07) : ClientColors::fg(0.04));
        p.drawRoundedRect(box, pxF(16), pxF(16));
        paintFocusMark(p, box, 16);
    }
};

class WorkoutPreviewPage : public QWidget {
public:
    // The page is created without a parent, so whoever shows it has to take it over. The arguments
    // are moved into the members first; the body must therefore read m_workout and not the emptied
    // parameter.
    WorkoutPreviewPage(QJsonObject workout, std::function<void()> onEdit)
        : m_workout(std::move(workout)), m_onEdit(std::move(onEdit)) {
        setObjectName(QStringLiteral("WorkoutPreviewPage"));
        setAutoFillBackground(true);
        const QList<QJsonObject> exercises = client_plans::normalizeExercises(m_workout.value(QLatin1String("exercises")));
        // One exercise with recorded sets is enough to make the whole page a review. The flag is
        // passed to the tiles and leaves out the start box at the bottom.
        bool review = false;
        for (const QJsonObject& e : exercises) review = review || !performanceOf(e).isEmpty();

        QWidget* column = ui::centredColumn(this, 640);
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(px(16), px(14), px(16), px(16));
        col->setSpacing(px(12));

        const QString rawTitle = m_workout.value(QLatin1String("title")).toString();
        auto* editButton = new AppActionIconButton(AppIcons::pen, [this] { edit(); }, AppIconButtonLook{.ghost = true});
        editButton->setObjectName(QStringLiteral("previewEdit"));
        editButton->setTip(tp("Modifica"));
        col->addWidget(planPageTopBar(rawTitle.isEmpty() ? tp("Allenamento") : rawTitle, [this] { popRoute(this); }, editButton, column));

        auto* pills = new QHBoxLayout();
        pills->setSpacing(px(8));
        if (const auto duration = client_plans::durationPill(m_workout.value(QLatin1String("duration"))))
            pills->addWidget(planInfoPill(QStringLiteral("clock"), *duration, column));
        const QString difficulty = shown(m_workout.value(QLatin1String("difficulty")));
        if (!difficulty.isEmpty())
            pills->addWidget(planInfoPill(QStringLiteral("bar-chart"), AppLang::t(exercise_media::formatDifficulty(difficulty)), column));
        pills->addWidget(planInfoPill(QStringLiteral("list-ul"),
                                      AppLang::tArgs(QStringLiteral("{n} esercizi"), {{QStringLiteral("n"), int(exercises.size())}}),
                                      column));
        pills->addStretch(1);
        col->addLayout(pills);

        if (const auto last = lastDurationLabel(m_workout)) {
            auto* line = ui::text(AppLang::tArgs(QStringLiteral("L'ultima volta: {t}"), {{QStringLiteral("t"), *last}}),
                                  ui::TextStyle::of(13, 600, ClientColors::textSecondary()), column);
            line->setObjectName(QStringLiteral("previewLastDuration"));
            col->addLayout(ui::hbox({new PlanSetIcon(QStringLiteral("clock-history"), 14, ClientColors::textSecondary(), column),
                                     ui::gap(6), line, ui::stretch()}));
        }

        // Two equal stretches hold the text in the middle of the free height. With exercises, the
        // scroll area takes that space instead, and the start box stays below it, outside the
        // scrolling part.
        if (exercises.isEmpty()) {
            auto* none = ui::text(tp("Nessun esercizio"), ui::TextStyle::of(14, 600, ClientColors::textSecondary()), column);
            none->setObjectName(QStringLiteral("previewNoExercises"));
            none->setAlignment(Qt::AlignCenter);
            col->addStretch(1);
            col->addWidget(none);
            col->addStretch(1);
        } else {
            auto* scroll = new QScrollArea(column);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* list = new QWidget();
            auto* lc = new QVBoxLayout(list);
            lc->setContentsMargins(0, 0, 0, 0);
            lc->setSpacing(px(8));
            for (int i = 0; i < exercises.size(); ++i) lc->addWidget(exerciseTile(i, exercises.at(i), review, list));
            // The stretch takes the spare height, so a short list stays at the top instead of
            // spreading its tiles.
            lc->addStretch(1);
            scroll->setWidget(list);
            col->addWidget(scroll, 1);
        }
        if (!review) {
            auto* start = new MobileStartBox(column);
            start->setOnPressed([this] { platform::runDetached(showMobileOnlyDialog(this)); });
            col->addWidget(start);
        }
    }

private:
    // The order matters. The callback is copied to a local because closing the route may destroy
    // this page and m_onEdit with it. It then runs from the event loop, once the current press has
    // been handled, with the application as the timer's context: a timer tied to the page would be
    // dropped together with it. With an empty callback the pencil just closes the page.
    void edit() {
        std::function<void()> onEdit = m_onEdit;
        popRoute(this);
        if (onEdit) QTimer::singleShot(0, QCoreApplication::instance(), onEdit);
    }

    QJsonObject m_workout;
    std::function<void()> m_onEdit;
};

}  // namespace workout_preview

QWidget* createWorkoutPreviewPage(QJsonObject workout, std::function<void()> onEdit) {
    return new workout_preview::WorkoutPreviewPage(std::move(workout), std::move(onEdit));
}
