/*
 * Paints the desk's lists of documents, subscriptions and membership cards, either as tiles or as
 * the lines of a four-column table. Rows arrive as JSON objects through DocsListModel::setRows,
 * which stores them with their mode; the delegate then turns a row into a TileLook or TableCells
 * on each paint and draws it by hand, with no widget per row. The model's reset also drives the
 * view's height when it is fitted to its content. DocsTable wraps the wide view with column titles
 * and an empty state, and its setContent switches between the two. Clicks leave through the view's
 * onRowClicked, which receives the row's whole object.
 */
#include "screens/desk/staff_documents_list.h"
#include "l10n/status_words.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "utils/date_format_pref.h"
#include "widgets/layout.h"
#include "widgets/painted_list_setup.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using staff_docs::Mode;

// Replaces the alpha instead of multiplying it, so a colour that was already translucent ends at
// exactly `a`. The colour is taken by value and the caller's own stays as it was.
QColor listAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

QColor listNeutral() {
    return ClientColors::isLight() ? listAlpha(Qt::black, 0.40) : listAlpha(Qt::white, 0.33);
}
QColor listPrimaryInk() { return ClientColors::isLight() ? QColor(0xFF141414) : QColor(0xFFF5F5F5); }
QColor listSecondaryInk() { return ClientColors::isLight() ? listAlpha(Qt::black, 0.60) : listAlpha(Qt::white, 0.55); }

QFont listFont(double size, int weight) { return ui::TextStyle::of(size, weight).font(); }

// Text cut with an ellipsis into the box, vertically centred.
void listText(QPainter& p, const QRectF& box, const QString& text, double size, int weight, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    // One font object both measures and draws. With two different fonts the ellipsis would be cut
    // for the wrong width.
    const QFont f = listFont(size, weight);
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, align, QFontMetricsF(f).elidedText(text, Qt::ElideRight, box.width()));
}

// Full width before any ellipsis; listBadge and paintLine size their pills from it, so size and
// weight must be those the text is later drawn with.
double listTextWidth(const QString& text, double size, int weight) {
    return QFontMetricsF(listFont(size, weight)).horizontalAdvance(text);
}

// A rounded label: the colour at `fill` behind the text in the colour; drawn
// over `under` (what lies beneath, opaque) right-aligned ending at `right`;
// answers its left edge.
double listBadge(QPainter& p, const QColor& under, double right, double centreY, const QString& text, const QColor& color,
                 double fill = 0.15, std::optional<AppGlyph> glyph = std::nullopt, bool dot = false) {
    // The width is the text, a pad on both sides and the icon's slot. With pxF leaving numbers
    // unchanged, a 40 wide text with a glyph gives 40 + 16 + 14 = 70, so a badge ending at 300
    // starts at 230. A glyph wins over the dot when both are asked for.
    const double pad = pxF(8);
    const double iconW = glyph ? pxF(14) : dot ? pxF(11) : 0;
    const double w = listTextWidth(text, 11, 600) + 2 * pad + iconW;
    const double h = pxF(22);
    const QRectF box(right - w, centreY - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(listAlpha(color, fill));
    p.drawRoundedRect(box, pxF(6), pxF(6));
    // The tone as it reads on its own tint (the yellows darkened in the light
    // look), over the tile's card too, which is lighter than the page in the dark one.
    const QColor ink = colors::legibleOn(text_inks::badgeInk(color, fill), colors::over(listAlpha(color, fill), under),
                                         text_inks::kTextContrast + 0.1);
    double x = box.left() + pad;
    if (glyph) {
        paintGlyph(p, QRectF(x, centreY - pxF(6), pxF(12), pxF(12)), *glyph, ink);
        x += iconW;
    } else if (dot) {
        p.setBrush(color);
        p.drawEllipse(QPointF(x + pxF(2.5), centreY), pxF(2.5), pxF(2.5));
        x += iconW;
    }
    // What remains after the pads and the icon is exactly the measured text width. The extra unit
    // keeps rounding from putting an ellipsis on a label that fits.
    listText(p, QRectF(x, box.top(), box.right() - x - pad + pxF(1), h), text, 11, 600, ink);
    return box.left();
}

// A tone's initial on the tone's own tint over `under`: the shade that reads there.
QColor initialInk(const QColor& color, double tint, const QColor& under) {
    // The tint is flattened over the opaque `under` first, because contrast can only be judged
    // against the colour that really ends up behind the letter. The 0.1 keeps the result a little
    // above the threshold.
    return colors::legibleOn(text_inks::badgeInk(color, tint), colors::over(listAlpha(color, tint), under), text_inks::kTextContrast + 0.1);
}

// Only the round avatar uses `color` and `under`; the square one has the primary gradient with a
// white initial.
void listAvatar(QPainter& p, const QRectF& box, const QString& name, bool round, const QColor& color, const QColor& under) {
    p.setPen(Qt::NoPen);
    if (round) {
        p.setBrush(listAlpha(color, 0.18));
        p.drawEllipse(box);
        listText(p, box, staff_docs::initialOf(name), 15, 700, initialInk(color, 0.18, under), Qt::AlignCenter);
        return;
    }
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, AppColors::primary());
    g.setColorAt(1, listAlpha(AppColors::primary(), 0.6));
    p.setBrush(g);
    p.drawRoundedRect(box, pxF(10), pxF(10));
    listText(p, box, staff_docs::initialOf(name), 16, 700, Qt::white, Qt::AlignCenter);
}

