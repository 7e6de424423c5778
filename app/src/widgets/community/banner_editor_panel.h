#pragma once
// The form block that edits one BannerDraft in place: the background image
// (picked through the system picker, or removed), the headline (unless the
// embedding screen owns that field), the subhead, the button's label with
// four quick labels ("Scopri", "Prenota", "Iscriviti", "Vedi") and the
// button's target as chips; optionally with a live preview of the banner in
// the gym's showcase ("IN VETRINA") and in the feed ("NEL FEED"). After
// every change the panel re-renders its preview and calls onChanged, so the
// owner can re-render its own preview and read the draft when it saves.
//
// A subhead or label of blanks stores none; choosing the target `none`
// stores no link. The panel has no controls for the text colour, the
// overlay, the focal point or the zoom: those keep the draft's values.
//
// The composer and the owner's offer editor embed it.

#include "models/banner_draft.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class BannerPublishPreview;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class WrapLayout;
class QVBoxLayout;

class BannerEditorPanel : public QWidget {
    Q_OBJECT
public:
    struct Config {
        BannerDraft* draft = nullptr;  // owned by the embedding screen
        std::function<void()> onChanged;
        QString categoryLabel;
        QColor accentColor;
        QLineEdit* headlineController = nullptr;  // a field of the embedding screen, or none
        QList<BannerCtaTarget> targets;
        bool imageGenerating = false;
        bool showPreview = false;
    };
    explicit BannerEditorPanel(Config config, QWidget* parent = nullptr);

    // Changes of the configuration after the start.
    void setCategory(const QString& label, const QColor& accent);
    void setTargets(const QList<BannerCtaTarget>& targets);
    void setImageGenerating(bool generating);
    void setHeadlineController(QLineEdit* field);
    // The draft changed from outside (a generated image): re-render.
    void refreshFromDraft();

    void pickImage();
    void clearImage();
    void setCtaTarget(BannerCtaTarget target);
    void applyQuickLabel(const QString& label);

    BannerCtaTarget selectedTarget() const { return m_ctaTarget; }
    QLineEdit* headlineField() const { return m_headline; }
    QPlainTextEdit* subheadField() const { return m_subhead; }
    QLineEdit* ctaLabelField() const { return m_ctaLabel; }
    BannerPublishPreview* preview() const { return m_preview; }

private:
    void adoptHeadlineController(QLineEdit* field, bool atStart);
    void changed();
    void rebuildImageTile();
    void rebuildTargets();

    Config m_config;
    QLineEdit* m_headline = nullptr;
    bool m_externalHeadline = false;
    QPlainTextEdit* m_subhead = nullptr;
    QLineEdit* m_ctaLabel = nullptr;
    BannerCtaTarget m_ctaTarget = BannerCtaTarget::none;
    QPointer<QWidget> m_headlineBox;
    QVBoxLayout* m_textColumn = nullptr;
    QVBoxLayout* m_imageSlot = nullptr;
    WrapLayout* m_targetRow = nullptr;
    BannerPublishPreview* m_preview = nullptr;
};

// The preview of a banner in the showcase and in the feed. Updating texts
// changes the labels in place; the picture is decoded once per change of image.
class BannerPublishPreview : public QWidget {
    Q_OBJECT
public:
    explicit BannerPublishPreview(QWidget* parent = nullptr);
    void render(const BannerDraft& draft, const QString& categoryLabel, const QColor& accent, bool generating);

    QString shownHeadline() const;
    QString shownSubhead() const;
    // The button pill's text, empty when no pill shows.
    QString shownLabel() const;
    bool isDimmed() const { return m_generating; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void setImage(const BannerDraft& draft);

    QLabel* m_showcaseCategory = nullptr;
    QLabel* m_showcaseHeadline = nullptr;
    QLabel* m_showcaseSubhead = nullptr;
    QWidget* m_thumbSlot = nullptr;
    QWidget* m_feedSlot = nullptr;
    QLabel* m_feedHeadline = nullptr;
    QLabel* m_feedSubhead = nullptr;
    QLabel* m_pill = nullptr;
    QWidget* m_bar = nullptr;
    QWidget* m_overlay = nullptr;
    QString m_imageKey;
    bool m_generating = false;
    QColor m_accent;
};
