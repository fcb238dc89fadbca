/*
 * Maintains a database of named report templates in a dialog, and can also store a report's
 * current settings as a new template without opening that dialog. The dialog's edits go to the
 * array held by the TemplateDatabase, and m_modified records that they did. doTemplateMaint runs
 * the dialog, then saves the array or brings it back from the file or from a copy taken
 * beforehand. Rows of the template list stand in array order, so a row number doubles as an array
 * index, and refreshList must run after the array changes. saveSettingsAsTemplate inserts and
 * saves at once, from the settings reportTemplateSettings collects.
 */
#include "app/report/TemplateManagerDialog.h"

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

#include "app/report/TransactionFilterDialog.h"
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
constexpr const char* kTransactionTypesLabel = "Transaction Types";
constexpr const char* kStatusTypesLabel = "Status Types";
constexpr const char* kChannelsLabel = "Selected Channels";
constexpr const char* kDataViewLabel = "Data View";
constexpr const char* kCartMaskLabel = "Cart Mask";
constexpr const char* kOK = "&OK";
constexpr const char* kCancel = "&Cancel";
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
constexpr const char* kMsgAddFailed = "Unable to add template record.";
constexpr const char* kMsgUpdateFailed = "Unable to update template record.";
constexpr const char* kMsgCopyFailed = "Unable to copy template record.";
constexpr const char* kMsgConfirmDelete = "Are you sure you want to delete this template ?";
constexpr const char* kMsgDeleteFailed = "Template deletion failed.";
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
constexpr const char* kLogNoTransactionSelect = "Transaction selection form not assigned";
constexpr const char* kLogNoArray = "Templates array not assigned.";
constexpr const char* kLogInserted = "Template record inserted. Status: ";
constexpr const char* kLogInsertFailed = "Template record insert failed. Error: ";
constexpr const char* kLogEdited = "Template record edited. Status: ";
constexpr const char* kLogEditFailed = "Template record edit failed. Error: ";
constexpr const char* kLogCopied = "Template record copied. Status: ";
constexpr const char* kLogCopyFailed = "Template record copy failed. Error: ";
constexpr const char* kLogDeleteFailed = "Template deletion failed. Error: ";
// Starts with a space because it is appended straight to a finished message.
constexpr const char* kLogMaintSuffix = " [pDoTemplateMaint]";
// Starts with a colon, as does kLogAddedToArray, because both are joined directly to the window
// name.
constexpr const char* kLogInsertItemFailed = ": Unable to insert template item. Error: ";
constexpr const char* kLogAddedToArray = ": Template record added to array.  Status: ";

// Help topics.
constexpr int kHelpTemplateList = 16042;
constexpr int kHelpNew = 16043;
constexpr int kHelpEdit = 16044;
constexpr int kHelpCopy = 16045;
constexpr int kHelpDelete = 16046;
constexpr int kHelpReload = 16047;
constexpr int kHelpTransactionTypes = 16048;
constexpr int kHelpStatusTypes = 16049;
constexpr int kHelpChannels = 16050;
constexpr int kHelpDataView = 16051;
constexpr int kHelpCartMask = 16052;
constexpr int kHelpOK = 15037;
constexpr int kHelpCancel = 15036;

// The dialog's own log lines appear only at detail level Debug and above.
void logDetail(const char* tag, const std::string& message)
{
    // The level decides whether the line is written at all; the line itself is then logged as
    // llNormal.
    if (logDetailLevel() >= llDebug)
        logEvent(tag, message, llNormal);
}

// Turns each byte into one character, so it suits the literals above. Text from the core goes
// through QString::fromStdString instead, which reads UTF-8; passing such text here would split a
// non-ASCII character into several.
QString latinText(const char* text)
{
    return QString::fromLatin1(text);
}

// Builds a message from a fixed first line and the status text a core call returned. The two
// decode differently: the first as Latin-1, the second as UTF-8.
QString twoLines(const char* first, const std::string& second)
{
    return latinText(first) + latinText(kLineBreak) + QString::fromStdString(second);
}

MessageButton warn(const QString& text, QWidget* parent)
{
    return messageBox(text, MessageType::Warning, mbOK, parent);
}

bool askYesNo(const QString& text, QWidget* parent)
{
    return messageBox(text, MessageType::Confirmation, mbYes | mbNo, parent) == mbYes;
}

