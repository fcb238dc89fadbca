#pragma once
// The filter dialog: three check lists (transaction types, status codes and
// playback channels) and a group of fields used only while a template is
// edited (template name, data view, cart filter). The program makes one at
// start-up and reuses it; check marks and fields keep their state between
// uses, so every caller sets it up first:
//
//   dlg.setUp(filter.TransactionTypes, filter.StatusTypes, "Select Transaction Filters", false, filter.Channels);
//   dlg.fillMaintFields(templateText, viewTitles, cartFilterNames, viewIndex, cartIndex);
//   if (dlg.execute()) { txn = dlg.transactionTypes(); status = dlg.statusTypes(); channels = dlg.channels(); }
//
// Object names: check lists "TransactionTypeList", "StatusTypeList", "ChannelList"
// (each with the popup menu "puTxnTypes", "puStatusTypes", "puChannels" whose
// actions are "actCheckAll", "actUnCheckAll", "actCheckSelected",
// "actUnCheckSelected"); buttons "btnTransactionCheckAll", "btnTransactionUnCheckAll",
// "btnChnCheckAll", "btnChnUnCheckAll", "btnStsCheckAll", "btnStsUnCheckAll";
// maintenance fields "edtTemplateName", "cbxDataView", "cbxCartFilter";
// "btnOK", "btnCancel", "lblProduct". Every list line carries its code (the
// channel number for channel lines) in Qt::UserRole.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "core/engine/AuditRecord.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QWidget;

namespace tvx::app {

class TransactionFilterDialog final : public QDialog {
    Q_OBJECT
public:
    // The caption until a caller sets its own.
    static constexpr const char* kDefaultCaption = "Set Transaction Filters";

    // Fills the transaction-type list with codes 0 to 22 and the status list
    // with codes 0 to 33 by name, both sorted alphabetically, and the channel
    // list with "Channel 1" to "Channel 8"; every line is checked.
    explicit TransactionFilterDialog(QWidget* parent = nullptr);

    // Prepares a use: caption, the three sets as check marks, and whether the
    // template maintenance fields may be edited.
    void setUp(TransactionTypeSet txnTypes, StatusSet statusTypes, const QString& caption, bool maintFieldsEnabled,
               ChannelSet channels);
    // Sets the name field, replaces the items of the data view list (titles)
    // and of the cart filter list, and selects the given entries (-1: none).
    void fillMaintFields(const QString& templateName, const QStringList& viewTitles,
                         const QStringList& cartFilterNames, int viewIndex, int cartFilterIndex);

    // The sets as checked.
    TransactionTypeSet transactionTypes() const;
    StatusSet statusTypes() const;
    ChannelSet channels() const;

    // The maintenance fields.
    QString templateName() const;
    void setTemplateName(const QString& name);
    // Position selected in the data view list; -1 when none.
    int dataViewIndex() const;
    void setDataViewIndex(int index);
    // The text of the cart filter list; empty when nothing is selected.
    QString cartFilterText() const;
    // Selects a cart filter by name; no selection when the name is not listed.
    void selectCartFilter(const QString& name);

    // Shows the dialog modally; true when closed with OK.
    bool execute();

private:
    void setAllChecked(QListWidget* list, bool checked);
    void setSelectedChecked(QListWidget* list, bool checked);
    QMenu* makeListMenu(QListWidget* list, const char* menuName, bool limitSelectedItems);

    QListWidget* m_txnList = nullptr;
    QListWidget* m_statusList = nullptr;
    QListWidget* m_channelList = nullptr;
    QLineEdit* m_templateName = nullptr;
    QComboBox* m_dataView = nullptr;
    QComboBox* m_cartFilter = nullptr;
};

} // namespace tvx::app
