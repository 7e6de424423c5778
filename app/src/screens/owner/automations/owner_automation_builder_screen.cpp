/*
 * Builds the page on which an owner creates or edits an automated message in three steps: trigger,
 * conditions, message. The whole form lives in the state object m_s; taps, typing and drags change
 * it, and most changes then call rebuild(), which throws the view away and draws it again from
 * m_s. Two input fields are kept across redraws and moved into the step that shows them. A guided
 * tour can lie over the page and follows the current step. Saving sends the payload made from m_s
 * to the owner service and closes the page on success.
 */
#include "screens/owner/automations/owner_automation_builder_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "screens/shell/page_registry.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/tinted_box.h"
#include "widgets/time_picker.h"
#include "widgets/view_keys.h"
#include "widgets/wrap_layout.h"
#include "widgets/plain_text.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace abk = automation_builder_keys;

// The message field: a five-line text box that takes any dragged text and
// inserts it at the caret (never at the drop point).
class AutomationMessageField : public QPlainTextEdit {
public:
    // The page pointer is used to report carets, drags and drops; it is not passed on as the
    // widget parent, which the page sets itself later.
    explicit AutomationMessageField(OwnerAutomationBuilderScreen* page) : m_page(page) {
        setObjectName(QStringLiteral("autoMessage"));
        setAcceptDrops(true);
        // Tab moves the focus to the next control instead of typing a tab character into the
        // message.
        setTabChangesFocus(true);
    }

protected:
    // The base class runs first in this and the next two handlers, so noteCaret() reads the caret
    // after the event has moved it, not before.
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        noteCaret();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPlainTextEdit::mouseReleaseEvent(e);
        noteCaret();
    }
    // Covers carets moved by keyboard, such as arrow keys and Home, once the key is let go.
    void keyReleaseEvent(QKeyEvent* e) override {
        QPlainTextEdit::keyReleaseEvent(e);
        noteCaret();
    }
    // Accepts anything that carries text, not just variable chips; a drag without text is left
    // unaccepted and does not light up the field. The highlight set here is taken away by
    // dragLeaveEvent or, when the text is released over the field, by the page's dropToken().
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (!e->mimeData()->hasText()) return;
        e->acceptProposedAction();
        if (m_page) m_page->setDragOver(true);
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->mimeData()->hasText()) e->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent* e) override {
        e->accept();
        if (m_page) m_page->setDragOver(false);
    }
    // The base handler is deliberately not called: QPlainTextEdit would insert the text at the
    // drop point, and dropToken() would then insert it a second time at the caret.
    void dropEvent(QDropEvent* e) override {
        if (!e->mimeData()->hasText()) return;
        e->acceptProposedAction();
        if (m_page) m_page->dropToken(e->mimeData());
    }

private:
    // From the owner's first touch on, the caret is followed (a text set by
    // the page starts without one again).
    void noteCaret() {
        // This dynamic property is the switch that the page's cursorPositionChanged handler
        // checks. While it is false, cursor moves caused by setPlainText() are not taken for a
        // caret the owner chose.
        setProperty("hadCaret", true);
        // anchor() is the end where a selection was started. If the owner selects from position 3
        // to position 8, the stored caret is 3; without a selection it equals the normal cursor
        // position.
        if (m_page) m_page->m_caret = textCursor().anchor();
    }
    // A QPointer turns null when the page is destroyed, which is why the handlers test it before
    // use.
    QPointer<OwnerAutomationBuilderScreen> m_page;
};

namespace {

// The alpha is a fraction from 0 to 1, and the colour is taken by value, so the caller's colour
// stays as it was.
QColor autoAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QLabel* autoLabel(const QString& text, double size, int weight, const QColor& color, bool wrap = false) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(wrap);
    return l;
}

QWidget* autoSectionLabel(const QString& text) {
    ui::TextStyle st = ui::TextStyle::of(12, 700, ClientColors::textSecondary());
    st.letterSpacing = 0.3;
    QLabel* l = ui::text(text, st);
    l->setWordWrap(true);
    return l;
}

// A glyph in a rounded square tinted with its colour.
QWidget* autoGlyphTile(AppGlyph glyph, const QColor& color, double size) {
    // Proportions follow the size: for a 42 tile the corner radius is 42 * 0.28 = 11.76 and the
    // glyph is 21.
    auto* tile = new TintedBox({autoAlpha(color, 0.16), QColor(), 0, size * 0.28});
    tile->setFixedSize(px(size), px(size));
    // The tile ignores the mouse so that a tap on it reaches the card underneath, which holds the
    // tap action.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new AppGlyphIcon(glyph, size * 0.5, color), 0, Qt::AlignCenter);
    return tile;
}

// A full-width filled button in a colour (30 % of it while disabled), with a
// white spinner while busy.
class AccentButton : public KitPressable {
public:
    AccentButton(const QString& label, const QColor& color, double height, std::function<void()> onPressed)
        : m_label(label), m_color(color), m_height(height) {
        setOnPressed(std::move(onPressed));
        setFixedHeight(px(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setBusy(bool busy) {
        m_busy = busy;
        update();
    }
    // Does more than change the paint: with the look switched off, isActive() also returns false.
    void setEnabledLook(bool on) {
        m_on = on;
        update();
    }
    // A press counts when the button looks enabled, is not busy and has an action; a busy button
    // is inactive even if its enabled look is still on.
    bool isActive() const override { return m_on && !m_busy && hasPressAction(); }
    QString label() const { return m_label; }
    bool busy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_on ? m_color : autoAlpha(m_color, 0.3);
        // Hovering brightens the fill by 8 %, and is ignored in the disabled look so that the
        // button does not seem to react.
        if (m_on && isHovered()) fill = fill.lighter(108);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), px(14), px(14));
        // The spinner takes the place of the label, so the early return keeps the two from being
        // drawn over each other. The fixed height means the button does not change size when it
        // turns busy.
        if (m_busy) {
            const double s = px(20);
            paintKitSpinner(p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), Qt::white, px(2.2), 0.3);
            return;
        }
        p.setPen(Qt::white);
        p.setFont(ui::TextStyle::of(15, 700).font());
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    QColor m_color;
    double m_height;
    bool m_busy = false;
    bool m_on = true;
};

// The threshold slider: a track in the accent colour, snapping to whole steps.
class ThresholdSlider : public QWidget {
public:
    // The start value is clamped into the range without calling onChanged; the callback is for
    // moves made afterwards.
    ThresholdSlider(int minimum, int maximum, int value, const QColor& color, std::function<void(int)> onChanged)
        : m_min(minimum), m_max(maximum), m_value(std::clamp(value, minimum, maximum)), m_color(color),
          m_onChanged(std::move(onChanged)) {
        setObjectName(QStringLiteral("autoThresholdSlider"));
        setFixedHeight(px(28));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Moves to the value as a drag to it would.
    void moveTo(int value) {
        value = std::clamp(value, m_min, m_max);
        if (value == m_value) return;
        m_value = value;
        update();
        if (m_onChanged) m_onChanged(value);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The knob radius is kept free at both ends of the track, so the knob is fully visible at
        // the minimum and maximum. follow() uses the same inset; the two must change together or
        // the knob would drift away from the pointer.
        const double r = px(9);
        const double left = r, right = width() - r, mid = height() / 2.0;
        // Share of the range covered so far. With 1 to 30 and a value of 10 it is 9 / 29, about
        // 0.31. A range of a single value would divide by zero, so it is drawn at the left end.
        const double t = m_max > m_min ? double(m_value - m_min) / (m_max - m_min) : 0;
        const double x = left + (right - left) * t;
        p.setPen(Qt::NoPen);
        p.setBrush(autoAlpha(m_color, 0.22));
        p.drawRoundedRect(QRectF(left, mid - px(2), right - left, px(4)), px(2), px(2));
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(left, mid - px(2), x - left, px(4)), px(2), px(2));
        p.drawEllipse(QPointF(x, mid), r, r);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, mid), r * 0.42, r * 0.42);
    }
    void mousePressEvent(QMouseEvent* e) override { follow(e->position().x()); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves without the left button held are ignored, so hovering over the track cannot change
        // the value.
        if (e->buttons() & Qt::LeftButton) follow(e->position().x());
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Down) moveTo(m_value - 1);
        else if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Up) moveTo(m_value + 1);
        else QWidget::keyPressEvent(e);
    }

