#pragma once
// The quick comments of a post in the feed's draggable sheet: the handle,
// "Commenti", the comments as one flat list (the viewer's new ones on top),
// and the composer. No threads, likes, replies or menu here. Added and
// failed comments are reported to the host (the feed's comment count); a
// tap on an author asks the host to open the profile. The emoji panel
// opening grows the sheet to 95 %. A comment to highlight is brought into
// view (a jump to its place first, each row counted as 64 px) and tinted
// for 1.2 s.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ProviderContainer;
}
class CommentComposer;
class CommentSession;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class CommentsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowJumpPx = 64;

    struct Params {
        QJsonObject post;
        std::optional<QString> highlightCommentId;
        std::function<void()> onAdded;
        std::function<void()> onDeleted;
        std::function<void(const QString& kind, const QString& id)> onOpenProfile;
        std::function<void()> onExpand;
    };
    CommentsSheet(core::ProviderContainer& container, Params params, QWidget* parent = nullptr);

    CommentSession* comments() const { return m_session; }
    CommentComposer* composer() const { return m_composer; }
    QList<QWidget*> rows() const { return m_rows; }
    // "Nessun commento" while the list is empty, else "".
    QString emptyText() const;
    bool highlightOn() const { return m_highlightOn; }
    int highlightIndex() const { return m_highlightIndex; }
    QScrollArea* scrollArea() const { return m_scroll; }
    void openProfile(const QJsonObject& comment);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void maybeHighlight();

    core::ProviderContainer& m_container;
    Params m_params;
    CommentSession* m_session = nullptr;
    CommentComposer* m_composer = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_spinner = nullptr;
    QList<QWidget*> m_rows;
    bool m_highlightDone = false;
    bool m_highlightOn = false;
    int m_highlightIndex = -1;
};
