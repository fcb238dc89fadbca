/*
 * Two dialogs that edit a report's view layout and its calculated fields on working copies, using
 * the report model for field information and for checking. In the view editor, loadView() fills
 * the widgets, the field buttons and width boxes change m_fields, and editedView() gathers
 * everything into a new definition, which accept() keeps only once the model has approved it. Row
 * i of the shown-fields list stands for m_fields[i]. In the calculated-field editor each edit goes
 * straight into the selected entry of m_fields, and accept() checks all entries before closing.
 * Signals drive both dialogs, so blockers and a loading flag keep programmatic changes from being
 * stored as user input.
 */
#include "app/widgets/ViewDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace tvx::app {

namespace {

constexpr int kMaxScreenWidth = 5000;
// In twips, 1440 to the inch, so the limit is a little under 35 inches.
constexpr int kMaxPrintWidth = 50000;

// Core strings are read as Latin-1, one byte per character; std() is the way back, and text up to
// U+00FF survives the round trip unchanged.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string std(const QString& text)
{
    return text.toLatin1().toStdString();
}

// Created without a parent, like the other widgets built here; the layout it is added to gives it
// one. The text can be selected so that a message can be copied.
QLabel* errorLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #b00020;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPlainTextEdit* expressionEdit(const char* name)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab moves on to the next control instead of entering a tab character, so the keyboard user
    // is not caught in the editor.
    edit->setTabChangesFocus(true);
    // Room for four lines plus 12 pixels: a line spacing of 15 gives 72. The font has to be set
    // first, since the height is taken from its metrics.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
    return edit;
}

// The lowest value of the range is the core's mark for a default width, and a spin box shows its
// special text at its minimum. The user therefore sees "default" while value() still returns the
// mark to be stored.
QSpinBox* widthSpin(const char* name, int max)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(tvx::kComponentDefaultWidth, max);
    spin->setSpecialValueText(QStringLiteral("default"));
    return spin;
}

} // namespace

// --- The view editor ----------------------------------------------------------------

