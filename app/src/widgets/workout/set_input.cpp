/*
 * Builds the two editable fields of the player and settles when a value from outside may overwrite
 * what is being typed. Each field holds the last value handed to it next to the live text, and
 * `setValue` compares a new value with both before touching the editor. User edits leave through
 * `edited`, while values set from outside do not, so a refresh cannot loop back as an edit. Focus
 * is watched through an event filter on the inner line edit, which drives `focused` and, in range
 * mode, the dash button.
 */
#include "widgets/workout/set_input.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"
#include "widgets/workout_glyphs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// `HexArgb` keeps the alpha channel, which the faint ink colours need; the default `name()` drops
// it and they would turn opaque.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// The new text for a given value: the value when it differs from the last
// one given and from what is typed; none otherwise.
bool replaces(const QString& value, const QString& given, const QString& typed) {
    // Given "10" and typed "12": another "10" leaves the typing alone, "12" is already there so
    // the cursor does not jump, and "8" replaces the text.
    return value != given && value != typed;
}
}  // namespace

QString workoutFieldStyle(double fontSize, int weight) {
    // Each `arg` call fills the lowest marker left, so the calls must stay in the order of %1 to
    // %13. The `std::max` calls keep the borders at 1 and 2 px or more when scaling rounds down.
    return QStringLiteral("QLineEdit{background:%1;border:%2px solid %3;border-radius:%4px;color:%5;"
                          "font-size:%6px;font-weight:%7;padding:0 %8px;selection-background-color:%9;}"
                          "QLineEdit:focus{border:%10px solid %11;}"
                          "QLineEdit:disabled{color:%12;background:%13;}")
        .arg(css(ClientColors::inkA(0.05)))
        .arg(std::max(1, px(1)))
        .arg(css(ClientColors::inkA(0.10)))
        .arg(px(10))
        .arg(css(ClientColors::textPrimary()))
        .arg(px(fontSize))
        .arg(weight)
        .arg(px(6))
        .arg(css(AppColors::primary()))
        .arg(std::max(2, px(2)))
        .arg(css(AppColors::primary()))
        .arg(css(ClientColors::textSecondary()))
        .arg(css(ClientColors::inkA(0.02)));
}

// ---- SetInput ----

SetInput::SetInput(const QString& value, const QString& hint, bool rangeMode, QWidget* parent)
    : QWidget(parent), m_given(value), m_rangeMode(rangeMode) {
    m_edit = new QLineEdit(value, this);
    m_edit->setObjectName(QStringLiteral("SetInputEditor"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setPlaceholderText(hint);
    m_edit->setFixedHeight(px(36));
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (rangeMode) {
        // Limits the characters, not their order or count: "12-10-8" passes and so does "-". Code
        // that reads the text must still parse it.
        m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\-]*")), m_edit));
        m_dash = new GlyphButton(WorkoutGlyph::minus, 22, [this] { appendDash(); }, this);
        // The button must not take focus: pressing it would send the field a FocusOut, which hides
        // the button.
        m_dash->setFocusPolicy(Qt::NoFocus);
        m_dash->setColors(ClientColors::inkA(0.08), ClientColors::textPrimary());
        m_dash->setToolTip(QStringLiteral("-"));
        m_dash->hide();
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(4));
    row->addWidget(m_edit, 1);
    if (m_dash) row->addWidget(m_dash);
    // Focus events go to the line edit, not to this widget, so they have to be caught here.
    m_edit->installEventFilter(this);
    // `textEdited` fires for user edits but not for `setText`, which is why `setValue` stays
    // silent.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) { Q_EMIT edited(t); });
    restyle();
}

void SetInput::restyle() { m_edit->setStyleSheet(workoutFieldStyle(14, 600)); }

QString SetInput::text() const { return m_edit->text(); }

void SetInput::setValue(const QString& value) {
    if (replaces(value, m_given, m_edit->text())) m_edit->setText(value);
    // Stored even when the text was kept. After given "10", typed "12" and a new value "12", a
    // later "10" must count as a change; against a stale "10" it would be ignored.
    m_given = value;
}

void SetInput::setHint(const QString& hint) {
    if (m_edit->placeholderText() != hint) m_edit->setPlaceholderText(hint);
}

void SetInput::setInputEnabled(bool enabled) {
    if (m_edit->isEnabled() == enabled) return;
    m_edit->setEnabled(enabled);
    // The dash depends on the enabled state as well as on focus, so it is worked out again here.
    refreshDash();
}

// `isHidden` reads the button's own flag, so the answer holds even while the window is not on
// screen. Without range mode there is no button and the result is false.
bool SetInput::dashShown() const { return m_dash && !m_dash->isHidden(); }

void SetInput::refreshDash() {
    if (m_dash) m_dash->setVisible(m_hasFocus && m_edit->isEnabled());
}

void SetInput::appendDash() {
    const QString t = m_edit->text();
    // "12" becomes "12-"; a second press changes nothing and emits nothing.
    if (t.isEmpty() || t.endsWith(QLatin1Char('-'))) return;
    m_edit->setText(t + QLatin1Char('-'));
    m_edit->setCursorPosition(int(m_edit->text().size()));
    // `setText` does not raise `textEdited`, so the change must be announced by hand or listeners
    // would miss the dash.
    Q_EMIT edited(m_edit->text());
}

bool SetInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            const bool had = m_hasFocus;
            m_hasFocus = true;
            refreshDash();
            // Emitted when the flag goes from clear to set; a repeated FocusIn without a FocusOut
            // between stays quiet.
            if (!had) Q_EMIT focused();
        } else if (event->type() == QEvent::FocusOut) {
            // A press on the dash button keeps the field as it is.
            m_hasFocus = false;
            refreshDash();
        }
    }
    // The event is passed on, not consumed, so the line edit still handles its own focus change
    // and shows its cursor.
    return QWidget::eventFilter(watched, event);
}

// ---- CardioInput ----

CardioInput::CardioInput(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), m_given(value) {
    m_caption = ui::text(label, ui::TextStyle::of(11.5, 600, ClientColors::textSecondary()), this);
    m_edit = new QLineEdit(value, this);
    m_edit->setObjectName(QStringLiteral("CardioInputEditor"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFixedHeight(px(44));
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_edit->setStyleSheet(workoutFieldStyle(18, 800));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(5));
    col->addWidget(m_caption);
    col->addWidget(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) { Q_EMIT edited(t); });
}

void CardioInput::setValue(const QString& value) {
    // Same rule as in `SetInput`: an unchanged value never disturbs the typing, and the stored
    // value moves on either way.
    if (replaces(value, m_given, m_edit->text())) m_edit->setText(value);
    m_given = value;
}

bool CardioInput::eventFilter(QObject* watched, QEvent* event) {
    // No focus state is kept here, as there is no dash to show, so each FocusIn of the editor
    // emits `focused`.
    if (watched == m_edit && event->type() == QEvent::FocusIn) Q_EMIT focused();
    return QWidget::eventFilter(watched, event);
}
