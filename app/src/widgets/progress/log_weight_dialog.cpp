/*
 * Builds a modal dialog that records a body weight for one day, today or up to a year back, and
 * sends it through the client service. The weight lives in m_picked, which typing, the step
 * buttons and a late proposal from the weight history all write, while m_touched keeps that
 * proposal from overwriting what the user has done. Saving reads the field first and falls back on
 * m_picked, then invalidates the weight history and client data and closes. Closing goes through
 * the overlay route, so the route must be set after the dialog is presented. Coroutines hold
 * QPointers across each wait on the picker, service or history, because the dialog can be
 * destroyed meanwhile.
 */
#include "widgets/progress/log_weight_dialog.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/date_picker.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/progress/progress_save_errors.h"
#include "utils/calendar_names.h"
#include "platform/crash_reporting.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString logText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

// Light look: black at alpha 140, about 55 %, so the background shows through. Dark look: an
// opaque grey.
QColor logSoftGrey() { return ClientColors::isLight() ? QColor(0, 0, 0, 140) : QColor::fromRgba(0xFF9E9E9E); }

// "72,5": one decimal with a comma.
QString logFieldText(double kg) { return QString::number(kg, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Reads a typed weight with either decimal sign: "72,5" becomes "72.5" and gives 72.5. An empty
// field or two separators, as in "1.234,5", gives no value.
std::optional<double> logReadNumber(const QString& text) {
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Rounds to one decimal, halves away from zero: 72.46 × 10 = 724.6, rounded to 725, gives 72.5. It
// also stops repeated steps of 0.1 from piling up binary rounding errors.
double logRound1(double v) { return std::round(v * 10) / 10; }

// A box with the field fill, a thin border and rounded corners.
class LogBox : public QWidget {
public:
    LogBox() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(ClientColors::fg(0.05));
        // A 1 px pen is centred on its path, so the half pixel inset keeps the whole border inside
        // the widget; without it the outer half would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
    }
};

// The date box: a tap anywhere opens the picker.
class LogDateBox : public KitPressable {
public:
    LogDateBox() { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(isHovered() ? ClientColors::fg(0.18) : ClientColors::border(), 1));
        p.setBrush(ClientColors::fg(0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
    }
};

// One of the four nudges: equal widths, 10 px corners, the surface fill.
class LogNudgeButton : public KitPressable {
public:
    // The label doubles as the accessible name with the unit added, since the painted text is no
    // child widget that assistive technology could read.
    LogNudgeButton(const QString& label, QColor ink, std::function<void()> action) : m_label(label), m_ink(std::move(ink)) {
        setOnPressed(std::move(action));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label + QStringLiteral(" kg"));
        setFixedHeight(px(38));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(isHovered() ? ClientColors::fg(0.18) : ClientColors::border(), 1));
        p.setBrush(ClientColors::surface());
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, pxF(10), pxF(10));
        // The hover tint is a second, nearly transparent fill over the surface, drawn before the
        // label so that the text keeps its full colour.
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.04));
            p.drawRoundedRect(box, pxF(10), pxF(10));
        }
        p.setFont(ui::TextStyle::of(13, 800).font());
        p.setPen(m_ink);
        p.drawText(QRectF(rect()), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    QColor m_ink;
};

// A plain QWidget paints its palette's Window colour only with autoFillBackground on. The colour
// is read once here, unlike in the painted boxes above, which ask for theirs at every paint.
QWidget* logSeparator() {
    auto* line = new QWidget();
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.06));
    line->setPalette(pal);
    return line;
}

QLabel* logCaption(const char* text) {
    // The captions stay as written in every language.
    return ui::text(QString::fromLatin1(text), ui::TextStyle::of(9, 700, logSoftGrey()));
}

}  // namespace

// Day and month are padded to two digits: 5 March 2025 reads "05 / 03 / 2025" in every language.
QString logWeightShortDate(const QDate& day) {
    return QStringLiteral("%1 / %2 / %3").arg(day.day(), 2, 10, QLatin1Char('0')).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year());
}