ViewDesigner::ViewDesigner(const tvx::ReportModel& model, tvx::ReportViewDef view, QWidget* parent)
    : QDialog(parent), m_model(model), m_view(std::move(view))
{
    setObjectName(QStringLiteral("TViewDesigner"));
    setWindowTitle(QStringLiteral("Data View Layout"));

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("edtViewTitle"));
    auto* titleRow = new QFormLayout;
    titleRow->addRow(QStringLiteral("&Title:"), m_title);

    // Fields: what can be shown, what is shown (in order), and widths.
    m_available = new QListWidget;
    m_available->setObjectName(QStringLiteral("lstAvailableFields"));
    m_shown = new QListWidget;
    m_shown->setObjectName(QStringLiteral("lstViewFields"));
    m_add = new QPushButton(QStringLiteral("&Add >"));
    m_add->setObjectName(QStringLiteral("btnAddField"));
    m_remove = new QPushButton(QStringLiteral("< &Remove"));
    m_remove->setObjectName(QStringLiteral("btnRemoveField"));
    m_up = new QPushButton(QStringLiteral("Move &Up"));
    m_up->setObjectName(QStringLiteral("btnFieldUp"));
    m_down = new QPushButton(QStringLiteral("Move &Down"));
    m_down->setObjectName(QStringLiteral("btnFieldDown"));
    m_screenWidth = widthSpin("spnScreenWidth", kMaxScreenWidth);
    m_printWidth = widthSpin("spnPrintWidth", kMaxPrintWidth);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_up);
    right->addWidget(m_down);
    right->addStretch();
    auto* availableColumn = new QVBoxLayout;
    availableColumn->addWidget(new QLabel(QStringLiteral("Available fields:")));
    availableColumn->addWidget(m_available);
    auto* shownColumn = new QVBoxLayout;
    shownColumn->addWidget(new QLabel(QStringLiteral("Fields shown, in order:")));
    shownColumn->addWidget(m_shown);
    auto* lists = new QHBoxLayout;
    lists->addLayout(availableColumn);
    lists->addLayout(middle);
    lists->addLayout(shownColumn);
    lists->addLayout(right);
    auto* widths = new QHBoxLayout;
    widths->addWidget(new QLabel(QStringLiteral("Width of the selected field on screen (pixels):")));
    widths->addWidget(m_screenWidth);
    widths->addSpacing(12);
    widths->addWidget(new QLabel(QStringLiteral("printed (twips):")));
    widths->addWidget(m_printWidth);
    widths->addStretch();
    auto* fieldsBox = new QGroupBox(QStringLiteral("Fields"));
    auto* fieldsLayout = new QVBoxLayout(fieldsBox);
    fieldsLayout->addLayout(lists);
    fieldsLayout->addLayout(widths);

    // Grouping and sorting.
    m_group = new QComboBox;
    m_group->setObjectName(QStringLiteral("cboGroupField"));
    m_groupCounts = new QCheckBox(QStringLiteral("Show the row count in each group heading"));
    m_groupCounts->setObjectName(QStringLiteral("chkGroupCounts"));
    m_sort = new QComboBox;
    m_sort->setObjectName(QStringLiteral("cboSortField"));
    m_descending = new QCheckBox(QStringLiteral("Descending"));
    m_descending->setObjectName(QStringLiteral("chkSortDescending"));
    auto* orderBox = new QGroupBox(QStringLiteral("Grouping and sorting"));
    auto* order = new QGridLayout(orderBox);
    order->addWidget(new QLabel(QStringLiteral("&Group by:")), 0, 0);
    order->addWidget(m_group, 0, 1);
    order->addWidget(m_groupCounts, 0, 2);
    order->addWidget(new QLabel(QStringLiteral("&Sort on:")), 1, 0);
    order->addWidget(m_sort, 1, 1);
    order->addWidget(m_descending, 1, 2);
    order->setColumnStretch(1, 1);
    // The labels were added without keeping pointers, so they are fetched from their grid cells.
    // Only with a buddy do the Alt shortcuts in "&Group by:" and "&Sort on:" move the focus to the
    // combo boxes.
    qobject_cast<QLabel*>(order->itemAtPosition(0, 0)->widget())->setBuddy(m_group);
    qobject_cast<QLabel*>(order->itemAtPosition(1, 0)->widget())->setBuddy(m_sort);

    // Rows shown.
    m_allRows = new QRadioButton(QStringLiteral("All rows (the cart filter applies)"));
    m_allRows->setObjectName(QStringLiteral("rbAllRows"));
    m_loggedRows = new QRadioButton(QStringLiteral("Logged items only (the cart filter applies)"));
    m_loggedRows->setObjectName(QStringLiteral("rbLoggedRows"));
    m_byExpression = new QRadioButton(QStringLiteral("Rows for which this &expression is true:"));
    m_byExpression->setObjectName(QStringLiteral("rbExpression"));
    m_expression = expressionEdit("edtFilterExpression");
    m_expression->setPlaceholderText(QStringLiteral("e.g. Status <> 'ok' AND CartNo GLOB '1*'"));
    auto* check = new QPushButton(QStringLiteral("&Check"));
    check->setObjectName(QStringLiteral("btnCheckExpression"));
    m_error = errorLabel("lblViewError");
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(m_error, 1);
    errorRow->addWidget(check, 0, Qt::AlignTop | Qt::AlignRight);
    auto* rowsBox = new QGroupBox(QStringLiteral("Rows shown"));
    auto* rows = new QVBoxLayout(rowsBox);
    rows->addWidget(m_allRows);
    rows->addWidget(m_loggedRows);
    rows->addWidget(m_byExpression);
    rows->addWidget(m_expression);
    rows->addWidget(new QLabel(QStringLiteral("The expression takes the place of the cart filter. It may use the "
                                              "field names and the calculated fields (see Help).")));
    rows->addLayout(errorRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("btnBox"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(fieldsBox, 1);
    layout->addWidget(orderBox);
    layout->addWidget(rowsBox);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &ViewDesigner::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ViewDesigner::reject);
    connect(m_add, &QPushButton::clicked, this, &ViewDesigner::addField);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &ViewDesigner::addField);
    connect(m_remove, &QPushButton::clicked, this, &ViewDesigner::removeField);
    connect(m_shown, &QListWidget::itemDoubleClicked, this, &ViewDesigner::removeField);
    connect(m_up, &QPushButton::clicked, this, [this] { moveField(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveField(1); });
    connect(m_shown, &QListWidget::currentRowChanged, this, &ViewDesigner::fieldSelected);
    connect(m_available, &QListWidget::currentRowChanged, this, &ViewDesigner::updateStates);
    connect(m_screenWidth, &QSpinBox::valueChanged, this, &ViewDesigner::widthChanged);
    connect(m_printWidth, &QSpinBox::valueChanged, this, &ViewDesigner::widthChanged);
    connect(m_group, &QComboBox::currentIndexChanged, this, &ViewDesigner::updateStates);
    connect(m_byExpression, &QRadioButton::toggled, this, &ViewDesigner::updateStates);
    connect(check, &QPushButton::clicked, this, &ViewDesigner::checkExpression);
    // Typing an expression selects the option that uses it, while emptying the editor leaves the
    // choice alone. Any change also removes the last message, which no longer describes the text.
    connect(m_expression, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_expression->toPlainText().isEmpty())
            m_byExpression->setChecked(true);
        showError({});
    });

    // Runs after the connections on purpose: selecting the first shown field in loadView() reaches
    // fieldSelected(), which fills the width boxes.
    loadView();
    resize(640, 640);
}

