/*
 * Carries a course through approval: ask for a reason, call the TrainerService, show a toast and
 * report whether the service call went through. CourseReviewBox shows one course's state and calls
 * the actions it was given; it doesn't run the requests itself. PendingCoursesSheet lists waiting
 * courses and sends each decision through runCourseReview, so the reason dialog and the toasts are
 * the same wherever that routine is used. The routines are coroutines that can outlive the widgets
 * they started from, so widgets are held in QPointer and checked again after a wait. The sheet
 * handles one decision at a time and drops a course from its list only after a true result.
 */
#include "screens/courses/course_review.h"
#include "config/text_inks.h"

#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "screens/courses/course_view_parts.h"
#include "services/trainer_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace lesson_rec = course_records;

// Marks the waiting state in the box's title, spinner, frame and icon; the refused state uses
// ClientColors::danger() in the same places.
const QColor kReviewOrange = QColor::fromRgba(0xFFFB923C);

// The reason field: one line high, growing to three as the text wraps.
QPlainTextEdit* reviewNoteField(QWidget* parent) {
    auto* input = new QPlainTextEdit(parent);
    input->setObjectName(QStringLiteral("rejectNoteField"));
    input->setPlaceholderText(AppLang::t(QStringLiteral("Motivo (facoltativo)")));
    input->setTabChangesFocus(true);
    input->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;border:1px solid %2;border-radius:%3px;padding:%4px %5px;"
                                        "font-size:%6px;color:%7;}")
                             .arg(ClientColors::fg(0.04).name(QColor::HexArgb), ClientColors::border().name(QColor::HexArgb))
                             .arg(px(10))
                             .arg(px(4))
                             .arg(px(8))
                             .arg(px(14))
                             .arg(ClientColors::textPrimary().name()));
    // Counts laid-out lines over all text blocks, so wrapped lines and typed line breaks both make
    // the field grow. A block without a layout, or with no lines yet, counts as one. For example,
    // two paragraphs wrapping to 1 and 2 lines give 3 lines and no scroll bar; a fourth line keeps
    // the height of 3 and allows the bar.
    const auto fit = [input] {
        const int lineHeight = QFontMetrics(input->font()).lineSpacing();
        int lines = 0;
        for (QTextBlock b = input->document()->begin(); b.isValid(); b = b.next())
            lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        input->setVerticalScrollBarPolicy(lines > 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        input->setFixedHeight(std::clamp(lines, 1, 3) * lineHeight + px(22));
    };
    QObject::connect(input, &QPlainTextEdit::textChanged, input, fit);
    // Sets the starting height, since textChanged has not fired for the still empty field.
    fit();
    return input;
}

}  // namespace

// --- the three routines -----------------------------------------------------------------------

