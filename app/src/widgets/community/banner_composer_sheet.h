#pragma once
// Where a gym's owner, staff member or trainer writes a banner post for the
// gym's own community feed: a promotion, an event or a news item (and, when
// an existing post of that kind is edited, a challenge). The banner editor
// with the category's button targets, an event schedule ("QUANDO", "LUOGO"),
// a promotion's expiry and the publish button. A new post is a multipart
// POST of "/api/community/posts" posted as the gym; an edit is a PUT of a
// JSON body (after the image's signed upload when a new one was picked). An
// owner's new promotion becomes an offer of the gym ("/api/owner/offers")
// that carries the banner to the feed: discount, coupon, limit, target plan
// or trainers, first-time-only.
//
// A refused publish keeps everything typed: 403 "email_not_verified" opens
// the e-mail verification sheet on creation (the detail as a toast on an
// edit), another reply's "detail" or "Errore {c} — riprova." a toast. An
// offer's redemption limit must be a whole number (empty: no limit); its
// discount reads with a point or a comma; a percentage above 100 is refused.
//
// Wider than 900 px the composer is a page with the client's feed preview
// beside the form; otherwise a bottom sheet with its own preview. It answers
// true once it published or saved.

#include "models/banner_draft.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class BannerEditorPanel;
class ClientFeedPreview;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

class BannerComposerSheet : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<QJsonObject> editPost;
        std::optional<BannerComposerPrefill> prefill;
        std::function<void(const QString& url)> onImageGenerated;
        bool fullPage = false;
    };
    BannerComposerSheet(core::ProviderContainer& container, Params params, QWidget* parent = nullptr);
    ~BannerComposerSheet() override;

    banner_rules::Category category() const { return m_category; }
    void setCategory(banner_rules::Category category);
    bool offerMode() const;
    bool isOwner() const { return m_owner; }
    bool isPublishing() const { return m_publishing; }
    bool isGenerating() const { return m_generating; }
    bool offerOptionsLoaded() const { return m_optionsLoaded; }
    BannerDraft& draft() { return m_draft; }
    BannerEditorPanel* editor() const { return m_editor; }
    ClientFeedPreview* clientPreview() const { return m_clientPreview; }

    // The event's schedule.
    void setEventDate(std::optional<QDate> date);
    void setEventTime(std::optional<QTime> time);
    std::optional<QDate> eventDate() const { return m_eventDate; }
    std::optional<QTime> eventTime() const { return m_eventTime; }

    // The offer's choices.
    void setOfferTarget(const QString& target);
    void setDiscountKind(const QString& kind);
    void toggleTrainer(const QString& id);
    void selectPlan(const std::optional<QString>& planId);
    banner_rules::OfferForm offerForm() const;
    QString durationHint() const;

    QCoro::Task<void> publish();

Q_SIGNALS:
    void shownChanged();

private:
    QCoro::Task<void> loadOfferOptions();
    QCoro::Task<void> generateImage(QString prompt);
    QCoro::Task<void> publishAsOffer(QString headline);
    void close(bool published);
    void rebuildForm();
    void refreshPublishButton();
    void refreshPreview();
    QWidget* buildOfferForm();
    QWidget* buildSchedule();
    void toast(const QString& message);
    QString errorMessage(std::exception_ptr error) const;

    core::ProviderContainer& m_container;
    Params m_params;
    bool m_owner = false;
    QString m_role;
    banner_rules::Category m_category = banner_rules::Category::event;
    BannerDraft m_draft;
    std::optional<QDate> m_eventDate;
    std::optional<QTime> m_eventTime;
    bool m_publishing = false;
    bool m_generating = false;
    // Offer choices.
    QString m_discountKind = QStringLiteral("percent");
    std::optional<QString> m_planId;
    QString m_offerTarget = QStringLiteral("plan");
    bool m_firstTimeOnly = false;
    QList<QString> m_trainerIds;
    QList<QJsonObject> m_plans;
    QList<QJsonObject> m_trainers;
    bool m_optionsLoaded = false;
    bool m_optionsFailed = false;

    // Text fields kept across rebuilds of the form.
    QLineEdit* m_expiry = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_coupon = nullptr;
    QLineEdit* m_limit = nullptr;

    QVBoxLayout* m_form = nullptr;
    QWidget* m_scopeNotice = nullptr;
    QList<QPointer<QWidget>> m_formParts;
    BannerEditorPanel* m_editor = nullptr;
    AppActionButton* m_publishButton = nullptr;
    ClientFeedPreview* m_clientPreview = nullptr;
};

// The page form's preview of the banner as a client will see it: a pinned
// card (pin and "IN EVIDENZA", the category, the author with the role badge
// and "Adesso", headline, subhead, the 16:9 picture under its dark layer,
// the button pill) and a sample post of the same author below.
class ClientFeedPreview : public QWidget {
    Q_OBJECT
public:
    ClientFeedPreview(QString authorName, QString roleBadge, QWidget* parent = nullptr);
    void render(const BannerDraft& draft, const QString& categoryLabel, const QColor& accent);
    // "Giulia Rossi" → "GR"; an empty or blank name "P".
    static QString initialsOf(const QString& name);
    QString shownHeadline() const;
    // The overlay drawn over the picture (the draft's, held to 0..0.9).
    double overlayShown() const { return m_overlay; }

private:
    QLabel* m_category = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_subhead = nullptr;
    QLabel* m_pill = nullptr;
    QWidget* m_imageBox = nullptr;
    QString m_imageKey;
    double m_overlay = 0.55;
};

// Opens the composer; true when it published or saved, false when closed
// with its close button, none when dismissed otherwise.
QCoro::Task<std::optional<bool>> showBannerComposerSheet(QWidget* context, core::ProviderContainer& container,
                                                         std::optional<QJsonObject> editPost = std::nullopt,
                                                         std::function<void(const QString&)> onImageGenerated = {},
                                                         std::optional<BannerComposerPrefill> prefill = std::nullopt);
