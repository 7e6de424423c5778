/*
 * Turns a gate frame into a notice and shows it as a modal layer that closes itself. The two
 * GateNotice factories reduce the JSON to plain texts, and showGateNotice() wraps them in a
 * GateNoticeHolder, presents it and starts the timer that closes its route. The holder measures
 * its card once, in its constructor, and both the slide and the band it asks for in the overlay
 * are computed from that height. The placement callback and the timer hold guarded pointers, since
 * the holder or the route may be gone when they run.
 */
#include "widgets/desk/gate_event_notice.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "utils/gate_reasons.h"
#include "utils/person_labels.h"
#include "widgets/app_anim.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/sidebar_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr double kGateNoticeWidth = 340;
constexpr double kGateNoticeTop = 40;
// The card widget is larger than the visible card by this much on each side, so every size and
// position below adds or subtracts it.
constexpr double kGateNoticeGlow = 14;  // room around the card for its glow
const QColor kGateNoticeGreen(0xFF22C55E);
const QColor kGateNoticeRed(0xFFEF4444);
const QColor kGateNoticeViolet(0xFFA78BFA);
const QColor kGateNoticeOrange(0xFFF97316);

// A missing key, a value that is not a string and a blank string all come back empty, so callers
// need a single isEmpty() test.
QString gateNoticeText(const QJsonObject& frame, const char* key) {
    const QJsonValue v = frame.value(QLatin1String(key));
    return v.isString() ? v.toString().trimmed() : QString();
}

QColor gateNoticeAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The red-tinted disc of a refusal.
class GateNoticeDisc : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(gateNoticeAlpha(kGateNoticeRed, 0.16));
        p.drawEllipse(QRectF(rect()));
    }
};

