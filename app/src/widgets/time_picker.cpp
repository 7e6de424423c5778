/*
 * Lets the user type a time into two digit fields and hands it back through a coroutine. Each
 * TimeField limits typing to two digits, checks the range itself and paints its box from validity
 * and focus. AppTimePickerDialog joins an hour and a minute field: edits and focus changes lead to
 * refresh(), which updates the OK button and the error row, and submit() stores the time before
 * accepting. The two show functions open the dialog, wait for finished and read the stored result;
 * the hour variant must lock the minutes before opening.
 */
#include "widgets/time_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/layout.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace {

// Pads but never cuts: 7 gives "07" and 12 stays "12".
QString timeTwoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

void styleTextButton(QPushButton* button, int weight) {
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(ui::TextStyle::of(14, weight).font());
    const QString accent = AppColors::primary().name();
    // The disabled colour is written with HexArgb because a plain name() would drop its alpha.
    button->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:%2px %3px;}"
                                         "QPushButton:disabled{color:%4;}")
                              .arg(accent)
                              .arg(px(8))
                              .arg(px(12))
                              .arg(ClientColors::textTertiary().name(QColor::HexArgb)));
}

}  // namespace

// ---------------------------------------------------------------------------

TimeField::TimeField(const QString& label, int max, QWidget* parent) : QWidget(parent), m_max(max) {
    m_box = new QWidget(this);
    m_box->setFixedSize(px(112), px(80));
    m_input = new QLineEdit(m_box);
    m_input->setFrame(false);
    m_input->setMaxLength(2);
    m_input->setAlignment(Qt::AlignCenter);
    // The validator limits the characters, not the range, so "75" can be typed and is then shown
    // as an error. It also accepts empty text, which lets returnPressed fire on an empty field.
    m_input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), m_input));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly);
    m_input->setGeometry(0, 0, px(112), px(80));
    m_label = ui::text(label, ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this);
    m_label->setObjectName(QStringLiteral("timeFieldLabel"));
    auto* column = ui::vbox({m_box, ui::gap(8), m_label});
    setLayout(column);
    applyLook();
}

// An empty field counts as 0 and not as an error, so clearing it to retype raises no warning. With
// a maximum of 23, "23" gives 23 and "24" gives nothing.
std::optional<int> TimeField::value() const {
    const QString text = m_input->text();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > m_max) return std::nullopt;
    return v;
}

bool TimeField::hasInputFocus() const { return m_input->hasFocus(); }

double TimeField::borderWidth() const { return isValid() ? 1.0 : 2.0; }

QColor TimeField::borderColor() const {
    // Invalid input is tested before focus, so the danger colour still shows while the user is
    // typing in the field.
    if (!isValid()) return ClientColors::danger();
    if (hasInputFocus()) return AppColors::primary();
    return QColor(255, 255, 255, 26);
}

QColor TimeField::fillColor() const {
    if (hasInputFocus()) return AppColors::primary();
    return QColor::fromRgba(ClientColors::isLight() ? 0xFFF1F1EF : 0xFF141414);
}

// Pixel sizes and the font depend on the current UI scale, so this runs at construction and again
// on each scale change. The input has no background or border of its own, which lets the box
// painted by the parent show through.
void TimeField::applyLook() {
    m_box->setFixedSize(px(112), px(80));
    m_input->setGeometry(0, 0, px(112), px(80));
    m_input->setFont(ui::TextStyle::of(52, 800).font());
    m_input->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:white;"
                                          "selection-background-color:rgba(255,255,255,56);selection-color:white;}"));
    ui::rescale(this);
    update();
}

bool TimeField::event(QEvent* event) {
    if (event->type() == UiScaleChangeEvent::eventType()) applyLook();
    return QWidget::event(event);
}

void TimeField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = pxF(borderWidth());
    // A pen stroke is centred on its path. Moving the rectangle in by half the width, 1 for a
    // border of 2, keeps the whole stroke inside the box instead of clipping its outer half.
    const QRectF box = QRectF(m_box->geometry()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(QPen(borderColor(), bw));
    p.setBrush(fillColor());
    p.drawRoundedRect(box, pxF(12), pxF(12));
}

// ---------------------------------------------------------------------------