private:
    // Turns a pointer position into a value. The inset is subtracted, the rest becomes a fraction
    // held within 0 to 1, and the result is rounded to a whole step: halfway along a 1 to 30 track
    // gives 1 + 0.5 * 29 = 15.5, so 16. The lower bound of 1.0 on the length guards the division
    // when the widget is narrower than the knob.
    void follow(double x) {
        const double r = px(9);
        const double t = std::clamp((x - r) / std::max(1.0, width() - 2 * r), 0.0, 1.0);
        moveTo(int(std::lround(m_min + t * (m_max - m_min))));
    }
    int m_min, m_max, m_value;
    QColor m_color;
    std::function<void(int)> m_onChanged;
};

// A variable chip: a tap inserts its token; a drag carries it (the chip
// stays in place at 30 % while an enlarged glowing copy follows the pointer).
class VariableChip : public TintedBox {
public:
    VariableChip(const QString& token, const QColor& color, std::function<void()> onTap)
        : TintedBox({autoAlpha(color, 0.14), autoAlpha(color, 0.35), 1, 999}), m_token(token) {
        setObjectName(QStringLiteral("autoChip_") + token);
        // The token is also readable from outside as a property, next to the object name that
        // contains it.
        setProperty("token", token);
        setOnTap(std::move(onTap));
        auto* l = new QHBoxLayout(this);
        ui::padding(l, 10, 5);
        l->addWidget(autoLabel(automations::variableLabel(token), 12, 600, color));
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Remembers where the press began, since the drag distance and the hot spot are both
        // measured from there. The event still goes to TintedBox, which handles the tap.
        if (e->button() == Qt::LeftButton) m_pressAt = e->position().toPoint();
        TintedBox::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton) || !m_pressAt) return;
        // Horizontal and vertical travel are added up: a move of 4 and 2 makes 6 and starts the
        // drag, while 3 and 2 makes 5 and may still end as a tap.
        if ((e->position().toPoint() - *m_pressAt).manhattanLength() < QApplicationDragDistance()) return;
        const QPoint at = *m_pressAt;
        // Cleared before the drag starts, so that further moves during the same press cannot start
        // a second one.
        m_pressAt.reset();
        startDrag(at);
    }

private:
    static int QApplicationDragDistance() { return 6; }
    void startDrag(const QPoint& at) {
        const double scale = 1.1;
        // The picture is taken before the opacity effect is set below; grabbed afterwards, the
        // copy under the pointer would be faded as well.
        const QPixmap face = grab();
        const double margin = px(8);
        // The margin on each side leaves room for the glow around the enlarged chip.
        QPixmap image(QSize(int(face.width() * scale + 2 * margin), int(face.height() * scale + 2 * margin)));
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            QColor glow = look().border;
            // Draws four rounded rectangles from the largest to the smallest, with alpha rising
            // from 0.06 to 0.24. They overlap, so the glow is faint at its rim and becomes denser
            // towards the chip.
            for (int i = 4; i >= 1; --i) {
                glow.setAlphaF(0.06f * float(5 - i));
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawRoundedRect(QRectF(margin - i * 2, margin - i * 2, face.width() * scale + i * 4,
                                         face.height() * scale + i * 4),
                                  face.height(), face.height());
            }
            p.drawPixmap(QRectF(margin, margin, face.width() * scale, face.height() * scale), face, QRectF(face.rect()));
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(OwnerAutomationBuilderScreen::tokenMime(m_token));
        drag->setPixmap(image);
        // Keeps the grabbed spot under the pointer despite the enlargement: a press 20 from the
        // chip's left edge lands at the margin plus 22 in the picture.
        drag->setHotSpot(QPoint(int(margin + at.x() * scale), int(margin + at.y() * scale)));
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.3);
        setGraphicsEffect(fade);
        // exec() runs its own event loop until the drop, and dropping on the message or a redraw
        // in that time can change the page. The chip is therefore touched again only if it still
        // exists; removing the effect brings back its full opacity.
        QPointer<VariableChip> self(this);
        drag->exec(Qt::CopyAction);
        if (self) setGraphicsEffect(nullptr);
    }

    QString m_token;
    // Set by a left press and emptied when a drag starts. While it is empty, mouse moves are
    // ignored.
    std::optional<QPoint> m_pressAt;
};

// A card of the trigger or recipe grid.
QWidget* autoGridCard(const QString& objectName, AppGlyph glyph, const QColor& color, const QString& title,
                      const QString& line, bool tinted, std::function<void()> onTap) {
    // Tinted cards take their fill and border from the glyph's colour; the others use the neutral
    // surface and leave the colour to the glyph tile.
    auto* card = new TintedBox({tinted ? autoAlpha(color, 0.08) : ClientColors::surface(),
                                tinted ? autoAlpha(color, 0.30) : ClientColors::border(), 1, 14});
    card->setObjectName(objectName);
    card->setCursor(Qt::PointingHandCursor);
    card->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 14, 12);
    ui::spacing(row, 12);
    row->addWidget(autoGlyphTile(glyph, color, 42), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(autoLabel(title, 14, 600, ClientColors::textPrimary(), true));
    texts->addWidget(autoLabel(line, 12, 400, ClientColors::textSecondary(), true));
    // The stretch factor gives the texts all the width left by the tile and the arrow, so long
    // lines wrap instead of pushing the arrow out.
    row->addLayout(texts, 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textTertiary()), 0, Qt::AlignVCenter);
    return card;
}

}  // namespace

// --- the page ----------------------------------------------------------------------------

