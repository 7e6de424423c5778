#pragma once
// The small square with which a workout, a split or a diet gets its cover
// picture: the current cover (or the caller's fallback icon) in a tinted
// square; a tap picks an image, uploads it as a plan cover and reports the
// public URL; the corner badge removes the cover. The caller owns the URL:
// the control shows what it is given and reports changes. A kit pressable:
// a tap, Return, Enter or Space on the focused square picks.

#include "icons/app_glyph.h"
#include "widgets/app_button.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class AppLoop;
class ClientService;
class NetImage;

class PlanCoverPicker : public KitPressable {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> imageUrl;  // empty counts as none
        AppGlyph fallbackIcon;
        QColor accent;
        std::shared_ptr<ClientService> service;
        // The new URL after an upload; none when the user removes the cover.
        std::function<void(std::optional<QString>)> onChanged;
        double side = 64;
    };
    explicit PlanCoverPicker(Options options, QWidget* parent = nullptr);
    ~PlanCoverPicker() override;

    // The caller's new cover (after it stored what onChanged reported).
    void setImageUrl(std::optional<QString> url);
    bool hasImage() const;
    bool isUploading() const { return m_uploading; }
    QWidget* removeBadge() const { return m_remove; }
    NetImage* image() const { return m_image; }
    // What a tap on the square does.
    QCoro::Task<void> pick();

    QSize sizeHint() const override;
    QString accessibleLabel() const override;

protected:
    // The ring goes round the square, inside the badges' overhang.
    bool paintsOwnFocusRing() const override { return true; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF square() const;
    void refresh();

    Options m_options;
    bool m_uploading = false;
    NetImage* m_image = nullptr;
    QWidget* m_remove = nullptr;
    AppLoop* m_spin = nullptr;
};
