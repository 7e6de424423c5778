/*
 * Turns workout, split and diet data in JSON into A4 PDF bytes, and a short list of lines into a
 * square card as PNG. The asynchronous entry points fetch pictures first, then hand plain copies
 * of everything to a worker, where a synchronous render function draws the document through
 * writePdf and a DocFlow. DocFlow carries one shared position, y, down the pages: a block measures
 * itself, asks fit for room, draws at y and moves y on. The picture fetchers and the draw hook are
 * process-wide slots. A missing picture is tolerated, while a failing PDF writer or rasteriser
 * raises PlanExportError.
 */
#include "services/plan_export_service.h"

#include "config/api_config.h"
#include "config/app_links.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/ordered_worker.h"
#include "utils/calendar_names.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPointer>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <vector>

#include <qcoro/qcoronetworkreply.h>

namespace plan_export_detail {

const QColor kAccent(0xFF, 0x37, 0x00);
const QColor kInk(0x14, 0x10, 0x0E);
const QColor kMuted(0x6B, 0x67, 0x63);
const QColor kRule(0xE4, 0xE0, 0xDC);
const QColor kCard(0xF6, 0xF4, 0xF2);
const QColor kChip(0xFD, 0xED, 0xE6);
const QColor kBackdrop(0x1A, 0x1A, 0x1A);
const QColor kRest(0x9C, 0x96, 0x91);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89. With the margin taken
// off both sides, blocks have 527.28 points of width and end at 807.89.
constexpr double kA4Width = 595.28;
constexpr double kA4Height = 841.89;
constexpr double kMargin = 34;

// The slot is a function-local static handed out by reference, so the setter writes straight into
// it. While it holds an empty function, fetchImage downloads over HTTP.
PlanExport::ImageFetcher& fetcherSlot() {
    static PlanExport::ImageFetcher fetcher;
    return fetcher;
}

// An empty function here means that no still can be had from a video: loadThumb then skips its
// second attempt.
PlanExport::VideoStillFetcher& stillSlot() {
    static PlanExport::VideoStillFetcher fetcher;
    return fetcher;
}

std::function<void()>& drawHookSlot() {
    static std::function<void()> hook;
    return hook;
}

using RenderPageFn = bool(const QByteArray&, int, int, QImage&);

// Page 1 of a PDF through the documents module's function (resolved on the UI thread).
QImage rasterWith(RenderPageFn* render, const QByteArray& pdf, int dpi) {
    // The image is handed on only when the function reports success; without a function, or on
    // failure, the answer is a null image, which the callers must test for.
    QImage image;
    if (!render || !render(pdf, 0, dpi, image)) return QImage();
    return image;
}

// Draws on the worker thread: the awaiting thread only hands the inputs over
// (plain values) and takes the bytes back. What draw throws comes back here.
QCoro::Task<QByteArray> drawOffUiThread(std::function<QByteArray()> draw) {
    // The hook is copied out of its slot on the calling thread while the job is built, so the
    // worker never reads the slot itself and a later change of it does not touch a job already
    // handed over. The hook runs before the drawing.
    std::function<QByteArray()> job = [hook = drawHookSlot(), draw = std::move(draw)] {
        if (hook) hook();
        return draw();
    };
    QByteArray bytes = co_await core::inOrderOffThread(std::move(job));
    co_return bytes;
}

// A QNetworkAccessManager may be used only on the thread it belongs to, hence one for each calling
// thread, made on first use and kept for later requests.
QNetworkAccessManager& network() {
    static thread_local QNetworkAccessManager* manager = new QNetworkAccessManager();
    return *manager;
}

// Decodes a downloaded picture on the worker thread (a photo takes a few
// milliseconds, forty of them a visible stall); none when it is no picture.
QCoro::Task<std::optional<QImage>> decodeOffUiThread(QByteArray bytes) {
    std::optional<QImage> out;
    // fetchOverHttp reports a failed download as empty bytes, so a failure ends here without
    // queueing a job on the worker.
    if (bytes.isEmpty()) co_return out;
    std::function<QImage()> job = [bytes = std::move(bytes)] { return QImage::fromData(bytes); };
    QImage image = co_await core::inOrderOffThread(std::move(job));
    // QImage::fromData answers a null image for bytes it can't decode; this turns that into none,
    // so a held value is a real picture.
    if (!image.isNull()) out = std::move(image);
    co_return out;
}

// Answers the body, or empty bytes on any network error; it does not throw for a failed request.
// The transfer timeout aborts when no bytes move for limitMs, so it bounds a stall and not the
// whole length of a slow but steady download. Redirects are followed except from https down to
// http.
QCoro::Task<QByteArray> fetchOverHttp(QString url, int limitMs) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(limitMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply can be destroyed while the coroutine is suspended; the QPointer then reads null
    // and the check after the wait stops any use of it.
    QPointer<QNetworkReply> reply = network().get(request);
    co_await reply.data();
    if (!reply) co_return QByteArray();
    // Deletion is deferred because the coroutine may be resumed from inside the reply's own
    // signal. The object stays valid until control returns to the event loop, so the error and the
    // body can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) co_return QByteArray();
    co_return reply->readAll();
}

// An installed fetcher replaces the HTTP download entirely, and its bytes take the same path
// through the worker's decoder. What a fetcher throws passes through here; _cover and loadThumb
// catch it.
QCoro::Task<std::optional<QImage>> fetchImage(QString url, int limitMs) {
    QByteArray bytes;
    if (fetcherSlot()) bytes = co_await fetcherSlot()(std::move(url), limitMs);
    else bytes = co_await fetchOverHttp(std::move(url), limitMs);
    std::optional<QImage> image = co_await decodeOffUiThread(std::move(bytes));
    co_return image;
}

// A value printed as it stands: texts as they are, whole numbers without
// decimals, other numbers in their short form, booleans by name.
QString plainText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The bound keeps the cast inside qint64 and within the range where a double holds whole
        // numbers exactly. So 3.0 prints as "3", while 2.5 goes on to the next line and prints as
        // "2.5".
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    default:
        // Arrays and objects come out as compact JSON, so a list [8,10] prints as "[8,10]" instead
        // of vanishing.
        return QString::fromUtf8(QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
                                     .toJson(QJsonDocument::Compact));
    }
}

// QJsonObject::value answers Undefined for a missing key, so a missing key and an explicit null
// count alike as absent. An empty string or a 0 counts as present.
bool present(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// A number, or a numeric text, cut to an integer; anything else 0.
qint64 truncatedNumber(const QJsonValue& v) {
    // Worked values: 90.7 and " 90.7 " both give 90, -2.9 gives -2, and "90s" gives 0 because the
    // whole text has to be a number.
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok) d = 0;
    }
    if (!std::isfinite(d)) return 0;
    d = std::trunc(d);
    if (d > 9e15) return qint64(9e15);
    if (d < -9e15) return qint64(-9e15);
    return qint64(d);
}

// Blocks measure with one docFont call and draw with another, so both must name the same size and
// weight; otherwise the measured box no longer fits the drawn text.
QFont docFont(double pt, bool bold) {
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::Helvetica, QFont::PreferOutline);
    font.setPointSizeF(pt);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setKerning(true);
    return font;
}

