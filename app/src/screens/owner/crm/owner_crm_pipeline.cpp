/*
 * Turns member counts into a row of status segments and draws them as cards and a donut. The two
 * count functions sort members into document states, configForTab combines the counts with labels,
 * colours and tap handlers, and buildPipelineSection makes the widgets from that config. Widgets
 * hold copies of their segments and are not updated in place: a change means a new config and a
 * new section. To animate across such a rebuild, the caller keeps shownOf of the old config and
 * passes it to the next build.
 */
#include "screens/owner/crm/owner_crm_pipeline.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "icons/iconsax_icon.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/focus_keep.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace crm_pipeline {

// Puts each member in exactly one bucket, so total() equals the number of members. A status that
// is neither expired nor expiring, even an empty one, counts as valid.
DocCounts certPipelineCounts(const QList<QJsonObject>& members) {
    DocCounts c;
    for (const QJsonObject& m : members) {
        const QJsonValue cert = m.value("medical_certificate");
        if (!cert.isObject()) {
            ++c.missing;
            continue;
        }
        const QJsonObject o = cert.toObject();
        const QString approval = crm::textOf(o, "approval_status");
        // Approval is tested before status, so a certificate with status "expired" that is still
        // pending counts as missing, not expired.
        if (approval == QLatin1String("pending") || approval == QLatin1String("rejected")) {
            ++c.missing;
            continue;
        }
        const QString status = crm::textOf(o, "status");
        if (status == QLatin1String("expired")) ++c.expired;
        else if (status == QLatin1String("expiring")) ++c.expiring;
        else ++c.valid;
    }
    return c;
}

// Same one-bucket rule as for certificates, but here "pending" and "missing" come from the status
// field itself and no approval is read.
DocCounts tesseramentoPipelineCounts(const QList<QJsonObject>& members) {
    DocCounts c;
    for (const QJsonObject& m : members) {
        const QJsonValue card = m.value("tessera");
        if (!card.isObject()) {
            ++c.missing;
            continue;
        }
        const QString status = crm::textOf(card.toObject(), "status");
        if (status == QLatin1String("expired")) ++c.expired;
        else if (status == QLatin1String("expiring")) ++c.expiring;
        else if (status == QLatin1String("missing") || status == QLatin1String("pending")) ++c.missing;
        else ++c.valid;
    }
    return c;
}

// Adding 0.5 and flooring sends halves up for negative rates too: 62.5 gives 63% and -2.5 gives
// -2%, where std::round would give -3%.
QString engagementText(double rate) { return QString::number(qint64(std::floor(rate + 0.5))) + QStringLiteral("%"); }

QString shareText(int count, int total) {
    // Guards the division below. Each share is rounded alone, so a row need not add up to 100:
    // three segments of 1 out of 3 read 33% each.
    if (total <= 0) return QStringLiteral("—");
    return QString::number(qint64(std::round(double(count) / total * 100.0))) + QStringLiteral("%");
}

namespace {

// The counts of a pipeline whose cards choose the list: each segment's count,
// "Tutti" (their sum) last, the selected one marked, every card tappable.
void selectablePipeline(Config& c, const QHash<QString, int>& counts, const QString& selected,
                        const std::function<void(const QString&)>& onTap) {
    Segment all;
    all.key = QStringLiteral("all");
    all.label = QStringLiteral("Tutti");
    all.hint = QStringLiteral("Tutti i membri");
    all.color = AppColors::primary();
    for (Segment& s : c.segments) {
        // A key absent from the hash gives 0, so a segment without a count still gets its card.
        s.count = counts.value(s.key);
        all.count += s.count;
    }
    // Appended after the sum, so its own count isn't added to itself, and before the next loop, so
    // the total card also gets its selection mark and tap handler.
    c.segments.append(all);
    for (Segment& s : c.segments) {
        s.selected = s.key == selected;
        // The handler takes its own copy of the key, as the loop's reference to the segment would
        // not outlive this function.
        const QString key = s.key;
        if (onTap) s.onTap = [onTap, key] { onTap(key); };
    }
}

}  // namespace

