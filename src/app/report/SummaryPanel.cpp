/*
 * Shows one computed report summary as a stacked bar chart of row counts, a line chart of
 * lateness, a tree of figures and a list of problem rows, and copies, saves or prints the panel as
 * one picture. showSummary stores the model's address, a category matcher and the summary, settles
 * whether a bar is a day or an hour, and then builds the four parts from that shared state. Clicks
 * go the other way: a bar or a problem row is turned back into report row numbers, sent out with
 * rowsRequested. The model must stay alive until clearSummary or the next showSummary. Series and
 * label axes die with their chart, so the pointers to them change whenever a chart is replaced.
 */
#include "app/report/SummaryPanel.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QEvent>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/widgets/FileDialogs.h"
#include "app/widgets/PrinterPaper.h"

namespace tvx::app {

namespace {

// Problem rows listed at most; the figures still count them all.
constexpr int kMaxProblemItems = 10000;

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The last category is grey and the others go round the eight colours: of 12 categories, number 8
// has the colour of number 0 again and number 11 is grey. A single category is the last one too,
// so it is grey.
QColor categoryColor(std::size_t index, std::size_t count)
{
    if (index + 1 == count)
        return QColor(0xa0, 0xa0, 0xa0); // "other"
    static const QColor palette[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                     QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
                                     QColor(0x17, 0xbe, 0xcf), QColor(0xbc, 0xbd, 0x22)};
    return palette[index % (sizeof palette / sizeof palette[0])];
}

// An hour under its bar: "07"; the repeated hour's second pass "01²"; the
// hour the clocks skipped "(02)".
QString hourLabel(const SummaryHour& hour)
{
    QString text = QStringLiteral("%1").arg(hour.Hour, 2, 10, QLatin1Char('0'));
    if (hour.SecondPass)
        text += QChar(0x00B2); // "01²": the second 01
    // A skipped hour that has rows all the same keeps its plain label; the parentheses mark an
    // hour with nothing to show.
    if (hour.Skipped && hour.Rows == 0)
        text = QLatin1Char('(') + text + QLatin1Char(')');
    return text;
}

// With dayEnd the value is not looked at: a period that lasts to the end of its day reads
// "24:00:00" and cannot be taken for one ending at the day's start.
QString periodTime(DateTime value, bool secondPass, bool dayEnd)
{
    if (dayEnd)
        return QStringLiteral("24:00:00");
    QString text = fromStd(formatRowTime(value, TimePattern::Time));
    // The length is passed along with the pointer, so the mark needs no terminating zero.
    if (secondPass)
        text += QString::fromLatin1(kSecondPassMark.data(), int(kSecondPassMark.size()));
    return text;
}

// Whole seconds lose their decimal: 3.0 gives "3 s" and 2.5 gives "2.5 s".
QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', std::floor(seconds) == seconds ? 0 : 1) + QStringLiteral(" s");
}

// Constructing the item with its parent appends it there and gives the parent ownership. The item
// is returned so that callers can colour it or hang further figures under it.
QTreeWidgetItem* addFigure(QTreeWidgetItem* parent, const QString& name, const QString& value)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{name, value});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// How many bars one label stands for, so that the labels shown never
// crowd: every bar has its label when there is room, else every second,
// third … (a cut "…" label says nothing).
int labelStep(const QStringList& labels, const QFont& font, int plotWidth)
{
    // The step must be at least 1, because thinLabels adds it to its loop counter and would not
    // end with 0. Without a usable width nothing is thinned.
    if (labels.isEmpty() || plotWidth <= 0)
        return 1;
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Two average characters are the gap between neighbouring labels.
    const int slot = widest + metrics.averageCharWidth() * 2;
    const int fit = std::max(1, plotWidth / std::max(1, slot));
    // Rounds up, so that the labels kept fit the plot. With 24 labels, a slot of 26 pixels and a
    // plot of 300, fit is 11 and the step is (24 + 10) / 11 = 3, which leaves the 8 labels 0, 3,
    // ... 21.
    return std::max(1, int((labels.size() + fit - 1) / fit));
}

// The labels under the bars: the category axis keeps every bar's name (for
// the series) with its own labels hidden; this axis, on the same range,
// shows every step-th name whole.
QCategoryAxis* shownLabelsAxis(QChart* chart, QBarCategoryAxis* categories, const QFont& font)
{
    categories->setLabelsVisible(false);
    auto* shown = new QCategoryAxis;
    shown->setObjectName(QStringLiteral("ShownLabels"));
    // Puts each name at its value, the middle of its bar; the axis would otherwise centre it
    // between two boundaries.
    shown->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    shown->setLabelsFont(font);
    shown->setGridLineVisible(false);
    shown->setLineVisible(false);
    // The chart owns the axis from here on, so the pointer returned is good only as long as this
    // chart lives.
    chart->addAxis(shown, Qt::AlignBottom);
    return shown;
}

