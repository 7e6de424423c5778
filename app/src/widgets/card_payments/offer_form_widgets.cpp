/*
 * Builds three small widgets for offers and the text of an offer already redeemed. The target
 * picker is controlled from outside: a tap only reports a key, and setCurrent changes the
 * selection and starts the animation. In it, refresh decides which segment is selected and
 * rebuilds icons and labels, while paintHighlight blends the backgrounds towards that selection,
 * so refresh has to run first. The badge and the chip are laid out once in their constructors and
 * do not change afterwards.
 */
#include "widgets/card_payments/offer_form_widgets.h"
#include "core/json.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_anim.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>

#include <cmath>

namespace {

const QColor kTargetViolet(0xA7, 0x8B, 0xFA);
constexpr int kTargetHighlightMs = 160;

// The key is what taps report and setCurrent compares; the label is display text and the icon an
// asset name. The order of the table is the order of the segments from left to right.
struct TargetOption {
    const char* key;
    const char* label;
    const char* icon;
};
constexpr TargetOption kTargetOptions[] = {
    {"plan", "Piano", "card-checklist"},
    {"trainer", "Trainer", "person-badge"},
    {"mixed", "Misto", "intersect"},
};

}  // namespace

// A `current` that matches no key leaves all segments unselected.
OfferTargetPicker::OfferTargetPicker(QString current, std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), m_current(std::move(current)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("offerTargetPicker"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TintedBox({.fill = Qt::transparent, .border = ClientColors::inkA(0.12), .borderWidth = 1, .radius = 12}, this);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(px(3), px(3), px(3), px(3));
    row->setSpacing(px(3));
    for (const TargetOption& o : kTargetOptions) {
        auto* segment = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 9}, frame);
        const QString key = QString::fromLatin1(o.key);
        segment->setObjectName(QStringLiteral("offerTarget_") + key);
        segment->setProperty("targetKey", key);
        segment->setProperty("iconName", QString::fromLatin1(o.icon));
        segment->setProperty("label", QString::fromUtf8(o.label));
        auto* h = new QHBoxLayout(segment);
        h->setContentsMargins(px(8), px(8), px(8), px(8));
        h->setSpacing(px(6));
        // Two stretches with nothing between them yet: refresh puts the icon and label at index 1
        // and counts on exactly these two items staying around them.
        h->addStretch(1);
        h->addStretch(1);
        // The selection does not move here; it changes when the owner answers with setCurrent.
        segment->setOnTap([this, key] {
            if (m_onChanged) m_onChanged(key);
        });
        row->addWidget(segment, 1);
        m_segments.append(segment);
        // Start and shown values begin at their targets, so the first paint shows the final state
        // without a movement. Both lists share their indexes with m_segments.
        const double on = key == m_current ? 1.0 : 0.0;
        m_from.append(on);
        m_shown.append(on);
    }
    m_highlight = new AppTween(this, kTargetHighlightMs, [this](double t) { paintHighlight(t); }, QEasingCurve::Linear);
    // refresh sets the "selected" property that paintHighlight reads as its target, so the two
    // calls cannot be swapped.
    refresh();
    paintHighlight(1.0);
}

// Does not call m_onChanged, so an owner can call it from that callback without a loop.
void OfferTargetPicker::setCurrent(const QString& key) {
    if (key == m_current) return;
    m_current = key;
    // Starts from what is on screen, not from 0 or 1, so a change in mid-movement does not jump.
    // If "plan" shows 0.4 and "trainer" 0.6 when "mixed" is set, they fade from 0.4 and 0.6 to 0
    // while "mixed" rises from 0 to 1.
    m_from = m_shown;
    refresh();
    m_highlight->restart();
}

void OfferTargetPicker::paintHighlight(double t) {
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        TintedBox* s = m_segments[i];
        const double target = s->property("selected").toBool() ? 1.0 : 0.0;
        // m_from stays fixed during a run and only m_shown moves. A segment going from 0 to 1 is
        // at 0.5 when t is 0.5, which gives a fill alpha of 0.08 and a border alpha of 0.275.
        m_shown[i] = AppAnim::lerp(m_from[i], target, t);
        s->setProperty("selectionShown", m_shown[i]);
        QColor fill = kTargetViolet;
        fill.setAlphaF(float(0.16 * m_shown[i]));
        QColor border = kTargetViolet;
        border.setAlphaF(float(0.55 * m_shown[i]));
        s->setLook({.fill = fill, .border = border, .borderWidth = 1, .radius = 9});
    }
}

