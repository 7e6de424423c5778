/*
 * Builds a dashboard card where the input's Enter key, the send control and the suggestion chips
 * all end in _ask(), which stores the question in veylaPendingPromptProvider before it opens the
 * coach. Each text edit runs onTextChanged(), which keeps m_hasText, the send control's brightness
 * and its place in the tab order in step. Small widgets private to this source paint the control,
 * the question box and the chips, and wrap the chips onto lines. The panel registers itself with
 * HomeSlots during static initialisation, so the dashboard can create it by slot name.
 */
#include "widgets/home/home_veyla_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_svg_icon.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "providers/veyla_prompt_provider.h"
#include "widgets/focus_mark.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_panel_bits.h"
#include "widgets/home/home_slots.h"
#include "widgets/shell/surface_openers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The send control: the "send" icon, lit while the box holds a question.
class SendControl : public FocusPressable {
public:
    // The animation only feeds m_opacity and asks for a repaint; paintEvent() does the drawing. It
    // is a child of the control, so its callback cannot outlive the members it writes.
    SendControl() {
        setObjectName(QStringLiteral("home-veyla-send"));
        setAccessibleName(AppLang::t(QStringLiteral("Invia")));
        setFixedSize(px(36), px(36));
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(160);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_opacity = v.toDouble();
            update();
        });
    }
    // Fades from the opacity shown now, not from a fixed end, so a change of direction halfway
    // does not jump: text cleared while the icon stands at 0.6 fades from 0.6 to 0.35. With
    // reduced motion the target is taken at once.
    void setLit(bool lit) {
        const double to = lit ? 1.0 : 0.35;
        setCursor(lit ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (HomeMotion::reduceOf(this)) {
            m_opacity = to;
            update();
            return;
        }
        // Stopped before the new end points are set, because start() does nothing on an animation
        // that is already running.
        m_anim->stop();
        m_anim->setStartValue(m_opacity);
        m_anim->setEndValue(to);
        m_anim->start();
    }
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        const double s = pxF(20);
        paintNamedIcon(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), QStringLiteral("send"), AppColors::primary());
        // Opacity goes back to full after the icon, so the focus mark stays clear even while the
        // icon is dim or fading.
        p.setOpacity(1);
        if (showsFocusMark()) paintFocusMark(p, QRectF(rect()), 18);
    }

private:
    QVariantAnimation* m_anim;
    // Equals the unlit value in setLit(). onTextChanged() reports only changes, so nothing calls
    // setLit(false) for the empty box at the start.
    double m_opacity = 0.35;
};