AppTimePickerDialog::AppTimePickerDialog(QTime initial, const QString& helpText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("appTimePicker"));
    // With a translucent window, the corners outside the rounded panel drawn in paintEvent() stay
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // An invalid initial time starts the picker at 00:00.
    const QTime start = initial.isValid() ? initial : QTime(0, 0);

    const QString heading = helpText.isEmpty() ? AppLang::t(QStringLiteral("Inserisci ora")) : helpText;
    ui::TextStyle headingStyle = ui::TextStyle::of(11, 700, ClientColors::textSecondary());
    headingStyle.letterSpacing = 1.1;
    m_heading = ui::text(heading.toUpper(), headingStyle);
    m_heading->setObjectName(QStringLiteral("timePickerHeading"));

    m_hour = new TimeField(AppLang::t(QStringLiteral("Ore")), 23);
    m_hour->setObjectName(QStringLiteral("timeHour"));
    m_hour->input()->setObjectName(QStringLiteral("time-hour"));
    m_minute = new TimeField(AppLang::t(QStringLiteral("Minuti")), 59);
    m_minute->setObjectName(QStringLiteral("timeMinute"));
    m_minute->input()->setObjectName(QStringLiteral("time-minute"));
    m_hour->input()->setText(timeTwoDigits(start.hour()));
    m_minute->input()->setText(timeTwoDigits(start.minute()));

    auto* colon = ui::text(QStringLiteral(":"), ui::TextStyle::of(52, 800, ClientColors::textPrimary()));
    colon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* colonColumn = ui::vbox({ui::gap(14), colon, ui::stretch()});

    m_error = ui::text(AppLang::t(QStringLiteral("Ora non valida")), ui::TextStyle::of(12, 600, ClientColors::danger()));
    m_error->setObjectName(QStringLiteral("timePickerError"));

    m_cancel = new QPushButton(AppLang::t(QStringLiteral("Annulla")));
    m_cancel->setObjectName(QStringLiteral("timePickerCancel"));
    styleTextButton(m_cancel, 700);
    m_ok = new QPushButton(AppLang::t(QStringLiteral("OK")));
    m_ok->setObjectName(QStringLiteral("timePickerOk"));
    styleTextButton(m_ok, 800);
    // QDialog would otherwise let Enter in a field click an auto-default button as well, on top of
    // the returnPressed handlers below.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto* fields = ui::hbox({m_hour, ui::gap(6), colonColumn, ui::gap(6), m_minute, ui::stretch()});
    auto* actions = ui::hbox({ui::stretch(), m_cancel, ui::gap(4), m_ok});
    auto* errorRow = ui::vbox({ui::gap(8), m_error, ui::gap(12)});
    // The message and its gaps sit in one widget, so hiding it removes the spacing too. refresh()
    // finds it by this object name, so both places must change together.
    auto* errorHolder = new QWidget;
    errorHolder->setObjectName(QStringLiteral("timePickerErrorRow"));
    errorHolder->setLayout(errorRow);
    auto* column = ui::vbox({m_heading, ui::gap(20), fields, errorHolder, ui::gap(20), actions});
    ui::padding(column, 24, 20, 16, 8);
    setLayout(column);
    // 296 for the content plus the side paddings of 24 and 16 makes 336 before scaling.
    setFixedWidth(px(296 + 24 + 16));

    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { submit(); });
    // textEdited fires for the user's edits but not for setText(), so the handlers can rewrite a
    // field without calling themselves again. Code that uses setText() must call refresh() itself.
    connect(m_hour->input(), &QLineEdit::textEdited, this, [this](const QString& t) { onHourEdited(t); });
    connect(m_minute->input(), &QLineEdit::textEdited, this, [this] { refresh(); });
    connect(m_hour->input(), &QLineEdit::returnPressed, this, [this] {
        if (m_wholeHours) {
            submit();
        } else {
            focusField(m_minute);
        }
    });
    connect(m_minute->input(), &QLineEdit::returnPressed, this, [this] { submit(); });
    // Must come after setLayout(), which makes the error row a descendant that findChild() can
    // reach.
    refresh();
}

bool AppTimePickerDialog::isTimeValid() const { return m_hour->isValid() && m_minute->isValid(); }

// Enter can arrive here while OK is disabled, so validity is checked again; the dereferences below
// depend on it.
void AppTimePickerDialog::submit() {
    if (!isTimeValid()) return;
    m_result = QTime(*m_hour->value(), *m_minute->value());
    accept();
}

void AppTimePickerDialog::refresh() {
    m_ok->setEnabled(isTimeValid());
    if (QWidget* row = findChild<QWidget*>(QStringLiteral("timePickerErrorRow"))) row->setVisible(!isTimeValid());
    // Border and fill are worked out while painting, so a change of validity or focus shows only
    // after a repaint.
    m_hour->update();
    m_minute->update();
    update();
}

// The minutes are set to "00" and can be neither edited nor focused, so validity then rests on the
// hour alone. Switching back unlocks the field but leaves "00" in it.
void AppTimePickerDialog::setWholeHours(bool wholeHours) {
    m_wholeHours = wholeHours;
    if (wholeHours) m_minute->input()->setText(timeTwoDigits(0));
    m_minute->input()->setReadOnly(wholeHours);
    m_minute->input()->setFocusPolicy(wholeHours ? Qt::NoFocus : Qt::StrongFocus);
    m_minute->setEnabled(!wholeHours);
    refresh();
}

void AppTimePickerDialog::focusField(TimeField* field) {
    field->input()->setFocus(Qt::OtherFocusReason);
    // Selecting the old text means the next digit replaces it; with two characters already
    // present, the length limit would block typing.
    field->input()->selectAll();
}

