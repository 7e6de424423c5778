// The comparison's stage: the captions (day, tag, nearest weigh-in) and the
// differences between the photos as a column or a row, and the geometry of
// the three arrangements, each fitting 3:4 panes to the room left by them.
#include "widgets/progress/photo_compare_stage.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/layout.h"
#include "widgets/plain_text.h"
#include "widgets/progress/photo_compare_look.h"
#include "widgets/progress/photo_compare_panes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel* cmpLabel(const QString& text, double size, int weight, const QColor& color, Qt::Alignment align = Qt::AlignCenter) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setAlignment(align);
    // Wrapping makes the label's height depend on its width, which cmpHeightAt relies on; callers
    // turn it off where a text must stay on one line.
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A small rounded chip: muted label and bold value.
QWidget* cmpDeltaChip(const QString& label, const QString& value, const QString& key) {
    auto* chip = new QLabel();
    chip->setObjectName(key);
    const QColor muted = ClientColors::textSecondary();
    // Both texts are escaped because the label reads markup. The three values go in through one
    // arg call, which replaces them in a single pass, so a percent sign in the value is not taken
    // for a placeholder.
    ui::setRichText(chip, QStringLiteral("<span style=\"color:%1\">%2 </span><b>%3</b>").arg(muted.name(), label.toHtmlEscaped(), value.toHtmlEscaped()));
    QFont f = cmpFont(12, 500);
    chip->setFont(f);
    QPalette pal = chip->palette();
    // The bold value takes its colour from the palette, while the span sets the muted one for the
    // label.
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    chip->setPalette(pal);
    chip->setContentsMargins(px(9), px(4), px(9), px(4));
    // The colours are written with their alpha, as the fill is a faint tint of the foreground.
    chip->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:%3px;}")
                            .arg(ClientColors::fg(0.05).name(QColor::HexArgb), AppBorder::controlColor().name(QColor::HexArgb))
                            .arg(px(10)));
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

// Makes new widgets on each call, since the column and the row each need their own. A measure
// missing from the difference gives no chip, so the list can be empty.
QList<QWidget*> cmpDeltaChips(const CompareDelta& d) {
    QList<QWidget*> chips;
    if (d.bodyFatPct) chips << cmpDeltaChip(cmpText("Grasso"), compareSigned(*d.bodyFatPct) + QLatin1Char('%'), QStringLiteral("cmp-delta-fat"));
    if (d.leanMassKg) chips << cmpDeltaChip(cmpText("Magra"), compareSigned(*d.leanMassKg) + QStringLiteral(" kg"), QStringLiteral("cmp-delta-lean"));
    return chips;
}

// The difference between the photos, as a column between them.
QWidget* cmpDeltaColumn(const CompareDelta& d) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("cmp-delta"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch();
    // Without a weight difference the number of days becomes the headline, and the small line
    // below changes to match, so the days are not said twice.
    const bool weight = d.weightKg.has_value();
    QLabel* big = weight ? cmpLabel(compareSigned(*d.weightKg) + QStringLiteral(" kg"), 22, 800, AppColors::primary())
                         : cmpLabel(QString::number(d.days.value_or(0)) + QStringLiteral(" gg"), 22, 800, ClientColors::textPrimary());
    big->setObjectName(QStringLiteral("cmp-delta-main"));
    col->addWidget(big);
    col->addSpacing(px(3));
    QLabel* small = cmpLabel(weight ? compareDaysPhrase(d.days.value_or(0)) : cmpText("tra le due foto"), 11.5, 500, ClientColors::textSecondary());
    small->setObjectName(QStringLiteral("cmp-delta-sub"));
    col->addWidget(small);
    const QList<QWidget*> chips = cmpDeltaChips(d);
    if (!chips.isEmpty()) col->addSpacing(px(8));
    for (int i = 0; i < chips.size(); ++i) {
        // The gap goes between chips only, so a single chip gets none.
        if (i) col->addSpacing(px(5));
        col->addWidget(chips.at(i), 0, Qt::AlignHCenter);
    }
    col->addStretch();
    return box;
}

