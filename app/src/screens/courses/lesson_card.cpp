/*
 * Draws one course lesson as a card and sends its new hour, deletion or completion to the trainer
 * service. The card builds its children once from the lesson's JSON, and no method here writes
 * that JSON back, so the change callback is what tells the owner to show fresh data. Retiming and
 * deleting are coroutines of the card: check, ask the user, set the busy flag, await the request,
 * call back. Completing opens a sheet that sends its own request. A card or sheet can be destroyed
 * during a wait, so code that touches members afterwards tests a QPointer first.
 */
#include "screens/courses/lesson_card.h"
#include "config/text_inks.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "screens/courses/courses_calendar_model.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/time_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// The value reads as AARRGGBB, so the leading FF is full opacity; the paler uses go through
// withAlpha. The completed look, the complete button and the lit engagement stars share it.
const QColor kGreen = QColor::fromRgba(0xFF22C55E);

// A small painted button in one colour: the text (and an optional mark) on a
// tint of it, or filled with it.
class TintButton : public QWidget {
public:
    // The callback may start a coroutine and drop its task: a QCoro task starts at once and runs
    // on after the task object is gone.
    TintButton(const QString& text, QColor color, bool filled, std::function<void()> onPressed, QWidget* parent)
        : QWidget(parent), m_text(text), m_color(std::move(color)), m_filled(filled), m_onPressed(std::move(onPressed)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(text);
    }
    void setBusy(bool busy) {
        m_busy = busy;
        update();
    }
    // Measured from the label even while busy, so swapping in the ellipsis does not change the
    // width. The 28 extra units leave 14 on each side of the text.
    QSize sizeHint() const override {
        const double w = calendar_paint::textWidth(m_text, font()) + 28;
        return QSize(px(w), px(m_filled ? 44 : 30));
    }

protected:
    // Hides QWidget::font() on purpose: both sizeHint() and paintEvent() must use this one, or the
    // measured width would not fit the painted text.
    QFont font() const { return calendar_paint::font(m_filled ? 14 : 12, 800, m_filled ? 0.6 : 0); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setOpacity(m_busy ? 0.5 : 1.0);
        p.setPen(hasFocus() ? QPen(ClientColors::textPrimary(), 1.5) : QPen(colors::withAlpha(m_color, 0.35), 1));
        p.setBrush(m_filled ? m_color : colors::withAlpha(m_color, 0.14));
        p.drawRoundedRect(box, 10, 10);
        // White on the solid fill; on the 14 % tint the colour itself may be too faint to read as
        // text, so readableInk picks the ink.
        p.setPen(m_filled ? QColor(Qt::white) : text_inks::readableInk(m_color));
        p.setFont(font());
        p.drawText(box, Qt::AlignCenter, m_busy ? QStringLiteral("…") : m_text);
    }
    // Acts on release and only inside the button, so a press can be called off by dragging away.
    // The callback comes last in the condition and nothing touches members after it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !m_busy && m_onPressed) m_onPressed();
    }
    // Keys that are not handled, and all keys while busy, go to the base class so that they can
    // still reach the parent.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Space) && !m_busy && m_onPressed) m_onPressed();
        else QWidget::keyPressEvent(e);
    }

private:
    QString m_text;
    QColor m_color;
    bool m_filled;
    bool m_busy = false;
    std::function<void()> m_onPressed;
};

// The 44 px tile at the start of a card: a tick for a completed lesson, a
// calendar page for an open one.
class LessonTile : public QWidget {
public:
    // The completed state is fixed at construction; there is no setter, so a change of state needs
    // a new tile.
    LessonTile(QColor color, bool completed, QWidget* parent) : QWidget(parent), m_color(std::move(color)), m_done(completed) {
        // The widget's size goes through px(), while paintEvent() draws in the plain 44 by 44
        // units that beginLogical() sets up. Keep the two numbers equal when resizing.
        setFixedSize(px(44), px(44));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        calendar_paint::beginLogical(p, *this);
        // A completed lesson drops the course colour and turns green for both the tint and the
        // tick.
        const QColor c = m_done ? kGreen : m_color;
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(c, 0.12));
        p.drawRoundedRect(QRectF(0, 0, 44, 44), 12, 12);
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (m_done) {
            p.drawPolyline(QPolygonF{QPointF(14, 23), QPointF(20, 29), QPointF(31, 16)});
        } else {
            p.drawRoundedRect(QRectF(13, 14, 18, 17), 3, 3);
            p.drawLine(QPointF(13, 19.5), QPointF(31, 19.5));
            p.drawLine(QPointF(17, 11.5), QPointF(17, 15));
            p.drawLine(QPointF(27, 11.5), QPointF(27, 15));
        }
    }

