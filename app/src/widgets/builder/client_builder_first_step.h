#pragma once
// The first step of the client's workout builder: the heading, six focus
// cards (each previews a clip of its muscles when the pointer rests on it
// for 250 ms, or while held on a touch screen), the cover and the title,
// and the level and duration stop sliders.

#include "widgets/focus_mark.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppStopsSlider;
class ClientBuilderState;
class QGridLayout;
class QLabel;
class QLineEdit;
namespace core {
class ClockTimer;
class ProviderContainer;
}

class BuilderFocusCard;

class ClientBuilderFirstStep : public QWidget {
    Q_OBJECT
public:
    // coverSlot: the cover picker (may be none), shown left of the title.
    ClientBuilderFirstStep(ClientBuilderState& state, QWidget* coverSlot, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    AppStopsSlider* levelSlider() const { return m_level; }
    AppStopsSlider* durationSlider() const { return m_duration; }
    QLabel* levelValue() const { return m_levelValue; }
    QLabel* durationValue() const { return m_durationValue; }
    QList<BuilderFocusCard*> focusCards() const { return m_cards; }
    int focusColumns() const { return m_columns; }
    std::optional<QString> previewedFocus() const { return m_previewed; }

    // Redraws from the state (errors, level, duration, focus).
    void refresh();
    // Ends any clip preview and its pending start.
    void clearFocusPreview();

    // A tap on a card: chooses it, or clears the choice when it was chosen.
    void toggleFocus(const QString& key);
    // The preview handlers of the cards.
    void onFocusEnter(const QString& key);
    void onFocusExit(const QString& key);
    void onFocusHoldStart(const QString& key);
    void onFocusHoldEnd(const QString& key);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void placeCards();
    void setPreviewed(std::optional<QString> key);

    ClientBuilderState& m_state;
    QLabel* m_heading = nullptr;
    QLabel* m_titleCaption = nullptr;
    QLineEdit* m_title = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<BuilderFocusCard*> m_cards;
    int m_columns = 0;
    AppStopsSlider* m_level = nullptr;
    AppStopsSlider* m_duration = nullptr;
    QLabel* m_levelValue = nullptr;
    QLabel* m_durationValue = nullptr;
    std::optional<QString> m_previewed;
    std::optional<QString> m_hovered;
    core::ClockTimer* m_hoverTimer = nullptr;
};

// One focus card: emoji over label, or the clip while previewed. A tap,
// Space or Return chooses it (or clears the choice); a screen reader finds
// it as one of a set of radio buttons, named by its label, checked while
// chosen.
class BuilderFocusCard : public FocusPressable {
    Q_OBJECT
public:
    BuilderFocusCard(QString key, QString label, QString emoji, ClientBuilderFirstStep* step);
    QString key() const { return m_key; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    // Shows the clip face (a URL) or the still face (none).
    void setClip(std::optional<QString> url);
    bool showsClip() const { return m_clip != nullptr; }

    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    std::optional<bool> accessibleChecked() const override { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    QString m_key, m_label, m_emoji;
    ClientBuilderFirstStep* m_step;
    bool m_chosen = false;
    bool m_holding = false;
    QPointer<QWidget> m_clip;
    QLabel* m_clipLabel = nullptr;
};
