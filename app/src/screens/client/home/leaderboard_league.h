#pragma once
// The upper blocks of the leaderboard page: the strip of league tiers (the
// client's tier large and glowing), the league title with its promotion
// line, the time left until the weekly reset (Monday 00:00 local time) and
// the weekly challenge card. The rules are plain functions over the
// bundle's maps, so the page and its tests read the same answers.

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class AppLoop;
class QPainter;
namespace core {
class ClockTimer;
}

namespace league {

inline constexpr int kDefaultAdvanceCount = 10;
inline constexpr int kHighestLevel = 5;
inline constexpr int kTierIconCount = 5;
inline constexpr int kPulseMs = 2500;
inline const QString kDefaultTierColor = QStringLiteral("#D97706");

// "#RRGGBB" (opaque) or "#AARRGGBB"; any other text gives the default tier colour.
QColor hexToColor(const QString& text);

// The client's tier level ("current_tier"."level", else 1).
int currentLevel(const QJsonObject& currentTier);

struct TierEntry {
    int level = 1;
    QColor color;
    int iconIndex = 0;  // 0..4: the position, the sixth tier on reusing the fifth icon
    bool current = false;
    double opacity = 1.0;  // 1 current, 0.25 a league ahead, 0.7 a league passed
    QString name;
};
QList<TierEntry> tierEntries(const QJsonArray& allTiers, const QJsonObject& currentTier);

// "<name> League" ("Bronze" without a name).
QString leagueTitle(const QJsonObject& currentTier);
// The promotion line: the smaller of the member count and advanceCount, or
// the highest-league text (translated) from level 5 on.
QString leagueSubline(const QJsonObject& currentTier, int memberCount, int advanceCount);
int advanceCountOf(const QJsonObject& leagueMap);

// The next Monday 00:00 local time after now (a Monday gives the one a week on).
QDateTime weeklyResetAfter(const QDateTime& now);
// "3d 14h 5m" until the weekly reset.
QString countdownText(const QDateTime& now);

struct Challenge {
    QString title;
    int progress = 0;
    int target = 5;
    int reward = 200;
    double fraction = 0;  // progress / target clamped to 0..1; 0 for a target below 1
};
Challenge challengeOf(const QJsonObject& weeklyChallenge);

}  // namespace league

// One tier of the strip: a rounded square in the tier colour with its icon;
// the current tier glows, its shadow pulsing over 2500 ms forth and back.
// Everything is painted here, without graphics effects (which Qt draws as
// pictures of their own on every paint): a faded tier paints its picture
// at its opacity, and the glow is a cached picture the badge's parent
// paints under it (paintGlow), clipped to the parent as an effect's was.
class TierBadge : public QWidget {
    Q_OBJECT
public:
    TierBadge(int size, int iconSize, int iconIndex, const QColor& color, bool isCurrent, QWidget* parent = nullptr);
    bool isCurrent() const { return m_current; }
    QColor color() const { return m_color; }
    int iconIndex() const { return m_icon; }
    // The glow's blur radius now (0 for other tiers): 14 + 10 t.
    double glowRadius() const;
    // The current tier's glow rests; it pulses once (forward and back) when
    // the pointer comes over the badge: a page left alone paints nothing.
    bool pulsing() const;
    // The badge painted at this opacity (1: as it is; a tier a league away is faded).
    void setFade(double opacity);
    double fade() const { return m_fade; }
    // The glow where it lies in the parent (empty for other tiers), and its
    // painting there; the parent calls paintGlow first in its paintEvent.
    QRect glowRectInParent() const;
    void paintGlow(QPainter& p) const;
    // How many glow pictures were made so far (each size and radius once).
    static int glowPicturesMade();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;
    void enterEvent(QEnterEvent*) override;

private:
    int m_size;
    int m_iconSize;
    int m_icon;
    QColor m_color;
    bool m_current;
    double m_fade = 1.0;
    void pulseOnce();
    void rest();
    void glowChanged();
    void paintBody(QPainter& p) const;
    QPixmap bodyPicture() const;
    double glowDeviceRadius() const;
    AppLoop* m_loop = nullptr;
    core::ClockTimer* m_rest = nullptr;
    double m_t = 0;
};

// The gem mark beside gem counts: an orange diamond, drawn (no emoji font needed).
class GemGlyph : public QWidget {
public:
    explicit GemGlyph(double size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_size;
};

// Draws tier icon `index` (0..4) centred in box.
void paintTierIcon(QPainter& p, const QRectF& box, int index, const QColor& color);

// The blocks as the page places them.
QWidget* buildLeagueTiers(const QJsonArray& allTiers, const QJsonObject& currentTier);
QWidget* buildLeagueInfo(const QJsonObject& currentTier, int memberCount, int advanceCount);
QWidget* buildWeeklyChallenge(const QJsonObject& weeklyChallenge);
