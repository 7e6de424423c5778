/*
 * Draws the framed block of one exercise group and reports drops, clicks and typing through
 * callbacks; it changes no model itself. Drags are handled in a shared drop target, whose hover
 * flag drives the highlight of both the frame and the add slot and whose callback gets the decoded
 * JSON. Clicks on the header reach the block through an event filter. Member count, letters and
 * fold state are fixed at construction, so a change of these needs a new block, and
 * animateFoldFrom lets that new block start from the look of the old one.
 */
#include "widgets/builder/builder_group_block.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/workout_builder.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder_paint.h"
#include "widgets/layout.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <QPainterPath>
#include <QVBoxLayout>

// Positions outside 0 to 7 take the nearest letter: -1 gives "A" and 9 gives "H". From the ninth
// block on, the letter no longer tells blocks apart.
QString builderGroupLetter(int position) { return QString(QChar(u'A' + std::clamp(position, 0, 7))); }

// Counts from zero, so passing a member count yields the letter of the next member: 2 gives "C".
// Unlike the block letter it isn't clamped, and 8 gives "?" instead of a second "H".
QString builderMemberLetter(int position) {
    if (position < 0 || position > 7) return QStringLiteral("?");
    return QString(QChar(u'A' + position));
}

// ---- BuilderDropTarget ----

BuilderDropTarget::BuilderDropTarget(std::function<void(const QJsonObject&)> onDrop, QWidget* parent)
    : QWidget(parent), m_onDrop(std::move(onDrop)) {
    setAcceptDrops(true);
}

// Acts on a real change only, so repeated calls with the same value cause neither a callback nor a
// repaint.
void BuilderDropTarget::setHover(bool hover) {
    if (m_hover == hover) return;
    m_hover = hover;
    if (onHoverChanged) onHoverChanged(hover);
    update();
}

// The payload is decoded here already, so a drag with the right format but unreadable content is
// refused on entry and never lights the target up.
void BuilderDropTarget::dragEnterEvent(QDragEnterEvent* e) {
    if (!builder_drag::payloadOf(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    setHover(true);
}

// Moves arrive in quick succession, so this checks just that the format is present and leaves the
// decoding to entry and drop.
void BuilderDropTarget::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasFormat(QString::fromLatin1(builder_drag::kMimeType))) e->acceptProposedAction();
    else e->ignore();
}

void BuilderDropTarget::dragLeaveEvent(QDragLeaveEvent* e) {
    QWidget::dragLeaveEvent(e);
    setHover(false);
}

void BuilderDropTarget::dropEvent(QDropEvent* e) {
    // The highlight goes first, before the payload is looked at, because a drop is not followed by
    // a leave event and an unreadable payload returns early below.
    setHover(false);
    const auto payload = builder_drag::payloadOf(e->mimeData());
    if (!payload) return;
    e->acceptProposedAction();
    // The callback comes last and gets a local payload; nothing after it reads this widget, which
    // matters if the handler rebuilds the builder.
    if (m_onDrop) m_onDrop(*payload);
}

// ---- BuilderGroupBlock ----

namespace {

using builder_paint::withAlpha;


// The dashed strip at the end of a group's body. It relies on the base class for the whole drag
// handling and only changes its look and text with the hover flag; setHover's repaint is what
// makes the new text appear.
class AddSlot : public BuilderDropTarget {
public:
    AddSlot(QColor color, QString idleText, std::function<void(const QJsonObject&)> onDrop, QWidget* parent)
        : BuilderDropTarget(std::move(onDrop), parent), m_color(color), m_idle(std::move(idleText)) {
        setObjectName(QStringLiteral("builderAddSlot"));
        // Named as it reads, without its painted "+".
        setAccessibleName(m_idle.startsWith(QLatin1String("+ ")) ? m_idle.mid(2) : m_idle);
        setFixedHeight(px(44));
    }
    QString text() const { return isHovered() ? AppLang::t(QStringLiteral("Rilascia qui")) : m_idle; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the 1.2 wide pen, which reaches 0.6 beyond the path and
        // would otherwise be cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(r, px(11), px(11));
        if (isHovered()) p.fillPath(path, withAlpha(m_color, 0.12));
        QPen pen(withAlpha(m_color, isHovered() ? 0.7 : 0.35), 1.2, Qt::DashLine);
        p.setPen(pen);
        p.drawPath(path);
        QFont f = font();
        f.setPixelSize(px(12.5));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(m_color);
        p.drawText(r, Qt::AlignCenter, text());
    }

private:
    QColor m_color;
    QString m_idle;
};

}  // namespace

// Any kind other than superset gets the circuit colour.
QColor BuilderGroupBlock::colorOf(const BuilderGroup& group) {
    return group.kind == BlockKind::superset ? AppColors::primary() : ClientColors::success();
}

