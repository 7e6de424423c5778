#pragma once
// The card at the top of the gym feed: the gym (logo, name, members and
// city, "Prenota", bio, the first four trainers' avatars) and its pinned posts behind a row of chips ("Tutti",
// "Promo", "Eventi", "News"; challenges and expired posts never show). A
// chip shows its posts as tiles (title, subtitle, kind and time left or
// date, thumbnail); tapping the chosen chip again hides them. A tile's tap
// opens the post; a long press or a secondary click asks to manage it (when
// the caller allows that). While a post has an expiry the card is redrawn
// every 60 s so that the time left stays true and expired posts drop out;
// each promotion, event or challenge tile also redraws its time left every
// 60 s (program clock).
// Its texts are fixed Italian texts.

#include "models/community_rules.h"

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
namespace core {
class ClockTimer;
}

struct PinnedShowcaseConfig {
    QList<QJsonObject> posts;
    std::optional<QJsonObject> gym;
    std::function<void(const QJsonObject& post)> onOpenPost;
    std::function<void(const QJsonObject& post, QPoint globalPosition)> onManagePost;  // none: no menu
    std::function<void()> onOpenGym;
    std::function<void()> onBook;
    std::function<void(const QString& userId)> onOpenPerson;
};

class PinnedShowcase : public QWidget {
    Q_OBJECT
public:
    explicit PinnedShowcase(PinnedShowcaseConfig config, QWidget* parent = nullptr);
    ~PinnedShowcase() override;

    void setConfig(PinnedShowcaseConfig config);
    // Nothing to show: no gym and no visible post.
    bool isEmptyShowcase() const;
    // The posts shown now, by the rules (order kept).
    QList<QJsonObject> visiblePosts() const;
    // The chosen chip (none at first) and choosing one (the same again clears it).
    std::optional<community_rules::PinnedCategory> selected() const { return m_selected; }
    void choose(community_rules::PinnedCategory category);
    // The tiles on screen, and the empty line ("" when tiles or nothing show).
    QList<QWidget*> tiles() const;
    QString emptyText() const;
    // The row of category chips (none without visible posts).
    QScrollArea* chipRow() const;
    bool refreshTimerRunning() const;
    // How many times it laid itself out (built, a new config, its timer).
    int builds() const { return m_builds; }

    // The gym header's texts: the initials of the logo ("Forza Gym Roma" →
    // "FG", a blank name "P"), the members and city line ("1 membro · Roma",
    // "" for nothing), the trainer row's label ("3 trainer", "4 trainer · +6").
    static QString initialsOf(const QString& name);
    static QString membersLineOf(const QJsonObject& gym);
    static QString trainerLabelOf(int shown, int total);

private:
    void rebuild();
    void rebuildPager();
    void syncTimer();
    QWidget* gymHeader();

    PinnedShowcaseConfig m_config;
    std::optional<community_rules::PinnedCategory> m_selected;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_pager = nullptr;
    QPointer<QWidget> m_chipRow;
    QList<QPointer<QWidget>> m_tiles;
    QString m_emptyText;
    QPointer<core::ClockTimer> m_timer;
    int m_builds = 0;
};
