/*
 * Implements the labelled inputs of the identity forms and a block that stacks the ones for a
 * foreign client. Dropdowns, gender segments and tap-to-pick fields report through callbacks,
 * while typed text is read with text(). The country field wraps an IdentityTextField and hangs a
 * floating suggestion panel on another widget, so it must remove that panel itself. An unset
 * choice is nullopt to callers and an invalid QVariant inside the dropdowns. Typing handlers
 * listen to textEdited, which QLineEdit emits for user edits but not for setText(), so code can
 * change a text without setting them off.
 */
#include "widgets/client_record/anagrafica_form_widgets.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "models/client_record_sections.h"
#include "widgets/app_anim.h"
#include "widgets/app_menu.h"
#include "widgets/client_record_kit.h"
#include "widgets/focus_ring.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* identityHelper(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text, 10.5, 400, record_kit::mutedText(), false, parent);
    l->setObjectName(QStringLiteral("identityHelper"));
    l->setWordWrap(true);
    return l;
}

QLabel* identityCaption(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text, 12, 600, ClientColors::textSecondary(), false, parent);
    l->setObjectName(QStringLiteral("identityLabel"));
    return l;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The entry without a value comes first and lets the user clear the type.
const QList<IdentityDocumentType>& identityDocumentTypes() {
    static const QList<IdentityDocumentType> types{
        {std::nullopt, QString::fromUtf8("—")},
        {QStringLiteral("carta_identita"), QString::fromUtf8("Carta d'Identità")},
        {QStringLiteral("passaporto"), QStringLiteral("Passaporto")},
        {QStringLiteral("patente"), QStringLiteral("Patente")},
    };
    return types;
}

// ---- IdentityTextField ----

IdentityTextField::IdentityTextField(Options options, const QString& text, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_last(text) {
    setObjectName(QStringLiteral("identityTextField"));
    setProperty("fieldLabel", m_options.label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(5));
    // An empty caption, icon or helper creates no widget, so it leaves no gap in the layout.
    if (!m_options.label.isEmpty()) column->addWidget(identityCaption(m_options.label, this));
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(6));
    m_edit = formField(m_options.hint, text);
    m_edit->setParent(row);
    m_edit->setObjectName(QStringLiteral("identityInput"));
    // A screen reader reads the field by its caption (else its hint).
    m_edit->setAccessibleName(m_options.label.isEmpty() ? m_options.hint : m_options.label);
    if (m_options.maxLength > 0) m_edit->setMaxLength(m_options.maxLength);
    if (m_options.numeric) m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    if (!m_options.icon.isEmpty()) {
        auto* leading = record_kit::icon(m_options.icon, 15, record_kit::mutedText(), row);
        h->addWidget(leading);
    }
    h->addWidget(m_edit, 1);
    column->addWidget(row);
    if (!m_options.helper.isEmpty()) column->addWidget(identityHelper(m_options.helper, this));
    // The note is created up front and hidden; setMissing() only switches its visibility.
    m_missingNote = record_kit::label(QStringLiteral("Campo obbligatorio"), 11, 600, ClientColors::danger(), false, this);
    m_missingNote->setObjectName(QStringLiteral("identityMissing"));
    column->addWidget(m_missingNote);
    ui::setShown(m_missingNote, false);
    // A field with a tap handler is read-only and gets no capitalising, since nothing is typed
    // into it. An empty onTap leaves the field open to typing.
    if (m_options.onTap) {
        m_edit->setReadOnly(true);
        m_edit->setCursor(Qt::PointingHandCursor);
        m_edit->installEventFilter(this);
    } else if (m_options.capitalise != Capitalise::none) {
        // Compares the new text with m_last, the text before this edit, to find what was just
        // typed. The setText() below does not emit textEdited, so the handler is not entered
        // again.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& now) {
            const QString shaped = capitalised(m_last, now, m_options.capitalise);
            if (shaped != now) {
                // setText() moves the cursor to the end; putting it back lets the user go on
                // typing in the middle of a word.
                const int cursor = m_edit->cursorPosition();
                m_edit->setText(shaped);
                m_edit->setCursorPosition(cursor);
            }
            // Updated after each edit, even when nothing was reshaped, or the next comparison
            // would treat older letters as new.
            m_last = shaped;
        });
    }
}