// Fills the shown-labels axis for the plot's width.
void thinLabels(QCategoryAxis* shown, const QStringList& labels, int plotWidth)
{
    // There is no axis when the range has no days, and a call queued by eventFilter can arrive
    // after clearSummary has dropped it.
    if (shown == nullptr)
        return;
    // Works on a copy of the names, as each removal changes the axis's own list.
    const QStringList old = shown->categoriesLabels();
    for (const QString& label : old)
        shown->remove(label);
    const int step = labelStep(labels, shown->labelsFont(), plotWidth);
    // The start has to lie below the first category's value, so it is set after the old names are
    // gone and before new ones are added.
    shown->setStartValue(-0.5);
    // The value given is the bar's index, not the count of names added, so a name stays under its
    // own bar whatever the step. The values must rise from one name to the next, which the loop's
    // order gives.
    for (int i = 0; i < labels.size(); i += step)
        shown->append(labels[i], double(i));
    // Half a bar of room on either side matches the range of the bar axis: 24 bars run from -0.5
    // to 23.5, bar 0 being centred on 0.
    shown->setRange(-0.5, double(labels.size()) - 0.5);
}

// A chart view keeps its new chart and gives up the old one, which goes.
void replaceChart(QChartView* view, QChart* chart)
{
    // Fetched before setChart, after which the view no longer leads to the old chart and nobody
    // else would delete it. Its series and axes are deleted with it.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

// With a splitter as the parent the view becomes its next pane, so the order of the calls is the
// order on screen.
QChartView* makeChartView(const char* name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(300, 130);
    view->setBackgroundBrush(view->palette().window());
    return view;
}

} // namespace

SummaryPanel::SummaryPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SummaryPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("SummaryTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // The stretch gives the title all spare width and keeps the buttons at the right edge.
    top->addWidget(m_title, 1);
    // The lambda captures by reference and is used only while the constructor runs; the slots it
    // connects capture the panel itself.
    const auto addButton = [&](const char* name, const QString& text, auto slot) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, slot);
        top->addWidget(button);
    };
    addButton("SummaryCopyImageButton", tr("Copy Image"), [this] { copyImageToClipboard(); });
    addButton("SummarySaveButton", tr("Save as PNG or PDF..."), [this] { saveWithDialog(); });
    addButton("SummaryPrintButton", tr("Print..."), [this] { print(); });
    outer->addLayout(top);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* charts = new QSplitter(Qt::Vertical, split);
    // Kept so that resizeEvent can turn the pair of charts from stacked to side by side.
    m_charts = charts;
    m_countsView = makeChartView("chvSummaryCounts", charts);
    m_latenessView = makeChartView("chvSummaryLateness", charts);
    charts->setSizes({560, 440});
    // The labels under the bars are thinned anew as the charts change width.
    m_countsView->installEventFilter(this);
    m_latenessView->installEventFilter(this);
    auto* lists = new QSplitter(Qt::Vertical, split);
    m_figures = new QTreeWidget(lists);
    m_figures->setObjectName(QStringLiteral("SummaryFigures"));
    m_figures->setHeaderLabels({tr("Figure"), tr("Value")});
    m_figures->setUniformRowHeights(true);
    m_problems = new QTreeWidget(lists);
    m_problems->setObjectName(QStringLiteral("SummaryProblems"));
    m_problems->setHeaderLabels({tr("Problem at"), tr("Action"), tr("CartNo"), tr("Status"), tr("Description")});
    m_problems->setRootIsDecorated(false);
    // Equal row heights spare the tree from measuring each row, which counts with a list of up to
    // 10000 problems.
    m_problems->setUniformRowHeights(true);
    connect(m_problems, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // The closing "... and N more" entry carries no row number, so its variant is invalid and
        // a click on it asks for nothing.
        const QVariant row = item->data(0, Qt::UserRole);
        if (row.isValid())
            emit rowsRequested({row.value<uint32_t>()});
    });
    // The charts get the larger part; the lists scroll.
    split->setSizes({640, 360});
    outer->addWidget(split, 1);
}

SummaryPanel::~SummaryPanel() = default;

// The names left after thinning, which can be fewer than the bars; empty while there is no label
// axis.
QStringList SummaryPanel::shownCountLabels() const
{
    return m_countsLabelAxis ? m_countsLabelAxis->categoriesLabels() : QStringList();
}