// A caption "Cart" with the name "CartNo" gives "Cart (CartNo)"; equal caption and name are shown
// once. The name matters to the user because filter expressions are written with it.
QString ViewDesigner::captionOf(tvx::ReportField field) const
{
    const tvx::ReportFieldInfo info = m_model.fieldInfo(field);
    const QString caption = latin1(info.Caption);
    const QString name = latin1(info.Name);
    return caption == name ? caption : caption + QStringLiteral(" (") + name + QLatin1Char(')');
}

// Meant to run once, from the constructor: the group and sort boxes are filled without being
// cleared first.
void ViewDesigner::loadView()
{
    m_title->setText(latin1(m_view.Title));
    m_fields = m_view.Fields;
    // Item data holds the field number, and -1 stands for no grouping; updateStates() and
    // editedView() both take a value of 0 or more as a field.
    m_group->addItem(QStringLiteral("(no grouping)"), -1);
    for (tvx::ReportField f : m_model.availableFields()) {
        m_group->addItem(captionOf(f), int(f));
        m_sort->addItem(captionOf(f), int(f));
    }
    // findData() returns -1 when the field is not in the box, and max() turns that into entry 0.
    // An unavailable group field thus becomes "(no grouping)", and an unavailable sort field below
    // becomes the first one offered.
    m_group->setCurrentIndex(std::max(0, m_group->findData(m_view.GroupField ? int(*m_view.GroupField) : -1)));
    m_groupCounts->setChecked(m_view.ShowGroupCounts);
    m_sort->setCurrentIndex(std::max(0, m_sort->findData(int(m_view.SortField))));
    m_descending->setChecked(m_view.SortDescending);
    m_expression->setPlainText(latin1(m_view.FilterExpression));
    // A stored expression takes precedence over the filter number. Without one, every number other
    // than the logged-rows filter is shown as "All rows".
    if (!m_view.FilterExpression.empty())
        m_byExpression->setChecked(true);
    else if (m_view.FilterNumber == tvx::kFilterLoggedRows)
        m_loggedRows->setChecked(true);
    else
        m_allRows->setChecked(true);
    showError({});

    m_shown->clear();
    for (const tvx::ReportViewField& f : m_fields)
        m_shown->addItem(captionOf(f.Field));
    m_available->clear();
    // Fields not yet shown are offered in the model's order. Each item carries its field number,
    // which addField() needs because the position in this list says nothing about the field.
    for (tvx::ReportField f : m_model.availableFields()) {
        const bool shown = std::any_of(m_fields.begin(), m_fields.end(),
                                       [&](const tvx::ReportViewField& v) { return v.Field == f; });
        if (shown)
            continue;
        auto* item = new QListWidgetItem(captionOf(f), m_available);
        item->setData(Qt::UserRole, int(f));
        item->setToolTip(latin1(m_model.fieldInfo(f).Hint));
    }
    if (m_shown->count() > 0)
        m_shown->setCurrentRow(0);
    updateStates();
}

// Moves the selected available field into the view with the widths and format the model gives for
// it. Does nothing when no field is selected.
void ViewDesigner::addField()
{
    QListWidgetItem* item = m_available->currentItem();
    if (item == nullptr)
        return;
    const auto field = static_cast<tvx::ReportField>(item->data(Qt::UserRole).toInt());
    const tvx::ReportFieldInfo info = m_model.fieldInfo(field);
    // Inserts after the selected row, or at the end when none is selected: row 1 gives position 2,
    // and no selection among three fields gives 3.
    const int at = m_shown->currentRow() < 0 ? m_shown->count() : m_shown->currentRow() + 1;
    // The entry has to exist before the new row is selected below, because that selection makes
    // fieldSelected() read m_fields at this position. The final false, the group flag, is worked
    // out again in editedView().
    m_fields.insert(m_fields.begin() + at, {field, info.ScreenWidth, info.PrintWidth, info.Format, false});
    m_shown->insertItem(at, captionOf(field));
    // takeItem() hands ownership of the item to the caller, so it must be deleted here.
    delete m_available->takeItem(m_available->row(item));
    m_shown->setCurrentRow(at);
    updateStates();
}

