#pragma once
// Signing a waiver on this device: the full-window page the desk hands to
// the person (a phone, a tablet, or any window too small for a phone
// hand-off). The person reads the text, ticks that they accept it and signs
// on the pad; "Conferma Firma" turns the strokes into a 600 x 200 PNG and
// closes the page with "data:image/png;base64,…"; the close button gives none.
//
//   const std::optional<QString> png = co_await showWaiverSigningScreen(this, name, text);
//
// The pad keeps no picture of the finished strokes: a pointer move repaints
// the area of the stroke's newest piece from every stroke that crosses it
// (the others are left out), a press, release or clear the whole pad; the
// exported image uses straight segments through the points, centred and
// scaled into 560 x 180 on a white 600 x 200 canvas, without guide.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QBoxLayout;
class AppGlyphIcon;
class AppActionButton;
class TintedBox;

using SignatureStroke = QList<QPointF>;

namespace signature {
inline constexpr int kExportWidth = 600;
inline constexpr int kExportHeight = 200;
// The exported image of the strokes; a null image when they hold no point.
QImage exportImage(const QList<SignatureStroke>& strokes);
// The PNG data URL of exportImage; none without points or when encoding fails.
std::optional<QString> exportDataUrl(const QList<SignatureStroke>& strokes);
}  // namespace signature

class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget* parent = nullptr);
    const QList<SignatureStroke>& strokes() const { return m_strokes; }
    const SignatureStroke& currentStroke() const { return m_current; }
    bool hasSigned() const { return !m_strokes.isEmpty(); }
    void clear();
    // The pad's ink and fill: the opposite of the page's look.
    static QColor padFill();
    static QColor inkColor();
    // Paints strokes and the stroke in progress (the guide when both are
    // empty); with `only`, the strokes whose ink stays outside it are left out.
    static void paintStrokes(QPainter& p, const QSizeF& size, const QList<SignatureStroke>& strokes,
                             const SignatureStroke& current, const QColor& ink, const QRectF& only = QRectF());
    // The area (logical) a stroke's newest point changed: its last piece with the ink's reach.
    static QRectF moveDamage(const SignatureStroke& stroke);
    // That area of the stroke in progress on the pad (device pixels), what a pointer move repaints.
    QRect moveDamageOnScreen() const;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QList<SignatureStroke> m_strokes;
    SignatureStroke m_current;
    bool m_drawing = false;
};

class WaiverSigningScreen : public QWidget {
    Q_OBJECT
public:
    WaiverSigningScreen(QString signerName, QString waiverText, QWidget* parent = nullptr);
    SignaturePad* pad() const { return m_pad; }
    bool accepted() const { return m_accepted; }
    void setAccepted(bool accepted);
    // "Conferma Firma": the image, or the toasts when not accepted or not signed.
    void confirm();
    void cancel();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    void refresh();

    QString m_name;
    QString m_text;
    SignaturePad* m_pad = nullptr;
    TintedBox* m_tick = nullptr;
    AppGlyphIcon* m_tickIcon = nullptr;
    QBoxLayout* m_split = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_clear = nullptr;
    QLabel* m_padHint = nullptr;
    TintedBox* m_padFrame = nullptr;
    AppActionButton* m_confirm = nullptr;
    bool m_accepted = false;
    bool m_confirming = false;
    int m_layoutKind = -1;
};

QCoro::Task<std::optional<QString>> showWaiverSigningScreen(QWidget* context, QString signerName, QString waiverText);