int SummaryPanel::plotWidthOf(const QChartView* view)
{
    const QChart* chart = view->chart();
    // A chart that has not been laid out has no plot width yet, hence the estimate below. A view
    // 420 pixels wide is then taken to have a plot of 300, and one under 120 gives 0, which
    // labelStep answers with a step of 1.
    if (chart != nullptr && chart->plotArea().width() > 0)
        return int(chart->plotArea().width());
    // Before the first layout: the view less the value axes beside the plot.
    return std::max(0, view->width() - 120);
}

void SummaryPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A wide, low panel (the list above keeps most of the height) sets its
    // two charts side by side, so each keeps the height its axes need.
    const Qt::Orientation wanted = width() > 3 * height() ? Qt::Horizontal : Qt::Vertical;
    // At 1000 by 300 pixels the charts stand side by side (1000 > 900), at 1000 by 400 one above
    // the other. The orientation is set only when it differs, so an ordinary resize leaves the
    // splitter alone.
    if (m_charts != nullptr && m_charts->orientation() != wanted)
        m_charts->setOrientation(wanted);
}

bool SummaryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the resize before the view has handled it, when the plot still has its old
    // width. The thinning is therefore queued and runs after the new layout. It reads the members
    // at that later time, so a chart replaced in between does no harm, and it is dropped if the
    // panel is gone by then.
    if (event->type() == QEvent::Resize) {
        if (watched == m_countsView)
            QMetaObject::invokeMethod(this, [this] { thinLabels(m_countsLabelAxis, m_countsLabels, plotWidthOf(m_countsView)); },
                                      Qt::QueuedConnection);
        else if (watched == m_latenessView)
            QMetaObject::invokeMethod(this,
                                      [this] { thinLabels(m_latenessLabelAxis, m_latenessLabels, plotWidthOf(m_latenessView)); },
                                      Qt::QueuedConnection);
    }
    // The event is passed on, as the view needs it to lay out its chart.
    return QWidget::eventFilter(watched, event);
}

QChart* SummaryPanel::countsChart() const { return m_countsView->chart(); }

void SummaryPanel::clearSummary()
{
    m_model = nullptr;
    m_matcher.reset();
    m_summary = {};
    // These point into the charts deleted below. They are cleared first, so a thinning still
    // waiting in the event queue finds null and returns.
    m_countsSeries = nullptr;
    m_countsLabelAxis = nullptr;
    m_latenessLabelAxis = nullptr;
    m_title->clear();
    // An empty chart takes the old one's place, so countsChart still has one to return.
    replaceChart(m_countsView, new QChart);
    replaceChart(m_latenessView, new QChart);
    m_figures->clear();
    m_problems->clear();
}

void SummaryPanel::showSummary(const ReportModel& model, const GeneralDataSet& categories, ReportSummary summary,
                               const QString& title)
{
    // Only the address is kept. rowsOfBar reads the model at a later click, and the summary holds
    // row numbers into it, so the model must live on with the same rows for as long as this
    // summary is shown.
    m_model = &model;
    // The matcher must number the categories as the summary does, because rowsOfBar compares its
    // result with the index of the clicked bar set.
    m_matcher = std::make_unique<CartCategoryMatcher>(categories);
    m_summary = std::move(summary);
    // Must be settled before the build and fill calls, which all depend on it. Days outside the
    // range do not count: one report day plus a few rows dated after midnight still gives bars by
    // the hour.
    m_barsAreDays = std::count_if(m_summary.Days.begin(), m_summary.Days.end(),
                                  [](const DaySummary& d) { return !d.OutsideRange; }) > 1;
    m_title->setText(title);
    buildCountsChart();
    buildLatenessChart();
    fillFigures();
    fillProblems();
}

namespace {

// The days the bars stand for: the days of the report's range.
std::vector<std::size_t> rangeDays(const ReportSummary& s)
{
    // Holds indices into Days, so bar b stands for Days[days[b]]. If only Days[0] lies outside the
    // range, the list starts with 1 and bar 0 is Days[1].
    std::vector<std::size_t> days;
    for (std::size_t d = 0; d < s.Days.size(); ++d)
        if (!s.Days[d].OutsideRange)
            days.push_back(d);
    return days;
}

} // namespace

namespace {

// The chart has no owner until replaceChart gives it to a view, so each way out of the two build
// methods, the early return included, has to go through that call.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setMargins(QMargins(4, 2, 4, 2));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

} // namespace