// The base class copies onDrop before the callbacks are moved into m_cb; the add slot later gets
// its copy from m_cb. Thus block and slot pass a drop to the same handler. The group itself isn't
// kept, only its id, its colour and whether it is a superset, so the reference need not outlive
// the constructor.
BuilderGroupBlock::BuilderGroupBlock(const BuilderGroup& group, int position, int memberCount, bool collapsed,
                                     Callbacks callbacks, QWidget* parent)
    : BuilderDropTarget(callbacks.onDrop, parent), m_id(group.id), m_color(colorOf(group)),
      m_superset(group.kind == BlockKind::superset), m_members(memberCount), m_cb(std::move(callbacks)) {
    setObjectName(QStringLiteral("builderGroupBlock"));
    setProperty("groupId", group.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(10), px(8), px(10), px(10));
    column->setSpacing(px(6));

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("builderGroupHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain widget without a click signal, so eventFilter watches it for the
    // release that folds the block.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    // Local copies let the painters below capture plain values instead of the block.
    const QColor c = m_color;
    const bool superset = m_superset;
    auto* kind = new builder_paint::PaintedButton(
        [c, superset](QPainter& p, const QRectF& r, bool) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(c, 0.16));
            p.drawRoundedRect(r, px(8), px(8));
            const QRectF icon = r.adjusted(px(7), px(7), -px(7), -px(7));
            if (superset) builder_paint::supersetMark(p, icon, c);
            else builder_paint::circuitMark(p, icon, c);
        },
        {}, m_header);
    kind->setFixedSize(px(28), px(28));
    // The mark is a button only for its painting. Being transparent to the mouse, it lets a click
    // on it land on the header and fold the block; the letter badge and the chevron do the same.
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(kind);
    auto* label = ui::text(group.label, ui::TextStyle::of(13.5, 800, c), m_header);
    label->setObjectName(QStringLiteral("builderGroupLabel"));
    row->addWidget(label);
    const QString letter = builderGroupLetter(position);
    auto* letterBadge = new builder_paint::PaintedButton(
        [c, letter](QPainter& p, const QRectF& r, bool) {
            p.setPen(QPen(withAlpha(c, 0.5), 1));
            p.setBrush(withAlpha(c, 0.1));
            p.drawRoundedRect(r, px(6), px(6));
            QFont f = p.font();
            f.setPixelSize(px(11));
            f.setWeight(QFont::ExtraBold);
            p.setFont(f);
            p.setPen(c);
            p.drawText(r, Qt::AlignCenter, letter);
        },
        {}, m_header);
    letterBadge->setObjectName(QStringLiteral("builderGroupLetter"));
    letterBadge->setProperty("letter", letter);
    letterBadge->setFixedSize(px(20), px(20));
    letterBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(letterBadge);
    // Just 1 takes the singular; an empty group reads "· 0 esercizi".
    const QString members = memberCount == 1 ? AppLang::t(QStringLiteral("· 1 esercizio"))
                                             : AppLang::tArgs(QStringLiteral("· {n} esercizi"), {{"n", memberCount}});
    auto* count = ui::text(members, ui::TextStyle::of(12, 600, ClientColors::textSecondary()), m_header);
    count->setObjectName(QStringLiteral("builderGroupMembers"));
    row->addWidget(count);
    row->addStretch(1);

    m_count = new QLineEdit(QString::number(group.count), m_header);
    m_count->setObjectName(QStringLiteral("builderGroupCount"));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setFixedSize(px(42), px(32));
    // This is a hint to input methods, not a validator, so the field can still hold text that
    // isn't a number.
    m_count->setInputMethodHints(Qt::ImhDigitsOnly);
    m_count->setToolTip(m_superset ? AppLang::t(QStringLiteral("Serie")) : AppLang::t(QStringLiteral("Giri")));
    m_count->setAccessibleName(m_count->toolTip());
    // HexArgb writes the alpha into the colour name; without it the two faint foreground tints
    // would come out opaque. The chained arg calls fill the markers in ascending order: %1 and %2,
    // then %3, then %4 and %5.
    m_count->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: %3px; color: %4;"
                                          " font-weight: 700; padding: 0px; } QLineEdit:focus { border: 1px solid %5; }")
                               .arg(ClientColors::fg(0.05).name(QColor::HexArgb), ClientColors::fg(0.1).name(QColor::HexArgb))
                               .arg(px(8))
                               .arg(ClientColors::textPrimary().name(), c.name()));
    // Connected after the field got its first text, so building the block reports no change. From
    // then on each edit is passed on raw, including the empty string while the user clears the
    // field to type a new number.
    connect(m_count, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_cb.onCount) m_cb.onCount(t);
    });
    row->addWidget(m_count);

    m_delete = new builder_paint::PaintedButton(
        [](QPainter& p, const QRectF& r, bool hovered) {
            if (hovered) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(ClientColors::danger(), 0.12));
                p.drawRoundedRect(r, px(8), px(8));
            }
            builder_paint::bin(p, r.adjusted(px(8), px(7), -px(8), -px(7)), ClientColors::danger());
        },
        [this] {
            if (m_cb.onDelete) m_cb.onDelete();
        },
        m_header);
    m_delete->setObjectName(QStringLiteral("builderGroupDelete"));
    m_delete->setToolTip(AppLang::t(QStringLiteral("Elimina")));
    m_delete->setAccessibleName(m_delete->toolTip());
    m_delete->setFixedSize(px(30), px(30));
    row->addWidget(m_delete);
    m_collapsed = collapsed;
    // The motion is created before the chevron that its callback repaints, hence the null check.
    // It starts at the resting angle, -90 folded and 0 open, so a block that isn't animated
    // appears in its final state.
    m_chevronAngle = new builder_paint::MotionValue(this, 180, collapsed ? -90.0 : 0.0, [this] {
        if (m_chevron) m_chevron->update();
    });
    auto* chevron = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& r, bool) {
            builder_paint::chevron(p, r.adjusted(px(8), px(8), -px(8), -px(8)), ClientColors::textSecondary(),
                                   m_chevronAngle->value());
        },
        {}, m_header);
    chevron->setObjectName(QStringLiteral("builderGroupChevron"));
    m_chevron = chevron;
    chevron->setFixedSize(px(28), px(28));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("builderGroupBody"));
    auto* bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(px(2));
    QString idle = QStringLiteral("+ Aggiungi esercizio");
    // The member count is also the zero-based position of the next member: with two members the
    // slot reads "+ Aggiungi esercizio (C)".
    if (m_superset) idle += QStringLiteral(" (") + builderMemberLetter(memberCount) + QLatin1Char(')');
    // The slot sits inside the body and is therefore hidden with the cards when the block is
    // folded.
    m_slot = new AddSlot(c, idle, m_cb.onDrop, m_body);
    bodyColumn->addWidget(m_slot);
    m_body->setVisible(!collapsed);
    column->addWidget(m_body);
    m_bodyReveal = new builder_paint::MotionValue(this, 200, collapsed ? 0.0 : 1.0, [this] { applyBodyReveal(); });
    // Once the motion ends, the height limit is lifted; otherwise the body would stay capped at
    // its last animated height and cut off content that grows later. A folded body is hidden only
    // now, since it has to stay visible while it shrinks.
    m_bodyReveal->setOnSettled([this] {
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setVisible(!m_collapsed);
    });
    onHoverChanged = [this](bool) { update(); };
}