// Keeps a widget from redrawing while the database changes beneath it.
class UpdatesSuspended final {
public:
    // The widget must not be null and must outlive this object, as both the constructor and the
    // destructor use it unchecked.
    explicit UpdatesSuspended(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_widget->setUpdatesEnabled(true); }
    // A copy would turn updates back on when it is destroyed, while the first object is still
    // meant to hold them off.
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* m_widget;
};

QPushButton* makeButton(const char* text, const char* name, const char* hint, int topic, QWidget* parent)
{
    auto* button = new QPushButton(latinText(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press
    // whichever has the focus. With this off, the constructor's setDefault on OK settles which
    // button Enter means.
    button->setAutoDefault(false);
    // A null hint means no tooltip, as for OK and Cancel.
    if (hint)
        button->setToolTip(latinText(hint));
    setHelpTopic(button, topic);
    return button;
}

QLineEdit* makeField(const char* name, const char* hint, int topic, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setToolTip(latinText(hint));
    setHelpTopic(field, topic);
    return field;
}

QListWidget* makeViewList(const char* name, const char* hint, int topic, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Each added line goes to its sorted place, so a row number here says nothing about the order
    // of the record's types. The template list must not be sorted this way, since its row numbers
    // are used as array indexes.
    list->setSortingEnabled(true);
    list->setToolTip(latinText(hint));
    setHelpTopic(list, topic);
    return list;
}

void fillList(QListWidget* list, const std::vector<std::string>& lines)
{
    // Clears first, so lines of the template shown before do not remain.
    list->clear();
    for (const std::string& line : lines)
        list->addItem(QString::fromStdString(line));
}

} // namespace

// Builds the widgets and connects them but loads no templates; the list is filled in showEvent.
// Both db and txnSelect are kept as plain pointers and either may be null: the commands that need
// one check it when they run.
TemplateManagerDialog::TemplateManagerDialog(TemplateDatabase* db, TransactionFilterDialog* txnSelect, QWidget* parent)
    : QDialog(parent), m_db(db), m_txnSelect(txnSelect)
{
    setObjectName(QStringLiteral("frmTmpltMaint"));
    setWindowTitle(QStringLiteral("Report Template Maintenance"));

    m_templates = new QTreeWidget(this);
    m_templates->setObjectName(QStringLiteral("lvwTemplates"));
    m_templates->setColumnCount(1);
    m_templates->setHeaderLabels({latinText(kTemplateHeading)});
    m_templates->setRootIsDecorated(false);
    m_templates->setUniformRowHeights(true);
    m_templates->setSelectionMode(QAbstractItemView::SingleSelection);
    setHelpTopic(m_templates, kHelpTemplateList);
    connect(m_templates, &QTreeWidget::currentItemChanged, this, [this] { showTemplateData(); });
    connect(m_templates, &QTreeWidget::itemDoubleClicked, this, [this] { editSelected(); });

    auto* btnNew = makeButton("&New Template", "btnNewTemplate", "Create a new template", kHelpNew, this);
    auto* btnEdit = makeButton("&Edit Selected", "btnEditSelected", "Edit the selected template", kHelpEdit, this);
    // The shortcut is P, because C belongs to Cancel; the seven buttons use N, E, P, D, R, O and
    // C, each once.
    auto* btnCopy = makeButton("Co&py to New", "btnCopyToNew", "Copy the selected template to a new temple",
                               kHelpCopy, this);
    auto* btnDelete =
        makeButton("&Delete Selected", "btnDeleteSelected", "Delete the selected template", kHelpDelete, this);
    auto* btnReload = makeButton("&Re-load from Disk", "btnReload", "Re-load template data from disk", kHelpReload, this);
    connect(btnNew, &QPushButton::clicked, this, &TemplateManagerDialog::newTemplate);
    connect(btnEdit, &QPushButton::clicked, this, &TemplateManagerDialog::editSelected);
    connect(btnCopy, &QPushButton::clicked, this, &TemplateManagerDialog::copyToNew);
    connect(btnDelete, &QPushButton::clicked, this, &TemplateManagerDialog::deleteSelected);
    connect(btnReload, &QPushButton::clicked, this, &TemplateManagerDialog::reloadFromDisk);

    auto* templatesGroup = new QGroupBox(latinText(kTemplatesGroup), this);
    auto* templatesLayout = new QHBoxLayout(templatesGroup);
    templatesLayout->addWidget(m_templates, 1);
    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {btnNew, btnEdit, btnCopy, btnDelete, btnReload})
        commands->addWidget(button);
    commands->addStretch();
    templatesLayout->addLayout(commands);

    m_txnTypes = makeViewList("TransactionTypeList", "Transaction types included in template", kHelpTransactionTypes, this);
    m_statusTypes = makeViewList("StatusTypeList", "Status messages included in template", kHelpStatusTypes, this);
    m_channels = makeField("edtChannels", "Playback channels included in template", kHelpChannels, this);
    m_dataView = makeField("edtDataView", "Data view used by template", kHelpDataView, this);
    m_cartMask = makeField("edtCartMask", "Cart mask used by template", kHelpCartMask, this);
    // A double click on a type opens the editor for the whole selected template, just as one in
    // the template list does; the type clicked plays no part.
    for (QListWidget* list : {m_txnTypes, m_statusTypes})
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { editSelected(); });

    auto* dataGroup = new QGroupBox(latinText(kDataGroup), this);
    auto* dataLayout = new QGridLayout(dataGroup);
    dataLayout->addWidget(new QLabel(latinText(kTransactionTypesLabel), dataGroup), 0, 0);
    dataLayout->addWidget(new QLabel(latinText(kStatusTypesLabel), dataGroup), 0, 1);
    dataLayout->addWidget(m_txnTypes, 1, 0);
    dataLayout->addWidget(m_statusTypes, 1, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(latinText(kChannelsLabel), dataGroup), 0, 0);
    fields->addWidget(new QLabel(latinText(kDataViewLabel), dataGroup), 0, 1);
    fields->addWidget(new QLabel(latinText(kCartMaskLabel), dataGroup), 0, 2);
    fields->addWidget(m_channels, 1, 0);
    fields->addWidget(m_dataView, 1, 1);
    fields->addWidget(m_cartMask, 1, 2);
    // Row 2, column 0, one row high and two columns wide: the three fields share the width of both
    // lists above. The row stretch below gives spare height to row 1, the lists.
    dataLayout->addLayout(fields, 2, 0, 1, 2);
    dataLayout->setRowStretch(1, 1);

    auto* ok = makeButton(kOK, "btnOK", nullptr, kHelpOK, this);
    ok->setDefault(true);
    auto* cancel = makeButton(kCancel, "btnCancel", nullptr, kHelpCancel, this);
    // OK merely closes the dialog as accepted. The file is written afterwards by doTemplateMaint,
    // which looks at modified().
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes to this class's own reject, which asks before dropping changes. QDialog sends
    // Escape and the window's close button through the same virtual method, so they ask too.
    connect(cancel, &QPushButton::clicked, this, &TemplateManagerDialog::reject);
    auto* product = new QLabel(latinText(kProductName), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addSpacing(25);
    bottom->addWidget(cancel);
    bottom->addStretch();
    bottom->addWidget(product);

    auto* top = new QHBoxLayout;
    top->addWidget(templatesGroup, 2);
    top->addWidget(dataGroup, 3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(bottom);
    resize(820, 440);
}

// Returns the array index of the chosen template, or -1. A tree can have a current item that is
// not selected, so both are tested; without the second test a command could act on a row that
// isn't highlighted.
int TemplateManagerDialog::selectedIndex() const
{
    QTreeWidgetItem* item = m_templates->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return m_templates->indexOfTopLevelItem(item);
}

// Fills the list when the dialog appears rather than when it is built, so it shows the array as it
// is at that moment. Row 0 is then selected, or, with no templates, the fields are cleared and New
// gets the focus.
void TemplateManagerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshList();
    if (m_templates->topLevelItemCount() == 0) {
        // The button is kept in no member, so it is looked up by object name. The name here must
        // stay the same as the one given in the constructor, because the result is used directly.
        findChild<QPushButton*>(QStringLiteral("btnNewTemplate"))->setFocus();
        showTemplateData();
        return;
    }
    selectIndex(0);
    m_templates->setFocus();
}