// The difference as a row under the photos.
QWidget* cmpDeltaRow(const CompareDelta& d) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("cmp-delta"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    // This stretch and the one at the end keep the contents centred in a row as wide as the stage.
    row->addStretch();
    if (d.weightKg) {
        QLabel* w = cmpLabel(compareSigned(*d.weightKg) + QStringLiteral(" kg"), 15, 800, AppColors::primary());
        w->setWordWrap(false);
        w->setObjectName(QStringLiteral("cmp-delta-main"));
        row->addWidget(w);
        QLabel* phrase = cmpLabel(compareDaysPhrase(d.days.value_or(0)), 12.5, 500, ClientColors::textSecondary());
        phrase->setWordWrap(false);
        phrase->setObjectName(QStringLiteral("cmp-delta-sub"));
        row->addWidget(phrase);
    } else {
        // Without weights the row is a single phrase holding the days. It carries the name of the
        // sub line, and there is no main label in this case.
        QLabel* days = cmpLabel(AppLang::tArgs(QStringLiteral("{n} giorni tra le due foto"), {{QStringLiteral("n"), d.days.value_or(0)}}), 12.5,
                                600, ClientColors::textSecondary());
        days->setWordWrap(false);
        days->setObjectName(QStringLiteral("cmp-delta-sub"));
        row->addWidget(days);
    }
    for (QWidget* chip : cmpDeltaChips(d)) row->addWidget(chip);
    row->addStretch();
    return box;
}

// A photo's caption: tag, day and category, then the nearest weigh-in.
QWidget* cmpCaption(const QString& key, const CompareShot& shot, const std::optional<BodySample>& sample, bool metrics, bool loading,
                    const QString& tag, Qt::Alignment align) {
    auto* box = new QWidget();
    box->setObjectName(key);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* first = new QHBoxLayout();
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(px(8));
    // The stretches do the aligning: left gets only the trailing one, right only the leading one,
    // and centred gets both. The comparison is exact, so pass a single horizontal flag here.
    if (align != Qt::AlignLeft) first->addStretch();
    if (!tag.isEmpty()) {
        QLabel* t = cmpLabel(tag, 10.5, 800, ClientColors::textSecondary());
        t->setWordWrap(false);
        first->addWidget(t);
    }
    // A photo without a date shows a dash, which keeps the line in place.
    QLabel* day = cmpLabel(shot.date ? compareDateLabel(shot.date->date()) : QStringLiteral("—"), 14, 700, ClientColors::textPrimary());
    day->setWordWrap(false);
    day->setObjectName(key + QStringLiteral("-date"));
    first->addWidget(day);
    if (shot.category) {
        auto* chip = cmpLabel(*shot.category, 10.5, 800, AppColors::primary());
        chip->setWordWrap(false);
        chip->setObjectName(key + QStringLiteral("-tag"));
        chip->setContentsMargins(px(7), px(2), px(7), px(2));
        chip->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}")
                                .arg(colors::withAlpha(AppColors::primary(), 0.14).name(QColor::HexArgb))
                                .arg(px(8)));
        first->addWidget(chip);
    }
    if (align != Qt::AlignRight) first->addStretch();
    col->addLayout(first);
    if (metrics) {
        col->addSpacing(px(4));
        QString line;
        // While the weigh-ins load an ellipsis stands here, so the message that none is near
        // appears only once loading is over.
        if (!sample) {
            line = loading ? QStringLiteral("…") : cmpText("Nessuna pesata vicina a questa data");
        } else {
            QStringList parts;
            // Each measure stays on one line; the row wraps between them.
            const QString nb = QStringLiteral("&nbsp;");
            // The weight is always part of a sample, while fat and lean mass are added only when
            // measured.
            parts << QStringLiteral("<b>") + compareDecimal(sample->weightKg) + nb + QStringLiteral("kg</b>");
            if (sample->bodyFatPct) parts << compareDecimal(*sample->bodyFatPct) + QStringLiteral("%") + nb + cmpText("grasso").toHtmlEscaped();
            if (sample->leanMassKg) parts << compareDecimal(*sample->leanMassKg) + nb + QStringLiteral("kg") + nb + cmpText("magra").toHtmlEscaped();
            line = parts.join(QStringLiteral("&nbsp; · &nbsp;"));
        }
        QLabel* weigh = cmpLabel(line, 12.5, 500, ClientColors::textSecondary(), align | Qt::AlignVCenter);
        // Only a sample's line contains markup; the ellipsis and the message stay plain text.
        if (sample) ui::setRichText(weigh, line);
        weigh->setObjectName(key + QStringLiteral("-weight"));
        col->addWidget(weigh);
        // The weigh-in's day is named only when it differs from the photo's. A photo of the 10th
        // with a sample of the 12th gets the extra line, and one with a sample of the 10th does
        // not.
        if (sample && shot.date && sample->day != shot.date->date()) {
            const QString d = QString::number(sample->day.day()) + QLatin1Char(' ') + compareShortMonth(sample->day.month());
            QLabel* when = cmpLabel(AppLang::tArgs(QStringLiteral("pesata del {d}"), {{QStringLiteral("d"), d}}), 11, 500, cmpMuted(),
                                    align | Qt::AlignVCenter);
            when->setObjectName(key + QStringLiteral("-weighed"));
            col->addWidget(when);
        }
    }
    return box;
}

