/*
 * Builds the audit log page and redraws it from the state its owner pushes in; it loads nothing
 * itself. User actions leave as signals, and the owner answers through the setters, which store
 * the new filter, page, query or metrics and rebuild just the part that depends on it. The rows
 * are drawn as a table on wide content and as a list on narrow content, chosen by a resize filter
 * on the content widget. In embedded mode there is no header, scroll area or padding, so members
 * that belong to the header must be tested before use.
 */
#include "features/admin/screens/admin_audit_logs_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/skeleton_box.h"
#include "core/widgets/spinner.h"
#include "core/widgets/wrap_layout.h"
#include "features/admin/widgets/elided_label.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

using pagora::state::AsyncValue;

namespace {

// A blank panel with a turning ring, while a page loads.
class AuditLoadingPanel : public QWidget {
public:
    // The fixed height keeps a block of space on the page while no rows exist. The spinner runs
    // from construction, and a new panel is built for each blank load, so nothing has to start it
    // later.
    AuditLoadingPanel() : m_spinner(this)
    {
        setFixedHeight(300);
        m_spinner.setRunning(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::hairline, 1));
        p.setBrush(AppColors::surface);
        // The half pixel inset puts the centre of the one pixel pen on pixel centres, which keeps
        // the border sharp and inside the widget instead of being cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        m_spinner.paint(p, QRectF(rect()).center(), 32, AppColors::brandGreen);
    }

private:
    Spinner m_spinner;
};

// Runs `action` on a left click of the watched widget.
class AuditClick : public QObject {
public:
    // The target becomes the parent, so the filter is deleted with the widget it watches and the
    // caller need not keep the pointer.
    AuditClick(QWidget *target, std::function<void()> action) : QObject(target), m_action(std::move(action))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_action();
        // Returning false lets the widget go on with its normal handling; the filter only listens.
        return false;
    }

private:
    std::function<void()> m_action;
};

// Makes a left aligned label without a parent; the layout it is added to supplies one. Plain text
// format is forced because log data goes through here, and Qt would otherwise detect markup such
// as <b> in a summary and render it instead of showing the characters.
QLabel *text(const QString &t, int size, QFont::Weight weight, const QColor &colour, bool wrap = false)
{
    auto *l =
        makeLabel(t, AppTheme::inter(size, weight), colour, nullptr, Qt::AlignLeft | Qt::AlignVCenter, wrap);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QColor toneColour(audit_texts::BadgeTone tone)
{
    // There is no default label, so compilers that check enum switches can point out a tone added
    // later. The primary tone leaves the switch and takes the brand colour below.
    switch (tone) {
    case audit_texts::BadgeTone::danger:
        return AppColors::dueRed;
    case audit_texts::BadgeTone::success:
        return AppColors::settledGreen;
    case audit_texts::BadgeTone::warning:
        return AppColors::pendingAmber;
    case audit_texts::BadgeTone::primary:
        break;
    }
    return AppColors::brandGreen;
}

QWidget *badgeOf(const QString &action)
{
    const QColor colour = toneColour(audit_texts::badgeTone(action));
    auto *label = text(audit_texts::spacedCode(action), 11, QFont::Bold, colour);
    // The background is the text colour at 12 percent opacity, so a new tone needs one colour
    // only. The Maximum width policy stops a layout from stretching the badge beyond its text.
    label->setStyleSheet(QStringLiteral("background:%1; border-radius:6px; padding:3px 8px;")
                             .arg(AppColors::css(AppColors::withOpacity(colour, 0.12))));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QWidget *actorLine(const QString &name)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new IconView(QStringLiteral("person"), 16, AppColors::slateGrey));
    // The stretch factor gives the name all the width left beside the icon, and the label elides
    // what does not fit.
    h->addWidget(new ElidedLabel(name, AppTheme::inter(13), AppColors::darkSlate), 1);
    return w;
}

RoundedPanel *panel()
{
    auto *p = new RoundedPanel;
    p->setBorder(AppColors::hairline, 1);
    return p;
}

QPushButton *chip(const QString &label)
{
    auto *b = new QPushButton(label);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(AppTheme::inter(12, QFont::Medium));
    return b;
}