// Rebuilds the rows from the array, one per record and in the same order, which is what lets
// selectedIndex serve as an array index. The old selection is lost, so callers must follow with
// selectIndex or showTemplateData; otherwise the data fields go on showing the earlier template.
void TemplateManagerDialog::refreshList()
{
    UpdatesSuspended suspended(m_templates);
    // Without the blocker, clearing the tree could emit currentItemChanged and run
    // showTemplateData halfway through the rebuild, when rows and records don't match.
    const QSignalBlocker blocker(m_templates);
    m_templates->clear();
    if (!m_db || !m_db->array())
        return;
    // An item built with the tree as its parent adds itself at the end and belongs to the tree, so
    // the clear above deletes it next time.
    for (const TemplateRecord& record : *m_db->array())
        new QTreeWidgetItem(m_templates, {QString::fromStdString(record.TemplateName.text())});
}

// Selects a row and shows its template. topLevelItem gives null past the end, so a negative or too
// large index selects nothing and the call just refreshes the fields for whatever is selected.
void TemplateManagerDialog::selectIndex(int index)
{
    QTreeWidgetItem* item = index >= 0 ? m_templates->topLevelItem(index) : nullptr;
    if (item) {
        m_templates->setCurrentItem(item);
        item->setSelected(true);
        m_templates->scrollToItem(item);
    }
    // Called even after setCurrentItem, since currentItemChanged does not fire when the item was
    // already current or when there is no item.
    showTemplateData();
}