private:
    QColor m_color;
    bool m_done;
};

// A trash can in the danger colour at 70 %.
class TrashButton : public QWidget {
public:
    TrashButton(std::function<void()> onPressed, QWidget* parent) : QWidget(parent), m_onPressed(std::move(onPressed)) {
        // The strokes in paintEvent() are placed by hand in this 32 unit square, so a new size
        // needs new points.
        setFixedSize(px(32), px(32));
        setCursor(Qt::PointingHandCursor);
        setToolTip(AppLang::t(QStringLiteral("Elimina")));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        calendar_paint::beginLogical(p, *this);
        p.setOpacity(0.7);
        p.setPen(QPen(ClientColors::danger(), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(9, 11), QPointF(23, 11));
        p.drawLine(QPointF(13.5, 11), QPointF(14, 8.5));
        p.drawLine(QPointF(14, 8.5), QPointF(18, 8.5));
        p.drawLine(QPointF(18, 8.5), QPointF(18.5, 11));
        p.drawPolyline(QPolygonF{QPointF(10.5, 11), QPointF(11.8, 24), QPointF(20.2, 24), QPointF(21.5, 11)});
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onPressed) m_onPressed();
    }

private:
    std::function<void()> m_onPressed;
};

// The lesson's id as the requests name it; none for "12.5", a missing id, 0
// or below (never a request for another lesson).
std::optional<qint64> lessonIdOf(const QJsonObject& lesson) { return lesson_rec::wholeLessonId(lesson.value(L("id"))); }

// Shared by the three actions of the card, each of which calls it before opening any dialog, so
// the user is not asked for input that could not be sent.
void sayNoLessonId(QWidget* context) {
    showAppToast(context, AppLang::t(QStringLiteral("Questa lezione non ha un ID valido: nessuna richiesta inviata.")),
                 ToastOptions::errorIf(true));
}

}  // namespace

namespace lesson_card {

// Joins only the parts that are present, so a missing value leaves no stray separator. Time
// "18:00", level 3 and 12 attendees give "18:00 - *** - 12 partecipanti"; a lesson with none of
// them gives an empty string.
QString detailLine(const QJsonObject& lesson) {
    QStringList parts;
    const QString time = lesson_rec::textOf(lesson.value(L("time"))).value_or(QString());
    if (!time.isEmpty()) parts.append(time);
    // Level 0 and below add nothing, and a level above 5 is cut to five stars. The upper bound
    // also keeps a bad number from building a huge string.
    if (const auto level = lesson_rec::wholeNumber(lesson.value(L("engagement_level"))); level && *level > 0)
        parts.append(QString(std::min(*level, 5), QLatin1Char('*')));
    // Unlike the level, a count of 0 is shown: it is a real answer, while an absent count is not.
    if (const auto count = lesson_rec::wholeNumber(lesson.value(L("attendee_count"))))
        parts.append(QString::number(*count) + QStringLiteral(" partecipanti"));
    return parts.join(QStringLiteral(" - "));
}

// The hour at which the picker opens. "18:30" gives 18, "25:00" is clamped to 23, and an empty
// text, one without a colon or "ab:10" falls back to 9.
int initialHour(const QString& time) {
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    if (colon < 0) return 9;
    bool ok = false;
    const int hour = time.left(colon).trimmed().toInt(&ok);
    return ok ? std::clamp(hour, 0, 23) : 9;
}

}  // namespace lesson_card

// --- LessonCard -------------------------------------------------------------------------