void SummaryPanel::buildCountsChart()
{
    // Both point into the chart about to be replaced and have to stay null if the range turns out
    // to have no days.
    m_countsSeries = nullptr;
    m_countsLabelAxis = nullptr;
    auto* chart = newChart(m_barsAreDays ? tr("Rows per day by cart category") : tr("Rows per hour by cart category"));
    const std::vector<std::size_t> days = rangeDays(m_summary);
    if (days.empty()) {
        replaceChart(m_countsView, chart);
        return;
    }
    // When the bars are hours, exactly one day is in range at this point, so the first day is the
    // whole range. The branches for daily bars do not use it.
    const DaySummary& firstDay = m_summary.Days[days.front()];
    QStringList labels;
    // More days get shorter dates: up to 7 show weekday and date, 8 to 16 month and day, and from
    // 17 on the day alone.
    if (m_barsAreDays) {
        // A day without an audit file keeps its place, its date in parentheses.
        const char* pattern = days.size() > 16 ? "dd" : days.size() > 7 ? "mm/dd" : "ddd mm/dd";
        for (const std::size_t d : days) {
            const QString date = fromStd(formatDateTime(pattern, m_summary.Days[d].Date));
            labels << (m_summary.Days[d].Missing ? QLatin1Char('(') + date + QLatin1Char(')') : date);
        }
    } else {
        for (const SummaryHour& hour : firstDay.Hours)
            labels << hourLabel(hour);
    }

    // Automation-off periods as grey bands behind the bars.
    double top = 0;
    // The highest bar is needed before anything is drawn, since it sets the row axis and with it
    // the height of the bands.
    if (m_barsAreDays) {
        for (const std::size_t d : days)
            top = std::max(top, double(m_summary.Days[d].Figures.Rows));
    } else {
        for (const SummaryHour& hour : firstDay.Hours)
            top = std::max(top, double(hour.Rows));
    }
    auto* yAxis = new QValueAxis;
    // Leaves five percent of room above the highest bar. Without rows the axis runs from 0 to 1,
    // as it needs some extent.
    yAxis->setRange(0, top > 0 ? top * 1.05 : 1);
    yAxis->applyNiceNumbers();
    // Rounding to nice numbers can move the upper end, so it is read back; the bands would
    // otherwise stop short of the plot's top edge.
    top = yAxis->max();
    // One line carries all periods, four points each: up, across and down again. From one period
    // to the next it runs along zero, so the area under it has no height there.
    auto* band = new QLineSeries;
    const auto addBand = [&](double x0, double x1) {
        band->append(x0, 0);
        band->append(x0, top);
        band->append(x1, top);
        band->append(x1, 0);
    };
    // Where a local time of a day sits along the axis of its bars.
    const auto hourPosition = [&](const DaySummary& day, DateTime value, bool secondPass) {
        const DateTimeParts p = decodeDateTime(value);
        // Looks the hour up instead of using the clock hour as the index, because a repeated hour
        // shifts the hours after it. Bar i covers i - 0.5 to i + 0.5, so 01:30 in entry 1 sits at
        // 1 - 0.5 + 0.5 = 1.0, and 02:15 in entry 2 at 1.75.
        for (std::size_t i = 0; i < day.Hours.size(); ++i)
            if (day.Hours[i].Hour == p.Hour && day.Hours[i].SecondPass == secondPass)
                return double(i) - 0.5 + (p.Minute * 60 + p.Second) / 3600.0;
        // An hour that has no entry falls back to its clock hour, at the left edge of that bar.
        return double(p.Hour) - 0.5;
    };
    // Bands within the hours of a day; a range shows each day's hours off as a line instead,
    // as a day's many short bands would blur into its bar.
    QLineSeries* offHours = nullptr;
    if (m_barsAreDays && m_summary.AutomationShown) {
        offHours = new QLineSeries;
        offHours->setName(tr("Automation off (hours)"));
        offHours->setPointsVisible(true);
        offHours->setColor(QColor(0x30, 0x30, 0x30));
        // A day without an audit file gets no point, as zero hours off would be a claim about it;
        // the line then joins its neighbours. 5400 seconds off are drawn as 1.5.
        for (std::size_t b = 0; b < days.size(); ++b)
            if (!m_summary.Days[days[b]].Missing)
                offHours->append(double(b), double(m_summary.Days[days[b]].Figures.AutomationOffSecs) / 3600.0);
    } else if (!m_barsAreDays) {
        const DaySummary& day = firstDay;
        for (const AutomationOffPeriod& p : day.AutomationOff) {
            // Open ends reach the edges of the plot: -0.5 on the left and, with 24 hours, 23.5 on
            // the right.
            const double start = p.FromDayStart ? -0.5 : hourPosition(day, p.Start, p.StartSecondPass);
            const double end = p.ToDayEnd ? double(day.Hours.size()) - 0.5 : hourPosition(day, p.End, p.EndSecondPass);
            // Never lets a band run backwards, should its end be placed before its start.
            addBand(start, std::max(start, end));
        }
    }
    QAreaSeries* bands = nullptr;
    if (band->count() > 0) {
        bands = new QAreaSeries(band);
        band->setParent(bands); // an area series does not own its line
        bands->setName(tr("Automation off"));
        // Hatched, so the bands never read as one of the categories' colours.
        bands->setBrush(QBrush(QColor(0x40, 0x40, 0x40, 0x90), Qt::BDiagPattern));
        bands->setPen(QPen(QColor(0x40, 0x40, 0x40, 0x90), 1));
        // Added before the bars, so that it is drawn beneath them.
        chart->addSeries(bands);
    } else {
        // The line was given to no area series and no chart, so it is deleted here.
        delete band;
    }

    m_countsSeries = new QStackedBarSeries;
    for (std::size_t c = 0; c < m_summary.Categories.size(); ++c) {
        // One set per category, in the order of Categories, and one value per bar, in the order of
        // the labels. A click is traced back to its rows by these two positions, so neither order
        // can change without rowsOfBar.
        auto* set = new QBarSet(fromStd(m_summary.Categories[c]));
        set->setColor(categoryColor(c, m_summary.Categories.size()));
        set->setBorderColor(set->color());
        if (m_barsAreDays) {
            for (const std::size_t d : days)
                set->append(double(m_summary.Days[d].Figures.CategoryRows[c]));
        } else {
            for (const SummaryHour& hour : firstDay.Hours)
                set->append(double(hour.CategoryRows[c]));
        }
        m_countsSeries->append(set);
    }
    m_countsSeries->setBarWidth(0.8);
    chart->addSeries(m_countsSeries);
    // The signal gives the bar's index and the set clicked; the set's place in the series is the
    // category number. A set not found gives -1 and is ignored.
    connect(m_countsSeries, &QStackedBarSeries::clicked, this, [this](int index, QBarSet* set) {
        const int category = int(m_countsSeries->barSets().indexOf(set));
        if (category >= 0)
            emit rowsRequested(rowsOfBar(index, category));
    });

    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(labels);
    QFont small = xAxis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    xAxis->setLabelsFont(small);
    yAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setTitleText(tr("Rows"));
    // Axes and series have to be in the chart before they can be attached to each other.
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    m_countsSeries->attachAxis(xAxis);
    m_countsSeries->attachAxis(yAxis);
    // Kept in full, since eventFilter thins from the complete list again after each resize and may
    // then show more names than before.
    m_countsLabels = labels;
    m_countsLabelAxis = shownLabelsAxis(chart, xAxis, small);
    m_countsSeries->attachAxis(m_countsLabelAxis);
    // The new chart is not in the view yet, so the width measured is that of the chart it
    // replaces; the next resize of the view corrects the step.
    thinLabels(m_countsLabelAxis, m_countsLabels, plotWidthOf(m_countsView));
    if (offHours) {
        chart->addSeries(offHours);
        auto* hoursAxis = new QValueAxis;
        // A fixed scale lets reports be compared by eye; five ticks fall on 0, 6, 12, 18 and 24
        // hours.
        hoursAxis->setRange(0, 24);
        hoursAxis->setTickCount(5);
        hoursAxis->setLabelFormat(QStringLiteral("%d"));
        hoursAxis->setTitleText(tr("Hours off"));
        chart->addAxis(hoursAxis, Qt::AlignRight);
        offHours->attachAxis(xAxis);
        offHours->attachAxis(hoursAxis);
    }
    if (bands) {
        // A value axis under the category axis, so the bands can start and end within a bar.
        auto* bandAxis = new QValueAxis;
        // Has to be the same range as that of the bars, because hourPosition counts in bar
        // positions.
        bandAxis->setRange(-0.5, double(labels.size()) - 0.5);
        bandAxis->setVisible(false);
        chart->addAxis(bandAxis, Qt::AlignBottom);
        bands->attachAxis(bandAxis);
        bands->attachAxis(yAxis);
    }
    // Comes last, so the view keeps showing the old chart until the new one is complete.
    replaceChart(m_countsView, chart);
}