// Shares its name with the painting function above; the arguments decide which one is called. This
// one reads a field of a row as text.
QString listText(const QJsonObject& o, const char* key) { return staff_docs::textOf(o.value(QLatin1StringView(key))); }

// What a narrow tile shows, worked out from its row.
struct TileLook {
    // The four line lists run in parallel: entry i of each describes the same line, and paintTile
    // indexes them together. Add lines through tileLine, which appends to all four at once.
    QString name;
    QStringList lines;            // under the name, each with its colour, size and weight
    QList<QColor> lineColors;
    QList<double> lineSizes;
    QList<int> lineWeights;
    QList<std::pair<QString, QColor>> badges;  // right side, in order left to right
    std::optional<AppGlyph> firstBadgeIcon;     // the waiver badge's document icon
    bool chevron = false;
    QString pill;                 // "Carica", "Rinnova", "Emetti"
    bool roundAvatar = false;
    // Left invalid unless the mode sets it; paintTile then falls back to the primary colour.
    QColor avatarColor;
};

void tileLine(TileLook& t, const QString& text, const QColor& c, double size, int weight = 500) {
    t.lines << text;
    t.lineColors << c;
    t.lineSizes << size;
    t.lineWeights << weight;
}

// Matches the exact status words; any other value gets its label from status_words in the neutral
// tone.
void tileStatusBadge(TileLook& t, const QString& status) {
    if (status == QLatin1String("valid")) t.badges.append({QStringLiteral("Valido"), ClientColors::success()});
    else if (status == QLatin1String("expiring")) t.badges.append({QStringLiteral("In scadenza"), ClientColors::warning()});
    else if (status == QLatin1String("expired")) t.badges.append({QStringLiteral("Scaduto"), ClientColors::danger()});
    else t.badges.append({status_words::label(status), listNeutral()});
}

