/*
 * Shows trainers as a wrapping row of selectable chips, or a framed note when there are none. The
 * selection belongs to the owner: a tap or key press on a TrainerChip only reports the trainer's
 * id through the toggle callback, and the chip changes its look when the owner answers with
 * setSelection(). Each chip then animates a mix value from 0 (unselected) to 1 (selected), from
 * which applyMix() and paintEvent() derive the text, fill and border colours.
 */
#include "widgets/pro/trainer_multi_select.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "widgets/app_anim.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace trainer_chips {

const QColor kViolet(0xFFA78BFA);

QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

QColor blend(const QColor& a, const QColor& b, double t) { return AppAnim::mix(a, b, t); }

}  // namespace trainer_chips

// selectedIds only sets the chips' first state and is not kept; later changes go through
// setSelection(). With no trainers the constructor stops after the note, m_chips stays empty and
// setSelection() has nothing to do.
TrainerMultiSelect::TrainerMultiSelect(QList<QJsonObject> trainers, QSet<QString> selectedIds,
                                       std::function<void(const QString&)> onToggle, QWidget* parent)
    : QWidget(parent), m_trainers(std::move(trainers)), m_onToggle(std::move(onToggle)) {
    setObjectName(QStringLiteral("trainerMultiSelect"));
    if (m_trainers.isEmpty()) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        auto* frame = new QWidget();
        frame->setObjectName(QStringLiteral("trainerMultiSelectEmpty"));
        frame->setAttribute(Qt::WA_StyledBackground);
        // The id selector limits the border and background to the frame; a bare rule would also
        // reach the label inside it.
        frame->setStyleSheet(QStringLiteral("#trainerMultiSelectEmpty { background: %1; border: %2px solid %3; border-radius: %4px; }")
                                 .arg(ClientColors::fg(0.03).name(QColor::HexArgb))
                                 .arg(std::max(1, px(AppBorder::width())))
                                 .arg(AppBorder::color().name(QColor::HexArgb))
                                 .arg(px(12)));
        auto* inner = new QVBoxLayout(frame);
        ui::padding(inner, 14, 12);
        QLabel* text = ui::text(kEmptyText, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        text->setObjectName(QStringLiteral("trainerMultiSelectEmptyText"));
        text->setWordWrap(true);
        inner->addWidget(text);
        box->addWidget(frame);
        return;
    }
    auto* wrap = new WrapLayout(px(8), px(8), this);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QJsonObject& t : m_trainers) {
        const QJsonValue idValue = t.value(QLatin1String("id"));
        const QString id = idValue.isString() ? idValue.toString() : (idValue.isDouble() ? QString::number(idValue.toDouble()) : QString());
        const QJsonValue nameValue = t.value(QLatin1String("username"));
        const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("?");
        const QString picture = t.value(QLatin1String("profile_picture")).toString();
        // Each chip gets its own copy of the callback, so its handler does not refer back to this
        // widget.
        std::function<void(const QString&)> toggle = m_onToggle;
        auto* chip = new TrainerChip(id, name, picture, selectedIds.contains(id), [toggle, id] {
            if (toggle) toggle(id);
        });
        m_chips.append(chip);
        wrap->addWidget(chip);
    }
}

// Takes the complete new selection, not a change to it: a chip whose id is absent is deselected.
// Ids without a chip are ignored, and chips already in the right state do not animate.
void TrainerMultiSelect::setSelection(QSet<QString> selectedIds) {
    for (TrainerChip* c : m_chips) c->setSelected(selectedIds.contains(c->trainerId()));
}