void SummaryPanel::buildLatenessChart()
{
    m_latenessLabelAxis = nullptr;
    auto* chart = newChart(tr("Lateness (RealTime - LogTime), seconds"));
    const std::vector<std::size_t> days = rangeDays(m_summary);
    if (days.empty()) {
        replaceChart(m_latenessView, chart);
        return;
    }
    // The pointers lead into m_summary, which stays unchanged while this method runs; they are not
    // kept beyond it.
    std::vector<std::pair<QString, const LatenessFigures*>> points;
    if (m_barsAreDays) {
        for (const std::size_t d : days)
            points.emplace_back(fromStd(formatDateTime("mm/dd", m_summary.Days[d].Date)),
                                &m_summary.Days[d].Figures.Lateness);
    } else {
        for (const SummaryHour& hour : m_summary.Days[days.front()].Hours)
            points.emplace_back(hourLabel(hour), &hour.Lateness);
    }
    auto* median = new QLineSeries;
    median->setName(tr("Median"));
    auto* p95 = new QLineSeries;
    p95->setName(tr("95th percentile"));
    auto* worst = new QLineSeries;
    worst->setName(tr("Worst"));
    QStringList labels;
    // The axis takes in at least 0 to 1, so it has some extent even without points. The lower end
    // moves only for a median or percentile below zero, which means rows aired before their log
    // time: a median of -2.5 starts the axis at or below -2.5.
    double low = 0, high = 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        labels << points[i].first;
        const LatenessFigures& l = *points[i].second;
        // The label was added before this test, so an hour or day without lateness keeps its place
        // on the axis. It gets no point, and the lines run straight on to the next one.
        if (l.Rows == 0)
            continue;
        median->append(double(i), l.MedianSecs);
        p95->append(double(i), double(l.Percentile95Secs));
        worst->append(double(i), double(l.WorstSecs));
        low = std::min({low, l.MedianSecs, double(l.Percentile95Secs)});
        high = std::max(high, double(l.WorstSecs));
    }
    auto* xAxis = new QBarCategoryAxis;
    xAxis->append(labels);
    QFont small = xAxis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    xAxis->setLabelsFont(small);
    auto* yAxis = new QValueAxis;
    yAxis->setRange(low, high * 1.05);
    yAxis->applyNiceNumbers();
    yAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    m_latenessLabels = labels;
    m_latenessLabelAxis = shownLabelsAxis(chart, xAxis, small);
    // The order is that of the legend and of drawing: the median is added last and lies on top
    // where the lines meet.
    for (QLineSeries* series : {worst, p95, median}) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        series->attachAxis(m_latenessLabelAxis);
    }
    thinLabels(m_latenessLabelAxis, m_latenessLabels, plotWidthOf(m_latenessView));
    worst->setColor(QColor(0xd6, 0x27, 0x28));
    p95->setColor(QColor(0xff, 0x7f, 0x0e));
    median->setColor(QColor(0x1f, 0x77, 0xb4));
    replaceChart(m_latenessView, chart);
}

