#pragma once
// The exported part of the comparison page: the two photos in the chosen
// arrangement (side by side, stacked or overlaid), their captions with the
// nearest weigh-ins, the differences between them as a column or a row, and
// the drawing over it all. Laid out again on every resize and every change
// of what it shows.

#include "widgets/progress/photo_compare_logic.h"

#include <QList>
#include <QMargins>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class CmpPane;
class CompareInkLayer;
class CompareOverlayFrame;

// What the stage shows, handed over on every rebuild.
struct CompareStageData {
    CompareLayout layout = CompareLayout::side;
    bool pens = false;
    bool metrics = true;
    bool loading = false;
    bool ghost = false;
    double opacity = 0.5;
    double split = 0.5;
    bool compact = false;
    std::optional<BodySample> beforeSample;
    std::optional<BodySample> afterSample;
    std::optional<CompareDelta> delta;
};

// The exported part of the page: the arrangement, its captions and differences, and the drawing.
class CompareStage final : public QWidget {
public:
    CompareStage(const CompareShot& before, const CompareShot& after, std::function<void(double)> onSplit,
                 std::function<void(QPointF)> onInkStart, std::function<void(QPointF)> onInkUpdate, QWidget* parent);
    void setData(const CompareStageData& data, const QList<InkStroke>* strokes);
    void repaintInk();
    void repaintNewestInk();
    CmpPane* beforePane() const { return m_beforePane; }
    CmpPane* afterPane() const { return m_afterPane; }
    CompareOverlayFrame* overlay() const { return m_overlay; }
    CompareInkLayer* inkLayer() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    static QString sampleKey(const CompareStageData& d);
    QMargins padding() const;
    void rebuildTexts();
    void showOnly(bool panes, bool overlay, bool column, bool row);
    void relayout();
    void layoutSide(const QRect& box, double W, double H, bool hasDelta, double c);
    void layoutStacked(const QRect& box, double W, double H, bool hasDelta, double c);
    void layoutOverlay(const QRect& box, double W, double H, bool hasDelta);

    CompareShot m_before;
    CompareShot m_after;
    CompareStageData m_data;
    bool m_built = false;
    bool m_language = false;
    CmpPane* m_beforePane;
    CmpPane* m_afterPane;
    CompareOverlayFrame* m_overlay;
    CompareInkLayer* m_ink;
    QWidget* m_beforeCaption = nullptr;
    QWidget* m_afterCaption = nullptr;
    QWidget* m_deltaColumn = nullptr;
    QWidget* m_deltaRow = nullptr;
};
