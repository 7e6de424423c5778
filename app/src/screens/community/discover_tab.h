#pragma once
// "Scopri", the middle tab of the community: a search field over either
// the discover layout (the upcoming events carousel, "PERSONE DA SEGUIRE"
// with the trainer and athlete pills and the suggested people) or, from two
// typed characters on, the gyms and users found, with "Tutti", "Palestre"
// and "Utenti" chips. A search runs 400 ms after the last keystroke; only
// the newest search fills the lists, and clearing the field drops a search
// still waiting. Follow changes made anywhere reach the suggested people at
// once. A person or gym opens its profile in the community screen; an event
// opens its sheet, and the carousel reloads when the sheet closes.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SuggestedPersonCard;

class DiscoverTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 400;
    static constexpr int kMinQuery = 2;
    using OpenProfile = std::function<void(const QString& kind, const QString& id)>;

    DiscoverTab(core::ProviderContainer& container, OpenProfile openProfile, QWidget* parent = nullptr);
    ~DiscoverTab() override;

    QLineEdit* searchField() const { return m_search; }
    // "discover" or "results".
    QString shownView() const;
    bool searching() const { return m_searching; }
    bool suggestionsLoading() const { return m_suggestionsLoading; }
    QString peopleFilter() const { return m_peopleFilter; }
    void setPeopleFilter(const QString& key);
    QString searchFilter() const { return m_searchFilter; }
    void setSearchFilter(const QString& key);
    const QList<QJsonObject>& userResults() const { return m_users; }
    const QList<QJsonObject>& gymResults() const { return m_gyms; }
    QList<QJsonObject> suggestions(const QString& kind) const;
    QList<SuggestedPersonCard*> personCards() const;
    QList<QWidget*> eventCards() const { return m_eventCards; }
    // How many times the suggestions and events were laid out.
    int discoverBuilds() const { return m_discoverBuilds; }
    QList<QWidget*> resultCards() const { return m_resultCards; }
    // The text of the empty results, or "" when results show.
    QString emptyResultsText() const;
    void clearSearch();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void onSearchChanged(const QString& text);
    QCoro::Task<void> runSearch(QString query);
    QCoro::Task<void> loadSuggestions();
    QCoro::Task<void> openEvent(QJsonObject event);
    void rebuildDiscover();
    void rebuildResults();
    void showView();
    QWidget* eventCard(const QJsonObject& event);
    QWidget* userCard(const QJsonObject& user);
    QWidget* gymCard(const QJsonObject& gym);

    core::ProviderContainer& m_container;
    OpenProfile m_openProfile;
    QLineEdit* m_search = nullptr;
    QWidget* m_clear = nullptr;
    QStackedWidget* m_views = nullptr;
    QVBoxLayout* m_discoverBox = nullptr;
    QVBoxLayout* m_resultsBox = nullptr;
    core::ClockTimer* m_debounce = nullptr;
    QString m_pendingQuery;
    quint64 m_searchGeneration = 0;
    bool m_searching = false;
    bool m_suggestionsLoading = true;
    bool m_discoverStale = false;  // what it shows changed while it was hidden
    int m_discoverBuilds = 0;
    QString m_searchFilter = QStringLiteral("all");
    QString m_peopleFilter = QStringLiteral("trainer");
    QList<QJsonObject> m_users;
    QList<QJsonObject> m_gyms;
    QList<QJsonObject> m_trainers;
    QList<QJsonObject> m_nutritionists;
    QList<QJsonObject> m_athletes;
    QList<QWidget*> m_eventCards;
    QList<QWidget*> m_resultCards;
    QList<QWidget*> m_personCards;
    QLabel* m_emptyResults = nullptr;
};
