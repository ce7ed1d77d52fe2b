#pragma once

#include "features/admin/models/clearance_models.h"

#include <QSet>
#include <QWidget>
#include <state/async_value.h>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;
class AppButton;

// The clearance desk: one member's verdict with the decisions, and the clearance history with
// single and bulk certificate downloads. The route wiring runs the work and reports back
// through the setters; each action is refused here while a conflicting one runs.
class AdminClearanceScreen : public QWidget {
    Q_OBJECT
public:
    enum class CardState { approved, ready, blocked };
    static CardState cardStateOf(const ClearanceEligibility &verdict);

    explicit AdminClearanceScreen(QWidget *parent = nullptr);

    void setEligibility(const pagora::state::AsyncValue<std::optional<ClearanceEligibility>> &eligibility);
    void setRecords(const pagora::state::AsyncValue<QList<ClearanceRecord>> &records);
    void setStatusFilter(std::optional<ClearanceStatus> status);

    void setProcessing(bool processing);
    void setActionError(const std::optional<QString> &error);
    // The progress line of a running bulk download; none when none runs.
    void setBulkProgress(const std::optional<QString> &text);
    void setDownloadingRecordId(const std::optional<QString> &id);

    bool isProcessing() const { return m_processing; }
    bool isBulkDownloading() const { return m_bulk.has_value(); }
    std::optional<QString> actionError() const { return m_actionError; }
    QSet<QString> selectedRecordIds() const { return m_selected; }
    void setRecordTicked(const QString &id, bool ticked);
    void toggleSelectAll();

    // Actions, each refused while a conflicting one runs (as the buttons are).
    void submitLookup(const QString &text);
    void approve();
    void openRejectDialog();
    void downloadSingle(const ClearanceRecord &record);
    void startBulkDownload();

    QLineEdit *lookupField() const { return m_lookup; }
    QLineEdit *historySearchField() const { return m_historySearch; }
    // What the result area shows: "none", "loading", "error", "notFound", "approved", "ready", "blocked".
    QString resultState() const { return m_resultState; }
    QString bulkButtonText() const;
    bool bulkButtonEnabled() const;
    // The approved loaded records that are ticked, in list order.
    QList<ClearanceRecord> tickedApproved() const;
    QStringList checklistDetails() const { return m_checklist; }
    AppButton *approveButton() const { return m_approveButton; }
    AppButton *rejectButton() const { return m_rejectButton; }
    AppButton *downloadButton() const { return m_downloadButton; }

signals:
    void lookupSubmitted(const QString &text);
    void historySearchChanged(const QString &text);
    void statusChosen(std::optional<ClearanceStatus> status);
    void refreshRequested();
    void approveRequested(const ClearanceEligibility &verdict);
    void rejectRequested(const ClearanceEligibility &verdict, const QString &reason);
    void downloadRequested(const ClearanceRecord &record);
    void bulkDownloadRequested(const QList<ClearanceRecord> &records);
    // An action was refused with a notice-worthy text.
    void refused(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildResult();
    void rebuildHistory();
    QWidget *eligibilityCard(const ClearanceEligibility &verdict);
    QWidget *historyRow(const ClearanceRecord &record);
    QList<ClearanceRecord> loadedRecords() const;

    pagora::state::AsyncValue<std::optional<ClearanceEligibility>> m_eligibility;
    pagora::state::AsyncValue<QList<ClearanceRecord>> m_records;
    std::optional<ClearanceStatus> m_status;
    bool m_processing = false;
    std::optional<QString> m_actionError;
    QSet<QString> m_selected;
    std::optional<QString> m_bulk;
    std::optional<QString> m_downloading;
    QString m_resultState;
    QStringList m_checklist;

    QLineEdit *m_lookup;
    QLineEdit *m_historySearch;
    QVBoxLayout *m_resultLayout;
    QWidget *m_result = nullptr;
    QVBoxLayout *m_historyHeaderLayout;
    QWidget *m_historyHeader = nullptr;
    QHBoxLayout *m_chipsLayout;
    QVBoxLayout *m_historyLayout;
    QWidget *m_history = nullptr;
    AppButton *m_approveButton = nullptr;
    AppButton *m_rejectButton = nullptr;
    AppButton *m_downloadButton = nullptr;
    AppButton *m_bulkButton = nullptr;
};
