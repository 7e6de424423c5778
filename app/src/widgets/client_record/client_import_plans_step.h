#pragma once
// The import's plans step ("Piani dei clienti"): once per plan named in the
// file, link it to a gym plan, create a new one (name, price, duration) or
// import its clients without a plan; the automatic switch sets every
// unmatched plan to "create" or "none". "Importa {n}" answers the plan map
// (an empty map when every plan is left unlinked); "Indietro" and the close
// button answer nothing. Prices are read to the cent ("1.234,50" included);
// one that does not read stops the confirm with "Prezzo non valido per …".

#include "models/client_import.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

class ImportPlansStep : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QJsonObject>)>;
    ImportPlansStep(QList<QJsonObject> existingPlans, QList<client_import::ImportPlanGroup> groups, int importCount, Done done,
                    QWidget* parent = nullptr);

    const QMap<QString, client_import::PlanChoice>& choices() const { return m_choices; }
    bool autoCreate() const;
    int newPlans() const;
    void setMode(const QString& key, const QString& mode);
    void setExistingId(const QString& key, const QString& id);
    void setName(const QString& key, const QString& name);
    void setPrice(const QString& key, const QString& price);
    void setMonths(const QString& key, int months);
    void useSuggestion(const QString& key);
    void setAuto(bool on);
    void toggleExpanded(const QString& key);
    void confirm();
    // As wide as the sheet allows on a desktop window (760 px), so the cards keep their two-column layout.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* planCard(const client_import::ImportPlanGroup& g);
    QList<client_import::ImportPlanGroup> missing() const;
    QList<client_import::ImportPlanGroup> matched() const;

    QList<QJsonObject> m_existing;
    QList<client_import::ImportPlanGroup> m_groups;
    int m_importCount;
    Done m_done;
    QMap<QString, client_import::PlanChoice> m_choices;
    QSet<QString> m_expanded;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_footer = nullptr;
    bool m_wide = true;
};

QCoro::Task<std::optional<QJsonObject>> showImportPlansStep(QWidget* context, QList<QJsonObject> existingPlans,
                                                            QList<client_import::ImportPlanGroup> groups, int importCount);