// Weekday, day, month and year in that order for both languages; only the names change. An invalid
// date gives an empty text, as its weekday and month numbers would be 0 and name nothing.
QString logWeightLongDate(const QDate& day) {
    if (!day.isValid()) return {};
    const bool en = AppLang::isEnglish();
    const QString weekday = calendar_names::weekday(day.dayOfWeek(), en, calendar_names::Form::full, calendar_names::Case::capitalised);
    const QString month = calendar_names::month(day.month(), en, calendar_names::Form::full, calendar_names::Case::capitalised);
    return weekday + QLatin1Char(' ') + QString::number(day.day()) + QLatin1Char(' ') + month + QLatin1Char(' ') +
           QString::number(day.year());
}

// The start weight is the given one rounded to a decimal, or 70 without one. It is not clamped
// here; the 20 to 300 range is applied by the steps, the proposal and the check in save(). Widgets
// placed in the layouts become children of the dialog, which deletes them.
LogWeightDialog::LogWeightDialog(core::ProviderContainer& container, QWidget* opener, std::optional<double> currentWeight,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_opener(opener), m_picked(logRound1(currentWeight.value_or(70))),
      m_date(core::currentDate()) {
    setObjectName(QStringLiteral("logWeightDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(px(20), px(18), px(14), px(16));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(3));
    titles->addWidget(ui::text(logText("Registra Peso"), ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
    m_longDate = ui::text(QString(), ui::TextStyle::of(12, 500, logSoftGrey()));
    m_longDate->setObjectName(QStringLiteral("logWeightLongDate"));
    titles->addWidget(m_longDate);
    header->addLayout(titles, 1);
    auto* close = new AppCloseButton([this] { this->close(); });
    close->setObjectName(QStringLiteral("logWeightClose"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(logSeparator());

    // The day.
    auto* dayBlock = new QVBoxLayout();
    dayBlock->setContentsMargins(px(20), px(14), px(20), px(14));
    dayBlock->setSpacing(px(8));
    dayBlock->addWidget(logCaption("DATA"));
    auto* dateBox = new LogDateBox();
    dateBox->setObjectName(QStringLiteral("logWeightDate"));
    dateBox->setOnPressed([this] { pickDate(); });
    dateBox->setAccessibleName(logText("Scegli il giorno"));
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(px(14), px(12), px(14), px(12));
    dateRow->setSpacing(px(10));
    dateRow->addWidget(new AppGlyphIcon(AppIcons::calendar, 18, AppColors::primary()));
    m_shortDate = ui::text(QString(), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    m_shortDate->setObjectName(QStringLiteral("logWeightShortDate"));
    dateRow->addWidget(m_shortDate, 1);
    dayBlock->addWidget(dateBox);
    column->addLayout(dayBlock);
    column->addWidget(logSeparator());

    // The weight.
    auto* weightBlock = new QVBoxLayout();
    weightBlock->setContentsMargins(px(20), px(14), px(20), px(16));
    weightBlock->setSpacing(px(8));
    weightBlock->addWidget(logCaption("PESO"));
    auto* box = new LogBox();
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(px(14), px(6), px(14), px(6));
    boxRow->setSpacing(px(10));
    FormFieldLook look;
    look.fill = 0;
    look.fontPx = 36;
    look.padX = 0;
    look.padY = 2;
    m_field = formField(number_text::fixed(70, 1), logFieldText(m_picked), look);
    m_field->setObjectName(QStringLiteral("logWeightField"));
    m_field->setAccessibleName(logText("Peso"));
    // The weight is set on the font and again in the style sheet below, because a style sheet's
    // font rules take precedence over setFont. The sheet is appended to the existing one so that
    // the field's other rules stay.
    QFont heavy = m_field->font();
    heavy.setWeight(QFont::Black);
    m_field->setFont(heavy);
    // The box around it is the field's fill: no second fill when focused.
    m_field->setStyleSheet(m_field->styleSheet() +
                           QStringLiteral(" QLineEdit { font-weight: 900; } QLineEdit:focus { background: transparent; }"));
    // This is a hint for on-screen keyboards and does not stop other characters from being typed,
    // so the text still has to be parsed and checked.
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    boxRow->addWidget(m_field, 1);
    auto* stepper = new QVBoxLayout();
    stepper->setSpacing(px(4));
    AppIconButtonLook small;
    // The arrows move by 0.1 kg and the four buttons below by 0.5 or 1 kg, all through nudge(), so
    // they share its rounding and limits.
    auto* up = new AppActionIconButton(AppIcons::chevronUp, [this] { nudge(0.1); }, small);
    up->setObjectName(QStringLiteral("logWeightUp"));
    up->setButtonSize(24);
    up->setCornerRadius(12);
    up->setIconSize(13);
    up->setAccessibleName(number_text::signedStep(0.1, 1) + QStringLiteral(" kg"));
    auto* down = new AppActionIconButton(AppIcons::chevronDown, [this] { nudge(-0.1); }, small);
    down->setObjectName(QStringLiteral("logWeightDown"));
    down->setButtonSize(24);
    down->setCornerRadius(12);
    down->setIconSize(13);
    down->setAccessibleName(number_text::signedStep(-0.1, 1) + QStringLiteral(" kg"));
    stepper->addWidget(up);
    stepper->addWidget(down);
    boxRow->addLayout(stepper);
    boxRow->addWidget(ui::text(QStringLiteral("kg"), ui::TextStyle::of(18, 800, ClientColors::textSecondary())));
    weightBlock->addWidget(box);
    weightBlock->addSpacing(px(4));
    auto* nudges = new QHBoxLayout();
    nudges->setSpacing(px(8));
    // Red and green labels; deeper shades in the light look keep them legible on white.
    const QColor minus = QColor::fromRgba(ClientColors::isLight() ? 0xFFDC2626 : 0xFFF87171);
    const QColor plus = QColor::fromRgba(ClientColors::isLight() ? 0xFF15803D : 0xFF4ADE80);
    // The key only forms the object name, which therefore stays the same however signedStep()
    // writes the visible label.
    const struct {
        const char* key;
        double step;
    } steps[] = {{"-1", -1}, {"-0.5", -0.5}, {"+0.5", 0.5}, {"+1", 1}};
    for (const auto& s : steps) {
        // The step is copied so that the lambda captures a value: the table is local to the
        // constructor and gone by the time a button is pressed.
        const double step = s.step;
        auto* b = new LogNudgeButton(number_text::signedStep(step, 1), step < 0 ? minus : plus, [this, step] { nudge(step); });
        b->setObjectName(QStringLiteral("logWeightNudge") + QString::fromLatin1(s.key));
        nudges->addWidget(b, 1);
    }
    weightBlock->addLayout(nudges);
    column->addLayout(weightBlock);
    column->addWidget(logSeparator());

    // Footer.
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(px(20), px(14), px(20), px(18));
    footer->setSpacing(px(10));
    auto* cancel = new AppActionButton(logText("Annulla"), [this] { this->close(); }, AppActionVariant::neutral);
    cancel->setObjectName(QStringLiteral("logWeightCancel"));
    m_save = new AppActionButton(logText("Salva peso"), [this] { save(); }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("logWeightSave"));
    footer->addWidget(cancel, 1);
    footer->addWidget(m_save, 2);
    column->addLayout(footer);

    // textEdited fires for the user's typing but not for setText(), so steps and proposals do not
    // pass here. Unreadable text leaves m_picked at the last readable number. The value is not
    // clamped yet: "7" on the way to "72" must be allowed.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_touched = true;
        if (const std::optional<double> v = logReadNumber(text)) m_picked = *v;
    });
    // A QCoro task starts at once and keeps running when the returned object is dropped, so
    // nothing needs to await it here.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { save(); });
    m_field->installEventFilter(this);
    // Both date labels were created empty; this fills them from m_date.
    showDate();
}

bool LogWeightDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only a Return pressed in the field saves: the repeats of one held down
    // to close the date picker reach the field once the picker is gone.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->isAutoRepeat()) {
            event->accept();
            return true;
        }
    }
    // A first, non-repeated Return passes on to the field, whose returnPressed signal then saves.
    return QWidget::eventFilter(watched, event);
}

// Called once the dialog has been presented. Until then m_route is empty and close() does nothing.
void LogWeightDialog::setRoute(OverlayRoute* route) {
    m_route = route;
}

void LogWeightDialog::showDate() {
    m_longDate->setText(logWeightLongDate(m_date));
    m_shortDate->setText(logWeightShortDate(m_date));
}

// Keeps the current day when given an invalid one. The range is not checked here: the picker's
// first and last day set it.
void LogWeightDialog::setDate(const QDate& day) {
    if (!day.isValid()) return;
    m_date = day;
    showDate();
}

void LogWeightDialog::close() {
    if (m_route) m_route->close();
}

// Steps from m_picked, not from the field's text, and clamps before rounding: 299.5 + 1 stops at
// 300, and a half-typed 7 + 0.5 becomes 20. It sets m_touched itself because setText() does not
// emit textEdited.
void LogWeightDialog::nudge(double step) {
    m_touched = true;
    m_picked = logRound1(std::clamp(m_picked + step, 20.0, 300.0));
    m_field->setText(logFieldText(m_picked));
}

// Takes a weight that arrived after the dialog opened, unless the user has already typed or
// stepped. It leaves m_touched alone, since a proposal is not the user's choice.
void LogWeightDialog::proposeWeight(double kilograms) {
    if (m_touched || !std::isfinite(kilograms)) return;
    m_picked = logRound1(std::clamp(kilograms, 20.0, 300.0));
    m_field->setText(logFieldText(m_picked));
}

// Takes the last row in list order that has a numeric weight; dates are not compared. Weights of
// 71.2, null and 70.8 give 70.8. A missing or empty "data" list gives no value.
std::optional<double> lastLoggedWeight(const QJsonObject& history) {
    std::optional<double> last;
    for (const QJsonValue& row : history.value(QStringLiteral("data")).toArray()) {
        const QJsonValue w = row.toObject().value(QStringLiteral("weight"));
        if (w.isDouble() && std::isfinite(w.toDouble())) last = w.toDouble();
    }
    return last;
}

namespace {

// Waits for the weight history and hands its last weight to the dialog, if
// the dialog is still open.
QCoro::Task<void> proposeLastWeight(core::ProviderContainer* container, QPointer<LogWeightDialog> dialog) {
    // The container pointer and the QPointer are parameters by value, so they live in the
    // coroutine's frame while it waits. The container itself must outlive the wait.
    try {
        const QJsonObject history = co_await container->future(weightHistoryProvider(QStringLiteral("month")));
        if (!dialog) co_return;
        if (const std::optional<double> last = lastLoggedWeight(history)) dialog->proposeWeight(*last);
    } catch (...) {
        // No history read: the dialog keeps its start value.
    }
}

}  // namespace

// Offers the days from 365 days ago to today, starting at the chosen one. Cancelling leaves the
// date as it was.
QCoro::Task<void> LogWeightDialog::pickDate() {
    QPointer<LogWeightDialog> self(this);
    const QDate today = core::currentDate();
    AppDatePickerOptions options;
    options.first = today.addDays(-365);
    options.last = today;
    options.initial = m_date;
    options.helpText = AppLang::t(QStringLiteral("Giorno della pesata"));
    const std::optional<QDate> picked = co_await showAppDatePicker(this, options);
    // The dialog may have been destroyed while the picker was open, so self is tested before any
    // member is touched.
    if (!self || !picked) co_return;
    setDate(*picked);
}

// Validates, sends and closes. The opener and the container are copied to locals before the wait,
// because the members cannot be read afterwards if the dialog has gone.
QCoro::Task<void> LogWeightDialog::save() {
    if (m_saving) co_return;
    QPointer<LogWeightDialog> self(this);
    // With unreadable text, such as an emptied field, the last readable or stepped weight is used.
    const double value = logReadNumber(m_field->text()).value_or(m_picked);
    QPointer<QWidget> opener = m_opener;
    // Both limits are valid weights. This returns before m_saving is set, so the user can correct
    // the number and save again.
    if (value < 20 || value > 300) {
        showAppToast(opener ? opener.data() : static_cast<QWidget*>(this), logText("Inserisci un peso valido (20-300 kg)"),
                     ToastOptions::errorIf(true));
        co_return;
    }
    const QDate today = core::currentDate();
    std::optional<QDate> day;
    // The day is passed only when it is not today. Today is read afresh: a dialog opened on 4
    // March and saved after midnight sends 4 March explicitly.
    if (m_date != today) day = m_date;
    // Set before the wait, so a second Return or click during the request returns at the top
    // instead of logging the weight twice. A failure clears it again; after success the dialog
    // closes.
    m_saving = true;
    m_save->setBusy(true);
    core::ProviderContainer& c = m_container;
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->logWeight(value, day);
    } catch (...) {
        const QString why = progressSaveErrorText(std::current_exception());
        core::logLine(QStringLiteral("[Progress] weight not saved: ") + http::errorTextForLog(std::current_exception()));
        if (self) {
            m_saving = false;
            m_save->setBusy(false);
        }
        // The opener comes first, as it can outlast the dialog. With both gone the failure is only
        // logged.
        QWidget* at = opener ? opener.data() : static_cast<QWidget*>(self.data());
        if (at) showAppToast(at, why, ToastOptions::errorIf(true));
        co_return;
    }
    // The day only: a body weight is not for the log.
    core::logLine(QStringLiteral("[Progress] weight logged for ") + (day ? day->toString(Qt::ISODate) : QStringLiteral("today")));
    // Reached only after the service call succeeded, and done before closing, whether or not the
    // dialog still exists. The history is invalidated without naming a period, not just for
    // "month".
    c.invalidate(weightHistoryProvider);
    c.invalidate(clientDataProvider);
    const QString done = AppLang::tArgs(QStringLiteral("Peso registrato: {w} kg"),
                                        {{QStringLiteral("w"), number_text::fixed(value, 1)}});
    QWidget* at = opener ? opener.data() : static_cast<QWidget*>(self.data());
    if (at) chat_sheet::showSnack(at, done);
    if (self) self->close();
}

QSize LogWeightDialog::sizeHint() const { return QSize(px(420), heightForWidth(px(420))); }

// Uses the layout's height for this width when it depends on width, else its plain hint. The modal
// placement relies on it to size the dialog to its content.
int LogWeightDialog::heightForWidth(int width) const {
    QLayout* l = layout();
    return l->hasHeightForWidth() ? l->totalHeightForWidth(width) : l->totalSizeHint().height();
}

void LogWeightDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ClientColors::border(), 1));
    p.setBrush(ClientColors::surface());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(20), pxF(20));
}