LessonCard::LessonCard(QJsonObject lesson, QColor courseColor, std::shared_ptr<TrainerService> service,
                       std::function<void()> onChanged, bool editable, QWidget* parent)
    : QWidget(parent), m_lesson(std::move(lesson)), m_color(std::move(courseColor)), m_service(std::move(service)),
      m_onChanged(std::move(onChanged)), m_editable(editable) {
    setObjectName(QStringLiteral("lessonCard"));
    const bool done = isCompleted();
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 12, 10);
    ui::spacing(row, 12);
    row->addWidget(new LessonTile(m_color, done, this));

    m_text = new QWidget(this);
    m_text->setObjectName(QStringLiteral("lessonCardText"));
    const QString date = formatIsoDate(lesson_rec::textOf(m_lesson.value(L("date"))));
    // Gates the pencil mark, the hand cursor, the tooltip and the event filter together, so the
    // text looks clickable exactly when a click can do something.
    const bool retimable = !done && m_editable;
    auto* dateLabel = ui::text(retimable ? date + QString::fromUtf8("  ✎") : date, ui::TextStyle::of(14, 800, ClientColors::textPrimary()),
                               m_text);
    dateLabel->setObjectName(QStringLiteral("lessonCardDate"));
    auto* detail = ui::text(lesson_card::detailLine(m_lesson), ui::TextStyle::of(12, 600, ClientColors::textSecondary()), m_text);
    detail->setObjectName(QStringLiteral("lessonCardDetail"));
    m_text->setLayout(ui::vbox({dateLabel, ui::gap(2), detail}));
    if (retimable) {
        m_text->setCursor(Qt::PointingHandCursor);
        m_text->setToolTip(AppLang::t(QStringLiteral("Cambia orario")));
        // The text block is a plain QWidget without a click signal, so the card watches its events
        // in eventFilter().
        m_text->installEventFilter(this);
    }
    row->addWidget(m_text, 1);
    if (!m_editable) return;  // read-only: the lesson, nothing to press
    if (!done) {
        auto* complete = new TintButton(AppLang::t(QStringLiteral("Completa")), kGreen, false, [this] { showComplete(); }, this);
        complete->setObjectName(QStringLiteral("lessonComplete"));
        row->addWidget(complete, 0, Qt::AlignVCenter);
    }
    auto* trash = new TrashButton([this] { deleteLesson(); }, this);
    trash->setObjectName(QStringLiteral("lessonDelete"));
    row->addWidget(trash, 0, Qt::AlignVCenter);
}

bool LessonCard::isCompleted() const { return lesson_rec::isTrue(m_lesson.value(L("completed"))); }

void LessonCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    const bool done = isCompleted();
    p.setPen(QPen(done ? colors::withAlpha(kGreen, 0.20) : ClientColors::border(), 1));
    p.setBrush(done ? colors::withAlpha(kGreen, 0.06) : ClientColors::surface());
    p.drawRoundedRect(box, 14, 14);
}

// Every button's release on the text block is consumed here, but only the left one opens the
// picker. Other events pass through, so hover and tooltips keep working.
bool LessonCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && !isCompleted()) editTime();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Asks for a new hour and sends it. The conditions are tested again here although the constructor
// hides the controls, because the method can be called without them.
QCoro::Task<void> LessonCard::editTime() {
    if (!m_editable || isCompleted() || m_busy || !m_service) co_return;
    const std::optional<qint64> lessonId = lessonIdOf(m_lesson);
    if (!lessonId) {
        sayNoLessonId(this);
        co_return;
    }
    // Taken before the first wait. The picker and the request both return to the event loop, where
    // the list may be rebuilt and this card deleted.
    QPointer<LessonCard> self(this);
    const QString current = lesson_rec::textOf(m_lesson.value(L("time"))).value_or(QString());
    // Whole hours only: the server keeps lessons edited here on the hour.
    const std::optional<int> hour = co_await showAppHourPicker(this, lesson_card::initialHour(current));
    // No hour means the picker was closed without a choice. The card must be tested before the
    // lines below use its members.
    if (!self || !hour) co_return;
    const QJsonObject body = course_records::lessonHourBody(*hour);
    // Choosing the hour already stored sends nothing. The comparison is on the text, so a stored
    // "18:30" differs from any time on the hour and is sent even if the same hour is confirmed.
    if (body.value(L("time")).toString() == current) co_return;
    m_busy = true;
    // Local copies live in the coroutine's frame, so the service and the callback outlast the card
    // while the request is running.
    std::shared_ptr<TrainerService> service = m_service;
    const qint64 id = *lessonId;
    std::function<void()> onChanged = m_onChanged;
    try {
        co_await service->updateLesson(id, body);
    } catch (...) {
        const QString text = courses_calendar::friendlyError(std::current_exception());
        // Without the card there is no flag to clear and no widget to carry the toast, so the
        // error is dropped.
        if (!self) co_return;
        m_busy = false;
        showAppToast(this, text, ToastOptions::errorIf(true));
        co_return;
    }
    if (self) m_busy = false;
    // Runs even if the card is gone, since the server has already changed. It stays last because
    // the owner may replace the cards while it runs.
    if (onChanged) onChanged();
}