// Gives the height a caption or difference needs at a width, as wrapped text grows taller when
// narrower. Null gives 0, so callers can pass a difference widget that was not built.
int cmpHeightAt(QWidget* w, int width) {
    if (!w) return 0;
    if (w->hasHeightForWidth()) return w->heightForWidth(width);
    if (QLayout* l = w->layout(); l && l->hasHeightForWidth()) return l->totalHeightForWidth(width);
    return w->sizeHint().height();
}

}  // namespace

CompareStage::CompareStage(const CompareShot& before, const CompareShot& after, std::function<void(double)> onSplit,
                           std::function<void(QPointF)> onInkStart, std::function<void(QPointF)> onInkUpdate, QWidget* parent)
    : QWidget(parent), m_before(before), m_after(after) {
    setObjectName(QStringLiteral("cmp-stage"));
    // The panes, overlay and ink layer are made once and later only shown, hidden or moved, so a
    // pane keeps its zoom when the arrangement changes. The captions wait for the first setData.
    m_beforePane = new CmpPane(QStringLiteral("cmp-before"), before.url, this);
    m_afterPane = new CmpPane(QStringLiteral("cmp-after"), after.url, this);
    m_overlay = new CompareOverlayFrame(before.url, after.url, std::move(onSplit), this);
    m_ink = new CompareInkLayer(std::move(onInkStart), std::move(onInkUpdate), this);
}

void CompareStage::setData(const CompareStageData& data, const QList<InkStroke>* strokes) {
    // Compared with the old data, so this must run before the assignment below. Split, opacity and
    // pens are left out on purpose of the test: they change during use and alter no caption, so
    // moving the cursor does not rebuild the texts.
    const bool captionsChange = !m_built || data.layout != m_data.layout || data.metrics != m_data.metrics ||
                                data.loading != m_data.loading || sampleKey(data) != sampleKey(m_data) ||
                                data.compact != m_data.compact || m_language != AppLang::isEnglish();
    m_data = data;
    m_built = true;
    m_language = AppLang::isEnglish();
    // Must come before relayout, which measures the new captions and needs them to exist.
    if (captionsChange) rebuildTexts();
    // The pens and the zoom exclude each other: while drawing, the panes ignore the pointer and
    // the ink layer takes it.
    m_beforePane->setInteractive(!data.pens);
    m_afterPane->setInteractive(!data.pens);
    m_overlay->setState(data.ghost, data.opacity, data.split);
    m_ink->setEnabledForPens(data.pens);
    m_ink->setStrokes(strokes);
    relayout();
}

void CompareStage::repaintInk() { m_ink->update(); }
void CompareStage::repaintNewestInk() { m_ink->updateNewest(); }

void CompareStage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), cmpPageBackground());
    if (!ClientColors::isLight()) return;
    // The panes' soft shadow.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (QWidget* pane : {static_cast<QWidget*>(m_beforePane), static_cast<QWidget*>(m_afterPane), static_cast<QWidget*>(m_overlay)}) {
        // Only the surfaces of the current arrangement get a shadow; a hidden one still has its
        // old geometry.
        if (!pane->isVisible()) continue;
        const QRectF r = QRectF(pane->geometry());
        for (int i = 3; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 7));
            // Three faint shapes overlap, so the shadow is strongest next to the pane. It falls
            // downwards: for i = 3 it reaches 1 px above the pane and 6 px below, for i = 1 it
            // starts 1 px inside the top and ends 4 px below.
            p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 3), pxF(14) + i, pxF(14) + i);
        }
    }
}