void SummaryPanel::fillFigures()
{
    m_figures->clear();
    const SummaryFigures& f = m_summary.Total;
    auto* root = m_figures->invisibleRootItem();
    addFigure(root, tr("Rows"), QString::number(f.Rows));
    QTreeWidgetItem* status = addFigure(root, tr("By status"),
                                        tr("ok %1, problems %2, other %3").arg(f.OkRows).arg(f.ProblemRows).arg(f.OtherRows));
    // The index is the status code itself; codes with no rows are left out.
    for (std::size_t code = 0; code < f.StatusRows.size(); ++code) {
        if (f.StatusRows[code] == 0)
            continue;
        QTreeWidgetItem* item = addFigure(status, fromStd(statusToStr(int(code))), QString::number(f.StatusRows[code]));
        const StatusKind kind = statusKindOf(unsigned(code));
        if (kind != StatusKind::Other)
            item->setForeground(0, kind == StatusKind::Ok ? QColor(0x2c, 0x80, 0x2c) : QColor(0xc0, 0x20, 0x20));
    }
    QTreeWidgetItem* categories = addFigure(root, tr("By cart category (rows, on air)"), {});
    // Lengths are divided by 100 because formatDuration takes seconds: a length of 18000 is shown
    // as 180 seconds. The automation-off times further down are in seconds already.
    for (std::size_t c = 0; c < m_summary.Categories.size(); ++c)
        addFigure(categories, fromStd(m_summary.Categories[c]),
                  tr("%1, %2").arg(f.CategoryRows[c]).arg(fromStd(formatDuration(f.CategoryLength[c] / 100))));
    const LatenessFigures& l = f.Lateness;
    QTreeWidgetItem* late = addFigure(root, tr("Lateness"), tr("%1 rows with a log time").arg(l.Rows));
    // Without a row that has a log time there is no median or worst value to show, only the count
    // of 0.
    if (l.Rows > 0) {
        addFigure(late, tr("Median"), secondsText(l.MedianSecs));
        addFigure(late, tr("95th percentile"), secondsText(double(l.Percentile95Secs)));
        addFigure(late, tr("Worst"), secondsText(double(l.WorstSecs)));
        addFigure(late, tr("More than %1 s late").arg(kLateThresholdSecs), QString::number(l.LateRows));
    }
    // Says "unknown" here, as a count of 0 would read as if automation had never been off.
    if (!m_summary.AutomationShown) {
        addFigure(root, tr("Automation off"), tr("unknown: the report leaves out AutoOff or AutoOn"));
    } else {
        QTreeWidgetItem* off = addFigure(root, tr("Automation off"),
                                         tr("%1 periods, %2").arg(f.AutomationOffPeriods).arg(fromStd(formatDuration(f.AutomationOffSecs))));
        // Goes through all days, those outside the range too, unlike the bands in the chart.
        for (const DaySummary& day : m_summary.Days)
            for (const AutomationOffPeriod& p : day.AutomationOff) {
                QString from = periodTime(p.Start, p.StartSecondPass, false);
                if (m_barsAreDays)
                    from = fromStd(formatDateTime("mm/dd ", day.Date)) + from;
                addFigure(off, from + QStringLiteral(" - ") + periodTime(p.End, p.EndSecondPass, p.ToDayEnd),
                          fromStd(formatDuration(p.DurationSecs)));
            }
    }
    // Rows of dates outside the report's days (an audit file that runs past
    // midnight) count in the figures, not in the bars.
    for (const DaySummary& day : m_summary.Days)
        if (day.OutsideRange && day.Figures.Rows > 0)
            addFigure(root, tr("Rows dated %1 (not in the bars)").arg(fromStd(formatDateTime("mm/dd/yyyy", day.Date))),
                      QString::number(day.Figures.Rows));
    // Collected before any item is made, because the parent line shows their number.
    std::vector<QString> missing;
    for (const DaySummary& day : m_summary.Days)
        if (day.Missing)
            missing.push_back(fromStd(formatDateTime("mm/dd/yyyy", day.Date)));
    if (!missing.empty()) {
        QTreeWidgetItem* gaps = addFigure(root, tr("Days without an audit file"), QString::number(missing.size()));
        for (const QString& day : missing)
            addFigure(gaps, day, {});
    }
    // Opens the top-level entries. It acts on items that exist already, so it follows the filling,
    // and the first column is measured after it with the opened entries in view.
    m_figures->expandToDepth(0);
    m_figures->resizeColumnToContents(0);
}

