#pragma once

#include "features/admin/models/bulk_import_models.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <optional>

class AppButton;
class IconView;

class QTableWidget;
class RoundedPanel;
class Spinner;

namespace BulkImportColors {
QColor rowStatus(BulkRowStatus status);
QColor jobStatus(BulkJobStatus status);
QString jobStatusLabel(BulkJobStatus status);
} // namespace BulkImportColors

// A small turning arc.
class BulkSpinner : public QWidget {
    Q_OBJECT
public:
    explicit BulkSpinner(int size, QWidget *parent = nullptr);
    void setRunning(bool running);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Spinner *m_spinner;
    int m_size;
};

// The file card of an import tab.
class UploadDropCard : public QWidget {
    Q_OBJECT
public:
    explicit UploadDropCard(const QString &description, QWidget *parent = nullptr);
    void setState(const std::optional<QString> &fileName, bool validating, bool importing);

    QString titleText() const;
    QString busyText() const; // empty when not busy
    AppButton *pickButton() const { return m_pick; }
    AppButton *clearButton() const { return m_clear; }

signals:
    void pickRequested();
    void clearRequested();

private:
    RoundedPanel *m_panel;
    IconView *m_icon;
    QLabel *m_title;
    QWidget *m_busy;
    BulkSpinner *m_spinner;
    QLabel *m_busyText;
    AppButton *m_pick;
    AppButton *m_clear;
};

// An error icon and the message in red on a light red panel; hidden without a message.
class ErrorAlertBanner : public QWidget {
    Q_OBJECT
public:
    explicit ErrorAlertBanner(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    QString message() const;

private:
    QLabel *m_text;
};

// One counter: a small grey label above the number in its colour.
class BadgeCount : public QWidget {
    Q_OBJECT
public:
    BadgeCount(const QString &label, int number, const QColor &color, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    int number() const { return m_number; }

private:
    QString m_label;
    int m_number;
};

// The counters and the commit button.
class ValidationSummaryBar : public QWidget {
    Q_OBJECT
public:
    explicit ValidationSummaryBar(const QString &lastLabel, QWidget *parent = nullptr);
    void setSummary(const BulkValidationSummary &summary, bool importing);
    // (label, number) of the counters shown, left to right.
    QList<QPair<QString, int>> counters() const;
    AppButton *commitButton() const { return m_commit; }

signals:
    void commitRequested();

private:
    QString m_lastLabel;
    QWidget *m_counters;
    BulkSpinner *m_busy;
    AppButton *m_commit;
};

// The first 100 rows of a sheet.
class BookPreviewTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 100;
    explicit BookPreviewTable(QWidget *parent = nullptr);
    void setRows(const QList<BookImportRow> &rows);
    QTableWidget *table() const { return m_table; }
    static QString priceText(double price);
    static QString notesText(const BookImportRow &row);

private:
    QTableWidget *m_table;
};

class UserPreviewTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 100;
    explicit UserPreviewTable(QWidget *parent = nullptr);
    void setRows(const QList<UserImportRow> &rows);
    QTableWidget *table() const { return m_table; }
    static QString libraryIdText(const UserImportRow &row);
    static QString notesText(const UserImportRow &row);

private:
    QTableWidget *m_table;
};

// The label of a state in a small tag of its colour.
class StatusChip : public QLabel {
    Q_OBJECT
public:
    StatusChip(const QString &label, const QColor &color, QWidget *parent = nullptr);
    static StatusChip *forJob(BulkJobStatus status, QWidget *parent = nullptr);
    static StatusChip *forRow(BulkRowStatus status, QWidget *parent = nullptr);
};

// A small grey label above a value (red with the error flag, else green with the success flag).
class MetaInfo : public QWidget {
    Q_OBJECT
public:
    MetaInfo(const QString &label, const QString &value, bool success = false, bool error = false,
             QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }

private:
    QString m_label;
    QString m_value;
};

// The one-time credentials panel of the user tab.
class CredentialsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CredentialsPanel(QWidget *parent = nullptr);
    AppButton *exportButton() const { return m_export; }
    AppButton *dismissButton() const { return m_dismiss; }

signals:
    void exportRequested();
    void dismissRequested();

private:
    AppButton *m_export;
    AppButton *m_dismiss;
};

// One run of the history: kind, file, state, meta pairs and the expandable failure lines.
class ImportHistoryCard : public QWidget {
    Q_OBJECT
public:
    explicit ImportHistoryCard(const BulkImportJob &job, QWidget *parent = nullptr);
    // "MMM d, yyyy • h:mm AP" in local time.
    static QString timeText(const QDateTime &time);
    QList<MetaInfo *> metaPairs() const;
    bool detailsOpen() const;
    void setDetailsOpen(bool open);
    QLabel *detailsToggle() const { return m_toggle; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_toggle = nullptr;
    QWidget *m_details = nullptr;
    int m_errorCount = 0;
};