// Returns the selected field to the end of the available list and selects it there, so Add can
// bring it back at once. Adding it again starts from the model's widths, not from those it had
// before.
void ViewDesigner::removeField()
{
    const int row = m_shown->currentRow();
    if (row < 0)
        return;
    const tvx::ReportField field = m_fields[static_cast<std::size_t>(row)].Field;
    m_fields.erase(m_fields.begin() + row);
    delete m_shown->takeItem(row);
    auto* item = new QListWidgetItem(captionOf(field), m_available);
    item->setData(Qt::UserRole, int(field));
    item->setToolTip(latin1(m_model.fieldInfo(field).Hint));
    m_available->setCurrentItem(item);
    updateStates();
}

void ViewDesigner::moveField(int by)
{
    const int row = m_shown->currentRow();
    const int to = row + by;
    // The test of row is needed as well as that of the target: with nothing selected, row is -1
    // and moving down gives target 0, which looks valid.
    if (row < 0 || to < 0 || to >= m_shown->count())
        return;
    // Swapping whole entries carries the widths and format along with the field; the list item is
    // then moved to match.
    std::swap(m_fields[static_cast<std::size_t>(row)], m_fields[static_cast<std::size_t>(to)]);
    QListWidgetItem* item = m_shown->takeItem(row);
    m_shown->insertItem(to, item);
    m_shown->setCurrentRow(to);
    updateStates();
}

void ViewDesigner::fieldSelected()
{
    const int row = m_shown->currentRow();
    // Without the blockers, setting the screen width would call widthChanged(), which stores both
    // boxes, and the previous field's print width would overwrite this field's before it was
    // loaded.
    const QSignalBlocker a(m_screenWidth);
    const QSignalBlocker b(m_printWidth);
    if (row >= 0) {
        m_screenWidth->setValue(m_fields[static_cast<std::size_t>(row)].ScreenWidth);
        m_printWidth->setValue(m_fields[static_cast<std::size_t>(row)].PrintWidth);
    }
    updateStates();
}

// Serves both boxes and stores both values each time. This is right only because fieldSelected()
// has loaded the two from the same entry.
void ViewDesigner::widthChanged()
{
    const int row = m_shown->currentRow();
    if (row < 0)
        return;
    m_fields[static_cast<std::size_t>(row)].ScreenWidth = m_screenWidth->value();
    m_fields[static_cast<std::size_t>(row)].PrintWidth = m_printWidth->value();
}

// Derives every enabled state from the current selections, so it can be called after any change.
// With three fields shown and row 2 selected, 2 + 1 < 3 is false and Move Down is off.
void ViewDesigner::updateStates()
{
    const int row = m_shown->currentRow();
    m_add->setEnabled(m_available->currentItem() != nullptr);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_shown->count());
    m_screenWidth->setEnabled(row >= 0);
    m_printWidth->setEnabled(row >= 0);
    m_groupCounts->setEnabled(m_group->currentData().toInt() >= 0);
}

// Starts from a copy of the stored view, so members without a control here keep their values. It
// reads the widgets and changes nothing, so the result may still be invalid; accept() has it
// checked.
tvx::ReportViewDef ViewDesigner::editedView() const
{
    tvx::ReportViewDef v = m_view;
    v.Title = std(m_title->text().trimmed());
    const int group = m_group->currentData().toInt();
    v.GroupField = group >= 0 ? std::optional<tvx::ReportField>(static_cast<tvx::ReportField>(group)) : std::nullopt;
    // Counts are dropped when there is no grouping, even if the disabled box is still ticked.
    v.ShowGroupCounts = v.GroupField.has_value() && m_groupCounts->isChecked();
    v.SortField = static_cast<tvx::ReportField>(m_sort->currentData().toInt());
    v.SortDescending = m_descending->isChecked();
    v.Fields = m_fields;
    // The flag in each field is set again from the group box, so at most the chosen field carries
    // it, however the fields were added or moved.
    for (tvx::ReportViewField& f : v.Fields)
        f.GroupBy = v.GroupField && f.Field == *v.GroupField;
    // An expression is stored together with the all-rows number; without one, the expression is
    // stored empty even if text remains in the editor.
    v.FilterNumber = m_loggedRows->isChecked() ? tvx::kFilterLoggedRows : tvx::kFilterAllRows;
    v.FilterExpression = m_byExpression->isChecked() ? std(m_expression->toPlainText().trimmed()) : std::string();
    return v;
}