void CompareStage::resizeEvent(QResizeEvent*) { relayout(); }

// Sums up what the captions show of the samples as one text, so setData can tell by a comparison
// whether to rebuild. A missing measure counts as -1 and a missing sample as a dash. The
// difference enters only as present or absent.
QString CompareStage::sampleKey(const CompareStageData& d) {
    auto one = [](const std::optional<BodySample>& s) {
        return s ? s->day.toString(Qt::ISODate) + QString::number(s->weightKg) + QString::number(s->bodyFatPct.value_or(-1)) +
                       QString::number(s->leanMassKg.value_or(-1))
                 : QStringLiteral("-");
    };
    return one(d.beforeSample) + QLatin1Char('|') + one(d.afterSample) + QLatin1Char('|') + (d.delta ? QStringLiteral("d") : QString());
}

QMargins CompareStage::padding() const {
    return m_data.compact ? QMargins(px(12), px(4), px(12), px(10)) : QMargins(px(20), px(6), px(20), px(20));
}

void CompareStage::rebuildTexts() {
    for (QWidget* w : {m_beforeCaption, m_afterCaption, m_deltaColumn, m_deltaRow})
        if (w) ui::discard(w);
    // Cleared at once because the difference widgets are built only when there is a difference;
    // the layout code tests these pointers and must not meet a discarded widget.
    m_beforeCaption = m_afterCaption = m_deltaColumn = m_deltaRow = nullptr;
    // In the overlay both captions share one row below a single frame, so they carry the tags and
    // go to the outer sides. In the other arrangements each is centred under its own photo.
    const bool overlay = m_data.layout == CompareLayout::overlay;
    const Qt::Alignment beforeAlign = overlay ? Qt::AlignLeft : Qt::AlignHCenter;
    const Qt::Alignment afterAlign = overlay ? Qt::AlignRight : Qt::AlignHCenter;
    m_beforeCaption = cmpCaption(QStringLiteral("cmp-before-caption"), m_before, m_data.beforeSample, m_data.metrics, m_data.loading,
                                 overlay ? QStringLiteral("PRIMA") : QString(), beforeAlign);
    m_afterCaption = cmpCaption(QStringLiteral("cmp-after-caption"), m_after, m_data.afterSample, m_data.metrics, m_data.loading,
                                overlay ? QStringLiteral("DOPO") : QString(), afterAlign);
    m_beforeCaption->setParent(this);
    m_afterCaption->setParent(this);
    if (m_data.delta) {
        // Both forms are built whenever there is a difference, and the layout picks one by width.
        // A resize can then switch between them without rebuilding.
        m_deltaColumn = cmpDeltaColumn(*m_data.delta);
        m_deltaRow = cmpDeltaRow(*m_data.delta);
        m_deltaColumn->setParent(this);
        m_deltaRow->setParent(this);
    }
    // Widgets stay hidden after being given a parent, so they need an explicit show; showOnly then
    // hides the form not in use.
    for (QWidget* w : {m_beforeCaption, m_afterCaption, m_deltaColumn, m_deltaRow})
        if (w) w->show();
}

// Each layout ends here, so whatever the previous arrangement left visible is hidden. The
// difference widgets can be null, the panes and the overlay cannot.
void CompareStage::showOnly(bool panes, bool overlay, bool column, bool row) {
    m_beforePane->setVisible(panes);
    m_afterPane->setVisible(panes);
    m_overlay->setVisible(overlay);
    if (m_deltaColumn) m_deltaColumn->setVisible(column);
    if (m_deltaRow) m_deltaRow->setVisible(row);
}

