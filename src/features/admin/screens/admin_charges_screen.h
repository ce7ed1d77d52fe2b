#pragma once

#include "features/admin/models/charge_models.h"

#include <QWidget>
#include <state/async_value.h>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class AppButton;

// The staff charges ledger: totals, filters and the charges as a table (wide) or cards.
class AdminChargesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pagePadding = 24;
    static constexpr int filterPadding = 16;

    // Which arrangement each area takes at a content width.
    struct Arrangement {
        bool metricsInRow;
        bool filtersInRow;
        bool table;
        friend bool operator==(const Arrangement &, const Arrangement &) = default;
    };
    // Each area measured on its own width: cards and list on the content, the filter
    // controls inside their card.
    static Arrangement arrangementFor(int contentWidth);

    explicit AdminChargesScreen(QWidget *parent = nullptr);

    void setFilter(const ChargeFilter &filter);
    void setCharges(const pagora::state::AsyncValue<QList<ChargeItem>> &charges);
    void setSummary(const pagora::state::AsyncValue<ChargesSummary> &summary);

    Arrangement arrangement() const { return m_arrangement; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *statusPicker() const { return m_status; }
    QComboBox *typePicker() const { return m_type; }
    AppButton *refreshButton() const { return m_refresh; }
    AppButton *addButton() const { return m_add; }
    // What the list area shows: "loading", "error", "empty", "table" or "cards".
    QString listState() const { return m_listState; }
    // The metric cards' texts (label, value, subtitle), empty while loading or failed.
    QList<QStringList> metricTexts() const { return m_metricTexts; }

    static QString subtitleCount(int count, const QString &noun);

signals:
    void refreshRequested();
    void addChargeRequested();
    void settleRequested(const ChargeItem &charge);
    void detailsRequested(const ChargeItem &charge);
    void searchChanged(const QString &text);
    void statusSelected(std::optional<ChargeStatus> status);
    void typeSelected(std::optional<QString> type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildMetrics();
    void rebuildList();
    void applyArrangement();
    QWidget *tableOf(const QList<ChargeItem> &items);
    QWidget *cardOf(const ChargeItem &item);

    QWidget *m_content;
    QBoxLayout *m_metricsLayout;
    QWidget *m_metrics;
    QWidget *m_filterCard;
    QLineEdit *m_search;
    QToolButton *m_clear;
    QComboBox *m_status;
    QComboBox *m_type;
    QVBoxLayout *m_listLayout;
    QWidget *m_list = nullptr;
    AppButton *m_refresh;
    AppButton *m_add;
    pagora::state::AsyncValue<QList<ChargeItem>> m_charges;
    pagora::state::AsyncValue<ChargesSummary> m_summary;
    ChargeFilter m_filter;
    Arrangement m_arrangement{false, false, false};
    QString m_listState;
    QList<QStringList> m_metricTexts;
    bool m_settingFilter = false;
};

// Texts shared by the charges screen and its dialogs.
namespace ChargeTexts {
QString amount(double value);
QString badge(ChargeStatus status);
QString libraryId(const ChargeItem &c);
QString role(const ChargeItem &c);
// "Lost Books" ... by type value; "All Types" for none.
QString dateShort(const QDateTime &date);
QString dateLong(const QDateTime &date);
QString dateWithTime(const QDateTime &date);
} // namespace ChargeTexts
