#pragma once
// What the photo comparison needs without a widget: the two photos read from
// their records and put in date order, the weigh-ins of the weight history
// reduced to days, the weigh-in nearest to a photo, the differences between
// the two, the caption texts, the 3:4 pane that fits a space, the exported
// file's name, and the freehand strokes drawn over the comparison.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;

enum class CompareLayout { side, stacked, overlay };

// One photo as the comparison reads it.
struct CompareShot {
    QString url;                      // loadable address, may be empty
    std::optional<QDateTime> date;    // "photo_date" as an ISO date or date-time
    std::optional<QString> category;  // trimmed, upper-cased; none when empty

    static CompareShot from(const QJsonObject& record, const std::function<QString(const QString&)>& resolve);
};

// The earlier photo first; equal dates and undated photos keep the given order.
std::pair<CompareShot, CompareShot> orderCompareShots(const CompareShot& first, const CompareShot& second);

// One weigh-in reduced to its calendar day.
struct BodySample {
    QDate day;
    double weightKg = 0;
    std::optional<double> bodyFatPct;
    std::optional<double> leanMassKg;
};

// The weigh-ins of several weight-history answers ("data" lists), sorted by
// day; a day present in more than one answer keeps the first answer's entry,
// and within one answer a later entry of a day replaces an earlier one.
QList<BodySample> mergeBodySamples(const QList<std::optional<QJsonObject>>& responses);
// The sample nearest to the day within 31 days; of equally near ones the earlier.
std::optional<BodySample> nearestBodySample(const QList<BodySample>& samples, const QDate& day);

// After minus before.
struct CompareDelta {
    std::optional<int> days;
    std::optional<double> weightKg;
    std::optional<double> bodyFatPct;
    std::optional<double> leanMassKg;
};
// None unless both photos are dated.
std::optional<CompareDelta> compareDelta(const CompareShot& before, const CompareShot& after,
                                         const std::optional<BodySample>& beforeSample,
                                         const std::optional<BodySample>& afterSample);

// The number without sign and with one decimal ("," unless English is on).
QString compareDecimal(double value);
// Rounded to one decimal first: "0,0" for zero, else "+" or U+2212 and the number.
QString compareSigned(double value);
QString compareShortMonth(int month);
// "5 gen 2024".
QString compareDateLabel(const QDate& day);
// "stesso giorno", "in 1 giorno", "in {n} giorni".
QString compareDaysPhrase(int days);

// The largest 3:4 portrait box inside the space (negative sizes count as 0).
QSizeF fitComparePane(double width, double height);

// The later photo's tag on the overlay: "DOPO", with the opacity in transparency ("DOPO 35%").
QString compareAfterTag(bool transparency, double opacity);

// "confronto-<before>-<after>.png", each day as yyyy-MM-dd or "foto" when undated.
QString compareExportName(const CompareShot& before, const CompareShot& after);

// One freehand mark; points are fractions of the drawing's width and height.
struct InkStroke {
    QColor color;
    double width = 3;
    QList<QPointF> points;
};
inline constexpr double kInkThin = 3;
inline constexpr double kInkThick = 7;
// The point as fractions of a box of that size, each clamped to 0..1 (0 for an empty side).
QPointF normaliseInkPoint(const QPointF& at, const QSizeF& size);
// Paints the strokes, older first, at that size: a soft shadow under each
// line, a dot for a single point, curves through the midpoints otherwise.
// With an area, only the parts of the lines that reach it are drawn (the rest
// would be clipped anyway).
void paintInkStrokes(QPainter& painter, const QList<InkStroke>& strokes, const QSizeF& size, const QRectF& area = QRectF());

// The drawing as the layer paints it: every stroke but the newest kept in a
// picture, so a pointer move (which only extends the newest stroke) paints
// that picture and one stroke. The picture is made again when the size, the
// pixel ratio or the list changes, or when strokes were taken away.
class InkCanvas {
public:
    // area: the part being repainted (empty: all).
    void paint(QPainter& painter, const QList<InkStroke>& strokes, const QSize& size, double pixelRatio, const QRect& area = QRect());
    // A change of size or pixel ratio then makes the picture again on a worker
    // thread (50 long strokes take longer than a frame): until it is ready the
    // last picture is shown stretched to the new size, with the strokes it
    // lacks painted over it, and ready() is called on the UI thread to ask for
    // the repaint that shows the new one. An undo or another list of strokes
    // still makes it at once.
    void bakeOffThread(std::function<void()> ready);
    // Strokes held in the picture (tests).
    int bakedStrokes() const { return m_baked; }
    // A picture being made on a worker thread, not yet shown (tests, benchmarks).
    bool baking() const;
    // What a new point of the newest stroke changes: its last two segments
    // with their shadow (empty without strokes).
    static QRect newestSegmentArea(const QList<InkStroke>& strokes, const QSize& size);

private:
    struct Bake;
    void startBake(const QList<InkStroke>& strokes, int keep, const QSize& size, const QSize& pixels, double pixelRatio);

    QImage m_picture;
    const QList<InkStroke>* m_list = nullptr;
    int m_baked = 0;
    std::function<void()> m_ready;
    std::shared_ptr<Bake> m_bake;  // the one under way or done, for m_list
};