QString IdentityTextField::text() const { return m_edit->text(); }

// The description gives screen readers the same words that the note shows, and both are cleared
// together.
void IdentityTextField::setMissing(bool missing) {
    if (missing == m_missing) return;
    m_missing = missing;
    ui::setShown(m_missingNote, missing);
    m_edit->setAccessibleDescription(missing ? QStringLiteral("Campo obbligatorio") : QString());
}

// Moves m_last along with the text, so the next keystroke is compared with this value and not with
// what stood here before.
void IdentityTextField::setText(const QString& text) {
    m_last = text;
    m_edit->setText(text);
}

// Shapes the text after an edit, given the text before it. In words mode an edit that does not
// lengthen the text is returned unchanged, so deleting never turns a remaining letter into a
// capital.
QString IdentityTextField::capitalised(const QString& before, const QString& after, Capitalise mode) {
    if (mode == Capitalise::none) return after;
    if (mode == Capitalise::characters) return after.toUpper();
    // Words: a letter typed at the start of a word becomes a capital (as a
    // phone keyboard would make it); letters already there stay as they are.
    if (after.size() <= before.size()) return after;
    QString out = after;
    // The length of the common beginning tells where the edit started. From "san " to "san r" it
    // is 4 and one character was added, so only index 4 is looked at: it follows a space and the
    // result is "san R".
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before.at(start) == after.at(start)) ++start;
    const qsizetype typed = after.size() - before.size();
    // A paste is covered as well: "via roma" put into an empty field has start 0 and 8 new
    // characters, and becomes "Via Roma".
    for (qsizetype i = start; i < start + typed && i < out.size(); ++i) {
        // An apostrophe or a hyphen also begins a word, so an "a" typed after "D'" gives "D'A".
        const bool wordStart = i == 0 || out.at(i - 1).isSpace() || out.at(i - 1) == QLatin1Char('\'') || out.at(i - 1) == QLatin1Char('-');
        if (wordStart && out.at(i).isLower()) out[i] = out.at(i).toUpper();
    }
    return out;
}