void SummaryPanel::fillProblems()
{
    m_problems->clear();
    if (m_model == nullptr)
        return;
    QList<QTreeWidgetItem*> items;
    std::size_t total = 0;
    for (const DaySummary& day : m_summary.Days) {
        // Added before the limit is tested, so the total also counts the problems that are not
        // listed.
        total += day.ProblemRows.size();
        for (const uint32_t r : day.ProblemRows) {
            // Leaves only the loop over this day's rows; the outer loop goes on to add the later
            // days to the total.
            if (items.size() >= kMaxProblemItems)
                break;
            const ReportRow& row = m_model->row(r);
            QString when = periodTime(row.RealTime, row.SecondPass, false);
            if (m_barsAreDays)
                when = fromStd(formatDateTime("mm/dd ", row.RealTime)) + when;
            auto* item = new QTreeWidgetItem(QStringList{when, fromStd(m_model->fieldText(r, rfAction)),
                                                         fromStd(m_model->fieldText(r, rfCartNo)),
                                                         fromStd(m_model->fieldText(r, rfStatus)),
                                                         fromStd(m_model->fieldText(r, rfDesc))});
            // The model's row number, which the click handler set up in the constructor reads back
            // and emits.
            item->setData(0, Qt::UserRole, QVariant::fromValue(r));
            items << item;
        }
    }
    // With 10250 problems the list has 10000 rows and then "... and 250 more".
    if (total > std::size_t(items.size()))
        items << new QTreeWidgetItem(QStringList{tr("... and %1 more").arg(total - std::size_t(items.size()))});
    // The items are made without a parent and handed over in one call, which gives the tree
    // ownership and spares it an update per row.
    m_problems->addTopLevelItems(items);
    m_problems->setHeaderLabels({tr("Problem at (%1)").arg(total), tr("Action"), tr("CartNo"), tr("Status"),
                                 tr("Description")});
    // Fits the first four columns to their contents; the description, the last, has the room that
    // remains.
    for (int c = 0; c < 4; ++c)
        m_problems->resizeColumnToContents(c);
}