// One document: a writer at 72 dpi (painter units are points) and the flow
// of blocks down its pages.
class DocFlow {
public:
    // Resolution and page layout are set before the painter begins, because beginning opens the
    // first page with them. The page layout has zero margins: the painter's origin is the paper's
    // corner and the flow applies the margin itself through left, right and bottom.
    DocFlow(QIODevice* out, QSizeF pagePoints, double margin) : m_writer(out), m_margin(margin) {
        m_writer.setCreator(QStringLiteral("Movara Fit"));
        m_writer.setResolution(72);
        m_writer.setPageLayout(QPageLayout(QPageSize(pagePoints, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        if (!m_painter.begin(&m_writer)) throw PlanExportError("the PDF writer could not start");
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_page = pagePoints;
        y = margin;
    }
    // This covers the path where drawing throws: the painter is ended without reporting anything,
    // as a destructor must not throw. After finish the painter is no longer active and nothing
    // happens here.
    ~DocFlow() {
        if (m_painter.isActive()) m_painter.end();
    }
    // Ending the painter completes the document, and this is the place where a failure of that
    // step reaches the caller. It has to be called after the last block and before the bytes are
    // used.
    void finish() {
        if (!m_painter.end()) throw PlanExportError("the PDF writer failed");
    }

    QPainter& p() { return m_painter; }
    double left() const { return m_margin; }
    double right() const { return m_page.width() - m_margin; }
    double width() const { return right() - left(); }
    double bottom() const { return m_page.height() - m_margin; }

    // Starts a new page unless a block of height h fits below y (a block
    // taller than a page starts at the top of a fresh one and runs over).
    void fit(double h) {
        // On A4 the bottom is 807.89, so a block of 120 at y = 700 would reach 820 and moves to a
        // new page at y = 34. The second test stops a page break when y is already at the top,
        // where a new page would give no more room and would leave an empty one behind. The 0.01
        // absorbs rounding in the sums.
        if (y + h <= bottom() + 0.01 || y <= m_margin + 0.01) return;
        m_writer.newPage();
        y = m_margin;
    }

    // Metrics are taken for the PDF writer as the device, so widths and heights come in the
    // painter's units and not in those of a screen.
    QFontMetricsF metrics(const QFont& font) { return QFontMetricsF(font, &m_writer); }
    double lineHeight(const QFont& font) { return metrics(font).height(); }
    // The box is practically unlimited in height, so only the width shapes the result. Empty text
    // measures 0, which matches text(), where empty text draws nothing.
    double wrappedHeight(const QFont& font, const QString& text, double w) {
        if (text.isEmpty()) return 0;
        return metrics(font).boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text).height();
    }
    double textWidth(const QFont& font, const QString& text) { return metrics(font).horizontalAdvance(text); }

    void text(const QRectF& box, const QFont& font, const QColor& color, const QString& text,
              int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap) {
        if (text.isEmpty()) return;
        m_painter.setFont(font);
        m_painter.setPen(color);
        m_painter.drawText(box, flags, text);
    }
    // Sets the painter's pen and brush and leaves them set. Drawing helpers therefore set what
    // they need each time instead of relying on the state from an earlier block.
    void roundRect(const QRectF& box, double radius, const QColor& fill) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(fill);
        m_painter.drawRoundedRect(box, radius, radius);
    }
    // The picture scaled to cover the box, centred, with rounded corners.
    void coverImage(const QRectF& box, double radius, const QImage& image, const QColor& behind) {
        // An invalid colour, such as the QColor() that hero passes, means no filled shape behind
        // the picture.
        if (behind.isValid()) roundRect(box, radius, behind);
        // Three pixels for each point gives 216 dpi in the document, whatever the size of the
        // source: a 42 point still becomes 126 by 126 pixels.
        const QSize target(int(std::ceil(box.width() * 3)), int(std::ceil(box.height() * 3)));
        QImage scaled = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Expanding makes one side match the target and the other overshoot; the crop takes the
        // middle. A 400 by 300 picture for a 126 by 126 target scales to 168 by 126, and the crop
        // starts at x = 21.
        const QRect crop((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2, target.width(),
                         target.height());
        scaled = scaled.copy(crop).convertToFormat(QImage::Format_RGB32);
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        // The clip is part of the painter's state, so it's undone by restore; without that every
        // later block would be cut to this box.
        m_painter.save();
        m_painter.setClipPath(clip);
        m_painter.drawImage(box, scaled);
        m_painter.restore();
    }

    // Top of the next block, in points from the top of the current page. Drawing helpers advance
    // it past their own height and, in most cases, a gap; fit can set it back to the margin, so
    // positions derived from it must be computed after fit.
    double y = 0;

private:
    // The writer is declared before the painter on purpose of lifetime: members are destroyed in
    // reverse order, so the painter goes while its paint device still exists.
    QPdfWriter m_writer;
    QPainter m_painter;
    QSizeF m_page;
    double m_margin;
};

// The logo square with "MV".
void logo(DocFlow& d, const QRectF& box, double radius, double textPt) {
    d.roundRect(box, radius, kAccent);
    d.text(box, docFont(textPt, true), kWhite, QStringLiteral("MV"), Qt::AlignCenter);
}

// The title column starts 46 points in, after the 34 point logo and a gap of 12. The accent rule
// goes under the taller of logo and text, so a wrapped title pushes it down. There is no call to
// fit, because the header is the first block of the documents that use it.
void header(DocFlow& d, const QString& title, const QString& subtitle) {
    const double x = d.left() + 34 + 12;
    const double w = d.right() - x;
    const QFont titleFont = docFont(21, true);
    const QFont subFont = docFont(11, false);
    const double titleH = d.wrappedHeight(titleFont, title, w);
    const double subH = subtitle.isEmpty() ? 0 : d.wrappedHeight(subFont, subtitle, w);
    const double top = d.y;
    logo(d, QRectF(d.left(), top, 34, 34), 9, 13);
    d.text(QRectF(x, top, w, titleH), titleFont, kInk, title);
    if (!subtitle.isEmpty()) d.text(QRectF(x, top + titleH, w, subH), subFont, kMuted, subtitle);
    d.y = top + std::max(34.0, titleH + subH) + 10;
    d.p().fillRect(QRectF(d.left(), d.y, d.width(), 2), kAccent);
    d.y += 2 + 14;
}

// The picture must not be null; the render functions test that before calling. The band is 120
// points high across the full width, and the picture is cropped to it.
void hero(DocFlow& d, const QImage& image) {
    d.fit(120);
    d.coverImage(QRectF(d.left(), d.y, d.width(), 120), 10, image, QColor());
    d.y += 120 + 12;
}

// The padding is 8 points left and right and 3 above and below. drawChip takes the same amounts
// off again for its text, so a change here has to be made there as well.
QSizeF chipSize(DocFlow& d, const QString& text) {
    const QFont font = docFont(9, true);
    return {d.textWidth(font, text) + 16, d.lineHeight(font) + 6};
}

void drawChip(DocFlow& d, const QPointF& at, const QString& text) {
    const QSizeF size = chipSize(d, text);
    const QRectF box(at, size);
    d.roundRect(box, std::min(20.0, size.height() / 2), kChip);
    d.text(box.adjusted(8, 3, -8, -3), docFont(9, true), kAccent, text, Qt::AlignCenter | Qt::TextSingleLine);
}

// One row of chips (wrapping onto another row only when they do not fit).
void chipRow(DocFlow& d, const QStringList& chips) {
    if (chips.isEmpty()) return;
    // Chips are single lines in one font, so the first chip's height holds for the whole row.
    const double rowH = chipSize(d, chips.first()).height();
    d.fit(rowH);
    double x = d.left();
    for (const QString& chip : chips) {
        const QSizeF size = chipSize(d, chip);
        // The test of x against the left edge lets a chip wider than the page stay on the row it
        // starts, instead of moving down and leaving an empty row above it.
        if (x > d.left() && x + size.width() > d.right()) {
            x = d.left();
            d.y += rowH + 6;
            d.fit(rowH);
        }
        drawChip(d, QPointF(x, d.y), chip);
        x += size.width() + 6;
    }
    d.y += rowH;
}

// The measurements of one exercise card, made before anything is drawn: the page break needs the
// height in advance, and a day bar needs the height of its first card. A width or height of 0
// means that the part is absent.
struct CardLayout {
    double height = 0;
    double columnWidth = 0;
    double nameH = 0;
    double notesH = 0;
    double metaW = 0;
    double noImageW = 0;
    bool hasImage = false;
};

const QString kNoImage = QStringLiteral("Nessuna immagine disponibile");

CardLayout layoutCard(DocFlow& d, const QJsonObject& exercise, const PlanExport::ThumbTable& thumbs) {
    CardLayout c;
    // The lookup key comes from the same function that _thumbs uses to fill the table. A source
    // whose picture could not be loaded is not in the table, and the card then shows the
    // placeholder text.
    const QString key = PlanExport::stillSourceOf(exercise);
    c.hasImage = !key.isEmpty() && thumbs.contains(key);
    const QString meta = PlanExport::exerciseMeta(exercise);
    c.metaW = meta.isEmpty() ? 0 : d.textWidth(docFont(10.5, true), meta) + 1;
    c.noImageW = c.hasImage ? 0 : d.textWidth(docFont(7.5, false), kNoImage) + 1;
    // Fixed parts from left to right: padding 10, badge 20, gap 8, the picture 42 with its gap 9,
    // padding 10. With a picture and a meta text 80 wide, 99 + 88 = 187 are used, and the name
    // column gets 527.28 - 187 = 340.28. exerciseRow walks x through the same amounts.
    double used = 10 + 20 + 8 + (c.hasImage ? 42 + 9 : 0) + 10;
    if (c.metaW > 0) used += 8 + c.metaW;
    if (!c.hasImage) used += 10 + c.noImageW;
    // The floor of 60 keeps the wrapping width positive when a very long meta text has used up the
    // row.
    c.columnWidth = std::max(60.0, d.width() - used);
    QString name = PlanExport::txt(exercise.value(QLatin1String("name")));
    if (name.isEmpty()) name = QStringLiteral("Esercizio");
    const QString notes = PlanExport::txt(exercise.value(QLatin1String("notes")));
    c.nameH = d.wrappedHeight(docFont(11.5, true), name, c.columnWidth);
    c.notesH = notes.isEmpty() ? 0 : d.wrappedHeight(docFont(9, false), notes, c.columnWidth);
    // The tallest of badge, picture and text block decides, plus 8 points above and below. With a
    // picture, a name of 14 and notes of 22 this is max(20, 42, 36) + 16 = 58.
    c.height = std::max({20.0, c.hasImage ? 42.0 : 0.0, c.nameH + c.notesH}) + 16;
    return c;
}

void exerciseRow(DocFlow& d, int number, const QJsonObject& exercise, const PlanExport::ThumbTable& thumbs) {
    const CardLayout c = layoutCard(d, exercise, thumbs);
    // The card rectangle is built only after this call, since a page break changes d.y.
    d.fit(c.height);
    const QRectF card(d.left(), d.y, d.width(), c.height);
    d.roundRect(card, 8, kCard);
    const double midY = card.top() + c.height / 2;
    double x = card.left() + 10;
    const QRectF badge(x, midY - 10, 20, 20);
    d.roundRect(badge, 6, kAccent);
    d.text(badge, docFont(9, true), kWhite, QString::number(number), Qt::AlignCenter);
    x += 20 + 8;
    if (c.hasImage) {
        d.coverImage(QRectF(x, midY - 21, 42, 42), 6, thumbs.value(PlanExport::stillSourceOf(exercise)), kBackdrop);
        x += 42 + 9;
    }
    // The name and its fallback have to be formed as in layoutCard, because the height of the box
    // was measured for that very text.
    QString name = PlanExport::txt(exercise.value(QLatin1String("name")));
    if (name.isEmpty()) name = QStringLiteral("Esercizio");
    const QString notes = PlanExport::txt(exercise.value(QLatin1String("notes")));
    // Name and notes are centred as one block on the card's middle, like the badge and the
    // picture, so a short text does not hang at the top of a taller card.
    const double colTop = midY - (c.nameH + c.notesH) / 2;
    d.text(QRectF(x, colTop, c.columnWidth, c.nameH), docFont(11.5, true), kInk, name);
    if (!notes.isEmpty()) d.text(QRectF(x, colTop + c.nameH, c.columnWidth, c.notesH), docFont(9, false), kMuted, notes);
    x += c.columnWidth;
    const QString meta = PlanExport::exerciseMeta(exercise);
    if (!meta.isEmpty()) {
        x += 8;
        d.text(QRectF(x, card.top(), c.metaW, c.height), docFont(10.5, true), kAccent, meta,
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
        x += c.metaW;
    }
    if (!c.hasImage) {
        x += 10;
        d.text(QRectF(x, card.top(), c.noImageW, c.height), docFont(7.5, false), kMuted, kNoImage,
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    }
    d.y += c.height + 6;
}

// The whole height, gap and rule included, is requested at once, so the rule and its text cannot
// end up on different pages.
void footer(DocFlow& d) {
    const QFont font = docFont(9, false);
    const double h = 14 + 1 + 6 + d.lineHeight(font);
    d.fit(h);
    d.y += 14;
    d.p().fillRect(QRectF(d.left(), d.y, d.width(), 1), kRule);
    d.y += 1 + 6;
    const QString line = QStringLiteral("Creato con Movara Fit \u00B7 ") + PlanExport::footerUrl();
    d.text(QRectF(d.left(), d.y, d.width(), d.lineHeight(font)), font, kMuted, line, Qt::AlignHCenter | Qt::AlignTop);
    d.y += d.lineHeight(font);
}

double dayBarHeight(DocFlow& d) {
    // The added 12 is the 6 points of padding above and below that dayBar takes off for its inner
    // box. The larger of the two fonts decides, so label and title share one middle line.
    return std::max(d.lineHeight(docFont(11.5, true)), d.lineHeight(docFont(11, true))) + 12;
}

// A full-width ink bar with the label at the left and, when given, a title at the right.
void dayBar(DocFlow& d, const QString& label, const QString& right, const QColor& rightColor, double keepWith) {
    // keepWith is the height wanted below the bar on the same page; 0 asks for the bar alone. It
    // only affects the page break and is not added to d.y.
    const double h = dayBarHeight(d);
    // A bar keeps its first card on the same page when both fit on one.
    d.fit(h + 8 + keepWith);
    const QRectF bar(d.left(), d.y, d.width(), h);
    d.roundRect(bar, 7, kInk);
    const QRectF inner = bar.adjusted(10, 6, -10, -6);
    const QFont rightFont = docFont(11, true);
    // The title at the right may take at most 60 percent of the inner width, about 304 of 507
    // points on A4, and the label gets what is left minus a gap of 10. Both are shortened with an
    // ellipsis, so they can't run into each other.
    const double rightW = right.isEmpty() ? 0 : std::min(inner.width() * 0.6, d.textWidth(rightFont, right) + 1);
    const QFont labelFont = docFont(11.5, true);
    const QString shownLabel =
        d.metrics(labelFont).elidedText(label, Qt::ElideRight, inner.width() - rightW - (rightW > 0 ? 10 : 0));
    d.text(inner, labelFont, kWhite, shownLabel, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    if (!right.isEmpty()) {
        const QString shownRight = d.metrics(rightFont).elidedText(right, Qt::ElideRight, rightW);
        d.text(inner, rightFont, rightColor, shownRight, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine);
    }
    d.y += h + 8;
}

QString subtitleFor(const std::optional<QString>& author, const QString& prefix, const QString& fallback) {
    if (author) return prefix + PlanExport::txt(*author);
    return fallback;
}

// A diet number: "-" when missing, a number rounded half away from zero, other values as text.
QString dietNumber(const QJsonValue& v) {
    // Missing, null and non-finite values show as "-", a number such as 2150.5 becomes "2151", and
    // a text is printed unchanged even when it holds no number.
    if (v.isUndefined() || v.isNull()) return QStringLiteral("-");
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return QStringLiteral("-");
        return QString::number(json::clampToInt64(std::round(d)));
    }
    return plainText(v);
}

// Works in two passes: the first measures every line, then the page break and the background are
// settled, and the second draws. The background has to be painted before the text, so the full
// height must be known first.
void mealCard(DocFlow& d, const QJsonObject& meal) {
    QString name = PlanExport::txt(meal.value(QLatin1String("name")));
    if (name.isEmpty()) name = QStringLiteral("Pasto");
    const QFont nameFont = docFont(11, true);
    const QFont foodFont = docFont(10, false);
    const QFont kcalFont = docFont(9.5, false);
    const double innerW = d.width() - 20;
    struct Line {
        QString food;
        QString kcal;
        double kcalW = 0;
        double h = 0;
    };
    QList<Line> lines;
    for (const QJsonValue& v : meal.value(QLatin1String("items")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject item = v.toObject();
        Line line;
        line.food = PlanExport::txt(item.value(QLatin1String("food")));
        if (line.food.isEmpty()) line.food = QStringLiteral("-");
        // The test is for the key, not for a value: an item whose kcal is null shows "- kcal",
        // while an item without the key shows nothing and gives the food the whole width.
        if (item.contains(QLatin1String("kcal"))) {
            line.kcal = dietNumber(item.value(QLatin1String("kcal"))) + QStringLiteral(" kcal");
            line.kcalW = d.textWidth(kcalFont, line.kcal) + 1;
        }
        const double foodW = innerW - (line.kcalW > 0 ? line.kcalW + 10 : 0);
        line.h = std::max(d.wrappedHeight(foodFont, line.food, foodW), line.kcalW > 0 ? d.lineHeight(kcalFont) : 0.0);
        lines.append(line);
    }
    const double nameH = d.wrappedHeight(nameFont, name, innerW);
    double h = 8 + nameH + 8;
    // Each line brings 3 points of space above it, as in the drawing loop. A name of 13 and two
    // lines of 12 make 8 + 13 + 8 + 15 + 15 = 59.
    for (const Line& line : lines) h += 3 + line.h;
    d.fit(h);
    const QRectF card(d.left(), d.y, d.width(), h);
    d.roundRect(card, 8, kCard);
    double y = card.top() + 8;
    d.text(QRectF(card.left() + 10, y, innerW, nameH), nameFont, kInk, name);
    y += nameH;
    for (const Line& line : lines) {
        y += 3;
        // This must stay equal to the width used for measuring; a narrower column would wrap into
        // more lines than line.h has room for.
        const double foodW = innerW - (line.kcalW > 0 ? line.kcalW + 10 : 0);
        d.text(QRectF(card.left() + 10, y, foodW, line.h), foodFont, kInk, line.food);
        if (line.kcalW > 0)
            d.text(QRectF(card.right() - 10 - line.kcalW, y, line.kcalW, line.h), kcalFont, kMuted, line.kcal,
                   Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine);
        y += line.h;
    }
    d.y += h + 6;
}

// The lines of text at width w (at most maxLines; none when empty).
QStringList wrapLines(const QFont& font, QPaintDevice* device, const QString& text, double w, int maxLines) {
    QStringList out;
    if (text.isEmpty()) return out;
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    // Breaks the text only until maxLines is reached; what lies beyond is not returned and not
    // marked. The width has to be set on each line before its length is read, as that is what
    // decides where the line ends.
    while (out.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(w);
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

// Runs draw synchronously, so the callers' lambdas may capture their locals by reference. An
// exception from draw passes through to the caller after the flow and its painter have been torn
// down.
QByteArray writePdf(QSizeF page, double margin, const std::function<void(DocFlow&)>& draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and the writer while the buffer is still open;
        // closing it or reading the bytes earlier could miss output.
        DocFlow d(&buffer, page, margin);
        draw(d);
        d.finish();
    }
    buffer.close();
    if (bytes.isEmpty()) throw PlanExportError("the PDF writer produced nothing");
    return bytes;
}

const QSizeF kA4(kA4Width, kA4Height);

}  // namespace plan_export_detail

namespace pe = plan_export_detail;

// Takes effect for downloads started afterwards, in the whole process. Passing an empty function
// brings back the HTTP download.
void PlanExport::setImageFetcher(ImageFetcher fetcher) { pe::fetcherSlot() = std::move(fetcher); }

void PlanExport::setVideoStillFetcher(VideoStillFetcher fetcher) { pe::stillSlot() = std::move(fetcher); }

// ---- texts ------------------------------------------------------------------

QString PlanExport::txt(const QJsonValue& value) {
    // Missing and null values become empty text, which is what lets callers test isEmpty and put
    // their own fallback in place.
    if (value.isUndefined() || value.isNull()) return QString();
    return txt(pe::plainText(value));
}

// Reduces text to the Latin-1 range: typographic quotes, dashes, ellipsis and multiplication sign
// get plain equivalents, and other characters above 0xFF are dropped. "Panca – 4×8 💪" becomes
// "Panca - 4x8", the space left at the end being trimmed last.
QString PlanExport::txt(const QString& value) {
    QString out;
    out.reserve(value.size());
    // Walking over code points and not UTF-16 units makes a character outside the basic plane one
    // value, dropped as a whole.
    for (const char32_t cp : value.toUcs4()) {
        switch (cp) {
        case 0x2019:
        case 0x2018:
            out += QLatin1Char('\'');
            break;
        case 0x201C:
        case 0x201D:
            out += QLatin1Char('"');
            break;
        case 0x2013:
        case 0x2014:
            out += QLatin1Char('-');
            break;
        case 0x2026:
            out += QStringLiteral("...");
            break;
        case 0x00D7:
            out += QLatin1Char('x');
            break;
        case 0x2022:
            out += QChar(0x00B7);
            break;
        case 0x00A0:
            out += QLatin1Char(' ');
            break;
        default:
            if (cp <= 0xFF) out += QChar(char16_t(cp));
            break;
        }
    }
    return out.trimmed();
}

// Sets 4, reps "8-10" and rest 90 give "4x8-10 · rec 90s"; without reps the first part is "4
// serie". Reps without sets are not shown, nor is a rest that is zero, negative or not a plain
// number.
QString PlanExport::exerciseMeta(const QJsonObject& exercise) {
    QStringList parts;
    if (pe::present(exercise, "sets")) {
        const QString sets = pe::plainText(exercise.value(QLatin1String("sets")));
        if (pe::present(exercise, "reps"))
            parts << sets + QLatin1Char('x') + pe::plainText(exercise.value(QLatin1String("reps")));
        else
            parts << sets + QStringLiteral(" serie");
    }
    const qint64 rest = pe::truncatedNumber(exercise.value(QLatin1String("rest")));
    if (rest > 0) parts << QStringLiteral("rec ") + QString::number(rest) + QLatin1Char('s');
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Flattens groups: an element with a non-empty "items" array is replaced, in place, by the objects
// in it, and any other object counts as an exercise itself. Counting, numbering, picture loading
// and drawing all go through here, so they agree on the same list and order.
QList<QJsonObject> PlanExport::_exercisesOf(const QJsonObject& workout) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : workout.value(QLatin1String("exercises")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject element = v.toObject();
        const QJsonValue items = element.value(QLatin1String("items"));
        if (items.isArray() && !items.toArray().isEmpty()) {
            for (const QJsonValue& item : items.toArray())
                if (item.isObject()) out.append(item.toObject());
        } else {
            out.append(element);
        }
    }
    return out;
}

int PlanExport::exerciseCount(const QJsonObject& workout) { return int(_exercisesOf(workout).size()); }

QString PlanExport::_durationLabel(const QJsonObject& workout) {
    const QString text = pe::plainText(workout.value(QLatin1String("duration"))).trimmed();
    if (text.isEmpty()) return text;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return text;
    return text + QStringLiteral(" min");
}

// A video_url that is present decides alone: when it is neither an http address nor a path
// starting with "/", the answer is empty and video_id is not tried. Paths are put behind the API's
// base address.
QString PlanExport::_videoUrlOf(const QJsonObject& exercise) {
    const QJsonValue video = exercise.value(QLatin1String("video_url"));
    if (!video.isUndefined() && !video.isNull()) {
        const QString url = pe::plainText(video).trimmed();
        if (url.startsWith(QLatin1String("http"))) return url;
        if (url.startsWith(QLatin1Char('/'))) return ApiConfig::baseUrl() + url;
        return QString();
    }
    const QString id = pe::plainText(exercise.value(QLatin1String("video_id"))).trimmed();
    // The words "null" and "none", in any case, are treated as a missing id.
    if (id.isEmpty() || id.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ||
        id.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QString();
    if (id.startsWith(QLatin1String("http"))) return id;
    if (id.startsWith(QLatin1Char('/'))) return ApiConfig::baseUrl() + id;
    return QString();  // a storage object id: no public address without a hosted project
}

// The answer doubles as the key of the thumbnail table, so exercises with the same source share
// one picture. A thumbnail address that does not start with "http" is passed over in favour of the
// video.
QString PlanExport::stillSourceOf(const QJsonObject& exercise) {
    const QString thumb = pe::plainText(exercise.value(QLatin1String("thumbnail_url"))).trimmed();
    if (thumb.startsWith(QLatin1String("http"))) return thumb;
    return _videoUrlOf(exercise);
}

// Gives lines such as "Squat — 4x8 · rec 90s", or the bare name when there is no meta text. When
// such a line passes through txt later, the long dash becomes "-".
QStringList PlanExport::exerciseLines(const QJsonObject& workout) {
    QStringList out;
    for (const QJsonObject& e : _exercisesOf(workout)) {
        QString name = txt(e.value(QLatin1String("name")));
        if (name.isEmpty()) name = QStringLiteral("Esercizio");
        const QString meta = exerciseMeta(e);
        out << (meta.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + meta);
    }
    return out;
}

QString PlanExport::footerUrl() { return AppLinks::downloadPageWithoutScheme(); }

// ---- adapters ---------------------------------------------------------------

QList<QJsonObject> PlanExport::dietDaysFromPreview(const QJsonObject& preview) {
    // QMap keeps its keys sorted, so the days come out in numeric order however the meals arrive;
    // within a day the meals keep their given order. A missing day_of_week counts as 0.
    QMap<qint64, QList<QJsonObject>> byDay;
    for (const QJsonValue& v : preview.value(QLatin1String("meals")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject meal = v.toObject();
        byDay[pe::truncatedNumber(meal.value(QLatin1String("day_of_week")))].append(meal);
    }
    QList<QJsonObject> days;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
        const qint64 day = it.key();
        // Day numbers here start at 0 and the weekday helper is called with 1 to 7, so 0 asks for
        // weekday 1. A number outside 0 to 6 gets a plain label: 7 becomes "Giorno 8".
        const QString label = day >= 0 && day <= 6 ? calendar_names::weekday(int(day) + 1, false, calendar_names::Form::full, calendar_names::Case::capitalised) : QStringLiteral("Giorno ") + QString::number(day + 1);
        // The hash has no order of its own; this list remembers in which order the meal types
        // first appeared.
        QStringList order;
        QHash<QString, QJsonArray> items;
        for (const QJsonObject& meal : it.value()) {
            const QJsonValue typeValue = meal.value(QLatin1String("meal_type"));
            const QString type = typeValue.isUndefined() || typeValue.isNull() ? QStringLiteral("Pasto") : pe::plainText(typeValue);
            if (!items.contains(type)) order << type;
            QJsonArray& list = items[type];
            QStringList pieces;
            // Meals of the same type on the same day become alternatives in one card. The first
            // carries no prefix; for the second the list already holds one entry, so it reads
            // "Alternativa 1:".
            if (!list.isEmpty()) pieces << QStringLiteral("Alternativa ") + QString::number(list.size()) + QLatin1Char(':');
            const QString name = txt(meal.value(QLatin1String("meal_name")));
            if (!name.isEmpty()) pieces << name;
            const QString description = txt(meal.value(QLatin1String("description")));
            if (!description.isEmpty()) pieces << QLatin1Char('(') + description + QLatin1Char(')');
            QJsonObject item{{QStringLiteral("food"), pieces.join(QLatin1Char(' '))}};
            if (meal.contains(QLatin1String("calories"))) item.insert(QStringLiteral("kcal"), meal.value(QLatin1String("calories")));
            list.append(item);
        }
        QJsonArray meals;
        for (const QString& type : order) meals.append(QJsonObject{{QStringLiteral("name"), type}, {QStringLiteral("items"), items.value(type)}});
        days.append(QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("meals"), meals}});
    }
    return days;
}

// Only keys that exist are copied, and nothing is filled in: renderDietPdf prints a missing target
// as "-".
QJsonObject PlanExport::dietTargetsFromPreview(const QJsonObject& preview) {
    QJsonObject out;
    for (const char* key : {"calories", "protein", "carbs", "fat"})
        if (preview.contains(QLatin1String(key))) out.insert(QLatin1String(key), preview.value(QLatin1String(key)));
    return out;
}

QList<QJsonObject> PlanExport::splitDaysFromPreview(const QJsonObject& preview) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : preview.value(QLatin1String("days")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject day = v.toObject();
        // A day without a workout_id counts as rest even when is_rest is false or missing. toBool
        // answers false for anything that isn't a JSON boolean, so a number 1 does not mark a rest
        // day by itself.
        const bool rest = day.value(QLatin1String("is_rest")).toBool() || !pe::present(day, "workout_id");
        QString label;
        if (pe::present(day, "day_label"))
            label = pe::plainText(day.value(QLatin1String("day_label")));
        else if (pe::present(day, "day_name"))
            label = pe::plainText(day.value(QLatin1String("day_name")));
        QJsonObject mapped{{QStringLiteral("label"), label}};
        if (rest) {
            // renderSplitPdf takes a workout that is not an object as a rest day, so the null is
            // the marker and not just an empty field.
            mapped.insert(QStringLiteral("workout"), QJsonValue::Null);
        } else {
            const QString title = pe::present(day, "workout_title") ? pe::plainText(day.value(QLatin1String("workout_title")))
                                                                   : QStringLiteral("Workout");
            const QJsonValue exercises = day.value(QLatin1String("exercises"));
            mapped.insert(QStringLiteral("workout"),
                          QJsonObject{{QStringLiteral("title"), title},
                                      {QStringLiteral("exercises"), exercises.isArray() ? exercises : QJsonArray()}});
        }
        out.append(mapped);
    }
    return out;
}

// ---- pictures ---------------------------------------------------------------

QCoro::Task<std::optional<QImage>> PlanExport::_cover(QJsonObject plan) {
    // The cover is optional: an address that isn't http, a failed download, undecodable bytes and
    // a thrown error all answer none, and the document is drawn without the band.
    const QString url = pe::plainText(plan.value(QLatin1String("image_url"))).trimmed();
    if (!url.startsWith(QLatin1String("http"))) co_return std::nullopt;
    try {
        co_return co_await pe::fetchImage(url, kCoverLimitMs);
    } catch (...) {
        co_return std::nullopt;
    }
}

namespace plan_export_detail {

// key names the entry in the thumbnail table and, when direct is set, is also the picture's
// address. fallback is the video from which a still may be taken; it can be empty.
struct ThumbSource {
    QString key;
    bool direct = false;
    QString fallback;
};

// Tries the picture first and then a still of the video, and answers none when neither works. An
// attempt that yields no picture leads on to the next, while one that throws ends the search.
// Nothing is thrown to the caller, so one bad source can't spoil its batch. The source is taken by
// value because the coroutine outlives the call that starts it.
QCoro::Task<std::optional<QImage>> loadThumb(ThumbSource source) {
    try {
        if (source.direct) {
            std::optional<QImage> image = co_await fetchImage(source.key, PlanExport::kThumbLimitMs);
            if (image) co_return image;
        }
        if (!source.fallback.isEmpty() && stillSlot()) {
            const QByteArray bytes = co_await stillSlot()(source.fallback, PlanExport::kThumbLimitMs);
            std::optional<QImage> image = co_await decodeOffUiThread(bytes);
            if (image) co_return image;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

}  // namespace plan_export_detail

QCoro::Task<PlanExport::ThumbTable> PlanExport::_thumbs(QList<QJsonObject> exercises, core::CancelFlag cancel) {
    QList<pe::ThumbSource> sources;
    QSet<QString> seen;
    for (const QJsonObject& e : exercises) {
        // The limit counts distinct sources, not exercises: repeated keys are skipped below and
        // take no place.
        if (sources.size() >= kMaxThumbs) break;
        const QString key = stillSourceOf(e);
        if (key.isEmpty() || seen.contains(key)) continue;
        seen.insert(key);
        const QString thumb = pe::plainText(e.value(QLatin1String("thumbnail_url"))).trimmed();
        const bool direct = thumb.startsWith(QLatin1String("http"));
        // For a direct thumbnail the video is the second choice. Otherwise the key already is the
        // video's address, and the still is the only way to a picture.
        sources.append({key, direct, direct ? _videoUrlOf(e) : key});
    }
    ThumbTable table;
    if (sources.isEmpty()) co_return table;
    core::Clock& clock = core::Clock::instance();
    // The time budget is checked between batches only, so a batch that has started is awaited to
    // its end and can run past the deadline. Batches left over are skipped and their exercises get
    // the placeholder. The monotonic clock keeps a change of the system time out of it.
    const qint64 deadline = clock.monotonicMs() + kThumbBudgetMs;
    for (qsizetype at = 0; at < sources.size(); at += kThumbBatch) {
        cancel.throwIfCancelled();
        if (clock.monotonicMs() > deadline) break;
        std::vector<QCoro::Task<std::optional<QImage>>> batch;
        QList<QString> keys;
        for (qsizetype i = at; i < std::min(sources.size(), at + kThumbBatch); ++i) {
            keys.append(sources.at(i).key);
            // A QCoro task starts running when it is created, so this loop sets the whole batch
            // loading at once. The awaits below only collect the results, and a batch takes about
            // as long as its slowest member.
            batch.push_back(pe::loadThumb(sources.at(i)));
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            std::optional<QImage> image = co_await std::move(batch[i]);
            // Only real pictures enter the table, so the presence of a key is enough for
            // layoutCard and coverImage is not given a null image.
            if (image && !image->isNull()) table.insert(keys.at(qsizetype(i)), *image);
        }
    }
    co_return table;
}

// ---- documents --------------------------------------------------------------

QByteArray PlanExport::renderWorkoutPdf(const QJsonObject& workout, const std::optional<QString>& authorName,
                                        const std::optional<QImage>& cover, const ThumbTable& thumbs) {
    // Texts and chips are settled before the PDF is opened; the lambda then only places blocks in
    // order. Drawing uses the given pictures alone and fetches nothing, which lets it run on the
    // worker.
    const QList<QJsonObject> exercises = _exercisesOf(workout);
    QString title = txt(workout.value(QLatin1String("title")));
    if (title.isEmpty()) title = QStringLiteral("Allenamento");
    const QString subtitle = pe::subtitleFor(authorName, QStringLiteral("Allenamento di "), QStringLiteral("Allenamento"));
    QStringList chips;
    const QString difficulty = txt(workout.value(QLatin1String("difficulty")));
    if (!difficulty.isEmpty()) chips << difficulty;
    const QString duration = _durationLabel(workout);
    if (!duration.isEmpty()) chips << duration;
    chips << QString::number(exercises.size()) + QStringLiteral(" esercizi");
    return pe::writePdf(pe::kA4, pe::kMargin, [&](pe::DocFlow& d) {
        pe::header(d, title, subtitle);
        if (cover && !cover->isNull()) pe::hero(d, *cover);
        pe::chipRow(d, chips);
        d.y += 14;
        for (qsizetype i = 0; i < exercises.size(); ++i) pe::exerciseRow(d, int(i + 1), exercises.at(i), thumbs);
        pe::footer(d);
    });
}

QByteArray PlanExport::renderSplitPdf(const QJsonObject& split, const QList<QJsonObject>& days,
                                      const std::optional<QString>& authorName, const std::optional<QImage>& cover,
                                      const ThumbTable& thumbs, const core::CancelFlag* cancel) {
    // The flag is optional. It's tested at the start and before each exercise, and the exception
    // it raises leaves through writePdf, so a cancelled export returns no partial document.
    const auto step = [cancel] {
        if (cancel) cancel->throwIfCancelled();
    };
    step();
    QString title = txt(split.value(QLatin1String("name")));
    if (title.isEmpty()) title = QStringLiteral("Split");
    const QString subtitle = pe::subtitleFor(authorName, QStringLiteral("Split di "), QStringLiteral("Split settimanale"));
    const QString description = txt(split.value(QLatin1String("description")));
    QStringList chips;
    const qint64 perWeek = pe::truncatedNumber(split.value(QLatin1String("days_per_week")));
    if (perWeek > 0) chips << QString::number(perWeek) + QStringLiteral(" allenamenti/sett.");
    chips << QString::number(days.size()) + QStringLiteral(" giorni");
    return pe::writePdf(pe::kA4, pe::kMargin, [&](pe::DocFlow& d) {
        pe::header(d, title, subtitle);
        if (cover && !cover->isNull()) pe::hero(d, *cover);
        if (!description.isEmpty()) {
            const QFont font = pe::docFont(10.5, false);
            const double h = d.wrappedHeight(font, description, d.width());
            d.fit(h);
            d.text(QRectF(d.left(), d.y, d.width(), h), font, pe::kMuted, description);
            d.y += h + 10;
        }
        pe::chipRow(d, chips);
        d.y += 14;
        for (const QJsonObject& day : days) {
            const QJsonValue workoutValue = day.value(QLatin1String("workout"));
            const bool hasWorkout = workoutValue.isObject();
            const QJsonObject workout = workoutValue.toObject();
            QString right = hasWorkout ? txt(workout.value(QLatin1String("title"))) : QString();
            if (right.isEmpty()) right = QStringLiteral("Riposo");
            const QList<QJsonObject> exercises = hasWorkout ? _exercisesOf(workout) : QList<QJsonObject>();
            // The first card is measured with the layout that will draw it, so the bar moves to
            // the next page together with it. A day without exercises asks for no extra room.
            const double firstCard = exercises.isEmpty() ? 0 : pe::layoutCard(d, exercises.first(), thumbs).height;
            pe::dayBar(d, txt(day.value(QLatin1String("label"))), right, hasWorkout ? pe::kAccent : pe::kRest, firstCard);
            for (qsizetype i = 0; i < exercises.size(); ++i) {
                step();
                pe::exerciseRow(d, int(i + 1), exercises.at(i), thumbs);
            }
            d.y += 8;
        }
        pe::footer(d);
    });
}

QByteArray PlanExport::renderDietPdf(const QJsonObject& targets, const QList<QJsonObject>& days) {
    // The four chips are always there; a missing target shows as "-", for example "-g grassi".
    const QStringList chips{pe::dietNumber(targets.value(QLatin1String("calories"))) + QStringLiteral(" kcal"),
                            pe::dietNumber(targets.value(QLatin1String("protein"))) + QStringLiteral("g proteine"),
                            pe::dietNumber(targets.value(QLatin1String("carbs"))) + QStringLiteral("g carboidrati"),
                            pe::dietNumber(targets.value(QLatin1String("fat"))) + QStringLiteral("g grassi")};
    return pe::writePdf(pe::kA4, pe::kMargin, [&](pe::DocFlow& d) {
        pe::header(d, QStringLiteral("Piano alimentare"), QStringLiteral("Dieta"));
        pe::chipRow(d, chips);
        d.y += 14;
        for (const QJsonObject& day : days) {
            // The 40 points are a fixed allowance for the start of the first meal, not its
            // measured height. mealCard still makes its own page break when the card needs more.
            pe::dayBar(d, txt(day.value(QLatin1String("label"))), QString(), QColor(), 40);
            for (const QJsonValue& meal : day.value(QLatin1String("meals")).toArray())
                if (meal.isObject()) pe::mealCard(d, meal.toObject());
            d.y += 6;
        }
        pe::footer(d);
    });
}

QByteArray PlanExport::renderCardPdf(const QStringList& chips, const QStringList& lines, const QString& subtitle,
                                     const QString& title) {
    // Lines beyond the limit are not drawn but counted, and the count goes into the closing "+
    // altri" line, together with kept lines that turn out not to fit.
    const QStringList kept = lines.mid(0, kCardMaxLines);
    int overflow = int(lines.size() - kept.size());
    // The card is a single square page: nothing in this lambda calls fit, so everything has to be
    // placed within 360 by 360 points. The margin of 22 leaves 316 in each direction.
    return pe::writePdf(QSizeF(360, 360), 22, [&](pe::DocFlow& d) {
        // Brand row.
        pe::logo(d, QRectF(d.left(), d.y, 22, 22), 6, 9);
        d.text(QRectF(d.left() + 22 + 7, d.y, d.width() - 29, 22), pe::docFont(9, true), pe::kMuted,
               QStringLiteral("Movara Fit"), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
        d.y += 22 + 10;
        // Title: two lines at most.
        const QFont titleFont = pe::docFont(19, true);
        // The text layout is given the painter's own device, so the title is broken by the widths
        // it will have in the PDF.
        QPaintDevice* device = d.p().device();
        const QStringList titleLines = pe::wrapLines(titleFont, device, txt(title), d.width(), 2);
        const double titleLineH = d.lineHeight(titleFont);
        for (const QString& line : titleLines) {
            d.text(QRectF(d.left(), d.y, d.width(), titleLineH), titleFont, pe::kInk,
                   d.metrics(titleFont).elidedText(line, Qt::ElideNone, d.width()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
            d.y += titleLineH;
        }
        const QString sub = txt(subtitle);
        if (!sub.isEmpty()) {
            const QFont font = pe::docFont(9.5, false);
            d.text(QRectF(d.left(), d.y, d.width(), d.lineHeight(font)), font, pe::kMuted,
                   d.metrics(font).elidedText(sub, Qt::ElideRight, d.width()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
            d.y += d.lineHeight(font);
        }
        d.y += 8;
        QStringList chipTexts;
        for (const QString& chip : chips) chipTexts << txt(chip);
        double x = d.left();
        // Measured on a fixed text, so the row keeps its height when there are no chips and the
        // lines below start at the same place.
        const double chipH = pe::chipSize(d, QStringLiteral("0")).height();
        for (const QString& chip : chipTexts) {
            const QSizeF size = pe::chipSize(d, chip);
            // The first chip that does not fit ends the row, and those after it are left out even
            // if they are shorter. The first chip of all is drawn in any case.
            if (x > d.left() && x + size.width() > d.right()) break;  // one row
            pe::drawChip(d, QPointF(x, d.y), chip);
            x += size.width() + 6;
        }
        d.y += chipH + 10;
        // Bottom: rule, gap, download page.
        const QFont urlFont = pe::docFont(8, true);
        const double urlH = d.lineHeight(urlFont);
        // The foot is laid out upwards from the bottom margin: address, gap 5, rule 1. The lines
        // above get whatever remains between the chips and this edge.
        const double ruleTop = d.bottom() - urlH - 5 - 1;
        // Lines block between the chips and the rule.
        const QFont numberFont = pe::docFont(8.5, true);
        const QFont lineFont = pe::docFont(9, false);
        const QFont moreFont = pe::docFont(8.5, false);
        const double rowH = std::max(d.lineHeight(lineFont), d.lineHeight(numberFont));
        const double moreH = d.lineHeight(moreFont);
        const double room = ruleTop - 4 - d.y;
        // Whether this many rows fit together with the "+ altri" line, which takes its height only
        // when something is left out.
        auto fits = [&](int rows, int more, double gap) {
            return rows * (rowH + gap) + (more > 0 ? moreH : 0) <= room + 0.01;
        };
        // The column is as wide as the highest number needs, so all lines start at the same x,
        // with 12 points as the least.
        const double numberW = std::max(12.0, d.textWidth(numberFont, QString::number(kept.size()) + QLatin1Char('.')) + 3);
        int rows = int(kept.size());
        double gap = 3.5;
        // The gap is tightened before any line is given up. With room 100, rows of 12 and a
        // closing line of 11, seven lines need 108.5 at first and 91 with gap 1, so all stay. Nine
        // lines need 117; leaving one out brings in the closing line, so seven rows still need
        // 102, and six rows with 89 fit.
        if (!fits(rows, overflow, gap)) gap = 1;
        while (rows > 0 && !fits(rows, overflow + int(kept.size()) - rows, gap)) --rows;
        // Adds the kept lines that found no room to those cut at the start. In the case of nine
        // lines and six rows this makes 0 + 9 - 6 = 3, so rows drawn and lines counted add up to
        // the full list.
        overflow += int(kept.size()) - rows;
        for (int i = 0; i < rows; ++i) {
            d.text(QRectF(d.left(), d.y, numberW, rowH), numberFont, pe::kAccent, QString::number(i + 1) + QLatin1Char('.'),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
            const QString line = txt(kept.at(i));
            d.text(QRectF(d.left() + numberW, d.y, d.width() - numberW, rowH), lineFont, pe::kInk,
                   d.metrics(lineFont).elidedText(line, Qt::ElideRight, d.width() - numberW),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
            d.y += rowH + gap;
        }
        if (overflow > 0)
            d.text(QRectF(d.left(), d.y, d.width(), moreH), moreFont, pe::kMuted,
                   QStringLiteral("+ altri ") + QString::number(overflow), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
        d.p().fillRect(QRectF(d.left(), ruleTop, d.width(), 1), pe::kRule);
        d.text(QRectF(d.left(), ruleTop + 1 + 5, d.width(), urlH), urlFont, pe::kAccent, footerUrl(),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
    });
}

// Answers a null image when the module's function can't be had or the page can't be rendered. The
// function is looked up in this call, so it belongs on the UI thread, unlike the rendering itself.
QImage PlanExport::rasterFirstPage(const QByteArray& pdf, int dpi) {
    // Qt PDF lives in the documents module, loaded on the first picture of a page.
    return pe::rasterWith(core::moduleFunction<pe::RenderPageFn>("AppDocs", "movaraRenderPdfPage"), pdf, dpi);
}

// The hook runs on the worker at the start of each drawing handed over from now on; an empty
// function removes it.
void PlanExport::setDrawHookForTesting(std::function<void()> hook) { pe::drawHookSlot() = std::move(hook); }

QCoro::Task<QByteArray> PlanExport::workoutPdf(QJsonObject workout, std::optional<QString> authorName) {
    const std::optional<QImage> cover = co_await _cover(workout);
    const ThumbTable thumbs = co_await _thumbs(_exercisesOf(workout));
    // Everything is captured by value, so the worker does not depend on the coroutine's locals.
    // The Qt containers and images share their data, which keeps these copies cheap. The pictures
    // have to be complete by now, as drawing can't wait for them.
    std::function<QByteArray()> draw = [workout, authorName, cover, thumbs] {
        return renderWorkoutPdf(workout, authorName, cover, thumbs);
    };
    QByteArray pdf = co_await pe::drawOffUiThread(std::move(draw));
    co_return pdf;
}

QCoro::Task<QByteArray> PlanExport::splitPdf(QJsonObject split, QList<QJsonObject> days, std::optional<QString> authorName,
                                             core::CancelFlag cancel) {
    const std::optional<QImage> cover = co_await _cover(split);
    // A cancel during the cover download is noticed here, before any thumbnail is requested; the
    // later check does the same before the drawing is queued.
    cancel.throwIfCancelled();
    QList<QJsonObject> all;
    // Exercises of all days go into one list, so a picture used on several days is loaded once and
    // the limits of _thumbs hold for the whole split. Rest days add nothing.
    for (const QJsonObject& day : days)
        if (day.value(QLatin1String("workout")).isObject()) all += _exercisesOf(day.value(QLatin1String("workout")).toObject());
    const ThumbTable thumbs = co_await _thumbs(all, cancel);
    cancel.throwIfCancelled();
    // The flag is captured as a copy and its address is passed on, so the pointer stays valid for
    // as long as the closure runs on the worker.
    std::function<QByteArray()> draw = [split, days, authorName, cover, thumbs, cancel] {
        return renderSplitPdf(split, days, authorName, cover, thumbs, &cancel);
    };
    QByteArray pdf = co_await pe::drawOffUiThread(std::move(draw));
    co_return pdf;
}

QCoro::Task<QByteArray> PlanExport::dietPdf(QJsonObject targets, QList<QJsonObject> days) {
    std::function<QByteArray()> draw = [targets, days] { return renderDietPdf(targets, days); };
    QByteArray pdf = co_await pe::drawOffUiThread(std::move(draw));
    co_return pdf;
}

QCoro::Task<QByteArray> PlanExport::cardPng(QStringList chips, QStringList lines, QString subtitle, QString title) {
    // The module loads on the UI thread; only its page function runs on the worker.
    auto* render = core::moduleFunction<pe::RenderPageFn>("AppDocs", "movaraRenderPdfPage");
    // Drawing, rasterising and encoding run as one job, so only the finished PNG bytes come back.
    // The function pointer may be null; rasterWith then gives a null image and the export fails
    // with an error.
    std::function<QByteArray()> draw = [render, chips, lines, subtitle, title] {
        const QByteArray pdf = renderCardPdf(chips, lines, subtitle, title);
        // The page is 360 points, or five inches, on each side, so the picture measures about five
        // times the dpi in pixels.
        const QImage raster = pe::rasterWith(render, pdf, kCardDpi);
        if (raster.isNull()) throw PlanExportError("raster produced no page");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!raster.save(&buffer, "PNG")) throw PlanExportError("the PNG encoder failed");
        return png;
    };
    QByteArray png = co_await pe::drawOffUiThread(std::move(draw));
    co_return png;
}