// The mix starts at its final value, so a chip created as selected appears so at once, without an
// animation.
TrainerChip::TrainerChip(const QString& id, const QString& name, const QString& picture, bool selected,
                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_id(id), m_name(name), m_selected(selected), m_mix(selected ? 1.0 : 0.0), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("trainerChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 6, 6, 12, 6);
    row->setSpacing(0);
    // An empty name has no first letter, so "?" stands in the avatar while the name label stays
    // empty.
    QLabel* initial = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                               ui::TextStyle::of(12, 700, trainer_chips::kViolet));
    initial->setObjectName(QStringLiteral("trainerChipInitial"));
    initial->setAlignment(Qt::AlignCenter);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 14, NetImageSize::avatarSm,
                                 trainer_chips::alpha(trainer_chips::kViolet, 0.18), initial);
    avatar->setObjectName(QStringLiteral("trainerChipAvatar"));
    row->addWidget(avatar);
    row->addSpacing(px(8));
    m_label = ui::text(name, ui::TextStyle::of(13, 700, ClientColors::textSecondary()));
    m_label->setObjectName(QStringLiteral("trainerChipName"));
    row->addWidget(m_label);
    m_tick = new AppGlyphIcon(AppIcons::tickCircle, 16, trainer_chips::kViolet);
    m_tick->setObjectName(QStringLiteral("trainerChipTick"));
    row->addSpacing(px(6));
    row->addWidget(m_tick);
    // Set only after addWidget() has made the tick a child of the chip; showing it without a
    // parent would open it as a window of its own.
    m_tick->setVisible(selected);
    applyMix();
    kit_accessible::markPressable(this, accessibleText());
}

QString TrainerChip::accessibleText() const { return m_selected ? m_name + QStringLiteral(", scelto") : m_name; }

void TrainerChip::activate() {
    if (m_onTap) m_onTap();
}

void TrainerChip::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    m_tick->setVisible(selected);
    // The colours and the tick say nothing to a screen reader, so the accessible name is renewed
    // with ", scelto" added or removed.
    setAccessibleName(accessibleText());
    // Starts from the current mix, not from the opposite end, so a change halfway does not jump:
    // deselected at 0.4, the chip is at 0.2 when t is 0.5 and at 0 when t is 1.
    const double from = m_mix, to = selected ? 1.0 : 0.0;
    QPointer<TrainerChip> self(this);
    AppAnim::run(this, kAnimMs, [self, from, to](double t) {
        if (!self) return;
        self->m_mix = from + (to - from) * t;
        self->applyMix();
    });
}

// Sets the label's colour by hand, since the label paints itself; fill and border follow through
// update(), which leads to paintEvent(). The selected text goes towards the primary colour in the
// light theme and towards white otherwise.
void TrainerChip::applyMix() {
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, trainer_chips::blend(ClientColors::textSecondary(), ClientColors::isLight() ? ClientColors::textPrimary() : QColor(Qt::white), m_mix));
    m_label->setPalette(pal);
    update();
}

void TrainerChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = std::max(1.0, pxF(AppBorder::controlWidth()));
    // The pen is centred on the path, so half its width is taken off each side: a 2 px border
    // needs an inset of 1 px to stay inside the widget.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const QColor fill = trainer_chips::blend(ClientColors::fg(0.04), trainer_chips::alpha(trainer_chips::kViolet, 0.18), m_mix);
    const QColor border = trainer_chips::blend(ClientColors::fg(0.1), trainer_chips::alpha(trainer_chips::kViolet, 0.5), m_mix);
    p.setBrush(fill);
    p.setPen(QPen(hasFocus() ? trainer_chips::kViolet : border, hasFocus() ? pxF(1.5) : bw));
    // Capped at half the height, which gives a pill shape: for a box 30 px high, a radius of 20
    // would be cut to 15.
    const double r = std::min(pxF(20), box.height() / 2);
    p.drawRoundedRect(box, r, r);
}

void TrainerChip::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the chip does nothing, so a press can still be called off by dragging
    // away.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) activate();
}

void TrainerChip::keyPressEvent(QKeyEvent* e) {
    // Without a callback the key is not consumed here but goes on to QWidget's own handling, like
    // any other key.
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}