// Works out a tile from its row without painting. Both paintTile and rowTexts call it, so what is
// drawn and what is reported come from the same choices.
TileLook tileLook(Mode mode, const QJsonObject& row) {
    TileLook t;
    t.name = staff_docs::displayName(row);
    if (mode == Mode::documents) {
        const std::optional<QJsonObject> c = staff_docs::certificateOf(row);
        // The waiver's badge must be appended before the certificate's: paintTile gives
        // firstBadgeIcon to the badge at index 0, whichever that is.
        if (row.value(QLatin1StringView("waiver")).isObject()) {
            t.badges.append({QStringLiteral("Liberatoria"), QColor(staff_docs::kAmber)});
            t.firstBadgeIcon = AppIcons::document;
        }
        if (c) {
            const QString file = listText(*c, "filename");
            tileLine(t, file.isEmpty() ? QStringLiteral("Certificato") : file, listSecondaryInk(), 12);
            const QJsonValue expiry = c->value(QLatin1StringView("expiration_date"));
            // A null or absent date adds no line, and the tile's text block becomes shorter and
            // stays centred.
            if (!expiry.isNull() && !expiry.isUndefined())
                tileLine(t, QStringLiteral("Scadenza: ") + staff_docs::expiryCellText(staff_docs::textOf(expiry)), listSecondaryInk(), 11);
            // Approval is looked at before validity: a certificate with approval "pending" and
            // status "expired" shows "Da verificare", and its status appears only once approval is
            // neither pending nor rejected.
            const QString approval = listText(*c, "approval_status");
            if (approval == QLatin1String("pending")) t.badges.append({QStringLiteral("Da verificare"), QColor(staff_docs::kAmber)});
            else if (approval == QLatin1String("rejected")) t.badges.append({QStringLiteral("Rifiutato"), ClientColors::danger()});
            else tileStatusBadge(t, listText(*c, "status"));
            // A tile with a certificate gets the chevron, one without gets the "Carica" pill,
            // never both.
            t.chevron = true;
        } else {
            tileLine(t, QStringLiteral("Nessun certificato"), ClientColors::warningText(), 12);
            t.pill = QStringLiteral("Carica");
        }
    } else if (mode == Mode::subscriptions) {
        // The bucket decides one colour that serves both the avatar and the status line, so the
        // two agree.
        const staff_docs::BucketLook look = staff_docs::bucketLook(listText(row, "bucket"));
        t.roundAvatar = true;
        t.avatarColor = look.color;
        const QJsonValue plan = row.value(QLatin1StringView("plan_name"));
        tileLine(t, plan.isNull() || plan.isUndefined() ? QStringLiteral("Nessun piano") : staff_docs::textOf(plan),
                 listSecondaryInk(), 12);
        tileLine(t, staff_docs::subStatusLine(row), look.color, 11, 600);
        t.pill = QStringLiteral("Rinnova");
    } else {
        const std::optional<QJsonObject> card = staff_docs::cardOf(row);
        if (card) {
            tileLine(t, staff_docs::cardTileLine(*card), listSecondaryInk(), 12);
            const QString expiry = listText(*card, "expiry_date");
            if (!expiry.isEmpty()) tileLine(t, QStringLiteral("Scade il ") + expiry, listSecondaryInk(), 11);
            // A count that can't be read as a whole number is passed on as 0.
            const QString more = staff_docs::moreDisciplines(
                staff_docs::wholeOf(row.value(QLatin1StringView("tessera_count"))).value_or(0));
            if (!more.isEmpty()) tileLine(t, more, AppColors::primary(), 10, 600);
            const QString status = listText(*card, "status");
            if (status == QLatin1String("pending")) t.badges.append({QStringLiteral("Da verificare"), QColor(staff_docs::kAmber)});
            else tileStatusBadge(t, status);
            t.chevron = true;
        } else {
            tileLine(t, QStringLiteral("Nessuna tessera"), ClientColors::warningText(), 12);
            t.pill = QStringLiteral("Emetti");
        }
    }
    return t;
}