// Shows the selected record, or empties all five widgets when there is no selection, no array, or
// an index past its end.
void TemplateManagerDialog::showTemplateData()
{
    const int index = selectedIndex();
    if (index < 0 || !m_db || !m_db->array() || static_cast<std::size_t>(index) >= m_db->array()->size()) {
        m_txnTypes->clear();
        m_statusTypes->clear();
        m_channels->clear();
        m_dataView->clear();
        m_cartMask->clear();
        return;
    }
    const TemplateRecord& record = (*m_db->array())[static_cast<std::size_t>(index)];
    std::vector<std::string> lines;
    transactionTypesToList(record.TransactionTypes, lines);
    fillList(m_txnTypes, lines);
    statusTypesToList(record.StatusTypes, lines);
    fillList(m_statusTypes, lines);
    m_channels->setText(QLatin1Char(' ') + QString::fromStdString(channelsToStr(record.Channels)));
    const QString view = QString::fromStdString(record.DataView.text());
    // The record stores a view's name while the user sees its title, found at the same position in
    // the other list. With names {A, B} and titles {First, Second}, a stored B gives index 1 and
    // shows Second. A name that isn't listed gives -1 and is shown as stored.
    const int viewIndex = m_viewNames.indexOf(view);
    m_dataView->setText(QLatin1Char(' ') +
                        (viewIndex >= 0 && viewIndex < m_viewTitles.size() ? m_viewTitles[viewIndex] : view));
    m_cartMask->setText(QLatin1Char(' ') + QString::fromStdString(record.CartMask.text()));
}

// Copies the filter dialog's choices into record and leaves the name alone when the name field is
// empty, so callers put a usable name in first. With no view chosen, keepViewWhenNoneSelected
// decides between keeping the record's view (edit) and blanking it (new). m_txnSelect must not be
// null; both callers check it.
void TemplateManagerDialog::readFilterDialog(TemplateRecord& record, bool keepViewWhenNoneSelected) const
{
    const QString name = m_txnSelect->templateName();
    if (!name.isEmpty())
        record.TemplateName.assign(name.toStdString());
    record.TransactionTypes = m_txnSelect->transactionTypes();
    record.StatusTypes = m_txnSelect->statusTypes();
    record.Channels = m_txnSelect->channels();
    // The data view list shows titles; the template keeps the view's name.
    const int view = m_txnSelect->dataViewIndex();
    if (view >= 0 && view < m_viewNames.size())
        record.DataView.assign(m_viewNames[view].toStdString());
    else if (!keepViewWhenNoneSelected)
        record.DataView.assign({});
    record.CartMask.assign(m_txnSelect->cartFilterText().toStdString());
}

// Asks for a name, checks it, then takes the rest from the filter dialog. Cancelling either
// dialog, or a rejected name, returns before the array is touched.
void TemplateManagerDialog::newTemplate()
{
    if (!m_txnSelect) {
        logDetail(kTagNew, kLogNoTransactionSelect);
        warn(latinText(kMsgNoNewDialog), this);
        return;
    }
    if (!m_db) {
        logDetail(kTagNew, kLogNoArray);
        warn(latinText(kMsgNoArrayInfo), this);
        return;
    }
    QString name;
    if (!inputQuery(this, latinText(kNewCaption), latinText(kNewNamePrompt), name))
        return;
    if (!validTemplateName(*m_db, name.toStdString(), coreMessageCallback(this)))
        return;
    // The filter dialog starts from the state its last use left.
    m_txnSelect->setTemplateName(name);
    if (!m_txnSelect->execute())
        return;

    TemplateRecord record;
    // Set before readFilterDialog, so the name typed at the prompt stands if the name field was
    // emptied in the filter dialog.
    record.TemplateName.assign(name.toStdString());
    readFilterDialog(record, false);
    insertAndSelect(record, kMsgAddFailed, kTagNew, kLogInsertFailed, kLogInserted);
}