void ViewDesigner::showError(const QString& text)
{
    m_error->setText(text);
}

QString ViewDesigner::errorText() const
{
    return m_error->text();
}

// Tests the same trimmed text that editedView() would store, whichever row option is selected, and
// leaves the view as it is. Green marks success, red a problem.
void ViewDesigner::checkExpression()
{
    std::string message;
    const bool ok = m_model.checkFilterExpression(std(m_expression->toPlainText().trimmed()), message);
    m_error->setStyleSheet(ok ? QStringLiteral("color: #1b5e20;") : QStringLiteral("color: #b00020;"));
    showError(ok ? QStringLiteral("The expression is correct.") : QString::fromStdString(message));
}

void ViewDesigner::accept()
{
    // A successful check may have left the label green, so it is made red again before any error
    // is shown.
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    const tvx::ReportViewDef v = editedView();
    // Has to be caught here: an empty expression in the definition means that none is used, so the
    // view would otherwise be taken as showing all rows.
    if (m_byExpression->isChecked() && v.FilterExpression.empty()) {
        showError(QStringLiteral("Enter an expression, or choose which rows to show."));
        m_expression->setFocus();
        return;
    }
    std::string message;
    if (!m_model.checkView(v, message)) {
        showError(QString::fromStdString(message));
        return;
    }
    // Reached only when the model accepts the definition; until then m_view keeps its earlier
    // state and the dialog stays open.
    m_view = v;
    QDialog::accept();
}

// --- The calculated-field editor ---------------------------------------------------------

CalcFieldsDialog::CalcFieldsDialog(const tvx::ReportModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_fields(model.calcFields())
{
    setObjectName(QStringLiteral("TCalcFieldsDialog"));
    setWindowTitle(QStringLiteral("Calculated Fields"));

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstCalcFields"));
    m_new = new QPushButton(QStringLiteral("&New"));
    m_new->setObjectName(QStringLiteral("btnNewCalc"));
    m_delete = new QPushButton(QStringLiteral("&Delete"));
    m_delete->setObjectName(QStringLiteral("btnDeleteCalc"));
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_new);
    listButtons->addWidget(m_delete);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list);
    left->addLayout(listButtons);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("edtCalcName"));
    m_caption = new QLineEdit;
    m_caption->setObjectName(QStringLiteral("edtCalcCaption"));
    m_expression = expressionEdit("edtCalcExpression");
    m_expression->setPlaceholderText(QStringLiteral("e.g. round((RealTime - LogTime) * 86400)"));
    m_error = errorLabel("lblCalcError");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Na&me:"), m_name);
    form->addRow(QStringLiteral("&Caption:"), m_caption);
    form->addRow(QStringLiteral("&Expression:"), m_expression);
    auto* hint = new QLabel(QStringLiteral("The expression may use the report's field names, e.g. RealTime, "
                                           "LogTime, CartNo, Status (see Help)."));
    hint->setWordWrap(true);
    form->addRow(QString(), hint);
    form->addRow(QString(), m_error);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(form, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("btnBox"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CalcFieldsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CalcFieldsDialog::reject);
    connect(m_new, &QPushButton::clicked, this, &CalcFieldsDialog::newField);
    connect(m_delete, &QPushButton::clicked, this, &CalcFieldsDialog::deleteField);
    connect(m_list, &QListWidget::currentRowChanged, this, &CalcFieldsDialog::showField);
    // textEdited() comes only from the user's typing, not from setText(). The expression editor
    // has just textChanged(), which also fires when showField() loads it, and that is what
    // m_loading guards against.
    for (QLineEdit* edit : {m_name, m_caption})
        connect(edit, &QLineEdit::textEdited, this, &CalcFieldsDialog::storeField);
    connect(m_expression, &QPlainTextEdit::textChanged, this, &CalcFieldsDialog::storeField);

    refreshList();
    m_list->setCurrentRow(m_fields.empty() ? -1 : 0);
    // With no fields the current row stays -1 and no signal is sent, so this call is what empties
    // and disables the editors.
    showField(m_list->currentRow());
    resize(620, 320);
}

