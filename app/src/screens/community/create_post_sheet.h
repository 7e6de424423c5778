#pragma once
// The post composer ("Nuovo Post"): a body with @mention suggestions and a
// character counter, several pictures or one video (each replaces the
// other), hashtags chosen from the suggestions (at most 15, added to the
// body unless it names them already), one attached plan (a workout, a
// split or the author's own macros, as the role allows), the emoji
// keyboard, and "Pubblica". Publishing asks a member of a gym for the
// audience ("Solo palestra", "Globale", "Entrambi"; dismissing it sends
// nothing), sends the post, refreshes the feeds it reaches, bumps the post
// revision, names mentions the server did not deliver and closes with the
// created post. A refusal keeps everything entered and shows the server's
// reason in the banner; an unverified e-mail opens its sheet instead.
// Owners and staff speak for their gym and attach nothing.

#include "widgets/file_pickers.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
namespace platform {
class MediaPlayer;
}
class AppActionButton;
class EmojiKeyboard;
class MentionAutocompleteField;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

struct AttachedSource {
    QString kind;  // "workout", "split" or "diet"
    QString id;
    QString title;
};

class CreatePostSheet : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString scope = QStringLiteral("local");  // the tab that opened it
        QString authorPicture;
    };
    CreatePostSheet(core::ProviderContainer& container, Params params, QWidget* parent = nullptr);
    ~CreatePostSheet() override;

    MentionAutocompleteField* body() const { return m_body; }
    AppActionButton* publishButton() const { return m_publish; }
    QString counterText() const;
    std::optional<QString> errorText() const { return m_error; }
    const QList<PickedMedia>& images() const { return m_images; }
    const std::optional<PickedVideo>& video() const { return m_video; }
    const QStringList& selectedTags() const { return m_tags; }
    QStringList suggestedTags() const;
    const std::optional<AttachedSource>& source() const { return m_source; }
    bool posting() const { return m_posting; }
    bool emojiOpen() const { return m_emoji != nullptr; }
    platform::MediaPlayer* previewPlayer() const;
    // The toolbar entries shown, by name ("photo", "video", "workout", "diet", "split", "poll", "emoji").
    QStringList toolbarEntries() const;

    bool canPost() const;
    // A tap on a suggested chip: removes a chosen tag, else adds it.
    void toggleTag(const QString& tag);
    void addTag(const QString& raw);
    void pickImages();
    QCoro::Task<void> pickVideo();
    QCoro::Task<void> attach(QString kind);
    void clearSource();
    void removeImage(int index);
    void clearVideo();
    void toggleEmoji();
    QCoro::Task<void> submit();
    void close();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> loadSuggestions();
    QCoro::Task<std::optional<QString>> askScope();
    bool hasGym() const;
    QString role() const;
    void onBodyChanged();
    void setError(std::optional<QString> text);
    void refresh();
    void rebuildMedia();
    void rebuildChips();
    void rebuildSource();
    void refreshPublish();

    core::ProviderContainer& m_container;
    Params m_params;
    QString m_scope;
    MentionAutocompleteField* m_body = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QVBoxLayout* m_mediaBox = nullptr;
    QHBoxLayout* m_chipsBox = nullptr;
    QWidget* m_chips = nullptr;
    QVBoxLayout* m_sourceBox = nullptr;
    QVBoxLayout* m_emojiBox = nullptr;
    EmojiKeyboard* m_emoji = nullptr;
    QWidget* m_emojiEntry = nullptr;
    QWidget* m_videoEntry = nullptr;
    AppActionButton* m_publish = nullptr;
    QList<QWidget*> m_toolbar;
    QPointer<platform::MediaPlayer> m_player;
    QList<PickedMedia> m_images;
    std::optional<PickedVideo> m_video;
    QStringList m_tags;
    QList<QJsonObject> m_suggested;
    std::optional<AttachedSource> m_source;
    std::optional<QString> m_error;
    bool m_pickingVideo = false;
    bool m_posting = false;
    bool m_focused = false;
};
