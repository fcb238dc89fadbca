/*
 * Runs the template maintenance dialog and the two procedures by which a report window opens it or
 * stores its own settings as a template. The dialog shows the shared array as a list whose row
 * numbers double as array positions, and its commands change that array in memory, rebuild the
 * list and reselect a row. New and Edit borrow the program's filter dialog as their editor, so it
 * has to be filled before the maintenance dialog runs. Disk work follows once the dialog has
 * closed: a flag set by successful commands decides between writing the template file and reading
 * it back.
 */
#include "app/report/TmpltMaint.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/report/TxnSelect.h"
#include "app/shell/HelpViewer.h"
#include "app/widgets/InputQuery.h"
#include "app/widgets/MessageBox.h"
#include "core/engine/TemplateFile.h"
#include "core/engine/Templates.h"
#include "core/eventlog/EventLog.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportPrintTexts.h"

namespace tvx::app {

namespace {

// Captions and labels.
constexpr const char* kTemplatesGroup = " Available Templates ";
constexpr const char* kTemplateHeading = "Template Name";
constexpr const char* kDataGroup = " Selected Template Data (View Only)  ";
constexpr const char* kTxnTypesLabel = "Transaction Types";
constexpr const char* kStatusTypesLabel = "Status Types";
constexpr const char* kChannelsLabel = "Selected Channels";
constexpr const char* kDataViewLabel = "Data View";
constexpr const char* kCartMaskLabel = "Cart Mask";
constexpr const char* kOK = "&OK";
constexpr const char* kCancel = "&Cancel";
// Also passed to SetUp before the maintenance dialog opens, so it is not tied to the Edit command
// alone.
constexpr const char* kEditCaption = "Edit Template Information";

// Input boxes.
constexpr const char* kNewCaption = "New Template";
constexpr const char* kCopyCaption = "Copy Template";
constexpr const char* kNewNamePrompt = "Enter new template name";
constexpr const char* kSaveAsCaption = "Save Settings as Template";
constexpr const char* kSaveAsPrompt = "Enter a name for the template";

// Messages to the user.
constexpr const char* kMsgNoNewDialog = "Unable to display new template dialog.";
constexpr const char* kMsgNoEditDialog = "Unable to display template edit dialog.";
constexpr const char* kMsgNoArrayInfo = "Unable to retrieve info from the templates array.";
constexpr const char* kMsgSelectToEdit = "You must select a record to edit.";
constexpr const char* kMsgSelectToCopy = "You must select a template to copy.";
// The failure texts from here on are first lines; TwoLines puts the status text of the failed call
// beneath them.
constexpr const char* kMsgAddFailed = "Unable to add template record.";
constexpr const char* kMsgUpdateFailed = "Unable to update template record.";
constexpr const char* kMsgCopyFailed = "Unable to copy template record.";
constexpr const char* kMsgConfirmDelete = "Are you sure you want to delete this template ?";
constexpr const char* kMsgDeleteFailed = "Template deletion failed.";
// Shown as one question: ReloadFromDisk joins this and the next text with kLineBreak, and reject
// does the same with the cancel pair.
constexpr const char* kMsgConfirmReload = "The template information has been changed.";
constexpr const char* kMsgConfirmReload2 = "Are you sure you want to re-load data?";
constexpr const char* kMsgConfirmCancel = "Template data has changed.";
constexpr const char* kMsgConfirmCancel2 = "Are you sure you want to cancel changes ?";
constexpr const char* kMsgSaveFailed = "Save of template data failed.";
constexpr const char* kMsgLoadFailed = "Load of template data failed.";
constexpr const char* kLineBreak = "\r\n";

// Log lines and their tags.
constexpr const char* kTagNew = "TpltNRec";
constexpr const char* kTagEdit = "TpltERec";
constexpr const char* kTagCopy = "TpltCRec";
constexpr const char* kTagDelete = "TpltDRec";
constexpr const char* kTagMaint = "TmpltMaint";
constexpr const char* kProductTag = "Tallyvox";
constexpr const char* kLogNoTxnSelect = "Transaction selection form not assigned";
constexpr const char* kLogNoArray = "Templates array not assigned.";
// Status text is appended directly to these prefixes, so the trailing space is part of the format.
constexpr const char* kLogInserted = "Template record inserted. Status: ";
constexpr const char* kLogInsertFailed = "Template record insert failed. Error: ";
constexpr const char* kLogEdited = "Template record edited. Status: ";
constexpr const char* kLogEditFailed = "Template record edit failed. Error: ";
constexpr const char* kLogCopied = "Template record copied. Status: ";
constexpr const char* kLogCopyFailed = "Template record copy failed. Error: ";
constexpr const char* kLogDeleteFailed = "Template deletion failed. Error: ";
constexpr const char* kLogMaintSuffix = " [pDoTemplateMaint]";
// Starts with a colon because the window name is put in front of it, giving for example "Name:
// Unable to insert template item. Error: " and then the status.
constexpr const char* kLogInsertItemFailed = ": Unable to insert template item. Error: ";
constexpr const char* kLogAddedToArray = ": Template record added to array.  Status: ";

// Help topics.
constexpr int kHelpTemplateList = 16042;
constexpr int kHelpNew = 16043;
constexpr int kHelpEdit = 16044;
constexpr int kHelpCopy = 16045;
constexpr int kHelpDelete = 16046;
constexpr int kHelpReload = 16047;
constexpr int kHelpTxnTypes = 16048;
constexpr int kHelpStatusTypes = 16049;
constexpr int kHelpChannels = 16050;
constexpr int kHelpDataView = 16051;
constexpr int kHelpCartMask = 16052;
constexpr int kHelpOK = 15037;
constexpr int kHelpCancel = 15036;

// The dialog's own log lines appear only at detail level Debug and above.
void LogDetail(const char* tag, const std::string& message)
{
    // Detail level decides whether the line is written at all, but a line that passes is still
    // logged as llNormal, so it does not stand out as debug output. The window procedures mostly
    // call pLogEvent directly and are not held back by this test.
    if (fLogDetailLevel() >= llDebug)
        pLogEvent(tag, message, llNormal);
}

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

QString TwoLines(const char* first, const std::string& second)
{
    return Text(first) + Text(kLineBreak) + QString::fromStdString(second);
}

TMsgDlgBtn Warn(const QString& text, QWidget* parent)
{
    return fMessageBox(text, TMsgDlgType::Warning, mbOK, parent);
}

bool AskYesNo(const QString& text, QWidget* parent)
{
    // Only an explicit Yes counts as consent; every other result of the box is taken as No.
    return fMessageBox(text, TMsgDlgType::Confirmation, mbYes | mbNo, parent) == mbYes;
}

// Keeps a widget from redrawing while the database changes beneath it.
class TUpdatesSuspended final {
public:
    // The guard does not count nesting: the first one destroyed turns updates back on, even inside
    // the scope of another. Callers that hold one while calling RefreshList, which makes its own,
    // therefore keep that call as the last step of the scope. The widget must not be null and must
    // outlive the guard.
    explicit TUpdatesSuspended(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~TUpdatesSuspended() { m_widget->setUpdatesEnabled(true); }
    TUpdatesSuspended(const TUpdatesSuspended&) = delete;
    TUpdatesSuspended& operator=(const TUpdatesSuspended&) = delete;

private:
    QWidget* m_widget;
};

// Builds a button owned by parent. The object name matters beyond styling, since showEvent finds
// the New button by it. A null hint means no tooltip, as for OK and Cancel.
QPushButton* MakeButton(const char* text, const char* name, const char* hint, int topic, QWidget* parent)
{
    auto* button = new QPushButton(Text(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so a focused command button would otherwise take
    // the Enter key. With this off, Enter stays with OK, the one button made default.
    button->setAutoDefault(false);
    if (hint)
        button->setToolTip(Text(hint));
    SetHelpTopic(button, topic);
    return button;
}

QLineEdit* MakeField(const char* name, const char* hint, int topic, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setToolTip(Text(hint));
    SetHelpTopic(field, topic);
    return field;
}

QListWidget* MakeViewList(const char* name, const char* hint, int topic, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Lines appear in alphabetical order whatever order FillList adds them in, so a row number
    // here says nothing about the position of a type in its set.
    list->setSortingEnabled(true);
    list->setToolTip(Text(hint));
    SetHelpTopic(list, topic);
    return list;
}

void FillList(QListWidget* list, const std::vector<std::string>& lines)
{
    list->clear();
    for (const std::string& line : lines)
        list->addItem(QString::fromStdString(line));
}

} // namespace

// Builds and wires the widgets but reads nothing from the database; the list is filled in
// showEvent. That leaves the caller time to set the view names between construction and exec.
TfrmTmpltMaint::TfrmTmpltMaint(TTemplateDatabase* db, TfrmTxnSelect* txnSelect, QWidget* parent)
    : QDialog(parent), m_db(db), m_txnSelect(txnSelect)
{
    setObjectName(QStringLiteral("frmTmpltMaint"));
    setWindowTitle(QStringLiteral("Report Template Maintenance"));

    m_templates = new QTreeWidget(this);
    m_templates->setObjectName(QStringLiteral("lvwTemplates"));
    m_templates->setColumnCount(1);
    m_templates->setHeaderLabels({Text(kTemplateHeading)});
    m_templates->setRootIsDecorated(false);
    m_templates->setUniformRowHeights(true);
    // One row at most can be selected, which is what lets SelectedIndex describe the selection
    // with a single number.
    m_templates->setSelectionMode(QAbstractItemView::SingleSelection);
    SetHelpTopic(m_templates, kHelpTemplateList);
    connect(m_templates, &QTreeWidget::currentItemChanged, this, [this] { ShowTemplateData(); });
    connect(m_templates, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });

    auto* btnNew = MakeButton("&New Template", "btnNewTemplate", "Create a new template", kHelpNew, this);
    auto* btnEdit = MakeButton("&Edit Selected", "btnEditSelected", "Edit the selected template", kHelpEdit, this);
    auto* btnCopy = MakeButton("Co&py to New", "btnCopyToNew", "Copy the selected template to a new temple",
                               kHelpCopy, this);
    auto* btnDelete =
        MakeButton("&Delete Selected", "btnDeleteSelected", "Delete the selected template", kHelpDelete, this);
    auto* btnReload = MakeButton("&Re-load from Disk", "btnReload", "Re-load template data from disk", kHelpReload, this);
    connect(btnNew, &QPushButton::clicked, this, &TfrmTmpltMaint::NewTemplate);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmTmpltMaint::EditSelected);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmTmpltMaint::CopyToNew);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTmpltMaint::DeleteSelected);
    connect(btnReload, &QPushButton::clicked, this, &TfrmTmpltMaint::ReloadFromDisk);

