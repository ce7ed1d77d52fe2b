#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <router/router.h>
#include <state/state.h>

class QWidget;

// One chosen file, read whole.
struct PickedSheet {
    QString fileName; // without folder
    QByteArray bytes;
};

// The file-open step of the import tabs (a dialog in the program, a stand-in in tests).
class BulkFilePicker {
public:
    virtual ~BulkFilePicker() = default;
    // None when cancelled; raises when the file cannot be read.
    virtual std::optional<PickedSheet> pick(QWidget *parent) = 0;
};

// The platform's file-open dialog with one filter for .xlsx and .csv; the first chosen file.
class DialogFilePicker : public BulkFilePicker {
public:
    std::optional<PickedSheet> pick(QWidget *parent) override;
};

extern const pagora::state::Provider<std::shared_ptr<BulkFilePicker>> bulkFilePickerProvider;

// "/admin/bulk-operations": the Bulk Operations Centre wired to the import holders.
pagora::router::Route bulkOperationsRoute(pagora::state::Container &c);
QWidget *buildBulkOperationsPage(pagora::state::Container &c);
