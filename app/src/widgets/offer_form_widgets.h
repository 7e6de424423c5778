#pragma once
// Pieces of the offer forms: the three-way target of an offer.
//
//   column->addWidget(new OfferTargetPicker(offer.target, [=](const QString& key) { setTarget(key); }));

#include <QString>
#include <QWidget>
#include <functional>

class AppTween;
class TintedBox;

// "Piano" ("plan"), "Trainer" ("trainer"), "Misto" ("mixed"); the current
// one in violet, the highlight moving over 160 ms. A tap reports its key (also the current one); the caller
// keeps the value and sets it back.
class OfferTargetPicker : public QWidget {
    Q_OBJECT
public:
    OfferTargetPicker(QString current, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    void setCurrent(const QString& key);
    QString current() const { return m_current; }

private:
    void refresh();
    void paintHighlight(double t);

    QString m_current;
    std::function<void(const QString&)> m_onChanged;
    QList<TintedBox*> m_segments;
    // Per segment: highlight shown (0..1) when the move started, and now.
    QList<double> m_from;
    QList<double> m_shown;
    AppTween* m_highlight = nullptr;
};