QCoro::Task<void> LessonCard::deleteLesson() {
    if (!m_editable || m_busy || !m_service) co_return;
    const std::optional<qint64> lessonId = lessonIdOf(m_lesson);
    if (!lessonId) {
        sayNoLessonId(this);
        co_return;
    }
    QPointer<LessonCard> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const std::optional<bool> yes = co_await showConfirmDialog(this, AppLang::t(QStringLiteral("Elimina Lezione")),
                                                               AppLang::t(QStringLiteral("Eliminare questa lezione?")), options);
    // Only an explicit yes goes on: comparing with optional(true) rejects both a "no" and a dialog
    // closed without an answer.
    if (!self || yes != std::optional<bool>(true)) co_return;
    // Set only after the confirmation; from here until the reply, retiming, deleting and
    // completing all return at once.
    m_busy = true;
    std::shared_ptr<TrainerService> service = m_service;
    std::function<void()> onChanged = m_onChanged;
    try {
        co_await service->deleteLesson(*lessonId);
    } catch (...) {
        // The list stays as it was.
        if (self) m_busy = false;
        co_return;
    }
    if (self) m_busy = false;
    if (onChanged) onChanged();
}

QCoro::Task<void> LessonCard::showComplete() {
    if (!m_editable || m_busy || !m_service || isCompleted()) co_return;
    const std::optional<qint64> lessonId = lessonIdOf(m_lesson);
    if (!lessonId) {
        sayNoLessonId(this);
        co_return;
    }
    const qint64 id = *lessonId;
    std::shared_ptr<TrainerService> service = m_service;
    std::function<void()> onChanged = m_onChanged;
    // Captures values and not the card, so the sheet can finish its work even if the card is
    // deleted while it is open.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [id, service, onChanged](const DialogRoute<bool>& route) {
        return new LessonCompleteSheet(id, service, [route, onChanged] {
            // The owner is told first and the sheet closes after it. The result of the route is
            // not read below; the refresh depends on this call alone.
            if (onChanged) onChanged();
            route.pop(true);
        });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 440;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

// --- LessonCompleteSheet -------------------------------------------------------------------

namespace {

// One star of the rating row. It reports its level and does not light itself; the sheet decides
// which tiles are lit, because a pick changes several of them.
class EngagementTile : public QWidget {
public:
    EngagementTile(int level, std::function<void(int)> onPick, QWidget* parent)
        : QWidget(parent), m_level(level), m_onPick(std::move(onPick)) {
        setFixedSize(px(44), px(44));
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("engagement%1").arg(level));
        setAccessibleName(QStringLiteral("Engagement %1").arg(level));
    }
    void setLit(bool lit) {
        m_lit = lit;
        update();
    }
    bool isLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        calendar_paint::beginLogical(p, *this);
        p.setPen(QPen(m_lit ? kGreen : ClientColors::border(), 1));
        p.setBrush(m_lit ? colors::withAlpha(kGreen, 0.18) : ClientColors::fg(0.04));
        p.drawRoundedRect(QRectF(0.5, 0.5, 43, 43), 10, 10);
        // A five-pointed star.
        QPolygonF star;
        // Ten points, 36 degrees apart, alternate between radius 11 and 5. The start at -90
        // degrees points up because y grows downwards: i = 0 gives (22, 12), i = 1 about (24.9,
        // 19).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 5.0 : 11.0;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(22 + r * std::cos(a), 23 + r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(m_lit ? kGreen : ClientColors::textTertiary());
        p.drawPolygon(star);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_onPick) m_onPick(m_level);
    }

