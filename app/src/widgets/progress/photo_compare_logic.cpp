/*
 * Turns photo records and weight history rows into ordered shots, daily samples and differences,
 * then into caption texts, and paints the freehand strokes. Values that can't be read become empty
 * optionals, which the later steps pass on as a missing difference or a placeholder text. Samples
 * must be merged before the nearest one is looked up, because the lookup relies on their day
 * order. Strokes are stored as fractions and scaled only when painted, so one list serves
 * different sizes. The canvas keeps its state on the UI thread, and its worker gets copies and
 * posts the picture back through the event loop.
 */
#include "widgets/progress/photo_compare_logic.h"
#include "core/background_pool.h"
#include "utils/number_text.h"

#include "l10n/app_lang.h"
#include "widgets/progress/photo_gallery_logic.h"
#include "utils/calendar_names.h"

#include <QJsonArray>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

// Needs parsePhotoDate to accept the value first; the day it returns is the reference that the
// full date-time is checked against.
std::optional<QDateTime> compareParseWhen(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    const std::optional<QDate> day = parsePhotoDate(value);
    if (!day) return std::nullopt;
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Second try for a stamp such as "2024-01-05 08:30:00", with a space where ISO has a T.
    if (!when.isValid()) when = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    // The day as written decides; a time only orders photos of one day.
    if (!when.isValid() || when.date() != *day) when = QDateTime(*day, QTime(0, 0), QTimeZone::utc());
    return when;
}

std::optional<double> compareNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        const double v = value.toDouble();
        if (std::isfinite(v)) return v;
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(v)) return v;
    }
    return std::nullopt;
}

// A day may also come as a number: 20240105 is written out without decimals as "20240105" and
// parsed like any other text.
std::optional<QDate> compareSampleDay(const QJsonValue& value) {
    QString text;
    if (value.isString()) text = value.toString();
    else if (value.isDouble()) text = QString::number(value.toDouble(), 'f', 0);
    else return std::nullopt;
    return parsePhotoDate(QJsonValue(text));
}