OwnerAutomationBuilderScreen::OwnerAutomationBuilderScreen(core::ProviderContainer& container,
                                                           std::optional<QJsonObject> initial, bool startTour,
                                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_initial(std::move(initial)), m_startTour(startTour) {
    setObjectName(QStringLiteral("ownerAutomationBuilder"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    // The state has to exist before the fields are made, as their first texts come from it.
    // Without an initial record, openFrom() receives an empty optional.
    m_s = automations::BuilderState::openFrom(m_initial);

    m_nameField = new QLineEdit();
    m_nameField->setObjectName(QStringLiteral("autoName"));
    m_nameField->setPlaceholderText(QStringLiteral("es. Promemoria Cliente Inattivo"));
    m_nameField->setText(m_s.name);
    // The callbacks below hold this guarded pointer instead of the raw one and do nothing once the
    // page has gone.
    QPointer<OwnerAutomationBuilderScreen> self(this);
    // Connected after the first setText(), so filling the field does not echo back into the state.
    // From here on, typing flows straight into m_s without a redraw, which would disturb the field
    // being typed in.
    connect(m_nameField, &QLineEdit::textChanged, this, [self](const QString& t) {
        if (self) self->m_s.name = t;
    });
    m_messageField = new AutomationMessageField(this);
    m_messageField->setPlaceholderText(QStringLiteral("Scrivi il tuo messaggio..."));
    m_messageField->setPlainText(m_s.message);
    connect(m_messageField, &QPlainTextEdit::textChanged, this, [self] {
        if (self && self->m_messageField) self->m_s.message = self->m_messageField->toPlainText();
    });
    // Follows the caret while the owner types or selects. The property check skips cursor moves
    // made by the page before the owner has touched the field, so m_caret stays empty until there
    // is a real caret.
    connect(m_messageField, &QPlainTextEdit::cursorPositionChanged, this, [self] {
        if (self && self->m_messageField && self->m_messageField->property("hadCaret").toBool())
            self->m_caret = self->m_messageField->textCursor().anchor();
    });
    // Kept across redraws (parented to the page, placed into each step-2 view).
    m_nameField->setParent(this);
    m_messageField->setParent(this);
    // As direct children of the page the fields are in no layout yet and would be drawn over its
    // corner. buildStep1() and buildStep2() show the one they take in.
    m_nameField->hide();
    m_messageField->hide();

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The width known here may not be the final one. The builders read m_wide, so it must be set
    // before the first rebuild(); resizeEvent() corrects it later if the page ends up on the other
    // side of the limit.
    m_wide = width() >= px(700);
    rebuild();
    // Started after the first drawing and not waited for: the page can be used at once, and the
    // offers are added when they arrive.
    platform::runDetached(loadOffers());
    // The tour is for new automations and is left out when one is edited. The zero timer lets the
    // constructor finish and control return to the event loop before the tour looks for the
    // widgets it points at.
    if (m_startTour && !isEdit()) {
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->m_tourStep = 0;
            self->updateTour();
        });
    }
}

OwnerAutomationBuilderScreen::~OwnerAutomationBuilderScreen() = default;

// The guarded pointer is checked after the await, because the page may have been closed while the
// request was running. After that point members are reached through self.
QCoro::Task<void> OwnerAutomationBuilderScreen::loadOffers() {
    QPointer<OwnerAutomationBuilderScreen> self(this);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    if (!service) co_return;
    try {
        QList<QJsonObject> offers = co_await service->getOffers();
        if (!self) co_return;
        self->m_offers = std::move(offers);
        // Offers are shown in the message step alone, so a redraw in another step would be wasted;
        // that step reads m_offers when it is built.
        if (self->m_s.step == 2) self->rebuild();
    } catch (...) {
        // No offers: the offer section does not appear.
    }
}

// An offer without an is_active field counts as inactive, since toBool() on a missing value gives
// false. The order of the loaded list is kept.
QList<QJsonObject> OwnerAutomationBuilderScreen::activeOffers() const {
    QList<QJsonObject> out;
    for (const QJsonObject& o : m_offers)
        if (o.value(QStringLiteral("is_active")).toBool()) out.append(o);
    return out;
}

// The colour that ties the page together follows the chosen trigger. Until there is one, the app's
// primary colour stands in, so callers need no check of their own.
QColor OwnerAutomationBuilderScreen::accent() const {
    return m_s.trigger ? QColor::fromRgba(m_s.trigger->color) : AppColors::primary();
}

// The token is stored twice. The plain text is what the message field's hasText() test needs to
// accept the drag; the custom format lets dropToken() recognise a chip. The caller owns the
// returned object, and in VariableChip it is handed on to the QDrag.
QMimeData* OwnerAutomationBuilderScreen::tokenMime(const QString& token) {
    auto* mime = new QMimeData();
    mime->setText(token);
    mime->setData(kTokenMime, token.toUtf8());
    return mime;
}

void OwnerAutomationBuilderScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The tour overlay is in no layout, so its size has to be kept equal to the page by hand.
    if (m_spotlight) m_spotlight->setGeometry(rect());
    const bool wide = width() >= px(700);
    // Redraws when the width crosses the limit, not on every resize. From 700 upwards the cards
    // stand in two columns and the paddings are larger. m_wide is updated first because the
    // builders read it.
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

// --- moves ---------------------------------------------------------------------------------

void OwnerAutomationBuilderScreen::_selectTrigger(const automations::TriggerDef& trigger) {
    m_s.name = m_nameField->text();
    m_s.selectTrigger(trigger);
    m_nameField->setText(m_s.name);
    // Switched off before setPlainText(), whose cursor moves would otherwise be recorded as the
    // owner's caret. With m_caret empty as well, the next token is inserted as if the field had
    // not been touched yet.
    m_messageField->setProperty("hadCaret", false);
    m_messageField->setPlainText(m_s.message);
    m_caret.reset();
    rebuild();
    // Comes after rebuild() because the tour looks up its targets by key, and the widgets of the
    // new step must exist by then.
    syncTourToStep();
}

void OwnerAutomationBuilderScreen::_selectRecipe(const automations::Recipe& recipe) {
    m_s.selectRecipe(recipe);
    m_nameField->setText(m_s.name);
    m_messageField->setProperty("hadCaret", false);
    m_messageField->setPlainText(m_s.message);
    m_caret.reset();
    rebuild();
    syncTourToStep();
}

void OwnerAutomationBuilderScreen::_goToStep(int step) {
    // Without a trigger there is nothing to set conditions for, so the later steps cannot be
    // reached. Steps run from 0 to 2; any other number is ignored.
    if (!m_s.trigger || step < 0 || step > 2) return;
    m_s.step = step;
    rebuild();
    syncTourToStep();
}

// Leaving a step by the back button ends a running tour first, so its overlay does not stay over a
// step it no longer describes. stepBack() returns true when it moved within the builder; if it
// returns false, the page itself is closed.
void OwnerAutomationBuilderScreen::back() {
    if (m_tourStep >= 0) _finishAutoTour();
    if (m_s.stepBack(m_initial.has_value())) {
        rebuild();
        return;
    }
    popRoute(this);
}

// Updates the two labels in place instead of calling rebuild(), because this runs for every step
// of a slider drag and a redraw would replace the slider under the pointer. The labels are found
// by object name, so the names must match those given in buildStep1() and buildFlowPreview().
void OwnerAutomationBuilderScreen::setThreshold(int value) {
    m_s.threshold = value;
    if (auto* big = findChild<QLabel*>(QStringLiteral("autoThresholdValue"))) big->setText(QString::number(value));
    if (auto* summary = findChild<QLabel*>(QStringLiteral("autoSummary")))
        summary->setText(automations::summarySentence(m_s));
}

void OwnerAutomationBuilderScreen::toggleChannel(const QString& key) {
    m_s.toggleChannel(key);
    rebuild();
}

void OwnerAutomationBuilderScreen::setLinkedOffer(std::optional<QString> offerId) {
    m_s.linkedOfferId = std::move(offerId);
    rebuild();
}

// Hides QWidget::setEnabled(), which is not virtual: called on this class it changes the
// automation's own flag, while a call through a QWidget pointer enables or disables the widget.
void OwnerAutomationBuilderScreen::setEnabled(bool enabled) {
    m_s.enabled = enabled;
    rebuild();
}

// Acts on the stored hour, not on the switch position: an existing hour is removed at once,
// otherwise the picker opens at 10:00 and a chosen time is stored. Closing the picker without a
// choice leaves the state as it is.
QCoro::Task<void> OwnerAutomationBuilderScreen::toggleSendHour() {
    if (m_s.sendHour) {
        m_s.sendHour.reset();
        rebuild();
        co_return;
    }
    QPointer<OwnerAutomationBuilderScreen> self(this);
    const std::optional<QTime> chosen = co_await showAppTimePicker(this, QTime(10, 0));
    if (!self || !chosen) co_return;
    self->m_s.sendHour = automations::sendHourText(*chosen);
    self->rebuild();
}

QCoro::Task<void> OwnerAutomationBuilderScreen::changeSendHour() {
    QPointer<OwnerAutomationBuilderScreen> self(this);
    // Opens at the hour already stored, so a small correction does not start from the default
    // again.
    const std::optional<QTime> chosen = co_await showAppTimePicker(this, automations::sendHourStart(m_s.sendHour));
    if (!self || !chosen) co_return;
    self->m_s.sendHour = automations::sendHourText(*chosen);
    self->rebuild();
}

// Common end of taps and drops. The new text and caret are worked out first, from the caret as it
// stands; an empty m_caret means the owner has not placed one.
void OwnerAutomationBuilderScreen::_insertVariable(const QString& token) {
    const QString text = m_messageField->toPlainText();
    const automations::Insertion ins = automations::insertToken(text, m_caret, token);
    m_messageField->setPlainText(ins.text);
    // setPlainText() puts the cursor back to the start, so it is moved to just where the insertion
    // ends according to ins.caret. Tokens tapped one after the other then line up in order.
    QTextCursor cursor = m_messageField->textCursor();
    cursor.setPosition(ins.caret);
    m_messageField->setTextCursor(cursor);
    // From now on the caret counts as placed, and later cursor moves are followed. m_caret is
    // written last, over anything the cursor handler stored while the text was being replaced.
    m_messageField->setProperty("hadCaret", true);
    m_caret = ins.caret;
}

void OwnerAutomationBuilderScreen::setDragOver(bool over) {
    // Drag events come in quick succession, so a repeated state costs nothing. buildStep2() has to
    // work around this early return when it wants the style applied again.
    if (m_dragOver == over) return;
    m_dragOver = over;
    if (!m_messageField) return;
    const QColor border = over ? accent() : ClientColors::border();
    // While a drag hovers, the border is 2 wide in the accent colour over a light tint; otherwise
    // it is 1 wide and neutral. The selector names the object, so the style does not spread to
    // child widgets such as the scroll bar.
    m_messageField->setStyleSheet(
        QStringLiteral("QPlainTextEdit#autoMessage { border: %1px solid %2; border-radius: %3px; background: %4; color: %5; "
                       "padding: %6px; font-size: %7px; }")
            .arg(over ? 2 : 1)
            .arg(border.name(QColor::HexArgb), QString::number(px(12)),
                 over ? autoAlpha(accent(), 0.08).name(QColor::HexArgb) : ClientColors::surface().name(QColor::HexArgb),
                 ClientColors::textPrimary().name(QColor::HexArgb), QString::number(px(8)), QString::number(px(14))));
}

void OwnerAutomationBuilderScreen::dropToken(const QMimeData* mime) {
    // Qt sends no leave event after a drop, so the highlight has to be removed here.
    setDragOver(false);
    // The custom format wins when present; text dragged from elsewhere falls back to its plain
    // text. Empty text is dropped without touching the message.
    const QString token = mime->hasFormat(kTokenMime) ? QString::fromUtf8(mime->data(kTokenMime)) : mime->text();
    if (!token.isEmpty()) _insertVariable(token);
}

QCoro::Task<void> OwnerAutomationBuilderScreen::_save() {
    // Refuses an incomplete form and a second save while one is running. m_saving is set before
    // the first await, so a double tap cannot send two requests.
    if (!m_s.canSave() || m_saving) co_return;
    QPointer<OwnerAutomationBuilderScreen> self(this);
    m_saving = true;
    rebuild();
    // The payload is fixed before the request starts; changes made to the form while it is running
    // are not part of what is sent.
    const QByteArray payload = m_s.payloadText();
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // The exception is kept and dealt with after the try block, so that the check for a closed
    // page comes first for success and failure alike.
    std::exception_ptr failure;
    try {
        // Thrown inside the try block so that a missing service ends in the same error toast as a
        // failed request.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        if (isEdit()) {
            co_await service->updateAutomatedMessage(automations::recordId(*m_initial), payload);
        } else {
            co_await service->createAutomatedMessage(payload);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        // The value true is the result handed to popRoute(). m_saving stays set on this path, so
        // the button cannot be used again while the page is closing.
        popRoute(self, QVariant(true));
        co_return;
    }
    showAppToast(self, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
    // After a failure the page stays open with the form intact, and the redraw gives the button
    // its label back for another attempt.
    self->m_saving = false;
    self->rebuild();
}

// --- tour ---------------------------------------------------------------------------------

void OwnerAutomationBuilderScreen::syncTourToStep() {
    if (m_tourStep < 0) return;
    if (m_s.step == 1 && m_tourStep < 3) m_tourStep = 3;
    else if (m_s.step == 2 && m_tourStep < 4) m_tourStep = 4;
    updateTour();
}

// Later stops point at widgets that exist in later steps. The checks therefore hold the tour with
// a hint until a trigger is chosen and, at stop 3, until the message step is open.
void OwnerAutomationBuilderScreen::_advanceAutoTour() {
    if (m_tourStep > 1 && !m_s.trigger) {
        showAppToast(this, QStringLiteral("Tocca un modello pronto o un trigger per continuare"), ToastOptions::notice());
        return;
    }
    if (m_tourStep == 3 && m_s.step != 2) {
        showAppToast(this, QStringLiteral("Tocca \"Continua\" per passare al messaggio"), ToastOptions::notice());
        return;
    }
    // On the last stop, moving on means finishing.
    if (m_tourStep >= kTourStops - 1) {
        _finishAutoTour();
        return;
    }
    ++m_tourStep;
    updateTour();
}

void OwnerAutomationBuilderScreen::_finishAutoTour() {
    m_tourStep = -1;
    updateTour();
}

void OwnerAutomationBuilderScreen::updateTour() {
    // Discarding and clearing the pointer go together: rebuild() and resizeEvent() test
    // m_spotlight to see whether an overlay is there.
    if (m_tourStep < 0) {
        if (m_spotlight) ui::discard(m_spotlight);
        m_spotlight = nullptr;
        return;
    }
    struct Stop {
        QString key;
        QString title;
        QString body;
    };
    // The order is the tour's order, and m_tourStep is the index into it. The list has seven
    // entries, and kTourStops must not be larger than that, because at() needs a valid index. The
    // stop numbers tested in this function, in syncTourToStep() and in _advanceAutoTour() depend
    // on this order too.
    static const QList<Stop> stops{
        {abk::recipes, QStringLiteral("Inizia da un modello"),
         QStringLiteral("Sei automazioni preconfigurate per gli scenari più comuni: cliente inattivo, no-show, abbonamento "
                        "in scadenza. Tocca una scheda per saltare diretto al messaggio.")},
        {abk::triggers, QStringLiteral("Oppure scegli un trigger"),
         QStringLiteral("Dieci eventi del gestionale che possono far partire un messaggio: inattività, allenamento mancato, "
                        "pagamento fallito, offerta riscattata, iscrizione a un evento e altri.")},
        {abk::steps, QStringLiteral("Tre passaggi"),
         QStringLiteral("Quando si attiva, con quali condizioni, e cosa inviare. Puoi tornare indietro toccando un "
                        "cerchietto.")},
        {abk::summary, QStringLiteral("Imposta le condizioni"),
         QStringLiteral("Il Riepilogo in alto traduce in italiano cosa fa l'automazione. Più sotto trovi il nome e — se il "
                        "trigger lo prevede — lo slider per la soglia (giorni, ore…). Tocca Continua quando hai finito.")},
        {abk::variables, QStringLiteral("Variabili dinamiche"),
         QStringLiteral("Tocca o trascina nel testo: il sistema sostituisce {client_name}, {gym_name}, soglie e date al "
                        "momento dell'invio.")},
        {abk::enable, QStringLiteral("Attiva l'automazione"),
         QStringLiteral("Disattivata salva solo la bozza. Attiva la fa partire alla prima esecuzione utile — orario libero "
                        "o pin a un'ora precisa col selettore sopra.")},
        {abk::save, QStringLiteral("Salva e via"),
         QStringLiteral("Tocca per creare il modello. Lo trovi nel pannello Automazioni in dashboard — lì puoi "
                        "disattivarlo o eliminarlo in qualsiasi momento.")},
    };
    const Stop& stop = stops.at(std::clamp(m_tourStep, 0, kTourStops - 1));
    InScreenSpotlightArgs a;
    a.stepIndex = m_tourStep;
    a.totalSteps = kTourStops;
    a.targetKey = stop.key;
    a.title = stop.title;
    a.body = stop.body;
    // At this stop the button that leads on is highlighted along with the summary, since the tour
    // waits for it to be tapped.
    if (m_tourStep == 3) a.extraTargetKeys = {abk::continueButton};
    // Mirrors the conditions for moving on in the overlay itself: where the owner has to act
    // first, the next button is blocked and carries a label that says what is awaited.
    if (m_tourStep == 1 || m_tourStep == 2) {
        a.canAdvance = m_s.trigger != nullptr;
        if (!a.canAdvance) a.waitingLabel = QStringLiteral("Scegli prima");
    } else if (m_tourStep == 3) {
        a.canAdvance = m_s.step == 2;
        if (!a.canAdvance) a.waitingLabel = QStringLiteral("Tocca Continua");
    }
    QPointer<OwnerAutomationBuilderScreen> self(this);
    a.onNext = [self] {
        if (self) self->_advanceAutoTour();
    };
    a.onSkip = [self] {
        if (self) self->_finishAutoTour();
    };
    // An existing overlay gets new contents instead of being replaced. It is a child of the page
    // outside m_column, so it survives the clearing in rebuild().
    if (!m_spotlight) {
        m_spotlight = new InScreenSpotlight(a, this);
        m_spotlight->setObjectName(QStringLiteral("autoBuilderTour"));
        m_spotlight->setGeometry(rect());
        m_spotlight->show();
    } else {
        m_spotlight->setArgs(a);
    }
    m_spotlight->raise();
}

// --- drawing ------------------------------------------------------------------------------

void OwnerAutomationBuilderScreen::rebuild() {
    // The two fields outlive every redraw.
    for (QWidget* keep : {static_cast<QWidget*>(m_nameField.data()), static_cast<QWidget*>(m_messageField.data())}) {
        if (!keep) continue;
        keep->hide();
        keep->setParent(this);
    }
    int scrollValue = 0;
    // Read before clearing, while the old scroll area still exists.
    if (m_scroll && m_scroll->verticalScrollBar()) scrollValue = m_scroll->verticalScrollBar()->value();
    // The step drawn last time, kept as a dynamic property; -1 on the first drawing matches no
    // step.
    const int shownStep = property("shownStep").isValid() ? property("shownStep").toInt() : -1;
    ui::clear(m_column);
    m_column->addWidget(buildHeader());
    if (m_s.trigger) m_column->addWidget(buildStepIndicator());
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("autoBuilderScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    auto* body = new QVBoxLayout(content);
    ui::padding(body, m_wide ? 28 : 16, 16);
    QWidget* inner = nullptr;
    // Without a trigger the choice page is drawn, whatever step the state holds.
    const int step = m_s.trigger ? m_s.step : 0;
    if (step == 0) inner = buildStep0();
    else if (step == 1) inner = buildStep1();
    else inner = buildStep2();
    auto* holder = new QWidget();
    auto* columnLayout = new QVBoxLayout(ui::centredColumn(holder, 860));
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(inner);
    body->addWidget(holder);
    body->addStretch(1);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    m_column->addWidget(scroll, 1);
    // Stands below the scroll area rather than inside it, so the save button stays in view however
    // long the form is.
    if (step == 2) m_column->addWidget(buildSaveBar());
    m_scroll = scroll;
    // A change within the same step, such as toggling a channel, keeps its place; a new step
    // starts at the top. The value is set through a zero timer because the new scroll bar has no
    // range until the layout has run. The guarded pointer covers another redraw happening before
    // that.
    if (shownStep == step && scrollValue > 0) {
        QPointer<QScrollArea> s(scroll);
        QTimer::singleShot(0, this, [s, scrollValue] {
            if (s && s->verticalScrollBar()) s->verticalScrollBar()->setValue(scrollValue);
        });
    }
    setProperty("shownStep", step);
    // The widgets the overlay pointed at have been replaced, so it is given its target again and
    // lifted above the new ones.
    if (m_spotlight) {
        updateTour();
        m_spotlight->raise();
    }
}

QWidget* OwnerAutomationBuilderScreen::buildHeader() {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("autoBuilderHeader"));
    auto* row = new QHBoxLayout(header);
    ui::padding(row, m_wide ? 24 : 12, 12);
    ui::spacing(row, 10);
    QPointer<OwnerAutomationBuilderScreen> self(this);
    auto* backButton = new AppActionIconButton(AppIcons::arrowBack, [self] {
        if (self) self->back();
    }, AppIconButtonLook{false, true});
    backButton->setObjectName(QStringLiteral("autoBuilderBack"));
    backButton->setTip(QStringLiteral("Indietro"));
    row->addWidget(backButton);
    QLabel* title = autoLabel(isEdit() ? QStringLiteral("Modifica Automazione") : QStringLiteral("Nuova Automazione"), 18,
                              700, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("autoBuilderTitle"));
    row->addWidget(title);
    row->addStretch(1);
    // The badge names the chosen trigger and is absent until there is one.
    if (m_s.trigger) {
        const QColor c = accent();
        auto* badge = new TintedBox({autoAlpha(c, 0.14), autoAlpha(c, 0.35), 1, 999});
        badge->setObjectName(QStringLiteral("autoBuilderBadge"));
        auto* b = new QHBoxLayout(badge);
        ui::padding(b, 10, 5);
        ui::spacing(b, 6);
        b->addWidget(new AppGlyphIcon(m_s.trigger->icon, 14, c));
        b->addWidget(autoLabel(m_s.trigger->label, 12, 600, c));
        row->addWidget(badge);
    }
    return header;
}

QWidget* OwnerAutomationBuilderScreen::buildStepIndicator() {
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("autoBuilderSteps"));
    ViewKeys::tag(strip, abk::steps);
    auto* row = new QHBoxLayout(strip);
    ui::padding(row, m_wide ? 24 : 12, 4, m_wide ? 24 : 12, 10);
    row->setSpacing(0);
    const QColor c = accent();
    const QStringList labels{QStringLiteral("Quando"), QStringLiteral("Condizioni"), QStringLiteral("Messaggio")};
    QPointer<OwnerAutomationBuilderScreen> self(this);
    for (int i = 0; i < 3; ++i) {
        auto* col = new TintedBox({Qt::transparent, QColor(), 0, 8});
        col->setObjectName(QStringLiteral("autoStep_%1").arg(i));
        // The whole column is the tap target, not just the circle; _goToStep() decides whether the
        // move is allowed.
        col->setCursor(Qt::PointingHandCursor);
        col->setOnTap([self, i] {
            if (self) self->_goToStep(i);
        });
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, px(2), 0, px(2));
        v->setSpacing(px(4));
        auto* line = new QHBoxLayout();
        line->setSpacing(0);
        // Each column draws the left and right half of the connecting line itself. The outer
        // halves of the first and last column are transparent instead of missing, as they still
        // take up width and keep the circle centred.
        auto hair = [](bool shown) {
            auto* h = new TintedBox({shown ? ClientColors::border() : QColor(Qt::transparent), QColor(), 0, 0});
            h->setFixedHeight(px(2));
            h->setAttribute(Qt::WA_TransparentForMouseEvents);
            return h;
        };
        line->addWidget(hair(i > 0), 1, Qt::AlignVCenter);
        // With step 1 current, column 0 shows a tick on a pale accent, column 1 a white 2 on the
        // full accent, and column 2 a grey 3 inside a border.
        const bool done = i < m_s.step, current = i == m_s.step;
        auto* circle = new TintedBox({current ? c : (done ? autoAlpha(c, 0.18) : ClientColors::surface()),
                                      current || done ? QColor(Qt::transparent) : ClientColors::border(), 1, 999});
        circle->setFixedSize(px(28), px(28));
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* cl = new QVBoxLayout(circle);
        cl->setContentsMargins(0, 0, 0, 0);
        if (done) cl->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 16, c), 0, Qt::AlignCenter);
        else
            cl->addWidget(autoLabel(QString::number(i + 1), 12, 700, current ? QColor(Qt::white) : ClientColors::textSecondary()),
                          0, Qt::AlignCenter);
        line->addWidget(circle);
        line->addWidget(hair(i < 2), 1, Qt::AlignVCenter);
        v->addLayout(line);
        QLabel* label = autoLabel(labels[i], 11, current ? 700 : 500, current ? c : ClientColors::textSecondary());
        label->setAlignment(Qt::AlignHCenter);
        v->addWidget(label);
        row->addWidget(col, 1);
    }
    return strip;
}

