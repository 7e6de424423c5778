#pragma once
// The pipeline at the top of each CRM tab: the counts by status as cards
// and, on wide windows, as a donut. Clienti and Abbonamenti cards select
// the list below; the certificate and card pipelines only count.

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace crm_pipeline {

struct Segment {
    QString key;  // "all" for the total
    QString label;
    QString hint;
    QColor color;
    int count = 0;
    bool selected = false;
    bool attention = false;
    std::function<void()> onTap;  // none: the card does nothing
};

struct Config {
    QString title;
    QString subtitle;
    QString singular;
    QString plural;
    QList<Segment> segments;  // "all" last
    QString unitLabel(int count) const { return count == 1 ? singular : plural; }
};

// Valid, expiring, expired, missing.
struct DocCounts {
    int valid = 0;
    int expiring = 0;
    int expired = 0;
    int missing = 0;
    int total() const { return valid + expiring + expired + missing; }
    bool operator==(const DocCounts&) const = default;
};

DocCounts certPipelineCounts(const QList<QJsonObject>& members);
DocCounts tesseramentoPipelineCounts(const QList<QJsonObject>& members);

// What the configs are made from.
struct Inputs {
    QHash<QString, int> pipCounts;  // the six client counts
    QHash<QString, int> abbCounts;  // the five bucket counts
    QString pipStatus;              // selected status (empty: none)
    QString abbBucket;
    DocCounts certs;
    DocCounts cards;
    std::function<void(const QString&)> onPipTap;
    std::function<void(const QString&)> onAbbTap;
};

// "clienti", "abbonamenti", "certificati", "tesseramento" (anything else: clienti).
Config configForTab(const QString& tab, const Inputs& in);

// The engagement rate as shown: halves up, no decimals, then "%".
QString engagementText(double rate);
// A segment's share of the total: rounded, halves away from zero, "%"; "—" for a total of 0.
QString shareText(int count, int total);

// The donut: one sector per segment above 0 (segment order clockwise from
// the top, small gaps), a thin hairline ring when the total is 0, the total
// and the unit word in the middle. Painted by us; named "crmDonutRing".
class DonutRing : public QWidget {
public:
    static constexpr int kMoveMs = 150;
    DonutRing(QList<Segment> segments, QString unitSingular, QString unitPlural, QWidget* parent = nullptr);
    int total() const { return m_total; }
    QString unitWord() const;
    QSize sizeHint() const override { return QSize(160, 160); }
    // Moves the sectors linearly over kMoveMs from the shares of the counts
    // drawn before (by key; a key that was not there grows from nothing).
    // The same shares move nothing.
    void animateFrom(const QHash<QString, int>& before);
    // A segment's share of the ring as painted now, 0..1.
    double shownFraction(const QString& key) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double targetFraction(int index) const;
    QList<Segment> m_segments;
    QString m_singular, m_plural;
    int m_total = 0;
    QList<double> m_from;  // the shares the move starts from; empty: none
    double m_progress = 1.0;
};

// What a section showed, for the next build to move from: the selected
// segment and the counts by key.
struct Shown {
    QString selected;  // empty: none
    QHash<QString, int> counts;
};
Shown shownOf(const Config& config);

// The section: header (icon, title, subtitle, on Clienti the engagement pill)
// then the body: on desktop a 200 px band with the donut card (3 parts) and
// the cards (7 parts); narrow, a two-column grid of the cards. The header and
// the body are returned for the tour's keys.
struct SectionParts {
    QWidget* section = nullptr;
    QWidget* header = nullptr;
    QWidget* body = nullptr;
};
// With `before` (what the last build showed) a card whose selection changed
// moves its border over 200 ms and the donut moves from the old counts.
SectionParts buildPipelineSection(const Config& config, bool desktop, const QString& engagement, bool showEngagement,
                                  const std::optional<Shown>& before = std::nullopt);

}  // namespace crm_pipeline