std::vector<uint32_t> SummaryPanel::rowsOfBar(int bar, int category) const
{
    // Finds the rows behind a bar by testing each displayed row for the bar's date, its hour where
    // bars are hours, and its category. They come back in the order of the list.
    std::vector<uint32_t> rows;
    const std::vector<std::size_t> days = rangeDays(m_summary);
    // Negative numbers are turned away here, before the casts to an unsigned type below would make
    // them huge.
    if (m_model == nullptr || !m_matcher || days.empty() || bar < 0 || category < 0)
        return rows;
    const DaySummary* day = nullptr;
    const SummaryHour* hour = nullptr;
    if (m_barsAreDays) {
        if (std::size_t(bar) >= days.size())
            return rows;
        day = &m_summary.Days[days[std::size_t(bar)]];
    } else {
        day = &m_summary.Days[days.front()];
        if (std::size_t(bar) >= day->Hours.size())
            return rows;
        hour = &day->Hours[std::size_t(bar)];
    }
    // One buffer serves all rows, so the field view is used only within its own pass of the loop.
    std::string scratch;
    for (const uint32_t r : m_model->displayOrder()) {
        const ReportRow& row = m_model->row(r);
        if (rowDate(row) != day->Date)
            continue;
        // With daily bars there is no hour to compare and the whole day matches. The pass is
        // compared too, so a click on "01" leaves out the rows of "01²".
        if (hour && (row.Hour != hour->Hour || row.SecondPass != hour->SecondPass))
            continue;
        const std::string_view cartNo =
            rowFieldView(row, m_model->rowRecord(r), rfCartNo, false, TimePattern::Time, scratch);
        if (m_matcher->categoryOf(cartNo) == std::size_t(category))
            rows.push_back(r);
    }
    return rows;
}

QImage SummaryPanel::summaryImage() const
{
    // grab is not a const method, hence the cast. It renders the panel at its present size with
    // the buttons and the lists as scrolled, so copies, files and prints show just that part of
    // the lists.
    return const_cast<SummaryPanel*>(this)->grab().toImage();
}

void SummaryPanel::copyImageToClipboard() const
{
    QGuiApplication::clipboard()->setImage(summaryImage());
}

void SummaryPanel::paintPage(QPainter& painter, const QRect& page) const
{
    const QImage image = summaryImage();
    // Scales to the largest size that keeps the proportions, placed at the page's top left corner:
    // an image of 1000 by 600 on a page of 2800 by 1800 becomes 2800 by 1680.
    const QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.topLeft(), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

bool SummaryPanel::saveAs(const QString& fileName, QString& problem) const
{
    // The ending of the name decides, in either case of letters; a name that does not end in
    // ".pdf" is written as PNG.
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        {
            // The writer lives in its own block so that the file is finished and closed before the
            // document information is added to it and its size is read.
            QPdfWriter writer(fileName);
            writer.setPageLayout(QPageLayout(print::pageSizeOf(print::defaultPaperSize()), QPageLayout::Landscape,
                                             QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
            writer.setTitle(m_title->text());
            writer.setCreator(print::pdfCreator());
            QPainter painter;
            if (!painter.begin(&writer)) {
                problem = tr("Cannot write %1").arg(fileName);
                return false;
            }
            paintPage(painter, QRect(QPoint(0, 0), QSize(writer.width(), writer.height())));
            painter.end();
        }
        QString error;
        if (!print::addPdfDocumentInfoToFile(fileName, {m_title->text(), QStringLiteral("Summary chart of an audit report")},
                                             &error)) {
            problem = error;
            return false;
        }
        return QFileInfo(fileName).size() > 0;
    }
    if (!summaryImage().save(fileName, "PNG")) {
        problem = tr("Cannot write %1").arg(fileName);
        return false;
    }
    return true;
}

bool SummaryPanel::saveWithDialog()
{
    const QString name = FileDialogs::getSaveFileName(this, tr("Save Summary"), QStringLiteral("Summary.png"),
                                                      tr("PNG Image (*.png);;PDF Document (*.pdf)"), QStringLiteral("png"));
    // An empty name means that the dialog was cancelled.
    if (name.isEmpty())
        return false;
    QString problem;
    return saveAs(name, problem);
}

bool SummaryPanel::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Paper and orientation are set before the dialog opens, so it starts from them and the user's
    // choice there has the last word.
    setDefaultPaper(printer);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The page rectangle is read after the dialog, with the user's paper. The painter's origin is
    // already the corner of the printable area, so the rectangle is moved to 0,0; otherwise the
    // margins would be added a second time.
    paintPage(painter, printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                           -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    return painter.end();
}

} // namespace tvx::app