// Builds the full description of one tab's pipeline. The segment order set here is the order of
// the cards, the legend and the donut's sectors, and the keys must match those of the count hashes
// and of the selected status in the inputs.
Config configForTab(const QString& tab, const Inputs& in) {
    const QColor accent = AppColors::primary();
    auto seg = [](QString key, QString label, QString hint, QRgb color, bool attention) {
        Segment s;
        s.key = std::move(key);
        s.label = std::move(label);
        s.hint = std::move(hint);
        s.color = QColor::fromRgba(color);
        s.attention = attention;
        return s;
    };
    Config c;
    if (tab == QLatin1String("abbonamenti")) {
        c = {QStringLiteral("Pipeline Abbonamenti"), QStringLiteral("Stato degli abbonamenti"), QStringLiteral("abbonamento"),
             QStringLiteral("abbonamenti"), {}};
        c.segments = {seg("annual", "Annuali", "≥ 7 mesi", crm::kBlue, false),
                      seg("semester", "Semestrali", "4–6 mesi", crm::kTeal, false),
                      seg("trimester", "Trimestrali", "≤ 3 mesi", crm::kYellow, false),
                      seg("expiring", "In Scadenza", "≤ 30 giorni", crm::kOrange, true),
                      seg("expired", "Scaduti", "Cancellati", crm::kGrey, true)};
        selectablePipeline(c, in.abbCounts, in.abbBucket, in.onAbbTap);
        return c;
    }
    // Both document tabs share the same four states and differ only in wording and source of
    // counts. They skip selectablePipeline, so no segment has a handler or is marked selected.
    if (tab == QLatin1String("certificati") || tab == QLatin1String("tesseramento")) {
        const bool cards = tab == QLatin1String("tesseramento");
        const DocCounts counts = cards ? in.cards : in.certs;
        if (cards)
            c = {QStringLiteral("Pipeline Tesseramento"), QStringLiteral("Stato delle tessere"), QStringLiteral("tessera"),
                 QStringLiteral("tessere"), {}};
        else
            c = {QStringLiteral("Pipeline Certificati"), QStringLiteral("Stato dei certificati medici"), QStringLiteral("certificato"),
                 QStringLiteral("certificati"), {}};
        c.segments = {seg("valid", "Validi", "In corso", crm::kGreen, false),
                      seg("expiring", "In Scadenza", "≤ 30 giorni", crm::kDeepYellow, true),
                      seg("expired", "Scaduti", "Da rinnovare", crm::kRed, true),
                      seg("missing", "Mancanti", cards ? "Da emettere" : "Da caricare", crm::kSlate, false)};
        // Counts are assigned by position, so these four lines must follow the order of the list
        // above.
        c.segments[0].count = counts.valid;
        c.segments[1].count = counts.expiring;
        c.segments[2].count = counts.expired;
        c.segments[3].count = counts.missing;
        // The helper takes a QRgb while the accent is a QColor, so 0 is passed and the colour is
        // set on the next line.
        Segment all = seg("all", "Tutti", cards ? "Tutte le tessere" : "Tutti i certificati", 0, false);
        all.color = accent;
        all.count = counts.total();
        c.segments.append(all);
        return c;
    }
    // Reached for "clienti" and for any tab name not matched above.
    c = {QStringLiteral("Pipeline Clienti"), QStringLiteral("Stato dei membri"), QStringLiteral("membro"), QStringLiteral("membri"), {}};
    c.segments = {seg("new", "Nuovi", "< 14 giorni", crm::kGreen, false), seg("active", "Attivi", "Coinvolti", crm::kBlue, false),
                  seg("at_risk", "A Rischio", "5-14 giorni", crm::kYellow, true),
                  seg("churning", "In Abbandono", "> 14 giorni", crm::kRed, true)};
    selectablePipeline(c, in.pipCounts, in.pipStatus, in.onPipTap);
    return c;
}

// --- the donut -------------------------------------------------------------------------------