// A chip has three looks: selected gives mint fill with green text and border, outlined gives the
// plain fill with green text and border, and neither gives dark text with a hairline border. The
// style has no rule for the checked state, so a click changes nothing visible until this runs
// again.
void styleChip(QPushButton *b, bool selected, bool outlined)
{
    const QString border = AppColors::css(outlined || selected ? AppColors::brandGreen : AppColors::hairline);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background:%1; color:%2; border:1px solid %3;"
                       " border-radius:14px; padding:5px 12px; }")
            .arg(AppColors::css(selected ? AppColors::mint : AppColors::surface),
                 AppColors::css(selected || outlined ? AppColors::brandGreen : AppColors::darkSlate),
                 border));
}

// The order matters: the constructor appends one chip per entry to m_chips, and
// updateFilterControls matches chip i with entry i. The custom preset is absent because it has a
// chip of its own, which opens a range choice instead of naming a fixed period.
const AuditTimePreset kChipPresets[] = {AuditTimePreset::allTime, AuditTimePreset::today,
                                        AuditTimePreset::last7Days, AuditTimePreset::last30Days,
                                        AuditTimePreset::thisMonth};

} // namespace

AdminAuditLogsScreen::AdminAuditLogsScreen(bool isEmbedded, QWidget *parent)
    : QWidget(parent), m_embedded(isEmbedded)
{
    // Without a focus policy the screen could not take keyboard focus itself, and keyPressEvent
    // would then see only keys passed up from its children.
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    // The content widget is watched rather than this one, because its width is what the page
    // really gets once a scroll area has taken its share.
    m_content->installEventFilter(this);
    if (m_embedded) {
        outer->addWidget(m_content);
    } else {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(m_content);
        outer->addWidget(scroll);
        m_content->setAutoFillBackground(true);
        QPalette pal = m_content->palette();
        pal.setColor(QPalette::Window, AppColors::pageBackground);
        m_content->setPalette(pal);
    }
    auto *page = new QVBoxLayout(m_content);
    const int pad = m_embedded ? 0 : pagePadding;
    page->setContentsMargins(pad, pad, pad, pad);
    page->setSpacing(16);

    // The header and its two buttons exist only on the standalone page. setRefreshing,
    // setExporting and arrangeFor test their pointers for this reason.
    if (!m_embedded) {
        auto *header = new QWidget;
        m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, header);
        m_headerLayout->setContentsMargins(0, 0, 0, 0);
        m_headerLayout->setSpacing(12);
        auto *titleBlock = new QHBoxLayout;
        titleBlock->setSpacing(12);
        auto *icon = new IconView(QStringLiteral("history"), 26, AppColors::brandGreen);
        icon->setBackdrop(AppColors::mint, 10, 44);
        titleBlock->addWidget(icon, 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(text(QStringLiteral("Audit Log Explorer"), 22, QFont::Bold, AppColors::darkSlate));
        titles->addWidget(text(QStringLiteral("Review administrative actions and library system activity."),
                               13, QFont::Normal, AppColors::slateGrey, true));
        titleBlock->addLayout(titles, 1);
        m_headerLayout->addLayout(titleBlock, 1);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        m_refresh = new AppButton(QStringLiteral("Refresh"), AppButton::Variant::outlined);
        m_refresh->setIconName(QStringLiteral("refresh"));
        m_refresh->setColors(Qt::transparent, AppColors::brandGreen);
        m_export = new AppButton(QStringLiteral("Export CSV"));
        m_export->setIconName(QStringLiteral("download"));
        m_export->setColors(AppColors::brandGreen, Qt::white);
        buttons->addWidget(m_refresh);
        buttons->addWidget(m_export);
        buttons->addStretch();
        m_headerLayout->addLayout(buttons);
        connect(m_refresh, &AppButton::clicked, this, &AdminAuditLogsScreen::refreshRequested);
        connect(m_export, &AppButton::clicked, this, &AdminAuditLogsScreen::exportRequested);
        page->addWidget(header);
    }

    auto *metrics = new QWidget;
    m_metricsLayout = new QBoxLayout(QBoxLayout::LeftToRight, metrics);
    m_metricsLayout->setContentsMargins(0, 0, 0, 0);
    m_metricsLayout->setSpacing(12);
    page->addWidget(metrics);

    // Filter bar.
    auto *filters = panel();
    auto *f = new QVBoxLayout(filters);
    f->setContentsMargins(16, 14, 16, 14);
    f->setSpacing(12);
    auto *firstRow = new QWidget;
    m_filterRow = new WrapLayout(firstRow, 12);
    m_search = new QLineEdit;
    m_search->setFixedWidth(270);
    m_search->setPlaceholderText(QStringLiteral("Search action, entity or ID..."));
    m_search->addAction(QIcon(MaterialIcons::pixmap(QStringLiteral("search"), 18, AppColors::slateGrey)),
                        QLineEdit::LeadingPosition);
    // The clear button is a child of the search field and lies in no layout, so the resize filter
    // installed below has to place it.
    m_clear = new QToolButton(m_search);
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setAutoRaise(true);
    m_clear->hide();
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_clear->setVisible(!t.isEmpty()); });
    // Typing alone starts no search; the text is sent when Enter is pressed. Clearing with the
    // button is sent at once as an empty search.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { emit searchSubmitted(m_search->text()); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        emit searchSubmitted(QString());
    });
    m_filterRow->addWidget(m_search);
    m_actionPicker = new QComboBox;
    m_actionPicker->setFixedWidth(200);
    m_actionPicker->setToolTip(QStringLiteral("Action"));
    m_actionPicker->hide();
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // updateFilterControls can move the selection without sending the filter back to the owner.
    // Entry 0 is the "All" entry, which holds no data and is reported as nullopt.
    connect(m_actionPicker, &QComboBox::activated, this, [this](int index) {
        const QString code = m_actionPicker->itemData(index).toString();
        emit actionChosen(index == 0 ? std::nullopt : std::optional<QString>(code));
    });
    m_filterRow->addWidget(m_actionPicker);
    m_actorPicker = new QComboBox;
    m_actorPicker->setFixedWidth(200);
    m_actorPicker->setToolTip(QStringLiteral("Actor"));
    m_actorPicker->hide();
    connect(m_actorPicker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_actorPicker->itemData(index).toString();
        emit actorChosen(index == 0 ? std::nullopt : std::optional<QString>(id));
    });
    m_filterRow->addWidget(m_actorPicker);
    m_reset = new AppButton(QStringLiteral("Reset"), AppButton::Variant::text);
    m_reset->setIconName(QStringLiteral("filter_alt_off"));
    m_reset->setColors(Qt::transparent, AppColors::dueRed);
    m_reset->hide();
    // setFilter never writes to the search field, so the text has to be cleared here. Clearing it
    // raises textChanged, which only hides the clear button, so the owner gets one signal and not
    // a search as well.
    connect(m_reset, &AppButton::clicked, this, [this] {
        m_search->clear();
        emit resetRequested();
    });
    m_filterRow->addWidget(m_reset);
    f->addWidget(firstRow);

    auto *secondRow = new QWidget;
    auto *dates = new WrapLayout(secondRow, 8);
    dates->addWidget(text(QStringLiteral("Date Range:"), 12, QFont::DemiBold, AppColors::slateGrey));
    for (AuditTimePreset preset : kChipPresets) {
        auto *c = chip(AuditDateFilter{preset}.label());
        connect(c, &QPushButton::clicked, this, [this, c, preset] {
            // Deselecting the selected chip changes nothing.
            if (m_filter.dateFilter.preset == preset) {
                // Qt has already toggled the checkable button off when this signal arrives, so it
                // is checked again. Returning here spares the owner a request for the filter that
                // is already applied.
                c->setChecked(true);
                return;
            }
            emit presetChosen(preset);
        });
        m_chips.append(c);
        dates->addWidget(c);
    }
    m_customChip = chip(QStringLiteral("Custom Range"));
    // This chip opens a choice that may be given up, so a click must not mark it as checked. Its
    // outline comes from the filter alone.
    m_customChip->setCheckable(false);
    m_customChip->setIcon(
        QIcon(MaterialIcons::pixmap(QStringLiteral("date_range"), 16, AppColors::brandGreen)));
    connect(m_customChip, &QPushButton::clicked, this, &AdminAuditLogsScreen::customRangeRequested);
    dates->addWidget(m_customChip);
    f->addWidget(secondRow);
    page->addWidget(filters);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_rowsLayout);
    // The stretch takes the spare height, so the blocks above stay together at the top of the
    // page.
    page->addStretch();

    // The states must be set before the rebuild calls at the end, which read them, and those calls
    // need the widgets made above. The first picture is therefore a skeleton for the metrics and a
    // blank panel for the rows, with both pickers hidden.
    m_query = AsyncValue<AuditLogQueryResult>::loading();
    m_metrics = AsyncValue<AuditMetricsSummary>::loading();
    m_actions = AsyncValue<QStringList>::loading();
    m_actors = AsyncValue<QList<AuditActor>>::loading();
    updateFilterControls();
    rebuildMetrics();
    rebuildRows();
}