QCoro::Task<std::optional<QString>> askCourseRejectNote(QWidget* context) {
    // The result has three meanings: no value when the dialog ends without confirmation, an empty
    // string when it is confirmed without a reason, and otherwise the trimmed reason.
    // runCourseReview relies on the difference between the first two.
    auto* content = new QWidget();
    auto* text = ui::text(AppLang::t(QString::fromUtf8("Il trainer riceverà una notifica e potrà modificarlo e rimandartelo.")),
                          ui::TextStyle::of(14, 500, ClientColors::textSecondary()), content);
    text->setWordWrap(true);
    QPlainTextEdit* field = reviewNoteField(content);
    content->setLayout(ui::vbox({text, ui::gap(12), field}));
    // The button handler runs later and the field belongs to the dialog's content, so it is
    // tracked weakly; if it is gone, confirming still returns an empty reason.
    QPointer<QPlainTextEdit> note(field);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [note](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("rejectCancel"));
        auto* confirm = new AppActionButton(AppLang::t(QStringLiteral("Non approvare")), [route, note] {
            route.pop(note ? note->toPlainText().trimmed() : QString());
        }, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("rejectConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    const QString title = AppLang::t(QStringLiteral("Non approvare il corso?"));
    co_return co_await showAppDialog<QString>(context, title, content, std::move(options));
}

// Returns true only when the service call finished without throwing; cancelling, a null service
// and an error all give false. The service and the course id are taken by value, so the coroutine
// keeps its own copies while it is suspended.
QCoro::Task<bool> runCourseReview(QWidget* context, std::shared_ptr<TrainerService> service, QString courseId, bool approve) {
    // Taken before the first wait, because the calling widget may be destroyed while the dialog is
    // open or the request runs.
    QPointer<QWidget> view(context);
    std::optional<QString> note;
    if (!approve) {
        const std::optional<QString> reason = co_await askCourseRejectNote(context);
        // Cancelling the dialog ends here without a request or a toast.
        if (!reason) co_return false;
        // A confirmed but empty reason leaves the note unset, so rejectCourse gets no value
        // instead of an empty string.
        if (!reason->isEmpty()) note = *reason;
    }
    if (!service) co_return false;
    try {
        if (approve) co_await service->approveCourse(courseId);
        else co_await service->rejectCourse(courseId, note);
    } catch (...) {
        // If the calling widget is gone the message is skipped, but the result is still false.
        if (view) showAppToast(view, AppLang::t(QStringLiteral("Errore, riprova")), ToastOptions::errorIf(true));
        co_return false;
    }
    if (view)
        showAppToast(view, approve ? AppLang::t(QStringLiteral("Corso approvato: ora i clienti lo vedono"))
                                   : AppLang::t(QStringLiteral("Corso non approvato")));
    co_return true;
}

// Follows the same contract as runCourseReview, but asks nothing first: true after the call
// succeeded, false for a null service or an error.
QCoro::Task<bool> runCourseResubmit(QWidget* context, std::shared_ptr<TrainerService> service, QString courseId) {
    QPointer<QWidget> view(context);
    if (!service) co_return false;
    try {
        co_await service->resubmitCourse(courseId);
    } catch (...) {
        if (view) showAppToast(view, AppLang::t(QStringLiteral("Errore, riprova")), ToastOptions::errorIf(true));
        co_return false;
    }
    if (view) showAppToast(view, AppLang::t(QStringLiteral("Corso rimandato al titolare")));
    co_return true;
}

// --- CourseReviewBox ---------------------------------------------------------------------------

CourseReviewBox::CourseReviewBox(const QString& status, const std::optional<QString>& reviewNote, bool canApprove,
                                 bool canResubmit, Actions actions, QWidget* parent)
    : QWidget(parent), m_pending(status == QLatin1String("pending")), m_canApprove(canApprove), m_canResubmit(canResubmit),
      m_actions(std::move(actions)) {
    // Any status other than "pending" is shown as refused, so the box is meant for courses in one
    // of these two states. The body text is fixed here; a change of status or note needs a new
    // box.
    setObjectName(QStringLiteral("courseReviewBox"));
    // Trimming makes a note of only spaces count as no note, which selects the general sentence
    // instead of an empty "Motivo:".
    const QString note = reviewNote.value_or(QString()).trimmed();
    if (m_pending)
        m_body = canApprove ? AppLang::t(QString::fromUtf8("Un trainer ha creato questo corso. Finché non lo approvi i clienti non lo vedono."))
                            : AppLang::t(QString::fromUtf8("Il titolare non ha ancora approvato questo corso: i clienti non lo vedono."));
    else
        m_body = note.isEmpty() ? AppLang::t(QString::fromUtf8("Questo corso non è stato approvato dal titolare."))
                                : AppLang::tArgs(QStringLiteral("Motivo: {m}"), {{QStringLiteral("m"), note}});
    const QColor color = m_pending ? kReviewOrange : ClientColors::danger();
    auto* title = ui::text(titleText(), ui::TextStyle::of(14, 900, text_inks::readableInk(color)), this);
    title->setObjectName(QStringLiteral("reviewTitle"));
    auto* body = ui::text(m_body, ui::TextStyle::of(13, 500, ClientColors::textPrimary()), this);
    body->setObjectName(QStringLiteral("reviewBody"));
    body->setWordWrap(true);
    m_actionsRow = new QWidget(this);
    // rebuildActions casts this layout to QHBoxLayout, so the row must get a horizontal layout
    // before the first rebuild.
    m_actionsRow->setLayout(ui::hbox({}));
    auto* column = ui::vbox({title, ui::gap(4), body, ui::gap(10), m_actionsRow});
    // The left inset of 44 keeps the text clear of the painted icon, which reaches from 14 to 30.
    ui::padding(column, 44, 12, 14, 12);
    setLayout(column);
    rebuildActions();
}

QString CourseReviewBox::titleText() const {
    return m_pending ? AppLang::t(QStringLiteral("In attesa di approvazione")) : AppLang::t(QStringLiteral("Non approvato"));
}

QString CourseReviewBox::bodyText() const { return m_body; }

QStringList CourseReviewBox::buttonLabels() const {
    QStringList out;
    // isHidden() reflects the button's own state and not its parents', so labels can be read
    // before the box is on screen.
    for (const AppActionButton* b : m_actionsRow->findChildren<AppActionButton*>())
        if (!b->isHidden()) out.append(b->label());
    return out;
}

// The owner of the box switches this around its request; an unchanged value returns early, so the
// buttons are not recreated for nothing.
void CourseReviewBox::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    rebuildActions();
}

// Busy comes first and replaces the buttons with a spinner, so a second click can't start another
// request. After that, permission and state must match: approving needs a pending course,
// resubmitting a refused one. A user who may only resubmit sees no buttons on a pending course.
void CourseReviewBox::rebuildActions() {
    auto* row = static_cast<QHBoxLayout*>(m_actionsRow->layout());
    ui::clear(row);
    bool any = false;
    if (m_busy) {
        row->addWidget(new KitSpinner(18, m_pending ? kReviewOrange : ClientColors::danger(), 2, m_actionsRow));
        row->addStretch(1);
        any = true;
    } else if (m_canApprove && m_pending) {
        auto* approve = new AppActionButton(AppLang::t(QStringLiteral("Approva")), m_actions.approve, AppActionVariant::primary, m_actionsRow);
        approve->setObjectName(QStringLiteral("reviewApprove"));
        auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Non approvare")), m_actions.reject, AppActionVariant::danger, m_actionsRow);
        reject->setObjectName(QStringLiteral("reviewReject"));
        row->addWidget(approve, 1);
        row->addSpacing(px(8));
        row->addWidget(reject, 1);
        any = true;
    } else if (m_canResubmit && !m_pending) {
        auto* resubmit = new AppActionButton(AppLang::t(QStringLiteral("Rimanda al titolare")), m_actions.resubmit,
                                             AppActionVariant::primary, m_actionsRow);
        resubmit->setObjectName(QStringLiteral("reviewResubmit"));
        row->addWidget(resubmit);
        row->addStretch(1);
        any = true;
    }
    // With no button or spinner the whole row is hidden.
    m_actionsRow->setVisible(any);
}

// Sizes here are plain numbers without px(), measured in the rectangle that beginLogical returns.
void CourseReviewBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    const QColor c = m_pending ? kReviewOrange : ClientColors::danger();
    p.setPen(QPen(colors::withAlpha(c, 0.40), 1));
    p.setBrush(colors::withAlpha(c, 0.10));
    p.drawRoundedRect(box, 12, 12);
    // A clock while waiting, a cross when refused.
    const QPointF centre(box.left() + 22, box.top() + 22);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 8, 8);
    // The clock hands and the cross start from the same centre and stay inside the circle of
    // radius 8; the cross arms reach about 4.95.
    if (m_pending) {
        p.drawLine(centre, centre + QPointF(0, -4.5));
        p.drawLine(centre, centre + QPointF(3.5, 2));
    } else {
        p.drawLine(centre + QPointF(-3.5, -3.5), centre + QPointF(3.5, 3.5));
        p.drawLine(centre + QPointF(3.5, -3.5), centre + QPointF(-3.5, 3.5));
    }
}