void TemplateManagerDialog::editSelected()
{
    if (!m_txnSelect) {
        logDetail(kTagEdit, kLogNoTransactionSelect);
        warn(latinText(kMsgNoEditDialog), this);
        return;
    }
    if (!m_db) {
        logDetail(kTagEdit, kLogNoArray);
        warn(latinText(kMsgNoArrayInfo), this);
        return;
    }
    const int index = selectedIndex();
    if (index < 0 || !m_db->array() || static_cast<std::size_t>(index) >= m_db->array()->size()) {
        messageBox(latinText(kMsgSelectToEdit), MessageType::Information, mbOK, this);
        return;
    }
    // A copy, so cancelling the filter dialog leaves the stored template as it was; the changes
    // reach the array through editTemplate.
    TemplateRecord record = (*m_db->array())[static_cast<std::size_t>(index)];
    m_txnSelect->setUp(record.TransactionTypes, record.StatusTypes, latinText(kEditCaption), true, record.Channels);
    m_txnSelect->setTemplateName(QString::fromStdString(record.TemplateName.text()));
    // A stored view that this report doesn't offer gives -1, meaning none. If none is still chosen
    // on return, readFilterDialog keeps the stored name because it is called with true.
    m_txnSelect->setDataViewIndex(m_viewNames.indexOf(QString::fromStdString(record.DataView.text())));
    m_txnSelect->selectCartFilter(QString::fromStdString(record.CartMask.text()));
    if (!m_txnSelect->execute())
        return;

    // An emptied name field keeps the old name; a view not offered keeps the old view.
    readFilterDialog(record, true);
    std::string status;
    bool edited = false;
    {
        // The block ends before the warning below, so the tree can draw again while the message
        // box is open.
        UpdatesSuspended suspended(m_templates);
        // The index says which record to replace, since the name may be the very thing that was
        // changed.
        edited = editTemplate(m_db->array(), record, status, index);
        if (edited)
            refreshList();
    }
    if (!edited) {
        warn(twoLines(kMsgUpdateFailed, status), this);
        logDetail(kTagEdit, kLogEditFailed + status);
        return;
    }
    m_modified = true;
    logDetail(kTagEdit, kLogEdited + status);
    // Looked up by name rather than by the old index, so the selection doesn't depend on where the
    // record now stands in the array.
    selectIndex(findTemplate(*m_db->array(), record.TemplateName.text()));
}

// Duplicates the selected record under a new name. It needs no filter dialog, so unlike New and
// Edit it works when m_txnSelect is null.
void TemplateManagerDialog::copyToNew()
{
    const int index = selectedIndex();
    if (index < 0 || !m_db || !m_db->array() || static_cast<std::size_t>(index) >= m_db->array()->size()) {
        messageBox(latinText(kMsgSelectToCopy), MessageType::Information, mbOK, this);
        return;
    }
    QString name;
    if (!inputQuery(this, latinText(kCopyCaption), latinText(kNewNamePrompt), name))
        return;
    if (!validTemplateName(*m_db, name.toStdString(), coreMessageCallback(this)))
        return;

    TemplateRecord record = (*m_db->array())[static_cast<std::size_t>(index)];
    record.TemplateName.assign(name.toStdString());
    insertAndSelect(record, kMsgCopyFailed, kTagCopy, kLogCopyFailed, kLogCopied);
}

// The common end of New and Copy: inserts, rebuilds the list, then logs and selects the result.
// The callers pass their own texts and tag so that messages name the right command. m_db must not
// be null; both callers check it first. On failure the list and m_modified stay as they were.
void TemplateManagerDialog::insertAndSelect(const TemplateRecord& record, const char* failedMessage, const char* tag,
                                     const char* failedLog, const char* doneLog)
{
    std::string status;
    bool inserted = false;
    {
        UpdatesSuspended suspended(m_templates);
        inserted = insertTemplate(m_db->array(), record, status);
        if (inserted)
            refreshList();
    }
    if (!inserted) {
        warn(twoLines(failedMessage, status), this);
        logDetail(tag, failedLog + status);
        return;
    }
    m_modified = true;
    logDetail(tag, doneLog + status);
    selectIndex(findTemplate(*m_db->array(), record.TemplateName.text()));
}