// Text and icon take their new ink at once; only the background moves with the tween.
void OfferTargetPicker::refresh() {
    for (TintedBox* s : m_segments) {
        const bool on = s->property("targetKey").toString() == m_current;
        s->setProperty("selected", on);
        auto* h = static_cast<QHBoxLayout*>(s->layout());
        // Icon and label between the two stretches, in the segment's ink.
        while (h->count() > 2) {
            QLayoutItem* item = h->takeAt(1);
            // takeAt hands over the layout item but not the widget, so both need deleting. The
            // widget goes later because this can run inside a tap on the same segment, through the
            // callback and setCurrent.
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const QColor ink = on ? kTargetViolet : ClientColors::textTertiary();
        // The label goes in first and the icon then pushes it to index 2, giving stretch, icon,
        // label, stretch.
        h->insertWidget(1, record_kit::label(s->property("label").toString(), 12.5, on ? 700 : 500, ink, false, s));
        h->insertWidget(1, record_kit::icon(s->property("iconName").toString(), 14, ink, s));
    }
}

namespace offer_badges {

QString euroText(qint64 cents) {
    return number_text::price(cents);
}

QString redeemedOfferText(const QJsonObject& offer) {
    const QJsonValue titleValue = offer.value(QLatin1String("title"));
    const QString title = titleValue.isString() ? titleValue.toString() : QString();
    QString text = title.isEmpty() ? QString::fromUtf8("Offerta già applicata in app")
                                   : QString::fromUtf8("Offerta già applicata in app: ") + title;
    const QJsonValue value = offer.value(QLatin1String("discount_value"));
    // Without a finite number above 0 the text ends after the title, with no empty brackets.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() <= 0) return text;
    const double v = value.toDouble();
    QString discount;
    // Only "fixed" is money, rounded to cents: 12.5 becomes 1250. Any other type, a missing one
    // included, reads as a percentage.
    if (offer.value(QLatin1String("discount_type")).toString() == QLatin1String("fixed")) {
        const std::optional<qint64> cents = json::roundedInt64(v * 100);
        if (!cents) return text;  // an amount no whole number of cents holds
        discount = euroText(*cents);
    } else {
        // Whole values print as integers, so large ones do not turn into exponent form; the bound
        // stays below 2^53, up to which a double holds every whole number. 20 gives "20%" and 12.5
        // gives "12.5%".
        discount = (v == std::floor(v) && v < 9.0e15 ? QString::number(json::clampToInt64(v)) : QString::number(v, 'g', 12)) + QLatin1Char('%');
    }
    return text + QStringLiteral(" (") + discount + QLatin1Char(')');
}

}  // namespace offer_badges

RedeemedOfferBadge::RedeemedOfferBadge(const QJsonObject& offer, QWidget* parent)
    : QWidget(parent), m_text(offer_badges::redeemedOfferText(offer)) {
    setObjectName(QStringLiteral("redeemedOfferBadge"));
    const QColor green = ClientColors::success();
    QColor fill = green;
    fill.setAlphaF(0.10);
    QColor border = green;
    border.setAlphaF(0.35);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new TintedBox({.fill = fill, .border = border, .borderWidth = AppBorder::width(), .radius = 10}, this);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(10), px(7), px(10), px(7));
    row->setSpacing(px(8));
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    row->addWidget(record_kit::icon(QStringLiteral("percent"), 15, green, box), 0, Qt::AlignTop);
    QLabel* label = record_kit::label(m_text, 12, 600, green, false, box);
    label->setObjectName(QStringLiteral("redeemedOfferText"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
}

PtPackChip::PtPackChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ptPackChip"));
    const QColor accent = AppColors::primary();
    QColor fill = accent;
    fill.setAlphaF(0.14);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new TintedBox({.fill = fill, .border = Qt::transparent, .radius = 999}, this);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(8), px(3), px(9), px(3));
    row->setSpacing(px(4));
    row->addWidget(record_kit::icon(QStringLiteral("box-seam"), 12, accent, box));
    row->addWidget(record_kit::label(QStringLiteral("Pacchetto PT"), 11, 700, accent, false, box));
    // Keeps the chip at its size hint, so a layout with spare room does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
