/*
 * Shows one exercise, with its video, texts and, when editable, its counts, and answers the edited
 * values or nothing. The dialog keeps its state in plain members and redraws by throwing the body
 * away: a stepper click, a save or a video change sets a member and calls rebuild. The name and
 * reps fields are the exception, made once and moved from body to body so that typed text
 * survives. save and replaceVideo await the caller's callbacks and check afterwards that the
 * dialog still exists. showExerciseDetailDialog opens it and waits for the answer handed to
 * m_onDone.
 */
#include "widgets/library/exercise_detail_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/exercise_media.h"
#include "utils/video_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/builder_paint.h"
#include "widgets/library/exercise_video_frame.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

using L = QLatin1StringView;
using builder_paint::withAlpha;

// Accepts JSON numbers alone: the text "3" gives none, as do NaN, infinity and sizes of a million
// or more, and the caller then uses its default.
std::optional<int> detailWholeOf(const QJsonValue& v) {
    if (v.isDouble() && std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 1.0e6) return json::clampToInt(v.toDouble());
    return std::nullopt;
}

// "muscle" wins as soon as the key is present, even with an empty value; "muscle_group" is read
// when the key is absent.
QString muscleTextOf(const QJsonObject& e) {
    return json::textOf(e.contains(L("muscle")) ? e.value(L("muscle")) : e.value(L("muscle_group"))).trimmed();
}

}  // namespace

// Sets 3, reps "8-12" and rest 90 give "3 serie × 8-12 rep · 90s riposo". Reps without sets are
// left out, and with nothing to tell the result is empty, for which rebuild adds no line.
QString ExerciseDetailDialog::summaryOf(const QJsonObject& e) {
    QStringList parts;
    const bool hasSets = e.contains(L("sets")) && !e.value(L("sets")).isNull();
    const bool hasReps = e.contains(L("reps")) && !e.value(L("reps")).isNull();
    if (hasSets && hasReps)
        parts << json::textOf(e.value(L("sets"))) + QStringLiteral(" serie × ") + json::textOf(e.value(L("reps"))) +
                     QStringLiteral(" rep");
    else if (hasSets)
        parts << json::textOf(e.value(L("sets"))) + QStringLiteral(" serie");
    const QString rest = json::textOf(e.value(L("rest")));
    // A rest of 0 counts as no rest, so "0s riposo" is not shown.
    if (!rest.isEmpty() && rest != QLatin1String("0")) parts << rest + QStringLiteral("s riposo");
    return parts.join(QStringLiteral(" · "));
}

QStringList ExerciseDetailDialog::tagsOf(const QJsonObject& e) {
    QStringList tags;
    const QString muscle = muscleTextOf(e);
    const QString difficulty = json::textOf(e.value(L("difficulty"))).trimmed();
    const QString type = json::textOf(e.value(L("type"))).trimmed();
    if (!muscle.isEmpty()) tags << muscle;
    if (!difficulty.isEmpty()) tags << difficulty;
    // The type is dropped when it repeats the muscle, whatever the case: muscle "Cardio" with type
    // "cardio" gives one chip.
    if (!type.isEmpty() && type.compare(muscle, Qt::CaseInsensitive) != 0) tags << type;
    return tags;
}