    auto* templatesGroup = new QGroupBox(Text(kTemplatesGroup), this);
    auto* templatesLayout = new QHBoxLayout(templatesGroup);
    templatesLayout->addWidget(m_templates, 1);
    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {btnNew, btnEdit, btnCopy, btnDelete, btnReload})
        commands->addWidget(button);
    commands->addStretch();
    templatesLayout->addLayout(commands);

    m_txnTypes = MakeViewList("lbxTxnTypes", "Transaction types included in template", kHelpTxnTypes, this);
    m_statusTypes = MakeViewList("lbxStatusTypes", "Status messages included in template", kHelpStatusTypes, this);
    m_channels = MakeField("edtChannels", "Playback channels included in template", kHelpChannels, this);
    m_dataView = MakeField("edtDataView", "Data view used by template", kHelpDataView, this);
    m_cartMask = MakeField("edtCartMask", "Cart mask used by template", kHelpCartMask, this);
    // A double-click in either data list edits the whole template selected on the left, not the
    // line that was clicked.
    for (QListWidget* list : {m_txnTypes, m_statusTypes})
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { EditSelected(); });

    auto* dataGroup = new QGroupBox(Text(kDataGroup), this);
    auto* dataLayout = new QGridLayout(dataGroup);
    dataLayout->addWidget(new QLabel(Text(kTxnTypesLabel), dataGroup), 0, 0);
    dataLayout->addWidget(new QLabel(Text(kStatusTypesLabel), dataGroup), 0, 1);
    dataLayout->addWidget(m_txnTypes, 1, 0);
    dataLayout->addWidget(m_statusTypes, 1, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(Text(kChannelsLabel), dataGroup), 0, 0);
    fields->addWidget(new QLabel(Text(kDataViewLabel), dataGroup), 0, 1);
    fields->addWidget(new QLabel(Text(kCartMaskLabel), dataGroup), 0, 2);
    fields->addWidget(m_channels, 1, 0);
    fields->addWidget(m_dataView, 1, 1);
    fields->addWidget(m_cartMask, 1, 2);
    // Row 2, spanning one row and both columns, so that the three fields share the width of the
    // two lists above them.
    dataLayout->addLayout(fields, 2, 0, 1, 2);
    // Only the row with the lists takes spare height; labels and fields keep their natural size.
    dataLayout->setRowStretch(1, 1);

    auto* ok = MakeButton(kOK, "btnOK", nullptr, kHelpOK, this);
    ok->setDefault(true);
    auto* cancel = MakeButton(kCancel, "btnCancel", nullptr, kHelpCancel, this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Wired to the override, so Cancel passes through the same question as Escape and the window's
    // close button, which Qt also routes to reject.
    connect(cancel, &QPushButton::clicked, this, &TfrmTmpltMaint::reject);
    auto* product = new QLabel(Text(kProductName), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addSpacing(25);
    bottom->addWidget(cancel);
    bottom->addStretch();
    bottom->addWidget(product);

    auto* top = new QHBoxLayout;
    // Stretch 2 against 3 gives the template list about two fifths of the spare width and the data
    // group three fifths.
    top->addWidget(templatesGroup, 2);
    top->addWidget(dataGroup, 3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(bottom);
    resize(820, 440);
}

// Returns the row of the selected template, which is also its position in the array because
// RefreshList adds rows in array order and the tree is not sorted. Turning on sorting in the tree
// would make Edit, Copy and Delete act on the wrong record.
int TfrmTmpltMaint::SelectedIndex() const
{
    QTreeWidgetItem* item = m_templates->currentItem();
    // The current item can be unselected, for instance after a Ctrl-click on it, and then counts
    // as no selection.
    if (!item || !item->isSelected())
        return -1;
    return m_templates->indexOfTopLevelItem(item);
}

// Loads the list each time the dialog is shown, so showing it again rebuilds the rows and moves
// the selection to the first one. With no templates, focus goes to New instead.
void TfrmTmpltMaint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RefreshList();
    if (m_templates->topLevelItemCount() == 0) {
        // The result of findChild is used without a test, so this name has to match the one given
        // to the button in the constructor.
        findChild<QPushButton*>(QStringLiteral("btnNewTemplate"))->setFocus();
        // RefreshList blocks the tree's signals, so with no row to select the data fields have to
        // be cleared by this direct call.
        ShowTemplateData();
        return;
    }
    SelectIndex(0);
    m_templates->setFocus();
}

// Rebuilds all rows from the array and leaves none selected, so each caller follows up with
// SelectIndex or ShowTemplateData. Without a database or an array the list ends up empty.
void TfrmTmpltMaint::RefreshList()
{
    TUpdatesSuspended suspended(m_templates);
    // Without the blocker, clearing the tree could fire currentItemChanged and run
    // ShowTemplateData while rows and array do not match.
    const QSignalBlocker blocker(m_templates);
    m_templates->clear();
    if (!m_db || !m_db->Array())
        return;
    // Rows are added in array order, one per record, which keeps row number and array position
    // equal. The tree passed as parent owns the items, and clear deletes them.
    for (const TTemplateRecord& record : *m_db->Array())
        new QTreeWidgetItem(m_templates, {QString::fromStdString(record.TemplateName.Text())});
}

// Selects a row and shows its data. A negative or too large index selects nothing; right after
// RefreshList that means empty data fields.
void TfrmTmpltMaint::SelectIndex(int index)
{
    QTreeWidgetItem* item = index >= 0 ? m_templates->topLevelItem(index) : nullptr;
    if (item) {
        m_templates->setCurrentItem(item);
        item->setSelected(true);
        m_templates->scrollToItem(item);
    }
    // Called directly because the tree sends no change signal when the item was already current or
    // when no item was found.
    ShowTemplateData();
}

// Fills the read-only fields from the record behind the selected row, or empties them when there
// is no such record.
void TfrmTmpltMaint::ShowTemplateData()
{
    const int index = SelectedIndex();
    // The order of the tests matters: the database and its optional array are checked before the
    // size is read through them. The size check covers a row with no record behind it.
    if (index < 0 || !m_db || !m_db->Array() || static_cast<std::size_t>(index) >= m_db->Array()->size()) {
        m_txnTypes->clear();
        m_statusTypes->clear();
        m_channels->clear();
        m_dataView->clear();
        m_cartMask->clear();
        return;
    }
    const TTemplateRecord& record = (*m_db->Array())[static_cast<std::size_t>(index)];
    std::vector<std::string> lines;
    TxnTypesToList(record.TxnTypes, lines);
    FillList(m_txnTypes, lines);
    StatusTypesToList(record.StatusTypes, lines);
    FillList(m_statusTypes, lines);
    m_channels->setText(QLatin1Char(' ') + QString::fromStdString(ChannelsToStr(record.Channels)));
    m_dataView->setText(QLatin1Char(' ') + QString::fromStdString(record.DataView.Text()));
    m_cartMask->setText(QLatin1Char(' ') + QString::fromStdString(record.CartMask.Text()));
}

// Copies the filter dialog's state into record. The flag settles what no usable view selection
// means: New passes false and stores an empty view, Edit passes true and keeps the view already in
// the record. The caller must have checked m_txnSelect for null.
void TfrmTmpltMaint::ReadFilterDialog(TTemplateRecord& record, bool keepViewWhenNoneSelected) const
{
    const QString name = m_txnSelect->TemplateName();
    if (!name.isEmpty())
        record.TemplateName.Assign(name.toStdString());
    record.TxnTypes = m_txnSelect->TxnTypes();
    record.StatusTypes = m_txnSelect->StatusTypes();
    record.Channels = m_txnSelect->Channels();
    // The data view list shows titles; the template keeps the view's name.
    const int view = m_txnSelect->DataViewIndex();
    // The index counts in the filter dialog's view list, so m_viewNames must have the same order.
    // With three names, index 1 stores the second name, while -1 or 3 falls through to the rule
    // for no view.
    if (view >= 0 && view < m_viewNames.size())
        record.DataView.Assign(m_viewNames[view].toStdString());
    else if (!keepViewWhenNoneSelected)
        record.DataView.Assign({});
    record.CartMask.Assign(m_txnSelect->CartFilterText().toStdString());
}

// Asks for a name, has it checked, then opens the filter dialog for the rest. Backing out at
// either prompt returns before the array is touched.
void TfrmTmpltMaint::NewTemplate()
{
    if (!m_txnSelect) {
        LogDetail(kTagNew, kLogNoTxnSelect);
        Warn(Text(kMsgNoNewDialog), this);
        return;
    }
    if (!m_db) {
        LogDetail(kTagNew, kLogNoArray);
        Warn(Text(kMsgNoArrayInfo), this);
        return;
    }
    QString name;
    if (!InputQuery(this, Text(kNewCaption), Text(kNewNamePrompt), name))
        return;
    if (!ValidTemplateName(*m_db, name.toStdString(), CoreMessageCallback(this)))
        return;
    // The filter dialog starts from the state its last use left.
    m_txnSelect->SetTemplateName(name);
    if (!m_txnSelect->Execute())
        return;

    TTemplateRecord record;
    // The name typed at the prompt is the starting value; ReadFilterDialog replaces it if the
    // filter dialog's name field holds text.
    record.TemplateName.Assign(name.toStdString());
    ReadFilterDialog(record, false);
    InsertAndSelect(record, kMsgAddFailed, kTagNew, kLogInsertFailed, kLogInserted);
}

// Loads the selected record into the filter dialog, then writes the result back to the same
// position. The array changes only in EditTmplt, after the user has confirmed.
void TfrmTmpltMaint::EditSelected()
{
    if (!m_txnSelect) {
        LogDetail(kTagEdit, kLogNoTxnSelect);
        Warn(Text(kMsgNoEditDialog), this);
        return;
    }
    if (!m_db) {
        LogDetail(kTagEdit, kLogNoArray);
        Warn(Text(kMsgNoArrayInfo), this);
        return;
    }
    const int index = SelectedIndex();
    if (index < 0 || !m_db->Array() || static_cast<std::size_t>(index) >= m_db->Array()->size()) {
        fMessageBox(Text(kMsgSelectToEdit), TMsgDlgType::Information, mbOK, this);
        return;
    }
    // A copy, not a reference, so cancelling the filter dialog leaves the stored record as it was.
    TTemplateRecord record = (*m_db->Array())[static_cast<std::size_t>(index)];
    m_txnSelect->SetUp(record.TxnTypes, record.StatusTypes, Text(kEditCaption), true, record.Channels);
    m_txnSelect->SetTemplateName(QString::fromStdString(record.TemplateName.Text()));
    // A view name this window does not have gives -1. If the user picks no other view,
    // ReadFilterDialog then leaves the record's view alone, so a template made for another window
    // does not lose it.
    m_txnSelect->SetDataViewIndex(m_viewNames.indexOf(QString::fromStdString(record.DataView.Text())));
    m_txnSelect->SelectCartFilter(QString::fromStdString(record.CartMask.Text()));
    if (!m_txnSelect->Execute())
        return;

    // An emptied name field keeps the old name; a view not offered keeps the old view.
    ReadFilterDialog(record, true);
    std::string status;
    bool edited = false;
    {
        TUpdatesSuspended suspended(m_templates);
        edited = EditTmplt(m_db->Array(), record, status, index);
        if (edited)
            RefreshList();
    }
    if (!edited) {
        Warn(TwoLines(kMsgUpdateFailed, status), this);
        LogDetail(kTagEdit, kLogEditFailed + status);
        return;
    }
    m_modified = true;
    LogDetail(kTagEdit, kLogEdited + status);
    // RefreshList dropped the selection, so the record is looked up again by its name, which the
    // edit may have changed.
    SelectIndex(FindTmplt(*m_db->Array(), record.TemplateName.Text()));
}

// Needs no filter dialog: the copy differs from the selected template only in its name. The
// selection is checked first, so the name is not asked for in vain.
void TfrmTmpltMaint::CopyToNew()
{
    const int index = SelectedIndex();
    if (index < 0 || !m_db || !m_db->Array() || static_cast<std::size_t>(index) >= m_db->Array()->size()) {
        fMessageBox(Text(kMsgSelectToCopy), TMsgDlgType::Information, mbOK, this);
        return;
    }
    QString name;
    if (!InputQuery(this, Text(kCopyCaption), Text(kNewNamePrompt), name))
        return;
    if (!ValidTemplateName(*m_db, name.toStdString(), CoreMessageCallback(this)))
        return;

    TTemplateRecord record = (*m_db->Array())[static_cast<std::size_t>(index)];
    record.TemplateName.Assign(name.toStdString());
    InsertAndSelect(record, kMsgCopyFailed, kTagCopy, kLogCopyFailed, kLogCopied);
}

// Shared last step of New and Copy. Callers must have checked m_db for null. On failure the list
// and the modified flag stay untouched.
void TfrmTmpltMaint::InsertAndSelect(const TTemplateRecord& record, const char* failedMessage, const char* tag,
                                     const char* failedLog, const char* doneLog)
{
    std::string status;
    bool inserted = false;
    {
        TUpdatesSuspended suspended(m_templates);
        inserted = InsertTmplt(m_db->Array(), record, status);
        if (inserted)
            RefreshList();
    }
    if (!inserted) {
        Warn(TwoLines(failedMessage, status), this);
        LogDetail(tag, failedLog + status);
        return;
    }
    m_modified = true;
    LogDetail(tag, doneLog + status);
    // Searching by name avoids any assumption about where InsertTmplt put the record. The array is
    // dereferenced untested, which relies on a successful insert leaving one in place.
    SelectIndex(FindTmplt(*m_db->Array(), record.TemplateName.Text()));
}

void TfrmTmpltMaint::DeleteSelected()
{
    if (!AskYesNo(Text(kMsgConfirmDelete), this))
        return;
    const int index = SelectedIndex();
    if (index < 0 || !m_db)
        return;
    std::string status;
    bool deleted = false;
    {
        TUpdatesSuspended suspended(m_templates);
        deleted = DeleteTmplt(m_db->Array(), index, status);
        // Runs after a failed deletion too, so the rows show what the array holds either way; the
        // selection is restored below.
        RefreshList();
    }
    if (deleted) {
        LogDetail(kTagDelete, status);
        m_modified = true;
    } else {
        LogDetail(kTagDelete, kLogDeleteFailed + status);
        Warn(TwoLines(kMsgDeleteFailed, status), this);
    }
    const int count = m_templates->topLevelItemCount();
    // Selects the row that moved up into the gap, or the new last row. Of five rows, deleting row
    // 1 selects row 1 again; deleting row 4 leaves four rows, and min(4, 3) selects row 3.
    if (count > 0)
        SelectIndex(std::min(index, count - 1));
    else
        ShowTemplateData();
}

// Replaces the in-memory array with the contents of the template file. The question is asked only
// when there are changes to lose.
void TfrmTmpltMaint::ReloadFromDisk()
{
    if (m_modified && !AskYesNo(Text(kMsgConfirmReload) + Text(kLineBreak) + Text(kMsgConfirmReload2), this))
        return;
    std::string status;
    if (m_db && LoadTmpltFile(m_db->Audit(), m_db->Array(), m_db->FilePath(), status)) {
        RefreshList();
        // If the file held no templates, row 0 does not exist and SelectIndex just clears the data
        // fields.
        SelectIndex(0);
    }
    m_modified = false;
}

// Only decides whether the dialog closes. The changes are still in the shared array afterwards;
// pDoTemplateMaint undoes them once exec returns.
void TfrmTmpltMaint::reject()
{
    if (m_modified && !AskYesNo(Text(kMsgConfirmCancel) + Text(kLineBreak) + Text(kMsgConfirmCancel2), this))
        return;
    QDialog::reject();
}

// Takes a snapshot of the window's state, so later changes to the model do not reach it. Titles
// and names are appended in pairs and stay parallel, which lets one index serve both lists.
TReportTemplateSettings fReportTemplateSettings(const TReportModel& model, const QStringList& cartFilterNames,
                                                const QString& templateText)
{
    TReportTemplateSettings settings;
    settings.WindowName = QString::fromStdString(model.WindowName());
    settings.TxnTypes = model.Filter().TxnTypes;
    settings.StatusTypes = model.Filter().StatusTypes;
    settings.Channels = model.Filter().Channels;
    for (const TReportViewDef& view : model.Views()) {
        // Tested before the name is appended, so the current size is the position this view is
        // about to get: for the third view two names are stored and the index is 2. With no match
        // it keeps its initial -1.
        if (view.Name == model.ActiveView().Name)
            settings.ViewIndex = static_cast<int>(settings.ViewNames.size());
        settings.ViewTitles.append(QString::fromStdString(view.Title));
        settings.ViewNames.append(QString::fromStdString(view.Name));
    }
    settings.CartFilterNames = cartFilterNames;
    // Becomes -1 when the model's cart filter name is not in the list, and pSaveSettingsToTemplate
    // then stores an empty cart mask.
    settings.CartFilterIndex = cartFilterNames.indexOf(QString::fromStdString(model.CartFilterName()));
    settings.TemplateText = templateText;
    return settings;
}

// Returns true only when the file was written or read back. A null txnSelect is allowed; the
// dialog then still copies, deletes and re-loads.
bool pDoTemplateMaint(QWidget* parent, TTemplateDatabase& db, TfrmTxnSelect* txnSelect,
                      const TReportTemplateSettings& settings, const std::function<void()>& broadcastTemplateChange)
{
    const std::string window = settings.WindowName.toStdString();
    if (txnSelect)
        txnSelect->FillMaintFields(settings.TemplateText, settings.ViewTitles, settings.CartFilterNames,
                                   settings.ViewIndex, settings.CartFilterIndex);
    TfrmTmpltMaint dialog(&db, txnSelect, parent);
    dialog.SetViewNames(settings.ViewNames);
    // Puts the window's own filter into the filter dialog, so a New issued first starts from what
    // the report is showing.
    if (txnSelect)
        txnSelect->SetUp(settings.TxnTypes, settings.StatusTypes, Text(kEditCaption), true, settings.Channels);
    // Without a template file there is nothing to read back: a cancelled
    // session then returns to the database as it was before.
    const std::optional<TTemplateArray> before = db.Array();

    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::string message;
    // OK without changes does not save; it takes the read-back path below, just like Cancel.
    if (accepted && dialog.Modified()) {
        const bool saved = SaveTmpltFile(db.Audit(), db.Array(), db.FilePath(), message);
        if (saved) {
            pLogEvent(kProductTag, window + ": " + message + kLogMaintSuffix, llNormal);
        } else {
            pLogEvent(kProductTag, window + " " + message + kLogMaintSuffix, llNormal);
            Warn(TwoLines(kMsgSaveFailed, message), parent);
        }
        // Runs after a failed save as well: the edited array is still in memory, and the windows'
        // template lists should match it. The return value alone tells the caller that the file
        // was not written.
        if (broadcastTemplateChange)
            broadcastTemplateChange();
        return saved;
    }

    std::error_code ec;
    // The error code overload does not throw; a path that cannot be examined gives false and is
    // handled like a missing file.
    if (!std::filesystem::exists(db.FilePath(), ec)) {
        db.Array() = before;
        if (broadcastTemplateChange)
            broadcastTemplateChange();
        return false;
    }
    if (!LoadTmpltFile(db.Audit(), db.Array(), db.FilePath(), message)) {
        if (fLogDetailLevel() >= llDebug)
            pLogEvent(kTagMaint, window + " " + message, llNormal);
        Warn(TwoLines(kMsgLoadFailed, message), parent);
        // Leaves without a broadcast, so the windows keep the template lists they had.
        return false;
    }
    pLogEvent(kProductTag, window + ": " + message + kLogMaintSuffix, llNormal);
    if (broadcastTemplateChange)
        broadcastTemplateChange();
    return true;
}

// Stores the window's current settings under a new name without opening the maintenance dialog.
// The steps run in a fixed order: name check, insert, save, broadcast, and each failure returns
// false before the next step.
bool pSaveSettingsToTemplate(QWidget* parent, TTemplateDatabase& db, const TReportTemplateSettings& settings,
                             const std::function<void()>& broadcastTemplateChange, QString* newName)
{
    QString name;
    if (!InputQuery(parent, Text(kSaveAsCaption), Text(kSaveAsPrompt), name))
        return false;
    const TUserMessageFn ask = CoreMessageCallback(parent);
    if (!ValidTemplateName(db, name.toStdString(), ask))
        return false;

    // An index outside the list, including -1 for no selection, yields an empty string rather than
    // an invalid access.
    const auto pick = [](const QStringList& list, int index) {
        return index >= 0 && index < list.size() ? list[index].toStdString() : std::string();
    };
    // The cart filter text is stored as it reads, "--- (All Carts) ---" included.
    const TTemplateRecord record =
        MakeTemplateRecord(name.toStdString(), settings.TxnTypes, settings.StatusTypes, settings.Channels,
                           pick(settings.ViewNames, settings.ViewIndex),
                           pick(settings.CartFilterNames, settings.CartFilterIndex));
    const std::string window = settings.WindowName.toStdString();
    std::string status;
    if (!InsertTmplt(db.Array(), record, status)) {
        // An insert failure is reported only in the log and through the result; no message box
        // appears here.
        pLogEvent(kProductTag, window + kLogInsertItemFailed + status, llNormal);
        return false;
    }
    pLogEvent(kProductTag, window + kLogAddedToArray + status, llNormal);
    if (!pSaveTemplateArray(db, ask))
        return false;
    // Runs before the function returns, so the window's template list already contains the new
    // name when the caller selects it.
    if (broadcastTemplateChange)
        broadcastTemplateChange();
    if (newName)
        *newName = QString::fromStdString(record.TemplateName.Text());
    return true;
}

} // namespace tvx::app