void paintTile(QPainter& p, const QRect& rect, Mode mode, const QJsonObject& row, bool hovered) {
    const TileLook t = tileLook(mode, row);
    // The row's rectangle includes the space between cards, so the card stops 8 short of its
    // bottom. mouseReleaseEvent leaves out the same strip; change both together.
    const QRectF card = QRectF(rect).adjusted(0, 0, 0, -pxF(8));
    p.setPen(QPen(ClientColors::fg(hovered ? 0.14 : 0.08), pxF(0.8)));
    const QColor cardFill = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::fg(hovered ? 0.06 : 0.035);
    p.setBrush(cardFill);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
    // In the dark look the card's fill is translucent, so it is flattened over the page to get the
    // opaque colour the inks are chosen against.
    const QColor under = colors::over(cardFill, ClientColors::background());
    const double pad = pxF(14);
    const QRectF avatar(card.left() + pad, card.center().y() - pxF(20), pxF(40), pxF(40));
    listAvatar(p, avatar, t.name, t.roundAvatar, t.avatarColor.isValid() ? t.avatarColor : AppColors::primary(), under);
    // Right side: chevron or pill, then badges leftwards.
    double right = card.right() - pad;
    const double cy = card.center().y();
    if (t.chevron) {
        paintGlyph(p, QRectF(right - pxF(16), cy - pxF(8), pxF(16), pxF(16)), AppIcons::chevronRight, ClientColors::fg(0.35));
        right -= pxF(24);
    }
    if (!t.pill.isEmpty()) {
        const std::optional<AppGlyph> icon = mode == Mode::documents   ? std::optional<AppGlyph>(AppIcons::update)
                                             : mode == Mode::subscriptions ? std::optional<AppGlyph>(AppIcons::redo)
                                                                           : std::optional<AppGlyph>(AppIcons::cardEdit);
        right = listBadge(p, under, right, cy, t.pill, AppColors::primary(), 0.15, icon) - pxF(8);
    }
    // Badges are placed from the right edge, so the list is walked backwards to make them read in
    // their order from left to right.
    for (qsizetype i = t.badges.size() - 1; i >= 0; --i) {
        const auto& [text, color] = t.badges.at(i);
        // A badge without a label still paints its tint, as wide as the two pads, and takes its
        // place in the row.
        if (text.isEmpty()) {
            right = listBadge(p, under, right, cy, QString(), color) - pxF(6);
            continue;
        }
        right = listBadge(p, under, right, cy, text, color, 0.15, i == 0 ? t.firstBadgeIcon : std::nullopt) - pxF(6);
    }
    // Middle: name over the lines.
    const double left = avatar.right() + pxF(12);
    // Whatever the badges have used, the text keeps at least 40 units, enough for the start of a
    // name before its ellipsis.
    const double width = std::max(pxF(40), right - left - pxF(4));
    // The block is the name's 20 plus size + 5 for each line, centred on the card. Lines of 12 and
    // 11 give 20 + 17 + 16 = 53, so the name starts 26.5 above the middle.
    double total = pxF(20);
    for (double s : t.lineSizes) total += pxF(s + 5);
    double y = cy - total / 2;
    listText(p, QRectF(left, y, width, pxF(20)), t.name, mode == Mode::subscriptions ? 15 : 14, mode == Mode::subscriptions ? 700 : 600,
             listPrimaryInk());
    y += pxF(20);
    for (qsizetype i = 0; i < t.lines.size(); ++i) {
        // Must be the same height as counted in `total`, or the block would no longer be centred.
        const double h = pxF(t.lineSizes.at(i) + 5);
        // A status tone ("In Scadenza · 3 giorni rimasti" in orange) in its shade that reads on the card.
        const QColor ink = colors::legibleOn(t.lineColors.at(i), under, text_inks::kTextContrast + 0.1);
        listText(p, QRectF(left, y, width, h), t.lines.at(i), t.lineSizes.at(i), t.lineWeights.at(i), ink);
        y += h;
    }
}

// The switch has no default: a mode added to the enum without a case here would reach the end and
// give empty cells.
staff_docs::TableCells cellsOf(Mode mode, const QJsonObject& row) {
    switch (mode) {
    case Mode::documents: return staff_docs::docCells(row);
    case Mode::subscriptions: return staff_docs::subCells(row);
    case Mode::tesseramenti: return staff_docs::cardCells(row);
    }
    return {};
}

// The x of each cell (weights 4, 5, 3, 3) inside 14 px side margins.
std::array<QRectF, 4> tableCells(const QRectF& line) {
    // The weights add up to 15, the divisor below. With pxF leaving numbers unchanged, a 328 wide
    // line has 300 inside its margins, giving cells of 80, 100, 60 and 60 that start at 14, 94,
    // 194 and 254. DocsTable's header repeats these weights and margins to stand over the cells,
    // so change them together.
    static const double weights[] = {4, 5, 3, 3};
    const double inner = line.width() - 2 * pxF(14);
    std::array<QRectF, 4> out;
    double x = line.left() + pxF(14);
    for (int i = 0; i < 4; ++i) {
        const double w = inner * weights[i] / 15.0;
        out[i] = QRectF(x, line.top(), w, line.height());
        x += w;
    }
    return out;
}