// Turns a left click, Return, Enter or Space on the read-only input into the tap action. Other
// events take their normal way, so Tab still moves the focus.
bool IdentityTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && m_options.onTap) {
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
        if ((click || key) && m_edit->isEnabled()) {
            // Calls a copy, because the handler might destroy this field, and the stored function
            // with it, while it is still running. No member is touched afterwards.
            auto tap = m_options.onTap;
            tap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Restyles a finished dropdown to match the text fields. The parts are found by object name, and a
// part that is not found is skipped, so renaming one in the dropdown drops its styling without an
// error.
void styleIdentityDropdown(AppDropdownFormField* field) {
    if (!field) return;
    if (auto* label = field->findChild<QLabel*>(QStringLiteral("fieldLabel"))) ui::TextStyle::of(12, 600, ClientColors::textSecondary()).apply(label);
    if (auto* box = field->findChild<QWidget*>(QStringLiteral("fieldBox"))) {
        box->setAttribute(Qt::WA_StyledBackground, true);
        box->setStyleSheet(QStringLiteral("#fieldBox { background: %1; border-radius: %2px; }")
                               .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                               .arg(px(12)));
        // A line edit that is never shown is measured with the text fields' style, so the dropdown
        // gets the same height as the inputs beside it.
        QLineEdit probe;
        probe.setStyleSheet(formFieldStyle());
        box->setFixedHeight(probe.sizeHint().height());
        // The height is fixed above, so the vertical margins are dropped to leave all of it to the
        // content.
        if (QLayout* inner = box->layout()) inner->setContentsMargins(px(12), 0, px(10), 0);
    }
    if (auto* content = field->findChild<QLabel*>(QStringLiteral("fieldContent"))) {
        QPalette pal = content->palette();
        pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
        content->setPalette(pal);
    }
}

// ---- ProvinceDropdown ----

QStringList ProvinceDropdown::itemLabels() {
    QStringList out{QString::fromUtf8("—")};
    out += client_record::provinceCodes();
    return out;
}

ProvinceDropdown::ProvinceDropdown(const QString& label, const QString& helper, std::optional<QString> selected,
                                   std::function<void(std::optional<QString>)> onChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("provinceDropdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    // The items keep the order of itemLabels(): the dash first, carrying an invalid QVariant, then
    // the codes, each serving as both value and label.
    QList<AppDropdownItem> items{{QVariant(), QString::fromUtf8("—")}};
    for (const QString& code : client_record::provinceCodes()) items.append({code, code});
    AppDropdownFormField::Options o;
    o.label = label;
    o.initialValue = selected ? QVariant(*selected) : QVariant();
    m_field = new AppDropdownFormField(items, [onChanged](const QVariant& v) {
        // An invalid or empty value is reported as nullopt, so the owner never receives an empty
        // province code.
        if (onChanged) onChanged(v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt);
    }, o, this);
    styleIdentityDropdown(m_field);
    column->addWidget(m_field);
    if (!helper.isEmpty()) column->addWidget(identityHelper(helper, this));
}

// ---- CountryAutocompleteField ----

CountryAutocompleteField::CountryAutocompleteField(QStringList names, const QString& label, const QString& hint,
                                                   const QString& helper, const QString& text, QWidget* parent)
    : QWidget(parent), m_names(std::move(names)) {
    setObjectName(QStringLiteral("countryAutocomplete"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new IdentityTextField({.label = label, .hint = hint, .helper = helper, .icon = QStringLiteral("globe2"),
                                     .capitalise = IdentityTextField::Capitalise::words},
                                    text, this);
    column->addWidget(m_field);
    // Connected after the inner field's own capitalising handler. Qt calls slots in the order of
    // connection, so the suggestions are looked up with the text already reshaped.
    connect(m_field->lineEdit(), &QLineEdit::textEdited, this, [this] { refreshSuggestions(); });
    // The filter sees the line edit's events before the edit does, which lets Escape close the
    // list and a loss of focus be noticed.
    m_field->lineEdit()->installEventFilter(this);
}

// The panel is a child of its host, not of this field, so it would stay behind if it were not
// deleted here.
CountryAutocompleteField::~CountryAutocompleteField() {
    if (m_panel) delete m_panel.data();
}

QLineEdit* CountryAutocompleteField::lineEdit() const { return m_field->lineEdit(); }
QString CountryAutocompleteField::text() const { return m_field->text(); }
bool CountryAutocompleteField::panelOpen() const { return m_panel && m_panel->isVisible(); }

// Setting the text this way does not emit textEdited, so the list is not opened again for the name
// just chosen.
void CountryAutocompleteField::choose(const QString& name) {
    m_field->setText(name);
    closePanel();
}

// Hides the panel and keeps it for the next edit. This also matters for a tap on a suggestion: the
// row whose handler is running is not deleted under it.
void CountryAutocompleteField::closePanel() {
    m_shown.clear();
    if (m_panel) m_panel->hide();
}

// Runs on each edit by the user: finds the matching names, closes the list when there are none,
// else rebuilds the rows and places the panel under the input.
void CountryAutocompleteField::refreshSuggestions() {
    m_shown = client_record::countrySuggestions(m_names, m_field->text());
    if (m_shown.isEmpty()) {
        closePanel();
        return;
    }
    // The panel lives in the presentation holding the field (inside the
    // overlay's input area), else in the window.
    QWidget* host = window();
    if (OverlayRoute* route = OverlayRoute::of(this); route && route->entry()) host = route->entry();
    // The panel is positioned in the host's coordinates, so one that hangs on a different host
    // than the current one is replaced, not moved.
    if (!m_panel || m_panel->parentWidget() != host) {
        if (m_panel) delete m_panel.data();
        m_panel = new TintedBox({.fill = ClientColors::elevated(), .border = AppBorder::color(), .borderWidth = 1, .radius = 8}, host);
        m_panel->setObjectName(QStringLiteral("countrySuggestions"));
        auto* shadow = new QGraphicsDropShadowEffect(m_panel);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 70));
        m_panel->setGraphicsEffect(shadow);
    }
    // A widget accepts only one layout, so the old one must go before a new one is installed
    // below. Deleting a layout leaves its widgets alive; the loop after it removes them.
    delete m_panel->layout();
    // Only direct children are discarded; the old rows sit inside the scroll area and go with it.
    for (QWidget* old : m_panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) ui::discard(old);
    auto* scroll = new QScrollArea(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget();
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(px(4), px(4), px(4), px(4));
    rows->setSpacing(0);
    for (const QString& name : m_shown) {
        auto* row = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 6}, list);
        row->setObjectName(QStringLiteral("countrySuggestion"));
        row->setProperty("name", name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(px(10), px(7), px(10), px(7));
        h->addWidget(record_kit::label(name, 13, 400, ClientColors::textPrimary(), false, row));
        // The tap handler holds a guarded pointer and its own copy of the name, since m_shown is
        // cleared or replaced while rows exist.
        QPointer<CountryAutocompleteField> self(this);
        row->setOnTap([self, name] {
            if (self) self->choose(name);
        });
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    auto* frame = new QVBoxLayout(m_panel);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);
    QLineEdit* edit = m_field->lineEdit();
    // Translates the input's lower left corner, plus a small gap, into the host's coordinates,
    // which setGeometry() on a child of the host expects.
    const QPoint below = edit->mapTo(host, QPoint(0, edit->height() + px(4)));
    // The panel follows the input's width between 200 and 360: with px() at 1:1, an input of 150
    // gives 200, one of 280 gives 280 and one of 500 gives 360.
    const int width = std::min(px(360), std::max(edit->width(), px(200)));
    // A short list gets just the height it needs. Rows adding up to 98 give 100, while 370 is held
    // at 240 and the rest is scrolled.
    const int height = std::min(px(240), list->sizeHint().height() + px(2));
    m_panel->setGeometry(below.x(), below.y(), width, height);
    m_panel->show();
    // Siblings created after the panel would otherwise be drawn over it.
    m_panel->raise();
}

bool CountryAutocompleteField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field->lineEdit()) {
        if (event->type() == QEvent::FocusOut) {
            // A tap on a suggestion takes the focus first: close a moment later.
            QPointer<CountryAutocompleteField> self(this);
            // If the pointer is over the panel when the queued call runs, the list stays open, so
            // the release that completes the tap still finds its row.
            QMetaObject::invokeMethod(this, [self] {
                if (self && self->m_panel && !self->m_panel->underMouse()) self->closePanel();
            }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && panelOpen()) {
            // With the list open, Escape closes only the list and is consumed, so nothing further
            // out reacts to it. With the list closed it passes on as usual.
            closePanel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- GenderSegment ----

GenderSegment::GenderSegment(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_label(label), m_selected(selected), m_look(selected ? 1.0 : 0.0), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("genderSegment"));
    setCursor(Qt::PointingHandCursor);
    // Strong focus accepts both Tab and clicks, so the segment can be reached and used from the
    // keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Fades towards the new state in 150 ms. m_selected changes at once, while m_look follows from
// wherever it stands: turned off at 0.4, it runs from 0.4 to 0 without jumping to 1 first.
void GenderSegment::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    const double from = m_look;
    const double to = selected ? 1.0 : 0.0;
    AppAnim::run(this, 150, [this, from, to](double t) {
        m_look = from + (to - from) * t;
        update();
    });
}

// Asks the owner and changes nothing itself; the look follows only when setSelected() is called
// back. A tap the owner ignores, as the edit sheet does during a save, thus leaves the segment as
// it was. The copy stays valid if the handler destroys the widget.
void GenderSegment::activate() {
    if (!m_onTap) return;
    auto tap = m_onTap;
    tap();
}

QSize GenderSegment::sizeHint() const { return {px(120), px(44)}; }

// Draws the state given by m_look, where 0 is unselected, 1 is selected and values between are
// steps of the fade.
void GenderSegment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    const QColor neutral = ClientColors::isLight() ? QColor(0xFFEDEDEA) : QColor(0xFF1A1A1A);
    QColor fillOn = accent;
    fillOn.setAlphaF(0.18);
    // Blends the channels, alpha included, in a straight line. Halfway from an opaque fill to one
    // with alpha 0.18 gives an alpha of 0.59.
    const auto mix = [](const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    // A pen is centred on its path, so the half-pixel inset keeps a 1 px outline whole within the
    // widget and aligned to the pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = pxF(10);
    p.setPen(QPen(mix(AppBorder::controlColor(), accent, m_look), std::max(1.0, pxF(AppBorder::controlWidth()))));
    p.setBrush(mix(neutral, fillOn, m_look));
    p.drawRoundedRect(box, r, r);
    // The weight cannot fade like the colours, so it switches from 500 to 700 once the fade passes
    // its middle.
    QFont f = ui::TextStyle::of(13, m_look > 0.5 ? 700 : 500).font();
    p.setFont(f);
    p.setPen(mix(record_kit::mutedText(), accent, m_look));
    p.drawText(rect(), Qt::AlignCenter, m_label);
    if (focus_ring::visible(this)) focus_ring::paint(p, box, r);
}

// Acts on release and only inside the segment, so a press can be called off by dragging away
// before letting go.
void GenderSegment::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GenderSegment::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Both focus handlers report to focus_ring, whose visible() decides in paintEvent() whether the
// ring is drawn.
void GenderSegment::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void GenderSegment::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

// ---- Document type and ForeignIdentityBlock ----

AppDropdownFormField* identityDocumentTypeField(const QString& label, const QString& helper, std::optional<QString> selected,
                                                std::function<void(std::optional<QString>)> onChanged, QWidget* parent) {
    Q_UNUSED(helper);
    QList<AppDropdownItem> items;
    // A type without a value becomes an invalid QVariant, the same mark the initial value below
    // uses for "nothing chosen", so the dash is the entry that matches it.
    for (const IdentityDocumentType& t : identityDocumentTypes()) items.append({t.value ? QVariant(*t.value) : QVariant(), t.label});
    AppDropdownFormField::Options o;
    o.label = label;
    o.initialValue = selected ? QVariant(*selected) : QVariant();
    auto* field = new AppDropdownFormField(items, [onChanged](const QVariant& v) {
        // Choosing the dash therefore reaches the owner as nullopt, as in the province dropdown.
        if (onChanged) onChanged(v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt);
    }, o, parent);
    field->setObjectName(QStringLiteral("documentTypeField"));
    styleIdentityDropdown(field);
    return field;
}

// Stacks document type, number, expiry and country of residence. Only the type takes a starting
// value; the other three begin empty and are filled by typing, by the owner or by a suggestion.
ForeignIdentityBlock::ForeignIdentityBlock(std::optional<QString> documentType,
                                           std::function<void(std::optional<QString>)> onTypeChanged,
                                           std::function<void()> onExpiryTap, QStringList countries, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("foreignIdentityBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    // The dropdown and its note share a box with tight spacing, so the wider gap of the outer
    // column falls between fields and not between a field and its note.
    auto* typeBox = new QWidget(this);
    auto* typeColumn = new QVBoxLayout(typeBox);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    typeColumn->setSpacing(px(4));
    m_type = identityDocumentTypeField(QStringLiteral("Tipo documento"), kEpsHelperText, documentType, std::move(onTypeChanged), typeBox);
    typeColumn->addWidget(m_type);
    typeColumn->addWidget(identityHelper(kEpsHelperText, typeBox));
    column->addWidget(typeBox);
    m_number = new IdentityTextField({.label = QStringLiteral("Numero documento"), .helper = kEpsHelperText,
                                      .capitalise = IdentityTextField::Capitalise::characters},
                                     QString(), this);
    column->addWidget(m_number);
    // The tap callback makes this field read-only, so the owner has to open a picker and write the
    // date back. With an empty callback it would accept typing.
    m_expiry = new IdentityTextField({.label = QStringLiteral("Scadenza documento"), .hint = QStringLiteral("AAAA-MM-GG"),
                                      .helper = kEpsHelperText, .icon = QStringLiteral("calendar3"), .onTap = std::move(onExpiryTap)},
                                     QString(), this);
    column->addWidget(m_expiry);
    m_residence = new CountryAutocompleteField(std::move(countries), QStringLiteral("Nazione di residenza"),
                                               QString::fromUtf8("es. Italia, Romania, Spagna…"), kEpsHelperText, QString(), this);
    column->addWidget(m_residence);
}