// Hours end at 23, so a first digit from 3 to 9 can only be a complete hour: "7" becomes "07" and
// focus moves to the minutes. After "0", "1" or "2" it waits for a second digit: "14" then moves
// on, while "25" stays in the field as an error. In whole-hours mode the padding is the same, but
// focus stays because the minutes are locked.
void AppTimePickerDialog::onHourEdited(const QString& text) {
    refresh();
    if (m_wholeHours) {
        if (text.size() == 1 && text[0] >= QLatin1Char('3') && text[0] <= QLatin1Char('9')) {
            m_hour->input()->setText(QStringLiteral("0") + text);
            refresh();
        }
    } else if (text.size() == 2 && m_hour->isValid()) {
        focusField(m_minute);
    } else if (text.size() == 1 && text[0] >= QLatin1Char('3') && text[0] <= QLatin1Char('9')) {
        m_hour->input()->setText(QStringLiteral("0") + text);
        refresh();
        focusField(m_minute);
    }
}

void AppTimePickerDialog::onFocusChanged(TimeField* field, bool focused) {
    QLineEdit* input = field->input();
    if (focused) {
        QPointer<QLineEdit> guard(input);
        // The event filter runs before the line edit handles its own focus event, so the selection
        // is queued to come after that. The guard covers an input deleted in the meantime.
        QMetaObject::invokeMethod(this, [guard] {
            if (guard) guard->selectAll();
        }, Qt::QueuedConnection);
    } else {
        const QString text = input->text();
        const int v = text.isEmpty() ? 0 : text.toInt();
        // On leaving, "" becomes "00" and "7" becomes "07". Two characters are left alone, so an
        // invalid "75" stays visible with its error.
        if (text.size() < 2 && v <= 59) input->setText(timeTwoDigits(v));
    }
    refresh();
}

// Installed on the application, this sees the events of all its objects, so it first works out
// whether the target is one of the two inputs. Focus changes pad or select, and a mouse release
// selects the whole text, replacing the caret position set by the click.
bool AppTimePickerDialog::eventFilter(QObject* watched, QEvent* event) {
    TimeField* field = watched == m_hour->input() ? m_hour : (watched == m_minute->input() ? m_minute : nullptr);
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        onFocusChanged(field, event->type() == QEvent::FocusIn);
    } else if (field && event->type() == QEvent::MouseButtonRelease) {
        field->input()->selectAll();
    } else if (!field && event->type() == QEvent::MouseButtonPress && isVisible()) {
        // A click anywhere outside the dialog closes it with none.
        auto* me = static_cast<QMouseEvent*>(event);
        // A top-level widget's geometry() is in screen coordinates, which is why the global
        // position is used. reject() also hides the dialog, so the isVisible() test stops the same
        // click from being handled twice as it passes through several objects.
        if (!geometry().contains(me->globalPosition().toPoint())) reject();
    }
    return QDialog::eventFilter(watched, event);
}

void AppTimePickerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again neither repeats the filter setup nor takes the focus back to the
    // hour.
    if (m_shownOnce) return;
    m_shownOnce = true;
    qApp->installEventFilter(this);
    QPointer<AppTimePickerDialog> self(this);
    // Focus waits for the event loop, after the show has been processed; by then the dialog may
    // already be hidden, hence the check.
    QMetaObject::invokeMethod(this, [self] {
        if (self && self->isVisible()) self->focusField(self->m_hour);
    }, Qt::QueuedConnection);
}

void AppTimePickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::surface());
    p.drawRoundedRect(QRectF(rect()), pxF(24), pxF(24));
}

// helpText is a reference and is read only before the co_await, as the caller's string may be gone
// when the coroutine resumes. The result is empty when the dialog closes without a stored time.
QCoro::Task<std::optional<QTime>> showAppTimePicker(QWidget* context, QTime initial, const QString& helpText) {
    // The context's window owns the dialog and may delete it during the wait, so the pointer is
    // tested before the result is read.
    QPointer<AppTimePickerDialog> dialog = new AppTimePickerDialog(initial, helpText, context ? context->window() : nullptr);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QTime> chosen;
    if (dialog) {
        chosen = dialog->chosenTime();
        // Accepting or rejecting only hides the dialog, so it has to be deleted here.
        // deleteLater() is needed because the coroutine may be resuming from inside the dialog's
        // own finished signal.
        dialog->deleteLater();
    }
    co_return chosen;
}

QCoro::Task<std::optional<int>> showAppHourPicker(QWidget* context, int initialHour, const QString& helpText) {
    QPointer<AppTimePickerDialog> dialog =
        new AppTimePickerDialog(QTime(qBound(0, initialHour, 23), 0), helpText, context ? context->window() : nullptr);
    dialog->setWholeHours(true);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<int> chosen;
    if (dialog) {
        // The minutes are locked at zero, so the hour holds the whole answer.
        if (const auto time = dialog->chosenTime()) chosen = time->hour();
        dialog->deleteLater();
    }
    co_return chosen;
}