QWidget* OwnerAutomationBuilderScreen::twoColumnAdaptive(const QList<QWidget*>& cards) {
    auto* box = new QWidget();
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    ui::spacing(v, 12);
    if (!m_wide) {
        for (QWidget* c : cards) v->addWidget(c);
        return box;
    }
    // Takes the cards in pairs. Five cards give the rows 0 and 1, 2 and 3, and 4 alone; the
    // stretch beside a single last card keeps it at half width.
    for (int i = 0; i < cards.size(); i += 2) {
        auto* row = new QHBoxLayout();
        ui::spacing(row, 12);
        row->addWidget(cards[i], 1, Qt::AlignTop);
        if (i + 1 < cards.size()) row->addWidget(cards[i + 1], 1, Qt::AlignTop);
        else row->addStretch(1);
        v->addLayout(row);
    }
    return box;
}

QWidget* OwnerAutomationBuilderScreen::buildStep0() {
    auto* page = new QWidget();
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    ui::spacing(v, 10);
    v->addWidget(autoLabel(QStringLiteral("Modelli Pronti"), 17, 700, ClientColors::textPrimary()));
    v->addWidget(autoLabel(QStringLiteral("Inizia subito con un'automazione preconfigurata"), 13, 400,
                           ClientColors::textSecondary(), true));
    QPointer<OwnerAutomationBuilderScreen> self(this);
    QList<QWidget*> recipeCards;
    for (int i = 0; i < automations::recipes().size(); ++i) {
        const automations::Recipe& r = automations::recipes().at(i);
        recipeCards << autoGridCard(QStringLiteral("autoRecipe_%1").arg(i), r.icon, QColor::fromRgba(r.color), r.title,
                                    r.subtitle, true, [self, i] {
                                        if (self) self->_selectRecipe(automations::recipes().at(i));
                                    });
    }
    QWidget* recipeGrid = twoColumnAdaptive(recipeCards);
    ViewKeys::tag(recipeGrid, abk::recipes);
    v->addWidget(recipeGrid);
    v->addSpacing(px(8));
    auto* divider = new QHBoxLayout();
    ui::spacing(divider, 10);
    divider->addWidget(ui::hairline(), 1, Qt::AlignVCenter);
    divider->addWidget(autoLabel(QStringLiteral("oppure crea da zero"), 12, 500, ClientColors::textTertiary()));
    divider->addWidget(ui::hairline(), 1, Qt::AlignVCenter);
    v->addLayout(divider);
    v->addSpacing(px(8));
    v->addWidget(autoLabel(QStringLiteral("Scegli un Trigger"), 17, 700, ClientColors::textPrimary()));
    QList<QWidget*> triggerCards;
    for (const automations::TriggerDef& t : automations::triggers()) {
        // The key is copied for the callback, and the trigger is looked up again on tap. A key
        // that is not found makes the tap do nothing.
        const QString key = t.key;
        triggerCards << autoGridCard(QStringLiteral("autoTrigger_") + t.key, t.icon, QColor::fromRgba(t.color), t.label,
                                     t.description, false, [self, key] {
                                         if (!self) return;
                                         if (const automations::TriggerDef* def = automations::triggerByKey(key)) self->_selectTrigger(*def);
                                     });
    }
    QWidget* triggerGrid = twoColumnAdaptive(triggerCards);
    ViewKeys::tag(triggerGrid, abk::triggers);
    v->addWidget(triggerGrid);
    return page;
}

