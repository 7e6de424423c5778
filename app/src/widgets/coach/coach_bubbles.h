#pragma once
// The bubbles of the AI coach conversation: one message (the user's at the
// right on the accent colour, as plain text, with the picture it carried or
// the mark that it had one; the coach's at the left on the card colour with
// a hairline, as light Markdown) and the typing indicator shown while an
// answer is on its way (three dots fading in turn).
//
// A bubble is at most 78 % of the window wide and never wider than 620 px;
// shorter text gives a narrower bubble. Its corners are round (16 px)
// except the lower one on the speaker's side (4 px).

#include "models/coach_message.h"

#include <QPixmap>
#include <QWidget>

class AppLoop;
class CoachTextView;
class QLabel;

namespace coach_bubble {
inline constexpr double kMaxWidth = 620;
inline constexpr double kWindowShare = 0.78;
inline constexpr double kRadius = 16;
inline constexpr double kTailRadius = 4;
inline constexpr double kImageWidth = 220;
inline constexpr double kImageHeight = 165;
// The widest a bubble may be in `host`'s window and a row `rowWidth` wide (logical px).
double maxWidthFor(const QWidget* host, double rowWidth);
}  // namespace coach_bubble

class CoachBubble : public QWidget {
    Q_OBJECT
public:
    explicit CoachBubble(const CoachMessage& message, QWidget* parent = nullptr);

    bool isUser() const { return m_user; }
    CoachTextView* textView() const { return m_text; }
    bool showsImage() const { return !m_picture.isNull(); }
    bool showsImageMark() const { return m_mark != nullptr; }
    // The bubble's box inside the row.
    QRect bubbleRect() const { return m_bubble; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The bubble's width and height in a row of `width`.
    QSize bubbleSize(int width) const;
    void place();

    bool m_user;
    QPixmap m_picture;   // the attached picture, cropped to cover
    QWidget* m_mark = nullptr;  // "Immagine allegata"
    CoachTextView* m_text = nullptr;
    QRect m_bubble;
};

class CoachTypingBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 900;
    static constexpr int kDelaysMs[3] = {0, 160, 320};

    explicit CoachTypingBubble(QWidget* parent = nullptr);
    // A dot's opacity `elapsedMs` after the indicator appeared.
    static double dotOpacity(int dot, qint64 elapsedMs);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    AppLoop* m_loop;
    qint64 m_startedAt = 0;
    qint64 m_elapsed = 0;
};