// Opens the dialog and finishes when its route gives a result, or at once when there is no
// context, mounted host or route. The start weight is the caller's, else the last one in a history
// already loaded, else 70 until the history arrives.
QCoro::Task<void> openLogWeightDialog(QWidget* context, core::ProviderContainer& container,
                                      std::optional<double> currentWeight) {
    if (!context) co_return;
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host || !host->isMounted()) co_return;
    if (!currentWeight) {
        const core::AsyncValue<QJsonObject> history = container.read(weightHistoryProvider(QStringLiteral("month")));
        if (history.hasValue()) currentWeight = lastLoggedWeight(history.value());
    }
    auto* dialog = new LogWeightDialog(container, context, currentWeight);
    // Runs detached so that the dialog opens without waiting for the history. This also covers a
    // loaded history without any weight.
    if (!currentWeight) platform::runDetached(proposeLastWeight(&container, QPointer<LogWeightDialog>(dialog)));
    dialog_detail::ModalPresentation how;
    how.barrierDismissible = true;
    // 24 px from the window's sides, at most 420 wide, as tall as its content.
    how.placement = [](const QRect& area, QWidget* view) {
        // With px() at 1:1, a 400 px wide area leaves 352 and the dialog takes that; a 1000 px one
        // leaves 952 and it stops at 420. Areas under 48 px would give negative sizes, hence the
        // floor of 0 below.
        const QRect inset = area.adjusted(px(24), px(24), -px(24), -px(24));
        const int width = std::min(px(420), inset.width());
        const int height = std::min(view->heightForWidth(width), inset.height());
        QRect r(0, 0, std::max(0, width), std::max(0, height));
        r.moveCenter(area.center());
        return r;
    };
    OverlayRoute* route = dialog_detail::presentModal(host, dialog, how);
    if (!route) co_return;
    // The route exists only after presenting, and the close and cancel buttons depend on it, so it
    // is handed over before the wait.
    dialog->setRoute(route);
    host->relayout();
    co_await route->result();
}

QCoro::Task<void> showLogWeightDialog(QWidget* context, core::ProviderContainer& container,
                                      std::optional<double> currentWeight) {
    co_await openLogWeightDialog(context, container, currentWeight);
}
