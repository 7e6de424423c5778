#pragma once
// The product mark at the top of the sign-in pages: 40 px high, as wide as
// its drawing's proportions ask, in the primary ink of the look.

#include <QSize>
#include <QWidget>

class AuthMark : public QWidget {
public:
    static constexpr double markHeight = 40.0;
    static inline const QString assetPath = QStringLiteral("assets/movara-icon.svg");

    explicit AuthMark(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_aspect = 1.0;  // width / height of the drawing
};