// The card: a rounded panel with a coloured border and a soft glow of the same colour.
class GateNoticeCard : public QWidget {
public:
    GateNoticeCard(const QColor& tone, double borderAlpha, QWidget* parent) : QWidget(parent), m_tone(tone), m_borderAlpha(borderAlpha) {
        setObjectName(QStringLiteral("gateNoticeCard"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double glow = pxF(kGateNoticeGlow);
        // The visible card is the widget's rect less the glow margin; the layout padding in
        // GateNoticeHolder adds the same margin to keep the content inside it.
        const QRectF card = QRectF(rect()).adjusted(glow, glow, -glow, -glow);
        const double r = pxF(16);
        // The glow: rings fading outwards.
        for (int i = 6; i >= 1; --i) {
            // Drawn from the widest ring to the narrowest, so the overlapping fills add up towards
            // the card. With a glow of 14, i = 6 grows the ring by 14 at alpha 0.0075 and i = 1 by
            // about 2.3 at alpha 0.045. Each ring is also moved down by a quarter of the glow,
            // which makes it heavier below the card.
            const double grow = glow * i / 6.0;
            p.setPen(Qt::NoPen);
            p.setBrush(gateNoticeAlpha(m_tone, 0.045 * (7 - i) / 6.0));
            p.drawRoundedRect(card.adjusted(-grow, -grow + glow * 0.25, grow, grow + glow * 0.25), r + grow, r + grow);
        }
        // The rings are filled shapes, so the opaque panel has to be painted after them to cover
        // their middle.
        p.setBrush(ClientColors::isLight() ? QColor(0xFFFFFFFF) : ClientColors::elevated());
        p.setPen(QPen(gateNoticeAlpha(m_tone, m_borderAlpha), std::max(1.0, pxF(1.2))));
        p.drawRoundedRect(card, r, r);
    }

private:
    QColor m_tone;
    double m_borderAlpha;
};

// The entry: a see-through band at the top centre holding the card, which it
// slides in from above the edge.
class GateNoticeHolder : public QWidget {
public:
    GateNoticeHolder(const GateNotice& notice) {
        setObjectName(notice.kind == GateNotice::Kind::checkin ? QStringLiteral("checkinNotice")
                                                                : QStringLiteral("denialNotice"));
        setAttribute(Qt::WA_TranslucentBackground);
        const bool checkin = notice.kind == GateNotice::Kind::checkin;
        const QColor tone = checkin ? kGateNoticeGreen : kGateNoticeRed;
        // The card is a plain child and sits in no layout of the holder, so placeCard() is free to
        // move it during the slide.
        m_card = new GateNoticeCard(tone, checkin ? 0.30 : 0.40, this);
        auto* row = new QHBoxLayout(m_card);
        const double glow = kGateNoticeGlow;
        // The glow margin comes on top of the 16 of real padding: 14 + 16 = 30 from the widget's
        // edge.
        ui::padding(row, glow + 16, glow + 16, glow + 16, glow + 16);
        ui::spacing(row, 14);
        row->addWidget(checkin ? avatar(notice) : refusalDisc(), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout();
        ui::spacing(column, 3);
        auto* caption = new QHBoxLayout();
        ui::spacing(caption, 5);
        caption->addWidget(new AppGlyphIcon(checkin ? AppIcons::tickCircle : AppIcons::shieldLock, 13, tone));
        QLabel* captionText = ui::text(checkin ? QStringLiteral("Check-in") : QStringLiteral("Accesso negato"),
                                       ui::TextStyle::of(11, 700, tone));
        captionText->setObjectName(QStringLiteral("gateNoticeCaption"));
        caption->addWidget(captionText);
        caption->addStretch();
        column->addLayout(caption);
        QLabel* name = ui::text(notice.name, ui::TextStyle::of(17, 700, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("gateNoticeName"));
        name->setWordWrap(true);
        column->addWidget(name);
        if (checkin && !notice.guestLine.isEmpty()) {
            QLabel* guest = ui::text(notice.guestLine, ui::TextStyle::of(12, 600, kGateNoticeViolet));
            guest->setObjectName(QStringLiteral("gateNoticeGuest"));
            guest->setWordWrap(true);
            column->addWidget(guest);
        }
        if (!checkin) {
            QLabel* reason = ui::text(notice.reason, ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
            reason->setObjectName(QStringLiteral("gateNoticeReason"));
            reason->setWordWrap(true);
            column->addWidget(reason);
            QLabel* hint = ui::text(notice.hint, ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
            hint->setObjectName(QStringLiteral("gateNoticeHint"));
            hint->setWordWrap(true);
            column->addWidget(hint);
        }
        row->addLayout(column, 1);
        const int w = px(kGateNoticeWidth + 2 * glow);
        m_card->setFixedWidth(w);
        // The wrapping labels make the height depend on the width, so it is asked for at the final
        // width, after all rows are in. heightForWidth() gives -1 when the layout has no such
        // dependency, and the size hint takes over then.
        m_cardHeight = m_card->heightForWidth(w) > 0 ? m_card->heightForWidth(w) : m_card->sizeHint().height();
        m_card->setFixedHeight(m_cardHeight);
        // The card is put at its starting place before the animation runs, so it is not seen at
        // its final place first. At scale 1 and a card 120 high, the offset is -160 and y is 26 -
        // 160 = -134, which leaves the card's lower edge 14 above the band.
        m_offset = -(m_cardHeight + px(kGateNoticeTop));
        placeCard();
        AppAnim::run(
            this, 300,
            [this](double t) {
                m_offset = AppAnim::lerp(-(m_cardHeight + px(kGateNoticeTop)), 0, t);
                placeCard();
            },
            QEasingCurve::OutCubic);
    }

    // The band the entry takes in the overlay: the card's column from the top edge.
    QRect placement(const QRect& area) const {
        // At scale 1 the band is 340 + 28 = 368 wide, and 40 - 14 = 26 plus the card's height
        // tall. In an area 1000 wide it starts 316 from the left. Its top is the area's top, so
        // the card slides in from behind that edge.
        const int w = px(kGateNoticeWidth + 2 * kGateNoticeGlow);
        const int h = px(kGateNoticeTop - kGateNoticeGlow) + m_cardHeight;
        return QRect(area.x() + (area.width() - w) / 2, area.y(), w, h);
    }
    QWidget* card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent*) override { placeCard(); }

private:
    // At offset 0 the widget rests at 26, and the visible card, inset by its glow of 14, at 40.
    void placeCard() { m_card->move(0, px(kGateNoticeTop - kGateNoticeGlow) + int(m_offset)); }

    static QWidget* avatar(const GateNotice& notice) {
        const QString initial = sidebarInitial(notice.name, QStringLiteral("C"));
        QLabel* letter = ui::text(initial, ui::TextStyle::of(20, 800, kGateNoticeOrange));
        letter->setAlignment(Qt::AlignCenter);
        letter->setObjectName(QStringLiteral("gateNoticeInitial"));
        auto* view = new NetAvatar(sidebarPictureUrl(notice.picture), 28, NetImageSize::avatarSm,
                                   gateNoticeAlpha(kGateNoticeOrange, 0.16), letter);
        view->setObjectName(QStringLiteral("gateNoticeAvatar"));
        view->setFixedSize(px(56), px(56));
        return view;
    }
    static QWidget* refusalDisc() {
        auto* disc = new GateNoticeDisc();
        disc->setObjectName(QStringLiteral("gateNoticeDisc"));
        disc->setFixedSize(px(56), px(56));
        auto* layout = new QVBoxLayout(disc);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppGlyphIcon(AppIcons::shieldLock, 26, kGateNoticeRed), 0, Qt::AlignCenter);
        return disc;
    }

    GateNoticeCard* m_card;
    int m_cardHeight = 0;
    double m_offset = 0;
};

}  // namespace

// The reason and hint stay empty here; the holder reads them for a refusal only.
GateNotice GateNotice::checkin(const QJsonObject& frame) {
    GateNotice n;
    n.kind = Kind::checkin;
    n.name = staffLabel(frame);
    n.guestLine = guestOfLabel(frame);
    const QJsonValue picture = frame.value(QStringLiteral("profile_picture"));
    // Set only for a non-blank string, so a picture that is present always has text in it.
    if (picture.isString() && !picture.toString().trimmed().isEmpty()) n.picture = picture.toString().trimmed();
    return n;
}

GateNotice GateNotice::denial(const QJsonObject& frame) {
    GateNotice n;
    n.kind = Kind::denial;
    n.name = staffLabel(frame);
    const QJsonValue code = frame.value(QStringLiteral("reason"));
    const QString reason = code.isString() ? code.toString() : QString();
    const QString label = gateNoticeText(frame, "reason_label");
    const QString hint = gateNoticeText(frame, "reason_hint");
    // Title and hint fall back separately: a frame with a label but a blank hint shows its own
    // title over the hint looked up from the code. Without a "reason" string the lookups get an
    // empty code.
    n.reason = label.isEmpty() ? gateReasonTitle(reason) : label;
    n.hint = hint.isEmpty() ? gateReasonStaffHint(reason) : hint;
    return n;
}

OverlayRoute* showGateNotice(QWidget* context, const GateNotice& notice) {
    OverlayHost* host = context ? OverlayHost::of(context->window()) : nullptr;
    // Checked before the holder is created, so leaving here has nothing to clean up.
    if (!host || !host->isMounted()) return nullptr;
    auto* holder = new GateNoticeHolder(notice);
    dialog_detail::ModalPresentation how;
    how.dim = QColor(0, 0, 0, 77);  // black 30 %
    how.barrierDismissible = true;
    QPointer<GateNoticeHolder> view(holder);
    // The overlay may ask for a placement after the holder is gone; it gets an empty rect then.
    how.placement = [view](const QRect& area, QWidget*) { return view ? view->placement(area) : QRect(); };
    OverlayRoute* route = dialog_detail::presentModal(host, holder, how);
    if (!route) return nullptr;
    QPointer<OverlayRoute> guard(route);
    // A tap on the barrier can close the route before the time is up, so the timer checks that it
    // still exists and is open. It holds this one route, which is why stacked notices do not close
    // each other.
    core::Clock::instance().singleShot(notice.durationMs(), route, [guard] {
        if (guard && !guard->isClosed()) guard->close();
    });
    return route;
}
