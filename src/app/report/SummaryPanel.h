#pragma once
// The day at a glance, under a report list: stacked bars of rows per hour
// (per day for a range) by cart category with the automation-off periods as
// grey bands, lateness per hour or day, the figures by status and category,
// and the rows with a problem. Clicking a bar or a problem asks the window to
// show those rows in its list. The panel prints, copies and saves itself as
// an image (PNG) or a PDF page.
//
// Object names: the panel "SummaryPanel", its title "SummaryTitle", the
// charts "chvSummaryCounts" and "chvSummaryLateness", the figures
// "SummaryFigures", the problem list "SummaryProblems", the buttons
// "SummaryCopyImageButton", "SummarySaveButton", "SummaryPrintButton".

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/report/ReportSummary.h"

class QChart;
class QChartView;
class QCategoryAxis;
class QSplitter;
class QLabel;
class QTreeWidget;
class QPainter;
class QStackedBarSeries;

namespace tvx::app {

class SummaryPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SummaryPanel(QWidget* parent = nullptr);
    ~SummaryPanel() override;

    // Shows the summary of the rows model shows. The model and categories
    // must stay as they are until the next call (bar clicks read them).
    void showSummary(const tvx::ReportModel& model, const tvx::GeneralDataSet& categories, tvx::ReportSummary summary,
                     const QString& title);
    void clearSummary();
    const tvx::ReportSummary& summary() const { return m_summary; }
    // Whether the bars stand for days (a range) rather than hours.
    bool barsAreDays() const { return m_barsAreDays; }
    QChart* countsChart() const;
    QStackedBarSeries* countsSeries() const { return m_countsSeries; }
    // The labels shown under the counts chart's bars (every bar's, or every
    // step-th when they would crowd).
    QStringList shownCountLabels() const;

    // The rows one bar segment stands for: bar is the hour (or day) index,
    // category the category's index (the "other" category last); report row numbers.
    std::vector<uint32_t> rowsOfBar(int bar, int category) const;

    // The panel as a picture, and the commands on it.
    QImage summaryImage() const;
    void copyImageToClipboard() const;
    // Saves as PNG, or as a one-page PDF when the name ends in ".pdf";
    // false with a problem text.
    bool saveAs(const QString& fileName, QString& problem) const;
    // Asks for a file name and saves; false when cancelled or failed.
    bool saveWithDialog();
    bool print();

signals:
    // Show these report rows (report row numbers) in the list.
    void rowsRequested(const std::vector<uint32_t>& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static int plotWidthOf(const QChartView* view);
    void buildCountsChart();
    void buildLatenessChart();
    void fillFigures();
    void fillProblems();
    void paintPage(QPainter& painter, const QRect& page) const;

    const tvx::ReportModel* m_model = nullptr;
    std::unique_ptr<tvx::CartCategoryMatcher> m_matcher;
    tvx::ReportSummary m_summary;
    bool m_barsAreDays = false;

    QLabel* m_title = nullptr;
    QSplitter* m_charts = nullptr;
    QChartView* m_countsView = nullptr;
    QChartView* m_latenessView = nullptr;
    QTreeWidget* m_figures = nullptr;
    QTreeWidget* m_problems = nullptr;
    QStackedBarSeries* m_countsSeries = nullptr;
    QCategoryAxis* m_countsLabelAxis = nullptr;
    QCategoryAxis* m_latenessLabelAxis = nullptr;
    QStringList m_countsLabels;
    QStringList m_latenessLabels;
};

} // namespace tvx::app
