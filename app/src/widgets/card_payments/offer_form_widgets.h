#pragma once
// Pieces of the offers: the three-way target of an offer, the notice that a
// booked session already carries an offer applied in the app, and the chip of
// a session paid with a personal-training pack. Their texts are Italian as
// written.
//
//   column->addWidget(new OfferTargetPicker(offer.target, [=](const QString& key) { setTarget(key); }));
//   column->addWidget(new RedeemedOfferBadge(appointment["redeemed_offer"].toObject()));
//   row->addWidget(new PtPackChip());

#include <QJsonObject>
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
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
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

namespace offer_badges {

// The appointments' money: "€" and the euros with two decimals after a point ("€40.00").
QString euroText(qint64 cents);

// "Offerta già applicata in app: <title> (€5.00)" or "(12.5%)"; the discount
// part only for a number above 0, the title part only when not empty.
QString redeemedOfferText(const QJsonObject& offer);

}  // namespace offer_badges

// The redeemed offer on an appointment, in green, wrapping when long.
class RedeemedOfferBadge : public QWidget {
    Q_OBJECT
public:
    explicit RedeemedOfferBadge(const QJsonObject& offer, QWidget* parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// "Pacchetto PT" with the pack icon, in the accent colour.
class PtPackChip : public QWidget {
    Q_OBJECT
public:
    explicit PtPackChip(QWidget* parent = nullptr);
};