QString compareStamp(const CompareShot& shot) {
    if (!shot.date) return QStringLiteral("foto");
    return shot.date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

CompareShot CompareShot::from(const QJsonObject& record, const std::function<QString(const QString&)>& resolve) {
    CompareShot shot;
    const QJsonValue url = record.value(QStringLiteral("photo_url"));
    // A missing or non-text address reaches the resolver as an empty string; without a resolver
    // the address stays empty.
    shot.url = resolve ? resolve(url.isString() ? url.toString() : QString()) : QString();
    shot.date = compareParseWhen(record.value(QStringLiteral("photo_date")));
    const QString category = record.value(QStringLiteral("category")).toString().trimmed().toUpper();
    if (!category.isEmpty()) shot.category = category;
    return shot;
}

std::pair<CompareShot, CompareShot> orderCompareShots(const CompareShot& first, const CompareShot& second) {
    // Compares full date-times, so two photos of one day are ordered by their time. The strict
    // comparison leaves ties as given.
    if (first.date && second.date && *second.date < *first.date) return {second, first};
    return {first, second};
}

// Works with two maps: "own" lets a later row overwrite an earlier one of the same answer, then
// "merged" takes only the days it lacks. If the first answer has 80 and then 81 for a day and the
// second has 79, the result is 81. QMap keeps its keys sorted, which gives the day order
// nearestBodySample depends on.
QList<BodySample> mergeBodySamples(const QList<std::optional<QJsonObject>>& responses) {
    QMap<QDate, BodySample> merged;
    for (const std::optional<QJsonObject>& response : responses) {
        if (!response) continue;
        const QJsonValue data = response->value(QStringLiteral("data"));
        if (!data.isArray()) continue;
        QMap<QDate, BodySample> own;
        for (const QJsonValue& entry : data.toArray()) {
            if (!entry.isObject()) continue;
            const QJsonObject row = entry.toObject();
            const std::optional<QDate> day = compareSampleDay(row.value(QStringLiteral("date")));
            if (!day) continue;
            const std::optional<double> weight = compareNumber(row.value(QStringLiteral("weight")));
            // Without a readable weight the whole row is dropped, even if it carries body fat or
            // lean mass, so weightKg is a real reading in each merged sample.
            if (!weight) continue;
            BodySample sample;
            sample.day = *day;
            sample.weightKg = *weight;
            sample.bodyFatPct = compareNumber(row.value(QStringLiteral("body_fat_pct")));
            sample.leanMassKg = compareNumber(row.value(QStringLiteral("lean_mass")));
            own.insert(*day, sample);
        }
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (!merged.contains(it.key())) merged.insert(it.key(), it.value());
    }
    return merged.values();
}

std::optional<BodySample> nearestBodySample(const QList<BodySample>& samples, const QDate& day) {
    if (!day.isValid()) return std::nullopt;
    std::optional<BodySample> best;
    // One more than the allowed 31 days, as the test below is strict. The same strictness settles
    // ties for the first sample: with weigh-ins on 1 and 5 January and a photo on the 3rd, both
    // are 2 days away and the 1st stays.
    qint64 bestDistance = 32;
    for (const BodySample& s : samples) {
        const qint64 distance = std::abs(s.day.daysTo(day));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

std::optional<CompareDelta> compareDelta(const CompareShot& before, const CompareShot& after,
                                         const std::optional<BodySample>& beforeSample,
                                         const std::optional<BodySample>& afterSample) {
    if (!before.date || !after.date) return std::nullopt;
    CompareDelta delta;
    // Counts calendar days, not elapsed hours: 23:00 on the 4th to 01:00 on the 5th is 1 day.
    delta.days = int(std::abs(before.date->date().daysTo(after.date->date())));
    // Body differences need a sample on both sides. A body fat or lean mass value absent from
    // either one leaves just that difference empty; 80.0 kg before and 78.5 kg after give −1.5.
    if (beforeSample && afterSample) {
        delta.weightKg = afterSample->weightKg - beforeSample->weightKg;
        if (beforeSample->bodyFatPct && afterSample->bodyFatPct) delta.bodyFatPct = *afterSample->bodyFatPct - *beforeSample->bodyFatPct;
        if (beforeSample->leanMassKg && afterSample->leanMassKg) delta.leanMassKg = *afterSample->leanMassKg - *beforeSample->leanMassKg;
    }
    return delta;
}

QString compareDecimal(double value) {
    return number_text::fixed(std::abs(value), 1);
}

QString compareSigned(double value) {
    // Rounding comes before the sign is chosen, so −0.04 turns into a zero without a minus, while
    // −0.06 becomes −0.1 and keeps it.
    const double rounded = std::round(value * 10) / 10;
    if (rounded == 0) return compareDecimal(0);
    return (rounded > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + compareDecimal(rounded);
}

QString compareShortMonth(int month) {
    return calendar_names::month(month, AppLang::isEnglish(), calendar_names::Form::abbreviated);
}

QString compareDateLabel(const QDate& day) {
    if (!day.isValid()) return QStringLiteral("—");
    return QString::number(day.day()) + QLatin1Char(' ') + compareShortMonth(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

QString compareDaysPhrase(int days) {
    if (days == 0) return AppLang::t(QStringLiteral("stesso giorno"));
    if (days == 1) return AppLang::t(QStringLiteral("in 1 giorno"));
    return AppLang::tArgs(QStringLiteral("in {n} giorni"), {{QStringLiteral("n"), days}});
}

QSizeF fitComparePane(double width, double height) {
    const double w = std::max(0.0, width);
    const double h = std::max(0.0, height);
    // The width decides when its 4:3 height fits: 300 x 500 gives 300 x 400. Otherwise the height
    // decides: 300 x 360 gives 270 x 360.
    if (h >= w * 4 / 3) return {w, w * 4 / 3};
    return {h * 3 / 4, h};
}

QString compareAfterTag(bool transparency, double opacity) {
    if (!transparency) return QStringLiteral("DOPO");
    // Rounded, not cut: 0.29 * 100 is slightly below 29 in floating point and would otherwise show
    // as 28.
    return QStringLiteral("DOPO ") + QString::number(std::lround(opacity * 100)) + QLatin1Char('%');
}

QString compareExportName(const CompareShot& before, const CompareShot& after) {
    return QStringLiteral("confronto-") + compareStamp(before) + QLatin1Char('-') + compareStamp(after) + QStringLiteral(".png");
}

// A pointer dragged outside the box sticks to its edge: x = 450 in a box 300 wide is stored as 1.
// paintInkStrokes multiplies the fractions back by the size it paints at.
QPointF normaliseInkPoint(const QPointF& at, const QSizeF& size) {
    const double x = size.width() > 0 ? std::clamp(at.x() / size.width(), 0.0, 1.0) : 0.0;
    const double y = size.height() > 0 ? std::clamp(at.y() / size.height(), 0.0, 1.0) : 0.0;
    return {x, y};
}

// Only the points scale with the size; stroke widths are used as they are, in the painter's units.
void paintInkStrokes(QPainter& painter, const QList<InkStroke>& strokes, const QSizeF& size, const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor shadow(0, 0, 0, 71);  // black at 28 %
    const double w = size.width();
    const double h = size.height();
    for (const InkStroke& stroke : strokes) {
        const qsizetype n = stroke.points.size();
        if (n == 0) continue;
        if (n == 1) {
            const QPointF c(stroke.points.first().x() * w, stroke.points.first().y() * h);
            painter.setPen(Qt::NoPen);
            // The shadow is 2.5 wider than the mark, so it shows 1.25 on each side: a width of 3
            // gives a dot of radius 1.5 over a shadow of radius 2.75.
            const double rs = (stroke.width + 2.5) / 2;
            painter.setBrush(shadow);
            painter.drawEllipse(c, rs, rs);
            painter.setBrush(stroke.color);
            painter.drawEllipse(c, stroke.width / 2, stroke.width / 2);
            continue;
        }
        QPainterPath path;
        auto at = [&](qsizetype i) { return QPointF(stroke.points.at(i).x() * w, stroke.points.at(i).y() * h); };
        // Only segments whose hull comes within the line's reach of the area;
        // a gap starts a new piece, whose ends then lie outside the area.
        const double reach = (stroke.width + 2.5) / 2 + 1;
        // Without a valid area this stays invalid and each segment counts as wanted.
        const QRectF near = area.isValid() ? area.adjusted(-reach, -reach, reach, reach) : QRectF();
        // A quadratic curve stays within the hull of its two ends and its control point, so
        // testing their bounding box can't miss a visible part.
        auto wanted = [&](const QPointF& a, const QPointF& c, const QPointF& b) {
            if (!near.isValid()) return true;
            const QRectF hull(QPointF(std::min({a.x(), b.x(), c.x()}), std::min({a.y(), b.y(), c.y()})),
                              QPointF(std::max({a.x(), b.x(), c.x()}), std::max({a.y(), b.y(), c.y()})));
            // A level or upright segment has a box of zero height or width, and QRectF::intersects
            // returns false for those; the half unit gives it some extent.
            return hull.adjusted(-0.5, -0.5, 0.5, 0.5).intersects(near);
        };
        QPointF from = at(0);
        bool open = false;
        // Each inner point is the control point of a curve ending midway to the next point, so
        // neighbouring curves share a tangent. Points (0,0), (10,10), (20,0) give a curve to
        // (15,5) and then a line to (20,0). Two points skip the loop and give just the line.
        for (qsizetype j = 1; j + 1 < n; ++j) {
            const QPointF p = at(j);
            const QPointF to = (p + at(j + 1)) / 2;
            if (wanted(from, p, to)) {
                if (!open) path.moveTo(from);
                path.quadTo(p, to);
                open = true;
            } else {
                open = false;
            }
            from = to;
        }
        const QPointF end = at(n - 1);
        if (wanted(from, from, end)) {
            if (!open) path.moveTo(from);
            path.lineTo(end);
        }
        if (path.isEmpty()) continue;
        painter.setBrush(Qt::NoBrush);
        // The shadow is stroked as one path, so its translucent black doesn't darken where
        // segments meet or cross.
        painter.setPen(QPen(shadow, stroke.width + 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.setPen(QPen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.restore();
}

// One request for a picture together with its result. The size, ratio and stroke count it was
// asked for stay with it, so paint() can tell whether it still matches.
struct InkCanvas::Bake {
    QSize pixels;
    double pixelRatio = 1;
    int baked = 0;
    bool done = false;
    QImage picture;
};

void InkCanvas::bakeOffThread(std::function<void()> ready) { m_ready = std::move(ready); }

bool InkCanvas::baking() const { return m_bake && !m_bake->done; }

void InkCanvas::startBake(const QList<InkStroke>& strokes, int keep, const QSize& size, const QSize& pixels, double pixelRatio) {
    auto bake = std::make_shared<Bake>();
    bake->pixels = pixels;
    bake->pixelRatio = pixelRatio;
    bake->baked = keep;
    m_bake = bake;
    // m_bake is the lasting owner. Replacing or resetting it makes this pointer expire, which is
    // how an outdated result gets dropped.
    const std::weak_ptr<Bake> weak = bake;
    // Copies of the finished strokes (their points are shared, never written by the worker).
    const QList<InkStroke> finished = strokes.mid(0, keep);
    QtConcurrent::run(&core::backgroundPool(), [finished, size, pixels, pixelRatio] {
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(pixelRatio);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        paintInkStrokes(p, finished, QSizeF(size));
        // The painter must let go of the picture before it is handed back.
        p.end();
        return picture;
    }).then([weak, ready = m_ready](QImage picture) {
        // Handed to the UI thread on a later turn of its loop, also when the
        // worker was done before this was attached (never inside the paint).
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, ready, picture = std::move(picture)]() mutable {
                const std::shared_ptr<Bake> bake = weak.lock();
                if (!bake) return;  // the canvas went, or a newer picture was asked for
                bake->picture = std::move(picture);
                // Set before ready() runs, so a repaint it causes already sees the request as
                // done.
                bake->done = true;
                if (ready) ready();
            },
            Qt::QueuedConnection);
    });
}

void InkCanvas::paint(QPainter& painter, const QList<InkStroke>& strokes, const QSize& size, double pixelRatio, const QRect& area) {
    // The newest stroke is left out because it may still be growing; an empty list gives 0, not
    // −1.
    const int keep = std::max(0, int(strokes.size()) - 1);
    const QSize pixels(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)));
    // A list is recognised by its address and by not having shrunk below what is baked. With 5
    // strokes 4 are baked; after an undo keep is 3, and 4 > 3 forces a new picture. Strokes
    // already baked must therefore not be edited in place.
    const bool sameDrawing = m_list == &strokes && m_baked <= keep;
    const bool resized = m_picture.size() != pixels || m_picture.devicePixelRatio() != pixelRatio;
    if (!sameDrawing) m_bake.reset();
    const bool bakeFits = m_bake && m_bake->pixels == pixels && m_bake->pixelRatio == pixelRatio && m_bake->baked <= keep;
    // A picture made on a worker for this size: taken, the strokes finished since baked on top below.
    if (sameDrawing && bakeFits && m_bake->done) {
        m_picture = std::move(m_bake->picture);
        m_baked = m_bake->baked;
        m_bake.reset();
    } else if (m_ready && sameDrawing && resized && m_baked > 0 && !m_picture.isNull()) {
        // Resized: made again on a worker; meanwhile the last picture stretched, and what it lacks over it.
        if (!bakeFits) startBake(strokes, keep, size, pixels, pixelRatio);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_picture);
        painter.restore();
        // With 4 strokes in the old picture and 6 in the list, the last two are painted live.
        // m_picture and m_baked stay untouched on this path.
        paintInkStrokes(painter, strokes.mid(m_baked), QSizeF(size), QRectF(area));
        return;
    }
    if (!sameDrawing || resized) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(pixelRatio);
        m_picture.fill(Qt::transparent);
        m_list = &strokes;
        m_baked = 0;
        m_bake.reset();
    }
    // Adds only the strokes finished since the last paint: with 3 baked and 5 in the list, just
    // the fourth. A size of zero gives a null picture, which can't be painted on.
    if (m_baked < keep && !m_picture.isNull()) {
        QPainter p(&m_picture);
        paintInkStrokes(p, strokes.mid(m_baked, keep - m_baked), QSizeF(size));
        m_baked = keep;
    }
    if (!m_picture.isNull() && m_baked > 0) painter.drawImage(QPointF(0, 0), m_picture);
    if (!strokes.isEmpty()) paintInkStrokes(painter, strokes.mid(keep), QSizeF(size), QRectF(area));
}

// The last three points are enough: a new point turns the former closing line into a curve and
// adds a new closing line, and both lie within the hull of those points.
QRect InkCanvas::newestSegmentArea(const QList<InkStroke>& strokes, const QSize& size) {
    if (strokes.isEmpty() || strokes.last().points.isEmpty()) return {};
    const InkStroke& s = strokes.last();
    QRectF area;
    for (qsizetype i = std::max<qsizetype>(0, s.points.size() - 3); i < s.points.size(); ++i) {
        const QPointF at(s.points.at(i).x() * size.width(), s.points.at(i).y() * size.height());
        // The tiny size keeps the rectangle from being null, since united() ignores null
        // rectangles and would lose the point.
        area = area.isNull() ? QRectF(at, QSizeF(0.001, 0.001)) : area.united(QRectF(at, QSizeF(0.001, 0.001)));
    }
    // Half the shadow's width plus 2 for soft edges: 4.75 for a stroke of width 3. toAlignedRect
    // then rounds outwards, so no touched pixel is left out.
    const double reach = (s.width + 2.5) / 2 + 2;
    return area.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}
