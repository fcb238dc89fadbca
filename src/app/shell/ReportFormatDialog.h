#pragma once
// "Saved Report Format": the dialog of the save command that asks for the
// report file format and the header and daily-file choices. The format list
// holds the formats of core/report/ReportFileNaming.h in their order; a
// multi-day report offers only the first kMultiDayFormatCount of them and the
// Excel workbook, and the two daily-file check boxes, which are hidden
// otherwise.
//
// "Suppress Date in Daily Files" is enabled only while "Save as Daily Files"
// is checked; unchecking "Save as Daily Files" also unchecks it.
//
// Controls (object names): rgFileFormat (the group; its radio buttons
// rbFormat0..rbFormat5), chkIncludeHeader, chkDailyFiles, chkSuppressDate,
// btnOK, btnCancel, lblProduct. Each carries its help topic in the
// "helpTopic" property (see app/shell/HelpViewer.h).

#include <QDialog>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tvx::app {

inline constexpr const char* kReportFormatCaption = "Saved Report Format";

// Help topics of the dialog's controls.
inline constexpr int kTopicFileFormat = 16040;
inline constexpr int kTopicIncludeHeader = 16041;
inline constexpr int kTopicDailyFiles = 16067;
inline constexpr int kTopicSuppressDate = 16068;
inline constexpr int kTopicOK = 15037;
inline constexpr int kTopicCancel = 15036;

class ReportFormatDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReportFormatDialog(QWidget* parent = nullptr);

    // Multi-day: drops the formats past the multi-day ones (for good) and
    // shows the daily-file boxes. Single-day (the default): hides them.
    void setMultiDay(bool multiDay);
    bool multiDay() const { return m_multiDay; }

    // The number of formats offered now.
    int formatCount() const;
    // The selected index; SetFormatIndex ignores an index not offered.
    int formatIndex() const;
    void setFormatIndex(int index);

    bool includeHeader() const;
    void setIncludeHeader(bool on);
    // Applies the enable rule of "Suppress Date in Daily Files".
    bool dailyFiles() const;
    void setDailyFiles(bool on);
    bool suppressDate() const;
    void setSuppressDate(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyDailyRule();
    // "Include Header in File" is enabled only for formats it decides anything for.
    void applyHeaderRule();

    bool m_multiDay = false;
    QGroupBox* m_formatGroup = nullptr;
    QButtonGroup* m_formats = nullptr;
    std::vector<QRadioButton*> m_formatButtons;
    QCheckBox* m_includeHeader = nullptr;
    QCheckBox* m_dailyFiles = nullptr;
    QCheckBox* m_suppressDate = nullptr;
};

} // namespace tvx::app
