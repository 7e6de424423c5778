#pragma once
// Finished documents of a plan, built from the JSON maps the backend sends
// for workouts, splits and diets: multi-page A4 PDFs and the square PNG card
// shared into stories and chats. Every fixed text of a document is Italian
// and every colour fixed (documents follow neither the interface language
// nor the accent colour).
//
//   const QByteArray pdf = co_await PlanExport::workoutPdf(workout, username);
//   const QByteArray png = co_await PlanExport::cardPng(chips, PlanExport::exerciseLines(workout), sub, title);
//
// The builders load the cover and the exercise pictures first (each failure
// only leaves a picture out), then draw with one of the render… functions,
// which are synchronous and take the pictures ready (the benchmark measures
// them). The builders run that drawing on a worker thread and give the
// bytes back to the thread that awaits them. They raise PlanExportError when
// the writer fails.

#include "core/cancel_flag.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class PlanExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlanExport {
public:
    // Picture source key → loaded picture, for one document.
    using ThumbTable = QHash<QString, QImage>;
    // Downloads a picture's bytes within limitMs; empty on any failure (the
    // builder decodes them on the worker thread).
    using ImageFetcher = std::function<QCoro::Task<QByteArray>(QString url, int limitMs)>;
    // The still of an exercise video from the thumbnail store (empty: none).
    using VideoStillFetcher = std::function<QCoro::Task<QByteArray>(QString videoUrl, int limitMs)>;

    static constexpr int kCoverLimitMs = 6000;
    static constexpr int kThumbLimitMs = 15000;
    static constexpr int kThumbBudgetMs = 45000;
    static constexpr int kMaxThumbs = 40;
    static constexpr int kThumbBatch = 4;
    static constexpr int kCardMaxLines = 14;
    static constexpr int kCardDpi = 216;

    // The pictures' network source (an empty function restores the default,
    // a plain HTTP GET with the limit as transfer time-out).
    static void setImageFetcher(ImageFetcher fetcher);
    static void setVideoStillFetcher(VideoStillFetcher fetcher);

    // --- documents -------------------------------------------------------
    static QCoro::Task<QByteArray> workoutPdf(QJsonObject workout, std::optional<QString> authorName = std::nullopt);
    // days: maps with "label" and "workout" (a workout map, or nothing on a rest day).
    // A cancelled flag stops it at its next step (between two picture
    // batches, two exercises drawn) with core::Cancelled.
    static QCoro::Task<QByteArray> splitPdf(QJsonObject split, QList<QJsonObject> days,
                                            std::optional<QString> authorName = std::nullopt, core::CancelFlag cancel = {});
    // targets: "calories", "protein", "carbs", "fat"; days: "label" and
    // "meals" (maps with "name" and "items" of "food" and "kcal").
    static QCoro::Task<QByteArray> dietPdf(QJsonObject targets, QList<QJsonObject> days);
    // A 1080 × 1080 PNG: the one-page card drawn as PDF and rasterised at 216 dpi.
    static QCoro::Task<QByteArray> cardPng(QStringList chips, QStringList lines, QString subtitle, QString title);

    static QByteArray renderWorkoutPdf(const QJsonObject& workout, const std::optional<QString>& authorName,
                                       const std::optional<QImage>& cover, const ThumbTable& thumbs);
    static QByteArray renderSplitPdf(const QJsonObject& split, const QList<QJsonObject>& days,
                                     const std::optional<QString>& authorName, const std::optional<QImage>& cover,
                                     const ThumbTable& thumbs, const core::CancelFlag* cancel = nullptr);
    static QByteArray renderDietPdf(const QJsonObject& targets, const QList<QJsonObject>& days);
    static QByteArray renderCardPdf(const QStringList& chips, const QStringList& lines, const QString& subtitle,
                                    const QString& title);
    // Called on the thread that draws, right before a builder draws (tests
    // see where the drawing runs and hold it there); empty: none.
    static void setDrawHookForTesting(std::function<void()> hook);

    // Page 1 of a PDF as an image at dpi; a null image when there is no page (UI thread).
    static QImage rasterFirstPage(const QByteArray& pdf, int dpi);

    // --- texts and adapters ----------------------------------------------
    // The value as document text: typographic marks made plain, anything
    // beyond Latin-1 dropped, trimmed. Nothing (null, undefined) is "".
    static QString txt(const QJsonValue& value);
    static QString txt(const QString& value);
    // "3x10 · rec 90s", "4 serie", or "".
    static QString exerciseMeta(const QJsonObject& exercise);
    static int exerciseCount(const QJsonObject& workout);
    // "thumbnail_url" when it is an http address, else the video address.
    static QString stillSourceOf(const QJsonObject& exercise);
    // One line per exercise: name and prescription joined by " — ".
    static QStringList exerciseLines(const QJsonObject& workout);
    static QList<QJsonObject> dietDaysFromPreview(const QJsonObject& preview);
    static QJsonObject dietTargetsFromPreview(const QJsonObject& preview);
    static QList<QJsonObject> splitDaysFromPreview(const QJsonObject& preview);
    // The download page as the footer prints it (no scheme).
    static QString footerUrl();

    // The exercises after flattening superset and circuit blocks.
    static QList<QJsonObject> _exercisesOf(const QJsonObject& workout);
    static QString _durationLabel(const QJsonObject& workout);
    static QCoro::Task<std::optional<QImage>> _cover(QJsonObject plan);
    // Stops before its next batch with core::Cancelled once cancel is set.
    static QCoro::Task<ThumbTable> _thumbs(QList<QJsonObject> exercises, core::CancelFlag cancel = {});
    // The playable address of an exercise's video ("" when it has none).
    static QString _videoUrlOf(const QJsonObject& exercise);
};