// The rounded question box around the input and the send control.
class FieldBox : public QWidget {
public:
    FieldBox() { setFixedHeight(px(48)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool light = ClientColors::isLight();
        // The half pixel inset puts the 1 px outline on pixel centres, which keeps it sharp and
        // inside the widget. A radius of half the height makes the ends full half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(light ? QColor(0, 0, 0, int(0.06 * 255)) : ClientColors::fg(0.06), 1.0));
        p.setBrush(light ? QColor(0xFFF2F2F2u) : ClientColors::fg(0.05));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// A suggestion chip: rounded outline with the label.
class Chip : public QWidget {
public:
    explicit Chip(const QString& label) {
        setObjectName(QStringLiteral("homeVeylaChip"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(12), px(7), px(12), px(7));
        row->addWidget(ui::text(label, ui::TextStyle::of(12, 600, home_ink::primary())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(homeInnerBorderColor(), 1.0));
        // In the dark theme the fill is transparent, so the card and its glow show through the
        // chip.
        p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : QColor(Qt::transparent));
        p.drawRoundedRect(box, pxF(20), pxF(20));
    }
};

// A row that wraps its children onto new lines, 4 px apart both ways.
class WrapRow : public QWidget {
public:
    // Takes the widget as a child but gives it no position; that comes from place() on the next
    // resize. Add children before the row is shown, since a widget given to a visible parent stays
    // hidden until show() is called.
    void add(QWidget* w) {
        w->setParent(this);
        m_items.append(w);
    }
    // Tells the parent layout to ask heightForWidth(). Without it the row would get the height of
    // its size hint, whatever number of lines the chips need at the real width.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {px(300), heightForWidth(px(300))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Fills lines from left to right and returns the total height; with apply false it only
    // measures, so the height promised and the positions used come from the same steps. With a gap
    // of 4, a width of 200 and items 90, 80 and 70 wide, all 30 high, the first two sit at x 0 and
    // 94, the third would reach 248 and wraps to y 34, and the result is 64. An empty row gives 0.
    int place(int width, bool apply) const {
        const int gap = px(4);
        int x = 0, y = 0, line = 0;
        for (QWidget* w : m_items) {
            const QSize s = w->sizeHint();
            // The x > 0 test keeps an item wider than the row on its current line instead of
            // leaving an empty one above it; setGeometry() below then cuts it to the row's width.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (apply) w->setGeometry(x, y, std::min(s.width(), width), s.height());
            x += s.width() + gap;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    QList<QWidget*> m_items;
};

}  // namespace

// Each entry pairs the short text on the chip with the longer question that is sent. Both are
// translated on each call, so the panel shows the language in force when it was built.
QList<HomeVeylaPanel::Suggestion> HomeVeylaPanel::suggestions() {
    return {{AppLang::t(QStringLiteral("Come va il mio peso?")),
             AppLang::t(QStringLiteral("Come sta andando il mio peso nelle ultime settimane?"))},
            {AppLang::t(QStringLiteral("Sto aumentando i carichi?")),
             AppLang::t(QStringLiteral("In percentuale di quanto sto aumentando i carichi?"))},
            {AppLang::t(QStringLiteral("Uno spuntino proteico")),
             AppLang::t(QStringLiteral("Mi dai tre idee per uno spuntino proteico veloce?"))}};
}

HomeVeylaPanel::HomeVeylaPanel(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("home-panel-veyla"));
    const QColor accent = AppColors::primary();
    const bool light = ClientColors::isLight();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(18), px(16), px(18), px(18));
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(px(12));
    class Badge : public QWidget {
    public:
        explicit Badge(bool light) : m_light(light) { setFixedSize(px(36), px(36)); }
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor accent = AppColors::primary();
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(accent, m_light ? 0.12 : 0.16));
            p.drawEllipse(QRectF(rect()));
            const double s = pxF(18);
            paintNamedIcon(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), QStringLiteral("_logo"), accent);
        }
        bool m_light;
    };
    header->addWidget(new Badge(light), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    titles->addWidget(ui::text(AppLang::t(QStringLiteral("Chiedi a Veyla")), homePanelTitleStyle()));
    QLabel* sub = homeWrapped(AppLang::t(QStringLiteral("Il tuo coach AI")), ui::TextStyle::of(12.5, 400, home_ink::tertiary()));
    // Caps the wrapped subtitle at two lines: with a line spacing of 16 the limit is 34.
    sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(px(14));

    auto* field = new FieldBox();
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(px(18), 0, px(6), 0);
    fieldRow->setSpacing(px(6));
    m_input = new QLineEdit();
    m_input->setObjectName(QStringLiteral("home-veyla-input"));
    m_input->setPlaceholderText(AppLang::t(QStringLiteral("Chiedi qualcosa a Veyla…")));
    m_input->setAccessibleName(m_input->placeholderText());
    m_input->setFrame(false);
    m_input->setFont(ui::TextStyle::of(13.5, 500).font());
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                               .arg(home_ink::primary().name(QColor::HexArgb)));
    // The style sheet sets no colour for the placeholder, so the fainter tone is given through the
    // palette.
    QPalette pal = m_input->palette();
    pal.setColor(QPalette::PlaceholderText, home_ink::tertiary());
    pal.setColor(QPalette::Text, home_ink::primary());
    m_input->setPalette(pal);
    fieldRow->addWidget(m_input, 1);
    auto* send = new SendControl();
    // Kept under its base type, but onTextChanged() casts it back to SendControl, so nothing of
    // another type may be stored here.
    m_send = send;
    fieldRow->addWidget(send, 0, Qt::AlignVCenter);
    column->addWidget(field);
    column->addSpacing(px(12));