void TemplateManagerDialog::deleteSelected()
{
    if (!askYesNo(latinText(kMsgConfirmDelete), this))
        return;
    const int index = selectedIndex();
    if (index < 0 || !m_db)
        return;
    std::string status;
    bool deleted = false;
    {
        UpdatesSuspended suspended(m_templates);
        deleted = deleteTemplate(m_db->array(), index, status);
        // Rebuilt whether or not the deletion worked, which drops the selection in both cases; it
        // is set again at the end.
        refreshList();
    }
    if (deleted) {
        logDetail(kTagDelete, status);
        m_modified = true;
    } else {
        logDetail(kTagDelete, kLogDeleteFailed + status);
        warn(twoLines(kMsgDeleteFailed, status), this);
    }
    const int count = m_templates->topLevelItemCount();
    // Keeps the selection in place: deleting row 1 of 5 selects row 1 again, now the template that
    // followed, while deleting the last, row 4, leaves 4 rows and min(4, 3) selects row 3.
    if (count > 0)
        selectIndex(std::min(index, count - 1));
    else
        showTemplateData();
}

void TemplateManagerDialog::reloadFromDisk()
{
    // Asks just when there are changes to lose; with m_modified false the question is skipped.
    // reject works the same way.
    if (m_modified && !askYesNo(latinText(kMsgConfirmReload) + latinText(kLineBreak) + latinText(kMsgConfirmReload2), this))
        return;
    std::string status;
    if (m_db && loadTemplateFile(m_db->audit(), m_db->array(), m_db->filePath(), status)) {
        refreshList();
        selectIndex(0);
    }
    m_modified = false;
}

void TemplateManagerDialog::reject()
{
    if (m_modified && !askYesNo(latinText(kMsgConfirmCancel) + latinText(kLineBreak) + latinText(kMsgConfirmCancel2), this))
        return;
    // The base class must be named here; a plain reject() would call this method again without
    // end.
    QDialog::reject();
}

// Collects what the template functions need from a report, as plain values, so they don't depend
// on the model. An active filter name that isn't in cartFilterNames gives a CartFilterIndex of -1.
ReportTemplateSettings reportTemplateSettings(const ReportModel& model, const QStringList& cartFilterNames,
                                                const QString& templateText)
{
    ReportTemplateSettings settings;
    settings.WindowName = QString::fromStdString(model.windowName());
    settings.TransactionTypes = model.filter().TransactionTypes;
    settings.StatusTypes = model.filter().StatusTypes;
    settings.Channels = model.filter().Channels;
    for (const ReportViewDef& view : model.views()) {
        // Tested before the appends, so the size is the index this view is about to get: with two
        // views already added, an active third gives 2. Names and titles are appended together,
        // and an index must mean the same view in both lists.
        if (view.Name == model.activeView().Name)
            settings.ViewIndex = static_cast<int>(settings.ViewNames.size());
        settings.ViewTitles.append(QString::fromStdString(view.Title));
        settings.ViewNames.append(QString::fromStdString(view.Name));
    }
    settings.CartFilterNames = cartFilterNames;
    settings.CartFilterIndex = cartFilterNames.indexOf(QString::fromStdString(model.cartFilterName()));
    settings.TemplateText = templateText;
    return settings;
}

