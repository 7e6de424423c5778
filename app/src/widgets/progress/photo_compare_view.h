#pragma once
// "Confronta": two progress photos of the client side by side, stacked or
// overlaid (a cursor that splits them, or the later one see-through), each
// with its day, tag and nearest weigh-in, and the difference between them in
// days, weight, body fat and lean mass. Coloured pens draw over the whole
// comparison (one drawing per arrangement) and "Salva immagine" saves it as
// a PNG. Below 760 px of window width the controls move to a bottom bar.
//
// The earlier photo is "PRIMA" whatever the order the two were given in.
// The weigh-ins come from the quarter's and the year's weight history,
// watched only while "Metriche" is on.

#include "widgets/progress/photo_compare_logic.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Subscription;
}
class QVBoxLayout;
class CompareStage;

class PhotoCompareView : public QWidget {
    Q_OBJECT
public:
    PhotoCompareView(core::ProviderContainer& container, const QJsonObject& first, const QJsonObject& second,
                     std::function<QString(const QString&)> resolve, QWidget* parent = nullptr);
    ~PhotoCompareView() override;

    const CompareShot& before() const { return m_before; }
    const CompareShot& after() const { return m_after; }
    CompareLayout layout() const { return m_layout; }
    bool showMetrics() const { return m_showMetrics; }
    bool showPens() const { return m_showPens; }
    bool ghostMode() const { return m_ghostMode; }
    double splitPosition() const { return m_split; }
    double ghostOpacity() const { return m_ghostOpacity; }
    int penIndex() const { return m_penIndex; }
    bool thickPen() const { return m_thickPen; }
    bool exporting() const { return m_exporting; }
    bool compact() const { return m_compact; }
    bool samplesLoading() const { return m_samplesLoading; }
    const std::optional<BodySample>& beforeSample() const { return m_beforeSample; }
    const std::optional<BodySample>& afterSample() const { return m_afterSample; }
    const std::optional<CompareDelta>& delta() const { return m_delta; }
    // The strokes of the arrangement shown.
    const QList<InkStroke>& ink() const;
    // The part of the page that is exported: background, photos, captions,
    // differences and the drawing; no toolbar.
    QWidget* stage() const;
    // The pen colours in order: the accent, white, yellow, green.
    static QList<QColor> penColors();

    // What the controls do.
    void setLayout(CompareLayout layout);
    void toggleMetrics();
    void togglePens();
    void setGhostMode(bool on);
    void setGhostOpacity(double opacity);  // kept within 0.1..0.9
    void setSplitPosition(double fraction);  // kept within 0..1
    void setPenIndex(int index);
    void setThickPen(bool thick);
    // Drawing with points given as fractions of the drawing's size.
    void inkStart(const QPointF& point);
    void inkUpdate(const QPointF& point);
    void undo();
    void clearInk();
    // The stage at that pixel ratio.
    QImage renderStage(double ratio) const;
    // Renders the stage and offers it as "confronto-….png"; one at a time.
    QCoro::Task<void> exportImage();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    void rebuildStage();
    void rebuildChrome();
    void watchSamples();
    void refreshSamples();
    QList<InkStroke>& activeInk();
    QWidget* desktopHeader();
    QWidget* compactHeader();
    QWidget* compactBar();
    QWidget* overlayTools(bool compact);
    QWidget* penTools(bool compact);
    QWidget* toolTray(const QList<QWidget*>& groups, bool compact);

    core::ProviderContainer& m_container;
    CompareShot m_before;
    CompareShot m_after;
    CompareLayout m_layout = CompareLayout::side;
    bool m_showMetrics = true;
    bool m_showPens = false;
    bool m_ghostMode = false;
    double m_split = 0.5;
    double m_ghostOpacity = 0.5;
    int m_penIndex = 0;
    bool m_thickPen = false;
    bool m_exporting = false;
    bool m_compact = false;
    bool m_labelled = true;
    bool m_samplesLoading = false;
    std::optional<BodySample> m_beforeSample;
    std::optional<BodySample> m_afterSample;
    std::optional<CompareDelta> m_delta;
    std::array<QList<InkStroke>, 3> m_inkByLayout;
    QList<QPointer<core::Subscription>> m_subscriptions;

    QVBoxLayout* m_root;
    QList<QWidget*> m_chrome;  // headers, trays and the bottom bar of the current arrangement
    CompareStage* m_stage;
};

// Opens the comparison over the window.
PhotoCompareView* showPhotoCompare(QWidget* context, core::ProviderContainer& container, const QJsonObject& first,
                                   const QJsonObject& second, std::function<QString(const QString&)> resolve);
