#pragma once
// The narrow window's exercise tab of the trainer library: the search row
// ("Cerca esercizi..." and "Nuovo esercizio") over the trainer's whole
// exercise list as painted cards (thumbnail, name, muscle text, chevron).
// A tap opens the exercise's detail sheet; a right click or a long press
// opens the video source menu at the pointer, and a changed video calls
// the changed callback. The search matches names (any case, the text as
// typed); every exercise is listed, the non-gym disciplines included.

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppSearchField;
class QListView;
class QStackedWidget;
class ExerciseTabModel;

class ExerciseTab : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString search;
        std::function<void(const QString&)> onSearchChanged;
        std::function<void()> onChanged;  // a video was changed from the tab
        std::function<void()> onCreate;   // "Nuovo esercizio"
    };
    ExerciseTab(core::ProviderContainer& container, QList<QJsonObject> exercises, Options options, QWidget* parent = nullptr);

    void setExercises(QList<QJsonObject> exercises);
    void setSearch(const QString& text);
    // The shown exercises, in list order.
    const QList<QJsonObject>& shown() const { return m_shown; }
    // The exercises whose lower-cased name contains the lower-cased text (all for an empty text).
    static QList<QJsonObject> matching(const QList<QJsonObject>& exercises, const QString& search);

    void openDetail(int row);
    QCoro::Task<void> openVideoMenu(int row, QPoint globalPos);

    AppSearchField* searchField() const { return m_search; }
    QListView* view() const { return m_view; }
    QWidget* createButton() const { return m_create; }
    QWidget* emptyNote() const { return m_empty; }
    bool showsEmptyNote() const;

private:
    void refresh();

    core::ProviderContainer& m_container;
    Options m_options;
    QList<QJsonObject> m_exercises;
    QList<QJsonObject> m_shown;
    ExerciseTabModel* m_model = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_create = nullptr;
    QListView* m_view = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
};