void CompareStage::relayout() {
    // A resize can arrive before the first setData, when there are no captions to place yet.
    if (!m_built) return;
    const QRect box = rect().marginsRemoved(padding());
    // A window smaller than the padding would give a negative size, so both stop at 0.
    const double W = std::max(0, box.width());
    const double H = std::max(0, box.height());
    const bool hasDelta = m_data.delta.has_value();
    // A first estimate of the caption's height, larger when the weigh-in lines are shown. The
    // layouts size the panes with it and then correct them by the measured height.
    const double c = px(m_data.metrics ? 92 : 32);
    if (m_data.layout == CompareLayout::side) layoutSide(box, W, H, hasDelta, c);
    else if (m_data.layout == CompareLayout::stacked) layoutStacked(box, W, H, hasDelta, c);
    else layoutOverlay(box, W, H, hasDelta);
    // The drawing covers the whole padded stage and not one photo, so strokes can run over
    // captions and gaps.
    m_ink->setGeometry(box);
    // Rebuilt captions are added on top of the older children, so the ink must be raised again to
    // stay above them.
    m_ink->raise();
    // The stage paints the shadows from the panes' geometry, so moved panes need a repaint here.
    update();
}

void CompareStage::layoutSide(const QRect& box, double W, double H, bool hasDelta, double c) {
    // From this width the difference stands between the photos; below it moves to a row
    // underneath, and the gap shrinks from 136 to 10.
    const bool column = hasDelta && W >= px(640);
    const double m = px(column ? 136 : 10);
    const double r = hasDelta && !column ? px(66) : 0;
    const double k = (W - m) / 2;
    QSizeF pane = fitComparePane(k, H - px(8) - c - r);
    // A caption may be up to 80 wider than its photo but not wider than its half. With a half of
    // 432 and a pane 300 wide the cell is 380.
    const double cell = std::min(k, pane.width() + px(80));
    // Both captions get the taller one's height, so they start and end level even when only one
    // wraps.
    const int capH = std::max(cmpHeightAt(m_beforeCaption, int(cell)), cmpHeightAt(m_afterCaption, int(cell)));
    const int rowH = hasDelta && !column ? cmpHeightAt(m_deltaRow, int(W)) : 0;
    double total = pane.height() + px(8) + capH + (rowH ? px(12) + rowH : 0);
    // The real captions can be taller than the estimate, and the panes give up the excess. With a
    // 300x400 pane, a total of 500 and room for 470, the height becomes 370 and the width 277.5.
    // The cells keep their width, so the measured caption heights still hold.
    if (total > H && pane.height() > 0) {  // scaled down to fit, never up
        const double h = std::max(0.0, pane.height() - (total - H));
        pane = QSizeF(h * 3 / 4, h);
        total = H;
    }
    const double rowW = 2 * cell + m;
    const double x0 = box.x() + (W - rowW) / 2;
    // Spare height is split above and below; if the texts alone exceed the room, the content
    // starts at the top.
    const double y0 = box.y() + std::max(0.0, (H - total) / 2);
    m_beforePane->setGeometry(QRectF(x0 + (cell - pane.width()) / 2, y0, pane.width(), pane.height()).toRect());
    m_afterPane->setGeometry(QRectF(x0 + cell + m + (cell - pane.width()) / 2, y0, pane.width(), pane.height()).toRect());
    // The column is as tall as the panes, and its own stretches centre the text beside them.
    if (column && m_deltaColumn) m_deltaColumn->setGeometry(QRectF(x0 + cell, y0, m, pane.height()).toRect());
    const double capY = y0 + pane.height() + px(8);
    m_beforeCaption->setGeometry(QRectF(x0, capY, cell, capH).toRect());
    m_afterCaption->setGeometry(QRectF(x0 + cell + m, capY, cell, capH).toRect());
    if (rowH && m_deltaRow) m_deltaRow->setGeometry(QRectF(box.x(), capY + capH + px(12), W, rowH).toRect());
    showOnly(true, false, column, rowH > 0);
}

