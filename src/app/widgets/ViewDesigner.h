#pragma once
// The view editor of user-defined data views, and the editor of calculated
// fields. Both work on copies: the caller puts the result into the report
// model (ReportModel::AddView / ReplaceView / SetCalcFields) after exec()
// returned Accepted. OK is refused, with the reason shown in the dialog,
// while the view or a calculated field does not check.
//
//   ViewDesigner dlg(model, tvx::newUserView(model, title), parent);
//   if (dlg.exec() == QDialog::Accepted) model.addView(dlg.view(), message);
//
//   CalcFieldsDialog calc(model, parent);
//   if (calc.exec() == QDialog::Accepted) model.setCalcFields(calc.fields(), message);
//
// Object names of the view editor: "edtViewTitle", "lstAvailableFields",
// "lstViewFields", "btnAddField", "btnRemoveField", "btnFieldUp",
// "btnFieldDown", "spnScreenWidth", "spnPrintWidth", "cboGroupField",
// "chkGroupCounts", "cboSortField", "chkSortDescending", "rbAllRows",
// "rbLoggedRows", "rbExpression", "edtFilterExpression", "btnCheckExpression",
// "lblViewError", "btnBox". Of the calculated-field editor: "lstCalcFields",
// "btnNewCalc", "btnDeleteCalc", "edtCalcName", "edtCalcCaption",
// "edtCalcExpression", "lblCalcError", "btnBox".

#include <QDialog>
#include <vector>

#include "core/report/ReportModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tvx::app {

class ViewDesigner final : public QDialog {
    Q_OBJECT
public:
    // model: the report the view belongs to (its fields and calculated
    // fields, and the checks); not owned, must outlive the dialog.
    ViewDesigner(const tvx::ReportModel& model, tvx::ReportViewDef view, QWidget* parent = nullptr);

    // The view as edited (valid after Accepted).
    const tvx::ReportViewDef& view() const { return m_view; }
    // The message shown under the expression; empty when none.
    QString errorText() const;

    void accept() override;

private:
    void loadView();
    tvx::ReportViewDef editedView() const;
    void showError(const QString& text);
    void addField();
    void removeField();
    void moveField(int by);
    void fieldSelected();
    void widthChanged();
    void checkExpression();
    void updateStates();
    QString captionOf(tvx::ReportField field) const;

    const tvx::ReportModel& m_model;
    tvx::ReportViewDef m_view;
    std::vector<tvx::ReportViewField> m_fields; // shown fields, as listed

    QLineEdit* m_title = nullptr;
    QListWidget* m_available = nullptr;
    QListWidget* m_shown = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QSpinBox* m_screenWidth = nullptr;
    QSpinBox* m_printWidth = nullptr;
    QComboBox* m_group = nullptr;
    QCheckBox* m_groupCounts = nullptr;
    QComboBox* m_sort = nullptr;
    QCheckBox* m_descending = nullptr;
    QRadioButton* m_allRows = nullptr;
    QRadioButton* m_loggedRows = nullptr;
    QRadioButton* m_byExpression = nullptr;
    QPlainTextEdit* m_expression = nullptr;
    QLabel* m_error = nullptr;
};

class CalcFieldsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CalcFieldsDialog(const tvx::ReportModel& model, QWidget* parent = nullptr);

    const std::vector<tvx::CalcField>& fields() const { return m_fields; }
    QString errorText() const;

    void accept() override;

private:
    void showField(int index);
    void storeField();
    void newField();
    void deleteField();
    void refreshList();
    bool checkAll(QString& problem, int& badIndex) const;

    const tvx::ReportModel& m_model;
    std::vector<tvx::CalcField> m_fields;
    int m_current = -1;
    bool m_loading = false;

    QListWidget* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_caption = nullptr;
    QPlainTextEdit* m_expression = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace tvx::app