// --- PendingCoursesSheet ---------------------------------------------------------------------

namespace {

// One waiting course: a bar in its type colour, the name, who and where,
// when; then its two buttons, or a spinner while its decision runs.
class PendingCourseRow : public QWidget {
public:
    // The row keeps no decision state. Its busy look is fixed at construction, and the sheet
    // builds new rows when that changes. Both buttons report through decide, true for approve and
    // false for refuse.
    PendingCourseRow(const QJsonObject& course, bool busy, std::function<void(bool)> decide, QWidget* parent)
        : QWidget(parent), m_color(colorForCourseType(lesson_rec::courseType(course))) {
        setObjectName(QStringLiteral("pendingCourseRow"));
        auto* name = ui::text(lesson_rec::courseName(course), ui::TextStyle::of(15, 900, ClientColors::textPrimary()), this);
        name->setObjectName(QStringLiteral("pendingName"));
        auto* column = ui::vbox({name});
        QStringList who;
        // Blank values are left out before joining, so a course with only a facility shows its
        // name without a stray dot. If both are blank, the line is not created.
        for (const char* key : {"trainer_name", "facility_name"}) {
            const QString v = lesson_rec::textOf(course.value(QLatin1StringView(key))).value_or(QString()).trimmed();
            if (!v.isEmpty()) who.append(v);
        }
        if (!who.isEmpty()) {
            auto* line = ui::text(who.join(QString::fromUtf8(" · ")), ui::TextStyle::of(12, 600, ClientColors::textSecondary()), this);
            line->setObjectName(QStringLiteral("pendingWho"));
            ui::add(column, {ui::gap(2), line});
        }
        QStringList when;
        const QString days = course_views::weekdaysText(lesson_rec::courseDaysOfWeek(course));
        if (!days.isEmpty()) when.append(days);
        const QString slot = lesson_rec::idText(course.value(L("time_slot")));
        if (!slot.isEmpty()) when.append(slot);
        // Days and time are joined the same way, and the line is dropped when the course has
        // neither.
        if (!when.isEmpty()) {
            auto* line = ui::text(when.join(QString::fromUtf8(" · ")), ui::TextStyle::of(12, 600, ClientColors::textSecondary()), this);
            line->setObjectName(QStringLiteral("pendingWhen"));
            ui::add(column, {ui::gap(2), line});
        }
        column->addSpacing(px(10));
        if (busy) {
            column->addWidget(new KitSpinner(18, QColor(), 2, this));
        } else {
            auto* approve = new AppActionButton(AppLang::t(QStringLiteral("Approva")), [decide] { decide(true); },
                                                AppActionVariant::primary, this);
            approve->setObjectName(QStringLiteral("pendingApprove"));
            auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Non approvare")), [decide] { decide(false); },
                                               AppActionVariant::danger, this);
            reject->setObjectName(QStringLiteral("pendingReject"));
            auto* buttons = ui::hbox({});
            buttons->addWidget(approve, 1);
            buttons->addSpacing(px(8));
            buttons->addWidget(reject, 1);
            column->addLayout(buttons);
        }
        // The left inset of 24 leaves room for the colour bar, which is painted from 10 to 14.
        setLayout(ui::padding(column, 24, 14, 14, 14));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(box, 14, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The bar is 14 shorter than the row at both ends; a row 120 high gets a bar of 92.
        p.drawRoundedRect(QRectF(box.left() + 10, box.top() + 14, 4, box.height() - 28), 2, 2);
    }

private:
    QColor m_color;
};

}  // namespace