QWidget* OwnerAutomationBuilderScreen::buildFlowPreview() {
    const QColor c = accent();
    auto* card = new TintedBox({autoAlpha(c, 0.08), autoAlpha(c, 0.30), 1, 14});
    card->setObjectName(QStringLiteral("autoSummaryCard"));
    auto* v = new QVBoxLayout(card);
    ui::padding(v, 16, 14);
    ui::spacing(v, 8);
    auto* head = new QHBoxLayout();
    ui::spacing(head, 8);
    head->addWidget(new AppGlyphIcon(AppIcons::setting, 16, c));
    head->addWidget(autoLabel(QStringLiteral("Riepilogo"), 13, 700, c));
    head->addStretch(1);
    v->addLayout(head);
    // The sentence with the trigger phrase and the channel words in bold.
    const QString phrase = m_s.trigger ? automations::triggerPhrase(m_s.trigger->key, m_s.threshold) : QString();
    // The phrases are escaped because the sentence is read as HTML; a plain "<" in one of them
    // would otherwise be taken for the start of a tag.
    const QString rich = QStringLiteral("Quando un cliente <b style=\"color:%1\">%2</b>, invia automaticamente <b>%3</b>.")
                             .arg(c.name(), phrase.toHtmlEscaped(), automations::channelPhrase(m_s.channels).toHtmlEscaped());
    QLabel* sentence = autoLabel(QString(), 14, 400, ClientColors::textPrimary(), true);
    ui::setRichText(sentence, rich);
    sentence->setObjectName(QStringLiteral("autoSummary"));
    // The same sentence without markup, for readers that need the words and not the HTML.
    sentence->setProperty("plainText", automations::summarySentence(m_s));
    v->addWidget(sentence);
    return card;
}