void paintLine(QPainter& p, const QRect& rect, Mode mode, const QJsonObject& row, bool hovered) {
    const staff_docs::TableCells c = cellsOf(mode, row);
    const QRectF line(rect);
    const QColor tableFill = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    // The hover tint is flattened too, so the initial and the pill are inked for the background
    // the line has at that moment.
    const QColor under = hovered ? colors::over(ClientColors::fg(0.04), tableFill) : tableFill;
    if (hovered) p.fillRect(line, ClientColors::fg(0.04));
    p.fillRect(QRectF(line.left(), line.bottom() - pxF(0.5) + 1, line.width(), pxF(0.5)), ClientColors::fg(0.08));
    const auto cells = tableCells(line.adjusted(0, pxF(10), 0, -pxF(10)));
    // Client.
    const QColor avatarColor = c.avatarColor.isValid() ? c.avatarColor : AppColors::primary();
    const QRectF av(cells[0].left(), line.center().y() - pxF(15), pxF(30), pxF(30));
    p.setPen(Qt::NoPen);
    p.setBrush(listAlpha(avatarColor, 0.18));
    p.drawRoundedRect(av, pxF(8.4), pxF(8.4));
    listText(p, av, staff_docs::initialOf(c.name), 12.6, 700, initialInk(avatarColor, 0.18, under), Qt::AlignCenter);
    // The name starts 10 after the avatar and stops 8 before the next cell: the 18 taken off is
    // both gaps. For a cell from 14 to 94 the avatar ends at 44 and the name runs from 54 to 86.
    const QRectF nameBox(av.right() + pxF(10), cells[0].top(), cells[0].right() - av.right() - pxF(18), cells[0].height());
    if (c.under.isEmpty()) {
        listText(p, nameBox, c.name, 13, 600, listPrimaryInk());
    } else {
        // With a second text the box is split in half: the name sits at the bottom of the upper
        // half and the other at the top of the lower, so they meet at the line's middle.
        listText(p, nameBox.adjusted(0, 0, 0, -nameBox.height() / 2), c.name, 13, 600, listPrimaryInk(),
                 Qt::AlignLeft | Qt::AlignBottom);
        listText(p, nameBox.adjusted(0, nameBox.height() / 2, 0, 0), c.under, 10, 600, AppColors::primary(),
                 Qt::AlignLeft | Qt::AlignTop);
    }
    listText(p, cells[1].adjusted(0, 0, -pxF(10), 0), c.details, 12, 500,
             c.detailsWarn ? ClientColors::warningText() : listSecondaryInk());
    listText(p, cells[2].adjusted(0, 0, -pxF(10), 0), staff_docs::expiryCellText(c.expiry), 12, 600, staff_docs::expiryInk(c.expiryTone));
    // The pill, aligned left in its cell.
    const double pillW = listTextWidth(c.pillLabel, 11, 600) + pxF(16) + pxF(11);
    listBadge(p, under, cells[3].left() + std::min(pillW, cells[3].width()), line.center().y(), c.pillLabel, c.pillColor, 0.14,
              std::nullopt, true);
}

// Draws straight from the model's rows, not through data(), and asks the view which of the two
// looks applies. The view is its parent, so the pointer stays valid as long as the delegate lives.
class DocsRowDelegate : public QStyledItemDelegate {
public:
    DocsRowDelegate(DocsListView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* model = m_view->rowsModel();
        if (index.row() < 0 || index.row() >= model->rows().size()) return;
        // The view uses one painter for all its rows; without save and restore, the pen, brush and
        // antialiasing set here would carry over to the next one.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool hovered = option.state & QStyle::State_MouseOver;
        if (m_view->wide()) paintLine(*p, option.rect, model->mode(), model->rows().at(index.row()), hovered);
        else paintTile(*p, option.rect, model->mode(), model->rows().at(index.row()), hovered);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Only the height matters in practice, since a vertical list stretches its rows to the
        // viewport. It has to be the same for every row, because the view is set to uniform item
        // sizes.
        return {px(300), px(m_view->wide() ? DocsListView::kLineHeight : DocsListView::kTileHeight)};
    }

private:
    DocsListView* m_view;
};

}  // namespace

namespace staff_docs {

// Only a ten-character ISO date is reformatted, such as "2026-12-19". Anything else, including an
// empty text, one with a time or an impossible day like "2026-02-30", comes back unchanged.
QString expiryCellText(const QString& expiry) {
    const QDate day = expiry.size() == 10 ? QDate::fromString(expiry, Qt::ISODate) : QDate();
    return day.isValid() ? formatDisplayDate(day) : expiry;
}

QColor expiryInk(Tone tone) {
    switch (tone) {
    case Tone::warning: return text_inks::readableInk(ClientColors::warning());
    case Tone::danger: return text_inks::readableInk(ClientColors::danger());
    case Tone::secondary: break;
    }
    return listSecondaryInk();
}

}  // namespace staff_docs

// ---- model ----

int DocsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Display and accessible text are the client's name, which lets assistive tools read a row that
// exists only as paint. RowRole hands out the whole object.
QVariant DocsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QJsonObject& row = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return staff_docs::displayName(row);
    if (role == RowRole) return row;
    return {};
}