// The sheet works on its own list of courses, which shrinks as decisions are stored; onChanged
// tells the caller to update its own data.
PendingCoursesSheet::PendingCoursesSheet(QList<QJsonObject> courses, std::shared_ptr<TrainerService> service,
                                         std::function<void()> onChanged, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_courses(std::move(courses)), m_service(std::move(service)), m_onChanged(std::move(onChanged)),
      m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("pendingCoursesSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(8), 0, 0);
    column->setSpacing(0);
    auto* handle = kitGrabHandle();
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = ui::text(AppLang::t(QStringLiteral("Corsi da approvare")), ui::TextStyle::of(17, 900, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("pendingTitle"));
    auto* close = new AppCloseButton([this] {
        if (m_onClose) m_onClose();
    }, QString(), this);
    close->setObjectName(QStringLiteral("pendingClose"));
    auto* header = ui::hbox({title, ui::stretch(), close});
    ui::padding(header, 20, 10, 12, 10);
    column->addLayout(header);
    column->addWidget(ui::hairline());
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    ui::padding(m_rows, 16, 14, 16, 18);
    ui::spacing(m_rows, 10);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    // Needs m_rows, so it runs after the scroll area's list has its layout.
    rebuild();
}

// Asks for at least 500 units of width and leaves the height to the layout.
QSize PendingCoursesSheet::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(px(500), 0)); }