QWidget* OwnerAutomationBuilderScreen::buildStep1() {
    auto* page = new QWidget();
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    ui::spacing(v, 10);
    QWidget* summary = buildFlowPreview();
    // Tagged here and not in buildFlowPreview(), as step 2 shows the same card but the tour
    // explains it in step 1.
    ViewKeys::tag(summary, abk::summary);
    v->addWidget(summary);
    v->addSpacing(px(6));
    v->addWidget(autoSectionLabel(QStringLiteral("Nome Automazione")));
    // Styled on each build because the focus border uses the accent, which changes with the
    // trigger.
    m_nameField->setStyleSheet(QStringLiteral("QLineEdit#autoName { border: 1px solid %1; border-radius: %2px; padding: %3px; "
                                              "background: %4; color: %5; } QLineEdit#autoName:focus { border-color: %6; }")
                                   .arg(ClientColors::border().name(QColor::HexArgb), QString::number(px(12)),
                                        QString::number(px(10)), ClientColors::surface().name(QColor::HexArgb),
                                        ClientColors::textPrimary().name(QColor::HexArgb), accent().name()));
    // setParent() leaves a widget hidden, so the show() that follows is needed for the field to
    // appear.
    m_nameField->setParent(page);
    m_nameField->show();
    v->addWidget(m_nameField);
    const automations::TriggerDef* t = m_s.trigger;
    if (t && t->hasThreshold) {
        v->addSpacing(px(6));
        v->addWidget(autoSectionLabel(t->thresholdQuestion.value_or(QStringLiteral("Soglia"))));
        // This one trigger counts in hours, from 1 to 72; the others with a threshold count in
        // days, from 1 to 30. The flag chooses the unit, the slider's range and the labels at its
        // ends, which have to agree.
        const bool hours = t->key == QLatin1String("upcoming_appointment");
        const QColor c = accent();
        auto* card = new TintedBox({ClientColors::surface(), ClientColors::border(), 1, 14});
        card->setObjectName(QStringLiteral("autoThresholdCard"));
        auto* cv = new QVBoxLayout(card);
        ui::padding(cv, 16, 14);
        ui::spacing(cv, 8);
        auto* valueRow = new QHBoxLayout();
        ui::spacing(valueRow, 6);
        QLabel* big = autoLabel(QString::number(m_s.threshold), 36, 700, c);
        big->setObjectName(QStringLiteral("autoThresholdValue"));
        valueRow->addStretch(1);
        valueRow->addWidget(big, 0, Qt::AlignBottom);
        valueRow->addWidget(autoLabel(hours ? QStringLiteral("ore") : QStringLiteral("giorni"), 15, 500,
                                      ClientColors::textSecondary()),
                            0, Qt::AlignBottom);
        valueRow->addStretch(1);
        cv->addLayout(valueRow);
        QPointer<OwnerAutomationBuilderScreen> self(this);
        auto* slider = new ThresholdSlider(1, hours ? 72 : 30, m_s.threshold, c, [self](int value) {
            if (self) self->setThreshold(value);
        });
        cv->addWidget(slider);
        auto* ends = new QHBoxLayout();
        ends->addWidget(autoLabel(hours ? QStringLiteral("1 ora") : QStringLiteral("1 giorno"), 11, 500,
                                  ClientColors::textTertiary()));
        ends->addStretch(1);
        ends->addWidget(autoLabel(hours ? QStringLiteral("72 ore") : QStringLiteral("30 giorni"), 11, 500,
                                  ClientColors::textTertiary()));
        cv->addLayout(ends);
        v->addWidget(card);
    }
    v->addSpacing(px(10));
    QPointer<OwnerAutomationBuilderScreen> self(this);
    auto* next = new AccentButton(QStringLiteral("Continua  →"), accent(), 48, [self] {
        if (self) self->_goToStep(2);
    });
    next->setObjectName(QStringLiteral("autoContinue"));
    ViewKeys::tag(next, abk::continueButton);
    v->addWidget(next);
    return page;
}