    auto* chips = new WrapRow();
    chips->setObjectName(QStringLiteral("homeVeylaChips"));
    for (const Suggestion& s : suggestions()) {
        // A copy of its own for the callback, which lives on after the temporary list behind s is
        // gone.
        const QString question = s.question;
        auto* chip = new Pressable(new Chip(s.label), [this, question] { _ask(question); }, 0.96);
        chip->setObjectName(QStringLiteral("homeVeylaSuggestion"));
        chip->setProperty("question", question);
        chips->add(chip);
    }
    column->addWidget(chips);
    column->addStretch(1);

    // Enter needs no check because _ask() drops blank text itself. The send control stays
    // clickable while dim, so its callback tests m_hasText.
    connect(m_input, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    connect(m_input, &QLineEdit::returnPressed, this, [this] { _ask(m_input->text()); });
    send->setOnPressed([this] {
        if (m_hasText) _ask(m_input->text());
    });
    // Matches the empty box at the start: the Tab key skips the control until onTextChanged() sees
    // real text.
    send->setFocusPolicy(Qt::NoFocus);
    Q_UNUSED(accent);
}

// Acts only when the box passes between blank and filled. Typing "a" lights the control, going on
// to "ab" does nothing, and replacing it with spaces dims it again, since the text is trimmed
// first.
void HomeVeylaPanel::onTextChanged() {
    const bool has = !m_input->text().trimmed().isEmpty();
    if (has == m_hasText) return;
    m_hasText = has;
    static_cast<SendControl*>(m_send)->setLit(has);
    m_send->setFocusPolicy(has ? Qt::TabFocus : Qt::NoFocus);
}

// The question is stored before the coach opens, so it is already there when the coach looks for
// it. clear() emits textChanged at once, which dims the send control through onTextChanged(). A
// tapped chip also clears whatever was being typed.
void HomeVeylaPanel::_ask(const QString& text) {
    const QString question = text.trimmed();
    if (question.isEmpty()) return;
    m_container.notifier(veylaPendingPromptProvider).set(question);
    m_input->clear();
    m_input->clearFocus();
    showVeylaPanel(this, m_container);
}

void HomeVeylaPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    const BoxDecoration deco = homeCardDecoration();
    paintHomeCard(p, card, deco);
    // The soft glow from beyond the top right corner, clipped to the card.
    QPainterPath clip;
    // Clipped one pixel inside the card so that the glow does not tint its border.
    clip.addRoundedRect(card.adjusted(1, 1, -1, -1), pxF(20), pxF(20));
    p.setClipPath(clip);
    // The glow's 280 px square reaches 80 past the right edge and 110 above the top, which puts
    // its centre 60 left of the right edge and 30 below the top: about (340, 30) on a card 400
    // wide at scale 1.
    const QPointF centre(card.right() + pxF(80) - pxF(140), card.top() - pxF(110) + pxF(140));
    QRadialGradient glow(centre, pxF(140));
    const QColor accent = AppColors::primary();
    glow.setColorAt(0, colors::withAlpha(accent, ClientColors::isLight() ? 0.10 : 0.16));
    glow.setColorAt(1, colors::withAlpha(accent, 0));
    // The gradient reaches zero alpha at its radius, so the square that is filled shows no edges.
    p.fillRect(QRectF(centre.x() - pxF(140), centre.y() - pxF(140), pxF(280), pxF(280)), glow);
}

namespace {

// The constant exists only so that its initialiser runs and registers the slot. The panel is
// created without a parent.
const bool homeVeylaRegistered = [] {
    HomeSlots::registerSlot(QString::fromLatin1(home_slot::veylaPanel),
                            [](const HomeSlotArgs& a) -> QWidget* { return new HomeVeylaPanel(a.container); });
    return true;
}();

}  // namespace
