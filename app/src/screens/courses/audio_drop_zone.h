#pragma once
// The box of the course form's playlists card that takes audio tracks: a
// click opens the file chooser, and files dragged from the desktop are
// dropped on it. It hands on only the audio files (mp3, m4a, wav, ogg, opus,
// webm, any letter case) in the order dropped; a drop with none of them
// says so in a toast. While an upload runs (no actions given) a click and a
// drop do nothing.

#include <QStringList>
#include <QWidget>
#include <functional>

class AppColorTween;

class AudioDropZone : public QWidget {
    Q_OBJECT
public:
    using DropAction = std::function<void(const QStringList& paths)>;
    AudioDropZone(std::function<void()> onTap, DropAction onDropFiles, bool uploading, QWidget* parent = nullptr);

    // The course form rebuilds the zone's actions and busy look with this.
    void setState(std::function<void()> onTap, DropAction onDropFiles, bool uploading);
    bool isDragging() const { return m_dragging; }
    bool isUploading() const { return m_uploading; }
    QString lineText() const;
    static QString hintText();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDragging(bool dragging);

    std::function<void()> m_onTap;
    DropAction m_onDropFiles;
    bool m_uploading = false;
    bool m_dragging = false;
    AppColorTween* m_border;
    AppColorTween* m_fill;
    class KitSpinner* m_spinner;
};