// Mode and rows change inside one reset, so the view never paints rows of one mode with the look
// of another. The reset's end also triggers the view's fit().
void DocsListModel::setRows(staff_docs::Mode mode, QList<QJsonObject> rows) {
    beginResetModel();
    m_mode = mode;
    m_rows = std::move(rows);
    endResetModel();
}

// ---- view ----

DocsListView::DocsListView(bool wide, QWidget* parent) : QListView(parent), m_model(new DocsListModel(this)), m_wide(wide) {
    setObjectName(wide ? QStringLiteral("docsTableRows") : QStringLiteral("docsTiles"));
    setModel(m_model);
    setItemDelegate(new DocsRowDelegate(this));
    // Lets the view measure one row and reuse the result, which holds because sizeHint doesn't
    // depend on the row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events would come only while a button is held, and mouseMoveEvent
    // couldn't refresh the hover look.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAttribute(Qt::WA_Hover);
    ui::clearScrollBackground(this);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { fit(); });
    setAccessibleName(QStringLiteral("Documenti"));
    // Hands over the same opening action as a mouse click. For tiles, the 14 and the bottom 8 are
    // the card's corner radius and gap from paintTile.
    painted_list::openRows(this, {[this](const QModelIndex& index) {
                                      if (index.row() < m_model->rows().size() && onRowClicked) onRowClicked(m_model->rows().at(index.row()));
                                  },
                                  wide ? 8.0 : 14.0, wide ? QMarginsF(2, 2, 2, 2) : QMarginsF(0, 0, 0, 8)});
}

// When fitted, the view is as tall as all its rows and shows no scroll bar, leaving the scrolling
// to whatever contains it.
void DocsListView::setFitsContent(bool fits) {
    m_fits = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fit();
}

void DocsListView::fit() {
    if (!m_fits) return;
    // The row height is scaled first and then multiplied, as sizeHint does, so rounding can't add
    // up over many rows. An empty list is 2 high.
    setFixedHeight(px(kTileHeight) * int(m_model->rows().size()) + 2);
}

// Gives a row's texts before any ellipsis, in reading order. In the wide look the expiry is the
// stored value, while paintLine shows it through expiryCellText. A row out of range gives an empty
// list.
QStringList DocsListView::rowTexts(int row) const {
    if (row < 0 || row >= m_model->rows().size()) return {};
    const QJsonObject& r = m_model->rows().at(row);
    if (m_wide) {
        const staff_docs::TableCells c = cellsOf(m_model->mode(), r);
        QStringList out{c.name};
        if (!c.under.isEmpty()) out << c.under;
        out << c.details << c.expiry << c.pillLabel;
        return out;
    }
    const TileLook t = tileLook(m_model->mode(), r);
    QStringList out{t.name};
    out << t.lines;
    for (const auto& b : t.badges) out << b.first;
    if (!t.pill.isEmpty()) out << t.pill;
    return out;
}

void DocsListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // The base class has already handled the release; from here on only a left click on an
    // existing row opens something.
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() >= m_model->rows().size()) return;
    if (!m_wide && event->position().y() > visualRect(index).bottom() - px(8)) return;  // the gap under a card
    if (onRowClicked) onRowClicked(m_model->rows().at(index.row()));
}

void DocsListView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    // The hover look is painted by the delegate, so the whole viewport is repainted to clear the
    // row just left as well as to mark the new one.
    viewport()->update();
}

void DocsListView::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    viewport()->update();
}

void DocsListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A QListView in its default resize mode keeps the old item layout when resized; laying out
    // again gives the rows the new width.
    doItemsLayout();
}

// ---- table frame ----

DocsEmptyLook docsEmptyLook(staff_docs::Mode mode) {
    // The icon names are keys for docsEmptyGlyph below; a name it doesn't know ends up as the
    // document glyph.
    switch (mode) {
    case Mode::documents: return {QStringLiteral("document"), QStringLiteral("Nessun documento trovato")};
    case Mode::subscriptions: return {QStringLiteral("wallet"), QStringLiteral("Nessun abbonamento trovato")};
    case Mode::tesseramenti: return {QStringLiteral("card"), QStringLiteral("Nessuna tessera trovata")};
    }
    return {};
}