// Anything but an array gives no steps. Blank entries are dropped here, before rebuild numbers
// them, so "A", " ", "B" show as 1 and 2 without a gap.
QStringList ExerciseDetailDialog::stepsOf(const QJsonObject& e) {
    QStringList out;
    const QJsonValue steps = e.value(L("steps"));
    if (!steps.isArray()) return out;
    for (const QJsonValue& s : steps.toArray()) {
        const QString t = json::textOf(s).trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Loads the state from the map, then makes the two fields without a parent; rebuild gives them one
// when it places them. It has to run last, as it reads everything set here.
ExerciseDetailDialog::ExerciseDetailDialog(QJsonObject exercise, ExerciseDetailDialogOptions options,
                                           std::function<void(std::optional<ExerciseDetailEditResult>)> onDone, QWidget* parent)
    : QWidget(parent), m_exercise(std::move(exercise)), m_options(std::move(options)), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("exerciseDetailDialog"));
    m_accent = m_options.accent.value_or(AppColors::primary());
    m_sets = detailWholeOf(m_exercise.value(L("sets"))).value_or(3);
    bool ok = false;
    // Rest is read through its text, so both 90 and "90" give 90, while "90s" or a missing value
    // gives 60.
    const int rest = json::textOf(m_exercise.value(L("rest"))).toInt(&ok);
    m_rest = ok ? rest : 60;
    m_durationMin = detailWholeOf(m_exercise.value(L("duration_min"))).value_or(20);
    m_videoUrl = ::exerciseVideoUrlFrom(m_exercise);
    m_saved = m_options.alreadySaved;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The default name is for a missing key. A name that is present but empty stays empty, and the
    // placeholder shows instead.
    const QString given = m_exercise.contains(L("name")) ? json::textOf(m_exercise.value(L("name"))) : QStringLiteral("Esercizio");
    m_name = new QLineEdit(given);
    m_name->setObjectName(QStringLiteral("detailDialogName"));
    m_name->setPlaceholderText(QStringLiteral("Nome esercizio"));
    m_reps = new QLineEdit(m_exercise.contains(L("reps")) ? json::textOf(m_exercise.value(L("reps"))) : QStringLiteral("10"));
    m_reps->setObjectName(QStringLiteral("detailDialogReps"));
    m_reps->setAlignment(Qt::AlignCenter);
    rebuild();
}

// This body runs before QWidget's destructor deletes the children, so parent() still tells who
// owns each field.
ExerciseDetailDialog::~ExerciseDetailDialog() {
    // The two fields stand outside the widget tree between builds, and for
    // good in a read-only dialog: the tree deletes only those it holds.
    if (!m_name->parent()) delete m_name;
    if (!m_reps->parent()) delete m_reps;
}

QSize ExerciseDetailDialog::sizeHint() const { return {px(440), px(680)}; }

// The radius of 20 matches the top corners of the no-video box in rebuild, so the two curves
// coincide. Change both together.
void ExerciseDetailDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212));
    p.drawRoundedRect(QRectF(rect()), px(20), px(20));
}

// A name or reps field left blank does not empty the exercise: the name falls back to the one
// given, the reps to "10". The values not on show are returned too, so a cardio exercise still
// carries its sets and reps.
ExerciseDetailEditResult ExerciseDetailDialog::result() const {
    const QString given = m_exercise.contains(L("name")) ? json::textOf(m_exercise.value(L("name"))) : QStringLiteral("Esercizio");
    const QString name = m_name->text().trimmed();
    const QString reps = m_reps->text().trimmed();
    return {name.isEmpty() ? given : name, m_sets, reps.isEmpty() ? QStringLiteral("10") : reps, m_rest, m_durationMin};
}

void ExerciseDetailDialog::apply() {
    if (m_onDone) m_onDone(result());
}

// Returns at once without a callback, during a running save or after a successful one. The rebuild
// before the await shows the button as "Salvo…" and disabled.
QCoro::Task<void> ExerciseDetailDialog::save() {
    if (!m_options.onSave || m_saving || m_saved) co_return;
    QPointer<ExerciseDetailDialog> self(this);
    m_saving = true;
    rebuild();
    // The copy lives in the coroutine's frame, so the callable outlasts the dialog if that is
    // closed while the save is running.
    auto onSave = m_options.onSave;
    bool answer = false;
    try {
        answer = co_await onSave();
    } catch (...) {
        // Puts the button back so that the user can try again, then passes the exception on. self
        // is checked first because the dialog may have gone before the failure came.
        if (self) {
            self->m_saving = false;
            self->m_saved = false;
            self->rebuild();
        }
        throw;
    }
    // Past this check the members may be used directly; before it, this may point to a deleted
    // dialog.
    if (!self) co_return;
    m_saving = false;
    // An answer of false is no error: the button returns to its first label and can be pressed
    // again.
    m_saved = answer;
    rebuild();
}