// The accent is read when the chip is made; choosing another trigger redraws the page and so
// recolours the chips.
QWidget* OwnerAutomationBuilderScreen::buildVariableChip(const QString& token) {
    QPointer<OwnerAutomationBuilderScreen> self(this);
    return new VariableChip(token, accent(), [self, token] {
        if (self) self->_insertVariable(token);
    });
}

QWidget* OwnerAutomationBuilderScreen::buildDeliveryToggle(const QString& key, const QString& title, const QString& line) {
    // For a trigger limited to in-app delivery, the other channels are shown but cannot be chosen.
    // A channel can be greyed and still be in m_s.channels, which is why the look tests selected
    // and not greyed together.
    const bool greyed = m_s.isInAppOnly() && key != QLatin1String("in_app");
    const bool selected = m_s.channels.contains(key);
    const QColor green = QColor::fromRgba(0xFF4ADE80);
    auto* row = new TintedBox({selected && !greyed ? autoAlpha(green, 0.08) : ClientColors::surface(),
                               selected && !greyed ? autoAlpha(green, 0.45) : ClientColors::border(), 1, 12});
    row->setObjectName(QStringLiteral("autoChannel_") + key);
    row->setProperty("selected", selected);
    row->setProperty("greyed", greyed);
    // A greyed row gets no tap action at all, so there is no path from it to toggleChannel().
    if (!greyed) {
        QPointer<OwnerAutomationBuilderScreen> self(this);
        row->setCursor(Qt::PointingHandCursor);
        row->setOnTap([self, key] {
            if (self) self->toggleChannel(key);
        });
    }
    auto* h = new QHBoxLayout(row);
    ui::padding(h, 14, 10);
    ui::spacing(h, 12);
    // Any key other than in_app and email gets the message glyph.
    const AppGlyph glyph = key == QLatin1String("in_app") ? AppIcons::notificationSettings
                           : key == QLatin1String("email") ? LoginIcons::email
                                                           : AppIcons::message;
    h->addWidget(new AppGlyphIcon(glyph, 20, selected && !greyed ? green : ClientColors::textSecondary()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(autoLabel(title, 14, 600, ClientColors::textPrimary()));
    texts->addWidget(autoLabel(greyed ? QStringLiteral("Non disponibile per questo trigger (solo in-app)") : line, 12, 400,
                               ClientColors::textSecondary(), true));
    h->addLayout(texts, 1);
    auto* mark = new TintedBox({selected && !greyed ? green : QColor(Qt::transparent),
                                selected && !greyed ? green : ClientColors::border(), 1.5, 999});
    mark->setFixedSize(px(22), px(22));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (selected && !greyed) {
        auto* ml = new QVBoxLayout(mark);
        ml->setContentsMargins(0, 0, 0, 0);
        ml->addWidget(autoLabel(QStringLiteral("✓"), 13, 800, QColor(Qt::white)), 0, Qt::AlignCenter);
    }
    h->addWidget(mark);
    if (greyed) {
        auto* fade = new QGraphicsOpacityEffect(row);
        fade->setOpacity(0.35);
        row->setGraphicsEffect(fade);
    }
    return row;
}

QWidget* OwnerAutomationBuilderScreen::buildSendHourPicker() {
    const QColor c = accent();
    auto* card = new TintedBox({ClientColors::surface(), m_s.sendHour ? autoAlpha(c, 0.4) : ClientColors::border(), 1, 14});
    card->setObjectName(QStringLiteral("autoSendHourCard"));
    auto* v = new QVBoxLayout(card);
    ui::padding(v, 14, 12);
    ui::spacing(v, 6);
    auto* h = new QHBoxLayout();
    ui::spacing(h, 12);
    h->addWidget(new AppGlyphIcon(AppIcons::calendarPending, 20, m_s.sendHour ? c : ClientColors::textSecondary()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QLabel* title = autoLabel(m_s.sendHour ? QStringLiteral("Invia alle ") + *m_s.sendHour : QStringLiteral("Orario libero"),
                              14, 600, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("autoSendHourTitle"));
    texts->addWidget(title);
    texts->addWidget(autoLabel(m_s.sendHour ? QStringLiteral("Il messaggio parte alla prima esecuzione dopo le ") + *m_s.sendHour
                                            : QStringLiteral("Parte alla prima esecuzione utile della giornata"),
                               12, 400, ClientColors::textSecondary(), true));
    h->addLayout(texts, 1);
    auto* sw = new AppSwitch(m_s.sendHour.has_value());
    sw->setObjectName(QStringLiteral("autoSendHourSwitch"));
    QPointer<OwnerAutomationBuilderScreen> self(this);
    // The new switch position is ignored, since toggleSendHour() decides from the stored hour. It
    // runs detached because it may wait for the time picker.
    sw->setOnToggled([self](bool) {
        if (self) platform::runDetached(self->toggleSendHour());
    });
    h->addWidget(sw, 0, Qt::AlignVCenter);
    v->addLayout(h);
    // Changing the hour is offered once there is one to change.
    if (m_s.sendHour) {
        auto* change = new AppActionButton(QStringLiteral("Cambia orario"), [self] {
            if (self) platform::runDetached(self->changeSendHour());
        });
        change->setObjectName(QStringLiteral("autoSendHourChange"));
        v->addWidget(change, 0, Qt::AlignLeft);
    }
    return card;
}

QWidget* OwnerAutomationBuilderScreen::buildEnableCard() {
    const QColor green = QColor::fromRgba(0xFF4ADE80);
    // Colour, title, explanation and switch all derive from m_s.enabled; setEnabled() redraws, so
    // they change together.
    auto* card = new TintedBox({m_s.enabled ? autoAlpha(green, 0.08) : ClientColors::surface(),
                                m_s.enabled ? autoAlpha(green, 0.4) : ClientColors::border(), 1, 14});
    card->setObjectName(QStringLiteral("autoEnableCard"));
    ViewKeys::tag(card, abk::enable);
    auto* h = new QHBoxLayout(card);
    ui::padding(h, 14, 12);
    ui::spacing(h, 12);
    h->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 20, m_s.enabled ? green : ClientColors::textSecondary()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QLabel* title = autoLabel(m_s.enabled ? QStringLiteral("Automazione Attiva") : QStringLiteral("Automazione Disattivata"),
                              14, 600, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("autoEnableTitle"));
    texts->addWidget(title);
    texts->addWidget(autoLabel(m_s.enabled ? QStringLiteral("Si attiverà automaticamente quando le condizioni sono soddisfatte")
                                           : QStringLiteral("Non invierà messaggi fino all'attivazione"),
                               12, 400, ClientColors::textSecondary(), true));
    h->addLayout(texts, 1);
    auto* sw = new AppSwitch(m_s.enabled);
    sw->setObjectName(QStringLiteral("autoEnabledSwitch"));
    QPointer<OwnerAutomationBuilderScreen> self(this);
    sw->setOnToggled([self](bool on) {
        if (self) self->setEnabled(on);
    });
    h->addWidget(sw, 0, Qt::AlignVCenter);
    return card;
}

QWidget* OwnerAutomationBuilderScreen::buildStep2() {
    auto* page = new QWidget();
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    ui::spacing(v, 10);
    v->addWidget(buildFlowPreview());
    v->addSpacing(px(6));
    v->addWidget(autoSectionLabel(QStringLiteral("Messaggio")));
    m_messageField->setParent(page);
    // The fixed height is 5 * 22 + 20 = 130 before px(); longer messages scroll inside the field.
    m_messageField->setFixedHeight(px(5 * 22 + 20));
    // Gets past the early return in setDragOver(). If m_dragOver is false, it becomes true here,
    // and the next line passes false: the values differ, the style is applied with the current
    // accent, and m_dragOver is false again as before.
    m_dragOver = !m_dragOver;  // redraws the border for the current state
    setDragOver(!m_dragOver);
    m_messageField->show();
    v->addWidget(m_messageField);

    v->addWidget(autoSectionLabel(QStringLiteral("Variabili — tocca o trascina nel messaggio")));
    auto* chips = new QWidget();
    chips->setObjectName(QStringLiteral("autoVariables"));
    auto* wrap = new WrapLayout(int(px(6)), int(px(6)), chips);
    for (const QString& token : m_s.trigger ? m_s.trigger->variables : QStringList()) wrap->addWidget(buildVariableChip(token));
    ViewKeys::tag(chips, abk::variables);
    v->addWidget(chips);

    // Nothing is shown while the offers are loading, when loading failed or when there are none.
    // An offer already attached stays in m_s all the same.
    if (!m_offers.isEmpty()) {
        v->addSpacing(px(4));
        v->addWidget(autoSectionLabel(QStringLiteral("Allega Offerta (opzionale)")));
        QList<AppDropdownItem> items{{QVariant(), QStringLiteral("Nessuna offerta")}};
        // Finds out whether the attached offer is among the active ones. If it is not, an entry of
        // its own is added after the loop, as the dropdown would otherwise have no item for its
        // current value.
        bool attachedListed = false;
        for (const QJsonObject& o : activeOffers()) {
            const QString id = automations::recordId(o);
            if (m_s.linkedOfferId && id == *m_s.linkedOfferId) attachedListed = true;
            items.append({id, automations::offerBadge(o) + QStringLiteral(" · ") + o.value("title").toString()});
        }
        // An attached offer that is no longer active stays attached and says so.
        if (m_s.linkedOfferId && !attachedListed) items.append({*m_s.linkedOfferId, QStringLiteral("Offerta non attiva")});
        const QColor violet = QColor::fromRgba(0xFFA78BFA);
        auto* box = new TintedBox({ClientColors::surface(), m_s.linkedOfferId ? autoAlpha(violet, 0.3) : ClientColors::border(),
                                   1, 12});
        auto* bl = new QHBoxLayout(box);
        ui::padding(bl, 4, 2);
        QPointer<OwnerAutomationBuilderScreen> self(this);
        auto* dropdown = new AppDropdown(m_s.linkedOfferId ? QVariant(*m_s.linkedOfferId) : QVariant(), items,
                                         [self](const QVariant& value) {
                                             if (!self) return;
                                             const QString id = value.toString();
                                             // The entry for no offer carries an invalid QVariant.
                                             // It and an empty id both become an empty optional,
                                             // so the state does not hold an empty string as an
                                             // offer id.
                                             self->setLinkedOffer(value.isValid() && !id.isEmpty()
                                                                      ? std::optional<QString>(id)
                                                                      : std::nullopt);
                                         });
        dropdown->setObjectName(QStringLiteral("autoOffer"));
        dropdown->setHint(QStringLiteral("Nessuna offerta"));
        dropdown->setExpanded(true);
        bl->addWidget(dropdown, 1);
        v->addWidget(box);
        // Offer tokens are offered once an offer is attached. setLinkedOffer() redraws, which
        // makes this block appear or go with the choice.
        if (m_s.linkedOfferId) {
            v->addWidget(autoSectionLabel(QStringLiteral("Variabili Offerta — tocca o trascina")));
            auto* offerChips = new QWidget();
            offerChips->setObjectName(QStringLiteral("autoOfferVariables"));
            auto* ow = new WrapLayout(int(px(6)), int(px(6)), offerChips);
            for (const QString& token : automations::offerVariables()) ow->addWidget(buildVariableChip(token));
            v->addWidget(offerChips);
        }
    }

    v->addSpacing(px(4));
    v->addWidget(autoSectionLabel(QStringLiteral("Metodo di Consegna")));
    v->addWidget(buildDeliveryToggle(QStringLiteral("in_app"), QStringLiteral("Notifica In-App"),
                                     QStringLiteral("Inviata direttamente nell'app")));
    v->addWidget(buildDeliveryToggle(QStringLiteral("email"), QStringLiteral("Email"),
                                     QStringLiteral("Inviata via SMTP (configura in Impostazioni)")));
    v->addWidget(buildDeliveryToggle(QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"),
                                     QStringLiteral("Genera un link a WhatsApp: il messaggio lo invii tu, a mano")));
    v->addSpacing(px(4));
    v->addWidget(autoSectionLabel(QStringLiteral("Orario di Invio")));
    v->addWidget(buildSendHourPicker());
    v->addSpacing(px(4));
    v->addWidget(buildEnableCard());
    return page;
}

QWidget* OwnerAutomationBuilderScreen::buildSaveBar() {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("autoSaveBar"));
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(ui::hairline());
    auto* row = new QHBoxLayout();
    ui::padding(row, m_wide ? 28 : 16, 12);
    QPointer<OwnerAutomationBuilderScreen> self(this);
    auto* save = new AccentButton(isEdit() ? QStringLiteral("Salva Modifiche") : QStringLiteral("Crea Automazione"), accent(),
                                  50, [self] {
                                      if (self) platform::runDetached(self->_save());
                                  });
    save->setObjectName(QStringLiteral("autoSave"));
    // While a save is running the button shows the spinner and the pale fill, and is inactive.
    // Both come from m_saving, so _save() has to redraw after changing it.
    save->setBusy(m_saving);
    save->setEnabledLook(!m_saving);
    ViewKeys::tag(save, abk::save);
    auto* holder = new QWidget();
    // The same width limit of 860 as for the form above, so the button lines up with it.
    auto* columnLayout = new QVBoxLayout(ui::centredColumn(holder, 860));
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(save);
    row->addWidget(holder);
    v->addLayout(row);
    return bar;
}

namespace {

// The initialiser runs when the program loads and registers the page under its name, so it can be
// opened by name without the caller including this class. The constant itself carries no
// information; it exists to make the call happen.
const bool automationBuilderRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerAutomationBuilderScreen"), [](const PageArgs& args) -> QWidget* {
        std::optional<QJsonObject> initial;
        const QVariant automation = args.values.value(QStringLiteral("automation"));
        // An "automation" value that converts to a map opens the page for editing that record. A
        // missing or unsuitable value leaves initial empty, which means a new automation; a
        // missing "tour" likewise reads as false.
        if (automation.isValid() && automation.canConvert<QVariantMap>())
            initial = QJsonObject::fromVariantMap(automation.toMap());
        return new OwnerAutomationBuilderScreen(args.container, initial, args.values.value(QStringLiteral("tour")).toBool());
    });
    return true;
}();

}  // namespace