// Runs the maintenance dialog and settles the array afterwards. After OK with changes it returns
// whether the save worked. Otherwise, on Cancel or with nothing changed, it returns true when the
// file was read back and false when there is no file or the load failed, so the result does not
// tell OK from Cancel. With txnSelect null the dialog still opens, but New and Edit just show a
// warning.
bool doTemplateMaint(QWidget* parent, TemplateDatabase& db, TransactionFilterDialog* txnSelect,
                      const ReportTemplateSettings& settings, const std::function<void()>& broadcastTemplateChange)
{
    const std::string window = settings.WindowName.toStdString();
    if (txnSelect)
        txnSelect->fillMaintFields(settings.TemplateText, settings.ViewTitles, settings.CartFilterNames,
                                   settings.ViewIndex, settings.CartFilterIndex);
    TemplateManagerDialog dialog(&db, txnSelect, parent);
    // Must come before exec: showing the dialog selects the first template, and its view title is
    // looked up in these lists.
    dialog.setViews(settings.ViewNames, settings.ViewTitles);
    if (txnSelect)
        txnSelect->setUp(settings.TransactionTypes, settings.StatusTypes, latinText(kEditCaption), true, settings.Channels);
    // Without a template file there is nothing to read back: a cancelled
    // session then returns to the database as it was before.
    const std::optional<TemplateArray> before = db.array();

    // Runs modally; the array may have changed by the time it returns, whichever button closed it.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::string message;
    if (accepted && dialog.modified()) {
        // Templates another program saved while the dialog was open are kept.
        const bool saved = saveTemplateChanges(db.audit(), before, db.array(), db.filePath(), message);
        if (saved) {
            logEvent(kProductTag, window + ": " + message + kLogMaintSuffix, llNormal);
        } else {
            logEvent(kProductTag, window + " " + message + kLogMaintSuffix, llNormal);
            warn(twoLines(kMsgSaveFailed, message), parent);
        }
        // Runs after a failed save as well, because the edits are in the shared array either way.
        if (broadcastTemplateChange)
            broadcastTemplateChange();
        return saved;
    }

    std::error_code ec;
    // The error_code form doesn't throw. If the path can't be examined it returns false, and the
    // copy taken before the dialog is put back, as when there is no file.
    if (!std::filesystem::exists(db.filePath(), ec)) {
        db.array() = before;
        if (broadcastTemplateChange)
            broadcastTemplateChange();
        return false;
    }
    // Reading the file over the array is how edits of a cancelled session are dropped.
    if (!loadTemplateFile(db.audit(), db.array(), db.filePath(), message)) {
        if (logDetailLevel() >= llDebug)
            logEvent(kTagMaint, window + " " + message, llNormal);
        warn(twoLines(kMsgLoadFailed, message), parent);
        return false;
    }
    logEvent(kProductTag, window + ": " + message + kLogMaintSuffix, llNormal);
    if (broadcastTemplateChange)
        broadcastTemplateChange();
    return true;
}

// Asks for a name and stores the given settings under it. Returns true once the template is both
// in the array and saved; newName is optional and is written just in that case, so on false the
// caller's string is unchanged.
bool saveSettingsAsTemplate(QWidget* parent, TemplateDatabase& db, const ReportTemplateSettings& settings,
                             const std::function<void()>& broadcastTemplateChange, QString* newName)
{
    QString name;
    if (!inputQuery(parent, latinText(kSaveAsCaption), latinText(kSaveAsPrompt), name))
        return false;
    const UserMessageFn ask = coreMessageCallback(parent);
    if (!validTemplateName(db, name.toStdString(), ask))
        return false;

    // An index outside the list, such as the -1 that indexOf gives for a missing cart filter,
    // becomes an empty string instead of an invalid access.
    const auto pick = [](const QStringList& list, int index) {
        return index >= 0 && index < list.size() ? list[index].toStdString() : std::string();
    };
    // The cart filter text is stored as it reads, "--- (All Carts) ---" included.
    const TemplateRecord record =
        makeTemplateRecord(name.toStdString(), settings.TransactionTypes, settings.StatusTypes, settings.Channels,
                           pick(settings.ViewNames, settings.ViewIndex),
                           pick(settings.CartFilterNames, settings.CartFilterIndex));
    const std::string window = settings.WindowName.toStdString();
    // Has to be copied before the insert, or it would already contain the new record and no longer
    // show the earlier state that saveTemplateArray is given.
    const std::optional<TemplateArray> before = db.array();
    std::string status;
    if (!insertTemplate(db.array(), record, status)) {
        logEvent(kProductTag, window + kLogInsertItemFailed + status, llNormal);
        return false;
    }
    logEvent(kProductTag, window + kLogAddedToArray + status, llNormal);
    if (!saveTemplateArray(db, ask, &before))
        return false;
    if (broadcastTemplateChange)
        broadcastTemplateChange();
    // Hands back the name as the record holds it, not as it was typed, so that a search for it
    // matches the stored text.
    if (newName)
        *newName = QString::fromStdString(record.TemplateName.text());
    return true;
}

} // namespace tvx::app