// m_replacing turns away a second request from the overlay button, the add button or the context
// menu while one is running.
QCoro::Task<void> ExerciseDetailDialog::replaceVideo() {
    if (m_replacing || !m_options.onReplaceVideo) co_return;
    QPointer<ExerciseDetailDialog> self(this);
    m_replacing = true;
    rebuild();
    auto replace = m_options.onReplaceVideo;
    // The name as edited so far, with result's fallback for a blank one. It is taken before the
    // await, while the fields are sure to exist.
    const QString name = result().name;
    std::optional<QString> url;
    try {
        url = co_await replace(name, this);
    } catch (...) {
        if (self) {
            self->m_replacing = false;
            self->rebuild();
        }
        throw;
    }
    if (!self) co_return;
    m_replacing = false;
    // None or an empty address leaves the present video in place.
    if (url && !url->isEmpty()) m_videoUrl = *url;
    rebuild();
}

// low and high are the last values at which a button still works, not the ends of the range. Sets
// use step 1 with 2 and 11: minus works at 2 and reaches 1, plus works at 11 and reaches 12. Rest
// uses step 15 with 15 and 599, so from 60 it runs down to 0 and up to 600.
QWidget* ExerciseDetailDialog::stepper(const QString& label, const QString& text, int value, int step, int low, int high,
                                       const std::function<void(int)>& set, const QString& name) {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    column->addWidget(ui::text(label, ui::TextStyle::of(11, 700, ClientColors::textSecondary()), box), 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(4));
    // Captures by reference, which is fine because both calls happen before stepper returns. The
    // callbacks it hands to the button copy what they need.
    const auto button = [&](bool plus) {
        const bool enabled = plus ? value <= high : value >= low;
        // A disabled button gets an empty function as its action, besides the paler mark. The
        // value is fixed when the button is made, so set has to lead to a rebuild for the next
        // click to count from the new value.
        auto* b = new builder_paint::PaintedButton(
            [plus, enabled, this](QPainter& p, const QRectF& r, bool hovered) {
                p.setPen(Qt::NoPen);
                p.setBrush(ClientColors::fg(hovered && enabled ? 0.1 : 0.05));
                p.drawEllipse(r);
                const QColor c = enabled ? m_accent : ClientColors::fg(0.2);
                const QRectF mark(r.center().x() - px(5), r.center().y() - px(5), px(10), px(10));
                if (plus) builder_paint::plus(p, mark, c);
                else {
                    QPen pen(c, px(1.7));
                    pen.setCapStyle(Qt::RoundCap);
                    p.setPen(pen);
                    p.drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
                }
            },
            enabled ? std::function<void()>([set, value, step, plus] { set(value + (plus ? step : -step)); }) : std::function<void()>(),
            box);
        // The names grow from the given one: "sets" yields setsMinus, setsValue and setsPlus, by
        // which findChild can reach them.
        b->setObjectName(name + (plus ? QStringLiteral("Plus") : QStringLiteral("Minus")));
        b->setProperty("stepEnabled", enabled);
        b->setFixedSize(px(30), px(30));
        return b;
    };
    row->addWidget(button(false));
    auto* shown = ui::text(text, ui::TextStyle::of(15, 800, ClientColors::textPrimary()), box);
    shown->setObjectName(name + QStringLiteral("Value"));
    shown->setAlignment(Qt::AlignCenter);
    shown->setMinimumWidth(px(54));
    row->addWidget(shown);
    row->addWidget(button(true));
    column->addLayout(row);
    return box;
}