// Handles two resizes: the content width picks the arrangement, and the search field's size places
// its clear button. The events are passed on, so the widgets still react to them.
bool AdminAuditLogsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The page margins are taken off first, so the limits in arrangeFor apply to the space for the
    // blocks. Embedded, there are no margins and the full width counts.
    if (watched == m_content && event->type() == QEvent::Resize)
        arrangeFor(m_content->width() - 2 * (m_embedded ? 0 : pagePadding));
    // Places the button 4 pixels from the right edge, centred in height. With a field 270 wide and
    // a button 20 wide, x is 270 - 20 - 4 = 246.
    if (watched == m_search && event->type() == QEvent::Resize)
        m_clear->move(m_search->width() - m_clear->sizeHint().width() - 4,
                      (m_search->height() - m_clear->sizeHint().height()) / 2);
    return QWidget::eventFilter(watched, event);
}

// F5 is taken only on the standalone page. Embedded, it goes to the base class, which ignores it,
// so a parent widget can still act on it.
void AdminAuditLogsScreen::keyPressEvent(QKeyEvent *event)
{
    if (!m_embedded && event->key() == Qt::Key_F5) {
        emit refreshRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Switches the arrangement at fixed content widths. At 700 the metrics stand in a row, while the
// header is stacked and the entries form a list; from 800 on, all three use their wide form. Each
// part is touched only when its own side of the limit changes, so dragging the window edge does
// not rebuild the rows at every step.
void AdminAuditLogsScreen::arrangeFor(int contentWidth)
{
    m_width = contentWidth;
    const bool headerInRow = contentWidth >= 800;
    const bool metricsInRow = contentWidth >= 650;
    const bool table = contentWidth >= 800;
    if (m_headerLayout && headerInRow != m_headerInRow)
        m_headerLayout->setDirection(headerInRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_headerInRow = headerInRow;
    if (metricsInRow != m_metricsInRow) {
        m_metricsInRow = metricsInRow;
        m_metricsLayout->setDirection(metricsInRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    if (table != m_table) {
        m_table = table;
        // Table and list are different widgets, so crossing the limit needs a rebuild from the
        // stored query. The header and metrics only turn their layout direction.
        rebuildRows();
    }
}

// Shows the applied filter in the pickers, chips and Reset button. The rows are left alone; they
// change when the owner sends the matching page and query.
void AdminAuditLogsScreen::setFilter(const AuditLogFilter &filter)
{
    m_filter = filter;
    updateFilterControls();
}

// The numbers feed the footer text, so the rows are rebuilt with it. Paging itself is up to the
// owner.
void AdminAuditLogsScreen::setPage(int page, int pageSize)
{
    m_page = page;
    m_pageSize = pageSize;
    rebuildRows();
}

void AdminAuditLogsScreen::setQuery(const AsyncValue<AuditLogQueryResult> &query)
{
    m_query = query;
    rebuildRows();
}

void AdminAuditLogsScreen::setMetrics(const AsyncValue<AuditMetricsSummary> &metrics)
{
    m_metrics = metrics;
    rebuildMetrics();
}

void AdminAuditLogsScreen::setActions(const AsyncValue<QStringList> &actions)
{
    m_actions = actions;
    rebuildPickers();
}

void AdminAuditLogsScreen::setActors(const AsyncValue<QList<AuditActor>> &actors)
{
    m_actors = actors;
    rebuildPickers();
}

void AdminAuditLogsScreen::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    // The flag is stored even when there is no button to update, as in embedded mode.
    if (!m_refresh)
        return;
    m_refresh->setText(refreshing ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    m_refresh->setIconTurning(refreshing);
    // The button stays disabled during a refresh, so it cannot be clicked a second time.
    m_refresh->setEnabled(!refreshing);
}

void AdminAuditLogsScreen::setExporting(bool exporting)
{
    m_exporting = exporting;
    if (!m_export)
        return;
    m_export->setText(exporting ? QStringLiteral("Exporting...") : QStringLiteral("Export CSV"));
    m_export->setLoading(exporting);
    m_export->setEnabled(!exporting);
}

// Refills both pickers from the stored lists. A picker without a loaded list is emptied and
// hidden; with an empty list it still shows its "All" entry. Clearing loses the selection, so
// updateFilterControls must run last to restore it from the filter.
void AdminAuditLogsScreen::rebuildPickers()
{
    m_settingPickers = true;
    m_actionPicker->clear();
    if (const QStringList *codes = m_actions.hasValue() ? &m_actions.value() : nullptr) {
        m_actionPicker->addItem(QStringLiteral("All Actions"));
        // The spaced form is for display, and the raw code is kept as item data. The filter is
        // matched against that data, so it must stay unchanged.
        for (const QString &code : *codes)
            m_actionPicker->addItem(audit_texts::spacedCode(code), code);
    }
    m_actionPicker->setVisible(m_actions.hasValue());
    m_actorPicker->clear();
    if (m_actors.hasValue()) {
        m_actorPicker->addItem(QStringLiteral("All Actors"));
        for (const AuditActor &a : m_actors.value())
            m_actorPicker->addItem(a.name, a.id);
    }
    m_actorPicker->setVisible(m_actors.hasValue());
    m_settingPickers = false;
    updateFilterControls();
}

// Brings all filter controls in line with m_filter. It emits none of the screen's signals, so the
// setters can call it freely without starting a loop with the owner.
void AdminAuditLogsScreen::updateFilterControls()
{
    // The pickers are empty until their lists arrive, and then there is no entry to select.
    if (m_actionPicker->count() > 0) {
        const int i = m_filter.action ? m_actionPicker->findData(*m_filter.action) : 0;
        // findData gives -1 when the filter names a code or actor that the list lacks. The clamp
        // then shows the "All" entry, although the filter itself remains set.
        m_actionPicker->setCurrentIndex(std::max(i, 0));
    }
    if (m_actorPicker->count() > 0) {
        const int i = m_filter.adminId ? m_actorPicker->findData(*m_filter.adminId) : 0;
        m_actorPicker->setCurrentIndex(std::max(i, 0));
    }
    m_reset->setVisible(m_filter.hasActiveFilters());
    const AuditTimePreset current = m_filter.dateFilter.preset;
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool selected = kChipPresets[i] == current;
        m_chips[i]->setChecked(selected);
        styleChip(m_chips[i], selected, false);
    }
    const bool custom = current == AuditTimePreset::custom;
    // With a custom range the chip shows the label of that range; otherwise it returns to its
    // general caption.
    m_customChip->setText(custom ? m_filter.dateFilter.label() : QStringLiteral("Custom Range"));
    styleChip(m_customChip, false, custom);
}

// Replaces the metric area with three cards, an error banner or a skeleton, according to the
// stored state.
void AdminAuditLogsScreen::rebuildMetrics()
{
    // takeAt hands over only the layout item, so the widget has to be deleted separately, and
    // before the item that points to it. Deleting at once is possible because nothing in this area
    // has a click handler that could still be running.
    while (QLayoutItem *item = m_metricsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // This list mirrors the card values in display order and stays empty while the banner or the
    // skeleton is shown.
    m_metricValues.clear();
    m_metrics.when(
        [&](const AuditMetricsSummary &s) {
            struct Card {
                QString caption, value, icon;
                bool highlighted;
            };
            // The values are turned into text here, so a relative time does not advance by itself;
            // it changes at the next rebuild.
            const Card cards[] = {
                {QStringLiteral("Total Matching Records"), QString::number(s.totalMatching),
                 QStringLiteral("fact_check"), true},
                {QStringLiteral("Past 24 Hours Activity"), QString::number(s.lastDayCount),
                 QStringLiteral("schedule"), false},
                {QStringLiteral("Latest Audit Event"),
                 s.latestTimestamp ? audit_texts::relativeTime(*s.latestTimestamp)
                                   : QStringLiteral("None recorded"),
                 QStringLiteral("update"), false},
            };
            for (const Card &c : cards) {
                auto *card = new RoundedPanel;
                if (c.highlighted)
                    card->setFill(AppColors::brandGreen);
                else
                    card->setBorder(AppColors::hairline, 1);
                const QColor fg = c.highlighted ? QColor(Qt::white) : AppColors::darkSlate;
                const QColor sub = c.highlighted ? AppColors::mint : AppColors::slateGrey;
                auto *h = new QHBoxLayout(card);
                h->setContentsMargins(16, 14, 16, 14);
                h->setSpacing(12);
                auto *icon =
                    new IconView(c.icon, 22, c.highlighted ? QColor(Qt::white) : AppColors::brandGreen);
                icon->setBackdrop(c.highlighted ? AppColors::withOpacity(Qt::white, 0.16) : AppColors::mint,
                                  10, 40);
                h->addWidget(icon, 0, Qt::AlignVCenter);
                auto *v = new QVBoxLayout;
                v->setSpacing(2);
                v->addWidget(text(c.caption, 12, QFont::DemiBold, sub));
                v->addWidget(text(c.value, 20, QFont::Bold, fg));
                h->addLayout(v, 1);
                m_metricsLayout->addWidget(card, 1);
                m_metricValues << c.value;
            }
        },
        [&](const QString &error, std::exception_ptr) {
            // The error is shown as plain text, so markup characters in the message appear as they
            // are.
            auto *banner = new QLabel(QStringLiteral("Failed to load metrics: ") + error);
            banner->setWordWrap(true);
            banner->setTextFormat(Qt::PlainText);
            banner->setFont(AppTheme::inter(13, QFont::Medium));
            banner->setStyleSheet(
                QStringLiteral("background:%1; color:%2; border:1px solid %3; border-radius:10px;"
                               " padding:12px 14px;")
                    .arg(AppColors::css(AppColors::bannerErrorFill),
                         AppColors::css(AppColors::bannerErrorText),
                         AppColors::css(AppColors::bannerErrorBorder)));
            m_metricsLayout->addWidget(banner, 1);
        },
        [&] { m_metricsLayout->addWidget(new SkeletonBox(std::nullopt, 80, 12), 1); });
}

// Replaces the whole row area with the blank panel, the empty notice, the rows with their footer,
// or the error with a Retry button. m_rowsState names the form chosen. It runs after a change of
// query or page and when the width crosses the table limit.
void AdminAuditLogsScreen::rebuildRows()
{
    if (m_rows) {
        // The old block can hold the very button whose click led here, so deletion waits for the
        // event loop. Taking it out of the layout and hiding it first keeps it from showing beside
        // its replacement until then.
        m_rowsLayout->removeWidget(m_rows);
        m_rows->hide();
        m_rows->deleteLater();
        m_rows = nullptr;
    }
    // Both buttons belonged to the old block. They stay null unless footerOf makes new ones, so
    // they are set only while entries are shown.
    m_previous = nullptr;
    m_next = nullptr;
    m_footerText.clear();
    QWidget *area = nullptr;
    // A change of filter or page shows the blank panel; a refresh keeps the shown rows.
    const bool blank = m_query.isLoading() && !m_query.isRefreshing();
    // A query with neither value nor error also counts as loading, so the last branch is reached
    // only when there is an error to print.
    if (blank || (!m_query.hasValue() && !m_query.hasError())) {
        m_rowsState = QStringLiteral("loading");
        area = new AuditLoadingPanel;
    } else if (m_query.hasValue()) {
        // The value is tested before the error, so a query that holds both still shows its rows.
        const AuditLogQueryResult &result = m_query.value();
        auto *p = panel();
        auto *v = new QVBoxLayout(p);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        if (result.entries.isEmpty()) {
            m_rowsState = QStringLiteral("empty");
            v->setContentsMargins(24, 40, 24, 40);
            v->setSpacing(8);
            v->addWidget(new IconView(QStringLiteral("manage_search"), 40, AppColors::slateGrey), 0,
                         Qt::AlignHCenter);
            v->addWidget(text(QStringLiteral("No matching audit log records"), 16, QFont::DemiBold,
                              AppColors::darkSlate),
                         0, Qt::AlignHCenter);
            v->addWidget(
                text(QStringLiteral("Try adjusting your search query, action filter, or date range."), 13,
                     QFont::Normal, AppColors::slateGrey),
                0, Qt::AlignHCenter);
        } else {
            m_rowsState = m_table ? QStringLiteral("table") : QStringLiteral("list");
            v->addWidget(m_table ? tableOf(result) : listOf(result));
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::css(AppColors::hairline)));
            v->addWidget(divider);
            v->addWidget(footerOf(result));
        }
        area = p;
    } else {
        m_rowsState = QStringLiteral("error");
        auto *p = panel();
        auto *v = new QVBoxLayout(p);
        v->setContentsMargins(24, 32, 24, 32);
        v->setSpacing(10);
        v->addWidget(new IconView(QStringLiteral("error_outline"), 40, AppColors::dueRed), 0,
                     Qt::AlignHCenter);
        auto *message = text(QStringLiteral("Error loading audit logs: ") + m_query.errorText(), 14,
                             QFont::Medium, AppColors::dueRed, true);
        message->setAlignment(Qt::AlignHCenter);
        v->addWidget(message);
        auto *retry = new AppButton(QStringLiteral("Retry"), AppButton::Variant::outlined);
        retry->setIconName(QStringLiteral("refresh"));
        retry->setColors(Qt::transparent, AppColors::brandGreen);
        connect(retry, &AppButton::clicked, this, &AdminAuditLogsScreen::retryRequested);
        v->addWidget(retry, 0, Qt::AlignHCenter);
        area = p;
    }
    // The Maximum policy keeps the block at its natural height; the page's closing stretch takes
    // the rest.
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_rows = area;
    m_rowsLayout->addWidget(area);
}

// Builds a read-only table with one row per entry, using cell widgets instead of items. Its height
// is fixed to fit all rows, so it never scrolls vertically by itself and the surrounding page does
// that.
QWidget *AdminAuditLogsScreen::tableOf(const AuditLogQueryResult &result)
{
    auto *table = new QTableWidget(int(result.entries.size()), 6);
    table->setHorizontalHeaderLabels({QStringLiteral("Timestamp"), QStringLiteral("Actor"),
                                      QStringLiteral("Action"), QStringLiteral("Target"),
                                      QStringLiteral("Summary"), QStringLiteral("Details")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(56);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->horizontalHeader()->setFont(AppTheme::inter(12, QFont::DemiBold));
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setStyleSheet(
        QStringLiteral("QTableWidget { background:%1; } QTableWidget::item { border-bottom:1px solid "
                       "%2; } QHeaderView::section { background:%3; border:none; padding:8px; }")
            .arg(AppColors::css(AppColors::surface), AppColors::css(AppColors::divider),
                 AppColors::css(AppColors::fieldFill)));
    // The first five columns add up to 876 pixels, while the table is used from a content width of
    // 800. At 820, for instance, the horizontal bar is needed. On wider pages the last column
    // takes the surplus.
    const int widths[] = {130, 170, 170, 176, 230, 52};
    for (int c = 0; c < 6; ++c)
        table->setColumnWidth(c, widths[c]);
    table->horizontalHeader()->setStretchLastSection(true);
    const auto cell = [](QWidget *w) {
        auto *holder = new QWidget;
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(8, 0, 8, 0);
        h->addWidget(w);
        return holder;
    };
    for (int r = 0; r < result.entries.size(); ++r) {
        const AuditLogEntry &e = result.entries[r];
        table->setCellWidget(
            r, 0,
            cell(text(audit_texts::shortDateTime(e.timestamp), 13, QFont::Normal, AppColors::darkSlate)));
        table->setCellWidget(r, 1, cell(actorLine(e.actorDisplayName())));
        // The badge gets its own holder because the trailing stretch keeps it at the left edge
        // with its natural width.
        auto *badgeHolder = new QWidget;
        auto *bh = new QHBoxLayout(badgeHolder);
        bh->setContentsMargins(8, 0, 8, 0);
        bh->addWidget(badgeOf(e.action));
        bh->addStretch();
        table->setCellWidget(r, 2, badgeHolder);
        auto *target =
            new ElidedLabel(e.targetDisplayName(), AppTheme::inter(13, QFont::Medium), AppColors::darkSlate);
        // The column is 176 wide and the holder has margins of 8 on both sides, which leaves 160.
        target->setMaximumWidth(160);
        table->setCellWidget(r, 3, cell(target));
        auto *summary = new ElidedLabel(e.summaryText(), AppTheme::inter(13), AppColors::slateGrey);
        // At the set column width of 230 the holder leaves only 214, so this cap takes effect only
        // when the column is made wider.
        summary->setMaximumWidth(280);
        table->setCellWidget(r, 4, cell(summary));
        auto *eye = new QToolButton;
        eye->setIcon(QIcon(MaterialIcons::pixmap(QStringLiteral("visibility"), 18, AppColors::brandGreen)));
        eye->setToolTip(QStringLiteral("View details"));
        eye->setAutoRaise(true);
        eye->setCursor(Qt::PointingHandCursor);
        // The handler keeps its own copy because it runs long after this method returns, and a
        // reference into the result would depend on m_query never being replaced meanwhile.
        const AuditLogEntry copy = e;
        connect(eye, &QToolButton::clicked, this, [this, copy] { emit detailsRequested(copy); });
        table->setCellWidget(r, 5, cell(eye));
    }
    // Adds the header, 56 pixels per row as set for the vertical header, room for the horizontal
    // bar whether or not it shows, and 2 spare pixels. Ten rows take 560 plus those parts. A
    // change of the row height has to be made in both places.
    const int height = table->horizontalHeader()->sizeHint().height() + 56 * int(result.entries.size()) +
                       table->horizontalScrollBar()->sizeHint().height() + 2;
    table->setFixedHeight(height);
    return table;
}

// The narrow form of the same entries: badge and time on top, then the wrapped summary and the
// actor. There is no eye button; the whole item opens the details.
QWidget *AdminAuditLogsScreen::listOf(const AuditLogQueryResult &result)
{
    auto *list = new QWidget;
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (int i = 0; i < result.entries.size(); ++i) {
        const AuditLogEntry &e = result.entries[i];
        // The divider goes before each entry except the first, so none is left at the end, where
        // rebuildRows adds its own above the footer.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::css(AppColors::divider)));
            v->addWidget(divider);
        }
        auto *item = new QWidget;
        auto *iv = new QVBoxLayout(item);
        iv->setContentsMargins(16, 12, 16, 12);
        iv->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->addWidget(badgeOf(e.action));
        top->addStretch();
        top->addWidget(
            text(audit_texts::shortDateTime(e.timestamp), 12, QFont::Normal, AppColors::slateGrey));
        iv->addLayout(top);
        iv->addWidget(text(e.summaryText(), 13, QFont::Medium, AppColors::darkSlate, true));
        iv->addWidget(actorLine(e.actorDisplayName()));
        const AuditLogEntry copy = e;
        // The object is owned by the item, which is why the pointer is dropped. A release that a
        // child label ignores travels up to the item, so clicks on the text count too.
        new AuditClick(item, [this, copy] { emit detailsRequested(copy); });
        v->addWidget(item);
    }
    return list;
}

// Builds the page text and the two paging buttons. The text takes page and page size from setPage
// and the totals from the result, so the owner has to send both for them to agree.
QWidget *AdminAuditLogsScreen::footerOf(const AuditLogQueryResult &result)
{
    auto *footer = new QWidget;
    auto *h = new QHBoxLayout(footer);
    h->setContentsMargins(16, 10, 16, 10);
    m_footerText = audit_texts::footerText(m_page, m_pageSize, result.totalCount, result.totalPages());
    auto *label = new ElidedLabel(m_footerText, AppTheme::inter(12), AppColors::slateGrey);
    h->addWidget(label, 1);
    m_previous = new AppButton(QStringLiteral("\u2039"), AppButton::Variant::outlined);
    m_previous->setToolTip(QStringLiteral("Previous page"));
    m_previous->setColors(Qt::transparent, AppColors::brandGreen);
    m_previous->setEnabled(result.page > 1);
    connect(m_previous, &AppButton::clicked, this, &AdminAuditLogsScreen::previousRequested);
    m_next = new AppButton(QStringLiteral("\u203a"), AppButton::Variant::outlined);
    m_next->setToolTip(QStringLiteral("Next page"));
    m_next->setColors(Qt::transparent, AppColors::brandGreen);
    // There is a next page while the pages up to this one hold fewer records than the total. On
    // page 3 with 25 per page, 75 is below 76, so the button is enabled; with a total of 75 it is
    // not. The product is formed in 64 bits so that large page numbers cannot overflow an int.
    m_next->setEnabled(qint64(result.page) * result.pageSize < result.totalCount);
    connect(m_next, &AppButton::clicked, this, &AdminAuditLogsScreen::nextRequested);
    for (AppButton *b : {m_previous, m_next}) {
        b->setFixedSize(40, 36);
        h->addWidget(b, 0, Qt::AlignVCenter);
    }
    return footer;
}