void CompareStage::layoutStacked(const QRect& box, double W, double H, bool hasDelta, double c) {
    const double d = px(hasDelta ? 58 : 12);
    // Each pane gets half of what the gap and two captions leave. With H = 800, a difference and
    // no weigh-ins, taking px as 1:1, that is (800 - 58 - 80) / 2 = 331.
    QSizeF pane = fitComparePane(W, (H - d - 2 * (c + px(8))) / 2);
    // At least 360 wide so the weigh-in line wraps less under a narrow photo, yet never wider than
    // the stage.
    const double capW = std::min(W, std::max(pane.width() + px(80), double(px(360))));
    const int capH = std::max(cmpHeightAt(m_beforeCaption, int(capW)), cmpHeightAt(m_afterCaption, int(capW)));
    const int rowH = hasDelta ? cmpHeightAt(m_deltaRow, int(W)) : 0;
    const double middle = hasDelta ? px(12) + rowH + px(12) : px(12);
    double total = 2 * (pane.height() + px(8) + capH) + middle;
    if (total > H && pane.height() > 0) {
        // Two panes share the excess, so each loses half: 30 too many takes 15 from each.
        const double h = std::max(0.0, pane.height() - (total - H) / 2);
        pane = QSizeF(h * 3 / 4, h);
        total = H;
    }
    const double cx = box.x() + W / 2;
    double y = box.y() + std::max(0.0, (H - total) / 2);
    m_beforePane->setGeometry(QRectF(cx - pane.width() / 2, y, pane.width(), pane.height()).toRect());
    y += pane.height() + px(8);
    m_beforeCaption->setGeometry(QRectF(cx - capW / 2, y, capW, capH).toRect());
    y += capH;
    if (hasDelta && m_deltaRow) {
        m_deltaRow->setGeometry(QRectF(box.x(), y + px(12), W, rowH).toRect());
        // The middle gap already includes the row's height and the 12 on both sides, so the second
        // photo starts right after it.
        y += middle;
    } else {
        y += px(12);
    }
    m_afterPane->setGeometry(QRectF(cx - pane.width() / 2, y, pane.width(), pane.height()).toRect());
    y += pane.height() + px(8);
    m_afterCaption->setGeometry(QRectF(cx - capW / 2, y, capW, capH).toRect());
    showOnly(true, false, false, hasDelta);
}

void CompareStage::layoutOverlay(const QRect& box, double W, double H, bool hasDelta) {
    const double rowW = std::min(W, double(px(640)));
    // The column appears from 520 here, earlier than side by side, because it stands between the
    // captions and takes no width from the photo.
    const bool column = hasDelta && W >= px(520);
    const double middle = column ? px(12) + px(136) + px(12) : px(12);
    // With W = 700 and a column, taking px as 1:1, the row is 640 wide and the middle 160, which
    // leaves 240 for each caption. A very narrow stage stops at 0.
    const double capW = std::max(0.0, (rowW - middle) / 2);
    const int capH = std::max(cmpHeightAt(m_beforeCaption, int(capW)), cmpHeightAt(m_afterCaption, int(capW)));
    const int colH = column && m_deltaColumn ? m_deltaColumn->sizeHint().height() : 0;
    // The captions and the column share one row, so the taller of them sets its height.
    const int rowsH = std::max(capH, colH);
    const int deltaRowH = hasDelta && !column ? cmpHeightAt(m_deltaRow, int(W)) : 0;
    const double below = px(10) + rowsH + (deltaRowH ? px(10) + deltaRowH : 0);
    // The texts below are measured first and the frame takes what remains, so no later correction
    // is needed as in the other two layouts.
    const double avail = std::max(0.0, H - below);
    double fh = avail;
    double fw = fh * 3 / 4;
    // The frame keeps 3:4 from whichever side is short. 600 of height gives 450x600, but with W =
    // 360 it becomes 360x480.
    if (fw > W) {
        fw = W;
        fh = fw * 4 / 3;
    }
    const double top = box.y() + (avail - fh) / 2;
    m_overlay->setGeometry(QRectF(box.x() + (W - fw) / 2, top, fw, fh).toRect());
    const double rowX = box.x() + (W - rowW) / 2;
    // Counted from the available height and not from the frame, so the captions stay at the bottom
    // while a frame limited by width is centred above them.
    const double rowY = box.y() + avail + px(10);
    m_beforeCaption->setGeometry(QRectF(rowX, rowY, capW, capH).toRect());
    // Placed from the row's right end, so its right-aligned text ends where the row does.
    m_afterCaption->setGeometry(QRectF(rowX + rowW - capW, rowY, capW, capH).toRect());
    if (column && m_deltaColumn) m_deltaColumn->setGeometry(QRectF(rowX + capW + px(12), rowY, px(136), colH).toRect());
    if (deltaRowH && m_deltaRow) m_deltaRow->setGeometry(QRectF(box.x(), rowY + rowsH + px(10), W, deltaRowH).toRect());
    showOnly(false, true, column, deltaRowH > 0);
}