// The order matters: free the two fields, retire the old body, then build the new one from the
// members. Any change to a member that shows on screen needs a call to this.
void ExerciseDetailDialog::rebuild() {
    if (m_body) {
        // Taken out of the old body first, since deleting a widget deletes its children and the
        // typed text would go with them.
        m_name->setParent(nullptr);
        m_reps->setParent(nullptr);
        // The old body lives on until the event loop deletes it. Hidden, it takes no room in
        // m_column beside the new one.
        m_body->hide();
        // rebuild often runs inside the click handler of a button in this very body, so deleting
        // it at once would destroy the button during its own handler.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* video;
    if (!m_videoUrl.isEmpty()) {
        ExerciseVideoFrame::Options frameOptions;
        frameOptions.cropToFill = true;
        video = new ExerciseVideoFrame(
            m_videoUrl, m_replacing ? AppLang::t(QStringLiteral("Caricamento…")) : AppLang::t(QStringLiteral("Cambia video")),
            [this](QWidget*) -> QCoro::Task<void> {
                // Not awaited: a QCoro task starts when called and runs on by itself, so this
                // wrapper ends at once.
                replaceVideo();
                co_return;
            },
            frameOptions, m_body);
        // The frame brings its own button, which is hidden when the dialog is read-only or has no
        // way to replace the video.
        if (auto* b = video->findChild<QWidget*>(QStringLiteral("videoOverlayButton")))
            b->setVisible(m_options.editable && bool(m_options.onReplaceVideo));
    } else {
        auto* box = new QWidget(m_body);
        box->setObjectName(QStringLiteral("detailDialogNoVideo"));
        box->setMinimumHeight(px(200));
        // %2 stands twice in the text and one arg fills both, giving the two top corners the same
        // radius.
        box->setStyleSheet(QStringLiteral("QWidget#detailDialogNoVideo { background: %1; border-top-left-radius: %2px; border-top-right-radius: %2px; }")
                               .arg(withAlpha(m_accent, 0.08).name(QColor::HexArgb))
                               .arg(px(20)));
        auto* inner = new QVBoxLayout(box);
        inner->setAlignment(Qt::AlignCenter);
        auto* mark = builder_paint::dumbbellMark(m_accent, box);
        inner->addWidget(mark, 0, Qt::AlignCenter);
        if (m_options.editable && m_options.onReplaceVideo) {
            auto* add = new AppActionButton(m_replacing ? AppLang::t(QStringLiteral("Caricamento…")) : AppLang::t(QStringLiteral("Cambia video")));
            add->setObjectName(QStringLiteral("detailDialogReplace"));
            add->setBusy(m_replacing);
            add->setOnPressed([this] { replaceVideo(); });
            inner->addWidget(add, 0, Qt::AlignCenter);
        }
        video = box;
    }
    // A right click on the video area asks for another video in an editable dialog. The missing
    // callback needs no test here, as replaceVideo makes it.
    video->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(video, &QWidget::customContextMenuRequested, this, [this] {
        if (m_options.editable) replaceVideo();
    });
    // A child of the video area but in no layout, so it floats over the picture at the place given
    // by move. Closing answers none, which drops the edits.
    auto* close = new AppCloseButton([this] {
        if (m_onDone) m_onDone(std::nullopt);
    }, QString(), video);
    close->setObjectName(QStringLiteral("detailDialogClose"));
    // Counted from the dialog's full width of 440, because the video has not been laid out yet and
    // its own width means nothing. A button 32 wide would start at 400 and end 8 short of the
    // edge.
    close->move(px(440) - px(8) - close->sizeHint().width(), px(8));
    column->addWidget(video);

    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget();
    auto* text = new QVBoxLayout(content);
    text->setContentsMargins(px(20), px(16), px(20), px(16));
    text->setSpacing(px(10));
    if (m_options.editable) {
        // Moves the lasting field into the new body, which owns it until the next rebuild.
        m_name->setParent(content);
        m_name->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; font-weight: 800; }").arg(px(17)));
        text->addWidget(m_name);
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        // Only the JSON value true counts; 1 or the text "true" leaves the exercise with sets and
        // reps.
        const bool cardio = m_exercise.value(L("is_cardio")) == QJsonValue(true);
        if (cardio) {
            // Step 5 with 6 and 119: from 20 the value goes down to 5 and up to 120. The reps
            // field is not placed in this branch, so it stays without a parent and the destructor
            // deletes it.
            row->addWidget(stepper(QStringLiteral("Durata"), QString::number(m_durationMin) + QStringLiteral(" min"), m_durationMin, 5, 6, 119,
                                   [this](int v) { m_durationMin = v; rebuild(); }, QStringLiteral("duration")));
        } else {
            row->addWidget(stepper(QStringLiteral("Serie"), QString::number(m_sets), m_sets, 1, 2, 11,
                                   [this](int v) { m_sets = v; rebuild(); }, QStringLiteral("sets")));
            auto* repsBox = new QWidget();
            auto* repsColumn = new QVBoxLayout(repsBox);
            repsColumn->setContentsMargins(0, 0, 0, 0);
            repsColumn->setSpacing(px(4));
            repsColumn->addWidget(ui::text(QStringLiteral("Reps"), ui::TextStyle::of(11, 700, ClientColors::textSecondary()), repsBox), 0,
                                  Qt::AlignHCenter);
            // The field keeps its text across rebuilds, so a click on the sets stepper does not
            // undo typed reps.
            m_reps->setParent(repsBox);
            m_reps->setFixedWidth(px(72));
            repsColumn->addWidget(m_reps, 0, Qt::AlignHCenter);
            row->addWidget(repsBox);
        }
        row->addWidget(stepper(QStringLiteral("Riposo"), QString::number(m_rest) + QLatin1Char('s'), m_rest, 15, 15, 599,
                               [this](int v) { m_rest = v; rebuild(); }, QStringLiteral("rest")));
        text->addLayout(row);
    } else {
        // The read-only title and summary come from the map as given, since nothing can have been
        // edited.
        const QString given = m_exercise.contains(L("name")) ? json::textOf(m_exercise.value(L("name"))) : QStringLiteral("Esercizio");
        auto* title = ui::text(given, ui::TextStyle::of(17, 850, ClientColors::textPrimary()), content);
        title->setWordWrap(true);
        text->addWidget(title);
        const QString summary = summaryOf(m_exercise);
        if (!summary.isEmpty()) {
            auto* line = ui::text(summary, ui::TextStyle::of(13, 700, m_accent), content);
            line->setObjectName(QStringLiteral("detailDialogSummary"));
            text->addWidget(line);
        }
    }
    const QStringList tags = tagsOf(m_exercise);
    // Without tags no row is added, which would otherwise leave an extra gap of the column's
    // spacing.
    if (!tags.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        for (const QString& tag : tags) {
            auto* chip = ui::text(tag, ui::TextStyle::of(11.5, 700, ClientColors::textSecondary()), content);
            chip->setObjectName(QStringLiteral("detailDialogTag"));
            chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px %4px; }")
                                    .arg(ClientColors::fg(0.06).name(QColor::HexArgb))
                                    .arg(px(10))
                                    .arg(px(4))
                                    .arg(px(10)));
            row->addWidget(chip);
        }
        row->addStretch(1);
        text->addLayout(row);
    }
    const QString description = json::textOf(m_exercise.value(L("description"))).trimmed();
    if (!description.isEmpty()) {
        text->addWidget(ui::text(QStringLiteral("DESCRIZIONE"), ui::TextStyle::of(11, 800, ClientColors::textTertiary()), content));
        auto* d = ui::text(description, ui::TextStyle::of(13, 400, ClientColors::textSecondary()), content);
        d->setWordWrap(true);
        text->addWidget(d);
    }
    const QStringList steps = stepsOf(m_exercise);
    if (!steps.isEmpty()) {
        text->addWidget(ui::text(QStringLiteral("PASSAGGI"), ui::TextStyle::of(11, 800, ClientColors::textTertiary()), content));
        for (int i = 0; i < steps.size(); ++i) {
            auto* row = new QHBoxLayout();
            row->setSpacing(px(8));
            // Aligned to the top, so the number stays beside the first line when the step wraps.
            row->addWidget(ui::text(QString::number(i + 1) + QLatin1Char('.'), ui::TextStyle::of(13, 800, m_accent), content), 0, Qt::AlignTop);
            auto* s = ui::text(steps.at(i), ui::TextStyle::of(13, 400, ClientColors::textSecondary()), content);
            s->setObjectName(QStringLiteral("detailDialogStep"));
            s->setWordWrap(true);
            row->addWidget(s, 1);
            text->addLayout(row);
        }
    }
    // Pushes the texts up when they are shorter than the scroll area.
    text->addStretch(1);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);

    // A read-only dialog without a save callback has nothing to put in the footer, so the dividing
    // line is left out as well.
    if (m_options.editable || m_options.onSave) {
        auto* line = new QWidget(m_body);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
        column->addWidget(line);
        auto* footer = new QHBoxLayout();
        footer->setContentsMargins(px(16), px(12), px(16), px(14));
        footer->addStretch(1);
        // Like every text of this dialog but the video button's, the footer's
        // are shown as written, in Italian, in both languages.
        if (m_options.onSave) {
            // Saved is tested before saving, so a finished save shows "Salvato" whatever the other
            // flag says. The button is enabled just in the third case, the same rule that save
            // checks itself.
            const QString label = m_saved ? QStringLiteral("Salvato") : (m_saving ? QStringLiteral("Salvo…") : QStringLiteral("Salva nei miei esercizi"));
            auto* saveButton = new AppActionButton(label, [this] { save(); });
            saveButton->setObjectName(QStringLiteral("detailDialogSave"));
            if (m_saved) saveButton->setIcon(AppIcons::tickCircle);
            saveButton->setEnabledOverride(!m_saved && !m_saving);
            footer->addWidget(saveButton);
        }
        if (m_options.editable) {
            auto* applyButton = new AppActionButton(QStringLiteral("Applica"), [this] { apply(); }, AppActionVariant::primary);
            applyButton->setObjectName(QStringLiteral("detailDialogApply"));
            footer->addWidget(applyButton);
        }
        column->addLayout(footer);
    }
    // The retired body may still be in this layout, hidden, until its deletion takes it out.
    m_column->addWidget(m_body);
}

// The route's own answer is a bool, so the edited values travel beside it in a shared optional. It
// starts empty and stays so if the box closes without calling the callback, which then reads as
// cancelled.
QCoro::Task<std::optional<ExerciseDetailEditResult>> showExerciseDetailDialog(QWidget* view, QJsonObject exercise,
                                                                             ExerciseDetailDialogOptions options) {
    auto answer = std::make_shared<std::optional<ExerciseDetailEditResult>>();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [exercise, options, answer](const DialogRoute<bool>& route) -> QWidget* {
        // The answer is stored before the route is closed, because closing is what lets the
        // waiting coroutine go on and read it.
        auto* dialog = new ExerciseDetailDialog(exercise, options, [route, answer](std::optional<ExerciseDetailEditResult> r) {
            *answer = r;
            if (r) route.pop(true);
            else route.dismiss();
        });
        // Caps the dialog at its size hint. The close button's place assumes this width of 440, so
        // change them together.
        dialog->setMaximumSize(px(440), px(680));
        return dialog;
    };
    co_await showAppDialogBox<bool>(view, build);
    co_return *answer;
}
