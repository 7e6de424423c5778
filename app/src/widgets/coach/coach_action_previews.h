#pragma once
// The bodies of the coach's action cards (widgets/coach/coach_action_card): the
// post as the feed will show it, the offer and the automation as they will
// be created, the banner draft with its picture, the bulk message with its
// recipients, a workout's exercise list and the label/value rows of lesson
// changes. Every text comes from the action and is shown as plain text.

#include "models/coach_message.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class CoachTextView;
class NetImage;
class QLabel;
namespace core {
class ProviderContainer;
}

namespace coach_cards {

struct PlainLabelLook {
    bool wrap = true;     // false: on one line
    bool struck = false;  // a crossed-out price
};
// A wrapping, selectable label that shows its text as plain text (shaped
// once, whatever widths the card's layout asks about).
CoachTextView* plainLabel(const QString& text, double size, int weight, const QColor& color, PlainLabelLook look = {});
// Label/value rows: the label in a 78 px column (small, bold, dimmed).
QWidget* kvRows(const QList<QPair<QString, QString>>& rows);
// A small rounded chip.
QWidget* chip(const QString& text, const QColor& ink, const QColor& fill);
// A box tinted faintly with the accent colour.
QWidget* tintedBox(QWidget* content);

QWidget* postPreview(const QJsonObject& action, const std::optional<QString>& author);
// The offer that "offer_data" creates.
QWidget* offerPreview(const QJsonObject& action);
// The automation that "template_data" creates.
QWidget* automationSummary(const QJsonObject& action);
// The message and the recipients it reaches (the first 20).
QWidget* bulkSummary(const QJsonObject& action);
// The first 8 exercises and how many more.
QWidget* exerciseList(const QJsonObject& action);

}  // namespace coach_cards

// The banner draft of an "open_banner_composer" action, with the picture
// generated for its prompt once (shared with every card asking the same
// prompt in the gym). The generated URL (or the failure) is written into
// the action's "prefill", so a restart shows it without asking again.
class CoachBannerCardBody : public QWidget {
    Q_OBJECT
public:
    CoachBannerCardBody(CoachAction action, core::ProviderContainer* container, std::function<void()> persist,
                        QWidget* parent = nullptr);

    bool generating() const { return m_generating; }
    // The picture shown: the generated one, the prefill's, the preview's, a cached one; else empty.
    QString resolvedImageUrl() const;
    QString prompt() const;
    bool failedDurably() const;
    QString statusText() const;
    NetImage* picture() const { return m_picture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void startGeneration();

    CoachAction m_action;
    core::ProviderContainer* m_container;
    std::function<void()> m_persist;
    std::optional<QString> m_generated;
    bool m_generating = false;
    QWidget* m_area = nullptr;
    NetImage* m_picture = nullptr;
    QWidget* m_overlay = nullptr;
    QWidget* m_veil = nullptr;
    CoachTextView* m_status = nullptr;
    QWidget* m_chips = nullptr;
};