// Does nothing when the state hasn't changed. Otherwise both motions jump to the old state and
// then run to the current one: from folded to open, the chevron goes from -90 to 0 and the reveal
// from 0 to 1.
void BuilderGroupBlock::animateFoldFrom(bool wasCollapsed) {
    if (wasCollapsed == m_collapsed) return;
    m_chevronAngle->jumpTo(wasCollapsed ? -90.0 : 0.0);
    m_chevronAngle->setTarget(m_collapsed ? -90.0 : 0.0);
    // The body grows from (or shrinks to) nothing, anchored at the header.
    m_body->setVisible(true);
    // The body has to be visible before the reveal runs, because applyBodyReveal skips a hidden
    // one.
    m_bodyReveal->jumpTo(wasCollapsed ? 0.0 : 1.0);
    m_bodyReveal->setTarget(m_collapsed ? 0.0 : 1.0);
}

// Caps the body at a share of its natural height: with a hint of 300 and a reveal of 0.5 the limit
// is 150. The height comes from the layout's hint and not from the current size, which the cap
// itself has already reduced.
void BuilderGroupBlock::applyBodyReveal() {
    if (!m_body->isVisible()) return;
    const int full = m_body->layout() ? m_body->layout()->sizeHint().height() : m_body->sizeHint().height();
    m_body->setMaximumHeight(int(std::lround(full * m_bodyReveal->value())));
}

double BuilderGroupBlock::chevronAngle() const { return m_chevronAngle->value(); }
double BuilderGroupBlock::bodyReveal() const { return m_bodyReveal->value(); }

// The cast holds because the constructor fills m_slot with an AddSlot and nothing replaces it; the
// header can name only its base class.
QString BuilderGroupBlock::addSlotText() const { return static_cast<AddSlot*>(m_slot)->text(); }

// The add slot must stay the last item, so a card goes in just before it: with two cards and the
// slot, count is 3 and the new card lands at index 2. Calls in member order thus keep that order.
// The body becomes the card's parent. The count and the slot's letter don't follow; they come from
// the constructor's memberCount.
void BuilderGroupBlock::addMember(QWidget* card) {
    auto* column = static_cast<QVBoxLayout*>(m_body->layout());
    column->insertWidget(column->count() - 1, card);
}

bool BuilderGroupBlock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The release must still be inside the header, so pressing and then moving off it cancels
        // the fold.
        if (me->button() == Qt::LeftButton && m_header->rect().contains(me->position().toPoint()) && m_cb.onToggle) {
            m_cb.onToggle();
            // Nothing is read from the block after onToggle, whose handler may replace it.
            return true;
        }
    }
    return BuilderDropTarget::eventFilter(watched, event);
}

void BuilderGroupBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.3 wide pen is 0.65, so an inset of 0.75 keeps the frame inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(r, px(14), px(14));
    if (isHovered()) p.fillPath(path, withAlpha(m_color, 0.08));
    else p.fillPath(path, withAlpha(m_color, 0.025));
    p.setPen(QPen(withAlpha(m_color, isHovered() ? 0.7 : 0.35), 1.3));
    p.drawPath(path);
}