private:
    int m_level;
    bool m_lit = false;
    std::function<void(int)> m_onPick;
};

}  // namespace

LessonCompleteSheet::LessonCompleteSheet(qint64 lessonId, std::shared_ptr<TrainerService> service,
                                         std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_lessonId(lessonId), m_service(std::move(service)), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("lessonCompleteSheet"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 16, 20, 20);
    ui::spacing(column, 0);
    auto* title = ui::text(AppLang::t(QStringLiteral("Completa Lezione")), ui::TextStyle::of(18, 900, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("completeTitle"));
    column->addWidget(title);
    column->addSpacing(px(16));
    column->addWidget(ui::text(QStringLiteral("Engagement"), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), this));
    column->addSpacing(px(6));
    auto* tiles = new QHBoxLayout();
    ui::spacing(tiles, 8);
    for (int level = 1; level <= 5; ++level) {
        auto* tile = new EngagementTile(level, [this](int l) { setEngagement(l); }, this);
        // refreshTiles() relies on this order, with level 1 at index 0, and on the list holding
        // nothing but EngagementTile objects.
        m_tiles.append(tile);
        tiles->addWidget(tile);
    }
    tiles->addStretch(1);
    column->addLayout(tiles);
    column->addSpacing(px(14));
    m_attendees = new LibraryInputField(AppLang::t(QStringLiteral("Partecipanti")), AppLang::t(QStringLiteral("Numero (opzionale)")),
                                        LibraryInputField::Keyboard::text, this);
    m_attendees->setObjectName(QStringLiteral("completeAttendees"));
    // This hint only asks an on-screen keyboard for digits; it does not filter typed or pasted
    // text, which goes to lessonCompletionBody() as it stands.
    m_attendees->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_attendees);
    column->addSpacing(px(12));
    m_notes = new LibraryInputField(AppLang::t(QStringLiteral("Note")), AppLang::t(QStringLiteral("Opzionale")),
                                    LibraryInputField::Keyboard::text, this);
    m_notes->setObjectName(QStringLiteral("completeNotes"));
    column->addWidget(m_notes);
    column->addSpacing(px(18));
    m_submit = new AppActionButton(QStringLiteral("COMPLETA"), [this] { submit(); }, AppActionVariant::primary, this);
    m_submit->setObjectName(QStringLiteral("completeSubmit"));
    column->addWidget(m_submit);
    // Comes after the tiles exist, so the row shows the starting engagement before the first
    // click.
    refreshTiles();
}

void LessonCompleteSheet::setEngagement(int level) {
    m_engagement = std::clamp(level, 1, 5);
    refreshTiles();
}

void LessonCompleteSheet::refreshTiles() {
    // Lights every tile up to the chosen level: with 3, indexes 0 to 2 are lit and 3 and 4 are
    // not. The cast is unchecked, so any other widget in the list would be undefined behaviour.
    for (int i = 0; i < m_tiles.size(); ++i) static_cast<EngagementTile*>(m_tiles.at(i))->setLit(i + 1 <= m_engagement);
}

// Sends the completion once. On failure the sheet stays open with its fields intact, so the user
// can try again; on success it hands over to the callback.
QCoro::Task<void> LessonCompleteSheet::submit() {
    if (m_saving || !m_service) co_return;
    QPointer<LessonCompleteSheet> self(this);
    // Set before the wait so that a second press returns at the first line instead of sending the
    // lesson twice.
    m_saving = true;
    m_submit->setBusy(true);
    // The fields are read before the wait, so later typing cannot alter a request already on its
    // way.
    const QJsonObject body = course_records::lessonCompletionBody(m_engagement, m_attendees->text(), m_notes->text());
    std::shared_ptr<TrainerService> service = m_service;
    std::function<void()> onDone = m_onDone;
    try {
        co_await service->completeLesson(m_lessonId, body);
    } catch (...) {
        const QString error = apiErrorText(std::current_exception());
        if (!self) co_return;
        m_saving = false;
        m_submit->setBusy(false);
        showAppToast(this, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), error}}), ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    m_saving = false;
    m_submit->setBusy(false);
    // The flags are reset before this call because the callback closes the sheet; no member may be
    // used after it. The local copy keeps the function alive even if the sheet is deleted
    // meanwhile.
    if (onDone) onDone();
}