QStringList docsTableHeaders(staff_docs::Mode mode) {
    // Titles follow the order of the cells in paintLine: client, details, expiry, state.
    // setContent reads exactly four, and a missing one would be left blank.
    switch (mode) {
    case Mode::documents: return {QStringLiteral("CLIENTE"), QStringLiteral("FILE"), QStringLiteral("SCADENZA"), QStringLiteral("STATO")};
    case Mode::subscriptions:
        return {QStringLiteral("CLIENTE"), QStringLiteral("PIANO"), QStringLiteral("SCADENZA"), QStringLiteral("STATO")};
    case Mode::tesseramenti:
        return {QStringLiteral("CLIENTE"), QStringLiteral("EPS / DISCIPLINA"), QStringLiteral("SCADENZA"), QStringLiteral("STATO")};
    }
    return {};
}

namespace {

// The empty state's glyph by name.
AppGlyph docsEmptyGlyph(const QString& name) {
    if (name == QLatin1String("wallet")) return AppIcons::wallet;
    if (name == QLatin1String("card")) return AppIcons::cardEdit;
    return AppIcons::documentText;
}

// Replaces QLabel's painting altogether, so text or a pixmap set on it wouldn't show. The colour
// is read at each paint and follows the current look.
class DocsGlyphLabel : public QLabel {
public:
    using QLabel::QLabel;
    AppGlyph glyph = AppIcons::documentText;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlyph(p, QRectF(rect()), glyph, ClientColors::fg(0.18));
    }
};

}  // namespace

DocsTable::DocsTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("docsTable"));
    // The order of adding matters: the table becomes page 0 and the empty state page 1, the
    // numbers setContent and showsEmpty rely on.
    m_stack = new QStackedLayout(this);
    auto* table = new QWidget(this);
    auto* column = new QVBoxLayout(table);
    // The one pixel margin keeps the children off the border that paintEvent draws around the
    // table.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_header = new QWidget(table);
    m_header->setObjectName(QStringLiteral("docsTableHeader"));
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(px(14), px(10), px(14), px(10));
    head->setSpacing(0);
    static const int weights[] = {4, 5, 3, 3};
    for (int i = 0; i < 4; ++i) {
        ui::TextStyle s = ui::TextStyle::of(10, 700, listNeutral());
        s.letterSpacing = 0.5;
        QLabel* title = ui::text(QString(), s, m_header);
        title->setObjectName(QStringLiteral("docsTableTitle"));
        head->addWidget(title, weights[i]);
        m_titles << title;
    }
    column->addWidget(m_header);
    column->addWidget(ui::hairline());
    m_view = new DocsListView(true, table);
    column->addWidget(m_view, 1);
    m_stack->addWidget(table);
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("docsTableEmpty"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, px(48), 0, px(48));
    empty->setSpacing(px(10));
    empty->addStretch();
    auto* icon = new DocsGlyphLabel(m_empty);
    icon->setFixedSize(px(44), px(44));
    // setContent casts this member back to DocsGlyphLabel without a check, so it must always hold
    // one.
    m_emptyIcon = icon;
    empty->addWidget(icon, 0, Qt::AlignHCenter);
    m_emptyText = ui::text(QString(), ui::TextStyle::of(13, 500, listNeutral()), m_empty);
    m_emptyText->setObjectName(QStringLiteral("docsEmptyText"));
    empty->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    empty->addStretch();
    m_stack->addWidget(m_empty);
}

// Brings titles, empty state and rows to the same mode in one call, so a change of mode can't
// leave the titles of the previous one.
void DocsTable::setContent(staff_docs::Mode mode, QList<QJsonObject> rows) {
    const QStringList titles = docsTableHeaders(mode);
    for (int i = 0; i < 4; ++i) m_titles.at(i)->setText(titles.value(i));
    const DocsEmptyLook empty = docsEmptyLook(mode);
    static_cast<DocsGlyphLabel*>(m_emptyIcon)->glyph = docsEmptyGlyph(empty.icon);
    m_emptyText->setText(empty.text);
    // Read before the rows are moved into the model; afterwards the list here can't be relied on
    // to tell whether there were any.
    const bool none = rows.isEmpty();
    m_view->rowsModel()->setRows(mode, std::move(rows));
    m_stack->setCurrentIndex(none ? 1 : 0);
}

// False before the first setContent too, since a stacked layout starts on the first page added.
bool DocsTable::showsEmpty() const { return m_stack->currentIndex() == 1; }
QString DocsTable::emptyText() const { return m_emptyText->text(); }

void DocsTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ClientColors::fg(0.08), pxF(0.5)));
    // This fill must match tableFill in paintLine, which takes it as the background when choosing
    // readable inks for the rows.
    p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
}