// Rebuilds the names while keeping the selected row where possible: with row 2 of three selected
// and one field gone, min(2, 1) selects row 1, and an empty list gives -1. The list's signals are
// blocked meanwhile, so the caller has to bring the editors up to date.
void CalcFieldsDialog::refreshList()
{
    const QSignalBlocker block(m_list);
    const int row = m_list->currentRow();
    m_list->clear();
    for (const tvx::CalcField& f : m_fields)
        m_list->addItem(latin1(f.Name));
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
}

void CalcFieldsDialog::showField(int index)
{
    // Set before the editors are filled, since storeField() uses it to find the entry that later
    // edits belong to.
    m_current = index;
    // Loading the expression triggers storeField(); without the flag it would write to the entry
    // while its editors are still being filled.
    m_loading = true;
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < m_fields.size();
    m_name->setText(valid ? latin1(m_fields[static_cast<std::size_t>(index)].Name) : QString());
    m_caption->setText(valid ? latin1(m_fields[static_cast<std::size_t>(index)].Caption) : QString());
    m_expression->setPlainText(valid ? latin1(m_fields[static_cast<std::size_t>(index)].Expression) : QString());
    m_loading = false;
    // With no valid entry the editors are empty and disabled, and so is Delete.
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_caption, m_expression, m_delete})
        w->setEnabled(valid);
    m_error->clear();
}

// Runs on every edit and writes all three editors to the current entry, so m_fields is up to date
// when the user selects another field. The list shows the trimmed name at once, and the old
// message is cleared because the text it was about has changed.
void CalcFieldsDialog::storeField()
{
    if (m_loading || m_current < 0 || static_cast<std::size_t>(m_current) >= m_fields.size())
        return;
    tvx::CalcField& f = m_fields[static_cast<std::size_t>(m_current)];
    f.Name = std(m_name->text().trimmed());
    f.Caption = std(m_caption->text().trimmed());
    f.Expression = std(m_expression->toPlainText().trimmed());
    if (QListWidgetItem* item = m_list->item(m_current))
        item->setText(latin1(f.Name));
    m_error->clear();
}

void CalcFieldsDialog::newField()
{
    std::string name;
    // Tries Calc1, Calc2 and so on; a clash empties the name, which keeps the loop going. With
    // Calc1 and Calc3 present the result is Calc2.
    for (int n = 1; name.empty(); ++n) {
        name = "Calc" + std::to_string(n);
        for (const tvx::CalcField& f : m_fields)
            if (f.Name == name)
                name.clear();
    }
    m_fields.push_back({name, {}, {}});
    refreshList();
    // refreshList() keeps the earlier row, so selecting the last one is a real change, and its
    // signal makes showField() load the new entry.
    m_list->setCurrentRow(static_cast<int>(m_fields.size()) - 1);
    m_expression->setFocus();
}

void CalcFieldsDialog::deleteField()
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_fields.size())
        return;
    m_fields.erase(m_fields.begin() + m_current);
    refreshList();
    // Needed because refreshList() blocks the signal, and because the row number may stay the same
    // while the field behind it differs: deleting row 0 of three leaves row 0 selected.
    showField(m_list->currentRow());
}

// Checks each entry's name, then its clash with earlier names, then its expression, and stops at
// the first problem. The outputs are written only on failure.
bool CalcFieldsDialog::checkAll(QString& problem, int& badIndex) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const tvx::CalcField& f = m_fields[i];
        std::string message;
        bool ok = tvx::isValidCalcFieldName(f.Name, message);
        // Comparing with earlier entries covers every pair once and blames the later one: "Wait"
        // at 0 and "WAIT" at 2 are reported at index 2, since case is ignored. A name that is
        // already invalid skips this loop and keeps its message.
        for (std::size_t j = 0; ok && j < i; ++j) {
            if (tvx::compareTextNoCase(m_fields[j].Name, f.Name) == 0) {
                message = "Two calculated fields are named " + f.Name + ".";
                ok = false;
            }
        }
        if (ok)
            ok = m_model.checkCalcExpression(f.Expression, message);
        if (!ok) {
            problem = QString::fromStdString(message);
            badIndex = static_cast<int>(i);
            return false;
        }
    }
    return true;
}

QString CalcFieldsDialog::errorText() const
{
    return m_error->text();
}

void CalcFieldsDialog::accept()
{
    storeField();
    QString problem;
    int bad = -1;
    if (!checkAll(problem, bad)) {
        // Select first, then set the text: changing the row runs showField(), which clears the
        // error label and would wipe the message.
        m_list->setCurrentRow(bad);
        m_error->setText(problem);
        return;
    }
    QDialog::accept();
}

} // namespace tvx::app