DonutRing::DonutRing(QList<Segment> segments, QString unitSingular, QString unitPlural, QWidget* parent)
    : QWidget(parent), m_singular(std::move(unitSingular)), m_plural(std::move(unitPlural)) {
    setObjectName(QStringLiteral("crmDonutRing"));
    // The "all" segment is left out of both the sectors and the sum; including it would double the
    // total and halve every share.
    for (const Segment& s : segments)
        if (s.key != QLatin1String("all")) {
            m_segments.append(s);
            m_total += s.count;
        }
    setProperty("total", m_total);
    setMinimumSize(px(96), px(96));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString DonutRing::unitWord() const { return m_total == 1 ? m_singular : m_plural; }

double DonutRing::targetFraction(int index) const {
    // With no total there is nothing to divide by, so every share is 0 and paintEvent draws the
    // plain outline.
    if (m_total <= 0 || index < 0 || index >= m_segments.size()) return 0.0;
    return double(std::max(0, m_segments.at(index).count)) / m_total;
}

// Gives the share at the current moment of the move: going from 0.2 to 0.6, it is 0.4 at progress
// 0.5. An unknown key gives 0.
double DonutRing::shownFraction(const QString& key) const {
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i).key != key) continue;
        const double to = targetFraction(i);
        // Without a move m_from is empty and the target share is returned directly.
        if (m_progress >= 1.0 || i >= m_from.size()) return to;
        return AppAnim::lerp(m_from.at(i), to, m_progress);
    }
    return 0.0;
}

// Compares shares, not counts: going from 1 and 3 to 2 and 6 keeps 25% and 75%, so nothing moves
// although the total changed. An empty or all-zero set of old counts makes every sector grow from
// 0.
void DonutRing::animateFrom(const QHash<QString, int>& before) {
    int total = 0;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != QLatin1String("all")) total += std::max(0, it.value());
    QList<double> from;
    bool moves = false;
    for (int i = 0; i < m_segments.size(); ++i) {
        const double was = total > 0 ? double(std::max(0, before.value(m_segments.at(i).key))) / total : 0.0;
        // The small tolerance keeps floating-point noise from counting as a change.
        moves = moves || std::abs(was - targetFraction(i)) > 1e-9;
        from << was;
    }
    if (!moves) return;
    // Start shares and progress are set before the run begins, so a paint that comes before the
    // first tick shows the old shares rather than the final ones.
    m_from = from;
    m_progress = 0.0;
    QPointer<DonutRing> self(this);
    AppAnim::run(
        this, kMoveMs,
        [self](double t) {
            if (!self) return;
            self->m_progress = t;
            self->update();
        },
        QEasingCurve::Linear);
}

void DonutRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring is the largest centred square less 8 px, which leaves a 4 px margin on each side.
    const double side = std::min(width(), height()) - 8.0;
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const double thick = std::max(8.0, side * 0.13);
    // A pen is centred on its path, so the path is inset by half the thickness to keep the stroke
    // inside the ring's square.
    const QRectF arc = ring.adjusted(thick / 2, thick / 2, -thick / 2, -thick / 2);
    QList<double> shares;
    int shown = 0;
    for (const Segment& s : m_segments) {
        // Uses the moving shares, not the counts, so a segment whose count fell to 0 keeps a
        // shrinking sector until the move ends.
        shares << shownFraction(s.key);
        if (shares.last() > 0) ++shown;
    }
    if (shown == 0) {
        p.setPen(QPen(crm::border(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(arc);
    } else {
        // A lone sector gets no gap and closes into a full circle.
        const double gap = shown > 1 ? 4.0 : 0.0;  // degrees
        double start = 90.0;                        // from the top, clockwise
        for (int i = 0; i < m_segments.size(); ++i) {
            if (shares.at(i) <= 0) continue;
            const double span = 360.0 * shares.at(i);
            p.setPen(QPen(m_segments.at(i).color, thick, Qt::SolidLine, Qt::FlatCap));
            // Qt measures arcs in sixteenths of a degree with positive angles anticlockwise, hence
            // the factor 16 and the negative span. A first share of 0.25 spans 90 degrees; with
            // the gap it starts at 88 and sweeps -86, that is 1408 and -1376.
            if (span > gap) p.drawArc(arc, int(std::round((start - gap / 2) * 16)), int(std::round(-(span - gap) * 16)));
            // Advances by the whole span, gap included, so the gaps don't shift the sectors that
            // follow.
            start -= span;
        }
    }
    p.setPen(ClientColors::textPrimary());
    QFont big = ui::TextStyle::of(26, 800).font();
    p.setFont(big);
    const QFontMetricsF bm(big);
    const QRectF centre = ring;
    // The number sits just above the centre and the unit word just below. It is the final total,
    // so it changes at once while the sectors are still moving.
    p.drawText(QRectF(centre.left(), centre.center().y() - bm.height() + 4, centre.width(), bm.height()), Qt::AlignCenter,
               QString::number(m_total));
    QFont small = ui::TextStyle::of(11.5, 600).font();
    p.setFont(small);
    p.setPen(ClientColors::textSecondary());
    p.drawText(QRectF(centre.left(), centre.center().y() + 4, centre.width(), 18), Qt::AlignCenter, unitWord());
}

// --- cards ----------------------------------------------------------------------------------

namespace {

// A card of the pipeline: a status, its count and its hint; a press (a tap,
// Return, Enter, Space, a screen reader's press) lists that status.
class PipelineCard : public KitPressable {
public:
    // The widget is created new on every build, so the earlier selection has to be passed in for
    // the border to move from it. The dynamic properties mirror the state.
    PipelineCard(const Segment& s, bool wasSelected) : m_seg(s) {
        setObjectName(QStringLiteral("crmPipelineCard"));
        setProperty("segmentKey", s.key);
        setProperty("count", s.count);
        setProperty("selected", s.selected);
        // Built from the segment key, so the card for the same status carries the same focus key
        // after a rebuild.
        focus_keep::setKey(this, QStringLiteral("crmPipelineCard:") + s.key);
        setFocusPolicy(Qt::TabFocus);
        // Only segments with a handler get a press action; the document tabs' cards have none.
        if (s.onTap) setOnPressed(s.onTap);
        setMinimumHeight(px(84));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const double to = s.selected ? 1.0 : 0.0, from = wasSelected ? 1.0 : 0.0;
        // The border starts in its final state and is set back only when the selection changed, so
        // an unchanged card runs no animation.
        m_on = to;
        setProperty("selectionShown", to);
        if (from != to) {
            m_on = from;
            setProperty("selectionShown", from);
            QPointer<PipelineCard> self(this);
            AppAnim::run(
                this, crm::kSelectionMs,
                [self, from, to](double t) {
                    if (!self) return;
                    self->m_on = AppAnim::lerp(from, to, t);
                    self->setProperty("selectionShown", self->m_on);
                    self->update();
                },
                QEasingCurve::Linear);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts a 1 px border on whole pixels and keeps it from being cut at
        // the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // m_on drives both colour and width: at 0 the border is neutral and 1 px wide, at 1 it is
        // primary and 1.5 px.
        p.setPen(QPen(AppAnim::mix(crm::border(), AppColors::primary(), m_on), AppAnim::lerp(1.0, 1.5, m_on)));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(box, 14, 14);
        const double pad = 14;
        const QRectF inner = box.adjusted(pad, 12, -pad, -12);
        QFont label = ui::TextStyle::of(11, 800).font();
        label.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        p.setFont(label);
        // The status colour as it reads on the card (the yellows darkened in the light look).
        p.setPen(text_inks::readableInk(m_seg.color));
        const QFontMetricsF lm(label);
        // The 20 px taken off the width hold the 14 px glyph at the right edge and a 6 px space
        // before it, so a long label is elided instead of running under it.
        p.drawText(QRectF(inner.left(), inner.top(), inner.width() - 20, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lm.elidedText(m_seg.label.toUpper(), Qt::ElideRight, inner.width() - 20));
        paintGlyph(p, QRectF(inner.right() - 14, inner.top() + 1, 14, 14), m_seg.attention ? AppIcons::attention : AppIcons::activity,
                   m_seg.attention ? m_seg.color : ClientColors::textTertiary());
        // The count, scaled down to fit.
        double size = 30;
        QFont count = ui::TextStyle::of(size, 800).font();
        const QString n = QString::number(m_seg.count);
        // Goes down in steps of 2 from 30 and stops at 12, even if the number is still too wide
        // there.
        while (size > 12 && QFontMetricsF(count).horizontalAdvance(n) > inner.width()) {
            size -= 2;
            count = ui::TextStyle::of(size, 800).font();
        }
        p.setFont(count);
        p.setPen(ClientColors::textPrimary());
        const QFontMetricsF cm(count);
        const QFont hint = ui::TextStyle::of(11.5, 500).font();
        const QFontMetricsF hm(hint);
        const double hintTop = inner.bottom() - hm.height();
        // Centres the count in the space between label and hint. With the inner top at 12, a label
        // 14 high, the hint at 70 and a count 36 high, 8 px are left over, so the count starts at
        // 26 + 4 = 30.
        const double countTop = lm.height() + inner.top() + (hintTop - inner.top() - lm.height() - cm.height()) / 2;
        p.drawText(QRectF(inner.left(), countTop, inner.width(), cm.height()), Qt::AlignLeft | Qt::AlignVCenter, n);
        p.setFont(hint);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRectF(inner.left(), hintTop, inner.width(), hm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   hm.elidedText(m_seg.hint, Qt::ElideRight, inner.width()));
    }

public:
    // Read as it shows: the status, its count and its hint; checked while its list shows.
    QString accessibleLabel() const override {
        QStringList parts{m_seg.label, QString::number(m_seg.count)};
        if (!m_seg.hint.isEmpty()) parts << m_seg.hint;
        return parts.join(QStringLiteral(", "));
    }
    // A card without a handler reports no checked state at all, rather than unchecked, because it
    // can't be selected.
    std::optional<bool> accessibleChecked() const override { return m_seg.onTap ? std::optional<bool>(m_seg.selected) : std::nullopt; }

protected:
    double focusRingRadius() const override { return 14; }

private:
    Segment m_seg;
    double m_on = 0;  // the selected border as painted, 0..1
};

// Pairs the donut with a legend giving each status's percentage. The legend uses the final counts,
// so its figures don't move along with the sectors.
QWidget* pipelineDonutCard(const Config& config, const std::optional<Shown>& before) {
    auto* card = new TintedBox({ClientColors::surface(), crm::border(), 1, 14});
    card->setObjectName(QStringLiteral("crmDonutCard"));
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 14, 12);
    column->setSpacing(px(4));
    QLabel* heading = ui::text(QStringLiteral("DISTRIBUZIONE"), ui::TextStyle::of(11, 800, ClientColors::textSecondary()));
    column->addWidget(heading);
    column->addWidget(ui::text(QStringLiteral("Pipeline complessiva"), ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    auto* ring = new DonutRing(config.segments, config.singular, config.plural);
    // Without an earlier state the ring keeps its initial progress of 1 and paints the final
    // shares straight away.
    if (before) ring->animateFrom(before->counts);
    row->addWidget(ring, 5);
    auto* legend = new QVBoxLayout();
    legend->setSpacing(px(4));
    legend->addStretch();
    for (const Segment& s : config.segments) {
        // Skipped as in the ring, where the total has no sector.
        if (s.key == QLatin1String("all")) continue;
        auto* line = new QHBoxLayout();
        line->setSpacing(px(6));
        line->addWidget(ui::dot(8, s.color));
        QLabel* name = ui::text(s.label, ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
        name->setMinimumWidth(px(20));
        line->addWidget(name, 1);
        // Divides by the ring's own total, so the legend and the sectors rest on the same sum.
        QLabel* share = ui::text(shareText(s.count, ring->total()), ui::TextStyle::of(11.5, 700, ClientColors::textPrimary()));
        share->setObjectName(QStringLiteral("crmDonutShare"));
        share->setProperty("segmentKey", s.key);
        line->addWidget(share);
        legend->addLayout(line);
    }
    legend->addStretch();
    row->addLayout(legend, 4);
    column->addLayout(row, 1);
    return card;
}

}  // namespace

// The counts include the "all" key, which animateFrom leaves out of its sum. If no segment is
// selected, the selected key stays empty.
Shown shownOf(const Config& config) {
    Shown out;
    for (const Segment& s : config.segments) {
        if (s.selected) out.selected = s.key;
        out.counts.insert(s.key, s.count);
    }
    return out;
}

SectionParts buildPipelineSection(const Config& config, bool desktop, const QString& engagement, bool showEngagement,
                                  const std::optional<Shown>& before) {
    // Without an earlier state the present selection stands in for the old one, so a first build
    // animates no border. With one, a segment was selected only if its key matches a non-empty
    // earlier key.
    auto wasSelected = [&before](const Segment& s) { return before ? before->selected == s.key && !s.key.isEmpty() : s.selected; };
    const QColor accent = AppColors::primary();
    SectionParts parts;
    // Created without a parent, so the caller must place or delete it. The header and body
    // returned beside it become its children and go when it goes.
    auto* section = new QWidget();
    section->setObjectName(desktop ? QStringLiteral("crmPipelineDesktop") : QStringLiteral("crmPipelineNarrow"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));

    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("crmPipelineHeader"));
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(0, 0, 0, 0);
    hrow->setSpacing(px(12));
    auto* icon = new TintedBox({ClientColors::surface(), crm::border(), 1, 10});
    icon->setFixedSize(px(38), px(38));
    auto* ib = new QHBoxLayout(icon);
    ib->setContentsMargins(0, 0, 0, 0);
    ib->addWidget(new IconsaxIcon(QStringLiteral("chart"), 18, accent), 0, Qt::AlignCenter);
    hrow->addWidget(icon);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(1));
    QLabel* title = ui::text(config.title, ui::TextStyle::of(14, 800, accent));
    title->setObjectName(QStringLiteral("crmPipelineTitle"));
    titles->addWidget(title);
    titles->addWidget(ui::text(config.subtitle, ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
    hrow->addLayout(titles, 1);
    // The engagement text is used only when the caller asks for the pill; the tab isn't checked
    // here.
    if (showEngagement) {
        const QColor green = QColor::fromRgba(crm::kGreen);
        auto* pill = new TintedBox({crm::tint(green, 0.15), QColor(), 0, 999});
        pill->setObjectName(QStringLiteral("crmEngagementPill"));
        auto* pr = new QHBoxLayout(pill);
        ui::padding(pr, 10, 4);
        QLabel* text = ui::text(engagement + QStringLiteral(" coinv."), ui::TextStyle::of(12, 700, green));
        text->setObjectName(QStringLiteral("crmEngagementText"));
        pr->addWidget(text);
        hrow->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column->addWidget(header);

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("crmPipelineBody"));
    if (desktop) {
        // The fixed height bounds the whole band, and the donut card and the status cards stretch
        // to fill it.
        body->setFixedHeight(px(200));
        auto* band = new QHBoxLayout(body);
        band->setContentsMargins(0, 0, 0, 0);
        band->setSpacing(px(12));
        band->addWidget(pipelineDonutCard(config, before), 3);
        auto* cards = new QHBoxLayout();
        cards->setSpacing(px(10));
        // Equal stretch gives the cards the same share of the row, however many segments the tab
        // has.
        for (const Segment& s : config.segments) cards->addWidget(new PipelineCard(s, wasSelected(s)), 1);
        band->addLayout(cards, 7);
    } else {
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(px(12));
        int i = 0;
        for (const Segment& s : config.segments) {
            auto* card = new PipelineCard(s, wasSelected(s));
            card->setFixedHeight(px(96));
            // Fills the grid row by row: the card at index 3 goes to row 1, column 1. With five
            // segments the total card, index 4, sits alone at the left of row 2; with six it takes
            // the right-hand cell.
            grid->addWidget(card, i / 2, i % 2);
            ++i;
        }
    }
    column->addWidget(body);
    parts.section = section;
    parts.header = header;
    parts.body = body;
    return parts;
}

}  // namespace crm_pipeline