void PendingCoursesSheet::rebuild() {
    ui::clear(m_rows);
    for (const QJsonObject& course : m_courses) {
        const QString id = lesson_rec::idText(course.value(L("id")));
        // The lambda holds its own copy of the course, so a click doesn't depend on positions in
        // m_courses, which change when an entry is erased.
        m_rows->addWidget(new PendingCourseRow(course, m_busyId == id, [this, course](bool approve) { decide(course, approve); },
                                               m_rows->parentWidget()));
    }
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    m_rows->addStretch(1);
    // At most 85 % of the window's height.
    const QWidget* window = this->window();
    const double windowHeight = window ? WindowMetrics::logicalSize(window).height() : 800;
    // Estimates 90 for the header and 150 for each course. With a window height of 800 the limit
    // is 680: two courses ask for 390, while five would need 840 and get 680, and the rest
    // scrolls.
    const double wanted = 90 + m_courses.size() * 150.0;
    setMinimumHeight(px(std::min(wanted, windowHeight * 0.85)));
}

// The course comes by value because the rebuild below replaces the row whose handler supplied it.
QCoro::Task<void> PendingCoursesSheet::decide(QJsonObject course, bool approve) {
    const QString id = lesson_rec::idText(course.value(L("id")));
    // One decision runs at a time for the whole sheet. The other rows keep their buttons, but
    // clicks on them do nothing until m_busyId is reset. A course without an id is ignored too.
    if (m_busyId || id.isEmpty()) co_return;
    QPointer<PendingCoursesSheet> self(this);
    // Set before the wait, so the row already shows its spinner while the reason dialog is open;
    // cancelling the dialog brings the buttons back.
    m_busyId = id;
    rebuild();
    // Copied into the coroutine so that the callback stays valid even if calling it destroys the
    // sheet.
    std::function<void()> onChanged = m_onChanged;
    const bool stored = co_await runCourseReview(this, m_service, id, approve);
    // The sheet may have been closed during the wait; from here on its members may be used only if
    // it still exists.
    if (!self) co_return;
    m_busyId.reset();
    // A failed or cancelled decision keeps the course in the list, so it can be tried again.
    if (stored)
        m_courses.erase(std::remove_if(m_courses.begin(), m_courses.end(),
                                       [&id](const QJsonObject& c) { return lesson_rec::idText(c.value(L("id"))) == id; }),
                        m_courses.end());
    rebuild();
    if (!stored) co_return;
    if (onChanged) onChanged();
    // onChanged may have destroyed the sheet, so it is checked once more before the members are
    // read. Deciding the last course closes the sheet.
    if (self && m_courses.isEmpty() && m_onClose) m_onClose();
}

QCoro::Task<void> showPendingCoursesSheet(QWidget* context, QList<QJsonObject> courses, std::shared_ptr<TrainerService> service,
                                          std::function<void()> onChanged) {
    // The builder captures copies of the list, the service and the callback, so it doesn't refer
    // to this function's parameters. The sheet's close callback dismisses the route, which ends
    // the wait below.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [courses, service, onChanged](const DialogRoute<bool>& route) {
        return new PendingCoursesSheet(courses, service, onChanged, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 520;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
